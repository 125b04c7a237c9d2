/*
 * Stores stock counts as a header row in pandian and line rows in pandian_mx, with the *Statement
 * functions building the SQL and the storage functions running it through a RecordSet on the
 * caller's DbConnection. Starting a count inserts a header whose open_slot is the storeroom, reads
 * it back for its id, then copies the storeroom's tab_total rows into lines in batches, all in one
 * transaction. Saving, voiding and posting each lock the open header first inside their own
 * transaction, so a second client waits and then finds the count closed. Posting hands the
 * differences to Post through its prepare and finish callbacks, and finish closes the header with
 * the new document number. Whether the tables exist is probed once and cached on the connection.
 */
#include "ledger/stocktake/stocktake.h"

#include <QHash>
#include <QSet>
#include <algorithm>

#include "core/text_rules.h"
#include "ledger/documents/documents.h"
#include "ledger/posting/posting.h"
#include "ledger/posting/quantity.h"

namespace jxc {
namespace {

using Kind = StocktakeOutcome::Kind;

// The fact DbConnection keeps for StocktakesAvailable.
const QString kStocktakeFact = QStringLiteral("stocktake");
// The values stored in pandian.state; ReadHeader maps any value other than open or posted to Void.
const QString kOpen = QStringLiteral("open");
const QString kPosted = QStringLiteral("posted");
const QString kVoid = QStringLiteral("void");
// One column list for both the locked and the unlocked header select, named as ReadHeader reads
// them.
const QString kHeaderColumns = QStringLiteral("id, place, keyword, started, account, state, doc_no");

StocktakeOutcome Outcome(Kind kind, const QString& message) {
  StocktakeOutcome o;
  o.kind = kind;
  o.message = message;
  return o;
}

// v starts empty, so a column ReadText does not fill comes back as an empty string.
QString Text(const RecordSet& rs, const char* column) {
  QString v;
  rs.ReadText(QString::fromLatin1(column), v);
  return v;
}

// The product label used in posting messages and in StocktakeOutcome::products, for example name
// "螺栓" and num "A1" give "螺栓(编号 A1)".
QString Product(const QString& num, const QString& name) { return QStringLiteral("%1(编号 %2)").arg(name, num); }

StocktakeHeader ReadHeader(const RecordSet& rs) {
  StocktakeHeader h;
  h.id = int(TextToInt64(Text(rs, "id")));
  h.place = Text(rs, "place");
  h.keyword = Text(rs, "keyword");
  h.started = Text(rs, "started");
  h.account = Text(rs, "account");
  const QString state = Text(rs, "state");
  // Any state text other than kOpen or kPosted is read as Void.
  h.state = state == kOpen ? StocktakeState::Open : state == kPosted ? StocktakeState::Posted : StocktakeState::Void;
  h.documentNumber = Text(rs, "doc_no");
  return h;
}

// The header found by the condition; nullopt with `error` empty when there is none.
std::optional<StocktakeHeader> Header(RecordSet& rs, const QString& condition, const QVariant& value, bool lock,
                                      QString* error) {
  // Cleared first so callers can tell a failed read (error set) from no matching header (nullopt,
  // error empty).
  error->clear();
  if (!rs.OpenStatement(StocktakeHeaderStatement(condition, value, rs.Connection()->dialect().kind(), lock))) {
    *error = rs.LastError();
    return std::nullopt;
  }
  std::optional<StocktakeHeader> h;
  // Only the first record is read. The RecordSet is closed afterwards so the caller can send its
  // next statement on it.
  if (rs.RecordCount() > 0) h = ReadHeader(rs);
  rs.Close();
  return h;
}

bool ReadLines(RecordSet& rs, int id, bool differencesOnly, std::vector<StocktakeLine>* lines, QString* error) {
  lines->clear();
  // Cells come by position in StocktakesLinesStatement's column order: line_no, num, name, brand,
  // unit, specs, book_qty, counted. The unit column goes to model and specs to unitOfMeasure, the
  // same pairing InsertStocktakeLinesStatement writes.
  const bool ok = rs.ForEachRow(StocktakeLinesStatement(id, differencesOnly), [&](const QStringList&, QString* c) {
    StocktakeLine l;
    l.lineNo = int(TextToInt64(c[0]));
    l.num = std::move(c[1]);
    l.name = std::move(c[2]);
    l.brand = std::move(c[3]);
    l.model = std::move(c[4]);
    l.unitOfMeasure = std::move(c[5]);
    l.book = TextToInt64(c[6]);
    // An empty counted cell leaves counted as nullopt, the not-yet-counted state, which
    // Difference() treats as 0.
    if (!c[7].isEmpty()) l.counted = TextToInt64(c[7]);
    lines->push_back(std::move(l));
  });
  if (!ok) *error = rs.LastError();
  return ok;
}

// What a client is told about a count that is no longer open.
StocktakeOutcome ClosedOutcome(const StocktakeHeader& h) {
  // Any state other than Posted gets the voided message; the document number is named only when
  // the header has one.
  if (h.state == StocktakeState::Posted)
    return Outcome(Kind::Closed,
                   h.documentNumber.isEmpty()
                       ? QStringLiteral("该盘点已由其他客户端过账,没有重复记账.")
                       : QStringLiteral("该盘点已由其他客户端过账(盘点单 %1),没有重复记账.").arg(h.documentNumber));
  return Outcome(Kind::Closed, QStringLiteral("该盘点已被作废,没有记账."));
}

// Runs a statement whose result is not read and closes the RecordSet either way; error is set only
// on failure.
bool Send(RecordSet& rs, const SqlStatement& statement, QString* error) {
  const bool ok = rs.OpenStatement(statement);
  if (!ok) *error = rs.LastError();
  rs.Close();
  return ok;
}

// The open count's header under a lock that posting, voiding and saving take
// first: the second of two waits, then finds it closed. Done, or why not.
StocktakeOutcome LockOpen(RecordSet& rs, int id, const QString& failed, StocktakeHeader* header) {
  // Reads the header by id with the locking select, so inside the caller's transaction the row
  // stays locked until commit or rollback. A read error gives Failed, no row NoOpenCount, a posted
  // or voided count Closed; only an open one fills header.
  QString error;
  const std::optional<StocktakeHeader> h = Header(rs, QStringLiteral("id = ?"), id, true, &error);
  if (!error.isEmpty()) return Outcome(Kind::Failed, failed + error);
  if (!h) return Outcome(Kind::NoOpenCount, QStringLiteral("该盘点不存在."));
  if (h->state != StocktakeState::Open) return ClosedOutcome(*h);
  *header = *h;
  // A default outcome is Done, which tells the caller to go on.
  return {};
}

}  // namespace

// --- statements ----------------------------------------------------------------

SqlStatement StocktakeProbeStatement() { return {QStringLiteral("select id from pandian where 1 = 0")}; }

SqlStatement StocktakeHeaderStatement(const QString& condition, const QVariant& value, Dialect::Kind engine,
                                      bool lock) {
  // The locked form comes from the engine's LockingSelect; the condition text is inserted as given
  // and its one placeholder is bound to value.
  if (lock) return {Dialect::For(engine).LockingSelect(kHeaderColumns, QStringLiteral("pandian"), condition), {value}};
  return {QStringLiteral("select ") + kHeaderColumns + QStringLiteral(" from pandian where ") + condition, {value}};
}

SqlStatement StocktakeStockStatement(const QString& place, const QString& keyword, Dialect::Kind engine) {
  // As the stock overview matches: the keyword in the name or the number.
  SqlStatement s(QStringLiteral("select t.num as num, t.name as name, t.brand as brand, t.unit as unit, "
                                "t.specs as specs, ") +
                     Dialect::For(engine).StockFigure(QStringLiteral("t.quantity")) +
                     QStringLiteral(" as quantity from tab_total t where t.place = ?"),
                 {place});
  if (!keyword.isEmpty()) {
    s.text += QStringLiteral(" and (t.name like ? or t.num like ?)");
    // The dialect builds the match pattern, as the stock overview does for its own search.
    const QString pattern = Dialect::For(engine).ContainsPattern(keyword);
    s.values << pattern << pattern;
  }
  s.text += QStringLiteral(" order by t.num, t.name");
  return s;
}

// open_slot carries the storeroom while the count is open; CloseStocktakeStatement later replaces
// it with "#" and the id, for example "#12", which frees the storeroom for a new count while
// closed headers keep distinct slots.
SqlStatement InsertStocktakeStatement(const QString& place, const QString& keyword, const QString& started,
                                      const QString& account) {
  // open_slot = place: the unique key lets one open count per storeroom in.
  return {QStringLiteral("insert into pandian (place, keyword, started, account, state, open_slot, doc_no) "
                         "values (?, ?, ?, ?, ?, ?, NULL)"),
          {place, keyword, started, account, kOpen, place}};
}

SqlStatement InsertStocktakeLinesStatement(int id, const std::vector<StocktakeLine>& lines, size_t first) {
  SqlStatement s(
      QStringLiteral("insert into pandian_mx (pandian_id, line_no, num, name, brand, unit, specs, book_qty, "
                     "counted) values "));
  // Batches of kStocktakeLinesPerInsert rows: with 450 lines, first = 0, 200 and 400 give 200, 200
  // and 50 rows. Each row binds eight values and writes counted as a literal NULL, so every new
  // line starts uncounted.
  const size_t end = std::min(lines.size(), first + kStocktakeLinesPerInsert);
  for (size_t i = first; i < end; ++i) {
    const StocktakeLine& l = lines[i];
    if (i > first) s.text += QStringLiteral(", ");
    s.text += QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, NULL)");
    s.values << id << l.lineNo << l.num << l.name << l.brand << l.model << l.unitOfMeasure << l.book;
  }
  return s;
}

