/*
 * Stores, numbers, finds and reads the documents that bookings write, and books reversals and
 * returns against them. WriteDocument numbers a draft per kind and day under a key lock and
 * inserts its header, then its lines in batches. LoadDocument and SearchDocuments read documents
 * back; the search adds line counts, totals and, where the transit table exists, the progress of
 * each transfer. ReverseDocument and ReturnGoods give Post a Posting whose prepare hook loads the
 * original under a row lock and builds red-ink counter-entry lines; guarded updates keep the
 * original's reversed_by and returned figures from being passed twice, and Told turns the
 * posting's outcome into a DocumentOutcome. DocumentsAvailable and TransitAvailable probe for
 * their tables and cache a definite answer as a connection fact.
 */
#include "ledger/documents/documents.h"

#include <QDateTime>
#include <algorithm>

#include "core/text_rules.h"
#include "ledger/posting/posting.h"
#include "ledger/posting/quantity.h"
#include "ledger/posting/stock_locks.h"

namespace jxc {
namespace {

// The facts DbConnection keeps for DocumentsAvailable and TransitAvailable.
const QString kDocumentsFact = QStringLiteral("documents");
// Keys under which DbConnection caches whether the danju and diaobo_zt tables exist; each probe
// reads and sets only its own key.
const QString kTransitFact = QStringLiteral("transit");

// A transfer's project names its target (TransferLog in transfers.h).
const QString kTransferLogPrefix = QStringLiteral("调拨至");

// Columns of a document row as the statements read them.
const QString kHeaderColumns =
    QStringLiteral("doc_no, kind, time, place, project, account, ref_no, reason, reversed_by");

// The project a document shows: the one its lines share, or the different
// ones in list order; within the column's 255 characters.
QString ProjectOf(const std::vector<DocumentLine>& lines) {
  // Empty projects are skipped and repeats kept once, in first-seen order: lines with projects A,
  // B, A and empty give "A、B". With no project on any line the result is empty.
  QStringList projects;
  for (const DocumentLine& l : lines)
    if (!l.project.isEmpty() && !projects.contains(l.project)) projects << l.project;
  // left(255) can cut the last name midway when the joined text is longer.
  return projects.join(QStringLiteral("、")).left(255);
}

// ReadText's result is not checked; the value is whatever it leaves in v, which starts empty.
QString Text(const RecordSet& rs, const char* column) {
  QString v;
  rs.ReadText(QString::fromLatin1(column), v);
  return v;
}

// Numeric columns are read as text and converted by TextToInt64.
qint64 Number(const RecordSet& rs, const char* column) { return TextToInt64(Text(rs, column)); }

// Reads the header columns from the current record; SearchDocuments reuses it on its grouped rows,
// whose column aliases carry the same names.
DocumentHeader ReadHeader(const RecordSet& rs) {
  DocumentHeader h;
  h.number = Text(rs, "doc_no");
  h.kind = Text(rs, "kind");
  h.time = Text(rs, "time");
  h.place = Text(rs, "place");
  h.project = Text(rs, "project");
  h.account = Text(rs, "account");
  h.refNo = Text(rs, "ref_no");
  h.reason = Text(rs, "reason");
  h.reversedBy = Text(rs, "reversed_by");
  return h;
}

}  // namespace

// Two statements on the same RecordSet, header then lines, and the header alone decides NotFound.
// With lock set, the header select comes from the dialect's LockingSelect, so the row stays locked
// for the caller's transaction. error is written only on Failed; if the lines fail, out already
// holds the header.
DocumentStatus LoadDocument(RecordSet& rs, const QString& number, bool lock, Document* out, QString* error) {
  DbConnection* db = rs.Connection();
  if (!rs.OpenStatement(DocumentHeaderStatement(number, db->dialect().kind(), lock))) {
    *error = rs.LastError();
    return DocumentStatus::Failed;
  }
  // No record: no document has that number. The statement is closed before returning.
  if (rs.RecordCount() < 1) {
    rs.Close();
    return DocumentStatus::NotFound;
  }
  out->header = ReadHeader(rs);
  rs.Close();
  // The lines are asked by the number as stored in the header row, and come in line_no order.
  if (!rs.OpenStatement(DocumentLinesStatement(out->header.number))) {
    *error = rs.LastError();
    return DocumentStatus::Failed;
  }
  // Cleared so that a reused Document keeps no lines from an earlier load.
  out->lines.clear();
  // The count is taken once, then the rows are walked with MoveNext.
  for (int n = rs.RecordCount(); n > 0; --n, rs.MoveNext()) {
    DocumentLine l;
    l.lineNo = int(Number(rs, "line_no"));
    l.num = Text(rs, "num");
    l.name = Text(rs, "name");
    l.brand = Text(rs, "brand");
    l.model = Text(rs, "unit");
    l.unitOfMeasure = Text(rs, "specs");
    l.quantity = Number(rs, "quantity");
    l.project = Text(rs, "project");
    l.returned = Number(rs, "returned");
    l.refLine = int(Number(rs, "ref_line"));
    out->lines.push_back(std::move(l));
  }
  rs.Close();
  return DocumentStatus::Ok;
}

namespace {

// The product label used in every message: its name, then its number.
QString Product(const QString& num, const QString& name) { return QStringLiteral("%1(编号 %2)").arg(name, num); }

// An outcome with only its kind and message; number, num and name keep their defaults.
DocumentOutcome Refuse(DocumentOutcome::Kind kind, const QString& message) {
  DocumentOutcome o;
  o.kind = kind;
  o.message = message;
  return o;
}

// Like Refuse, but also names the product the message is about, so the page can point at its line.
DocumentOutcome About(DocumentOutcome::Kind kind, const QString& message, const QString& num, const QString& name) {
  DocumentOutcome o = Refuse(kind, message);
  o.num = num;
  o.name = name;
  return o;
}

// What a stock problem of a reversal or return is told (the first one found).
DocumentOutcome StockRefusal(const StockProblem& p, const PostingLine& m, const QString& failed,
                             bool reversingReceipt) {
  using Kind = DocumentOutcome::Kind;
  // failed is the "nothing booked" preface; each message adds the product and what is wrong with
  // its stock row.
  const QString product = Product(m.num, m.name);
  switch (p.kind) {
    case StockProblem::Kind::Duplicated:
      return About(Kind::StockProblem,
                   failed + product + QStringLiteral("在%1有多条相同的库存记录,请管理员合并这些库存记录.").arg(m.place),
                   m.num, m.name);
    case StockProblem::Kind::Unreadable:
      return About(Kind::StockProblem,
                   failed + product + QStringLiteral("的库存数量\"%1\"不是有效的整数,请联系管理员核对.").arg(p.figure),
                   m.num, m.name);
    // Only Short is told as StockShort. The verb depends on whether a receipt is being reversed,
    // and -m.delta is the amount taken off: reversing a receipt line of 5 has delta -5, so the
    // message says 5.
    case StockProblem::Kind::Short:
      return About(Kind::StockShort,
                   failed + product +
                       QStringLiteral("的库存只有 %1,%2 %3 会使库存小于 0(货物已部分出库).")
                           .arg(p.stock)
                           .arg(reversingReceipt ? QStringLiteral("冲销") : QStringLiteral("减少"))
                           .arg(-m.delta),
                   m.num, m.name);
    // The stock plus the line's delta would pass kMaxQuantity.
    case StockProblem::Kind::Overflow:
      return About(Kind::StockProblem, failed + product + QStringLiteral("的库存将超过 %1,不能记账.").arg(kMaxQuantity),
                   m.num, m.name);
    // Every other kind is told as a missing stock row in m.place.
    default:
      return About(Kind::StockProblem, failed + product + QStringLiteral("在%1已没有库存记录.").arg(m.place), m.num,
                   m.name);
  }
}

// What the posting's outcome means for a reversal or return whose hooks
// recorded their own refusals in `told`.
DocumentOutcome Told(const PostOutcome& o, const DocumentOutcome& told, const std::vector<PostingLine>& moves,
                     const QString& failed, bool reversingReceipt) {
  using Kind = DocumentOutcome::Kind;
  // Booked: the outcome carries just the new document's number.
  if (o.Booked()) {
    DocumentOutcome booked;
    booked.number = o.number;
    return booked;
  }
  // A failure in prepare or finish is the hooks' own, already written into told, and is passed on
  // as it stands.
  if (o.step == PostOutcome::Step::Prepare || o.step == PostOutcome::Step::Finish) return told;
  // Only the first stock problem is told. Its line indexes moves, the posting's lines in the order
  // prepare built them.
  if (o.kind == PostOutcome::Kind::Refused && !o.problems.empty())
    return StockRefusal(o.problems.front(), moves[size_t(o.problems.front().line)], failed, reversingReceipt);
  // A failure tied to one line names that line's product.
  if (o.line >= 0) {
    const PostingLine& m = moves[size_t(o.line)];
    // A stock write that raised no error but changed an unexpected number of rows is told with
    // that count.
    if (o.step == PostOutcome::Step::Stock && o.error.isEmpty())
      return About(Kind::Failed,
                   failed + Product(m.num, m.name) + QStringLiteral("的库存没能写入(改动了 %1 行).").arg(o.changedRows),
                   m.num, m.name);
    return About(Kind::Failed, failed + o.error, m.num, m.name);
  }
  // A failure with no line carries only the preface and the error text.
  return Refuse(Kind::Failed, failed + o.error);
}

// The original of a reversal or return, locked until the posting ends (a
// second reversal waits, then is told it is reversed). False with `told` set.
bool LoadLocked(RecordSet& rs, const QString& number, const QString& failed, Document* original,
                DocumentOutcome* told) {
  using Kind = DocumentOutcome::Kind;
  // The number is trimmed both for the load and for the NotFound message.
  QString error;
  switch (LoadDocument(rs, Trim(number), true, original, &error)) {
    case DocumentStatus::Ok:
      return true;
    case DocumentStatus::NotFound:
      *told = Refuse(Kind::NotFound, QStringLiteral("单据 %1 不存在.").arg(Trim(number)));
      return false;
    // Both are told as a plain failure, with whatever text the load left in error.
    case DocumentStatus::NoDocuments:
    case DocumentStatus::Failed:
      break;
  }
  *told = Refuse(Kind::Failed, failed + error);
  return false;
}

// The stock and ledger row of a counter-entry line: the red-ink row in the
// original's ledger, the stock moved back by `delta`, read under the lock.
PostingLine CounterEntry(const DocumentLine& r, const QString& place, bool issueLedger, qint64 delta) {
  // ledgerQuantity is the red ink, the line's negated quantity, while delta is the stock change.
  // Reversing an issue line with 5 open gives ledgerQuantity -5 and delta +5, goods back into
  // stock; reversing a receipt line of 5 gives -5 and -5.
  PostingLine m = LineOf(r.num, r.name, r.brand, r.model, r.unitOfMeasure, place);
  m.guard = StockGuard::Apply;
  m.delta = delta;
  m.ledger = issueLedger ? LedgerWrite::Issue : LedgerWrite::Receipt;
  m.ledgerQuantity = r.quantity;
  // Only issue rows carry a log, the original line's project; receipt rows get none.
  if (issueLedger) m.log = r.project;
  return m;
}

// Runs a statement that returns no rows. The record set is closed whether or not it succeeded, and
// error is set only on failure.
bool Send(RecordSet& rs, const SqlStatement& statement, QString* error) {
  const bool ok = rs.OpenStatement(statement);
  if (!ok) *error = rs.LastError();
  rs.Close();
  return ok;
}

}  // namespace

// Kind code, day as yyyyMMdd, a dash and the serial zero-padded to four digits: serial 7 gives
// "0007". The width is a minimum, so serial 12345 keeps all five digits.
QString DocumentNumber(const QString& kind, const QDate& day, int serial) {
  return kind + day.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('-') +
         QStringLiteral("%1").arg(serial, 4, 10, QLatin1Char('0'));
}

// The text of the state column; the empty fallback is reached only by a value outside the enum.
QString DocumentStateText(DocumentState state) {
  switch (state) {
    case DocumentState::Normal:
      return QStringLiteral("正常");
    case DocumentState::Reversed:
      return QStringLiteral("已冲销");
    case DocumentState::PartlyReturned:
      return QStringLiteral("部分退库");
    case DocumentState::Returned:
      return QStringLiteral("已退库");
    case DocumentState::Reversal:
      return QStringLiteral("冲销记录");
    case DocumentState::Return:
      return QStringLiteral("退库记录");
    case DocumentState::InTransit:
      return QStringLiteral("在途");
    case DocumentState::PartlyReceived:
      return QStringLiteral("部分签收");
    case DocumentState::Received:
      return QStringLiteral("已签收");
  }
  return QString();
}

// Counter-entries are known by their own kind first, then a reversed original. Returns compare
// summed returned with summed issued: issued 10 and returned 4 give PartlyReturned, returned 10
// gives Returned, returned 0 gives Normal.
DocumentState StateOf(const DocumentHeader& header, qint64 issued, qint64 returned) {
  if (header.kind == doc::kReversal) return DocumentState::Reversal;
  if (header.kind == doc::kReturn) return DocumentState::Return;
  if (!header.reversedBy.isEmpty()) return DocumentState::Reversed;
  if (returned > 0) return returned >= issued ? DocumentState::Returned : DocumentState::PartlyReturned;
  return DocumentState::Normal;
}

// transit is what is still on its way; settled is what has arrived or been taken back. Transit 0
// gives Received, even when everything was taken back. Transit 3 gives PartlyReceived with settled
// 2, and InTransit with settled 0.
DocumentState TransferStateOf(qint64 transit, qint64 settled) {
  if (transit <= 0) return DocumentState::Received;
  return settled > 0 ? DocumentState::PartlyReceived : DocumentState::InTransit;
}

QString NoTransitText() {
  return QStringLiteral(
      "数据库中还没有调拨在途表,请管理员先执行调拨的升级脚本.\n在此之前的调拨照常一次记账(调出即调入).");
}

QString NoDocumentsText() {
  return QStringLiteral("数据库中还没有单据表,请管理员先执行单据的升级脚本.\n在此之前的出入库照常记账,但不生成单据.");
}

// --- statements ----------------------------------------------------------------

SqlStatement DocumentsProbeStatement() { return {QStringLiteral("select doc_no from danju where 1 = 0")}; }

// As with the documents probe, 1 = 0 returns no row, so success alone shows that the table can be
// read.
SqlStatement TransitProbeStatement() { return {QStringLiteral("select doc_no from diaobo_zt where 1 = 0")}; }

SqlStatement LastSerialStatement(const QString& kind, const QDate& day) {
  // The day's stamps lie from its date up to the next one ("yyyy-MM-dd HH:mm:ss" text).
  return {QStringLiteral("select max(serial) as serial from danju where kind = ? and time >= ? and time < ?"),
          {kind, day.toString(QStringLiteral("yyyy-MM-dd")), day.addDays(1).toString(QStringLiteral("yyyy-MM-dd"))}};
}

// reversed_by starts as NULL, which MarkReversedStatement's "is null" guard matches later. The
// serial is stored beside the number text so LastSerialStatement can take its max.
SqlStatement InsertDocumentStatement(const QString& number, int serial, const DocumentDraft& draft,
                                     const QString& time) {
  return {QStringLiteral("insert into danju (doc_no, kind, serial, time, place, project, account, ref_no, reason, "
                         "reversed_by) values (?, ?, ?, ?, ?, ?, ?, ?, ?, NULL)"),
          {number, draft.kind, serial, time, draft.place, draft.project, draft.account, draft.refNo, draft.reason}};
}

// One multi-row insert of at most kLinesPerInsert lines, starting at index first; WriteDocument
// calls it in steps of that size. model goes into unit and unitOfMeasure into specs, the same
// columns LoadDocument reads them from.
SqlStatement InsertDocumentLinesStatement(const QString& number, const std::vector<DocumentLine>& lines, size_t first) {
  SqlStatement s(
      QStringLiteral("insert into danju_mx (doc_no, line_no, num, name, brand, unit, specs, quantity, "
                     "project, returned, ref_line) values "));
  // end is clamped, so the last batch may be shorter. WriteDocument's loop never asks with first
  // at or past the end, which would leave the values clause empty.
  const size_t end = std::min(lines.size(), first + kLinesPerInsert);
  for (size_t i = first; i < end; ++i) {
    const DocumentLine& l = lines[i];
    if (i > first) s.text += QStringLiteral(", ");
    s.text += QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    s.values << number << l.lineNo << l.num << l.name << l.brand << l.model << l.unitOfMeasure << l.quantity
             << l.project << l.returned << l.refLine;
  }
  return s;
}

// With lock, the statement is built by the dialect's LockingSelect for the engine; without it, a
// plain select of the same columns.
SqlStatement DocumentHeaderStatement(const QString& number, Dialect::Kind engine, bool lock) {
  const QString condition = QStringLiteral("doc_no = ?");
  if (lock) return {Dialect::For(engine).LockingSelect(kHeaderColumns, QStringLiteral("danju"), condition), {number}};
  return {QStringLiteral("select ") + kHeaderColumns + QStringLiteral(" from danju where ") + condition, {number}};
}

SqlStatement DocumentLinesStatement(const QString& number) {
  return {QStringLiteral("select line_no, num, name, brand, unit, specs, quantity, project, returned, ref_line "
                         "from danju_mx where doc_no = ? order by line_no"),
          {number}};
}

SqlStatement MarkReversedStatement(const QString& number, const QString& reversal) {
  // Only a document not reversed yet: of two reversals one changes the row.
  return {QStringLiteral("update danju set reversed_by = ? where doc_no = ? and reversed_by is null"),
          {reversal, number}};
}

// With quantity 10 and returned 7, adding 3 matches the row and adding 4 changes none.
SqlStatement AddReturnedStatement(const QString& number, int lineNo, qint64 quantity) {
  // Only while the line still holds that much: returns never pass the issued quantity.
  return {QStringLiteral("update danju_mx set returned = returned + ? where doc_no = ? and line_no = ? and "
                         "quantity - returned >= ?"),
          {quantity, number, lineNo, quantity}};
}

// Each filter appends a condition and its value together, so placeholders and values stay in the
// same order; empty fields add nothing.
SqlStatement DocumentSearchStatement(const DocumentQuery& query, Dialect::Kind engine, bool withTransit) {
  const Dialect& dialect = Dialect::For(engine);
  QStringList where;
  QVariantList values;
  if (!query.from.isEmpty()) {
    where << QStringLiteral("d.time >= ?");
    values << query.from;
  }
  // from is inclusive and to exclusive, both compared as time text.
  if (!query.to.isEmpty()) {
    where << QStringLiteral("d.time < ?");
    values << query.to;
  }
  if (!query.kind.isEmpty()) {
    where << QStringLiteral("d.kind = ?");
    values << query.kind;
  }
  // A transfer to the storeroom stands in its source; its project names the target.
  const QString incoming = QStringLiteral("(d.kind = '%1' and d.project = ?)").arg(doc::kTransfer);
  // With a place, All takes that place's documents plus transfers whose project is 调拨至<place>,
  // Outgoing only the first and Incoming only the second. With no place, Incoming still narrows
  // the list to transfers.
  if (!query.place.isEmpty()) {
    switch (query.direction) {
      case DocumentDirection::All:
        where << QStringLiteral("(d.place = ? or ") + incoming + QLatin1Char(')');
        values << query.place << kTransferLogPrefix + query.place;
        break;
      case DocumentDirection::Outgoing:
        where << QStringLiteral("d.place = ?");
        values << query.place;
        break;
      case DocumentDirection::Incoming:
        where << incoming;
        values << kTransferLogPrefix + query.place;
        break;
    }
  } else if (query.direction == DocumentDirection::Incoming) {
    where << QStringLiteral("d.kind = '%1'").arg(doc::kTransfer);
  }
  // Project and number match anywhere in their text, through the dialect's contains pattern.
  if (!query.project.isEmpty()) {
    where << QStringLiteral("d.project like ?");
    values << dialect.ContainsPattern(query.project);
  }
  if (!query.account.isEmpty()) {
    where << QStringLiteral("d.account = ?");
    values << query.account;
  }
  if (!query.number.isEmpty()) {
    where << QStringLiteral("d.doc_no like ?");
    values << dialect.ContainsPattern(query.number);
  }
  // The sums are cast to bigint before summing. The left join keeps documents with no lines, whose
  // line count is 0.
  QString text = QStringLiteral(
      "select d.doc_no as doc_no, d.kind as kind, d.time as time, d.place as place, d.project as project, "
      "d.account as account, d.ref_no as ref_no, d.reversed_by as reversed_by, count(l.line_no) as line_count, "
      "sum(cast(l.quantity as bigint)) as total, sum(cast(l.returned as bigint)) as returned");
  // One transit row per line at most (its unique key): the sums stay per line.
  if (withTransit)
    text += QStringLiteral(
        ", count(z.line_no) as transit_lines, sum(cast(z.sent - z.received - z.taken_back as bigint)) as transit, "
        "sum(cast(z.received + z.taken_back as bigint)) as settled from danju d left join danju_mx l on l.doc_no = "
        "d.doc_no left join diaobo_zt z on z.doc_no = l.doc_no and z.line_no = l.line_no");
  else
    text += QStringLiteral(" from danju d left join danju_mx l on l.doc_no = d.doc_no");
  // The conditions are joined with "and"; with none, every document is listed.
  if (!where.isEmpty()) text += QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
  // Newest first; documents with the same time are ordered by number, also descending.
  text += QStringLiteral(
      " group by d.doc_no, d.kind, d.time, d.place, d.project, d.account, d.ref_no, d.reversed_by"
      " order by d.time desc, d.doc_no desc");
  return {text, values};
}

// --- storage -------------------------------------------------------------------

bool DocumentsAvailable(DbConnection& db) {
  // A cached answer ends the probe; a readable table is cached as true.
  if (const std::optional<bool> known = db.KnownFact(kDocumentsFact)) return *known;
  RecordSet rs;
  rs.AttachConnection(db);
  if (rs.OpenStatement(DocumentsProbeStatement())) {
    rs.Close();
    db.SetKnownFact(kDocumentsFact, true);
    return true;
  }
  // Inside a transaction the failure has aborted it (PostgreSQL): nothing more is asked.
  if (db.InTransaction()) return true;
  // A live connection that cannot read the table: the database has none yet.
  if (rs.OpenStatement(SqlStatement(db.dialect().ProbeStatement()))) {
    // The engine's own probe works, so the connection is alive, and the failed read is taken as a
    // missing table and cached as false.
    rs.Close();
    db.SetKnownFact(kDocumentsFact, false);
    return false;
  }
  // Both probes failed: true is returned and not cached, so the booking goes ahead and meets the
  // connection's error itself.
  return true;
}

// Transit needs the documents table. Without it, false is returned and the transit fact stays
// uncached.
bool TransitAvailable(DbConnection& db) {
  if (const std::optional<bool> known = db.KnownFact(kTransitFact)) return *known;
  if (!DocumentsAvailable(db)) return false;
  RecordSet rs;
  rs.AttachConnection(db);
  if (rs.OpenStatement(TransitProbeStatement())) {
    rs.Close();
    db.SetKnownFact(kTransitFact, true);
    return true;
  }
  // Inside a transaction the failure has aborted it (PostgreSQL): nothing
  // more is asked, and nothing is booked in two steps.
  if (db.InTransaction()) return false;
  // As for documents, a live connection turns the failed probe into a cached false.
  if (rs.OpenStatement(SqlStatement(db.dialect().ProbeStatement()))) {
    rs.Close();
    db.SetKnownFact(kTransitFact, false);
    return false;
  }
  // The connection itself failed: the booking reports it.
  return false;
}

// Numbers and inserts a document on the caller's connection. The day is the first ten characters
// of the ledger stamp, so "yyyy-MM-dd HH:mm:ss" text gives its date, and anything else is refused.
bool WriteDocument(RecordSet& rs, const DocumentDraft& draft, const BookingStamp& stamp, QString* number,
                   QString* error) {
  DbConnection* db = rs.Connection();
  if (!db) return false;
  const QDate day = QDate::fromString(stamp.ledgerText.left(10), QStringLiteral("yyyy-MM-dd"));
  if (!day.isValid()) {
    *error = QStringLiteral("记账时间\"%1\"不是有效的日期").arg(stamp.ledgerText);
    return false;
  }
  // One number at a time per kind and day, in every client: the lock is held
  // until the booking's transaction ends. Taken after the stock rows, last of
  // all locks, so it is never held while waiting for another one.
  const QString key = QStringLiteral("jxc.danju") + QChar(0x1f) + draft.kind + day.toString(Qt::ISODate);
  // The key lock comes before reading max(serial): a second client with the same kind and day
  // waits here and then sees this document's serial, so no two documents share a number.
  if (!TakeKeyLock(rs, key, error)) return false;
  if (!rs.OpenStatement(LastSerialStatement(draft.kind, day))) {
    *error = rs.LastError();
    return false;
  }
  // The next serial is one above the day's highest for the kind: highest 7 gives 8, printed as
  // 0008.
  const int serial = int(Number(rs, "serial")) + 1;
  rs.Close();
  *number = DocumentNumber(draft.kind, day, serial);

  // Lines are numbered 1 to n in draft order, replacing any numbers the caller set. An empty
  // header project is derived from the lines.
  DocumentDraft numbered = draft;
  for (size_t i = 0; i < numbered.lines.size(); ++i) numbered.lines[i].lineNo = int(i) + 1;
  if (numbered.project.isEmpty()) numbered.project = ProjectOf(numbered.lines);
  // The header is inserted first, then the lines in batches. Any failure returns false with error
  // set; the rows already sent are not removed here.
  if (!Send(rs, InsertDocumentStatement(*number, serial, numbered, stamp.ledgerText), error)) return false;
  for (size_t first = 0; first < numbered.lines.size(); first += kLinesPerInsert)
    if (!Send(rs, InsertDocumentLinesStatement(*number, numbered.lines, first), error)) return false;
  return true;
}

// --- reading -------------------------------------------------------------------

DocumentListing SearchDocuments(DbConnection& db, const DocumentQuery& query) {
  // Without the documents table, the listing says so instead of failing on the query.
  DocumentListing listing;
  if (!DocumentsAvailable(db)) {
    listing.status = DocumentStatus::NoDocuments;
    listing.error = NoDocumentsText();
    return listing;
  }
  RecordSet rs;
  rs.AttachConnection(db);
  // Asked before the search: a failed probe would spoil nothing then.
  const bool withTransit = TransitAvailable(db);
  // If the query fails, only error is set and status keeps the listing's default.
  if (!rs.OpenStatement(DocumentSearchStatement(query, db.dialect().kind(), withTransit))) {
    listing.error = rs.LastError();
    return listing;
  }
  for (int n = rs.RecordCount(); n > 0; --n, rs.MoveNext()) {
    DocumentSummary s;
    DocumentHeader h = ReadHeader(rs);
    s.number = h.number;
    s.kind = h.kind;
    s.time = h.time;
    s.place = h.place;
    s.project = h.project;
    s.account = h.account;
    s.refNo = h.refNo;
    s.reversedBy = h.reversedBy;
    s.lineCount = int(Number(rs, "line_count"));
    s.total = Number(rs, "total");
    s.returned = Number(rs, "returned");
    // The state comes from the header and the sums first. A transfer that has transit rows then
    // takes its state from them, so a transfer without transit rows keeps StateOf's state.
    s.state = StateOf(h, s.total, s.returned);
    if (h.kind == doc::kTransfer && withTransit && Number(rs, "transit_lines") > 0) {
      s.transit = Number(rs, "transit");
      s.state = TransferStateOf(s.transit, Number(rs, "settled"));
    }
    listing.rows << std::move(s);
  }
  rs.Close();
  listing.status = DocumentStatus::Ok;
  return listing;
}

// Reads without a lock; NotFound and Failed come straight from LoadDocument.
DocumentRead ReadDocument(DbConnection& db, const QString& number) {
  DocumentRead read;
  if (!DocumentsAvailable(db)) {
    read.status = DocumentStatus::NoDocuments;
    read.error = NoDocumentsText();
    return read;
  }
  RecordSet rs;
  rs.AttachConnection(db);
  read.status = LoadDocument(rs, Trim(number), false, &read.document, &read.error);
  return read;
}

// One row of ten cells per line, in the sheet's column order. The serial counts from 1, and the
// two empty cells stay blank on the sheet.
QList<QStringList> IssueSheetRows(const Document& document) {
  QList<QStringList> rows;
  int serial = 0;
  for (const DocumentLine& l : document.lines)
    rows << QStringList{QString::number(++serial),   l.num,     l.name,    l.brand,  l.model, l.unitOfMeasure,
                        QString::number(l.quantity), QString(), l.project, QString()};
  return rows;
}

// The first 19 characters are parsed as a timestamp; text that does not parse is shown as stored.
QString DocumentTimeText(const DocumentHeader& header) {
  const QDateTime t = QDateTime::fromString(header.time.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  return t.isValid() ? DateTimeText(t) : header.time;
}

// --- reversal and return ---------------------------------------------------------

QString ReversalRefusal(const Rights& rights, const QString& ownStoreroom, const DocumentHeader& header) {
  // Rights follow the original's kind: reversing an issue needs mayIssue, reversing a receipt
  // needs mayReceive. The storeroom check covers every kind unless the user sees every storeroom.
  // An empty result means allowed.
  if (header.kind == doc::kIssue && !rights.mayIssue)
    return rights.seesEveryStoreroom ? QStringLiteral("当前登陆ID为超级管理员,不能冲销出库单.")
                                     : QStringLiteral("当前登陆ID没有出库权限,不能冲销出库单.");
  if (header.kind == doc::kReceipt && !rights.mayReceive)
    return QStringLiteral("当前登陆ID没有入库权限,不能冲销入库单.");
  if (!rights.seesEveryStoreroom && header.place != ownStoreroom) return QStringLiteral("只能冲销本库房的单据.");
  return QString();
}

// A return always needs mayIssue, whatever the header's kind.
QString ReturnRefusal(const Rights& rights, const QString& ownStoreroom, const DocumentHeader& header) {
  if (!rights.mayIssue)
    return rights.seesEveryStoreroom ? QStringLiteral("当前登陆ID为超级管理员,不能办理退库.")
                                     : QStringLiteral("当前登陆ID没有出库权限,不能办理退库.");
  if (!rights.seesEveryStoreroom && header.place != ownStoreroom)
    return QStringLiteral("只能对本库房的出库单办理退库.");
  return QString();
}

// The same checks, in the same order and words, as ReverseDocument's prepare, but run on a listed
// summary so the page can refuse before posting; prepare repeats them under the lock. A fully
// returned document is blocked here by its state, and in prepare because no open quantity is left.
QString ReversalBlocked(const DocumentSummary& s) {
  if (s.kind == doc::kReversal) return QStringLiteral("冲销单不能再冲销.");
  if (s.kind == doc::kReturn) return QStringLiteral("退库单不能冲销.");
  const DocumentKind* kind = FindDocumentKind(s.kind);
  if (!kind || !kind->reversible) return QStringLiteral("%1不能冲销.").arg(DocumentKindName(s.kind));
  if (!s.reversedBy.isEmpty()) return QStringLiteral("该单据已被冲销(冲销单 %1).").arg(s.reversedBy);
  if (s.state == DocumentState::Returned) return QStringLiteral("该单据已全部退库,没有可冲销的数量.");
  return QString();
}

// Follows prepare's checks in the same order; an over-return on a line is caught only in prepare.
QString ReturnBlocked(const DocumentSummary& s) {
  const DocumentKind* kind = FindDocumentKind(s.kind);
  if (!kind || !kind->returnable) return QStringLiteral("只能对出库单办理退库.");
  if (!s.reversedBy.isEmpty()) return QStringLiteral("该单据已被冲销(冲销单 %1),不能退库.").arg(s.reversedBy);
  if (s.state == DocumentState::Returned) return QStringLiteral("该单据已全部退库.");
  return QString();
}

// The trimmed reason must be 1 to 255 characters before the database is touched.
DocumentOutcome ReverseDocument(DbConnection& db, const QString& number, const QString& reason,
                                const BookingStamp& stamp, const QString& account) {
  using Kind = DocumentOutcome::Kind;
  const QString failed = QStringLiteral("冲销失败,没有记账.\n");
  const QString why = Trim(reason);
  if (why.isEmpty()) return Refuse(Kind::NoReason, QStringLiteral("请填写冲销原因."));
  if (why.size() > 255) return Refuse(Kind::NoReason, QStringLiteral("冲销原因不能超过 255 个字."));
  if (!DocumentsAvailable(db)) return Refuse(Kind::NoDocuments, NoDocumentsText());

  // told, original and receipt are shared with the hooks by reference and read after Post returns.
  DocumentOutcome told;
  Document original;
  bool receipt = false;
  Posting posting;
  // Loads and locks the original, then refuses a counter-entry, a kind that is not reversible, or
  // a document already reversed.
  posting.prepare = [&](RecordSet& rs, Posting& p) {
    if (!LoadLocked(rs, number, failed, &original, &told)) return false;
    const DocumentHeader& h = original.header;
    const DocumentKind* kind = FindDocumentKind(h.kind);
    if (h.kind == doc::kReversal) {
      told = Refuse(Kind::NotReversible, QStringLiteral("冲销单不能再冲销."));
      return false;
    }
    if (h.kind == doc::kReturn) {
      told = Refuse(Kind::NotReversible, QStringLiteral("退库单不能冲销."));
      return false;
    }
    if (!kind || !kind->reversible) {
      told = Refuse(Kind::NotReversible, QStringLiteral("%1不能冲销.").arg(DocumentKindName(h.kind)));
      return false;
    }
    if (!h.reversedBy.isEmpty()) {
      told = Refuse(Kind::AlreadyReversed, QStringLiteral("该单据已被冲销(冲销单 %1).").arg(h.reversedBy));
      return false;
    }
    // A stock-out is reversed for what has not come back by returns.
    const bool issue = kind->writesIssues;
    // receipt selects StockRefusal's wording when a stock problem is Short.
    receipt = !issue;
    // The reversal takes the original's place and project and refers to it by number; its lines
    // are added below.
    p.document = {doc::kReversal, h.place, h.project, account, h.number, why, {}};
    for (const DocumentLine& l : original.lines) {
      // Issue kinds reverse only what is still out; receipt kinds reverse the whole line. An issue
      // line of 10 with 4 returned books -6 in the issue ledger and puts 6 back into stock.
      const qint64 open = issue ? l.quantity - l.returned : l.quantity;
      // Fully returned lines are skipped, so refLine, not position, ties a reversal line to its
      // original line.
      if (open <= 0) continue;
      DocumentLine r = l;
      r.quantity = -open;
      r.returned = 0;
      r.refLine = l.lineNo;
      p.lines.push_back(CounterEntry(r, h.place, issue, issue ? open : -open));
      p.document.lines.push_back(r);
    }
    // No line with an open quantity: nothing is booked.
    if (p.lines.empty()) {
      told = Refuse(Kind::NothingLeft, issue ? QStringLiteral("该单据已全部退库,没有可冲销的数量.")
                                             : QStringLiteral("该单据没有可冲销的数量."));
      return false;
    }
    return true;
  };
  // Runs after the stock and ledger rows are written and gets the reversal's new number. If
  // another reversal set the mark first, no row changes and this one fails.
  posting.finish = [&](RecordSet& rs, const QString& reversal) {
    // Only a document not reversed yet: of two reversals one changes the row.
    if (!rs.OpenStatement(MarkReversedStatement(original.header.number, reversal))) {
      told = Refuse(Kind::Failed, failed + rs.LastError());
      return false;
    }
    const int marked = rs.RowsAffected();
    rs.Close();
    if (marked == 0) {
      told = Refuse(Kind::AlreadyReversed, QStringLiteral("该单据已被冲销."));
      return false;
    }
    return true;
  };
  // Told indexes posting.lines, the moves prepare built, by the line the outcome reports.
  const PostOutcome posted = Post(db, posting, stamp);
  return Told(posted, told, posting.lines, failed, receipt);
}

// Input is checked before any database work: zero quantities are dropped; a negative or
// out-of-range quantity, or a line number given twice, refuses the whole return; and at least one
// quantity must remain. The reason may be empty.
DocumentOutcome ReturnGoods(DbConnection& db, const QString& number, const std::vector<ReturnQuantity>& quantities,
                            const BookingStamp& stamp, const QString& account, const QString& reason) {
  using Kind = DocumentOutcome::Kind;
  const QString failed = QStringLiteral("退库失败,没有记账.\n");
  const QString why = Trim(reason);
  if (why.size() > 255) return Refuse(Kind::NoReason, QStringLiteral("退库原因不能超过 255 个字."));
  std::vector<ReturnQuantity> wanted;
  for (const ReturnQuantity& q : quantities) {
    if (q.quantity == 0) continue;
    const bool twice =
        std::any_of(wanted.begin(), wanted.end(), [&](const ReturnQuantity& w) { return w.lineNo == q.lineNo; });
    if (q.quantity < 0 || !QuantityInRange(q.quantity) || twice)
      return Refuse(Kind::BadQuantity, QStringLiteral("第 %1 行的退库数量不正确.").arg(q.lineNo));
    wanted.push_back(q);
  }
  if (wanted.empty()) return Refuse(Kind::BadQuantity, QStringLiteral("请填写退库数量."));
  if (!DocumentsAvailable(db)) return Refuse(Kind::NoDocuments, NoDocumentsText());

  DocumentOutcome told;
  Posting posting;
  // original is local to this hook; only told is shared with the caller.
  posting.prepare = [&](RecordSet& rs, Posting& p) {
    Document original;
    if (!LoadLocked(rs, number, failed, &original, &told)) return false;
    const DocumentHeader& h = original.header;
    const DocumentKind* kind = FindDocumentKind(h.kind);
    if (!kind || !kind->returnable) {
      told = Refuse(Kind::NotAnIssue, QStringLiteral("只能对出库单办理退库."));
      return false;
    }
    if (!h.reversedBy.isEmpty()) {
      told = Refuse(Kind::AlreadyReversed, QStringLiteral("该单据已被冲销(冲销单 %1),不能退库.").arg(h.reversedBy));
      return false;
    }
    p.document = {doc::kReturn, h.place, h.project, account, h.number, why, {}};
    // Each wanted line is checked against the locked original, and its returned column is raised
    // here, before the stock moves are posted.
    for (const ReturnQuantity& q : wanted) {
      const auto line = std::find_if(original.lines.begin(), original.lines.end(),
                                     [&](const DocumentLine& l) { return l.lineNo == q.lineNo; });
      if (line == original.lines.end()) {
        told = Refuse(Kind::BadQuantity, QStringLiteral("单据 %1 没有第 %2 行.").arg(h.number).arg(q.lineNo));
        return false;
      }
      // Open 10 - 4 = 6: a return of 6 passes, and 7 is told the maximum of 6. With nothing open,
      // the line is told it is fully returned.
      const qint64 open = line->quantity - line->returned;
      if (q.quantity > open) {
        told = About(Kind::OverReturn,
                     open > 0 ? Product(line->num, line->name) + QStringLiteral("最多还能退库 %1.").arg(open)
                              : Product(line->num, line->name) + QStringLiteral("已全部退库."),
                     line->num, line->name);
        return false;
      }
      // The line's own guard: of two returns at once the one passing the
      // issued quantity changes no row.
      if (!rs.OpenStatement(AddReturnedStatement(h.number, line->lineNo, q.quantity))) {
        told = About(Kind::Failed, failed + rs.LastError(), line->num, line->name);
        return false;
      }
      const int changed = rs.RowsAffected();
      rs.Close();
      if (changed == 0) {
        told =
            About(Kind::OverReturn, Product(line->num, line->name) + QStringLiteral("的退库数量超过了尚未退库的数量."),
                  line->num, line->name);
        return false;
      }
      // A red-ink copy of the original line: quantity negated, returned zero, refLine pointing
      // back. CounterEntry gets +q as the stock change, since the goods come back.
      DocumentLine r = *line;
      r.quantity = -q.quantity;
      r.returned = 0;
      r.refLine = line->lineNo;
      p.lines.push_back(CounterEntry(r, h.place, true, q.quantity));
      p.document.lines.push_back(r);
    }
    return true;
  };
  const PostOutcome posted = Post(db, posting, stamp);
  // A return only adds stock, so the receipt-reversal wording for Short never applies.
  return Told(posted, told, posting.lines, failed, false);
}

}  // namespace jxc
