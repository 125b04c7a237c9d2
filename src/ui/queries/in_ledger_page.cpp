#include "ui/queries/in_ledger_page.h"

namespace jxc {

InLedgerPage::InLedgerPage(MainContext& context, QWidget* parent) : QWidget(parent), ctx_(context) {
  setObjectName(QStringLiteral("入库查询"));
}

}  // namespace jxc
