/*
 * Shows every operator account in a list beside a form, and adds, changes, disables, enables or
 * resets the password of an account through the workspace. Reload reads the accounts into
 * accounts_ and appends one list row per account in the same order, which Selected depends on to
 * map a row to an account. Selecting a row fills the form through OnSelection, and Form reads the
 * form back for the workspace calls. Each action passes its outcome to Report, which shows a
 * message and reloads the list when the change took effect or the account was not found.
 */
#include "ui/operators/operators_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ledger/workspace.h"
#include "ui/common/dialogs.h"
#include "ui/common/elastic_layout.h"
#include "ui/common/result_list.h"
#include "ui/common/statement_error.h"
#include "ui/common/window_geometry.h"

namespace jxc {
namespace {

const QString kNotice = QStringLiteral("提示");
// The two arrays run in parallel with rights_: index 0 is issue, 1 receive, 2 editing minimums, 3
// managing operators, the same order that Form and OnSelection use.
const char* const kRightCaptions[] = {"出库", "入库", "修改最低库存", "管理操作员"};
const char* const kRightNames[] = {kRightIssue, kRightReceive, kRightEditMinimums, kRightManageOperators};

// Places a caption label at x 20 and its edit at x 90 on the same row y, and links the label to
// the edit as its buddy.
QLineEdit* LabelledEdit(QWidget* parent, const QString& caption, int y) {
  auto* label =
      Placed(new QLabel(caption + QLatin1Char(':'), parent), QStringLiteral("标签_") + caption, 20, y, 60, 24);
  auto* edit = Placed(new QLineEdit(parent), QStringLiteral("编辑框_") + caption, 90, y, 210, 24);
  edit->setAccessibleName(caption);
  label->setBuddy(edit);
  return edit;
}

}  // namespace

OperatorsPage::OperatorsPage(MainContext& context, QWidget* parent)
    : QWidget(parent), workspace_(context.workspace), window_(context.window) {
  setObjectName(QStringLiteral("操作员管理"));
  resize(913, 587);

  list_ = Placed(new ResultList(this), QStringLiteral("超级列表框_操作员"), 20, 20, 530, 545);
  list_->AddColumn(QStringLiteral("账号"), 140);
  list_->AddColumn(QStringLiteral("库房"), 110);
  list_->AddColumn(QStringLiteral("权限"), 200);
  list_->AddColumn(QStringLiteral("状态"), 56);
  list_->setAccessibleName(QStringLiteral("操作员"));

  auto* box =
      Placed(new QGroupBox(QStringLiteral("操作员信息"), this), QStringLiteral("分组框_操作员"), 570, 20, 325, 545);
  // A larger window gives the list the room; the form moves along at its size.
  auto* fit = new ElasticLayout(this, kPageDesignSize);
  fit->Add(list_, kGrow);
  fit->Add(box, Follow{1, 0, 1, 0});
  name_ = LabelledEdit(box, QStringLiteral("账号"), 36);
  password_ = LabelledEdit(box, QStringLiteral("密码"), 76);
  password_->setEchoMode(QLineEdit::Password);
  auto* placeLabel = Placed(new QLabel(QStringLiteral("库房:"), box), QStringLiteral("标签_库房"), 20, 116, 60, 24);
  storeroom_ = Placed(new QComboBox(box), QStringLiteral("组合框_库房"), 90, 116, 210, 24);
  storeroom_->setEditable(true);  // a new storeroom is a new text
  storeroom_->setAccessibleName(QStringLiteral("库房"));
  placeLabel->setBuddy(storeroom_);
  Placed(new QLabel(QStringLiteral("权限:"), box), QStringLiteral("标签_权限"), 20, 156, 60, 24);
  for (int i = 0; i < 4; ++i) {
    const QString caption = QString::fromUtf8(kRightCaptions[i]);
    // The boxes are 30 pixels apart, at y 156, 186, 216 and 246.
    rights_[i] = Placed(new QCheckBox(caption, box), QStringLiteral("选择框_") + caption, 90, 156 + 30 * i, 210, 24);
    rights_[i]->setAccessibleName(caption);
  }
  // A new account: every right of an ordinary operator.
  for (int i = 0; i < 3; ++i) rights_[i]->setChecked(true);

  auto* add = Placed(new QPushButton(QStringLiteral("新增"), box), QStringLiteral("按钮_新增"), 20, 300, 135, 34);
  auto* change = Placed(new QPushButton(QStringLiteral("修改"), box), QStringLiteral("按钮_修改"), 165, 300, 135, 34);
  disable_ = Placed(new QPushButton(QStringLiteral("停用"), box), QStringLiteral("按钮_停用"), 20, 344, 135, 34);
  auto* reset =
      Placed(new QPushButton(QStringLiteral("重置密码"), box), QStringLiteral("按钮_重置密码"), 165, 344, 135, 34);
  notice_ = Placed(new QLabel(box), QStringLiteral("标签_提示"), 20, 396, 285, 120);
  notice_->setWordWrap(true);
  notice_->setStyleSheet(QStringLiteral("color: #b00020;"));
  notice_->hide();

  connect(add, &QPushButton::clicked, this, &OperatorsPage::AddAccount);
  connect(change, &QPushButton::clicked, this, &OperatorsPage::UpdateAccount);
  connect(disable_, &QPushButton::clicked, this, &OperatorsPage::ToggleDisabled);
  connect(reset, &QPushButton::clicked, this, &OperatorsPage::ResetPassword);
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &OperatorsPage::OnSelection);
}

