#pragma once
// Booking a stock receipt: every in-list line in one transaction, or nothing.
#include <QString>
#include <vector>

#include "ledger/posting/booking_clock.h"
#include "ledger/receipt/receipt_statements.h"

namespace jxc {

class DbConnection;

struct ReceiptOutcome {
  enum class Kind {
    Booked,
    // A quantity, a stock figure or the stock a line would leave lies outside
    // the quantity range; nothing was sent.
    QuantityOutOfRange,
    // The line has no storeroom; nothing was sent.
    NoStoreroom,
    // The stock row of the line no longer holds the figure of the lookup (or
    // is gone): another client booked meanwhile.
    StockChanged,
    // The new product of the line already has a stock row in its storeroom
    // (found before the insert, or created by another client at the same time).
    AlreadyInStock,
    // The stock row holds a figure that is not a whole number in range (in
    // `error`): it cannot be written over exactly.
    BadStockFigure,
    // The storeroom holds more than one stock row of the line's product (an
    // older client made them): writing them all would count the receipt twice,
    // picking one would hide the others.
    DuplicateStock,
    BeginFailed,      // the transaction could not be started
    StatementFailed,  // a statement of the line failed
    CommitFailed,     // the database did not accept the commit
    // The operator may not receive goods (error: what he is told); nothing was sent.
    NotPermitted,
    // The code a new product of the line was declared with cannot be its code
    // (error: why, in Chinese: taken by another product meanwhile, too long…);
    // nothing was booked.
    CodeRefused,
  };
  Kind kind = Kind::Booked;
  int line = -1;  // index of the line concerned, -1 when none
  QString error;  // the database's error text for the failures; the stored figure for BadStockFigure
  // Booked: the receipt's document ("RK20240305-0003"); "" where the database
  // has no document tables yet.
  QString documentNumber;
  // Booked: what was left undone, for the operator ("" none): the declared
  // codes where the database has no code table yet.
  QString note;

  bool Booked() const { return kind == Kind::Booked; }
};

// Books the lines with the stamp's ledger time. A new product gets its stock
// row (after checking that none exists), a product from stock has its row set
// to stockBefore + quantity where the row still holds stockBefore; each line
// gets its receipt ledger row. The locks are taken first, in key order (see
// LockInKeyOrder). The receipt's document (see documents.h), of operator
// `account`, is written in the same transaction; a failure to write it is
// told as CommitFailed. `codes` (by line, "" none; may be shorter) are the
// codes new products were declared with while scanning: each is given to its
// line's product in the same transaction, so a receipt is never booked
// without its codes nor a code stored without its receipt (CodeRefused).
// Any refusal or failure rolls everything back.
ReceiptOutcome BookReceipt(DbConnection& db, const std::vector<ReceiptLine>& lines, const BookingStamp& stamp,
                           const QString& account = QString(), const std::vector<QString>& codes = {});

}  // namespace jxc
