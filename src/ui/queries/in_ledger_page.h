#pragma once
#include <QWidget>

#include "ui/common/main_context.h"

namespace jxc {

// Page "入库查询" of MainWindow.
class InLedgerPage : public QWidget {
  Q_OBJECT
 public:
  InLedgerPage(MainContext& context, QWidget* parent = nullptr);

 private:
  MainContext& ctx_;
};

}  // namespace jxc
