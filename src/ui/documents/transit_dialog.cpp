#include "ui/documents/transit_dialog.h"

#include <QBrush>
#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <limits>

#include "ui/common/window_geometry.h"

namespace jxc {
namespace {
constexpr int kInTransitColumn = 8;
constexpr int kQuantityColumn = 9;
constexpr int kNoteColumn = 10;

// A quantity box that tells when a figure above its maximum was typed: the
// keystroke is still refused, but the line then says how much may go instead
// of the box silently ignoring it.
class LimitedBox : public QSpinBox {
 public:
  using QSpinBox::QSpinBox;
  std::function<void()> overLimit;

  QValidator::State validate(QString& input, int& pos) const override {
    const QValidator::State state = QSpinBox::validate(input, pos);
    if (state == QValidator::Invalid && overLimit) {
      bool number = false;
      const qint64 typed = input.trimmed().toLongLong(&number);
      if (number && typed > maximum()) overLimit();
    }
    return state;
  }
};

}  // namespace

TransitDialog::TransitDialog(const TransferState& transfer, Mode mode, QWidget* parent) : QDialog(parent), mode_(mode) {
  const bool receive = mode == Mode::Receive;
  const QString action = receive ? QStringLiteral("签收") : QStringLiteral("退回");
  setObjectName(receive ? QStringLiteral("调拨签收") : QStringLiteral("调拨退回"));
  setWindowTitle(action);
  auto* heading = new QLabel(QStringLiteral("调拨单: %1    调出库房: %2    调入库房: %3")
                                 .arg(transfer.number, transfer.source, transfer.target),
                             this);
  heading->setObjectName(QStringLiteral("标签_在途抬头"));

  lines_ = new QTableWidget(int(transfer.lines.size()), kNoteColumn + 1, this);
  lines_->setObjectName(QStringLiteral("表格_在途明细"));
  lines_->setAccessibleName(QStringLiteral("在途明细"));
  lines_->setHorizontalHeaderLabels({QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("品牌"),
                                     QStringLiteral("型号"), QStringLiteral("单位"), QStringLiteral("发出"),
                                     QStringLiteral("已签收"), QStringLiteral("已退回"), QStringLiteral("在途"),
                                     QStringLiteral("本次") + action, QStringLiteral("提示")});
  lines_->verticalHeader()->setVisible(false);
  lines_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lines_->setSelectionMode(QAbstractItemView::NoSelection);
  // Tab goes from one quantity box to the next instead of walking the cells.
  lines_->setTabKeyNavigation(false);
  lines_->setFocusPolicy(Qt::NoFocus);
  for (int r = 0; r < int(transfer.lines.size()); ++r) {
    const TransitLine& l = transfer.lines[size_t(r)];
    const qint64 inTransit = std::max<qint64>(0, l.InTransit());
    const QString cells[] = {l.num,
                             l.name,
                             l.brand,
                             l.model,
                             l.unitOfMeasure,
                             QString::number(l.sent),
                             QString::number(l.received),
                             QString::number(l.takenBack),
                             QString::number(inTransit)};
    for (int c = 0; c <= kInTransitColumn; ++c) lines_->setItem(r, c, new QTableWidgetItem(cells[c]));
    auto* box = new LimitedBox(lines_);
    box->setObjectName(QStringLiteral("数字框_本次%1%2").arg(action).arg(r + 1));
    box->setAccessibleName(QStringLiteral("本次") + action);
    box->setAccessibleDescription(QStringLiteral("%1 %2").arg(l.num, l.name));
    // What is in transit; the domain checks it again under the transfer's lock.
    const int open = int(std::min<qint64>(inTransit, std::numeric_limits<int>::max()));
    box->setRange(0, open);
    // The receiver signs for what arrived, as a rule all that was sent. A
    // take-back names what goes back (lost, refused, sent by mistake): it
    // starts at nothing, so that one Enter never pulls back goods the target
    // is about to sign for.
    box->setValue(receive ? open : 0);
    lines_->setCellWidget(r, kQuantityColumn, box);
    auto* note = new QTableWidgetItem;
    note->setForeground(QBrush(QColor(0xcc, 0, 0)));
    lines_->setItem(r, kNoteColumn, note);
    const QString limit =
        open > 0 ? QStringLiteral("最多还能%1 %2.").arg(action).arg(open) : QStringLiteral("已无在途.");
    box->overLimit = [note, limit] { note->setText(limit); };
    connect(box, &QSpinBox::valueChanged, lines_, [note] { note->setText(QString()); });
    lineNos_.push_back(l.lineNo);
    boxes_.push_back(box);
  }
  lines_->resizeColumnsToContents();
  // Room for a figure of several digits beside the box's arrows.
  lines_->setColumnWidth(kQuantityColumn, std::max(lines_->columnWidth(kQuantityColumn), 80));
  lines_->horizontalHeader()->setStretchLastSection(true);

  auto* ok = new QPushButton(QStringLiteral("确定"), this);
  ok->setObjectName(QStringLiteral("按钮_确定"));
  ok->setDefault(true);  // Enter in a quantity box confirms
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
  resize(820, 360);
  CenterOver(this, parent);
  // The first quantity takes the keys.
  if (!boxes_.empty()) {
    boxes_.front()->setFocus(Qt::TabFocusReason);
    boxes_.front()->selectAll();
  }
}

QSpinBox* TransitDialog::QuantityBox(int row) const {
  return row >= 0 && row < int(boxes_.size()) ? boxes_[size_t(row)] : nullptr;
}

QString TransitDialog::LineNote(int row) const {
  const QTableWidgetItem* note = lines_->item(row, kNoteColumn);
  return note ? note->text() : QString();
}

std::vector<TransitQuantity> TransitDialog::Quantities() const {
  std::vector<TransitQuantity> quantities;
  for (size_t i = 0; i < boxes_.size(); ++i)
    if (boxes_[i]->value() > 0) quantities.push_back({lineNos_[i], boxes_[i]->value()});
  return quantities;
}

}  // namespace jxc
