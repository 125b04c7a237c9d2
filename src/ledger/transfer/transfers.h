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
// the target again. No table beyond the documents' is needed. A transfer is
// not reversed: the reversal refuses its document (a transfer back is a
// transfer of its own).
#include <QString>
#include <QStringList>
#include <QtGlobal>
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
// stockBefore (as a stock-out), the issue row is written, the target's stock
// row is raised (created for a product new there, under the declaration lock
// a stock-in takes) and the receipt row is written; then the document. Every
// lock is taken first, in key order over both storerooms. The rights are the
// caller's (Workspace). Anything but Booked leaves the database as it was.
TransferOutcome BookTransfer(DbConnection& db, const QString& source, const QString& target,
                             const std::vector<TransferLine>& lines, const BookingStamp& stamp, const QString& account);

// The transfer sheet's rows from a stored transfer document: 序号, 商品编号,
// 商品名称, 品牌, 型号, 单位, 数量.
QList<QStringList> TransferSheetRows(const Document& document);

}  // namespace jxc
