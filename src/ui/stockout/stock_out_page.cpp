#include "ui/stockout/stock_out_page.h"

namespace jxc {

StockOutPage::StockOutPage(MainContext& context, QWidget* parent) : QWidget(parent), ctx_(context) {
  setObjectName(QStringLiteral("产品出库"));
}

}  // namespace jxc
