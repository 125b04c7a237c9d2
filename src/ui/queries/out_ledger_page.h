#pragma once
#include <QWidget>

#include "ui/common/main_context.h"
#include "ui/queries/ledger_query.h"

namespace jxc {

// Page "出库查询" of MainWindow: the issue ledger (chu_ku) of one storeroom by
// product name, product number, project or date range, with its total.
class OutLedgerPage : public QWidget {
  Q_OBJECT
 public:
  OutLedgerPage(MainContext& context, QWidget* parent = nullptr);

  // "查询" after the total was emptied.
  void RunOutLedgerQuery();

 private:
  MainContext& ctx_;
  LedgerControls controls_;
};

}  // namespace jxc
