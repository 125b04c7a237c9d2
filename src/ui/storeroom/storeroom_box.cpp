/*
 * Fills and reads the storeroom box. Its first entry is the all-storerooms caption or the
 * operator's own storeroom, and LoadStorerooms appends the rest.
 */
#include "ui/storeroom/storeroom_box.h"

#include <QComboBox>
#include <QSignalBlocker>

#include "ledger/accounts/storerooms.h"
#include "ledger/workspace.h"
#include "ui/common/statement_error.h"

namespace jxc {

void InitStoreroomBox(QComboBox* box, Workspace& workspace) {
  const bool everyStoreroom = workspace.MyRights().seesEveryStoreroom;
  box->addItem(everyStoreroom ? kAllStoreroomsCaption : workspace.Me().storeroom);
  // Only an operator who sees every storeroom can change the choice.
  box->setEnabled(everyStoreroom);
}

void LoadStorerooms(QComboBox* box, Workspace& workspace, QWidget* window) {
  QString error;
  const std::optional<QStringList> places = workspace.Storerooms(&error);
  if (!places) {
    ReportStatementError(window, QStringLiteral("读取库房列表时"), error);
    return;
  }
  // Filling the box is no choice of the operator's.
  const QSignalBlocker quiet(box);
  for (const QString& place : *places)
    if (!place.isEmpty() && box->findText(place, Qt::MatchExactly) < 0) box->addItem(place);
}

QString ChosenStoreroom(const QComboBox* box, Workspace& workspace) {
  if (!workspace.MyRights().seesEveryStoreroom) return workspace.Me().storeroom;
  // Index 0 is the all-storerooms entry and reads as "", meaning every storeroom; any later entry
  // gives its text.
  return box->currentIndex() > 0 ? box->currentText() : QString();
}

}  // namespace jxc
