// The issue-ledger query of page "出库查询" listing 100 000 rows (statement,
// rows streamed into the result list with row numbers and the total) against
// a bare sqlite3_step loop reading the same columns of the same SELECT as
// QStrings with the same plan, alternating in one run. Goal: ratio <= 1.3.
// Then 1 000 000 rows: the peak memory the query adds against the list's own
// storage. Goal: <= 1.5.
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
#include "bench_result.h"

#include <QFile>

namespace {

constexpr int kRows = 100000;
constexpr int kRounds = 7;
constexpr int kBigRows = 1000000;
const char* const kSelect = "select * from chu_ku where name like '%螺丝%' and place = '北京'";
const char* const kFields[] = {"num", "name", "brand", "unit", "specs", "time", "quantity", "log"};

bool FillRows(const QString& file, int first, int count);

bool Fill(const QString& file, int first, int count) {
  if (first > 0) return FillRows(file, first, count);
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
  return FillRows(file, first, count);
}

bool FillRows(const QString& file, int first, int count) {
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
  for (int i = first; i < first + count; ++i) {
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

// The same SELECT on the bare C API with the same plan: every listed column
// of every row read as a QString, nothing kept.
qint64 FetchBare(const QString& file, int* rowsOut) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  QElapsedTimer t;
  t.start();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, kSelect, -1, &st, nullptr);
  std::vector<int> order;
  for (const char* f : kFields)
    for (int c = 0; c < sqlite3_column_count(st); ++c)
      if (std::strcmp(sqlite3_column_name(st, c), f) == 0) order.push_back(c);
  int rows = 0;
  size_t chars = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    for (int c : order) {
      const QString cell = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                             sqlite3_column_bytes(st, c));
      chars += size_t(cell.size());
    }
    ++rows;
  }
  sqlite3_finalize(st);
  const qint64 elapsed = t.nsecsElapsed();
  sqlite3_close(db);
  *rowsOut = chars > 0 ? rows : 0;
  return elapsed;
}

long StatusKiB(const char* key) {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith(key)) return line.mid(int(std::strlen(key))).trimmed().split(' ').first().toLong();
  return -1;
}

// What the list itself needs: an 8-byte reference per cell and two bytes per character.
double ListStorageMiB(const jxc::ResultList* list) {
  size_t chars = 0;
  for (int r = 0; r < list->RowCount(); ++r)
    for (int c = 0; c < list->ColumnCount(); ++c) chars += size_t(list->Cell(r, c).size());
  return (double(list->RowCount()) * list->ColumnCount() * 8 + double(chars) * 2) / (1024.0 * 1024.0);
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
  if (!dir.isValid() || !Fill(file, 0, kRows)) return 1;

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
  std::vector<double> a, b;
  for (qint64 v : pageTimes) a.push_back(double(v) * ms);
  for (qint64 v : bareTimes) b.push_back(double(v) * ms);
  std::printf("ledger_query_bench: %d chu_ku rows x 9 list columns, %d rounds (total %s)\n", kRows, kRounds,
              qPrintable(total));
  std::printf("  A RunQuery into the result list               %8.1f ms (median)\n", Median(pageTimes) * ms);
  std::printf("  B bare sqlite3_step loop, cells as QStrings    %8.1f ms\n", Median(bareTimes) * ms);
  const bench::Ratio ratio = bench::PerRound(a, b);

  // A million rows: what the query adds at its peak against the list's storage.
  list->DeleteAllRows();
  if (!Fill(file, kRows, kBigRows - kRows)) return 1;
  const long before = StatusKiB("VmRSS:");
  QFile reset(QStringLiteral("/proc/self/clear_refs"));
  const bool peakReset = reset.open(QIODevice::WriteOnly) && reset.write("5") == 1;
  reset.close();
  RunPage(page, list, &pageRows);
  const long peak = StatusKiB("VmHWM:");
  if (pageRows != kBigRows || !peakReset) {
    std::fprintf(stderr, "1M rows: listed %d, peak reset %s\n", pageRows, peakReset ? "yes" : "no");
    return 1;
  }
  const double storage = ListStorageMiB(list);
  const double added = double(peak - before) / 1024.0;
  std::printf("  %d rows: peak memory added %.0f MiB, the list's own storage %.0f MiB: %.2f (goal <= 1.50): %s\n",
              kBigRows, added, storage, added / storage, added / storage <= 1.5 ? "met" : "MISSED");
  std::printf("RESULT|ledger_query 1M rows peak MiB|%.0f|%.0f|%.2f|%.2f|%.2f|1.50\n", added, storage,
              added / storage, added / storage, added / storage);
  bench::PrintResult("ledger_query", Median(pageTimes) * ms, Median(bareTimes) * ms, ratio, 1.3);
  return 0;
}
