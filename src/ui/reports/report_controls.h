#pragma once
// What the two report pages share: placed controls and the storeroom box.
#include <QComboBox>
#include <QString>
#include <QWidget>

#include "ledger/workspace.h"
#include "ui/common/statement_error.h"

namespace jxc::reports {

inline const QString kAllStorerooms = QStringLiteral("全部库房");

template <typename W>
W* Named(W* widget, const char* name, int x, int y, int w, int h) {
  widget->setObjectName(QString::fromUtf8(name));
  widget->setGeometry(x, y, w, h);
  return widget;
}

// The operator's own storeroom, fixed; the super administrator's box starts
// with 全部库房 and gets the storerooms on LoadStorerooms.
inline void InitStoreroomBox(QComboBox* box, Workspace& workspace) {
  const bool everyStoreroom = workspace.MyRights().seesEveryStoreroom;
  box->addItem(everyStoreroom ? kAllStorerooms : workspace.Me().storeroom);
  box->setEnabled(everyStoreroom);
}

inline void LoadStorerooms(QComboBox* box, Workspace& workspace, QWidget* window) {
  QString error;
  const std::optional<QStringList> places = workspace.Storerooms(&error);
  if (!places) {
    ReportStatementError(window, QStringLiteral("读取库房列表时"), error);
    return;
  }
  for (const QString& place : *places)
    if (!place.isEmpty() && box->findText(place, Qt::MatchExactly) < 0) box->addItem(place);
}

// The storeroom chosen: "" for every storeroom.
inline QString ChosenStoreroom(const QComboBox* box, Workspace& workspace) {
  if (!workspace.MyRights().seesEveryStoreroom) return workspace.Me().storeroom;
  return box->currentIndex() > 0 ? box->currentText() : QString();
}

}  // namespace jxc::reports
