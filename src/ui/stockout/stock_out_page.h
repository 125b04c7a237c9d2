#pragma once
#include <QWidget>

#include "ui/common/main_context.h"

namespace jxc {

// Page "产品出库" of MainWindow.
class StockOutPage : public QWidget {
  Q_OBJECT
 public:
  StockOutPage(MainContext& context, QWidget* parent = nullptr);

 private:
  MainContext& ctx_;
};

}  // namespace jxc