SqlStatement StocktakeLinesStatement(int id, bool differencesOnly) {
  SqlStatement s(
      QStringLiteral("select line_no, num, name, brand, unit, specs, book_qty, counted from pandian_mx where "
                     "pandian_id = ?"),
      {id});
  // Keeps only counted lines whose count differs from the book quantity; uncounted (NULL) lines
  // and exact matches are left out, so posting never sees a zero difference.
  if (differencesOnly) s.text += QStringLiteral(" and counted is not null and counted <> book_qty");
  s.text += QStringLiteral(" order by line_no");
  return s;
}

SqlStatement SaveCountStatement(int id, int lineNo, const std::optional<qint64>& counted) {
  // A cleared count is written as the literal NULL: an untyped null
  // parameter is not accepted by every driver.
  if (!counted)
    return {QStringLiteral("update pandian_mx set counted = NULL where pandian_id = ? and line_no = ?"), {id, lineNo}};
  return {QStringLiteral("update pandian_mx set counted = ? where pandian_id = ? and line_no = ?"),
          {*counted, id, lineNo}};
}

SqlStatement CloseStocktakeStatement(int id, bool posted, const QString& documentNumber) {
  // Only an open count changes: of two clients closing it, one changes the row.
  return {QStringLiteral("update pandian set state = ?, open_slot = ?, doc_no = ? where id = ? and state = ?"),
          {posted ? kPosted : kVoid, QStringLiteral("#%1").arg(id), documentNumber, id, kOpen}};
}

