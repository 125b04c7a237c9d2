// The stamp of a confirmation: the network time learned in the background,
// the database server's clock when the time server is silent, and a window
// that keeps painting while it is asked.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <atomic>
#include <thread>

#include "db/db_access.h"
#include "ledger/booking_clock.h"
#include "ledger/network_clock.h"
#include "support/test_workspace.h"

namespace jxc::test {
namespace {

// A time server on 127.0.0.1: answers every request with a fixed Date header,
// or (silent) accepts connections and never answers.
class TimeServer {
 public:
  explicit TimeServer(bool silent) : silent_(silent) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 8);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] {
      for (;;) {
        const int c = ::accept(fd_, nullptr, nullptr);
        if (c < 0) return;
        ++requests_;
        if (silent_) {
          held_.push_back(c);
          continue;
        }
        char buf[4096];
        (void)::recv(c, buf, sizeof buf, 0);
        const char reply[] =
            "HTTP/1.1 200 OK\r\nDate: Mon, 01 Jan 2024 16:00:00 GMT\r\nContent-Length: 0\r\n"
            "Connection: close\r\n\r\n";
        (void)::send(c, reply, sizeof reply - 1, MSG_NOSIGNAL);
        ::close(c);
      }
    });
  }
  ~TimeServer() {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
    for (int c : held_) ::close(c);
  }
  QString Url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(port_); }
  int Requests() const { return requests_; }

 private:
  bool silent_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<int> requests_{0};
  std::vector<int> held_;
  std::thread thread_;
};

class BookingClockTest : public testing::Test {
 protected:
  void SetUp() override {
    NetworkClock::Instance().Reset();
    ws.CreateEmptyDatabase();
    db = std::make_unique<DbConnection>(ws.Config());
    ASSERT_TRUE(db->ConnectDefault());
  }
  TestWorkspace ws;
  std::unique_ptr<DbConnection> db;
};

TEST_F(BookingClockTest, ASilentTimeServerNeitherFreezesNorBlocksTheConfirmation) {
  TimeServer silent(true);
  int ticks = 0;
  QTimer paint;  // stands for the window's repaints
  QObject::connect(&paint, &QTimer::timeout, [&] { ++ticks; });
  paint.start(20);
  QElapsedTimer took;
  took.start();
  const std::optional<BookingStamp> stamp = BookingClock(silent.Url()).Now(*db);
  const qint64 ms = took.elapsed();
  ASSERT_TRUE(stamp.has_value());
  EXPECT_FALSE(stamp->fromNetwork);  // the database server's clock
  EXPECT_LT(ms, 3000);
  EXPECT_GE(ticks, 20) << "events were not processed while waiting";
  // A second confirmation does not wait again on the same silent fetch.
  took.restart();
  ASSERT_TRUE(BookingClock(silent.Url()).Now(*db).has_value());
  EXPECT_LT(took.elapsed(), 3000);
}

TEST_F(BookingClockTest, TheNetworkTimeIsLearnedOnceAndRunsOnTheMonotonicClock) {
  TimeServer server(false);
  const std::optional<BookingStamp> first = BookingClock(server.Url()).Now(*db);
  ASSERT_TRUE(first.has_value());
  EXPECT_TRUE(first->fromNetwork);
  EXPECT_EQ(first->ledgerText, "2024-01-02 00:00:00");  // 16:00 GMT is midnight in Beijing
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  const std::optional<BookingStamp> second = BookingClock(server.Url()).Now(*db);
  ASSERT_TRUE(second.has_value());
  EXPECT_TRUE(second->fromNetwork);
  EXPECT_EQ(second->ledgerText, "2024-01-02 00:00:01");
  EXPECT_EQ(server.Requests(), 1);
}

TEST_F(BookingClockTest, NoTimeServerAndNoDatabaseGivesNoStamp) {
  TimeServer silent(true);
  db->Close();
  EXPECT_FALSE(BookingClock(silent.Url()).Now(*db).has_value());
}

}  // namespace
}  // namespace jxc::test
