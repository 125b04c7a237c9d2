// Reading 100k stock rows through the access layer (OpenStatement + ReadText
// of every column of every row) against the same SELECT read with the bare
// SQLite C API in the same run. Goal: ratio <= 1.3.
//
// The bare read turns every cell into a QString, the form the client works
// with; the figure without that conversion is printed for information.
#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "settings/app_config.h"
#include "db/db_access.h"
#include "db/schema.h"
#include "bench_result.h"

namespace {

constexpr int kRows = 100000;
constexpr int kRounds = 9;
const char* const kSelect = "select * from tab_total";
const char* const kColumns[] = {"num", "name", "brand", "unit", "specs", "quantity", "time", "place"};

bool Check(int rc, sqlite3* db, const char* what) {
  if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
  std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
  return false;
}

bool Fill(const QString& file) {
  // Tables from the client's own schema script.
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
  if (!Check(sqlite3_open(file.toUtf8().constData(), &db), db, "open")) return false;
  const char* names[] = {"超五类网线", "交换机", "光纤跳线", "网络摄像机", "UPS电源", "激光打印机", "空气开关", "显示器"};
  const char* brands[] = {"安普", "华为", "康宁", "海康威视", "山特", "惠普", "正泰", "戴尔"};
  const char* specs[] = {"箱", "台", "根", "个"};
  sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  Check(sqlite3_prepare_v2(db,
                           "insert into tab_total (num,name,brand,unit,specs,quantity,time,place) "
                           "values (?,?,?,?,?,?,?,?)",
                           -1, &st, nullptr),
        db, "prepare");
  char num[32], model[32], time[32];
  for (int i = 0; i < kRows; ++i) {
    std::snprintf(num, sizeof num, "P%06d", i);
    std::snprintf(model, sizeof model, "MX-%04d-%c", i % 9973, 'A' + i % 26);
    std::snprintf(time, sizeof time, "2024-%02d-%02d %02d:%02d:%02d", 1 + i % 12, 1 + i % 28, i % 24, i % 60,
                  (i * 7) % 60);
    sqlite3_bind_text(st, 1, num, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, names[i % 8], -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 3, brands[(i / 8) % 8], -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 4, model, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 5, specs[i % 4], -1, SQLITE_STATIC);
    sqlite3_bind_int(st, 6, (i * 37) % 500);
    sqlite3_bind_text(st, 7, time, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 8, i % 2 ? "北京" : "宁波", -1, SQLITE_STATIC);
    if (!Check(sqlite3_step(st), db, "insert")) return false;
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return true;
}

// Where the access layer's time goes: statement and snapshot, the reads, the close.
struct LayerParts {
  std::vector<qint64> open, read, close;
};

// The access layer, as every reading handler uses it.
qint64 ReadWithRecordSet(jxc::RecordSet& rs, size_t* checksum, LayerParts* parts = nullptr) {
  QElapsedTimer t;
  t.start();
  if (!rs.OpenStatement(QString::fromLatin1(kSelect))) return -1;
  const qint64 opened = t.nsecsElapsed();
  const int n = rs.RecordCount();
  QString columns[8];
  for (int c = 0; c < 8; ++c) columns[c] = QString::fromLatin1(kColumns[c]);
  QString value;
  size_t sum = 0;
  for (int i = 1; i <= n; ++i) {
    for (const QString& column : columns) {
      rs.ReadText(column, value);
      sum += size_t(value.size());
    }
    rs.MoveNext();
  }
  const qint64 read = t.nsecsElapsed();
  rs.Close();
  const qint64 total = t.nsecsElapsed();
  if (parts) {
    parts->open.push_back(opened);
    parts->read.push_back(read - opened);
    parts->close.push_back(total - read);
  }
  *checksum = sum;
  return total;
}

// The same SELECT on the bare C API; toQString decides whether every cell
// becomes a QString.
qint64 ReadBare(const QString& file, bool toQString, size_t* checksum) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  QElapsedTimer t;
  t.start();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, kSelect, -1, &st, nullptr);
  const int columns = sqlite3_column_count(st);
  size_t sum = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    for (int c = 0; c < columns; ++c) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
      const int bytes = sqlite3_column_bytes(st, c);
      if (toQString) {
        const QString value = QString::fromUtf8(text, bytes);
        sum += size_t(value.size());
      } else {
        sum += size_t(bytes);
      }
    }
  }
  sqlite3_finalize(st);
  const qint64 elapsed = t.nsecsElapsed();
  sqlite3_close(db);
  *checksum = sum;
  return elapsed;
}

qint64 Median(std::vector<qint64> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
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

  std::vector<qint64> layer, bare, bareRaw;
  LayerParts parts;
  size_t sumLayer = 0, sumBare = 0, sumRaw = 0;
  // One warm-up round each, then alternate so both see the same cache state.
  ReadWithRecordSet(rs, &sumLayer);
  ReadBare(file, true, &sumBare);
  for (int r = 0; r < kRounds; ++r) {
    layer.push_back(ReadWithRecordSet(rs, &sumLayer, &parts));
    bare.push_back(ReadBare(file, true, &sumBare));
    bareRaw.push_back(ReadBare(file, false, &sumRaw));
  }
  if (layer.front() < 0 || sumLayer != sumBare) {
    std::fprintf(stderr, "the two reads disagree (%zu vs %zu characters)\n", sumLayer, sumBare);
    return 1;
  }

  const double ms = 1e-6;
  std::vector<double> a, b;
  for (qint64 v : layer) a.push_back(double(v) * ms);
  for (qint64 v : bare) b.push_back(double(v) * ms);
  std::printf("db_bench: %d rows x 8 columns of tab_total, %d rounds\n", kRows, kRounds);
  std::printf("  A OpenStatement + ReadText       %8.1f ms (median)\n", Median(layer) * ms);
  std::printf("    OpenStatement (run + snapshot) %8.1f ms\n", Median(parts.open) * ms);
  std::printf("    RecordCount/ReadText/MoveNext  %8.1f ms\n", Median(parts.read) * ms);
  std::printf("    Close (snapshot freed)         %8.1f ms\n", Median(parts.close) * ms);
  std::printf("  B bare SQLite C API, to QString  %8.1f ms\n", Median(bare) * ms);
  std::printf("    bare SQLite C API, raw bytes   %8.1f ms (for information)\n", Median(bareRaw) * ms);
  bench::PrintResult("db_bench", Median(layer) * ms, Median(bare) * ms, bench::PerRound(a, b), 1.3);
  return 0;
}