// --- storage -------------------------------------------------------------------

bool StocktakesAvailable(DbConnection& db) {
  // A cached answer on the connection skips the probes.
  if (const std::optional<bool> known = db.KnownFact(kStocktakeFact)) return *known;
  RecordSet rs;
  rs.AttachConnection(db);
  if (rs.OpenStatement(StocktakeProbeStatement())) {
    rs.Close();
    db.SetKnownFact(kStocktakeFact, true);
    return true;
  }
  // A failed probe inside a transaction is not cached and the tables are taken as present.
  if (db.InTransaction()) return true;
  // A live connection that cannot read the table: the database has none yet.
  if (rs.OpenStatement(SqlStatement(db.dialect().ProbeStatement()))) {
    rs.Close();
    db.SetKnownFact(kStocktakeFact, false);
    return false;
  }
  return true;
}

QString StocktakeTablesMissingText() {
  return QStringLiteral(
      "数据库中还没有盘点表,请管理员先执行盘点的升级脚本(postgresql-upgrade-stocktake.sql 或 "
      "sqlserver-upgrade-stocktake.sql).\n其他功能照常使用.");
}

// An unlocked read for display; any state is returned.
std::optional<StocktakeHeader> ReadStocktakeHeader(DbConnection& db, int id, QString* error) {
  RecordSet rs;
  rs.AttachConnection(db);
  return Header(rs, QStringLiteral("id = ?"), id, false, error);
}

