#pragma once
// Process-wide stock-in values that nothing reads: the stock-in page keeps its
// lookup, its new-product mark and its lines itself. Only the program start
// still resets them.
#include <QString>

namespace jxc {

// The text StockInStatusMark holds while the fields describe a new product.
inline const QString kNewProductMark = QStringLiteral("没有");

struct StockInState {
  QString StockInQueryName;   // a lookup's name, trimmed
  QString StockInStatusMark;  // "" (a product from stock) or kNewProductMark
};

// The one instance of the process (released at exit).
StockInState& stockInState();

}  // namespace jxc
