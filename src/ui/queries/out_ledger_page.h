#pragma once
#include "ui/queries/ledger_query_page.h"

namespace jxc {

// Page "出库查询": the issue ledger (chu_ku).
class OutLedgerPage : public LedgerQueryPage {
 public:
  explicit OutLedgerPage(MainContext& context, QWidget* parent = nullptr)
      : LedgerQueryPage(context, LedgerBook::Issue, parent) {}
};

}  // namespace jxc
