#pragma once
#include "ui/queries/ledger_query_page.h"

namespace jxc {

// Page "入库查询": the receipt ledger (ru_ku).
class InLedgerPage : public LedgerQueryPage {
 public:
  explicit InLedgerPage(MainContext& context, QWidget* parent = nullptr)
      : LedgerQueryPage(context, LedgerBook::Receipt, parent) {}
};

}  // namespace jxc
