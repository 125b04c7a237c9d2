#pragma once
// Documents (单据): every stock-out, stock-in, reversal and return this client
// books is one numbered document over the ledger rows it wrote, in the same
// transaction. The ledgers keep exactly the rows older clients write and
// read; the documents are this client's index over them (tables danju and
// danju_mx). A document line records the content of its ledger row (the
// product, the signed quantity and, from the document, time and storeroom;
// the project is the issue ledger's log), so the pair is found again without
// a key in the ledger.
//
// A reversal (冲销, HC) books the original's lines again with the quantities
// negated, as red-ink rows in the original's ledger; a return (退库, TK) books
// red-ink issue rows for what came back of a stock-out. The stock moves back.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <vector>

#include "db/db_access.h"
#include "ledger/accounts/rights.h"
#include "ledger/documents/document_kinds.h"
#include "ledger/posting/booking_clock.h"

namespace jxc {

// "CK20240305-0007": kind, the day, the serial within kind and day (at least
// four digits).
QString DocumentNumber(const QString& kind, const QDate& day, int serial);

struct DocumentLine {
  int lineNo = 0;                                  // 1, 2, … in list order
  QString num, name, brand, model, unitOfMeasure;  // the ledger's num, name, brand, unit, specs
  qint64 quantity = 0;                             // as written to the ledger: negative on reversals and returns
  QString project;                                 // the issue ledger's log; "" for receipts
  qint64 returned = 0;                             // issued lines: how much came back by returns
  int refLine = 0;                                 // reversal and return lines: the original's line; 0 none

  bool operator==(const DocumentLine&) const = default;
};

struct DocumentHeader {
  QString number, kind;
  QString time;  // the booking's stamp as the ledgers hold it, "yyyy-MM-dd HH:mm:ss"
  QString place, project, account;
  QString refNo;       // the document a reversal or return was booked against; "" none
  QString reason;      // a reversal's reason; a return's, where the operator gave one
  QString reversedBy;  // the reversal of this document; "" none
};

struct Document {
  DocumentHeader header;
  std::vector<DocumentLine> lines;
};

enum class DocumentState {
  Normal,
  Reversed,        // 已冲销
  PartlyReturned,  // 部分退库
  Returned,        // 已退库: every issued piece came back
  Reversal,        // a reversal document itself
  Return,          // a return document itself
  InTransit,       // 在途: a transfer of which nothing arrived or went back yet
  PartlyReceived,  // 部分签收: a transfer partly received or taken back, the rest in transit
  Received,        // 已签收: a transfer with nothing in transit any more
};
QString DocumentStateText(DocumentState state);
DocumentState StateOf(const DocumentHeader& header, qint64 issued, qint64 returned);
// A transfer's state from its transit rows: `transit` in transit, `settled`
// received or taken back; transit -1: booked in one step (received at once).
DocumentState TransferStateOf(qint64 transit, qint64 settled);

// --- storage -----------------------------------------------------------------

// Whether the database has the document tables. Asked once per connection
// (a server database the upgrade script has not reached yet books as before,
// without documents; the failed probe is the one trace of it, in the
// statement observer); never inside a transaction, where a failed statement
// would abort PostgreSQL's. A probe that fails with the connection counts as
// "available": the booking then reports the connection itself.
bool DocumentsAvailable(DbConnection& db);
// Whether the database has the transit table of transfers (diaobo_zt), asked
// likewise once per connection and never inside a transaction; false
// without the document tables.
bool TransitAvailable(DbConnection& db);
// What a page says while the transit table is missing.
QString NoTransitText();

// What a booking hands over to be written as its document.
struct DocumentDraft {
  QString kind;
  QString place, project, account;
  QString refNo, reason;
  std::vector<DocumentLine> lines;  // lineNo set by WriteDocument
};

// Inside the booking's transaction: takes the next number of the kind on the
// stamp's day and writes the document and its lines, stamped stamp.ledgerText.
// Numbers are serialised per kind and day by a lock every client of this
// release takes first (PostgreSQL: advisory lock, SQL Server: application
// lock, embedded: the write lock), so the read of the last serial and the
// insert cannot interleave with another client's; the unique key on the
// number stands behind it. The number in `number`; false with `error` set.
bool WriteDocument(RecordSet& rs, const DocumentDraft& draft, const BookingStamp& stamp, QString* number,
                   QString* error);

// The statements (one line each in the T-SQL catalogue).
SqlStatement DocumentsProbeStatement();
SqlStatement TransitProbeStatement();
SqlStatement LastSerialStatement(const QString& kind, const QDate& day);
SqlStatement InsertDocumentStatement(const QString& number, int serial, const DocumentDraft& draft,
                                     const QString& time);
// The lines from `first` on, at most kLinesPerInsert of them, in one statement.
SqlStatement InsertDocumentLinesStatement(const QString& number, const std::vector<DocumentLine>& lines, size_t first);
inline constexpr size_t kLinesPerInsert = 100;  // 11 values each: within SQL Server's 2100 parameters
SqlStatement DocumentHeaderStatement(const QString& number, Dialect::Kind engine, bool lock);
SqlStatement DocumentLinesStatement(const QString& number);
SqlStatement MarkReversedStatement(const QString& number, const QString& reversal);
SqlStatement AddReturnedStatement(const QString& number, int lineNo, qint64 quantity);

// --- reading -----------------------------------------------------------------

enum class DocumentStatus { Ok, NoDocuments, NotFound, Failed };
// What the page says for NoDocuments.
QString NoDocumentsText();

// The document and its lines in line order; with `lock` its row stays locked
// until the transaction ends.
DocumentStatus LoadDocument(RecordSet& rs, const QString& number, bool lock, Document* out, QString* error);

// Which documents of the storeroom a listing shows: all of them (its own and
// the transfers to it), its own (place = the storeroom), or the transfers
// to it (DB documents whose target it is).
enum class DocumentDirection { All, Outgoing, Incoming };

// The filters of the document page; an empty one does not filter.
struct DocumentQuery {
  QString from, to;  // "yyyy-MM-dd": from the first day up to (not including) `to`, as TimeRangeBounds gives
  QString kind;      // a code of doc::
  QString place;     // the storeroom; "" every storeroom
  QString project;   // contained in the document's project
  QString account;   // the operator's user name, equal
  QString number;    // contained in the number
  DocumentDirection direction = DocumentDirection::All;  // of `place`; Incoming without it: every transfer
};
// `withTransit`: the database has the transit table, whose figures the
// transfers' rows carry.
SqlStatement DocumentSearchStatement(const DocumentQuery& query, Dialect::Kind engine, bool withTransit = false);

// One row of the document list: 单号, 类型, 日期, 库房, 项目, 操作员, 行数, 数量合计, 状态.
struct DocumentSummary {
  QString number, kind, time, place, project, account, refNo, reversedBy;
  int lineCount = 0;
  qint64 total = 0;     // the lines' quantities, signed as booked
  qint64 returned = 0;  // issued lines: what came back
  qint64 transit = -1;  // transfers: what is in transit; -1 unknown or booked in one step
  DocumentState state = DocumentState::Normal;
  QString KindName() const { return DocumentKindName(kind); }
  QString StateText() const { return DocumentStateText(state); }
};

struct DocumentListing {
  DocumentStatus status = DocumentStatus::Failed;
  QString error;                // Failed: the database's reason
  QList<DocumentSummary> rows;  // newest first
};
DocumentListing SearchDocuments(DbConnection& db, const DocumentQuery& query);

struct DocumentRead {
  DocumentStatus status = DocumentStatus::Failed;
  QString error;  // Failed: the database's reason
  Document document;
};
// The document and its lines in line order.
DocumentRead ReadDocument(DbConnection& db, const QString& number);

// Reprint: the issue sheet's out-list rows from a stored document, as the
// stock-out page lists them: 序号, 商品编号, 商品名称, 品牌, 型号, 单位, 出库数量,
// 备注 (empty: the stock-out page copies 库房位置 there, which it leaves
// empty for everyone who may issue), 指定项目, and the hidden remaining stock
// (empty).
QList<QStringList> IssueSheetRows(const Document& document);
// The sheet's time text of a stored document (2024年3月5日14时7分9秒).
QString DocumentTimeText(const DocumentHeader& header);

// --- reversal and return -----------------------------------------------------

struct DocumentOutcome {
  enum class Kind {
    Booked,
    NoDocuments,      // the database has no document tables
    NotFound,         // no such document
    NotPermitted,     // the operator may not (Workspace); nothing was booked
    NoReason,         // a reversal needs its reason; a reason above 255 characters
    NotReversible,    // a reversal, a return or a kind that cannot be reversed
    AlreadyReversed,  // reversed before (or by another client at the same moment)
    NothingLeft,      // a stock-out returned in full: nothing to reverse
    NotAnIssue,       // returns are booked against stock-outs only
    BadQuantity,      // a return quantity that is no whole number above 0, or an unknown line
    OverReturn,       // more than was issued and not yet returned
    StockShort,       // a receipt's goods are partly gone: the stock would go below zero
    StockProblem,     // the product's stock row is missing, duplicated, unreadable or would overflow
    Failed,           // the database refused a step
  };
  Kind kind = Kind::Booked;
  QString message;    // what the operator is told; "" when booked
  QString number;     // Booked: the reversal's or return's number
  QString num, name;  // the product concerned, where there is one

