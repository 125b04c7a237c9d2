#pragma once
// Page "操作员管理" of MainWindow (navigation group "系统管理"), offered to
// operators who may manage operators: lists the accounts and adds, changes,
// disables or enables them and resets their passwords, all through the
// workspace, which checks the right again.
#include <QWidget>
#include <vector>

#include "ledger/accounts/operator_accounts.h"
#include "ui/common/main_context.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace jxc {

class ResultList;
class Workspace;

class OperatorsPage : public QWidget {
  Q_OBJECT
 public:
  OperatorsPage(MainContext& context, QWidget* parent = nullptr);

  // Reads the accounts again (the page does so each time it is shown).
  void Reload();

  // The four actions, as their buttons run them.
  void AddAccount();
  void UpdateAccount();
  void ToggleDisabled();
  void ResetPassword();

  ResultList* List() const { return list_; }
  QLineEdit* NameEdit() const { return name_; }
  QLineEdit* PasswordEdit() const { return password_; }
  QComboBox* StoreroomBox() const { return storeroom_; }
  QCheckBox* RightBox(int i) const { return rights_[i]; }  // 出库, 入库, 修改最低库存, 管理操作员
  QPushButton* DisableButton() const { return disable_; }
  QLabel* Notice() const { return notice_; }
  // The account of the selected row, nullptr when none.
  const OperatorAccount* Selected() const;

 private:
  void OnSelection();
  AccountForm Form() const;
  // Tells the outcome; true when done (the list is read again).
  bool Report(const OperatorChange& change, const QString& doing);

  Workspace& workspace_;
  QWidget* window_;
  ResultList* list_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLineEdit* password_ = nullptr;
  QComboBox* storeroom_ = nullptr;
  QCheckBox* rights_[4] = {};
  QPushButton* disable_ = nullptr;
  QLabel* notice_ = nullptr;
  std::vector<OperatorAccount> accounts_;  // the rows of the list, in order
};

}  // namespace jxc
