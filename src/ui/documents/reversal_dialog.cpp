/*
 * Asks for the reason of a reversal and will not close on an empty one. accept() checks the
 * trimmed reason; when it is empty, it writes the red warning and puts focus back in the field
 * instead of closing. Editing the text clears that warning. TitleWidth sets the dialog's minimum
 * width so that the title, which carries the document number, fits in the frame.
 */
#include "ui/documents/reversal_dialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/common/window_geometry.h"

namespace jxc {

int TitleWidth(const QWidget* window, const QString& title) {
  // The title bar's font is the window manager's; the widget font is the
  // closest the client knows. 160 px leave room for the icon and the buttons.
  const int text = std::max(QFontMetrics(window->font()).horizontalAdvance(title),
                            QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(title));
  return text + 160;
}

ReversalDialog::ReversalDialog(const QString& number, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("冲销"));
  setWindowTitle(QStringLiteral("冲销单据 ") + number);

  auto* label = new QLabel(QStringLiteral("原因:"), this);
  reason_ = new QLineEdit(this);
  reason_->setObjectName(QStringLiteral("编辑框_冲销原因"));
  reason_->setAccessibleName(QStringLiteral("原因"));
  reason_->setMaxLength(255);  // the document's reason holds no more
  label->setBuddy(reason_);
  warning_ = new QLabel(this);
  warning_->setObjectName(QStringLiteral("标签_冲销提示"));
  warning_->setStyleSheet(QStringLiteral("color: #cc0000;"));
  // Typing again takes the warning away.
  connect(reason_, &QLineEdit::textEdited, warning_, &QLabel::clear);

  auto* ok = new QPushButton(QStringLiteral("确定"), this);
  ok->setObjectName(QStringLiteral("按钮_确定"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("取消"), this);
  cancel->setObjectName(QStringLiteral("按钮_取消"));
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label);
  layout->addWidget(reason_);
  layout->addWidget(warning_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  // Short titles keep the 360 px floor; a title that needs more widens the dialog so it is not
  // cut.
  setMinimumWidth(std::max(360, TitleWidth(this, windowTitle())));
  resize(minimumWidth(), sizeHint().height());
  reason_->setFocus();
  CenterOver(this, parent);
}

QString ReversalDialog::Reason() const { return reason_->text().trimmed(); }

void ReversalDialog::accept() {
  // Because of the trimming, a reason of only spaces counts as empty and keeps the dialog open.
  if (Reason().isEmpty()) {
    warning_->setText(QStringLiteral("请填写冲销原因."));
    reason_->setFocus();
    return;
  }
  QDialog::accept();
}

}  // namespace jxc
