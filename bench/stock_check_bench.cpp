// 库存核对 over 100 000 stock rows and 1 000 000 ledger rows on SQLite: A is
// the check through the client (the one statement, the record set, the
// merge of each product's three sides, the differing rows handed over), B
// the same statement on the bare SQLite C API through a connection opened
// like the client's, each row's texts decoded to UTF-16 and merged the same
// way into the same differing rows. The two alternate in each round; the
// median of the per-round ratios is reported with its minimum and maximum.
// Goal: ratio <= 1.3.
//
// Every product has ten ledger rows (six receipts, four issues); one in a
// hundred has a stock row that an older client wrote over a booking.
#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QUuid>
#include <cstdio>
#include <vector>

#include "bare_sqlite.h"
#include "bench_result.h"
#include "db/db_access.h"
#include "db/schema.h"
#include "ledger/posting/quantity.h"
#include "ledger/reports/stock_check.h"
#include "settings/app_config.h"

namespace {

// 100 000 products, each with one stock row and ten ledger rows, which gives the 1 000 000 ledger
// rows in the output.
constexpr int kProducts = 100000;
constexpr int kLedgerRowsPerProduct = 10;
// Even rounds run the client first and odd rounds run the bare path first, so over seven rounds
// the client leads four times and the bare path three.
constexpr int kRounds = 7;

bool Fill(const QString& file) {
  // The Qt connection gets a fresh unique name and lives in its own block, so it is destroyed
  // before removeDatabase; the raw handle then opens a file that already has the client's schema.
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
  // All 1 100 000 inserts share one transaction, and analyze runs after the commit so the query
  // planner sees statistics for the filled tables.
  sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
  sqlite3_stmt* stock = nullptr;
  sqlite3_stmt* in = nullptr;
  sqlite3_stmt* out = nullptr;
  sqlite3_prepare_v2(db,
                     "insert into tab_total (num,name,brand,unit,specs,quantity,time,place) "
                     "values (?,?,'博世','M6','盒',?,'2024-03-05 10:00:00','北京')",
                     -1, &stock, nullptr);
  sqlite3_prepare_v2(db,
                     "insert into ru_ku (num,name,brand,unit,specs,quantity,time,place) "
                     "values (?,?,'博世','M6','盒',?,'2024-03-05 10:00:00','北京')",
                     -1, &in, nullptr);
  sqlite3_prepare_v2(db,
                     "insert into chu_ku (num,name,brand,unit,specs,quantity,time,place,log) "
                     "values (?,?,'博世','M6','盒',?,'2024-03-05 11:00:00','北京','项目')",
                     -1, &out, nullptr);
  char num[32], product[48];
  for (int i = 0; i < kProducts; ++i) {
    // The multiplier is odd and not a multiple of 5, so it is coprime with 100000, and each i maps
    // to a distinct six-digit number inserted out of order: i=1 gives "007919", i=13 gives
    // "002947".
    std::snprintf(num, sizeof num, "%06d", (i * 7919) % kProducts);
    std::snprintf(product, sizeof product, "螺丝%d", i);
    qint64 book = 0;
    for (int k = 0; k < kLedgerRowsPerProduct; ++k) {
      const bool receipt = k < 6;
      // Receipts are 5..11 and issues 1..4, so the book total is always positive. For i=0 the
      // receipts are 5,6,7,8,9,10 (45) and the issues 3,4,1,2 (10), so the book is 35.
      const int quantity = receipt ? 5 + (i + k) % 7 : 1 + (i + k) % 4;
      sqlite3_stmt* st = receipt ? in : out;
      sqlite3_bind_text(st, 1, num, -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, product, -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(st, 3, quantity);
      if (sqlite3_step(st) != SQLITE_DONE) return false;
      sqlite3_reset(st);
      book += receipt ? quantity : -quantity;
    }
    sqlite3_bind_text(stock, 1, num, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(stock, 2, product, -1, SQLITE_TRANSIENT);
    // Every hundredth product (i=0, 100, …) stores book+3, which makes exactly 1000 differing
    // products; product 0 stores 38 against a book of 35.
    sqlite3_bind_int64(stock, 3, i % 100 == 0 ? book + 3 : book);
    if (sqlite3_step(stock) != SQLITE_DONE) return false;
    sqlite3_reset(stock);
  }
  sqlite3_finalize(stock);
  sqlite3_finalize(in);
  sqlite3_finalize(out);
  sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "analyze", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return true;
}

QString Text(sqlite3_stmt* st, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
  // The byte count is read after the text pointer, so it measures the UTF-8 text just returned.
  return QString::fromUtf8(text, sqlite3_column_bytes(st, column));
}

// B: the statement's rows decoded and merged per product into the same rows.
qint64 RunBare(sqlite3_stmt* st, std::vector<jxc::StockCheckRow>* found) {
  QElapsedTimer clock;
  clock.start();
  found->clear();
  jxc::StockCheckRow row;
  bool open = false;
  qint64 stock = 0;
  // Closes the current product. Stock is only assigned when a stock row was seen, so a product
  // with ledger rows alone keeps the row's default stock.
  const auto finish = [&] {
    if (!open) return;
    if (row.stockRows > 0) row.stock = stock;
    if (row.Differs()) found->push_back(row);
  };
  while (sqlite3_step(st) == SQLITE_ROW) {
    QString place = Text(st, 1), num = Text(st, 2), name = Text(st, 3);
    // A change in any of the three key columns starts a new product; the descriptive columns are
    // taken from that product's first row only.
    if (!open || row.place != place || row.num != num || row.name != name) {
      finish();
      row = jxc::StockCheckRow();
      row.place = std::move(place);
      row.num = std::move(num);
      row.name = std::move(name);
      row.brand = Text(st, 4);
      row.model = Text(st, 5);
      row.unit = Text(st, 6);
      open = true;
      stock = 0;
    }
    const QString figure = Text(st, 7);
    const int side = sqlite3_column_int(st, 0);
    if (side == 0) {
      ++row.stockRows;
      row.stockText = figure;
      // Several stock rows are summed. A figure StrictQuantity rejects adds 0, while stockText
      // keeps the last raw text.
      stock += jxc::StrictQuantity(figure).value_or(0);
    } else {
      row.ledgerRows = true;
      // QString::toLongLong yields 0 for non-numeric text, so such a ledger figure changes
      // nothing.
      row.book += side == 1 ? figure.toLongLong() : -figure.toLongLong();
    }
  }
  finish();
  // Resetting keeps the bound place value, so the next round reruns the same query without
  // rebinding.
  sqlite3_reset(st);
  return clock.nsecsElapsed();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("check.db"));
  if (!Fill(file)) {
    std::fprintf(stderr, "could not fill the database\n");
    return 1;
  }
  jxc::AppConfig config = jxc::AppConfig::Defaults();
  config.backend = QStringLiteral("sqlite");
  config.sqliteFile = file;
  jxc::DbConnection conn(config);
  if (!conn.ConnectDefault()) {
    std::fprintf(stderr, "connect: %s\n", qPrintable(conn.LastError()));
    return 1;
  }
  sqlite3* bare = bench::OpenLikeClient(file, conn.SqliteHandle());
  if (!bare) return 1;
  const jxc::SqlStatement statement = jxc::StockCheckStatement(QStringLiteral("北京"));
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(bare, statement.text.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "prepare: %s\n", sqlite3_errmsg(bare));
    return 1;
  }
  for (int i = 0; i < int(statement.values.size()); ++i) {
    const QByteArray value = statement.values[i].toString().toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because value is destroyed at the end of each
    // iteration.
    sqlite3_bind_text(st, i + 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
  }

  std::vector<jxc::StockCheckRow> clientRows, bareRows;
  const auto runClient = [&]() -> qint64 {
    QElapsedTimer clock;
    clock.start();
    clientRows.clear();
    const jxc::StockCheck check = jxc::RunStockCheck(
        conn, QStringLiteral("北京"), [&](jxc::StockCheckRow& row) { clientRows.push_back(std::move(row)); });
    if (!check.ok) std::fprintf(stderr, "check: %s\n", qPrintable(check.error));
    return clock.nsecsElapsed();
  };
  // These untimed runs warm the file cache and both code paths before any round is measured.
  runClient();  // warm-up of both
  RunBare(st, &bareRows);
  std::vector<double> a, b;
  for (int r = 0; r < kRounds; ++r) {
    if (r % 2 == 0) {
      a.push_back(double(runClient()));
      b.push_back(double(RunBare(st, &bareRows)));
    } else {
      b.push_back(double(RunBare(st, &bareRows)));
      a.push_back(double(runClient()));
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(bare);
  // The results are validated only after timing: both sides must report 1000 rows, and since every
  // differing product is off by +3, checking the first row of each suffices.
  const size_t expected = kProducts / 100;
  if (clientRows.size() != expected || bareRows.size() != expected || clientRows[0].Difference() != 3 ||
      bareRows[0].Difference() != 3) {
    std::fprintf(stderr, "differences: client %zu, bare %zu, expected %zu\n", clientRows.size(), bareRows.size(),
                 expected);
    return 1;
  }
  // This factor converts the nanosecond medians to milliseconds.
  const double ms = 1e-6;
  std::printf("stock_check_bench: %d stock rows, %d ledger rows, %d alternating rounds\n", kProducts,
              kProducts * kLedgerRowsPerProduct, kRounds);
  const double aMs = bench::MedianOf(a) * ms, bMs = bench::MedianOf(b) * ms;
  std::printf("  RunStockCheck (median)            %8.1f ms\n", aMs);
  std::printf("  bare SQLite C API (median)        %8.1f ms\n", bMs);
  bench::PrintResult("stock check 100k stock / 1M ledger rows", aMs, bMs, bench::PerRound(a, b), 1.3);
  std::fflush(stdout);
  return 0;
}
