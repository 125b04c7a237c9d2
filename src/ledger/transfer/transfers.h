#pragma once
// Transfers (库存调拨) between storerooms: goods leave one storeroom and
// arrive in another in one transaction, booked as the ledgers already know
// it: an issue row in the source storeroom (its log "调拨至<target>") and a
// receipt row in the target storeroom, written exactly as a stock-out and a
// stock-in write them, so older clients read both without knowing transfers.
//
// The transfer's document (调拨单, DB) is kept in the document tables: its
// storeroom (place) is the source, its project, like each line's project,
// is the issue rows' log "调拨至<target>", from which TransferTarget reads
// the target again. A transfer is not reversed: the reversal refuses its
// document (a transfer back is a transfer of its own).
//
// With the transit table (diaobo_zt, step "upgrade-transfers") a transfer
// travels: BookTransfer only dispatches (the source's stock goes down, its
// issue rows "调拨至<target>" are written, the DB document and one transit row
// per line with the quantity sent); the goods are then in transit, in nobody's
// stock. The target receives (签收, ReceiveTransfer): receipt rows into the
// target and its own document (DR, ref_no the transfer); the source may take
// back (退回, TakeBackTransfer) what is still in transit: red-ink issue rows
// in the source and its own document (DT, ref_no the transfer). A transfer is
// closed when nothing of it is in transit. A DB document without transit rows
// was booked in one step (before the table, or by an earlier release) and is
// closed. Without the table BookTransfer books in one step as before.
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>
#include <vector>

#include "ledger/documents/documents.h"
#include "ledger/posting/booking_clock.h"

