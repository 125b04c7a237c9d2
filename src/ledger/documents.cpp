/*
 * Keeps the document tables: danju holds headers and danju_mx holds lines. The file builds their
 * statements, numbers and writes a document inside a booking's transaction, lists and reads
 * documents, and books reversals and returns. ReverseDocument and ReturnGoods each run under one
 * TransactionGuard. They load the original with its row locked, check it, lock and move the stock
 * rows through MoveStock, write ledger rows, and then have WriteDocument number and store the new
 * document. Every refusal returns before Commit. DocumentsAvailable caches its probe as a
 * connection fact, so a database without the tables keeps booking without documents.
 */
#include "ledger/documents.h"

#include <QDateTime>
#include <algorithm>

#include "core/text_rules.h"
#include "ledger/issue_statements.h"
#include "ledger/quantity.h"
#include "ledger/receipt_statements.h"
#include "ledger/stock_locks.h"

namespace jxc {
namespace {

// The fact DbConnection keeps for DocumentsAvailable.
const QString kDocumentsFact = QStringLiteral("documents");

// Columns of a document row as the statements read them.
const QString kHeaderColumns =
    QStringLiteral("doc_no, kind, time, place, project, account, ref_no, reason, reversed_by");

// The project a document shows: the one its lines share, or the different
// ones in list order; within the column's 255 characters.
QString ProjectOf(const std::vector<DocumentLine>& lines) {
  // Empty and repeated projects are skipped. For example, lines with projects A, "", B, A give
  // "A、B". The joined text is cut to 255 characters after joining.
  QStringList projects;
  for (const DocumentLine& l : lines)
    if (!l.project.isEmpty() && !projects.contains(l.project)) projects << l.project;
  return projects.join(QStringLiteral("、")).left(255);
}

QString Text(const RecordSet& rs, const char* column) {
  QString v;
  rs.ReadText(QString::fromLatin1(column), v);
  return v;
}

// Every numeric column is read as text and converted with TextToInt64. Line numbers, quantities,
// counts and sums all take this same path.
qint64 Number(const RecordSet& rs, const char* column) { return TextToInt64(Text(rs, column)); }

// Copies the header columns of the row the record set stands on, so the caller must have a current
// row.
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

// The document and its lines; with `lock` its row stays locked until the
// transaction ends.
DocumentStatus Load(RecordSet& rs, const QString& number, bool lock, Document* out, QString* error) {
  // The dialect comes from the record set's connection, which is used without a check, so the
  // record set must be attached before Load is called.
  DbConnection* db = rs.Connection();
  // With lock, the dialect's locking select holds the header row. Two reversals or returns of one
  // document then run one after the other, and the second sees what the first committed.
  if (!rs.OpenStatement(DocumentHeaderStatement(number, db->dialect().kind(), lock))) {
    *error = rs.LastError();
    return DocumentStatus::Failed;
  }
  // An empty result is the only way to get NotFound; error is left untouched then.
  if (rs.RecordCount() < 1) {
    rs.Close();
    return DocumentStatus::NotFound;
  }
  out->header = ReadHeader(rs);
  rs.Close();
  // The lines are fetched by the number as stored in the header, not by the text the caller
  // passed.
  if (!rs.OpenStatement(DocumentLinesStatement(out->header.number))) {
    *error = rs.LastError();
    return DocumentStatus::Failed;
  }
  out->lines.clear();
  // The count is read once, and the cursor moves after each line. The lines arrive in line_no
  // order.
  for (int n = rs.RecordCount(); n > 0; --n, rs.MoveNext()) {
    DocumentLine l;
    l.lineNo = int(Number(rs, "line_no"));
    l.num = Text(rs, "num");
    l.name = Text(rs, "name");
    l.brand = Text(rs, "brand");
    // The unit column feeds model and specs feeds unitOfMeasure. This is the same mapping
    // InsertDocumentLinesStatement writes, so a line reads back as it was stored.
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

// For example, name N and number X give "N(编号 X)", which the stock messages put in front of their
// reason.
QString Product(const QString& num, const QString& name) { return QStringLiteral("%1(编号 %2)").arg(name, num); }

DocumentOutcome Refuse(DocumentOutcome::Kind kind, const QString& message) {
  DocumentOutcome o;
  o.kind = kind;
  o.message = message;
  return o;
}

// Also carries the product's number and name, so the page can point at the line that stopped the
// booking.
DocumentOutcome About(DocumentOutcome::Kind kind, const QString& message, const QString& num, const QString& name) {
  DocumentOutcome o = Refuse(kind, message);
  o.num = num;
  o.name = name;
  return o;
}

// One stock row a reversal or return moves, by `delta`.
struct StockMove {
  QString num, name, place;
  qint64 delta = 0;
};

// Locks the rows (key order), then sets each to its stored figure plus the
// move, written as an absolute figure only while the row still holds what was
// read (as every booking writes stock). Booked, or what stops it.
DocumentOutcome MoveStock(RecordSet& rs, const std::vector<StockMove>& moves, const QString& failed,
                          bool reversingReceipt) {
  using Kind = DocumentOutcome::Kind;
  QString error;
  // All rows are locked in one key order before any is read. Two bookings over overlapping rows
  // therefore never each hold one lock while waiting for the other's. A result of 0 or more is
  // taken as failure, with the lock's reason appended.
  const int refused = LockInKeyOrder(
      rs, moves, [](const StockMove&) { return false; }, &error);
  if (refused >= 0) return Refuse(Kind::Failed, failed + error);
  for (const StockMove& m : moves) {
    // The figure is read after the lock is taken, so it is the one the update compares against.
    if (!rs.OpenStatement(stockout::StoredStockStatement(m.num, m.name, m.place)))
      return Refuse(Kind::Failed, failed + rs.LastError());
    const int rows = rs.RecordCount();
    const QString stored = Text(rs, "quantity");
    rs.Close();
    const QString product = Product(m.num, m.name);
    // A missing row stops the booking. So do several rows for one key, which the conditional
    // update would otherwise change all at once.
    if (rows == 0)
      return About(Kind::StockProblem, failed + product + QStringLiteral("在%1已没有库存记录.").arg(m.place), m.num,
                   m.name);
    if (rows > 1)
      return About(Kind::StockProblem,
                   failed + product + QStringLiteral("在%1有多条相同的库存记录,请管理员合并这些库存记录.").arg(m.place),
                   m.num, m.name);
    // A stored figure that StrictQuantity does not accept stops the booking; nothing is written
    // over it.
    const std::optional<qint64> figure = StrictQuantity(stored);
    if (!figure)
      return About(Kind::StockProblem,
                   failed + product + QStringLiteral("的库存数量\"%1\"不是有效的整数,请联系管理员核对.").arg(stored),
                   m.num, m.name);
    // For example, a stock of 10 and a receipt reversal of 15 give delta -15 and after -5. That is
    // StockShort, and the message reads 只有 10 … 冲销 15. A return of 3 into the same stock gives 13.
    const qint64 after = *figure + m.delta;
    if (after < 0)
      return About(Kind::StockShort,
                   failed + product +
                       QStringLiteral("的库存只有 %1,%2 %3 会使库存小于 0(货物已部分出库).")
                           .arg(*figure)
                           .arg(reversingReceipt ? QStringLiteral("冲销") : QStringLiteral("减少"))
                           .arg(-m.delta),
                   m.num, m.name);
    // An upper bound is checked as well, so a return or issue reversal cannot push stock past
    // kMaxQuantity.
    if (after > kMaxQuantity)
      return About(Kind::StockProblem, failed + product + QStringLiteral("的库存将超过 %1,不能记账.").arg(kMaxQuantity),
                   m.num, m.name);
    if (!rs.OpenStatement(stockout::UpdateStockStatement(after, m.num, m.name, m.place, *figure)))
      return About(Kind::Failed, failed + rs.LastError(), m.num, m.name);
    const int changed = rs.RowsAffected();
    rs.Close();
    // Under the row lock the figure just read is the one stored: anything
    // but one changed row is a server that reports no count, or a lock the
    // engine did not hold.
    if (changed != 1)
      return About(Kind::Failed, failed + product + QStringLiteral("的库存没能写入(改动了 %1 行).").arg(changed), m.num,
                   m.name);
  }
  // The default outcome is the success value: callers return any other outcome and carry on with
  // this one.
  return {};
}

// Runs a statement whose result is not read and closes the record set on both paths, so the next
// statement can open it. On failure, the database's reason goes into error.
bool Send(RecordSet& rs, const SqlStatement& statement, QString* error) {
  const bool ok = rs.OpenStatement(statement);
  if (!ok) *error = rs.LastError();
  rs.Close();
  return ok;
}

}  // namespace

// An unknown kind is shown as stored.
QString DocumentKindName(const QString& kind) {
  if (kind == doc::kIssue) return QStringLiteral("出库单");
  if (kind == doc::kReceipt) return QStringLiteral("入库单");
  if (kind == doc::kReversal) return QStringLiteral("冲销单");
  if (kind == doc::kReturn) return QStringLiteral("退库单");
  if (kind == doc::kStocktake) return QStringLiteral("盘点单");
  if (kind == doc::kTransfer) return QStringLiteral("调拨单");
  return kind;
}

// The serial is padded to four digits: 7 becomes "-0007". arg pads but never cuts, so serial 12345
// keeps all five digits.
QString DocumentNumber(const QString& kind, const QDate& day, int serial) {
  return kind + day.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('-') +
         QStringLiteral("%1").arg(serial, 4, 10, QLatin1Char('0'));
}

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
  }
  return QString();
}

// The order of tests decides the state. Reversal and return documents are marked by kind, and a
// reversed document shows Reversed even if it has returns. Otherwise returns decide: issued 10 and
// returned 4 give PartlyReturned, and returned 10 gives Returned.
DocumentState StateOf(const DocumentHeader& header, qint64 issued, qint64 returned) {
  if (header.kind == doc::kReversal) return DocumentState::Reversal;
  if (header.kind == doc::kReturn) return DocumentState::Return;
  if (!header.reversedBy.isEmpty()) return DocumentState::Reversed;
  if (returned > 0) return returned >= issued ? DocumentState::Returned : DocumentState::PartlyReturned;
  return DocumentState::Normal;
}

QString NoDocumentsText() {
  return QStringLiteral("数据库中还没有单据表,请管理员先执行单据的升级脚本.\n在此之前的出入库照常记账,但不生成单据.");
}

// --- statements ----------------------------------------------------------------

SqlStatement DocumentsProbeStatement() { return {QStringLiteral("select doc_no from danju where 1 = 0")}; }

SqlStatement LastSerialStatement(const QString& kind, const QDate& day) {
  // The day's stamps lie from its date up to the next one ("yyyy-MM-dd HH:mm:ss" text).
  return {QStringLiteral("select max(serial) as serial from danju where kind = ? and time >= ? and time < ?"),
          {kind, day.toString(QStringLiteral("yyyy-MM-dd")), day.addDays(1).toString(QStringLiteral("yyyy-MM-dd"))}};
}

SqlStatement InsertDocumentStatement(const QString& number, int serial, const DocumentDraft& draft,
                                     const QString& time) {
  return {QStringLiteral("insert into danju (doc_no, kind, serial, time, place, project, account, ref_no, reason, "
                         "reversed_by) values (?, ?, ?, ?, ?, ?, ?, ?, ?, NULL)"),
          {number, draft.kind, serial, time, draft.place, draft.project, draft.account, draft.refNo, draft.reason}};
}

// Builds one multi-row insert covering lines first to first + kLinesPerInsert - 1, or fewer at the
// end. WriteDocument steps first by kLinesPerInsert, so each line goes into exactly one statement.
// Each row has eleven placeholders and appends eleven values in the same order.
SqlStatement InsertDocumentLinesStatement(const QString& number, const std::vector<DocumentLine>& lines, size_t first) {
  SqlStatement s(
      QStringLiteral("insert into danju_mx (doc_no, line_no, num, name, brand, unit, specs, quantity, "
                     "project, returned, ref_line) values "));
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

// Only the locked form depends on the engine; the plain select is the same for every dialect.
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

SqlStatement AddReturnedStatement(const QString& number, int lineNo, qint64 quantity) {
  // Only while the line still holds that much: returns never pass the issued quantity.
  return {QStringLiteral("update danju_mx set returned = returned + ? where doc_no = ? and line_no = ? and "
                         "quantity - returned >= ?"),
          {quantity, number, lineNo, quantity}};
}

// Each filled field adds one condition and its value in the same order, so placeholders and values
// line up, and an empty field filters nothing. from is inclusive and to is exclusive. project and
// number match anywhere in the text, through the dialect's pattern.
SqlStatement DocumentSearchStatement(const DocumentQuery& query, Dialect::Kind engine) {
  const Dialect& dialect = Dialect::For(engine);
  QStringList where;
  QVariantList values;
  if (!query.from.isEmpty()) {
    where << QStringLiteral("d.time >= ?");
    values << query.from;
  }
  if (!query.to.isEmpty()) {
    where << QStringLiteral("d.time < ?");
    values << query.to;
  }
  if (!query.kind.isEmpty()) {
    where << QStringLiteral("d.kind = ?");
    values << query.kind;
  }
  if (!query.place.isEmpty()) {
    where << QStringLiteral("d.place = ?");
    values << query.place;
  }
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
  // The left join keeps documents that have no lines. Such a row has line_count 0, and its sums
  // come from no rows. Quantities are cast to bigint before summing.
  QString text = QStringLiteral(
      "select d.doc_no as doc_no, d.kind as kind, d.time as time, d.place as place, d.project as project, "
      "d.account as account, d.ref_no as ref_no, d.reversed_by as reversed_by, count(l.line_no) as line_count, "
      "sum(cast(l.quantity as bigint)) as total, sum(cast(l.returned as bigint)) as returned "
      "from danju d left join danju_mx l on l.doc_no = d.doc_no");
  if (!where.isEmpty()) text += QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
  // Newest first; doc_no decides between documents stamped with the same time.
  text += QStringLiteral(
      " group by d.doc_no, d.kind, d.time, d.place, d.project, d.account, d.ref_no, d.reversed_by"
      " order by d.time desc, d.doc_no desc");
  return {text, values};
}

// --- storage -------------------------------------------------------------------

bool DocumentsAvailable(DbConnection& db) {
  // Once known, the answer is kept on the connection and no statement runs again.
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
    rs.Close();
    db.SetKnownFact(kDocumentsFact, false);
    return false;
  }
  return true;
}

// Runs inside the booking's transaction after its stock and ledger rows. It writes the header,
// then the lines, and returns the new number through number.
bool WriteDocument(RecordSet& rs, const DocumentDraft& draft, const BookingStamp& stamp, QString* number,
                   QString* error) {
  DbConnection* db = rs.Connection();
  if (!db) return false;
  // The day comes from the first ten characters of the ledger stamp. A stamp that does not start
  // with yyyy-MM-dd stops the write before any lock or insert.
  const QDate day = QDate::fromString(stamp.ledgerText.left(10), QStringLiteral("yyyy-MM-dd"));
  if (!day.isValid()) {
    *error = QStringLiteral("记账时间\"%1\"不是有效的日期").arg(stamp.ledgerText);
    return false;
  }
  // One number at a time per kind and day, in every client: the lock is held
  // until the booking's transaction ends. Taken after the stock rows, last of
  // all locks, so it is never held while waiting for another one.
  const Dialect& dialect = db->dialect();
  if (const QString lock = dialect.KeyLockStatement(); !lock.isEmpty()) {
    // One key per kind and day: a fixed prefix, a 0x1f separator, the kind and the ISO date.
    // Different kinds, or different days of one kind, do not wait for each other. A dialect with
    // an empty lock statement skips this step.
    const QString key = QStringLiteral("jxc.danju") + QChar(0x1f) + draft.kind + day.toString(Qt::ISODate);
    if (!Send(rs, {lock, {dialect.KeyLockValue(key)}}, error)) return false;
  }
  if (!rs.OpenStatement(LastSerialStatement(draft.kind, day))) {
    *error = rs.LastError();
    return false;
  }
  // The next serial is the day's highest plus one: a highest of 41 gives serial 42 and a number
  // ending "-0042".
  const int serial = int(Number(rs, "serial")) + 1;
  rs.Close();
  *number = DocumentNumber(draft.kind, day, serial);

  DocumentDraft numbered = draft;
  // Lines are renumbered 1 to n in draft order, whatever lineNo they carried. refLine keeps
  // pointing at the original document's numbers.
  for (size_t i = 0; i < numbered.lines.size(); ++i) numbered.lines[i].lineNo = int(i) + 1;
  if (numbered.project.isEmpty()) numbered.project = ProjectOf(numbered.lines);
  // A failure at any insert returns at once. The header and line batches already sent stay in the
  // uncommitted transaction.
  if (!Send(rs, InsertDocumentStatement(*number, serial, numbered, stamp.ledgerText), error)) return false;
  for (size_t first = 0; first < numbered.lines.size(); first += kLinesPerInsert)
    if (!Send(rs, InsertDocumentLinesStatement(*number, numbered.lines, first), error)) return false;
  return true;
}

// --- reading -------------------------------------------------------------------

DocumentListing SearchDocuments(DbConnection& db, const DocumentQuery& query) {
  // status becomes Ok only at the end, so a failed select returns with the database's reason and
  // the status the listing started with.
  DocumentListing listing;
  if (!DocumentsAvailable(db)) {
    listing.status = DocumentStatus::NoDocuments;
    listing.error = NoDocumentsText();
    return listing;
  }
  RecordSet rs;
  rs.AttachConnection(db);
  if (!rs.OpenStatement(DocumentSearchStatement(query, db.dialect().kind()))) {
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
    // The state uses the summed quantities. For example, total 10 with returned 10 gives Returned,
    // and total 10 with returned 0 gives Normal unless reversed_by is set.
    s.state = StateOf(h, s.total, s.returned);
    listing.rows << std::move(s);
  }
  rs.Close();
  listing.status = DocumentStatus::Ok;
  return listing;
}

DocumentRead ReadDocument(DbConnection& db, const QString& number) {
  DocumentRead read;
  if (!DocumentsAvailable(db)) {
    read.status = DocumentStatus::NoDocuments;
    read.error = NoDocumentsText();
    return read;
  }
  RecordSet rs;
  rs.AttachConnection(db);
  // The typed number is trimmed, and the read takes no lock.
  read.status = Load(rs, Trim(number), false, &read.document, &read.error);
  return read;
}

// Sheet rows are numbered from 1 in line order. Each row takes the storeroom from the header, and
// its last column is left empty.
QList<QStringList> IssueSheetRows(const Document& document) {
  QList<QStringList> rows;
  int serial = 0;
  for (const DocumentLine& l : document.lines)
    rows << QStringList{
        QString::number(++serial), l.num,     l.name,   l.brand, l.model, l.unitOfMeasure, QString::number(l.quantity),
        document.header.place,     l.project, QString()};
  return rows;
}

// A time that does not parse as "yyyy-MM-dd HH:mm:ss" is shown as stored.
QString DocumentTimeText(const DocumentHeader& header) {
  const QDateTime t = QDateTime::fromString(header.time.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  return t.isValid() ? DateTimeText(t) : header.time;
}

// --- reversal and return ---------------------------------------------------------

QString ReversalRefusal(const Rights& rights, const QString& ownStoreroom, const DocumentHeader& header) {
  if (header.kind == doc::kIssue && !rights.mayIssue)
    return rights.seesEveryStoreroom ? QStringLiteral("当前登陆ID为超级管理员,不能冲销出库单.")
                                     : QStringLiteral("当前登陆ID没有出库权限,不能冲销出库单.");
  if (header.kind == doc::kReceipt && !rights.mayReceive)
    return QStringLiteral("当前登陆ID没有入库权限,不能冲销入库单.");
  if (!rights.seesEveryStoreroom && header.place != ownStoreroom) return QStringLiteral("只能冲销本库房的单据.");
  return QString();
}

// Any return needs the issue right, whatever the document. Storeroom rules follow the same order
// as ReversalRefusal.
QString ReturnRefusal(const Rights& rights, const QString& ownStoreroom, const DocumentHeader& header) {
  if (!rights.mayIssue)
    return rights.seesEveryStoreroom ? QStringLiteral("当前登陆ID为超级管理员,不能办理退库.")
                                     : QStringLiteral("当前登陆ID没有出库权限,不能办理退库.");
  if (!rights.seesEveryStoreroom && header.place != ownStoreroom)
    return QStringLiteral("只能对本库房的出库单办理退库.");
  return QString();
}

DocumentOutcome ReverseDocument(DbConnection& db, const QString& number, const QString& reason,
                                const BookingStamp& stamp, const QString& account) {
  using Kind = DocumentOutcome::Kind;
  const QString failed = QStringLiteral("冲销失败,没有记账.\n");
  const QString why = Trim(reason);
  // The reason is checked before any database work. Its length is counted in QString units after
  // trimming, so 256 units are refused.
  if (why.isEmpty()) return Refuse(Kind::NoReason, QStringLiteral("请填写冲销原因."));
  if (why.size() > 255) return Refuse(Kind::NoReason, QStringLiteral("冲销原因不能超过 255 个字."));
  if (!DocumentsAvailable(db)) return Refuse(Kind::NoDocuments, NoDocumentsText());

  // The transaction starts before the original is loaded, so the header lock taken by Load lasts
  // until Commit.
  TransactionGuard transaction(db);
  if (!transaction.Active()) return Refuse(Kind::Failed, failed + db.LastError());
  RecordSet rs;
  rs.AttachConnection(db);
  Document original;
  QString error;
  // Load never returns NoDocuments itself; that case shares the Failed branch so the switch covers
  // every status.
  switch (Load(rs, Trim(number), true, &original, &error)) {
    case DocumentStatus::Ok:
      break;
    case DocumentStatus::NotFound:
      return Refuse(Kind::NotFound, QStringLiteral("单据 %1 不存在.").arg(Trim(number)));
    case DocumentStatus::NoDocuments:
    case DocumentStatus::Failed:
      return Refuse(Kind::Failed, failed + error);
  }
  const DocumentHeader& h = original.header;
  // Only issue and receipt documents can be reversed, and only once. Reversal and return documents
  // get their own wording.
  if (h.kind == doc::kReversal) return Refuse(Kind::NotReversible, QStringLiteral("冲销单不能再冲销."));
  if (h.kind == doc::kReturn) return Refuse(Kind::NotReversible, QStringLiteral("退库单不能冲销."));
  if (h.kind != doc::kIssue && h.kind != doc::kReceipt)
    return Refuse(Kind::NotReversible, QStringLiteral("%1不能冲销.").arg(DocumentKindName(h.kind)));
  if (!h.reversedBy.isEmpty())
    return Refuse(Kind::AlreadyReversed, QStringLiteral("该单据已被冲销(冲销单 %1).").arg(h.reversedBy));

  // A stock-out is reversed for what has not come back by returns.
  const bool issue = h.kind == doc::kIssue;
  DocumentDraft draft;
  draft.kind = doc::kReversal;
  draft.place = h.place;
  draft.project = h.project;
  draft.account = account;
  draft.refNo = h.number;
  draft.reason = why;
  std::vector<StockMove> moves;
  for (const DocumentLine& l : original.lines) {
    // An issue is reversed only for what has not come back. For example, issued 10 and returned 3
    // give a reversal line of -7, and the stock rises by 7. A receipt of 5 gives -5, and the stock
    // falls by 5.
    const qint64 open = issue ? l.quantity - l.returned : l.quantity;
    // Lines with nothing open are left out of the reversal. If every line is left out, the request
    // is refused as NothingLeft.
    if (open <= 0) continue;
    DocumentLine r = l;
    r.quantity = -open;
    r.returned = 0;
    r.refLine = l.lineNo;
    draft.lines.push_back(r);
    moves.push_back({l.num, l.name, h.place, issue ? open : -open});
  }
  if (draft.lines.empty())
    return Refuse(Kind::NothingLeft, issue ? QStringLiteral("该单据已全部退库,没有可冲销的数量.")
                                           : QStringLiteral("该单据没有可冲销的数量."));

  // Stock moves first, then a negative ledger row per line, then the reversal document. The
  // original is marked last, and the transaction is committed only after all of these.
  if (DocumentOutcome moved = MoveStock(rs, moves, failed, !issue); !moved.Booked()) return moved;
  for (const DocumentLine& r : draft.lines) {
    SqlStatement ledger;
    if (issue) {
      ledger = stockout::InsertIssueStatement(r.num, r.name, r.brand, r.model, r.unitOfMeasure, r.quantity,
                                              stamp.ledgerText, h.place, r.project);
    } else {
      ReceiptLine line;
      line.num = r.num;
      line.name = r.name;
      line.brand = r.brand;
      line.model = r.model;
      line.unitOfMeasure = r.unitOfMeasure;
      line.quantity = r.quantity;
      line.place = h.place;
      ledger = ReceiptLedgerStatement(line, stamp.ledgerText);
    }
    if (!Send(rs, ledger, &error)) return About(Kind::Failed, failed + error, r.num, r.name);
  }
  DocumentOutcome booked;
  if (!WriteDocument(rs, draft, stamp, &booked.number, &error)) return Refuse(Kind::Failed, failed + error);
  // The mark is a conditional update. Zero changed rows means another reversal set reversed_by
  // first, and this one returns before Commit.
  if (!rs.OpenStatement(MarkReversedStatement(h.number, booked.number)))
    return Refuse(Kind::Failed, failed + rs.LastError());
  const int marked = rs.RowsAffected();
  rs.Close();
  if (marked == 0) return Refuse(Kind::AlreadyReversed, QStringLiteral("该单据已被冲销."));
  if (!transaction.Commit()) return Refuse(Kind::Failed, failed + db.LastError());
  return booked;
}

DocumentOutcome ReturnGoods(DbConnection& db, const QString& number, const std::vector<ReturnQuantity>& quantities,
                            const BookingStamp& stamp, const QString& account) {
  using Kind = DocumentOutcome::Kind;
  const QString failed = QStringLiteral("退库失败,没有记账.\n");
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

  TransactionGuard transaction(db);
  if (!transaction.Active()) return Refuse(Kind::Failed, failed + db.LastError());
  RecordSet rs;
  rs.AttachConnection(db);
  Document original;
  QString error;
  switch (Load(rs, Trim(number), true, &original, &error)) {
    case DocumentStatus::Ok:
      break;
    case DocumentStatus::NotFound:
      return Refuse(Kind::NotFound, QStringLiteral("单据 %1 不存在.").arg(Trim(number)));
    case DocumentStatus::NoDocuments:
    case DocumentStatus::Failed:
      return Refuse(Kind::Failed, failed + error);
  }
  const DocumentHeader& h = original.header;
  // Only an issue document that has not been reversed takes returns.
  if (h.kind != doc::kIssue) return Refuse(Kind::NotAnIssue, QStringLiteral("只能对出库单办理退库."));
  if (!h.reversedBy.isEmpty())
    return Refuse(Kind::AlreadyReversed, QStringLiteral("该单据已被冲销(冲销单 %1),不能退库.").arg(h.reversedBy));

  DocumentDraft draft;
  draft.kind = doc::kReturn;
  draft.place = h.place;
  draft.project = h.project;
  draft.account = account;
  draft.refNo = h.number;
  std::vector<StockMove> moves;
  for (const ReturnQuantity& q : wanted) {
    const auto line = std::find_if(original.lines.begin(), original.lines.end(),
                                   [&](const DocumentLine& l) { return l.lineNo == q.lineNo; });
    // Each wanted line must exist on the document; a number that is not there refuses the whole
    // return.
    if (line == original.lines.end())
      return Refuse(Kind::BadQuantity, QStringLiteral("单据 %1 没有第 %2 行.").arg(h.number).arg(q.lineNo));
    // For example, a line of 10 with 4 returned leaves 6, so asking 7 is OverReturn "最多还能退库 6". A
    // line with nothing left is reported as fully returned.
    const qint64 open = line->quantity - line->returned;
    if (q.quantity > open)
      return About(Kind::OverReturn,
                   open > 0 ? Product(line->num, line->name) + QStringLiteral("最多还能退库 %1.").arg(open)
                            : Product(line->num, line->name) + QStringLiteral("已全部退库."),
                   line->num, line->name);
    // The line's own guard: of two returns at once the one passing the
    // issued quantity changes no row.
    if (!rs.OpenStatement(AddReturnedStatement(h.number, line->lineNo, q.quantity)))
      return About(Kind::Failed, failed + rs.LastError(), line->num, line->name);
    const int changed = rs.RowsAffected();
    rs.Close();
    if (changed == 0)
      return About(Kind::OverReturn, Product(line->num, line->name) + QStringLiteral("的退库数量超过了尚未退库的数量."),
                   line->num, line->name);
    // The return line carries the returned quantity as a negative figure and points back to the
    // original line through refLine.
    DocumentLine r = *line;
    r.quantity = -q.quantity;
    r.returned = 0;
    r.refLine = line->lineNo;
    draft.lines.push_back(r);
    // Returned goods raise the stock by the quantity returned, so MoveStock can only be stopped by
    // row problems or the upper bound here, not by shortage.
    moves.push_back({line->num, line->name, h.place, q.quantity});
  }
  if (DocumentOutcome moved = MoveStock(rs, moves, failed, false); !moved.Booked()) return moved;
  for (const DocumentLine& r : draft.lines) {
    // Each return is booked as an issue ledger row with a negative quantity in the original's
    // storeroom.
    if (!Send(rs,
              stockout::InsertIssueStatement(r.num, r.name, r.brand, r.model, r.unitOfMeasure, r.quantity,
                                             stamp.ledgerText, h.place, r.project),
              &error))
      return About(Kind::Failed, failed + error, r.num, r.name);
  }
  DocumentOutcome booked;
  // No header mark follows: the returned figures were already raised line by line by
  // AddReturnedStatement in this transaction.
  if (!WriteDocument(rs, draft, stamp, &booked.number, &error)) return Refuse(Kind::Failed, failed + error);
  if (!transaction.Commit()) return Refuse(Kind::Failed, failed + db.LastError());
  return booked;
}

}  // namespace jxc
