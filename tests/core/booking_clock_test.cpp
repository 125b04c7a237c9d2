// The stamp of a confirmation: the time server's answer to that confirmation,
// an answer of a few minutes before (on a clock that counts suspended time)
// when the server is silent, else the database server's clock; and a window
// that keeps painting while the server is asked.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <atomic>
#include <thread>

#include "db/db_access.h"
#include "ledger/posting/booking_clock.h"
#include "ledger/posting/network_clock.h"
#include "support/test_workspace.h"
#include "web_test_server.h"

// Readable QString values in failure messages.
static void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace jxc::test {
namespace {

using namespace std::chrono_literals;

// 16:00 GMT is midnight in Beijing.
const std::string kDated = CannedResponse("HTTP/1.1 200 OK", "Date: Mon, 01 Jan 2024 16:00:00 GMT\r\n", "");
const std::string kSilent;  // read the request, never answer

class BookingClockTest : public testing::Test {
 protected:
  void SetUp() override {
    NetworkClock::Instance().Reset();
    ws.CreateEmptyDatabase();
    db = std::make_unique<DbConnection>(ws.Config());
    ASSERT_TRUE(db->ConnectDefault());
  }
  void TearDown() override {
    NetworkClock::SetBootClock(nullptr);
    NetworkClock::Instance().Reset();
  }
  // The boot clock stands still unless the test moves it (a suspend is a jump).
  void UseFakeBootClock() {
    NetworkClock::SetBootClock([this] { return std::chrono::nanoseconds(bootNanos.load()); });
  }
  void Sleep(std::chrono::nanoseconds suspended) { bootNanos += suspended.count(); }

  TestWorkspace ws;
  std::unique_ptr<DbConnection> db;
  std::atomic<std::int64_t> bootNanos{std::chrono::nanoseconds(100h).count()};
};

TEST_F(BookingClockTest, ASilentTimeServerNeitherFreezesNorBlocksTheConfirmation) {
  RawHttpServer silent({kSilent});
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
  // A second confirmation asks again, within the same budget.
  took.restart();
  ASSERT_TRUE(BookingClock(silent.Url()).Now(*db).has_value());
  EXPECT_LT(took.elapsed(), 3000);
}

// A server whose Date never changes shows whether a stamp is its answer or a
// time carried forward from an earlier answer.
TEST_F(BookingClockTest, EveryConfirmationAsksTheServerAndStampsItsAnswer) {
  RawHttpServer server({kDated});
  const std::optional<BookingStamp> first = BookingClock(server.Url()).Now(*db);
  ASSERT_TRUE(first.has_value());
  EXPECT_TRUE(first->fromNetwork);
  EXPECT_EQ(first->ledgerText, "2024-01-02 00:00:00");
  std::this_thread::sleep_for(1100ms);
  const std::optional<BookingStamp> second = BookingClock(server.Url()).Now(*db);
  ASSERT_TRUE(second.has_value());
  EXPECT_TRUE(second->fromNetwork);
  EXPECT_EQ(second->ledgerText, "2024-01-02 00:00:00");
  EXPECT_EQ(server.Requests().size(), 2u);
}

// The server answers the first confirmation, then falls silent; in between
// the PC runs or sleeps. Only an answer at most five minutes old on the boot
// clock stands in for the missing one.
TEST_F(BookingClockTest, ASilentServerIsCoveredByARecentAnswerOnlyAcrossSuspend) {
  UseFakeBootClock();
  const QDateTime beijingNow = QDateTime::currentDateTimeUtc().addSecs(8 * 3600);
  const struct {
    std::chrono::seconds between;
    const char* stamp;  // nullptr: the database server's clock
  } cases[] = {
      {0s, "2024-01-02 00:00:00"},
      {299s, "2024-01-02 00:04:59"},
      {5min, "2024-01-02 00:05:00"},
      {301s, nullptr},
      {10h, nullptr},  // a night's suspend, which the steady clock never sees
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.between.count());
    NetworkClock::Instance().Reset();
    RawHttpServer server({kDated, kSilent});
    const std::optional<BookingStamp> answered = BookingClock(server.Url()).Now(*db);
    ASSERT_TRUE(answered && answered->fromNetwork);
    Sleep(c.between);
    const std::optional<BookingStamp> stamp = BookingClock(server.Url()).Now(*db);
    ASSERT_TRUE(stamp.has_value());
    EXPECT_EQ(server.Requests().size(), 2u);  // the server was asked again
    if (c.stamp) {
      EXPECT_TRUE(stamp->fromNetwork);
      EXPECT_EQ(stamp->ledgerText, c.stamp);
    } else {
      EXPECT_FALSE(stamp->fromNetwork);
      EXPECT_LE(std::abs(stamp->value.secsTo(QDateTime(beijingNow.date(), beijingNow.time(), stamp->value.timeSpec()))),
                120)
          << stamp->ledgerText.toStdString();
    }
  }
}

TEST_F(BookingClockTest, AnAnswerFromAnotherServerIsNotRecalled) {
  UseFakeBootClock();
  RawHttpServer before({kDated});
  ASSERT_TRUE(BookingClock(before.Url()).Now(*db)->fromNetwork);
  RawHttpServer silent({kSilent});
  const std::optional<BookingStamp> stamp = BookingClock(silent.Url()).Now(*db);
  ASSERT_TRUE(stamp.has_value());
  EXPECT_FALSE(stamp->fromNetwork);
}

TEST_F(BookingClockTest, NoTimeServerAndNoDatabaseGivesNoStamp) {
  RawHttpServer silent({kSilent});
  db->Close();
  EXPECT_FALSE(BookingClock(silent.Url()).Now(*db).has_value());
}

}  // namespace
}  // namespace jxc::test
