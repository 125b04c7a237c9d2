#include "ui/documents/return_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "ui/common/window_geometry.h"

namespace jxc {
namespace {
constexpr int kQuantityColumn = 7;
}  // namespace

ReturnDialog::ReturnDialog(const Document& issue, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("退库"));
  setWindowTitle(QStringLiteral("退库"));
  const DocumentHeader& h = issue.header;
  auto* heading =
      new QLabel(QStringLiteral("出库单: %1    项目: %2    库房: %3").arg(h.number, h.project, h.place), this);
  heading->setObjectName(QStringLiteral("标签_退库抬头"));

  lines_ = new QTableWidget(int(issue.lines.size()), kQuantityColumn + 1, this);
  lines_->setObjectName(QStringLiteral("表格_退库明细"));
  lines_->setHorizontalHeaderLabels({QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("品牌"),
                                     QStringLiteral("型号"), QStringLiteral("单位"), QStringLiteral("出库数量"),
                                     QStringLiteral("已退数量"), QStringLiteral("退回数量")});
  lines_->verticalHeader()->setVisible(false);
  lines_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lines_->setSelectionMode(QAbstractItemView::NoSelection);
  for (int r = 0; r < int(issue.lines.size()); ++r) {
    const DocumentLine& l = issue.lines[size_t(r)];
    const QString cells[] = {
        l.num, l.name, l.brand, l.model, l.unitOfMeasure, QString::number(l.quantity), QString::number(l.returned)};
    for (int c = 0; c < kQuantityColumn; ++c) lines_->setItem(r, c, new QTableWidgetItem(cells[c]));
    auto* box = new QSpinBox(lines_);
    box->setObjectName(QStringLiteral("数字框_退回数量%1").arg(r + 1));
    box->setAccessibleName(QStringLiteral("退回数量"));
    box->setAccessibleDescription(QStringLiteral("%1 %2").arg(l.num, l.name));
    // What is still out; the domain checks it again under the document's lock.
    const qint64 open = std::clamp<qint64>(l.quantity - l.returned, 0, std::numeric_limits<int>::max());
    box->setRange(0, int(open));
    box->setValue(0);
    lines_->setCellWidget(r, kQuantityColumn, box);
    lineNos_.push_back(l.lineNo);
    boxes_.push_back(box);
  }
  lines_->resizeColumnsToContents();
  lines_->horizontalHeader()->setStretchLastSection(true);

  auto* ok = new QPushButton(QStringLiteral("确定"), this);
  ok->setObjectName(QStringLiteral("按钮_确定"));
  auto* cancel = new QPushButton(QStringLiteral("取消"), this);
  cancel->setObjectName(QStringLiteral("按钮_取消"));
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(heading);
  layout->addWidget(lines_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  resize(720, 360);
  CenterOver(this, parent);
}

QSpinBox* ReturnDialog::QuantityBox(int row) const {
  return row >= 0 && row < int(boxes_.size()) ? boxes_[size_t(row)] : nullptr;
}

std::vector<ReturnQuantity> ReturnDialog::Quantities() const {
  std::vector<ReturnQuantity> quantities;
  for (size_t i = 0; i < boxes_.size(); ++i) quantities.push_back({lineNos_[i], boxes_[i]->value()});
  return quantities;
}

}  // namespace jxc
