#pragma once
#include <QWidget>

#include "ui/common/main_context.h"
#include "ui/queries/ledger_query.h"

namespace jxc {

// Page "入库查询" of MainWindow: the receipt ledger (ru_ku) of one storeroom by
// product name, product number or date range, with its total.
class InLedgerPage : public QWidget {
  Q_OBJECT
 public:
  InLedgerPage(MainContext& context, QWidget* parent = nullptr);

  // "查询" after the total was emptied.
  void RunInLedgerQuery();

 private:
  MainContext& ctx_;
  LedgerControls controls_;
};

}  // namespace jxc