void OperatorsPage::Reload() {
  // The selected account's id is kept so that the same account can be selected again after the
  // list is rebuilt.
  const int keep = Selected() ? Selected()->id : 0;
  // Both the rows and the accounts are cleared first, so a failed read leaves an empty list with
  // the error shown in the notice.
  list_->DeleteAllRows();
  accounts_.clear();
  const OperatorListing listing = workspace_.ListOperators();
  if (!listing.ok) {
    notice_->setText(listing.error);
    notice_->show();
    return;
  }
  // Without the rights table the list shows the rights of the account ids.
  notice_->setText(listing.rightsTableMissing ? RightsTableMissingText() : QString());
  // On success the notice stays visible only while the rights table is missing.
  notice_->setVisible(listing.rightsTableMissing);
  accounts_ = listing.accounts;
  for (const OperatorAccount& a : accounts_)
    list_->AppendRow({a.name, a.storeroom, OperatorRightsText(a.id, a.rights), OperatorStateText(a.disabled)});

  // clear() also erases the edit text, so the typed storeroom is saved and put back; if the
  // storerooms cannot be read, the choices stay empty and the error is not shown.
  const QString typed = storeroom_->currentText();
  storeroom_->clear();
  QString error;
  if (const std::optional<QStringList> places = workspace_.Storerooms(&error)) storeroom_->addItems(*places);
  storeroom_->setCurrentText(typed);

  // If the kept account is no longer listed, no row is selected here.
  for (int row = 0; row < int(accounts_.size()); ++row)
    if (accounts_[size_t(row)].id == keep) list_->SelectRow(row);
}

const OperatorAccount* OperatorsPage::Selected() const {
  const int row = list_->SelectedRow();
  // The bounds check also covers a selection left from before the rows were rebuilt.
  return row >= 0 && row < int(accounts_.size()) ? &accounts_[size_t(row)] : nullptr;
}

void OperatorsPage::OnSelection() {
  const OperatorAccount* a = Selected();
  // With no selection every box is enabled; otherwise a right that IsFixedRight reports as fixed
  // for the account is greyed.
  for (int i = 0; i < 4; ++i) rights_[i]->setEnabled(!a || !IsFixedRight(a->id, kRightNames[i]));
  disable_->setText(a && a->disabled ? QStringLiteral("启用") : QStringLiteral("停用"));
  if (!a) return;
  name_->setText(a->name);
  // The password field is emptied so that a password typed earlier is not sent with the selected
  // account's form.
  password_->clear();
  storeroom_->setCurrentText(a->storeroom);
  rights_[0]->setChecked(a->rights.mayIssue);
  rights_[1]->setChecked(a->rights.mayReceive);
  rights_[2]->setChecked(a->rights.mayEditMinimums);
  rights_[3]->setChecked(a->rights.mayManageOperators);
}

AccountForm OperatorsPage::Form() const {
  AccountForm form;
  form.name = name_->text();
  form.password = password_->text();
  form.storeroom = storeroom_->currentText();
  form.mayIssue = rights_[0]->isChecked();
  form.mayReceive = rights_[1]->isChecked();
  form.mayEditMinimums = rights_[2]->isChecked();
  form.mayManageOperators = rights_[3]->isChecked();
  return form;
}

bool OperatorsPage::Report(const OperatorChange& change, const QString& doing) {
  // A failed statement goes to the error report and leaves the list as it is.
  if (change.kind == OperatorChange::Kind::Failed) {
    ReportStatementError(window_, doing, change.message);
    return false;
  }
  const bool done = change.Done();
  dialogs().Message(window_, change.message, kNotice, done ? MsgIcon::Information : MsgIcon::Exclamation,
                    MsgButtons::Ok);
  // NotFound also reloads, so an account that no longer exists drops out of the list.
  if (done || change.kind == OperatorChange::Kind::NotFound) Reload();
  return done;
}

void OperatorsPage::AddAccount() {
  const OperatorChange change = workspace_.AddOperator(Form());
  // When the add succeeds, Report has already reloaded the list, so the new account's id can be
  // found among the rows and selected.
  if (Report(change, QStringLiteral("新增操作员时"))) {
    password_->clear();
    for (int row = 0; row < int(accounts_.size()); ++row)
      if (accounts_[size_t(row)].id == change.id) list_->SelectRow(row);
  }
}

namespace {
bool NothingSelected(QWidget* window, const OperatorAccount* a) {
  if (a) return false;
  dialogs().Message(window, QStringLiteral("请先在列表中选择一个操作员."), kNotice, MsgIcon::Exclamation,
                    MsgButtons::Ok);
  return true;
}
}  // namespace

void OperatorsPage::UpdateAccount() {
  // a points into accounts_, which Report's reload replaces, so its fields are read before Report
  // runs.
  const OperatorAccount* a = Selected();
  if (NothingSelected(window_, a)) return;
  Report(workspace_.UpdateOperator(a->id, Form()), QStringLiteral("修改操作员时"));
}

void OperatorsPage::ToggleDisabled() {
  const OperatorAccount* a = Selected();
  if (NothingSelected(window_, a)) return;
  const bool disable = !a->disabled;
  // Only disabling asks for confirmation; enabling goes ahead directly.
  if (disable && dialogs().Message(window_, QStringLiteral("确定要停用账号\"%1\"吗?").arg(a->name), kNotice,
                                   MsgIcon::Question, MsgButtons::YesNo) != MsgAnswer::Yes)
    return;
  Report(workspace_.SetOperatorDisabled(a->id, disable), QStringLiteral("停用或启用操作员时"));
}

void OperatorsPage::ResetPassword() {
  const OperatorAccount* a = Selected();
  if (NothingSelected(window_, a)) return;
  // The typed password is the new one, and it is cleared only when the reset succeeds, so a failed
  // attempt can be retried.
  if (Report(workspace_.ResetPassword(a->id, password_->text()), QStringLiteral("重置密码时"))) password_->clear();
}

}  // namespace jxc