  bool Booked() const { return kind == Kind::Booked; }
};

// Who may reverse or return the document (Workspace): "" when he may, else
// what he is told. A reversal of a stock-out needs the issue right, of a
// receipt the receive right, a return the issue right; and an operator of the
// document's storeroom (one who sees every storeroom may act in each).
QString ReversalRefusal(const Rights& rights, const QString& ownStoreroom, const DocumentHeader& header);
QString ReturnRefusal(const Rights& rights, const QString& ownStoreroom, const DocumentHeader& header);
// Whether the listed document can be reversed / returned at all, whoever
// asks: its kind (DocumentKinds) and its state. "" when it can, else why not.
QString ReversalBlocked(const DocumentSummary& summary);
QString ReturnBlocked(const DocumentSummary& summary);

// Reverses the document in one transaction: the lines again with negated
// quantities (a stock-out: only what is not returned yet), red-ink rows in
// the original's ledger, the stock moved back, the reversal document (HC, its
// reason stored) and the original marked. The original's document row and
// then the stock rows (in key order) are locked first, so a second reversal
// waits and is then told it is reversed. Anything but Booked books nothing.
DocumentOutcome ReverseDocument(DbConnection& db, const QString& number, const QString& reason,
                                const BookingStamp& stamp, const QString& account);

// How many pieces of one line of a stock-out came back.
struct ReturnQuantity {
  int lineNo = 0;
  qint64 quantity = 0;  // 0: the line is not returned
};
// Books a return against a stock-out: per line 0 < n <= issued - returned
// (checked again under the document's lock, so two returns at once cannot
// pass the issued quantity together), red-ink issue rows for the same
// project, the stock up, the return document (TK, `reason` trimmed as its
// reason; it may be empty). Anything but Booked books nothing.
DocumentOutcome ReturnGoods(DbConnection& db, const QString& number, const std::vector<ReturnQuantity>& quantities,
                            const BookingStamp& stamp, const QString& account, const QString& reason = QString());

}  // namespace jxc
