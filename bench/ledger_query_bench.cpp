// The ledger query of page "出库查询" for each of its filters (product name,
// product number, project, date range), each matching most of the storeroom,
// on a file of 100 000 and of 1 000 000 ledger rows, once with the operator's
// storeroom holding every row and once as one of four storerooms.
//
// A: the page's RunQuery into the shown list (statement on the client's
//    connection with the plan its statistics give, rows streamed into the
//    list with row numbers and the total; the previous listing freed inside
//    the clock).
// B: the limit of the same work: the same statement with the same values on
//    the bare SQLite C interface, opened as QtSql opens the client's file
//    (read-write, private cache, SQLITE_OPEN_NOMUTEX), once forced to one pass
//    over the table (NOT INDEXED) and once forced through the storeroom index
//    (INDEXED BY), the faster of the two in that round taken; each cell
//    decoded into a QString (one per column, reused from row to row, as the
//    client's record set does) and copied into storage of the list's own shape
//    (an 8-byte reference per cell, texts in 64K-character blocks, the row
//    number as a cell), the quantities summed, and all of it freed inside the
//    clock. The ledger is booked in time order, so both plans give the same
//    rows in the same order; that is checked. Nothing can list those rows
//    faster than the faster plan, hence the limit. Goal: A <= 1.3 x B.
//
// Then: A at 1M rows against A at 100k (goal: linear, at most 1.3 x 10), the
// time the client's open takes on the 1M file that another program filled
// (statistics taken then) and with them current, and the peak memory of the
// 1M listing, measured in a fresh process (this program started again with
// --peak) against the list's own storage. Goal: <= 1.3.
#include <sqlite3.h>

#include <QApplication>
#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "bench_result.h"
#include "db/db_access.h"
#include "db/schema.h"
#include "ledger/reports/ledger_query.h"
#include "settings/app_config.h"
#include "signed_in.h"
#include "ui/common/main_context.h"
#include "ui/common/result_list.h"
#include "ui/queries/ledger_query_page.h"

