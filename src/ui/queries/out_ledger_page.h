#pragma once
#include <QWidget>

#include "ui/common/main_context.h"

namespace jxc {

// Page "出库查询" of MainWindow.
class OutLedgerPage : public QWidget {
  Q_OBJECT
 public:
  OutLedgerPage(MainContext& context, QWidget* parent = nullptr);

 private:
  MainContext& ctx_;
};

}  // namespace jxc