namespace jxc {

class DbConnection;

// One line of a transfer: the product as the source's stock search showed
// it, the quantity moved and the source's stock figure it was checked
// against.
struct TransferLine {
  QString num, name, brand, model, unitOfMeasure;  // the ledger's num, name, brand, unit, specs
  qint64 quantity = 0;
  qint64 stockBefore = 0;  // the source's stored figure the booking expects to find
};

struct TransferOutcome {
  enum class Kind {
    Booked,
    NotPermitted,     // the operator may not issue goods, or not from that storeroom; nothing was sent
    NoLines,          // nothing to transfer
    NoSource,         // no source storeroom was chosen
    SameStoreroom,    // the target is the source
    UnknownTarget,    // the target is no storeroom of any account (or none was chosen)
    Refused,          // a quantity outside the range or above the stock checked; nothing was written
    Conflict,         // the source's stock row changed since the search, or is gone
    DuplicateStock,   // a storeroom holds several stock rows of the product
    UnreadableStock,  // a stored stock figure is no whole number in range
    Overflow,         // the target's stock would pass the quantity range
    Failed,           // the database refused a step
  };
  Kind kind = Kind::Booked;
  QString message;    // what the operator is told, as it is; "" when booked
  QString num, name;  // the product concerned, where there is one
  QString number;     // Booked: the document's number ("DB20240305-0001"); "" without document tables
  bool Booked() const { return kind == Kind::Booked; }
};

// The issue rows' log of a transfer to `target`.
QString TransferLog(const QString& target);
// The target storeroom of a transfer document ("" for any other document).
QString TransferTarget(const DocumentHeader& header);

// Books the transfer of `lines` from `source` to `target` in one
// transaction, stamped `stamp`, as operator `account`. Per line the source's
// stock row is set to stockBefore - quantity only while it still holds
// stockBefore (as a stock-out) and the issue row is written; then the
// document. With the transit table that is the dispatch: the transit rows
// are written with the document, and the goods arrive by ReceiveTransfer.
// Without it the target's stock row is raised as well (created for a product
// new there, under the declaration lock a stock-in takes) and the receipt
// row is written: one step. Every lock is taken first, in key order over
// both storerooms. The rights are the caller's (Workspace). Anything but
// Booked leaves the database as it was.
TransferOutcome BookTransfer(DbConnection& db, const QString& source, const QString& target,
                             const std::vector<TransferLine>& lines, const BookingStamp& stamp, const QString& account);

// --- two-step transfers ---------------------------------------------------------

// Whether the database has the transit table: TransitAvailable (documents.h).

// One line of a transfer as it travels.
struct TransitLine {
  int lineNo = 0;  // the DB document's line
  QString num, name, brand, model, unitOfMeasure;
  qint64 sent = 0, received = 0, takenBack = 0;
  qint64 InTransit() const { return sent - received - takenBack; }
};

struct TransferState {
  enum class Status { Ok, NoTransit /* table missing */, NotFound, NotATransfer, Failed };
  Status status = Status::Failed;
  QString error;  // what the operator is told when not Ok
  QString number, source, target, time, account;
  bool twoStep = false;            // false: booked in one step, received at once (closed)
  std::vector<TransitLine> lines;  // empty when !twoStep
  qint64 InTransit() const;        // over the lines
  bool Closed() const;             // nothing in transit
};

// The transfer and what of it is in transit.
TransferState ReadTransfer(DbConnection& db, const QString& number);

// How many transfers to `target` have something in transit (0 without the
// table); every storeroom's with `target` "". nullopt with `error` set when
// the statement failed.
std::optional<int> PendingTransferCount(DbConnection& db, const QString& target, QString* error);

// Per line of the DB document, how much arrives / goes back (0: the line is not part of it).
struct TransitQuantity {
  int lineNo = 0;
  qint64 quantity = 0;
};

struct TransitOutcome {
  enum class Kind {
    Booked,
    NoTransit,         // the database has no transit table
    NotFound,          // no such document
    NotATransfer,      // the document is no transfer
    NotPermitted,      // the operator may not (Workspace); nothing was booked
    NothingInTransit,  // closed, or booked in one step
    BadQuantity,       // not whole > 0, a line twice, an unknown line, none at all
    OverTransit,       // more than in transit (also: another client was first)
    StockProblem,      // the stock row is duplicated, unreadable or would overflow
    Failed,            // the database refused a step
  };
  Kind kind = Kind::Booked;
  QString message;    // what the operator is told; "" when booked
  QString number;     // Booked: DR… or DT…
  QString num, name;  // the product concerned, where there is one
  bool Booked() const { return kind == Kind::Booked; }
};

// Under the DB document's row lock (a second receiver or a take-back at the
// same moment waits, then finds what is left): each quantity <= in transit,
// receipt rows into the target (its stock row raised, created for a product
// new there), the DR document (place target, project "调拨自<source>",
// ref_no the transfer, ref_line the line), the transit rows' received raised.
// Anything but Booked books nothing. The rights are the caller's.
TransitOutcome ReceiveTransfer(DbConnection& db, const QString& number, const std::vector<TransitQuantity>& quantities,
                               const BookingStamp& stamp, const QString& account);
// The same for taking back into the source: red-ink issue rows (log
// "调拨至<target>", quantity negative), the DT document, taken_back raised.
TransitOutcome TakeBackTransfer(DbConnection& db, const QString& number, const std::vector<TransitQuantity>& quantities,
                                const BookingStamp& stamp, const QString& account);

// The project of a receipt document: "调拨自<source>".
QString TransferReceiptProject(const QString& source);

// The statements (one line each in the T-SQL catalogue).
SqlStatement TransitRowsStatement(const QString& number);
SqlStatement InsertTransitRowsStatement(const QString& number, const QString& source, const QString& target,
                                        const std::vector<DocumentLine>& lines, size_t first);
inline constexpr size_t kTransitRowsPerInsert = 200;  // 7 values each
// Raises `column` (received or taken_back) only while that much is in transit.
SqlStatement AddTransitStatement(bool receipt, const QString& number, int lineNo, qint64 quantity);
SqlStatement PendingTransfersStatement(const QString& target);

// The transfer sheet's rows from a stored transfer document: 序号, 商品编号,
// 商品名称, 品牌, 型号, 单位, 数量.
QList<QStringList> TransferSheetRows(const Document& document);

}  // namespace jxc
