#pragma once
// Stock-out booking: the lines of an out-list and the one transaction that
// books them.
#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

#include "ledger/posting/booking_clock.h"

namespace jxc {

class DbConnection;

// One out-list line: the product as the stock search showed it, the quantity
// issued and the stock figure that quantity was checked against.
struct IssueLine {
  QString num, name, brand, model, unitOfMeasure;
  qint64 quantity = 0;
  qint64 stockBefore = 0;  // the stored figure the booking expects to find
  QString place;           // the storeroom the goods leave
  QString project;         // the ledger's "log" column
  QString remark;          // shown under 备注 (the searched row's 库房位置)
  qint64 StockAfter() const { return stockBefore - quantity; }
};

// What a typed quantity does against the stock figure of its row.
enum class QuantityCheck {
  Ignored,          // zero or less: nothing is added, nothing said
  UnreadableStock,  // the stored stock is no whole number in range
  AboveStock,       // more than the stock, or outside the quantity range
  Accepted,
  NotAWholeNumber,  // the typed text is not entirely a whole number ("1e3", "12abc", "1.5")
};
QuantityCheck CheckIssueQuantity(qint64 typed, const std::optional<qint64>& stock);
// The quantity as the operator typed it: blank is Ignored (nothing typed), a
// text that is not entirely a whole number is refused before it reaches the list.
QuantityCheck CheckIssueQuantity(const QString& typed, const std::optional<qint64>& stock);

struct IssueOutcome {
  enum class Kind {
    Booked,
    Refused,          // a line's figures are outside the quantity range; nothing was sent
    Conflict,         // the product's stock row changed or is gone
    DuplicateStock,   // the storeroom holds several stock rows of the product (made by an older client)
    UnreadableStock,  // the product's stored stock is no whole number in range
    Failed,           // the database refused a step
    NotPermitted,     // the operator may not issue goods (error: what he is told); nothing was sent
  };
  // Where a failure happened.
  enum class Step { None, Begin, Stock, Ledger, Commit };

  Kind kind = Kind::Booked;
  Step step = Step::None;
  QString num, name;  // the product concerned; empty for Begin and Commit
  QString stockText;  // UnreadableStock: the stored text
  QString error;      // Failed: the database's message
  // Booked: the stock-out's document ("CK20240305-0007"); "" where the
  // database has no document tables yet.
  QString documentNumber;

  bool Booked() const { return kind == Kind::Booked; }
};

// Books every line in one transaction: per line the stock row is set to
// stockBefore - quantity only while it still holds stockBefore (exactly one
// row must change), then the ledger row is written, stamped with
// stamp.ledgerText. The stock rows are locked first, in key order (see
// LockInKeyOrder). The stock-out's document (see documents.h), of operator
// `account`, is written in the same transaction; a failure to write it is
// told as a failure to commit. Anything but Booked leaves the database as it
// was.
IssueOutcome BookIssue(DbConnection& db, const std::vector<IssueLine>& lines, const BookingStamp& stamp,
                       const QString& account = QString());

}  // namespace jxc
