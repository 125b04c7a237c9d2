#include "ui/stockin/product_picker.h"

#include <QPushButton>

#include "ui/common/result_list.h"
#include "ui/common/statement_error.h"
#include "ui/common/window_geometry.h"
#include "ui/stockin/stock_in_state.h"
#include "ledger/receipt_statements.h"

namespace jxc {

ProductPickerWindow::ProductPickerWindow(const QString& place, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("ProductPickerWindow"));
  setWindowTitle(QStringLiteral("选择要入库的产品"));
  SetOuterSize(this, QSize(515, 300), true);
  move(50, 50);

  list_ = new ResultList(this);
  list_->setObjectName(QStringLiteral("超级列表框1"));
  list_->setGeometry(5, 12, 499, 203);
  list_->AddColumn(QStringLiteral("产品编号"), 60, Qt::AlignLeft | Qt::AlignVCenter);
  list_->AddColumn(QStringLiteral("产品名称"), 125, Qt::AlignCenter);
  list_->AddColumn(QStringLiteral("品牌"), 80, Qt::AlignCenter);
  list_->AddColumn(QStringLiteral("型号"), 125, Qt::AlignCenter);
  list_->AddColumn(QStringLiteral("单位"), 50, Qt::AlignCenter);
  list_->AddColumn(QStringLiteral("数量"), 50, Qt::AlignCenter);

  newButton_ = new QPushButton(QStringLiteral("没有同型号产品,需要新增."), this);
  newButton_->setObjectName(QStringLiteral("按钮1"));
  newButton_->setGeometry(320, 224, 184, 40);

  // The selected row, not the row under the pointer, is taken over: a
  // double-click below the rows still takes the selection (or nothing).
  connect(list_, &ResultList::RowDoubleClicked, this, [this](int) {
    const int row = list_->SelectedRow();
    QStringList cells;
    for (int c = 0; c < 6; ++c) cells << list_->Cell(row, c);
    Q_EMIT ProductTaken(cells);
    accept();
  });
  connect(newButton_, &QPushButton::clicked, this, [this] {
    Q_EMIT NewProductDeclared();
    accept();
  });

  db_.ConnectDefault();
  rs_.AttachConnection(db_);
  Fill(place);
}

ProductPickerWindow::~ProductPickerWindow() {
  db_.Close();
  rs_.Close();
}

void ProductPickerWindow::Fill(const QString& place) {
  if (!rs_.OpenStatement(StockInLookupStatement(stockInState().StockInQueryName, place)))
    ReportStatementError(parentWidget() ? parentWidget() : this, rs_.LastError());
  QList<QStringList> rows;
  for (int n = 1; n <= rs_.RecordCount(); ++n) {
    QStringList cells;
    for (const char* column : {"num", "name", "brand", "unit", "specs", "quantity"}) {
      QString value;
      rs_.ReadText(QString::fromLatin1(column), value);
      cells << value;
    }
    rows << cells;
    rs_.MoveNext();
  }
  list_->AppendRows(std::move(rows));
  rs_.Close();
}

}  // namespace jxc