StocktakeOutcome OpenStocktake(DbConnection& db, const QString& place) {
  if (!StocktakesAvailable(db)) return Outcome(Kind::NoTables, StocktakeTablesMissingText());
  const QString failed = QStringLiteral("盘点没能读出.\n");
  RecordSet rs;
  rs.AttachConnection(db);
  QString error;
  // Closed counts hold "#id" in open_slot, so looking up the storeroom name finds only its open
  // count.
  const std::optional<StocktakeHeader> h = Header(rs, QStringLiteral("open_slot = ?"), place, false, &error);
  if (!error.isEmpty()) return Outcome(Kind::Failed, failed + error);
  if (!h) return Outcome(Kind::NoOpenCount, QStringLiteral("库房%1没有未完成的盘点.").arg(place));
  StocktakeOutcome o;
  o.count.header = *h;
  // The default outcome is Done, carrying the header and every line, counted or not.
  if (!ReadLines(rs, h->id, false, &o.count.lines, &error)) return Outcome(Kind::Failed, failed + error);
  return o;
}

namespace {
// StartStocktake; with `only`, of those products ("num\nname") under the
// correction keyword.
StocktakeOutcome StartCount(DbConnection& db, const QString& place, const QString& keyword, const QSet<QString>* only,
                            const BookingStamp& stamp, const QString& account) {
  if (place.isEmpty()) return Outcome(Kind::NoStoreroom, QStringLiteral("请先选择要盘点的库房."));
  if (!StocktakesAvailable(db)) return Outcome(Kind::NoTables, StocktakeTablesMissingText());
  const QString failed = QStringLiteral("盘点没能开始.\n");
  // The trimmed keyword is what the header stores. A correction count searches with an empty word,
  // so every stock row of the storeroom is read and then filtered by only.
  const QString stored = Trim(keyword);
  // The products of a correction count are listed, not searched.
  const QString word = only ? QString() : stored;
  // Reports an open count of the storeroom; a failed read returns nullopt, the same as no open
  // count.
  const auto alreadyOpen = [&]() -> std::optional<StocktakeOutcome> {
    QString error;
    RecordSet rs;
    rs.AttachConnection(db);
    const std::optional<StocktakeHeader> h = Header(rs, QStringLiteral("open_slot = ?"), place, false, &error);
    if (!h) return std::nullopt;
    return Outcome(Kind::AlreadyOpen, QStringLiteral("库房%1已有未完成的盘点(%2 由 %3 开始),请继续该盘点或先将其作废.")
                                          .arg(place, h->started, h->account));
  };
  // Checked before the transaction for a clear message; under a race the unique key on open_slot
  // still decides.
  if (std::optional<StocktakeOutcome> open = alreadyOpen()) return *open;

  StocktakeOutcome o;
  QString error;
  {
    // Every return inside this block without Commit leaves it through the guard, which rolls back
    // the header and any lines already sent.
    TransactionGuard transaction(db);
    if (!transaction.Active()) return Outcome(Kind::Failed, failed + db.LastError());
    RecordSet rs;
    rs.AttachConnection(db);
    if (!Send(rs, InsertStocktakeStatement(place, stored, stamp.ledgerText, account), &error)) {
      rs.Close();
      // Leaving the block rolls back; another client's count may be the reason.
      error = failed + error;
    } else {
      // Read back inside the transaction to learn the new header's id before writing its lines.
      const std::optional<StocktakeHeader> h = Header(rs, QStringLiteral("open_slot = ?"), place, false, &error);
      if (!h) return Outcome(Kind::Failed, failed + error);
      o.count.header = *h;
      std::vector<StocktakeLine>& lines = o.count.lines;
      const bool read =
          rs.ForEachRow(StocktakeStockStatement(place, word, db.dialect().kind()), [&](const QStringList&, QString* c) {
            // The filter key "num\nname" is built the same way as in StartStocktakeOf; a listed
            // product without a stock row in the storeroom gets no line.
            if (only && !only->contains(c[0] + QLatin1Char('\n') + c[1])) return;
            StocktakeLine l;
            // Line numbers run 1, 2, … over the kept rows only, so skipped products leave no gaps.
            l.lineNo = int(lines.size()) + 1;
            l.num = std::move(c[0]);
            l.name = std::move(c[1]);
            l.brand = std::move(c[2]);
            l.model = std::move(c[3]);
            l.unitOfMeasure = std::move(c[4]);
            // A figure no reader can take counts as 0; posting names it.
            l.book = StrictQuantity(c[5]).value_or(0);
            lines.push_back(std::move(l));
          });
      if (!read) return Outcome(Kind::Failed, failed + rs.LastError());
      for (size_t first = 0; first < lines.size(); first += kStocktakeLinesPerInsert)
        if (!Send(rs, InsertStocktakeLinesStatement(o.count.header.id, lines, first), &error))
          return Outcome(Kind::Failed, failed + error);
      // A failed commit falls through to the check below with the error kept.
      if (transaction.Commit()) return o;
      error = failed + db.LastError();
    }
  }
  // Two clients starting at once: the unique key let the other one in.
  if (std::optional<StocktakeOutcome> open = alreadyOpen()) return *open;
  return Outcome(Kind::Failed, error);
}
}  // namespace

