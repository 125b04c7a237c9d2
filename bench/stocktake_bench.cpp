// A stocktake of 5 000 lines, two paths.
//
// 1. Typing one count on page "库存盘点": the count typed into the open editor
//    and Enter (the grid takes it, the difference and the totals follow, the
//    next line's editor opens), then the events it posted are run until the
//    view and the totals are repainted on the X server. A is that, B the
//    repaint alone of the same grid and totals (nothing edited): what any
//    change costs to show. Goal: A <= 16 ms (one frame), median and max; the
//    ratio printed is A's median in ms against that.
// 2. Posting 5 000 differences (locks, one read of the stock, the stock rows,
//    the receipt and issue rows, the PD document and its lines, the count
//    closed) against the same rows written bare: the same stock updates,
//    ledger rows, document and lines and the close, through prepared
//    statements on the bare SQLite C API in one transaction on an identical
//    copy of the database. Goal: ratio <= 1.5.
// 3. The posting of 2. on a PostgreSQL server through ODBC, when one is named
//    (see BenchPostgresPosting).
// A and B alternate in each round; ratios are the median of the per-round ones.
#include <sqlite3.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "bare_sqlite.h"
#include "bench_result.h"
#include "db/db_access.h"
#include "db/schema.h"
#include "ledger/documents/documents.h"
#include "ledger/posting/booking_clock.h"
#include "ledger/posting/posting.h"
#include "ledger/stocktake/stocktake.h"
#include "signed_in.h"
#include "ui/common/main_context.h"
#include "ui/stocktake/stocktake_model.h"
#include "ui/stocktake/stocktake_page.h"

