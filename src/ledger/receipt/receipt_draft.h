#pragma once
// Turning the product fields of the stock-in page into an in-list line.
#include <QString>
#include <vector>

#include "ledger/receipt/receipt_statements.h"

namespace jxc {

// The product fields as they stand when the line is added.
struct ReceiptDraft {
  QString num, name, brand, model, unitOfMeasure;  // as typed
  QString quantity;   // as typed: the whole text must be a whole number (full-width digits fold)
  QString stockText;  // the stock figure of the product taken from the lookup
  QString place;      // the storeroom of the lookup
  bool newProduct = false;
};

enum class DraftRefusal {
  None,
  BadQuantity,     // not 1 … kMaxQuantity, or stock + quantity beyond kMaxQuantity
  AlreadyListed,   // the in-list already holds the product
  NoStoreroom,     // no lookup chose a storeroom
  BadStockFigure,  // the stock row's figure is not a whole number in range
};

struct DraftCheck {
  DraftRefusal refusal = DraftRefusal::None;
  ReceiptLine line;  // the line to add when nothing is refused (fields trimmed)
};

// The checks of "确定", in the page's order.
DraftCheck CheckReceiptDraft(const ReceiptDraft& draft, const std::vector<ReceiptLine>& listed);

}  // namespace jxc
