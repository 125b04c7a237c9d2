#pragma once
// The statements of a stock receipt. Every value is bound; the texts keep
// their historic clauses, order and spacing.
#include <QString>
#include <QtGlobal>
#include <optional>

#include "db/db_access.h"

namespace jxc {

// One in-list line as it is booked: the five product columns (unit holds the
// model, specs the unit of measure), the quantity received and the storeroom.
struct ReceiptLine {
  QString num, name, brand, model, unitOfMeasure;
  qint64 quantity = 0;
  QString place;
  // A product with no stock row yet: the booking creates it.
  bool newProduct = false;
  // The stock figure the lookup showed; nullopt for a row without a quantity
  // (and for a new product). The booking only writes over this very figure.
  std::optional<qint64> stockBefore;

  bool operator==(const ReceiptLine&) const = default;
};

// Stock rows of the storeroom whose name contains the text.
SqlStatement StockInLookupStatement(const QString& queryName, const QString& place,
                                    Dialect::Kind engine = Dialect::Kind::SqlServer);

// A new product's stock row, stamped with the booking time.
SqlStatement NewStockRowStatement(const ReceiptLine& line, const QString& time);

// Sets an existing stock row to its new absolute figure, but only while the
// stored quantity still equals the line's stockBefore (nullopt: a row without
// a quantity), so that a change booked meanwhile by another client is never
// overwritten: such an update changes no row.
SqlStatement StockUpdateStatement(const ReceiptLine& line, qint64 newQuantity, const QString& time);

// The stock rows of one product in one storeroom (a new product must have none).
SqlStatement ExistingStockStatement(const ReceiptLine& line);

// The receipt ledger row.
SqlStatement ReceiptLedgerStatement(const ReceiptLine& line, const QString& time);

}  // namespace jxc
