#pragma once
// "修改密码": every operator changes his own password (old one, new one
// twice); the workspace checks the old one and writes the new one.
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace jxc {

class Workspace;

class PasswordDialog : public QDialog {
  Q_OBJECT
 public:
  explicit PasswordDialog(Workspace& workspace, QWidget* parent = nullptr);

  QLineEdit* OldPassword() const { return old_; }
  QLineEdit* NewPassword() const { return new_; }
  QLineEdit* Repeated() const { return repeated_; }
  QPushButton* OkButton() const { return ok_; }

 private:
  void OnOk();

  Workspace& workspace_;
  QLineEdit* old_;
  QLineEdit* new_;
  QLineEdit* repeated_;
  QPushButton* ok_;
};

// Shows the dialog modally (through the dialogs seam).
void ChangeOwnPassword(Workspace& workspace, QWidget* parent);

}  // namespace jxc
