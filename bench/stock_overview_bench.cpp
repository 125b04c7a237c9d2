// Page "库存查询" listing 100 000 stock rows (statement, record set, rows with
// their minimums, result list with highlighting and the totals) against the
// least the same work can cost. The two alternate in each round; the median
// of the per-round ratios is reported with its minimum and maximum.
// Goal: ratio <= 1.2.
//
// The stock rows are created in random order, as products are declared when
// they arrive, with names unrelated to their numbers, and the minimums are set
// in an order of their own (fixed seeds): reading them in (place, name) order
// through the index is then a table seek per row.
//
// B runs the page's SELECT (same rows, same bound storeroom) with the faster
// of its two plans, one pass over the table and a sort or the walk of the
// (place, name) index, both timed before the rounds, on the bare SQLite C API through a connection opened like the
// client's (Qt's QSQLITE opens without SQLite's per-connection mutex, so B's has none either) and decodes each row
// straight into storage of the result list's shape (UTF-16 blocks, a 64-bit reference per cell, the line number
// included), with the page's per-row minimum and flag, the rows to colour and the totals line. Like the page, B frees
// the previous query's rows inside its clock.
#include <malloc.h>
#include <sqlite3.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QSqlDatabase>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <numeric>
#include <optional>
#include <random>
#include <vector>

#include "bare_sqlite.h"
#include "db/db_access.h"
#include "db/schema.h"
#include "ledger/reports/stock_overview.h"
#include "settings/app_config.h"
#include "signed_in.h"
#include "ui/common/main_context.h"
#include "ui/common/result_list.h"
#include "ui/stock/stock_overview_page.h"

