/*
 * Runs the stock-in lookup for one storeroom and copies each returned row's text columns into a
 * StockProduct, leaving the quantity unparsed; a failed statement gives nullopt and, when a
 * pointer is passed, the database's error text.
 */
#include "ledger/receipt/receipt_lookup.h"

#include "db/db_access.h"
#include "ledger/receipt/receipt_statements.h"

namespace jxc {

std::optional<std::vector<StockProduct>> FindReceiptProducts(DbConnection& db, const QString& queryName,
                                                             const QString& place, QString* error) {
  RecordSet rs;
  rs.AttachConnection(db);
  if (!rs.OpenStatement(StockInLookupStatement(queryName, place, db.dialect().kind()))) {
    if (error) *error = rs.LastError();
    return std::nullopt;
  }
  std::vector<StockProduct> rows;
  for (int n = 0; n < rs.RecordCount(); ++n, rs.MoveNext()) {
    StockProduct p;
    rs.ReadText(QStringLiteral("num"), p.num);
    rs.ReadText(QStringLiteral("name"), p.name);
    rs.ReadText(QStringLiteral("brand"), p.brand);
    // The table's unit column holds the model and specs holds the unit of measure, so the names
    // cross here.
    rs.ReadText(QStringLiteral("unit"), p.model);
    rs.ReadText(QStringLiteral("specs"), p.unitOfMeasure);
    rs.ReadText(QStringLiteral("quantity"), p.quantity);
    rows.push_back(std::move(p));
  }
  return rows;
}

}  // namespace jxc
