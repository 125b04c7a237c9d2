/*
 * Builds the 退库 dialog for an issue document: one table row per line with its read-only figures, a
 * LimitedBox capped at what is still out, and a red note cell that explains a refused figure.
 * Quantities pairs each box's value with the line number stored in the same order, and Reason
 * gives the trimmed reason; the caller reads both once the dialog is accepted.
 */
#include "ui/documents/return_dialog.h"

#include <QBrush>
#include <QColor>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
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
// Columns 0 to 6 hold text items, so the table has kNoteColumn + 1 = 9 columns.
constexpr int kQuantityColumn = 7;
constexpr int kNoteColumn = 8;

// A quantity box that tells when a figure above its maximum was typed: the
// keystroke is still refused, but the line then says how much may come back
// instead of the box silently ignoring it.
class LimitedBox : public QSpinBox {
 public:
  using QSpinBox::QSpinBox;
  std::function<void()> overLimit;

  // Validation stays QSpinBox's own; only an Invalid input that parses as a whole number above
  // maximum() calls overLimit, e.g. a refused 12 against a maximum of 5, so letters never raise
  // the note.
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

// Zero or less means the line has come back whole.
QString LimitText(qint64 open) {
  return open > 0 ? QStringLiteral("最多还能退库 %1.").arg(open) : QStringLiteral("已全部退库.");
}
}  // namespace

ReturnDialog::ReturnDialog(const Document& issue, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("退库"));
  setWindowTitle(QStringLiteral("退库"));
  const DocumentHeader& h = issue.header;
  auto* heading =
      new QLabel(QStringLiteral("出库单: %1    项目: %2    库房: %3").arg(h.number, h.project, h.place), this);
  heading->setObjectName(QStringLiteral("标签_退库抬头"));

  lines_ = new QTableWidget(int(issue.lines.size()), kNoteColumn + 1, this);
  lines_->setObjectName(QStringLiteral("表格_退库明细"));
  lines_->setHorizontalHeaderLabels({QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("品牌"),
                                     QStringLiteral("型号"), QStringLiteral("单位"), QStringLiteral("出库数量"),
                                     QStringLiteral("已退数量"), QStringLiteral("退回数量"), QStringLiteral("提示")});
  lines_->verticalHeader()->setVisible(false);
  lines_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lines_->setSelectionMode(QAbstractItemView::NoSelection);
  for (int r = 0; r < int(issue.lines.size()); ++r) {
    const DocumentLine& l = issue.lines[size_t(r)];
    const QString cells[] = {
        l.num, l.name, l.brand, l.model, l.unitOfMeasure, QString::number(l.quantity), QString::number(l.returned)};
    for (int c = 0; c < kQuantityColumn; ++c) lines_->setItem(r, c, new QTableWidgetItem(cells[c]));
    auto* box = new LimitedBox(lines_);
    box->setObjectName(QStringLiteral("数字框_退回数量%1").arg(r + 1));
    box->setAccessibleName(QStringLiteral("退回数量"));
    box->setAccessibleDescription(QStringLiteral("%1 %2").arg(l.num, l.name));
    // What is still out; the domain checks it again under the document's lock.
    const qint64 open = std::clamp<qint64>(l.quantity - l.returned, 0, std::numeric_limits<int>::max());
    box->setRange(0, int(open));
    box->setValue(0);
    lines_->setCellWidget(r, kQuantityColumn, box);
    auto* note = new QTableWidgetItem;
    note->setForeground(QBrush(QColor(0xcc, 0, 0)));
    lines_->setItem(r, kNoteColumn, note);
    // The note keeps `open` by value; any accepted change of the box clears it again.
    box->overLimit = [note, open] { note->setText(LimitText(open)); };
    connect(box, &QSpinBox::valueChanged, lines_, [note] { note->setText(QString()); });
    // lineNos_ and boxes_ grow together, so index i of one matches index i of the other in
    // Quantities.
    lineNos_.push_back(l.lineNo);
    boxes_.push_back(box);
  }
  lines_->resizeColumnsToContents();
  lines_->horizontalHeader()->setStretchLastSection(true);

  reason_ = new QLineEdit(this);
  reason_->setObjectName(QStringLiteral("编辑框_退库原因"));
  reason_->setAccessibleName(QStringLiteral("退库原因"));
  reason_->setMaxLength(255);  // the document's reason holds no more
  auto* reasonRow = new QFormLayout;
  reasonRow->addRow(QStringLiteral("退库原因:"), reason_);

  auto* ok = new QPushButton(QStringLiteral("确定"), this);
  ok->setObjectName(QStringLiteral("按钮_确定"));
  auto* cancel = new QPushButton(QStringLiteral("取消"), this);
  cancel->setObjectName(QStringLiteral("按钮_取消"));
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(heading);
  layout->addWidget(lines_, 1);
  layout->addLayout(reasonRow);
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

// A row outside the table gives no item and so an empty text.
QString ReturnDialog::LineNote(int row) const {
  const QTableWidgetItem* note = lines_->item(row, kNoteColumn);
  return note ? note->text() : QString();
}

QString ReturnDialog::Reason() const { return reason_->text().trimmed(); }

std::vector<ReturnQuantity> ReturnDialog::Quantities() const {
  std::vector<ReturnQuantity> quantities;
  // Every line is reported, also those left at 0.
  for (size_t i = 0; i < boxes_.size(); ++i) quantities.push_back({lineNos_[i], boxes_[i]->value()});
  return quantities;
}

}  // namespace jxc
