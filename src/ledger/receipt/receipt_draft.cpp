#include "ledger/receipt/receipt_draft.h"

#include <algorithm>

#include "core/text_rules.h"
#include "ledger/posting/quantity.h"

namespace jxc {
namespace {

// Each of the three searches stands alone: the hits need not share a line.
// The typed texts are compared untrimmed, byte for byte.
bool Listed(const ReceiptDraft& d, const std::vector<ReceiptLine>& listed) {
  auto any = [&](auto matches) { return std::any_of(listed.begin(), listed.end(), matches); };
  return any([&](const ReceiptLine& l) { return l.num == d.num; }) &&
         any([&](const ReceiptLine& l) { return l.name == d.name; }) &&
         any([&](const ReceiptLine& l) { return l.model == d.model; });
}

}  // namespace

DraftCheck CheckReceiptDraft(const ReceiptDraft& draft, const std::vector<ReceiptLine>& listed) {
  DraftCheck check;
  // The whole text must be the number: "1e3" is not 1, "12abc" is not 12.
  const qint64 quantity = WholeNumber(draft.quantity).value_or(0);
  if (quantity < 1 || !QuantityInRange(quantity)) {
    check.refusal = DraftRefusal::BadQuantity;
    return check;
  }
  if (Listed(draft, listed)) {
    check.refusal = DraftRefusal::AlreadyListed;
    return check;
  }
  // A line without a storeroom could not be booked anywhere.
  if (draft.place.isEmpty()) {
    check.refusal = DraftRefusal::NoStoreroom;
    return check;
  }
  ReceiptLine& line = check.line;
  line = {Trim(draft.num), Trim(draft.name), Trim(draft.brand), Trim(draft.model), Trim(draft.unitOfMeasure),
          quantity,        draft.place,      draft.newProduct,  std::nullopt};
  if (!draft.newProduct && !Trim(draft.stockText).isEmpty()) {
    // A figure the booking could not write over exactly (a fraction, a
    // negative or oversized number, text) is named now, not later taken for
    // another client's change.
    line.stockBefore = StrictQuantity(draft.stockText);
    if (!line.stockBefore) {
      check.refusal = DraftRefusal::BadStockFigure;
      return check;
    }
  }
  if (line.stockBefore.value_or(0) > kMaxQuantity - quantity) check.refusal = DraftRefusal::BadQuantity;
  return check;
}

}  // namespace jxc
