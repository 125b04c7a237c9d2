#include "ui/stockin/product_picker.h"

#include <QPushButton>

#include "ui/common/result_list.h"
#include "ui/common/window_geometry.h"

namespace jxc {

ProductPickerWindow::ProductPickerWindow(std::vector<StockProduct> products, QWidget* parent)
    : QDialog(parent), products_(std::move(products)) {
  setObjectName(QStringLiteral("ProductPickerWindow"));
  setWindowTitle(QStringLiteral("选择要入库的产品"));
  SetOuterSize(this, QSize(515, 300), true);
  CenterOver(this, parent);

  list_ = Placed(new ResultList(this), "超级列表框1", 5, 12, 499, 203);
  list_->AddColumn(QStringLiteral("产品编号"), 60, Qt::AlignLeft | Qt::AlignVCenter);
  list_->AddColumn(QStringLiteral("产品名称"), 125, Qt::AlignCenter);
  list_->AddColumn(QStringLiteral("品牌"), 80, Qt::AlignCenter);
  list_->AddColumn(QStringLiteral("型号"), 125, Qt::AlignCenter);
  list_->AddColumn(QStringLiteral("单位"), 50, Qt::AlignCenter);
  list_->AddColumn(QStringLiteral("数量"), 50, Qt::AlignCenter);
  QList<QStringList> rows;
  for (const StockProduct& p : products_)
    rows << QStringList{p.num, p.name, p.brand, p.model, p.unitOfMeasure, p.quantity};
  list_->AppendRows(std::move(rows));

  newButton_ = Placed(new QPushButton(QStringLiteral("没有同型号产品,需要新增."), this), "按钮1", 320, 224, 184, 40);

  // Enter anywhere but on the other button presses it: the selected row is
  // taken, never a new product declared by a stray key.
  okButton_ = Placed(new QPushButton(QStringLiteral("确定"), this), "按钮_确定", 228, 224, 84, 40);
  okButton_->setDefault(true);

  // The selected row, not the row under the pointer, is taken over: a
  // double-click below the rows takes the selection, or nothing.
  connect(list_, &ResultList::RowDoubleClicked, this, [this](int) { TakeSelected(); });
  connect(okButton_, &QPushButton::clicked, this, &ProductPickerWindow::TakeSelected);
  connect(newButton_, &QPushButton::clicked, this, [this] {
    choice_ = {ProductChoice::Kind::NewProduct, {}};
    accept();
  });
}

void ProductPickerWindow::TakeSelected() {
  const int row = list_->SelectedRow();
  if (row >= 0 && row < int(products_.size())) choice_ = {ProductChoice::Kind::Taken, products_[size_t(row)]};
  accept();
}

}  // namespace jxc