namespace {

constexpr int kSmallRows = 100000;
constexpr int kBigRows = 1000000;
constexpr int kSmallRounds = 5;
constexpr int kBigRounds = 3;  // 5 where the listing is a quarter of the rows
const QString kStoreroom = QStringLiteral("北京");
const char* const kFields[] = {"num", "name", "brand", "unit", "specs", "time", "quantity", "log"};
constexpr int kListColumns = 9;  // 序号 and the eight fields
constexpr int kTimeCell = 6;     // 出库时间

struct Filter {
  const char* label;
  const char* radio;
  const char* box;  // nullptr: the date range
  const char* keyword;
  jxc::LedgerCriterion criterion;
};

const Filter kFilters[] = {
    {"product name", "单选框_产品名称查询", "编辑框_产品名称查询", "螺丝", jxc::LedgerCriterion::ProductName},
    {"product number", "单选框_产品编号查询", "编辑框_产品编号查询", "P", jxc::LedgerCriterion::ProductNumber},
    {"project", "单选框_项目名称查询", "编辑框_项目名称查询", "工程", jxc::LedgerCriterion::Project},
    {"date range", "单选框_时间范围查询", nullptr, "", jxc::LedgerCriterion::TimeRange},
};
// The date range: the whole year the ledger covers.
const QDate kFrom(2024, 1, 1), kTo(2024, 12, 31);

bool CreateFile(const QString& file) {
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
  return ok;
}

// Rows first … first+count-1, booked in time order (one every 30 s from
// 2024-01-01); with several storerooms they take turns.
bool FillRows(const QString& file, int first, int count, int storerooms) {
  sqlite3* db = nullptr;
  if (sqlite3_open(file.toUtf8().constData(), &db) != SQLITE_OK) return false;
  const char* names[] = {"十字螺丝", "螺丝钉", "自攻螺丝", "膨胀螺丝"};
  const char* brands[] = {"博世", "正泰", "德力西", "公牛"};
  const char* projects[] = {"地铁三号线工程", "滨江大桥工程", "科技园二期工程", "机场扩建工程"};
  const char* places[] = {"北京", "宁波", "上海", "广州"};
  sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "insert into chu_ku (num,name,brand,unit,specs,quantity,time,place,log) "
                     "values (?,?,?,?,?,?,?,?,?)",
                     -1, &st, nullptr);
  char num[32], model[32], time[32], qty[16];
  const qint64 base = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
  bool ok = true;
  for (int i = first; i < first + count && ok; ++i) {
    const QDateTime t = QDateTime::fromSecsSinceEpoch(base + qint64(i) * 30, Qt::UTC);
    std::snprintf(num, sizeof num, "P%06d", i % 50000);
    std::snprintf(model, sizeof model, "M%d-%d", 3 + i % 10, 10 + i % 90);
    std::snprintf(time, sizeof time, "%s", t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1().constData());
    std::snprintf(qty, sizeof qty, "%d", 1 + i % 50);
    sqlite3_bind_text(st, 1, num, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, names[i % 4], -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 3, brands[(i / 4) % 4], -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 4, model, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 5, "盒", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 6, qty, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 7, time, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 8, places[i % storerooms], -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 9, projects[(i / 3) % 4], -1, SQLITE_STATIC);
    ok = sqlite3_step(st) == SQLITE_DONE;
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_exec(db, ok ? "commit" : "rollback", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return ok;
}

jxc::LedgerQuery QueryOf(const Filter& f) {
  jxc::LedgerQuery q;
  q.book = jxc::LedgerBook::Issue;
  q.criterion = f.criterion;
  q.keyword = QString::fromUtf8(f.keyword);
  q.place = kStoreroom;
  jxc::TimeRangeBounds(QDateTime(kFrom, QTime()), QDateTime(kTo, QTime()), &q.from, &q.to);
  return q;
}

// The list's storage: 8-byte cell references, row-major (grown with
// realloc, which moves a large block's pages instead of copying them), texts
// in blocks.
class ListShapedStorage {
 public:
  ListShapedStorage() = default;
  ~ListShapedStorage() { std::free(cells_); }
  ListShapedStorage(const ListShapedStorage&) = delete;
  ListShapedStorage& operator=(const ListShapedStorage&) = delete;
  void Store(const QString& text) {
    const size_t n = size_t(text.size());
    Ref ref{};
    if (n > 0) {
      if (blocks_.empty() || used_ + n > kBlock) {
        blocks_.push_back(std::make_unique_for_overwrite<char16_t[]>(kBlock));
        used_ = 0;
      }
      std::memcpy(blocks_.back().get() + used_, text.utf16(), n * sizeof(char16_t));
      ref = Ref{n, blocks_.size() - 1, used_};
      used_ += n;
    }
    if (count_ == capacity_) {
      capacity_ = std::max<size_t>(64, capacity_ * 2);
      cells_ = static_cast<Ref*>(std::realloc(static_cast<void*>(cells_), capacity_ * sizeof(Ref)));
      if (!cells_) std::abort();
    }
    cells_[count_++] = ref;
  }
  size_t Cells() const { return count_; }
  QString Text(size_t cell) const {
    const Ref r = cells_[cell];
    return QString(reinterpret_cast<const QChar*>(blocks_[r.block].get() + r.pos), qsizetype(r.length));
  }

 private:
  struct Ref {
    quint64 length : 24;
    quint64 block : 24;
    quint64 pos : 16;
  };
  static constexpr size_t kBlock = 65536;
  Ref* cells_ = nullptr;
  size_t count_ = 0, capacity_ = 0;
  std::vector<std::unique_ptr<char16_t[]>> blocks_;
  size_t used_ = kBlock;
};

struct BareRun {
  qint64 ns = 0;
  int rows = 0;
  QString firstTime, lastTime;  // unique and in booking order
};

// B on a connection opened as QtSql opens the client's file.
BareRun FetchBare(sqlite3* db, const jxc::SqlStatement& statement, const char* hint) {
  QString text = statement.text;
  text.replace(QStringLiteral("from chu_ku"), QStringLiteral("from chu_ku ") + QLatin1String(hint));
  const QByteArray sql = text.toUtf8();
  std::vector<QByteArray> values;
  for (const QVariant& v : statement.values) values.push_back(v.toString().toUtf8());
  BareRun run;
  QElapsedTimer t;
  t.start();
  {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr);
    for (size_t i = 0; i < values.size(); ++i)
      sqlite3_bind_text(st, int(i) + 1, values[i].constData(), int(values[i].size()), SQLITE_STATIC);
    std::vector<int> order;
    for (const char* f : kFields)
      for (int c = 0; c < sqlite3_column_count(st); ++c)
        if (std::strcmp(sqlite3_column_name(st, c), f) == 0) order.push_back(c);
    ListShapedStorage storage;
    qint64 total = 0;
    // One QString per column, decoded into again for every row: no
    // allocation per cell.
    std::vector<QString> cells(order.size());
    while (sqlite3_step(st) == SQLITE_ROW) {
      storage.Store(QString::number(++run.rows));
      for (size_t i = 0; i < order.size(); ++i) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, order[i]));
        const int bytes = sqlite3_column_bytes(st, order[i]);
        QString& cell = cells[i];
        if (cell.capacity() < bytes) cell.reserve(bytes);
        cell.resize(bytes);
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        cell.resize(decoder.appendToBuffer(cell.data(), QByteArrayView(p, bytes)) - cell.constData());
        if (i == 6) total += cell.toLongLong();
        storage.Store(cell);
      }
    }
    sqlite3_finalize(st);
    if (run.rows > 0) {
      run.firstTime = storage.Text(kTimeCell);
      run.lastTime = storage.Text(storage.Cells() - kListColumns + kTimeCell);
    }
    if (total <= 0) run.rows = -1;
  }
  run.ns = t.nsecsElapsed();
  return run;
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

