#pragma once
// The stock-in lookup: the stock rows a product may be received onto.
#include <QString>
#include <optional>
#include <vector>

namespace jxc {

class DbConnection;

// One stock row as the lookup shows it (unit holds the model, specs the unit
// of measure); the quantity as the database gives it, checked only once the
// row is taken.
struct StockProduct {
  QString num, name, brand, model, unitOfMeasure;
  QString quantity;

  bool operator==(const StockProduct&) const = default;
};

// The stock rows of `place` whose name contains `queryName`, in the
// database's order; nullopt when the query failed (error set).
std::optional<std::vector<StockProduct>> FindReceiptProducts(DbConnection& db, const QString& queryName,
                                                             const QString& place, QString* error);

}  // namespace jxc
