// The issue-ledger query of page "出库查询" listing 100 000 rows (statement,
// record set, result list with row numbers and the total) against the bare
// SQLite C API fetching the same SELECT into rows of QStrings in the same
// run. Goal: ratio <= 1.5.
#include <sqlite3.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "settings/app_config.h"
#include "settings/session.h"
#include "db/db_access.h"
#include "db/schema.h"
#include "ui/common/main_context.h"
#include "ui/common/result_list.h"
#include "ui/queries/ledger_query_page.h"

namespace {

constexpr int kRows = 100000;
constexpr int kRounds = 5;
const char* const kSelect = "select * from chu_ku where name like '%螺丝%' and place = '北京'";
const char* const kFields[] = {"num", "name", "brand", "unit", "specs", "time", "quantity", "log"};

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
  const char* projects[] = {"地铁三号线", "滨江大桥", "科技园二期", "机场扩建"};
  sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "insert into chu_ku (num,name,brand,unit,specs,quantity,time,place,log) "
                     "values (?,?,?,?,?,?,?,?,?)",
                     -1, &st, nullptr);
  char num[32], model[32], time[32], qty[16];
  for (int i = 0; i < kRows; ++i) {
    std::snprintf(num, sizeof num, "%06d", i);
    std::snprintf(model, sizeof model, "M%d-%d", 3 + i % 10, 10 + i % 90);
    std::snprintf(time, sizeof time, "2024-%02d-%02d %02d:%02d:%02d", 1 + i % 12, 1 + i % 28, i % 24,
                  i % 60, (i * 7) % 60);
    std::snprintf(qty, sizeof qty, "%d", 1 + i % 50);
    sqlite3_bind_text(st, 1, num, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, names[i % 4], -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 3, brands[(i / 4) % 4], -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 4, model, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 5, "盒", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 6, qty, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 7, time, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 8, "北京", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 9, projects[i % 4], -1, SQLITE_STATIC);
    if (sqlite3_step(st) != SQLITE_DONE) return false;
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return true;
}

// The same SELECT on the bare C API, every cell a QString kept in its row.
qint64 FetchBare(const QString& file, int* rowsOut) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  QElapsedTimer t;
  t.start();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, kSelect, -1, &st, nullptr);
  // The columns in the list's order, found once.
  std::vector<int> order;
  for (const char* f : kFields)
    for (int c = 0; c < sqlite3_column_count(st); ++c)
      if (std::strcmp(sqlite3_column_name(st, c), f) == 0) order.push_back(c);
  QList<QStringList> rows;
  while (sqlite3_step(st) == SQLITE_ROW) {
    QStringList row;
    row.reserve(int(order.size()));
    for (int c : order)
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

qint64 RunPage(jxc::LedgerQueryPage& page, jxc::ResultList* list, int* rowsOut) {
  QElapsedTimer t;
  t.start();
  page.RunQuery();
  const qint64 elapsed = t.nsecsElapsed();
  *rowsOut = list->RowCount();
  return elapsed;
}

qint64 Median(std::vector<qint64> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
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
  jxc::RecordSet rs;
  rs.AttachConnection(conn);
  jxc::MainContext ctx{conn, nullptr};
  jxc::session().OperatorId = 5;
  jxc::session().OperatorStoreroom = QStringLiteral("北京");

  jxc::LedgerQueryPage page(ctx, jxc::LedgerBook::Issue, nullptr);
  page.findChild<QRadioButton*>(QStringLiteral("单选框_产品名称查询"))->click();
  page.findChild<QLineEdit*>(QStringLiteral("编辑框_产品名称查询"))->setText(QStringLiteral("螺丝"));
  auto* list = page.findChild<jxc::ResultList*>(QStringLiteral("超级列表框3"));

  int pageRows = 0, bareRows = 0;
  RunPage(page, list, &pageRows);
  FetchBare(file, &bareRows);
  std::vector<qint64> pageTimes, bareTimes;
  for (int r = 0; r < kRounds; ++r) {
    pageTimes.push_back(RunPage(page, list, &pageRows));
    bareTimes.push_back(FetchBare(file, &bareRows));
  }
  if (pageRows != kRows || bareRows != kRows) {
    std::fprintf(stderr, "rows listed %d, fetched %d, expected %d\n", pageRows, bareRows, kRows);
    return 1;
  }
  const QString total = page.findChild<QLabel*>(QStringLiteral("透明标签_出库合计"))->text();

  const double ms = 1e-6;
  const double ratio = double(Median(pageTimes)) / double(Median(bareTimes));
  std::printf("ledger_query_bench: %d chu_ku rows x 9 list columns, median of %d rounds (total %s)\n",
              kRows, kRounds, qPrintable(total));
  std::printf("  RunQuery into the result list         %8.1f ms\n", Median(pageTimes) * ms);
  std::printf("  bare SQLite C API fetch into QStrings   %8.1f ms\n", Median(bareTimes) * ms);
  std::printf("ratio ledger query / bare fetch = %.2f (goal <= 1.5): %s\n", ratio,
              ratio <= 1.5 ? "met" : "MISSED");
  std::fflush(stdout);
  return 0;
}
