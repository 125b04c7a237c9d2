#pragma once
// The statement texts of the stock-in page. Every value goes through Quote().
#include <QString>

namespace jxc {

// One product line as it is booked: the five product columns (unit holds the
// model, specs the unit of measure), the quantity and the storeroom.
struct StockInLine {
  QString num, name, brand, model, unitOfMeasure;
  QString quantity;  // decimal text of the quantity received
  QString place;
};

// Stock rows of the storeroom whose name contains the text.
QString StockInLookupStatement(const QString& queryName, const QString& place);

// A new product's stock row, stamped with the booking time.
QString NewStockRowStatement(const StockInLine& line, const QString& time);

// Sets an existing stock row to its new absolute figure, but only while the
// stored quantity still equals the lookup's snapshot (empty: a row without a
// quantity), so that a change booked meanwhile by another client is never
// overwritten: such an update changes no row.
QString StockUpdateStatement(const StockInLine& line, const QString& newQuantity,
                             const QString& time, const QString& snapshot);

// The stock rows of one product in one storeroom (a new product must have none).
QString ExistingStockStatement(const StockInLine& line);

// The receipt ledger row.
QString ReceiptLedgerStatement(const StockInLine& line, const QString& time);

}  // namespace jxc
