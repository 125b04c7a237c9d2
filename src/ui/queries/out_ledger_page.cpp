#include "ui/queries/out_ledger_page.h"

namespace jxc {

OutLedgerPage::OutLedgerPage(MainContext& context, QWidget* parent) : QWidget(parent), ctx_(context) {
  setObjectName(QStringLiteral("出库查询"));
}

}  // namespace jxc
