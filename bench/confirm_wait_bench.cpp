// How long a confirmation waits for its stamp when the time server accepts
// connections and never answers (firewalled storerooms), and whether the
// window goes on painting meanwhile. Goal: stamp within 3000 ms, from the
// database server's clock, with no gap between paints above 100 ms.
// Each round alternates A (the confirmation's clock with the silent server)
// and B (the database server's clock alone: the least any stamp costs).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "db/db_access.h"
#include "ledger/posting/booking_clock.h"
#include "ledger/posting/network_clock.h"
#include "settings/app_config.h"

namespace {

constexpr int kRounds = 5;

// Listens and never answers.
int SilentServer(int* port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(fd, 64);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  *port = ntohs(a.sin_port);
  return fd;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  jxc::AppConfig config = jxc::AppConfig::Defaults();
  config.sqliteFile = dir.filePath(QStringLiteral("jxc.sqlite"));
  jxc::DbConnection db(config);
  if (!db.ConnectDefault()) {
    std::fprintf(stderr, "connect: %s\n", qPrintable(db.LastError()));
    return 1;
  }
  int port = 0;
  const int server = SilentServer(&port);
  const QString url = QStringLiteral("http://127.0.0.1:%1/").arg(port);

  std::vector<double> a, b, gaps;
  bool allFromDatabase = true;
  for (int round = 0; round < kRounds; ++round) {
    jxc::NetworkClock::Instance().Reset();  // every round a confirmation that knows no time yet
    QElapsedTimer sinceTick;
    double maxGap = 0;
    QTimer paint;
    QObject::connect(&paint, &QTimer::timeout, [&] {
      maxGap = std::max(maxGap, double(sinceTick.nsecsElapsed()) / 1e6);
      sinceTick.restart();
    });
    paint.start(10);
    sinceTick.start();
    QElapsedTimer t;
    t.start();
    const auto stamp = jxc::BookingClock(url).Now(db);
    a.push_back(double(t.nsecsElapsed()) / 1e6);
    maxGap = std::max(maxGap, double(sinceTick.nsecsElapsed()) / 1e6);
    paint.stop();
    gaps.push_back(maxGap);
    allFromDatabase = allFromDatabase && stamp && !stamp->fromNetwork;

    t.restart();
    const auto limit = jxc::BookingClock::DatabaseNow(db);
    b.push_back(double(t.nsecsElapsed()) / 1e6);
    if (!limit) return 1;
  }
  ::close(server);
  const double worstGap = *std::max_element(gaps.begin(), gaps.end());
  const double worst = *std::max_element(a.begin(), a.end());
  std::printf("confirm_wait_bench: silent time server, %d rounds\n", kRounds);
  std::printf("  A stamp with silent time server  median %8.1f ms  (min %.1f, max %.1f)\n", Median(a),
              *std::min_element(a.begin(), a.end()), worst);
  std::printf("  B database clock alone           median %8.3f ms\n", Median(b));
  std::printf("  longest gap between paints        %8.1f ms\n", worstGap);
  std::printf("  stamp from the database clock: %s\n", allFromDatabase ? "yes" : "NO");
  const bool met = worst <= 3000 && worstGap <= 100 && allFromDatabase;
  std::printf("  goal: <= 3000 ms, paint gaps <= 100 ms: %s\n", met ? "met" : "NOT met");
  // The limit here is a fixed wait: A is the slowest stamp against 3000 ms.
  std::printf("RESULT|confirm_wait slowest stamp vs 3000 ms|%.1f|3000.0|%.2f|%.2f|%.2f|1.00\n", worst, worst / 3000,
              *std::min_element(a.begin(), a.end()) / 3000, worst / 3000);
  std::printf("RESULT|confirm_wait paint gap vs 100 ms|%.1f|100.0|%.2f|%.2f|%.2f|1.00\n", worstGap, worstGap / 100,
              worstGap / 100, worstGap / 100);
  return 0;
}