namespace {

constexpr int kRows = 100000;
constexpr int kRounds = 11;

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
  // Rows are created in random order (fixed seed); product i is named after
  // a number unrelated to its own, so neither the rowid nor the number
  // follows the name.
  std::vector<int> order(kRows);
  std::iota(order.begin(), order.end(), 0);
  std::mt19937 random(20240305);
  std::shuffle(order.begin(), order.end(), random);
  const auto nameOf = [&names](int i, char* out, size_t size) {
    const int label = int((qint64(i) * 7919) % kRows);
    std::snprintf(out, size, "%s%d", names[label % 4], label);
  };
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
  char num[32], product[48], model[32];
  for (const int i : order) {
    std::snprintf(num, sizeof num, "%06d", i);
    nameOf(i, product, sizeof product);
    std::snprintf(model, sizeof model, "M%d-%d", 3 + i % 10, 10 + i % 90);
    sqlite3_bind_text(st, 1, num, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, product, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, brands[(i / 4) % 4], -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 4, model, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 5, "盒", -1, SQLITE_STATIC);
    sqlite3_bind_int(st, 6, i % 50);
    if (sqlite3_step(st) != SQLITE_DONE) return false;
    sqlite3_reset(st);
  }
  // A third of the rows have a minimum, some of them above the stock, set
  // later in an order of their own.
  std::shuffle(order.begin(), order.end(), random);
  for (const int i : order) {
    if (i % 3 != 0) continue;
    std::snprintf(num, sizeof num, "%06d", i);
    nameOf(i, product, sizeof product);
    sqlite3_bind_text(min, 1, num, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(min, 2, product, -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(min, 3, 25);
    if (sqlite3_step(min) != SQLITE_DONE) return false;
    sqlite3_reset(min);
  }
  sqlite3_finalize(st);
  sqlite3_finalize(min);
  sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return true;
}

// B's list: storage of the same shape as the result list's (every text in
// blocks of 65 536 UTF-16 units, one 64-bit reference per cell, the line
// number in the first column), the page's per-row minimum and flag, the rows
// to colour and the totals line.
class BareList {
 public:
  static constexpr size_t kBlockChars = 65536;
  struct CellRef {
    quint64 length : 24 = 0;
    quint64 block : 24 = 0;
    quint64 pos : 16 = 0;
  };
  struct Row {
    std::optional<qint64> minimum;
    bool low = false;
  };

  // As the page empties its list before a query: the texts and references
  // freed, the per-row vectors kept.
  void Clear() {
    std::vector<CellRef>().swap(cells_);
    blocks_.clear();
    used_ = kBlockChars;
    rows.clear();
    lowRows.clear();
    total = 0;
  }
  // Up to `units` UTF-16 units in the open block (a new block when they do not fit).
  char16_t* Room(size_t units) {
    if (used_ + units > kBlockChars) {
      blocks_.push_back(std::make_unique_for_overwrite<char16_t[]>(kBlockChars));
      used_ = 0;
    }
    return blocks_.back().get() + used_;
  }
  void Commit(size_t units) {
    CellRef ref;
    if (units > 0) {
      ref.block = blocks_.size() - 1;
      ref.pos = used_;
      ref.length = units;
      used_ += units;
    }
    cells_.push_back(ref);
  }
  void Utf8(QStringDecoder& decoder, const char* p, int bytes) {
    if (!p || bytes == 0) {
      cells_.push_back({});
      return;
    }
    char16_t* at = Room(size_t(bytes));  // one UTF-16 unit per UTF-8 byte at most
    QChar* end = decoder.appendToBuffer(reinterpret_cast<QChar*>(at), QByteArrayView(p, bytes));
    Commit(size_t(end - reinterpret_cast<QChar*>(at)));
  }
  void Number(qint64 n) {
    char16_t digits[24];
    int k = 0;
    do digits[k++] = char16_t(u'0' + n % 10);
    while ((n /= 10) > 0);
    char16_t* at = Room(size_t(k));
    for (int i = 0; i < k; ++i) at[i] = digits[k - 1 - i];
    Commit(size_t(k));
  }
  size_t CellCount() const { return cells_.size(); }

  std::vector<Row> rows;
  std::vector<int> lowRows;
  qint64 total = 0;
  QString totals;

 private:
  std::vector<CellRef> cells_;
  std::vector<std::unique_ptr<char16_t[]>> blocks_;
  size_t used_ = kBlockChars;
};

// B: the page's SELECT (same rows, same bound storeroom, the faster plan) on
// the bare C API through a connection opened like the client's, each row decoded
// straight into the list-shaped storage, its minimum and low flag kept, the
// totals counted and written.
qint64 FetchBare(sqlite3* db, const QByteArray& sql, BareList& list, int* rowsOut) {
  QElapsedTimer t;
  t.start();
  list.Clear();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr);
  sqlite3_bind_text(st, 1, "北京", -1, SQLITE_STATIC);
  // The statement's columns: num, name, brand, unit, specs, quantity, place,
  // min_quantity; the list's: line number, the first six, minimum, place.
  constexpr int kListed[] = {0, 1, 2, 3, 4, 5, 7, 6};
  constexpr int kQuantity = 5, kMinimum = 7;
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  int lowCount = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    const int row = int(list.rows.size());
    list.Number(row + 1);
    for (const int c : kListed)
      list.Utf8(decoder, reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
    BareList::Row r;
    const qint64 quantity = sqlite3_column_int64(st, kQuantity);
    if (sqlite3_column_type(st, kMinimum) != SQLITE_NULL) r.minimum = sqlite3_column_int64(st, kMinimum);
    r.low = r.minimum && quantity < *r.minimum;
    if (r.low) {
      list.lowRows.push_back(row);
      ++lowCount;
    }
    list.total += quantity;
    list.rows.push_back(r);
  }
  sqlite3_finalize(st);
  list.totals = QStringLiteral("共 %1 行    库存合计: %2    低于最低库存: %3 行")
                    .arg(list.rows.size())
                    .arg(list.total)
                    .arg(lowCount);
  const qint64 elapsed = t.nsecsElapsed();
  *rowsOut = int(list.rows.size());
  return elapsed;
}

// EXPLAIN QUERY PLAN of a statement with the storeroom bound, its lines
// joined by " | ".
QByteArray PlanOf(sqlite3* db, const QByteArray& sql) {
  sqlite3_stmt* st = nullptr;
  const QByteArray explain = "explain query plan " + sql;
  QByteArray plan;
  if (sqlite3_prepare_v2(db, explain.constData(), int(explain.size()), &st, nullptr) != SQLITE_OK) return plan;
  sqlite3_bind_text(st, 1, "北京", -1, SQLITE_STATIC);
  while (sqlite3_step(st) == SQLITE_ROW) {
    if (!plan.isEmpty()) plan += " | ";
    plan += reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
  }
  sqlite3_finalize(st);
  return plan;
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
  const std::unique_ptr<jxc::Workspace> workspace = bench::SignedIn(config, 5, QStringLiteral("北京"));
  if (!workspace) return 1;
  jxc::MainContext ctx{*workspace, nullptr};
  jxc::StockOverviewPage page(ctx, nullptr);
  auto* list = page.findChild<jxc::ResultList*>(QStringLiteral("超级列表框_库存"));

  sqlite3* bare = bench::OpenLikeClient(file, conn.SqliteHandle());
  if (!bare) return 1;
  jxc::StockOverviewQuery query;
  query.place = QStringLiteral("北京");
  BareList bareList;
  int pageRows = 0, bareRows = 0;
  // The page's statement with each of its two plans: the rows sorted after
  // one pass over the table, and the (place, name) index walked for the order.
  const QByteArray statement = jxc::StockOverviewStatement(query).text.toUtf8();
  const QByteArray rows = statement.left(statement.indexOf(" order by "));
  const QByteArray sorted = rows + " order by +t.place, +t.name";
  const QByteArray walked = rows + " order by t.place, t.name";
  const QByteArray sortedPlan = PlanOf(bare, sorted), walkedPlan = PlanOf(bare, walked);
  if (!sortedPlan.contains("SCAN t |") || !sortedPlan.contains("TEMP B-TREE FOR ORDER BY") ||
      !walkedPlan.contains("ix_tab_total_place_name") || walkedPlan.contains("TEMP B-TREE")) {
    std::fprintf(stderr, "unexpected plans: %s / %s\n", sortedPlan.constData(), walkedPlan.constData());
    return 1;
  }
  qint64 sortedBest = LLONG_MAX, walkedBest = LLONG_MAX;
  for (int r = 0; r < 3; ++r) {
    sortedBest = std::min(sortedBest, FetchBare(bare, sorted, bareList, &bareRows));
    walkedBest = std::min(walkedBest, FetchBare(bare, walked, bareList, &bareRows));
  }
  const bool sortIsFaster = sortedBest <= walkedBest;
  const QByteArray sql = sortIsFaster ? sorted : walked;
  std::printf("bare plans: scan and sort %.1f ms, index walk %.1f ms; B takes the %s\n", sortedBest * 1e-6,
              walkedBest * 1e-6, sortIsFaster ? "scan and sort" : "index walk");
  std::printf("page's plan: %s\n", PlanOf(bare, statement).constData());

  RunPage(page, list, &pageRows);  // warm-up of both
  FetchBare(bare, sql, bareList, &bareRows);
  std::vector<double> ratios;
  std::vector<qint64> pageTimes, bareTimes;
  for (int r = 0; r < kRounds; ++r) {
    // A/B alternating: which one goes first changes every round.
    qint64 a = 0, b = 0;
    if (r % 2 == 0) {
      a = RunPage(page, list, &pageRows);
      b = FetchBare(bare, sql, bareList, &bareRows);
    } else {
      b = FetchBare(bare, sql, bareList, &bareRows);
      a = RunPage(page, list, &pageRows);
    }
    pageTimes.push_back(a);
    bareTimes.push_back(b);
    ratios.push_back(double(a) / double(b));
  }
  sqlite3_close(bare);
  if (pageRows != kRows || bareRows != kRows || bareList.CellCount() != size_t(kRows) * 9 ||
      bareList.totals != page.findChild<QLabel*>(QStringLiteral("标签_库存合计"))->text()) {
    std::fprintf(stderr, "rows listed %d, fetched %d, expected %d; totals \"%s\" and \"%s\"\n", pageRows, bareRows,
                 kRows, qPrintable(bareList.totals),
                 qPrintable(page.findChild<QLabel*>(QStringLiteral("标签_库存合计"))->text()));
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
  std::printf("ratio page / bare fetch: median %.2f (min %.2f, max %.2f; goal <= 1.2): %s\n", median, ratios.front(),
              ratios.back(), median <= 1.2 ? "met" : "MISSED");
  // The line scripts/bench.sh gathers into its table.
  std::printf("RESULT|stock overview 100k rows|%.1f|%.1f|%.2f|%.2f|%.2f|1.20\n", pageTimes[pageTimes.size() / 2] * ms,
              bareTimes[bareTimes.size() / 2] * ms, median, ratios.front(), ratios.back());
  std::fflush(stdout);
  return 0;
}
