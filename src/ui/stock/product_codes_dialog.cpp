/*
 * Builds the 条码 dialog for one product, known by its number and name, and keeps its list in step
 * with the workspace. Reload clears the list and refills it from ListCodes at construction and
 * after each saved add or remove. AddCode and RemoveSelected send the change to the workspace and
 * act on the CodeWrite outcome. When the workspace gives a refusal, the entry field and the add
 * and remove buttons are disabled at construction. When the code table is missing, Reload turns
 * off the entry field.
 */
#include "ui/stock/product_codes_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "ledger/workspace.h"
#include "ui/common/dialogs.h"
#include "ui/common/statement_error.h"
#include "ui/common/window_geometry.h"

namespace jxc {

ProductCodesDialog::ProductCodesDialog(Workspace& workspace, const QString& num, const QString& name, QWidget* parent)
    : QDialog(parent), workspace_(workspace), num_(num), name_(name) {
  setObjectName(QStringLiteral("条码"));
  setWindowTitle(QStringLiteral("条码"));
  resize(320, 300);
  auto* title = new QLabel(QStringLiteral("产品 %1(%2)的条码(产品编号本身也可扫码):").arg(num, name), this);
  title->setGeometry(10, 8, 300, 36);
  title->setWordWrap(true);
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("列表框_条码"));
  list_->setAccessibleName(QStringLiteral("条码列表"));
  list_->setGeometry(10, 48, 200, 170);
  code_ = new QLineEdit(this);
  code_->setObjectName(QStringLiteral("编辑框_新条码"));
  code_->setAccessibleName(QStringLiteral("新条码"));
  code_->setGeometry(10, 226, 200, 24);
  auto* add = Placed(new QPushButton(QStringLiteral("添加"), this), "按钮_添加条码", 220, 226, 90, 24);
  auto* remove = Placed(new QPushButton(QStringLiteral("删除"), this), "按钮_删除条码", 220, 48, 90, 24);
  auto* close = new QPushButton(QStringLiteral("关闭"), this);
  close->setGeometry(220, 266, 90, 24);
  note_ = Placed(new QLabel(this), "标签_条码说明", 10, 256, 200, 40);
  note_->setWordWrap(true);
  // A code scanned into the field is added by the scanner's Enter.
  connect(code_, &QLineEdit::returnPressed, this, &ProductCodesDialog::AddCode);
  connect(add, &QPushButton::clicked, this, &ProductCodesDialog::AddCode);
  connect(remove, &QPushButton::clicked, this, &ProductCodesDialog::RemoveSelected);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  // No button becomes the default, so the scanner's Enter in the code field only adds the code; it
  // does not also press a button such as 关闭.
  add->setAutoDefault(false);
  remove->setAutoDefault(false);
  close->setAutoDefault(false);
  Reload();
  // Reload runs first, so the codes are listed even when editing is refused. The refusal text then
  // replaces any note Reload wrote.
  if (const QString refusal = workspace_.CodeRefusal(); !refusal.isEmpty()) {
    for (QWidget* w : {static_cast<QWidget*>(code_), static_cast<QWidget*>(add), static_cast<QWidget*>(remove)}) {
      w->setEnabled(false);
      w->setToolTip(MissingRightText(&Rights::mayEditMinimums));
    }
    note_->setText(refusal);
  }
}

QStringList ProductCodesDialog::Codes() const {
  QStringList codes;
  // The codes as they are listed now, read back from the widget in list order.
  for (int i = 0; i < list_->count(); ++i) codes << list_->item(i)->text();
  return codes;
}

void ProductCodesDialog::Reload() {
  list_->clear();
  const CodeListing listing = workspace_.ListCodes(num_, name_);
  // A missing table is told in the note, not reported as an error. Only the entry field is turned
  // off, and the list stays empty.
  if (!listing.tableAvailable) {
    note_->setText(CodeTableMissingText());
    code_->setEnabled(false);
    return;
  }
  if (!listing.ok) {
    ReportStatementError(this, QStringLiteral("读取条码时"), listing.error);
    return;
  }
  list_->addItems(listing.codes);
}

void ProductCodesDialog::AddCode() {
  // The raw field text goes to the workspace; the Taken message below shows it trimmed.
  const CodeWriteResult written = workspace_.AddCode(code_->text(), num_, name_);
  switch (written.outcome) {
    case CodeWrite::Saved:
      // The field is cleared only when the code was saved, so a refused code stays in the field to
      // be corrected.
      code_->clear();
      Reload();
      return;
    // An empty code is dropped without a message, for example after a stray Enter in the empty
    // field.
    case CodeWrite::Empty:
      return;
    case CodeWrite::Taken:
      dialogs().Message(this, CodeTakenText(code_->text().trimmed(), written.ownerNum, written.ownerName),
                        QStringLiteral("提示"), MsgIcon::Exclamation);
      return;
    case CodeWrite::TableMissing:
    case CodeWrite::NotPermitted:
    case CodeWrite::Invalid:
      dialogs().Message(this, written.error, QStringLiteral("提示"), MsgIcon::Information);
      return;
    case CodeWrite::Failed:
      ReportStatementError(this, QStringLiteral("保存条码时"), written.error);
      return;
  }
}

void ProductCodesDialog::RemoveSelected() {
  QListWidgetItem* item = list_->currentItem();
  // With no current item nothing is sent to the workspace.
  if (!item) return;
  const CodeWriteResult written = workspace_.RemoveCode(item->text(), num_, name_);
  if (written.outcome == CodeWrite::Failed) {
    ReportStatementError(this, QStringLiteral("删除条码时"), written.error);
    return;
  }
  // Every outcome other than Saved or Failed shows its reason from written.error. The list is
  // reloaded only after a removal was saved.
  if (written.outcome != CodeWrite::Saved) {
    dialogs().Message(this, written.error, QStringLiteral("提示"), MsgIcon::Information);
    return;
  }
  Reload();
}

}  // namespace jxc
