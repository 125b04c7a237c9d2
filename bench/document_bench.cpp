// A 100-line stock-out confirmation with its document (number, document row,
// lines) against the same booking without documents: the same BookIssue on an
// identical database file whose document tables are gone, so it books the
// same stock and ledger rows and nothing else. A and B alternate; the ratio is
// the median of the per-round ratios. Goal: <= 1.3.
#include <sqlite3.h>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_result.h"
#include "db/db_access.h"
#include "db/schema.h"
#include "ledger/issue/issue_booking.h"
#include "ledger/posting/booking_clock.h"

namespace {

using namespace jxc;

constexpr int kLines = 100;
constexpr int kProducts = 2000;
constexpr int kRounds = 41;
constexpr qint64 kStart = 1000000;

QString Num(int i) { return QStringLiteral("N%1").arg(i, 6, 10, QLatin1Char('0')); }
QString Name(int i) { return QStringLiteral("产品%1").arg(i, 5, 10, QLatin1Char('0')); }

// A database file of kProducts stock rows in 北京 with a ledger of a few
// thousand rows and documents over them.
void CreateDatabase(const QString& file) {
  {
    QSqlDatabase s = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("setup"));
    s.setDatabaseName(file);
    s.open();
    QString error;
    if (!CreateSqliteSchema(s, &error)) {
      std::fprintf(stderr, "schema: %s\n", qPrintable(error));
      std::exit(1);
    }
    s.transaction();
    QSqlQuery q(s);
    q.prepare(
        QStringLiteral("insert into tab_total (num,name,brand,unit,specs,quantity,time,place) values "
                       "(?,?,'品牌','型号','个',?,'2024-01-02 08:00:00','北京')"));
    for (int i = 0; i < kProducts; ++i) {
      q.addBindValue(Num(i));
      q.addBindValue(Name(i));
      q.addBindValue(kStart);
      q.exec();
    }
    s.commit();
    s.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("setup"));
}

AppConfig ConfigFor(const QString& file) {
  AppConfig config = AppConfig::Load(QString());
  config.backend = QStringLiteral("sqlite");
  config.sqliteFile = file;
  config.createSqliteFile = false;
  return config;
}

template <typename F>
double TimeMs(F&& body) {
  QElapsedTimer t;
  t.start();
  body();
  return double(t.nsecsElapsed()) / 1e6;
}

struct Client {
  explicit Client(const QString& file) : db(ConfigFor(file)), stock(kProducts, kStart) {
    if (!db.ConnectDefault()) {
      std::fprintf(stderr, "connect %s: %s\n", qPrintable(file), qPrintable(db.LastError()));
      std::exit(1);
    }
  }
  // The out-list of one confirmation: 100 products, one piece each, from
  // the figures this client left.
  std::vector<IssueLine> Lines(int round) {
    std::vector<IssueLine> lines;
    for (int k = 0; k < kLines; ++k) {
      const int i = (round * 37 + k * 13) % kProducts;
      lines.push_back({Num(i), Name(i), QStringLiteral("品牌"), QStringLiteral("型号"), QStringLiteral("个"), 1,
                       stock[size_t(i)], QStringLiteral("北京"), QStringLiteral("国贸大厦弱电改造"),
                       QStringLiteral("北京")});
      --stock[size_t(i)];
    }
    return lines;
  }
  DbConnection db;
  std::vector<qint64> stock;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  const QString withDocs = dir.filePath(QStringLiteral("documents.sqlite"));
  const QString without = dir.filePath(QStringLiteral("plain.sqlite"));
  CreateDatabase(withDocs);
  QFile::copy(withDocs, without);

  Client a(withDocs);
  Client b(without);
  // B's database has no document tables (dropped behind its open connection,
  // as on a server the upgrade has not reached): it books without documents.
  if (sqlite3_exec(b.db.SqliteHandle(), "DROP TABLE danju_mx; DROP TABLE danju", nullptr, nullptr, nullptr) !=
      SQLITE_OK) {
    std::fprintf(stderr, "drop: %s\n", sqlite3_errmsg(b.db.SqliteHandle()));
    return 1;
  }

  std::vector<double> msA, msB;
  QString number;
  for (int round = 0; round <= kRounds; ++round) {
    const BookingStamp stamp =
        BookingClock::StampFor(QDateTime(QDate(2024, 3, 5), QTime(8, 0, 0)).addSecs(round), false);
    std::vector<IssueLine> la = a.Lines(round), lb = b.Lines(round);
    IssueOutcome oa, ob;
    // Alternating which goes first keeps the order out of the figures.
    const auto runA = [&] { return TimeMs([&] { oa = BookIssue(a.db, la, stamp, QStringLiteral("bench")); }); };
    const auto runB = [&] { return TimeMs([&] { ob = BookIssue(b.db, lb, stamp, QStringLiteral("bench")); }); };
    double ta, tb;
    if (round % 2) {
      ta = runA();
      tb = runB();
    } else {
      tb = runB();
      ta = runA();
    }
    if (!oa.Booked() || !ob.Booked() || oa.documentNumber.isEmpty() || !ob.documentNumber.isEmpty()) {
      std::fprintf(stderr, "round %d: A %s (%s), B %s\n", round, oa.Booked() ? "booked" : "failed",
                   qPrintable(oa.documentNumber), ob.Booked() ? "booked" : "failed");
      return 1;
    }
    number = oa.documentNumber;
    if (round == 0) continue;  // warm-up
    msA.push_back(ta);
    msB.push_back(tb);
  }
  const double mA = bench::MedianOf(msA), mB = bench::MedianOf(msB);
  std::printf("stock-out of %d lines with its document (last %s) vs without documents: %.2f ms vs %.2f ms\n", kLines,
              qPrintable(number), mA, mB);
  bench::PrintResult("stock-out of 100 lines with its document vs without, ms", mA, mB, bench::PerRound(msA, msB),
                     1.30);
  return 0;
}
