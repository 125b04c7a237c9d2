#include "ui/storeroom/store_picker_window.h"

#include <QComboBox>
#include <QPushButton>

#include "ledger/workspace.h"
#include "ui/common/dialogs.h"
#include "ui/common/statement_error.h"
#include "ui/common/window_geometry.h"
#include "ui/storeroom/store_picker.h"

namespace jxc {

StorePickerWindow::StorePickerWindow(Workspace& workspace, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("StorePickerWindow"));
  setWindowTitle(QStringLiteral("选择要查询的库"));
  setModal(true);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  SetOuterSize(this, QSize(320, 135), true);
  CenterOver(this, parent);

  places_ = Placed(new QComboBox(this), "组合框1", 19, 28, 194, 20);
  // No label of its own: the window's caption says what is chosen.
  places_->setAccessibleName(windowTitle());
  // The choice counts by the selected entry only, so nothing can be typed.
  places_->setEditable(false);
  ok_ = Placed(new QPushButton(QStringLiteral("确定"), this), "按钮1", 227, 28, 72, 54);
  ok_->setAutoDefault(false);
  // Enter takes the selected entry, as the button does.
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &StorePickerWindow::OnOk);

  // Created handler: every account's storeroom in the order the database
  // returns them, as they are (equal and empty ones too).
  QString error;
  const std::optional<QStringList> places = workspace.Storerooms(&error);
  if (places)
    places_->addItems(*places);
  else
    ReportStatementError(parent ? parent : this, QStringLiteral("读取库房列表时"), error);
  // The second entry is preselected; with fewer than two, none.
  places_->setCurrentIndex(places_->count() >= 2 ? 1 : -1);
}

StorePickerWindow::~StorePickerWindow() = default;

void StorePickerWindow::OnOk() {
  const int index = places_->currentIndex();
  choice_ = index >= 0 ? places_->itemText(index) : QString();
  accept();
}

std::optional<QString> PickStoreroom(Workspace& workspace, QWidget* parent) {
  StorePickerWindow picker(workspace, parent);
  dialogs().ExecModal(&picker);
  return picker.Choice();
}

QString ChooseStoreroom(Workspace& workspace, QWidget* parent, bool copyOwnStoreroom) {
  return workspace.ChooseStoreroom([&] { return PickStoreroom(workspace, parent); }, copyOwnStoreroom);
}

}  // namespace jxc