namespace {

using namespace jxc;

// Every product gets one stock row in kPlace, so a started count has exactly kLines lines, which
// BenchTyping checks against the model's row count.
constexpr int kLines = 5000;
// Rounds run from 0 to kTypingRounds inclusive; round 0 is a warm-up and is dropped, which leaves
// kTypingRounds timed pairs for the medians.
constexpr int kTypingRounds = 101;
constexpr int kPostRounds = 11;
// Every stock row starts at this figure, so a count that moves it one either way stays far from
// zero.
constexpr qint64 kStart = 1000000;
const QString kPlace = QStringLiteral("北京");

// Zero-padded to six digits, e.g. 42 gives "N000042"; the PostgreSQL seed builds the same text
// with lpad, so both back ends hold the same keys.
QString Num(int i) { return QStringLiteral("N%1").arg(i, 6, 10, QLatin1Char('0')); }
// Five digits, e.g. 42 gives "产品00042".
QString Name(int i) { return QStringLiteral("产品%1").arg(i, 5, 10, QLatin1Char('0')); }

// Builds the schema and kLines stock rows at kStart in kPlace; it returns false if the open, the
// schema or any insert fails.
bool CreateDatabase(const QString& file) {
  // A unique connection name keeps this setup connection apart from any other connection
  // registered with Qt.
  const QString name = QUuid::createUuid().toString();
  bool ok = false;
  {
    // The QSqlDatabase lives in an inner scope so it is destroyed before removeDatabase, which Qt
    // needs in order to drop the connection cleanly.
    QSqlDatabase s = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    s.setDatabaseName(file);
    QString error;
    ok = s.open() && CreateSqliteSchema(s, &error);
    if (!ok) std::fprintf(stderr, "schema: %s\n", qPrintable(error));
    // One transaction wraps the 5 000 inserts, so SQLite commits once instead of once per row.
    s.transaction();
    QSqlQuery q(s);
    q.prepare(
        QStringLiteral("insert into tab_total (num,name,brand,unit,specs,quantity,time,place) values "
                       "(?,?,'品牌','型号','个',?,'2024-01-02 08:00:00',?)"));
    for (int i = 0; i < kLines; ++i) {
      q.addBindValue(Num(i));
      q.addBindValue(Name(i));
      q.addBindValue(kStart);
      q.addBindValue(kPlace);
      ok = ok && q.exec();
    }
    s.commit();
    s.close();
  }
  QSqlDatabase::removeDatabase(name);
  return ok;
}

// Points the client at a SQLite file that already exists; createSqliteFile is false because
// CreateDatabase has already made the file.
AppConfig ConfigFor(const QString& file) {
  AppConfig config = AppConfig::Load(QString());
  config.backend = QStringLiteral("sqlite");
  config.sqliteFile = file;
  config.createSqliteFile = false;
  // No time server to wait for: the stamps come from the database.
  config.timeServerUrl = QStringLiteral("http://127.0.0.1:9");
  return config;
}

// Converts nanoseconds to fractional milliseconds, e.g. 2 500 000 ns gives 2.5.
double Ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// --- 1. typing -------------------------------------------------------------------

bool BenchTyping(const QString& file) {
  auto workspace = bench::SignedIn(ConfigFor(file), 3, kPlace);
  if (!workspace) return false;
  MainContext ctx{*workspace, nullptr};
  StocktakePage page(ctx);
  page.resize(913, 587);
  page.show();
  // Waits up to 200 passes, each handling events for at most 10 ms, until the window is exposed,
  // so the first timed paint goes to a real surface.
  for (int i = 0; i < 200 && !(page.windowHandle() && page.windowHandle()->isExposed()); ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  // Starting the count fills the model from the database; Count() and the row count confirm that
  // all kLines lines arrived.
  page.StartCount();
  if (!page.Count() || page.Model()->rowCount() != kLines) {
    std::fprintf(stderr, "no count of %d lines\n", kLines);
    return false;
  }
  CountGrid* grid = page.Grid();
  QLabel* totals = page.findChild<QLabel*>(QStringLiteral("标签_盘点合计"));
  // Puts the cursor on the first line's counted column and opens its editor; the processEvents
  // lets the editor widget be created before the first round looks for it.
  grid->setCurrentIndex(page.Model()->index(0, StocktakeModel::kCounted));
  grid->edit(grid->currentIndex());
  QCoreApplication::processEvents();
  // The open editor is the one visible QLineEdit under the grid's viewport; nullptr means no
  // editor is open, and that ends the benchmark.
  const auto editor = [grid]() -> QLineEdit* {
    for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
      if (e->isVisible()) return e;
    return nullptr;
  };

  std::vector<double> msA, msB;
  for (int round = 0; round <= kTypingRounds; ++round) {
    const auto typeOne = [&] {
      QLineEdit* e = editor();
      if (!e) return -1.0;
      // The typed figure cycles through seven values from kStart - 3 to kStart + 3; for example,
      // round 10 gives 10 % 7 = 3 and so exactly kStart.
      e->setText(QString::number(kStart + (round % 7) - 3));
      // Timing starts after the text is set, so only Enter and what it sets off are measured.
      QElapsedTimer t;
      t.start();
      // sendEvent delivers Return synchronously, so the commit handling runs inside the timed
      // span; processEvents below drains the events that handling posted.
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      QCoreApplication::sendEvent(e, &press);
      // The updates it posted, painted and flushed to the X server.
      QCoreApplication::processEvents();
      QApplication::sync();
      return Ms(t);
    };
    // B forces a repaint of the grid's viewport and the totals label with no data changed: the
    // baseline cost of showing any change.
    const auto repaintOnly = [&] {
      QElapsedTimer t;
      t.start();
      grid->viewport()->update();
      totals->update();
      QCoreApplication::processEvents();
      QApplication::sync();
      return Ms(t);
    };
    double a, b;
    // Odd rounds run A first and even rounds run B first, so neither side always gains from a
    // cache the other has warmed.
    if (round % 2) {
      a = typeOne();
      b = repaintOnly();
    } else {
      b = repaintOnly();
      a = typeOne();
    }
    // Only A can fail; a missing editor stops the run, because every later round would also have
    // nothing to type into.
    if (a < 0) {
      std::fprintf(stderr, "round %d: no editor open\n", round);
      return false;
    }
    if (round == 0) continue;
    msA.push_back(a);
    msB.push_back(b);
  }
  // msA holds kTypingRounds values here, so max_element never sees an empty range.
  const double median = bench::MedianOf(msA), max = *std::max_element(msA.begin(), msA.end());
  std::printf("typing one count in a count of %d lines: median %.2f ms, max %.2f ms (repaint alone %.2f ms)\n", kLines,
              median, max, bench::MedianOf(msB));
  std::printf("one frame (<= 16 ms): median %s, max %s\n", median <= 16 ? "met" : "MISSED",
              max <= 16 ? "met" : "MISSED");
  std::printf("totals: %s\n", qPrintable(page.TotalsText()));
  // The ms figures in the ratio's place: the goal is 16 ms, not a ratio.
  std::printf("RESULT|typing one count, 5000 lines, ms (median, min-max)|%.1f|%.1f|%.2f|%.2f|%.2f|16.00\n", median,
              bench::MedianOf(msB), median, *std::min_element(msA.begin(), msA.end()), max);
  std::fflush(stdout);
  return true;
}

// --- 2. posting ------------------------------------------------------------------

// The bare writes of one posting, prepared once.
class BarePosting {
 public:
  // Each statement is prepared once here and reused for every line of every round; a failed
  // prepare is reported and leaves its pointer null.
  explicit BarePosting(sqlite3* db) : db_(db) {
    // The update takes effect only when the row still holds the expected figure and its key
    // matches exactly one row; otherwise it changes zero rows.
    Prepare(&stock_,
            "update tab_total set quantity = ? where num = ? and name = ? and place = ? and quantity = ? and (select "
            "count(*) from tab_total where num = ? and name = ? and place = ?) = 1");
    Prepare(&receipt_, "insert into ru_ku (num,name,brand,unit,specs,quantity,time,place) values (?,?,?,?,?,?,?,?)");
    Prepare(&issue_,
            "insert into chu_ku (num,name,brand,unit,specs,quantity,time,place,log) values (?,?,?,?,?,?,?,?,?)");
    Prepare(&doc_,
            "insert into danju (doc_no, kind, serial, time, place, project, account, ref_no, reason, reversed_by) "
            "values (?, 'PD', ?, ?, ?, '盘点', 'bench', '', '', NULL)");
    Prepare(&line_,
            "insert into danju_mx (doc_no, line_no, num, name, brand, unit, specs, quantity, project, returned, "
            "ref_line) values (?, ?, ?, ?, '品牌', '型号', '个', ?, ?, 0, 0)");
    // The close moves only a count that is still 'open', and records the slot and the document
    // number on it.
    Prepare(&close_, "update pandian set state = 'posted', open_slot = ?, doc_no = ? where id = ? and state = 'open'");
  }
  // All six statements are finalized before BenchPosting closes the handle; a statement whose
  // prepare failed is still null, which sqlite3_finalize treats as a no-op.
  ~BarePosting() {
    for (sqlite3_stmt* s : {stock_, receipt_, issue_, doc_, line_, close_}) sqlite3_finalize(s);
  }
  // Stock before and delta of every line, in line order.
  bool Post(const std::vector<qint64>& before, const std::vector<qint64>& delta, const BookingStamp& stamp,
            int countId) {
    // Serial 1 matches the "-0001" suffix of the number; each round books on its own day, so this
    // document is the day's first.
    const int serial = 1;
    const QByteArray time = stamp.ledgerText.toUtf8(), place = kPlace.toUtf8(), log = QStringLiteral("盘点").toUtf8();
    // The number is "PD", then the stamp's first ten characters with the dashes removed, then
    // "-0001"; a stamp starting "YYYY-MM-DD" gives "PDYYYYMMDD-0001".
    const QByteArray docNo =
        (QStringLiteral("PD") + stamp.ledgerText.left(10).remove(QLatin1Char('-')) + QStringLiteral("-0001")).toUtf8();
    // IMMEDIATE takes the write lock at once, so the whole posting runs as one writer and commits
    // or rolls back as a unit.
    sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    bool ok = true;
    // The loop stops at the first failure; ok then skips every later write, and the transaction is
    // rolled back at the end.
    for (int i = 0; i < kLines && ok; ++i) {
      const QByteArray num = Num(i).toUtf8(), name = Name(i).toUtf8();
      // The new figure is the old one plus the delta, e.g. 1 000 000 and -1 give 999 999;
      // parameter 5 carries the old figure for the guard.
      sqlite3_bind_int64(stock_, 1, before[size_t(i)] + delta[size_t(i)]);
      Text(stock_, 2, num);
      Text(stock_, 3, name);
      Text(stock_, 4, place);
      sqlite3_bind_int64(stock_, 5, before[size_t(i)]);
      Text(stock_, 6, num);
      Text(stock_, 7, name);
      Text(stock_, 8, place);
      // Exactly one changed row is required; zero means the figure had moved or the key matched
      // more than one row.
      ok = Step(stock_) && sqlite3_changes(db_) == 1;
    }
    for (int i = 0; i < kLines && ok; ++i) {
      // Surplus lines go to receipt_ and the rest to issue_; both take the absolute delta, so a
      // delta of -1 books one piece out.
      const bool surplus = delta[size_t(i)] > 0;
      sqlite3_stmt* s = surplus ? receipt_ : issue_;
      Text(s, 1, Num(i).toUtf8());
      Text(s, 2, Name(i).toUtf8());
      Text(s, 3, "品牌");
      Text(s, 4, "型号");
      Text(s, 5, "个");
      sqlite3_bind_int64(s, 6, qAbs(delta[size_t(i)]));
      Text(s, 7, time);
      Text(s, 8, place);
      // Only issue_ has a ninth parameter, so the log is bound for it alone.
      if (!surplus) Text(s, 9, log);
      ok = Step(s);
    }
    Text(doc_, 1, docNo);
    sqlite3_bind_int(doc_, 2, serial);
    Text(doc_, 3, time);
    Text(doc_, 4, place);
    ok = ok && Step(doc_);
    // Document lines are numbered from 1 and carry the signed delta, unlike the ledger rows.
    for (int i = 0; i < kLines && ok; ++i) {
      Text(line_, 1, docNo);
      sqlite3_bind_int(line_, 2, i + 1);
      Text(line_, 3, Num(i).toUtf8());
      Text(line_, 4, Name(i).toUtf8());
      sqlite3_bind_int64(line_, 5, delta[size_t(i)]);
      // Shortfall lines carry the log in the project column; surplus lines get an empty byte array
      // there.
      Text(line_, 6, delta[size_t(i)] < 0 ? log : QByteArray());
      ok = Step(line_);
    }
    // The slot text is "#" followed by the count id, e.g. id 7 gives "#7".
    const QByteArray slot = QStringLiteral("#%1").arg(countId).toUtf8();
    Text(close_, 1, slot);
    Text(close_, 2, docNo);
    sqlite3_bind_int(close_, 3, countId);
    ok = ok && Step(close_);
    sqlite3_exec(db_, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
    return ok;
  }

 private:
  void Prepare(sqlite3_stmt** s, const char* sql) {
    if (sqlite3_prepare_v2(db_, sql, -1, s, nullptr) != SQLITE_OK)
      std::fprintf(stderr, "prepare: %s\n", sqlite3_errmsg(db_));
  }
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so temporaries such as Num(i).toUtf8() may be
  // destroyed right after binding.
  static void Text(sqlite3_stmt* s, int at, const QByteArray& text) {
    sqlite3_bind_text(s, at, text.constData(), int(text.size()), SQLITE_TRANSIENT);
  }
  // Resets after every step so the statement can run again; SQLite keeps the bindings across a
  // reset, and the next line's binds overwrite them.
  bool Step(sqlite3_stmt* s) {
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) std::fprintf(stderr, "bare: %s\n", sqlite3_errmsg(db_));
    return rc == SQLITE_DONE;
  }

  // Not owned: BenchPosting opens and closes this handle.
  sqlite3* db_;
  sqlite3_stmt *stock_ = nullptr, *receipt_ = nullptr, *issue_ = nullptr, *doc_ = nullptr, *line_ = nullptr,
               *close_ = nullptr;
};

// A count of every product in 北京 with each line counted one off its book
// (up on even lines, down on odd ones, turned round every round).
struct Counter {
  explicit Counter(const QString& file) : db(ConfigFor(file)) {
    if (!db.ConnectDefault()) std::fprintf(stderr, "connect %s: %s\n", qPrintable(file), qPrintable(db.LastError()));
  }
  // Starts a count of kPlace, sets every line one off its book and saves all the counts; the
  // returned lines carry the book and counted figures that the deltas come from.
  std::optional<Stocktake> Counted(int round, const BookingStamp& stamp) {
    const StocktakeOutcome started = StartStocktake(db, kPlace, QString(), stamp, QStringLiteral("bench"));
    if (!started.Done()) {
      std::fprintf(stderr, "start: %s\n", qPrintable(started.message));
      return std::nullopt;
    }
    std::vector<StocktakeCount> counts;
    Stocktake count = started.count;
    for (StocktakeLine& l : count.lines) {
      l.counted = l.book + (((l.lineNo + round) % 2) ? 1 : -1);
      counts.push_back({l.lineNo, l.counted});
    }
    if (!SaveStocktakeCounts(db, count.header.id, counts).Done()) return std::nullopt;
    return count;
  }
  DbConnection db;
};

// Times posting through the service on fileA against BarePosting on a byte copy of it; each side
// starts and counts its own stocktake every round.
bool BenchPosting(const QString& fileA) {
  QTemporaryDir dir;
  const QString fileB = dir.filePath(QStringLiteral("bare.sqlite"));
  // The copy is taken before any count, so both files begin with identical rows.
  QFile::copy(fileA, fileB);
  Counter a(fileA), b(fileB);
  // The bare handle is opened on fileB with b's own connection handle; B's count is started
  // through b and posted through this handle.
  sqlite3* bare = bench::OpenLikeClient(fileB, b.db.SqliteHandle());
  if (!bare) return false;
  std::vector<double> msA, msB;
  bool ok = true;
  {
    // Scoped so that its prepared statements are finalized before sqlite3_close below; SQLite will
    // not close a handle that still has live statements.
    BarePosting posting(bare);
    for (int round = 0; round <= kPostRounds && ok; ++round) {
      // Each round its own day: every document is serial 1 of its day.
      const QDateTime when(QDate(2024, 3, 5).addDays(round), QTime(14, 7, 9));
      const BookingStamp stamp = BookingClock::StampFor(when, false);
      // Both sides get the same stamp, so both produce the same document number and serial.
      const std::optional<Stocktake> ca = a.Counted(round, stamp), cb = b.Counted(round, stamp);
      if (!ca || !cb) return false;
      std::vector<qint64> before, delta;
      // The deltas come from B's count; both counts use the same formula, so A posts the same
      // differences.
      for (const StocktakeLine& l : cb->lines) {
        before.push_back(l.book);
        delta.push_back(l.Difference());
      }
      double ta = 0, tb = 0;
      QString number;
      const auto runA = [&] {
        QElapsedTimer t;
        t.start();
        const StocktakeOutcome o = PostStocktake(a.db, ca->header.id, stamp, QStringLiteral("bench"));
        ta = Ms(t);
        if (!o.Done()) std::fprintf(stderr, "post: %s\n", qPrintable(o.message));
        number = o.documentNumber;
        return o.Done();
      };
      const auto runB = [&] {
        QElapsedTimer t;
        t.start();
        const bool done = posting.Post(before, delta, stamp, cb->header.id);
        tb = Ms(t);
        return done;
      };
      // Odd rounds run A then B, even rounds run B then A; && skips the second run if the first
      // one fails.
      ok = round % 2 ? runA() && runB() : runB() && runA();
      if (round == 0) continue;
      msA.push_back(ta);
      msB.push_back(tb);
    }
  }
  sqlite3_close(bare);
  if (!ok) return false;
  const double mA = bench::MedianOf(msA), mB = bench::MedianOf(msB);
  std::printf("posting %d differences: %.1f ms vs the same rows written bare %.1f ms\n", kLines, mA, mB);
  bench::PrintResult("posting a 5000-line stocktake vs its rows written bare, ms", mA, mB, bench::PerRound(msA, msB),
                     1.5);
  return true;
}

// --- 3. posting on PostgreSQL ------------------------------------------------------
// The same posting on a PostgreSQL server through ODBC ("PostgreSQL Unicode"),
// run when the environment names one (scripts/test-env.sh starts a throw-away
// server: JXC_TEST_PG_PORT, _DB (a database holding the schema), _USER,
// _PASSWORD). Bare: the same stock writes, ledger rows, document, lines and
// close, multi-row and prepared through the same ODBC driver (the client's
// statements, sent straight through Qt) in one transaction, on a second copy
// of the database; no locks, no reads. Goal: ratio <= 1.5.

struct PgServer {
  // An unset variable reads as an empty string; an empty port skips the whole PostgreSQL stage.
  QString port = qEnvironmentVariable("JXC_TEST_PG_PORT"), database = qEnvironmentVariable("JXC_TEST_PG_DB"),
          user = qEnvironmentVariable("JXC_TEST_PG_USER"), password = qEnvironmentVariable("JXC_TEST_PG_PASSWORD");
  QString ConnectionString(const QString& db) const {
    return QStringLiteral("DRIVER={PostgreSQL Unicode};SERVER=127.0.0.1;PORT=%1;DATABASE=%2;UID=%3;PWD=%4;")
        .arg(port, db, user, password);
  }
  AppConfig Config(const QString& db) const {
    AppConfig config = AppConfig::Load(QString());
    config.backend = QStringLiteral("odbc");
    config.odbcDriver = QStringLiteral("PostgreSQL Unicode");
    config.server = QStringLiteral("127.0.0.1");
    config.port = port;
    config.database = db;
    config.user = user;
    config.password = password;
    config.timeServerUrl = QStringLiteral("http://127.0.0.1:9");
    return config;
  }
};

// Runs one generated statement through Qt: prepare it, bind the values in order, exec;
// forward-only because nothing is read back.
bool Run(QSqlDatabase& db, const SqlStatement& s) {
  QSqlQuery q(db);
  q.setForwardOnly(true);
  bool ok = q.prepare(s.text);
  for (const QVariant& v : s.values) q.addBindValue(v);
  ok = ok && q.exec();
  if (!ok) std::fprintf(stderr, "bare pg: %s\n", qPrintable(q.lastError().text()));
  return ok;
}

// Opens a fresh QODBC connection to one database, runs body on it, then removes the connection;
// body runs only if the open succeeds, and the result is false if either step fails.
bool WithPg(const PgServer& server, const QString& database, const std::function<bool(QSqlDatabase&)>& body) {
  const QString name = QUuid::createUuid().toString();
  bool ok = false;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
    db.setDatabaseName(server.ConnectionString(database));
    ok = db.open() && body(db);
    if (!db.isOpen()) std::fprintf(stderr, "pg: %s\n", qPrintable(db.lastError().text()));
    db.close();
  }
  QSqlDatabase::removeDatabase(name);
  return ok;
}

// The bare rows of one posted count: every line one off its book.
bool BarePgPosting(QSqlDatabase& db, const Stocktake& count, const BookingStamp& stamp) {
  const QString time = stamp.ledgerText;
  std::vector<StockWrite> writes;
  std::vector<PostingLine> lines;
  std::vector<size_t> receipts, issues;
  DocumentDraft draft;
  draft.kind = QStringLiteral("PD");
  draft.place = kPlace;
  draft.account = QStringLiteral("bench");
  for (const StocktakeLine& l : count.lines) {
    const qint64 d = l.Difference();
    // Each write holds the key, the new figure and the expected old figure, e.g. book 1 000 000
    // and difference 1 give 1 000 001 over 1 000 000.
    writes.push_back({l.num, l.name, l.book + d, l.book});
    PostingLine p = LineOf(l.num, l.name, l.brand, l.model, l.unitOfMeasure, kPlace);
    p.ledgerQuantity = qAbs(d);
    p.log = QStringLiteral("盘点");
    (d > 0 ? receipts : issues).push_back(lines.size());
    lines.push_back(p);
    draft.lines.push_back({int(lines.size()), l.num, l.name, l.brand, l.model, l.unitOfMeasure, d,
                           d < 0 ? QStringLiteral("盘点") : QString(), 0, 0});
  }
  const QString number = QStringLiteral("PD") + time.left(10).remove(QLatin1Char('-')) + QStringLiteral("-0001");
  bool ok = db.transaction();
  // Batches start at 0, kRowsPerStatement, twice that and so on, each statement taking up to that
  // many rows from first; ok stops the loop at the first failed batch.
  for (size_t first = 0; ok && first < writes.size(); first += kRowsPerStatement)
    ok = Run(db, StockWritesStatement(writes, first, kPlace, Dialect::Kind::PostgreSql));
  for (size_t first = 0; ok && first < receipts.size(); first += kRowsPerStatement)
    ok = Run(db, LedgerRowsStatement(LedgerWrite::Receipt, lines, receipts, first, time));
  for (size_t first = 0; ok && first < issues.size(); first += kRowsPerStatement)
    ok = Run(db, LedgerRowsStatement(LedgerWrite::Issue, lines, issues, first, time));
  ok = ok && Run(db, InsertDocumentStatement(number, 1, draft, time));
  // Document lines are batched by kLinesPerInsert instead of kRowsPerStatement.
  for (size_t first = 0; ok && first < draft.lines.size(); first += kLinesPerInsert)
    ok = ok && Run(db, InsertDocumentLinesStatement(number, draft.lines, first));
  ok = ok && Run(db, CloseStocktakeStatement(count.header.id, true, number));
  // The commit's own result decides success; after any earlier failure the transaction is rolled
  // back and false is returned.
  return ok ? db.commit() : (db.rollback(), false);
}

bool BenchPostgresPosting() {
  const PgServer server;
  if (server.port.isEmpty()) {
    std::printf("posting on PostgreSQL: skipped (no server named by JXC_TEST_PG_PORT)\n");
    // A missing server counts as a skip, not a failure, so the default run can still pass.
    return true;
  }
  // The process id in each name keeps concurrent runs on one server from sharing databases.
  const QString dbA = QStringLiteral("jxc_bench_a_%1").arg(QCoreApplication::applicationPid());
  const QString dbB = QStringLiteral("jxc_bench_b_%1").arg(QCoreApplication::applicationPid());
  const auto exec = [](QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    if (q.exec(sql)) return true;
    std::fprintf(stderr, "pg setup: %s\n", qPrintable(q.lastError().text()));
    return false;
  };
  // FORCE drops the databases even while connections to them are open; the outcome of the drop is
  // ignored.
  const auto dropBoth = [&] {
    WithPg(server, QStringLiteral("postgres"), [&](QSqlDatabase& db) {
      return exec(db, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(dbA)) &&
             exec(db, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(dbB));
    });
  };
  // Both databases are cloned from server.database, which holds the schema, so they start out
  // identical.
  bool ok = WithPg(server, QStringLiteral("postgres"), [&](QSqlDatabase& db) {
    return exec(db, QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(dbA, server.database)) &&
           exec(db, QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(dbB, server.database));
  });
  // The stock and both ledgers are emptied and refilled with the SQLite side's kLines rows: for g
  // = 42, lpad yields 'N000042' and '产品00042', matching Num and Name. analyze then refreshes the
  // planner statistics after the bulk load.
  for (const QString& name : {dbA, dbB})
    ok = ok && WithPg(server, name, [&](QSqlDatabase& db) {
           return exec(db, QStringLiteral("TRUNCATE tab_total, chu_ku, ru_ku")) &&
                  exec(db, QStringLiteral("insert into tab_total (num,name,brand,unit,specs,quantity,time,place) "
                                          "select 'N' || lpad(g::text, 6, '0'), '产品' || lpad(g::text, 5, '0'), "
                                          "'品牌', '型号', '个', %1, '2024-01-02 08:00:00', '%2' "
                                          "from generate_series(0, %3) g")
                               .arg(kStart)
                               .arg(kPlace)
                               .arg(kLines - 1)) &&
                  exec(db, QStringLiteral("analyze"));
         });
  if (!ok) {
    dropBoth();
    return false;
  }
  std::vector<double> msA, msB;
  {
    // Two client connections serve the service side; B's count is started through b but posted
    // through the separate QODBC connection opened below.
    DbConnection a(server.Config(dbA)), b(server.Config(dbB));
    ok = a.ConnectDefault() && b.ConnectDefault();
    if (!ok) std::fprintf(stderr, "connect: %s %s\n", qPrintable(a.LastError()), qPrintable(b.LastError()));
    const QString bareName = QUuid::createUuid().toString();
    {
      QSqlDatabase bare = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), bareName);
      bare.setDatabaseName(server.ConnectionString(dbB));
      ok = ok && bare.open();
      for (int round = 0; round <= kPostRounds && ok; ++round) {
        const BookingStamp stamp =
            BookingClock::StampFor(QDateTime(QDate(2024, 3, 5).addDays(round), QTime(14, 7, 9)), false);
        // Counts the same way as Counter::Counted: each line one off its book, with the direction
        // flipped every round.
        const auto counted = [&](DbConnection& db) -> std::optional<Stocktake> {
          const StocktakeOutcome started = StartStocktake(db, kPlace, QString(), stamp, QStringLiteral("bench"));
          if (!started.Done()) return std::nullopt;
          Stocktake count = started.count;
          std::vector<StocktakeCount> counts;
          for (StocktakeLine& l : count.lines) {
            l.counted = l.book + (((l.lineNo + round) % 2) ? 1 : -1);
            counts.push_back({l.lineNo, l.counted});
          }
          if (!SaveStocktakeCounts(db, count.header.id, counts).Done()) return std::nullopt;
          return count;
        };
        const std::optional<Stocktake> ca = counted(a), cb = counted(b);
        if (!ca || !cb) {
          std::fprintf(stderr, "pg count not started\n");
          ok = false;
          // break leaves the loop, so the connections are still closed and both databases dropped
          // below.
          break;
        }
        double ta = 0, tb = 0;
        const auto runA = [&] {
          QElapsedTimer t;
          t.start();
          const StocktakeOutcome o = PostStocktake(a, ca->header.id, stamp, QStringLiteral("bench"));
          ta = Ms(t);
          if (!o.Done()) std::fprintf(stderr, "pg post: %s\n", qPrintable(o.message));
          return o.Done();
        };
        const auto runB = [&] {
          QElapsedTimer t;
          t.start();
          const bool done = BarePgPosting(bare, *cb, stamp);
          tb = Ms(t);
          return done;
        };
        ok = round % 2 ? runA() && runB() : runB() && runA();
        if (round == 0) continue;
        msA.push_back(ta);
        msB.push_back(tb);
      }
      bare.close();
    }
    QSqlDatabase::removeDatabase(bareName);
  }
  // The drop comes before the result check, so it also runs after a failed round.
  dropBoth();
  if (!ok) return false;
  const double mA = bench::MedianOf(msA), mB = bench::MedianOf(msB);
  std::printf("posting %d differences on PostgreSQL (ODBC): %.1f ms vs the same rows written bare %.1f ms\n", kLines,
              mA, mB);
  bench::PrintResult("posting a 5000-line stocktake on PostgreSQL vs its rows written bare, ms", mA, mB,
                     bench::PerRound(msA, msB), 1.5);
  return true;
}

}  // namespace

// With no arguments it runs typing, SQLite posting and PostgreSQL posting in that order, exiting
// with 1 at the first failure.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // "stocktake_bench postgres": the PostgreSQL posting alone.
  if (app.arguments().contains(QStringLiteral("postgres"))) return BenchPostgresPosting() ? 0 : 1;
  QTemporaryDir dir;
  const QString typing = dir.filePath(QStringLiteral("typing.sqlite"));
  const QString posting = dir.filePath(QStringLiteral("posting.sqlite"));
  if (!CreateDatabase(typing)) return 1;
  // The posting database is copied before the typing run, so the typing run's changes to its own
  // file never reach the posting stage.
  QFile::copy(typing, posting);
  if (!BenchTyping(typing)) return 1;
  if (!BenchPosting(posting)) return 1;
  if (!BenchPostgresPosting()) return 1;
  return 0;
}
