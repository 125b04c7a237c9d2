// Page "库存查询" listing 100 000 stock rows (statement, record set, rows with
// their minimums, result list with highlighting and the totals) against the
// bare SQLite C API fetching the same SELECT into rows of QStrings. The two
// alternate in each round; the median of the per-round ratios is reported
// with its minimum and maximum. Goal: ratio <= 1.3.
#include <malloc.h>
#include <sqlite3.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <vector>

#include "db/db_access.h"
#include "db/schema.h"
#include "ledger/stock_overview.h"
#include "settings/app_config.h"
#include "settings/session.h"
#include "ui/common/main_context.h"
#include "ui/common/result_list.h"
#include "ui/stock/stock_overview_page.h"

namespace {

constexpr int kRows = 100000;
constexpr int kRounds = 7;

bool Fill(const QString& file) {
  const QString name = QUuid::createUuid().toString();
  bool ok = false;
  {
    QSqlDatabase qdb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    qdb.setDatabaseName(file);
    QString error;
    ok = qdb.open() && jxc::CreateSqliteSchema(qdb, &error);
    if (!ok) std::fprintf(stderr, "schema: %s\n", qPrintable(error));
    qdb.close();
  }
  QSqlDatabase::removeDatabase(name);
  if (!ok) return false;

  sqlite3* db = nullptr;
  if (sqlite3_open(file.toUtf8().constData(), &db) != SQLITE_OK) return false;
  const char* names[] = {"十字螺丝", "螺丝钉", "自攻螺丝", "膨胀螺丝"};
  const char* brands[] = {"博世", "正泰", "德力西", "公牛"};
  sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "insert into tab_total (num,name,brand,unit,specs,quantity,time,place) "
                     "values (?,?,?,?,?,?,'2024-03-05 10:00:00','北京')",
                     -1, &st, nullptr);
  sqlite3_stmt* min = nullptr;
  sqlite3_prepare_v2(db, "insert into min_stock (num,name,place,min_quantity) values (?,?,'北京',?)", -1, &min,
                     nullptr);
  char num[32], model[32];
  for (int i = 0; i < kRows; ++i) {
    std::snprintf(num, sizeof num, "%06d", i);
    std::snprintf(model, sizeof model, "M%d-%d", 3 + i % 10, 10 + i % 90);
    sqlite3_bind_text(st, 1, num, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, names[i % 4], -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 3, brands[(i / 4) % 4], -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 4, model, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 5, "盒", -1, SQLITE_STATIC);
    sqlite3_bind_int(st, 6, i % 50);
    if (sqlite3_step(st) != SQLITE_DONE) return false;
    sqlite3_reset(st);
    if (i % 3 == 0) {  // a third of the rows have a minimum, some of them above the stock
      sqlite3_bind_text(min, 1, num, -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(min, 2, names[i % 4], -1, SQLITE_STATIC);
      sqlite3_bind_int(min, 3, 25);
      if (sqlite3_step(min) != SQLITE_DONE) return false;
      sqlite3_reset(min);
    }
  }
  sqlite3_finalize(st);
  sqlite3_finalize(min);
  sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return true;
}

// The page's SELECT on the bare C API, every cell a QString kept in its row.
qint64 FetchBare(const QString& file, int* rowsOut) {
  jxc::StockOverviewQuery query;
  query.place = QStringLiteral("北京");
  const QByteArray sql = jxc::StockOverviewStatement(query).text.toUtf8();
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  QElapsedTimer t;
  t.start();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
  sqlite3_bind_text(st, 1, "北京", -1, SQLITE_STATIC);
  const int columns = sqlite3_column_count(st);
  QList<QStringList> rows;
  while (sqlite3_step(st) == SQLITE_ROW) {
    QStringList row;
    row.reserve(columns);
    for (int c = 0; c < columns; ++c)
      row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                               sqlite3_column_bytes(st, c));
    rows << std::move(row);
  }
  sqlite3_finalize(st);
  const qint64 elapsed = t.nsecsElapsed();
  sqlite3_close(db);
  *rowsOut = int(rows.size());
  return elapsed;
}