// The client's connection and the page on one file.
struct Client {
  explicit Client(const QString& file) {
    jxc::AppConfig config = jxc::AppConfig::Defaults();
    config.backend = QStringLiteral("sqlite");
    config.sqliteFile = file;
    conn = std::make_unique<jxc::DbConnection>(config);
    QElapsedTimer t;
    t.start();
    opened = conn->ConnectDefault();
    openMs = double(t.nsecsElapsed()) * 1e-6;
    if (!opened) {
      std::fprintf(stderr, "connect: %s\n", qPrintable(conn->LastError()));
      return;
    }
    workspace = bench::SignedIn(config, 5, kStoreroom);
    if (!workspace) {
      opened = false;
      return;
    }
    ctx = std::make_unique<jxc::MainContext>(jxc::MainContext{*workspace, nullptr});
    page = std::make_unique<jxc::LedgerQueryPage>(*ctx, jxc::LedgerBook::Issue, nullptr);
    list = page->findChild<jxc::ResultList*>(QStringLiteral("超级列表框3"));
  }
  void Choose(const Filter& f) {
    page->findChild<QRadioButton*>(QString::fromUtf8(f.radio))->click();
    if (f.box) {
      page->findChild<QLineEdit*>(QString::fromUtf8(f.box))->setText(QString::fromUtf8(f.keyword));
    } else {
      page->findChild<QDateTimeEdit*>(QStringLiteral("日期框_起始日期1"))->setDate(kFrom);
      page->findChild<QDateTimeEdit*>(QStringLiteral("日期框_结束日期1"))->setDate(kTo);
    }
  }
  qint64 Run() {
    QElapsedTimer t;
    t.start();
    page->RunQuery();
    return t.nsecsElapsed();
  }
  QString Plan(const jxc::SqlStatement& s) {
    sqlite3* db = conn->SqliteHandle();
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = ("explain query plan " + s.text).toUtf8();
    sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    std::vector<QByteArray> values;
    for (const QVariant& v : s.values) values.push_back(v.toString().toUtf8());
    for (size_t i = 0; i < values.size(); ++i)
      sqlite3_bind_text(st, int(i) + 1, values[i].constData(), int(values[i].size()), SQLITE_STATIC);
    QString plan;
    while (sqlite3_step(st) == SQLITE_ROW)
      plan += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
    sqlite3_finalize(st);
    return plan;
  }

