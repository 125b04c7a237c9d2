// Reading 100k stock rows through the access layer (OpenStatement + ReadText
// of every column of every row) against the same SELECT read with the bare
// SQLite C API in the same run, A and B alternating. Goal: ratio <= 1.2.
//
// B is the least the same work can cost: a connection opened like the
// client's (Qt's QSQLITE opens without SQLite's per-connection mutex, so B's
// has none either), the same statement and plan, every cell decoded once from
// the engine's UTF-8 into a snapshot of the same shape as the record set's
// (one UTF-16 buffer, an offset and a length per cell; kept between rounds and
// emptied inside the clock, as the record set's), then every cell read out as
// text into one reused QString, as a caller of ReadText gets it. What the
// record set adds on top (column lookup by name, conversion by declared type)
// is A's cost. The raw bytes without any decoding are printed for information.
#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bare_sqlite.h"
#include "bench_result.h"
#include "db/db_access.h"
#include "db/schema.h"
#include "settings/app_config.h"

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
  const char* names[] = {"超五类网线", "交换机",     "光纤跳线", "网络摄像机",
                         "UPS电源",    "激光打印机", "空气开关", "显示器"};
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

// B's snapshot, of the same shape as the record set's: every cell's UTF-16
// text in one shared buffer, an offset and a length per cell (-1: NULL).
struct Snapshot {
  struct Cell {
    qsizetype offset = 0;
    qsizetype length = -1;
  };
  std::vector<Cell> cells;
  std::vector<char16_t> chars;
};

// B: the same SELECT on the bare C API, through a connection opened like the
// client's (no per-connection mutex), every cell decoded from UTF-8 straight
// into the snapshot (kept between rounds and emptied at the start, as the
// record set keeps its buffers), then every cell read out into one reused
// QString as a caller of ReadText gets it. `decode` false: the raw bytes only
// (for information).
qint64 ReadBare(sqlite3* db, Snapshot& snap, bool decode, size_t* checksum) {
  QElapsedTimer t;
  t.start();
  snap.cells.clear();
  snap.chars.clear();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, kSelect, -1, &st, nullptr);
  const int columns = sqlite3_column_count(st);
  size_t sum = 0;
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  while (sqlite3_step(st) == SQLITE_ROW) {
    for (int c = 0; c < columns; ++c) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
      const int bytes = sqlite3_column_bytes(st, c);
      if (!decode) {
        sum += size_t(bytes);
        continue;
      }
      if (!text) {
        snap.cells.push_back({});
        continue;
      }
      const size_t at = snap.chars.size();
      snap.chars.resize(at + size_t(bytes));
      QChar* begin = reinterpret_cast<QChar*>(snap.chars.data() + at);
      QChar* end = decoder.appendToBuffer(begin, QByteArrayView(text, bytes));
      snap.chars.resize(at + size_t(end - begin));
      snap.cells.push_back({qsizetype(at), qsizetype(end - begin)});
    }
  }
  sqlite3_finalize(st);
  if (decode) {
    QString value;
    for (const Snapshot::Cell& cell : snap.cells) {
      value.resize(std::max<qsizetype>(cell.length, 0));
      if (cell.length > 0)
        std::memcpy(reinterpret_cast<char16_t*>(value.data()), snap.chars.data() + cell.offset,
                    size_t(cell.length) * sizeof(QChar));
      sum += size_t(value.size());
    }
  }
  const qint64 elapsed = t.nsecsElapsed();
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
  sqlite3* bareDb = bench::OpenLikeClient(file, conn.SqliteHandle());
  if (!bareDb) return 1;
  Snapshot snap;
  ReadWithRecordSet(rs, &sumLayer);
  ReadBare(bareDb, snap, true, &sumBare);
  for (int r = 0; r < kRounds; ++r) {
    // Which one goes first changes every round.
    if (r % 2 == 0) layer.push_back(ReadWithRecordSet(rs, &sumLayer, &parts));
    bare.push_back(ReadBare(bareDb, snap, true, &sumBare));
    if (r % 2 != 0) layer.push_back(ReadWithRecordSet(rs, &sumLayer, &parts));
    bareRaw.push_back(ReadBare(bareDb, snap, false, &sumRaw));
  }
  sqlite3_close(bareDb);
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
  std::printf("    Close (snapshot emptied)      %8.1f ms\n", Median(parts.close) * ms);
  std::printf("  B bare SQLite C API, snapshot    %8.1f ms\n", Median(bare) * ms);
  std::printf("    bare SQLite C API, raw bytes   %8.1f ms (for information)\n", Median(bareRaw) * ms);
  bench::PrintResult("db_bench", Median(layer) * ms, Median(bare) * ms, bench::PerRound(a, b), 1.2);
  return 0;
}