qint64 RunPage(jxc::StockOverviewPage& page, jxc::ResultList* list, int* rowsOut) {
  QElapsedTimer t;
  t.start();
  page.RunQuery();
  const qint64 elapsed = t.nsecsElapsed();
  *rowsOut = list->RowCount();
  return elapsed;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef __GLIBC__
  // Each side allocates and frees tens of megabytes a round. By default glibc
  // hands freed memory back to the system, and whichever side runs next pays
  // for faulting it in again, so one side's time depended on how the other
  // had allocated (the same bare fetch took 150 or 310 ms). Freed memory stays
  // in the process instead: each side is timed on its own work.
  mallopt(M_TRIM_THRESHOLD, INT_MAX);
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
#endif
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("bench.sqlite"));
  if (!dir.isValid() || !Fill(file)) return 1;

  jxc::AppConfig config = jxc::AppConfig::Defaults();
  config.backend = QStringLiteral("sqlite");
  config.sqliteFile = file;
  jxc::DbConnection conn(config);
  if (!conn.ConnectDefault()) {
    std::fprintf(stderr, "connect: %s\n", qPrintable(conn.LastError()));
    return 1;
  }
  jxc::MainContext ctx{conn, nullptr};
  jxc::session().OperatorId = 5;
  jxc::session().OperatorStoreroom = QStringLiteral("北京");
  jxc::StockOverviewPage page(ctx, nullptr);
  auto* list = page.findChild<jxc::ResultList*>(QStringLiteral("超级列表框_库存"));

  int pageRows = 0, bareRows = 0;
  RunPage(page, list, &pageRows);  // warm-up of both
  FetchBare(file, &bareRows);
  std::vector<double> ratios;
  std::vector<qint64> pageTimes, bareTimes;
  for (int r = 0; r < kRounds; ++r) {
    // A/B alternating: which one goes first changes every round.
    qint64 a = 0, b = 0;
    if (r % 2 == 0) {
      a = RunPage(page, list, &pageRows);
      b = FetchBare(file, &bareRows);
    } else {
      b = FetchBare(file, &bareRows);
      a = RunPage(page, list, &pageRows);
    }
    pageTimes.push_back(a);
    bareTimes.push_back(b);
    ratios.push_back(double(a) / double(b));
  }
  if (pageRows != kRows || bareRows != kRows) {
    std::fprintf(stderr, "rows listed %d, fetched %d, expected %d\n", pageRows, bareRows, kRows);
    return 1;
  }
  std::sort(ratios.begin(), ratios.end());
  std::sort(pageTimes.begin(), pageTimes.end());
  std::sort(bareTimes.begin(), bareTimes.end());
  const double median = ratios[ratios.size() / 2];
  const double ms = 1e-6;
  std::printf("stock_overview_bench: %d tab_total rows x 9 list columns, %d alternating rounds\n", kRows, kRounds);
  std::printf("  RunQuery into the result list (median)   %8.1f ms\n", pageTimes[pageTimes.size() / 2] * ms);
  std::printf("  bare SQLite C API fetch (median)          %8.1f ms\n", bareTimes[bareTimes.size() / 2] * ms);
  std::printf("ratio page / bare fetch: median %.2f (min %.2f, max %.2f; goal <= 1.3): %s\n", median,
              ratios.front(), ratios.back(), median <= 1.3 ? "met" : "MISSED");
  // The line scripts/bench.sh gathers into its table.
  std::printf("RESULT|stock overview 100k rows|%.1f|%.1f|%.2f|%.2f|%.2f|1.30\n",
              pageTimes[pageTimes.size() / 2] * ms, bareTimes[bareTimes.size() / 2] * ms, median,
              ratios.front(), ratios.back());
  std::fflush(stdout);
  return 0;
}
