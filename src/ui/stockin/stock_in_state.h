#pragma once
// Process-wide values of the stock-in page: what the last lookup searched for
// and whether the product fields describe a product still to be created.
#include <QString>

namespace jxc {

// The text StockInStatusMark holds while the fields describe a new product.
inline const QString kNewProductMark = QStringLiteral("没有");

struct StockInState {
  QString StockInQueryName;   // the last lookup's name, trimmed; the picker's query reads it
  QString StockInStatusMark;  // "" (a product from stock) or kNewProductMark
};

// The one instance of the process (released at exit).
StockInState& stockInState();

}  // namespace jxc
