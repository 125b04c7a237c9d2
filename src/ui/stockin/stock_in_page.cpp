#include "ui/stockin/stock_in_page.h"

namespace jxc {

StockInPage::StockInPage(MainContext& context, QWidget* parent) : QWidget(parent), ctx_(context) {
  setObjectName(QStringLiteral("采购入库"));
}

}  // namespace jxc