StocktakeOutcome StartStocktake(DbConnection& db, const QString& place, const QString& keyword,
                                const BookingStamp& stamp, const QString& account) {
  return StartCount(db, place, keyword, nullptr, stamp, account);
}

StocktakeOutcome StartStocktakeOf(DbConnection& db, const QString& place, const std::vector<StocktakeProduct>& products,
                                  const BookingStamp& stamp, const QString& account) {
  QSet<QString> only;
  // Duplicate products collapse in the set, so each appears at most once on the count sheet.
  for (const StocktakeProduct& p : products) only.insert(p.num + QLatin1Char('\n') + p.name);
  return StartCount(db, place, kBookCorrectionKeyword, &only, stamp, account);
}

StocktakeOutcome SaveStocktakeCounts(DbConnection& db, int id, const std::vector<StocktakeCount>& counts) {
  const QString failed = QStringLiteral("盘点数量没能保存.\n");
  // Every count is range-checked before anything touches the database, so one bad value saves
  // none.
  for (const StocktakeCount& c : counts)
    if (c.counted && !QuantityInRange(*c.counted))
      return Outcome(Kind::BadCount, QStringLiteral("第 %1 行的实盘数量不正确.").arg(c.lineNo));
  // An empty list is Done without a transaction or a table probe.
  if (counts.empty()) return {};
  if (!StocktakesAvailable(db)) return Outcome(Kind::NoTables, StocktakeTablesMissingText());
  TransactionGuard transaction(db);
  if (!transaction.Active()) return Outcome(Kind::Failed, failed + db.LastError());
  RecordSet rs;
  rs.AttachConnection(db);
  StocktakeHeader h;
  // The header lock makes a concurrent post or void wait, or makes this save find the count
  // closed.
  if (StocktakeOutcome locked = LockOpen(rs, id, failed, &h); !locked.Done()) return locked;
  for (const StocktakeCount& c : counts) {
    if (!rs.OpenStatement(SaveCountStatement(id, c.lineNo, c.counted)))
      return Outcome(Kind::Failed, failed + rs.LastError());
    // No row changed: the count has no such line, and none of the counts is
    // kept (leaving rolls back). -1 is a server that reports no counts.
    const int changed = rs.RowsAffected();
    rs.Close();
    if (changed == 0)
      return Outcome(Kind::BadCount, QStringLiteral("该盘点没有第 %1 行,盘点数量没有保存.").arg(c.lineNo));
  }
  if (!transaction.Commit()) return Outcome(Kind::Failed, failed + db.LastError());
  return {};
}