  std::unique_ptr<jxc::DbConnection> conn;  // for the query plans
  std::unique_ptr<jxc::Workspace> workspace;
  std::unique_ptr<jxc::MainContext> ctx;
  std::unique_ptr<jxc::LedgerQueryPage> page;
  jxc::ResultList* list = nullptr;
  bool opened = false;
  double openMs = 0;
};

sqlite3* OpenLikeQt(const QString& file) {
  sqlite3* db = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_PRIVATECACHE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(file.toUtf8().constData(), &db, flags, nullptr) != SQLITE_OK) return nullptr;
  sqlite3_busy_timeout(db, 5000);
  return db;
}

struct Measured {
  double aMs = 0, bMs = 0;
  bench::Ratio ratio;
  bool ok = false;
};

// A against B for one filter, alternating, `rounds` rounds after a warm-up.
Measured Compare(Client& client, sqlite3* bare, const Filter& f, int rounds, int expectedRows, const char* path) {
  client.Choose(f);
  const jxc::SqlStatement statement = jxc::LedgerQueryStatement(QueryOf(f));
  Measured m;
  std::vector<double> a, b, scan, walk;
  client.Run();
  FetchBare(bare, statement, "not indexed");
  for (int r = 0; r < rounds; ++r) {
    a.push_back(double(client.Run()) * 1e-6);
    // The two plans take turns going first after A.
    BareRun s, w;
    if (r % 2 == 0) {
      s = FetchBare(bare, statement, "not indexed");
      w = FetchBare(bare, statement, "indexed by ix_chu_ku_place_time");
    } else {
      w = FetchBare(bare, statement, "indexed by ix_chu_ku_place_time");
      s = FetchBare(bare, statement, "not indexed");
    }
    const int listed = client.list->RowCount();
    if (listed != expectedRows || s.rows != listed || w.rows != listed || s.firstTime != w.firstTime ||
        s.lastTime != w.lastTime || client.list->Cell(0, kTimeCell) != s.firstTime ||
        client.list->Cell(listed - 1, kTimeCell) != s.lastTime) {
      std::fprintf(stderr, "%s: rows listed %d, scan %d, index %d, expected %d; first %s/%s/%s\n", path, listed, s.rows,
                   w.rows, expectedRows, qPrintable(client.list->Cell(0, kTimeCell)), qPrintable(s.firstTime),
                   qPrintable(w.firstTime));
      return m;
    }
    scan.push_back(double(s.ns) * 1e-6);
    walk.push_back(double(w.ns) * 1e-6);
    b.push_back(std::min(scan.back(), walk.back()));
  }
  m.aMs = bench::MedianOf(a);
  m.bMs = bench::MedianOf(b);
  m.ratio = bench::PerRound(a, b);
  m.ok = true;
  std::printf("  %-44s A %8.1f ms  B %8.1f ms (scan %.1f, index %.1f)  plan: %s\n", path, m.aMs, m.bMs,
              bench::MedianOf(scan), bench::MedianOf(walk), qPrintable(client.Plan(statement)));
  bench::PrintResult(path, m.aMs, m.bMs, m.ratio, 1.3);
  return m;
}

