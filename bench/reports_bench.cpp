// The report page's consumption per project over 1 000 000 issue rows, and
// the stock card of a product with 100 000 movements, each through the
// workspace (statement, record set, rows, totals) against the least the same
// work can cost: the same statements (same text, same bound values, so the
// same plan) stepped on the bare SQLite C API through a connection opened
// like the client's, every cell decoded into a QString and kept like the
// result (rows of texts; for the card the running balance too). A and B
// alternate in each round; the median of the per-round ratios is reported
// with its minimum and maximum. Goal: ratio <= 1.3 for both.
#include <malloc.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QUuid>
#include <climits>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "bare_sqlite.h"
#include "bench_result.h"
#include "db/db_access.h"
#include "db/schema.h"
#include "ledger/reports/reports.h"
#include "settings/app_config.h"
#include "signed_in.h"

namespace {

constexpr int kIssueRows = 1000000;
constexpr int kCardMovements = 100000;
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
  sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
  sqlite3_stmt* issue = nullptr;
  sqlite3_prepare_v2(db,
                     "insert into chu_ku (num,name,brand,unit,specs,quantity,time,place,log) "
                     "values (?,?,'博世',?,'个',?,?,?,?)",
                     -1, &issue, nullptr);
  sqlite3_stmt* receipt = nullptr;
  sqlite3_prepare_v2(db,
                     "insert into ru_ku (num,name,brand,unit,specs,quantity,time,place) "
                     "values ('X1','卡片螺丝','博世','M6','个',?,?,'北京')",
                     -1, &receipt, nullptr);
  std::mt19937 random(20240305);
  char num[16], product[48], model[16], time[32], project[48];
  const char* places[] = {"北京", "北京", "北京", "宁波"};
  // Issues of 2 000 products to 100 projects over 2024, a few red-ink rows,
  // transfers and stocktake corrections among them; the card's product gets
  // half of its movements here.
  for (int i = 0; i < kIssueRows; ++i) {
    const bool card = i % (kIssueRows / (kCardMovements / 2)) == 0;
    const int p = card ? -1 : int(random() % 2000);
    if (card) {
      std::snprintf(num, sizeof num, "X1");
      std::snprintf(product, sizeof product, "卡片螺丝");
    } else {
      std::snprintf(num, sizeof num, "P%05d", p);
      std::snprintf(product, sizeof product, "螺丝%d", p);
    }
    std::snprintf(model, sizeof model, "M%d", 3 + (p + 10) % 10);
    const int day = int(random() % 360);
    std::snprintf(time, sizeof time, "2024-%02d-%02d %02d:%02d:%02d", 1 + day / 30, 1 + day % 28, 8 + i % 10, i % 60,
                  (i / 60) % 60);
    const int kind = int(random() % 100);
    if (kind == 0)
      std::snprintf(project, sizeof project, "调拨至宁波");
    else if (kind == 1)
      std::snprintf(project, sizeof project, "盘点");
    else
      std::snprintf(project, sizeof project, "项目%02d", int(random() % 100));
    sqlite3_bind_text(issue, 1, num, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(issue, 2, product, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(issue, 3, model, -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(issue, 4, kind == 2 ? -1 : 1 + i % 9);
    sqlite3_bind_text(issue, 5, time, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(issue, 6, card ? "北京" : places[i % 4], -1, SQLITE_STATIC);
    sqlite3_bind_text(issue, 7, project, -1, SQLITE_TRANSIENT);
    if (sqlite3_step(issue) != SQLITE_DONE) return false;
    sqlite3_reset(issue);
  }
  for (int i = 0; i < kCardMovements / 2; ++i) {
    const int day = i % 360;
    std::snprintf(time, sizeof time, "2024-%02d-%02d %02d:%02d:%02d", 1 + day / 30, 1 + day % 28, 8 + i % 10, i % 60,
                  (i / 60) % 60);
    sqlite3_bind_int(receipt, 1, 10);
    sqlite3_bind_text(receipt, 2, time, -1, SQLITE_TRANSIENT);
    if (sqlite3_step(receipt) != SQLITE_DONE) return false;
    sqlite3_reset(receipt);
  }
  sqlite3_finalize(issue);
  sqlite3_finalize(receipt);
  sqlite3_exec(db, "insert into tab_total values ('X1','卡片螺丝','博世','M6','个',0,'2024-12-31 00:00:00','北京')",
               nullptr, nullptr, nullptr);
  sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
  // Statistics as the client's embedded file carries them.
  sqlite3_exec(db, "analyze", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return true;
}

// One statement stepped bare, each cell decoded and kept as a row of texts.
int FetchBare(sqlite3* db, const jxc::SqlStatement& s, std::vector<QStringList>* rows) {
  const QByteArray text = s.text.toUtf8();
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "prepare: %s\n", sqlite3_errmsg(db));
    return -1;
  }
  for (int i = 0; i < s.values.size(); ++i) {
    const QByteArray v = s.values[i].toString().toUtf8();
    sqlite3_bind_text(st, i + 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
  }
  const int columns = sqlite3_column_count(st);
  int n = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    QStringList row;
    row.reserve(columns);
    for (int c = 0; c < columns; ++c)
      row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
    rows->push_back(std::move(row));
    ++n;
  }
  sqlite3_finalize(st);
  return n;
}

double Ms(qint64 ns) { return double(ns) / 1e6; }

}  // namespace

int main(int argc, char** argv) {
#ifdef __GLIBC__
  // Freed memory stays in the process: each side is timed on its own work,
  // not on faulting in what the other gave back.
  mallopt(M_TRIM_THRESHOLD, INT_MAX);
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
#endif
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("bench.sqlite"));
  if (!dir.isValid() || !Fill(file)) return 1;

  jxc::AppConfig config = jxc::AppConfig::Defaults();
  config.backend = QStringLiteral("sqlite");
  config.sqliteFile = file;
  const std::unique_ptr<jxc::Workspace> workspace = bench::SignedIn(config, 5, QStringLiteral("北京"));
  if (!workspace) return 1;
  sqlite3* bare = bench::OpenLikeClient(file, workspace->SqliteHandle());
  if (!bare) return 1;

  jxc::ReportQuery report;
  report.place = QStringLiteral("北京");
  report.from = QStringLiteral("2024-01-01");
  report.to = QStringLiteral("2025-01-01");
  const jxc::SqlStatement reportStatement = jxc::ReportStatement(report, jxc::Dialect::Kind::Sqlite);

  jxc::StockCardQuery card;
  card.num = QStringLiteral("X1");
  card.name = QStringLiteral("卡片螺丝");
  card.place = QStringLiteral("北京");
  card.from = QStringLiteral("2024-01-01");
  card.to = QStringLiteral("2025-01-01");
  card.comparesWithStock = true;
  const jxc::SqlStatement cardStatements[] = {jxc::StockCardOpeningStatement(card),
                                              jxc::StockCardMovementsStatement(card, true, jxc::Dialect::Kind::Sqlite),
                                              jxc::StockCardStockStatement(card)};

  std::vector<double> reportA, reportB, cardA, cardB;
  int reportRows = 0, bareReportRows = 0, cardRows = 0, bareCardRows = 0;
  QElapsedTimer t;
  for (int round = -1; round < kRounds; ++round) {  // round -1 warms both up
    t.start();
    {
      const jxc::ReportResult table = workspace->RunReport(report);
      if (!table.ok) {
        std::fprintf(stderr, "report: %s\n", qPrintable(table.error));
        return 1;
      }
      reportRows = int(table.rows.size() - table.totalRows.size());
    }
    const qint64 a1 = t.nsecsElapsed();
    t.start();
    {
      std::vector<QStringList> rows;
      bareReportRows = FetchBare(bare, reportStatement, &rows);
    }
    const qint64 b1 = t.nsecsElapsed();
    t.start();
    {
      const jxc::StockCard c = workspace->ReadStockCard(card);
      if (!c.ok) {
        std::fprintf(stderr, "card: %s\n", qPrintable(c.error));
        return 1;
      }
      cardRows = int(c.rows.size());
    }
    const qint64 a2 = t.nsecsElapsed();
    t.start();
    {
      std::vector<QStringList> rows;
      for (const jxc::SqlStatement& s : cardStatements) FetchBare(bare, s, &rows);
      // The running balance, as the card keeps it.
      std::vector<qint64> balance;
      balance.reserve(rows.size());
      qint64 b = 0;
      for (const QStringList& row : rows) balance.push_back(b += row.size() > 2 ? row[2].toLongLong() : 0);
      bareCardRows = int(rows.size()) - 2;
    }
    const qint64 b2 = t.nsecsElapsed();
    if (round < 0) continue;
    reportA.push_back(Ms(a1));
    reportB.push_back(Ms(b1));
    cardA.push_back(Ms(a2));
    cardB.push_back(Ms(b2));
  }
  if (reportRows != bareReportRows || cardRows != bareCardRows || cardRows != kCardMovements) {
    std::fprintf(stderr, "rows differ: report %d / %d, card %d / %d\n", reportRows, bareReportRows, cardRows,
                 bareCardRows);
    return 1;
  }
  std::printf("consumption per project, %d issue rows: %d rows listed\n", kIssueRows, reportRows);
  bench::PrintResult("reports: consumption per project, 1M issue rows, ms", bench::MedianOf(reportA),
                     bench::MedianOf(reportB), bench::PerRound(reportA, reportB), 1.3);
  std::printf("stock card, %d movements\n", cardRows);
  bench::PrintResult("reports: stock card of 100k movements, ms", bench::MedianOf(cardA), bench::MedianOf(cardB),
                     bench::PerRound(cardA, cardB), 1.3);
  sqlite3_close(bare);
  return 0;
}
