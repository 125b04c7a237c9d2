#pragma once
#include <QWidget>

#include "ui/common/main_context.h"

namespace jxc {

// Page "采购入库" of MainWindow.
class StockInPage : public QWidget {
  Q_OBJECT
 public:
  StockInPage(MainContext& context, QWidget* parent = nullptr);

 private:
  MainContext& ctx_;
};

}  // namespace jxc