StocktakeOutcome VoidStocktake(DbConnection& db, int id) {
  const QString failed = QStringLiteral("盘点没能作废.\n");
  if (!StocktakesAvailable(db)) return Outcome(Kind::NoTables, StocktakeTablesMissingText());
  TransactionGuard transaction(db);
  if (!transaction.Active()) return Outcome(Kind::Failed, failed + db.LastError());
  RecordSet rs;
  rs.AttachConnection(db);
  StocktakeHeader h;
  if (StocktakeOutcome locked = LockOpen(rs, id, failed, &h); !locked.Done()) return locked;
  // The lock has already checked the state; the update's own state = open condition still decides,
  // and 0 changed rows gives Closed without committing.
  if (!rs.OpenStatement(CloseStocktakeStatement(id, false, QString())))
    return Outcome(Kind::Failed, failed + rs.LastError());
  const int changed = rs.RowsAffected();
  rs.Close();
  if (changed == 0) return Outcome(Kind::Closed, QStringLiteral("该盘点已经结束."));
  if (!transaction.Commit()) return Outcome(Kind::Failed, failed + db.LastError());
  return {};
}

StocktakeOutcome PostStocktake(DbConnection& db, int id, const BookingStamp& stamp, const QString& account) {
  const QString failed = QStringLiteral("过账失败,没有记账.\n");
  if (!StocktakesAvailable(db)) return Outcome(Kind::NoTables, StocktakeTablesMissingText());

  // The count is read under its lock inside the posting's transaction: of
  // two clients posting it, the second finds it closed.
  StocktakeOutcome told;
  StocktakeHeader h;
  std::vector<StocktakeLine> lines;
  Posting posting;
  posting.document.kind = doc::kStocktake;
  posting.document.account = account;
  posting.prepare = [&](RecordSet& rs, Posting& p) {
    if (StocktakeOutcome locked = LockOpen(rs, id, failed, &h); !locked.Done()) {
      told = locked;
      return false;
    }
    QString error;
    // Only counted lines that differ are read, so every line here has counted set and a non-zero
    // difference.
    if (!ReadLines(rs, id, true, &lines, &error)) {
      told = Outcome(Kind::Failed, failed + error);
      return false;
    }
    p.document.place = h.place;
    p.lines.reserve(lines.size());
    p.document.lines.reserve(lines.size());
    for (const StocktakeLine& l : lines) {
      // Counts are checked again, since stored values were not written through this check in every
      // case.
      if (!QuantityInRange(*l.counted)) {
        told = Outcome(Kind::BadCount, QStringLiteral("第 %1 行的实盘数量不正确.").arg(l.lineNo));
        return false;
      }
      // A surplus is a receipt row, a shortage an issue row with log "盘点".
      const qint64 d = l.Difference();
      PostingLine m = LineOf(l.num, l.name, l.brand, l.model, l.unitOfMeasure, h.place);
      m.guard = StockGuard::Apply;
      m.delta = d;
      // A correction count moves the stock rows only (kBookCorrectionKeyword).
      m.ledger = h.keyword == kBookCorrectionKeyword ? LedgerWrite::None
                 : d > 0                             ? LedgerWrite::Receipt
                                                     : LedgerWrite::Issue;
      m.ledgerQuantity = qAbs(d);
      if (d < 0) m.log = kStocktakeLog;
      p.lines.push_back(std::move(m));
      p.document.lines.push_back(
          {0, l.num, l.name, l.brand, l.model, l.unitOfMeasure, d, d < 0 ? kStocktakeLog : QString(), 0, 0});
    }
    return true;
  };
  // Runs after the document is numbered; closing the header here puts it in the same transaction
  // as the booking. No changed row means another client closed it first, and returning false turns
  // the result into told's Closed.
  posting.finish = [&](RecordSet& rs, const QString& number) {
    if (!rs.OpenStatement(CloseStocktakeStatement(id, true, number))) {
      told = Outcome(Kind::Failed, failed + rs.LastError());
      return false;
    }
    const int closed = rs.RowsAffected();
    rs.Close();
    if (closed == 0) {
      told = Outcome(Kind::Closed, QStringLiteral("该盘点已经结束,没有记账."));
      return false;
    }
    told.documentNumber = number;
    return true;
  };

  const PostOutcome posted = Post(db, posting, stamp);
  // A booked posting and a stop in prepare or finish both answer with told, which those steps
  // already filled.
  if (posted.Booked()) return told;
  if (posted.step == PostOutcome::Step::Prepare || posted.step == PostOutcome::Step::Finish) return told;
  if (posted.kind == PostOutcome::Kind::Refused) {
    // Every problem is told together, the shortages first.
    QStringList shortTexts, problemTexts, shortProducts, problemProducts;
    for (const StockProblem& p : posted.problems) {
      // p.line indexes lines, which matches because prepare pushes exactly one posting line per
      // count line in the same order.
      const StocktakeLine& l = lines[size_t(p.line)];
      const QString product = Product(l.num, l.name);
      switch (p.kind) {
        case StockProblem::Kind::Short:
          // The shortage is shown as a positive figure: d = -3 gives 盘亏 3. continue skips
          // problemProducts, since the product is already in shortProducts.
          shortTexts << product +
                            QStringLiteral("的库存现为 %1,盘亏 %2 会使库存小于 0.").arg(p.stock).arg(-l.Difference());
          shortProducts << product;
          continue;
        case StockProblem::Kind::Duplicated:
          problemTexts << product + QStringLiteral("在%1有多条相同的库存记录,请管理员合并这些库存记录.").arg(h.place);
          break;
        case StockProblem::Kind::Unreadable:
          problemTexts << product + QStringLiteral("的库存数量\"%1\"不是有效的整数,请联系管理员核对.").arg(p.figure);
          break;
        case StockProblem::Kind::Overflow:
          problemTexts << product + QStringLiteral("的库存将超过 %1,不能记账.").arg(kMaxQuantity);
          break;
        default:
          problemTexts << product + QStringLiteral("在%1已没有库存记录.").arg(h.place);
          break;
      }
      problemProducts << product;
    }
    // StockShort when any shortage exists, otherwise StockProblem; messages and products both list
    // shortages first.
    StocktakeOutcome o = Outcome(shortTexts.isEmpty() ? Kind::StockProblem : Kind::StockShort,
                                 failed + (shortTexts + problemTexts).join(QLatin1Char('\n')));
    o.products = shortProducts + problemProducts;
    return o;
  }
  if (posted.step == PostOutcome::Step::Document)
    return Outcome(Kind::Failed, failed + QStringLiteral("单据没能写入: ") + posted.error);
  // A stock step that failed without an error text changed a different number of rows than
  // expected, and both counts are named.
  if (posted.step == PostOutcome::Step::Stock && posted.error.isEmpty())
    return Outcome(Kind::Failed, failed + QStringLiteral("库存没能写入(应改动 %1 行,改动了 %2 行).")
                                              .arg(posted.expectedRows)
                                              .arg(posted.changedRows));
  return Outcome(Kind::Failed, failed + posted.error);
}

}  // namespace jxc