// --peak FILE: the 1M listing by name in this fresh process; prints
// "PEAK <added MiB> <storage MiB> <rows>".
int PeakChild(const QString& file) {
  Client client(file);
  if (!client.opened) return 1;
  client.Choose(kFilters[0]);
  const long before = StatusKiB("VmRSS:");
  QFile reset(QStringLiteral("/proc/self/clear_refs"));
  const bool peakReset = reset.open(QIODevice::WriteOnly) && reset.write("5") == 1;
  reset.close();
  client.Run();
  const long peak = StatusKiB("VmHWM:");
  if (!peakReset) return 1;
  std::printf("PEAK %.1f %.1f %d\n", double(peak - before) / 1024.0, ListStorageMiB(client.list),
              client.list->RowCount());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc == 3 && std::strcmp(argv[1], "--peak") == 0) return PeakChild(QString::fromLocal8Bit(argv[2]));

  QTemporaryDir dir;
  if (!dir.isValid()) return 1;
  struct Shape {
    const char* label;
    int storerooms;
    QString file;
  };
  Shape shapes[] = {{"one storeroom", 1, dir.filePath(QStringLiteral("one.sqlite"))},
                    {"1 of 4 storerooms", 4, dir.filePath(QStringLiteral("four.sqlite"))}};
  std::printf(
      "ledger_query_bench: chu_ku, each filter matching most of the storeroom, A = RunQuery into the list, "
      "B = the faster of scan and index walk, bare\n");
  // time[shape][filter][size]: A's median.
  double aTime[2][4][2] = {}, bTime[2][4][2] = {};
  bool ok = true;
  for (int size = 0; size < 2 && ok; ++size) {
    const int rows = size == 0 ? kSmallRows : kBigRows;
    for (int s = 0; s < 2 && ok; ++s) {
      Shape& shape = shapes[s];
      // The 100k file grows to 1M: built once, filled as another program would.
      if (size == 0)
        ok = CreateFile(shape.file) && FillRows(shape.file, 0, kSmallRows, shape.storerooms);
      else
        ok = FillRows(shape.file, kSmallRows, kBigRows - kSmallRows, shape.storerooms);
      if (!ok) break;
      Client client(shape.file);
      if (!client.opened) return 1;
      if (size == 1 && s == 0) {
        Client again(shape.file);
        std::printf(
            "  open of the 1M file another program filled: %.1f ms (statistics taken), then %.1f ms "
            "(statistics current)\n",
            client.openMs, again.openMs);
      }
      sqlite3* bare = OpenLikeQt(shape.file);
      if (!bare) return 1;
      for (int f = 0; f < 4 && ok; ++f) {
        const QString path = QStringLiteral("ledger_query %1 rows, %2, %3, ms")
                                 .arg(size == 0 ? QStringLiteral("100k") : QStringLiteral("1M"),
                                      QLatin1String(shape.label), QLatin1String(kFilters[f].label));
        const Measured m =
            Compare(client, bare, kFilters[f], size == 0 || shape.storerooms > 1 ? kSmallRounds : kBigRounds,
                    rows / shape.storerooms, path.toUtf8().constData());
        ok = m.ok;
        aTime[s][f][size] = m.aMs;
        bTime[s][f][size] = m.bMs;
      }
      sqlite3_close(bare);
      client.list->DeleteAllRows();
    }
  }
  if (!ok) return 1;

  std::printf("  time in rows, 1M against 100k (linear: 10):\n");
  for (int s = 0; s < 2; ++s)
    for (int f = 0; f < 4; ++f) {
      const double a = aTime[s][f][1] / aTime[s][f][0], b = bTime[s][f][1] / bTime[s][f][0];
      std::printf("    %-18s %-15s A %.2f  B %.2f\n", shapes[s].label, kFilters[f].label, a, b);
      std::printf("RESULT|ledger_query 1M/100k rows, %s, %s|%.2f|10.00|%.2f|%.2f|%.2f|1.30\n", shapes[s].label,
                  kFilters[f].label, a, a / 10, a / 10, a / 10);
    }

  // The peak of the 1M listing, in a fresh process.
  QProcess child;
  child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peak"), shapes[0].file});
  child.waitForFinished(-1);
  const QList<QByteArray> peak = child.readAllStandardOutput().trimmed().split(' ');
  if (child.exitCode() != 0 || peak.size() != 4 || peak[0] != "PEAK" || peak[3].toInt() != kBigRows) {
    std::fprintf(stderr, "peak child failed: %s\n", child.readAllStandardError().constData());
    return 1;
  }
  const double added = peak[1].toDouble(), storage = peak[2].toDouble();
  std::printf(
      "  1M rows (fresh process): peak memory added %.0f MiB, the list's own storage %.0f MiB: %.2f "
      "(goal <= 1.30): %s\n",
      added, storage, added / storage, added / storage <= 1.3 ? "met" : "MISSED");
  std::printf("RESULT|ledger_query 1M rows peak MiB|%.0f|%.0f|%.2f|%.2f|%.2f|1.30\n", added, storage, added / storage,
              added / storage, added / storage);
  return 0;
}
