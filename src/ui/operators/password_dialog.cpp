/*
 * Builds a modal dialog with three masked password fields and OK/Cancel buttons. OK passes all
 * three texts unchanged to the workspace's ChangeMyPassword, which decides the outcome; the dialog
 * compares nothing itself. A Failed result goes to ReportStatementError and leaves the dialog
 * open. Any other result shows its message, and only a Done result closes the dialog through
 * accept(). ChangeOwnPassword creates the dialog on its own stack and runs it through the dialogs
 * seam.
 */
#include "ui/operators/password_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ledger/workspace.h"
#include "ui/common/dialogs.h"
#include "ui/common/statement_error.h"
#include "ui/common/window_geometry.h"

namespace jxc {
namespace {

// Each row puts the label at x 20 and the edit at x 100 on the same y, both 24 high; callers space
// rows 36 apart (18, 54, 90). The buddy link lets the label's mnemonic focus the edit, and screen
// readers announce the caption without the colon the label adds.
QLineEdit* PasswordField(QWidget* parent, const QString& caption, const QString& name, int y) {
  auto* label = new QLabel(caption + QLatin1Char(':'), parent);
  label->setObjectName(QStringLiteral("标签_") + name);
  label->setGeometry(20, y, 80, 24);
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QStringLiteral("编辑框_") + name);
  edit->setGeometry(100, y, 180, 24);
  edit->setEchoMode(QLineEdit::Password);
  edit->setAccessibleName(caption);
  label->setBuddy(edit);
  return edit;
}

}  // namespace

PasswordDialog::PasswordDialog(Workspace& workspace, QWidget* parent) : QDialog(parent), workspace_(workspace) {
  setObjectName(QStringLiteral("PasswordDialog"));
  setWindowTitle(QStringLiteral("修改密码"));
  setModal(true);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  SetOuterSize(this, QSize(310, 200), true);

  old_ = PasswordField(this, QStringLiteral("原密码"), QStringLiteral("原密码"), 18);
  new_ = PasswordField(this, QStringLiteral("新密码"), QStringLiteral("新密码"), 54);
  repeated_ = PasswordField(this, QStringLiteral("确认新密码"), QStringLiteral("确认新密码"), 90);
  ok_ = Placed(new QPushButton(QStringLiteral("确定"), this), "按钮_确定", 100, 130, 85, 30);
  ok_->setDefault(true);
  auto* cancel = Placed(new QPushButton(QStringLiteral("取消"), this), "按钮_取消", 195, 130, 85, 30);
  connect(ok_, &QPushButton::clicked, this, &PasswordDialog::OnOk);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void PasswordDialog::OnOk() {
  const OperatorChange change = workspace_.ChangeMyPassword(old_->text(), new_->text(), repeated_->text());
  if (change.kind == OperatorChange::Kind::Failed) {
    ReportStatementError(this, QStringLiteral("修改密码时"), change.message);
    return;
  }
  // A result that is neither Failed nor Done is still shown, with the exclamation icon, and the
  // dialog stays open so the entries can be corrected.
  const bool done = change.Done();
  dialogs().Message(this, change.message, QStringLiteral("提示"), done ? MsgIcon::Information : MsgIcon::Exclamation,
                    MsgButtons::Ok);
  if (done) accept();
}

void ChangeOwnPassword(Workspace& workspace, QWidget* parent) {
  PasswordDialog dialog(workspace, parent);
  dialogs().ExecModal(&dialog);
}

}  // namespace jxc
