// The in-list of page "采购入库": adding a line, the popup menu.
#include <QAction>
#include <QLineEdit>
#include <QMenu>

#include "settings/session.h"
#include "core/text_rules.h"
#include "ui/common/dialogs.h"
#include "ui/common/result_list.h"
#include "ui/stockin/stock_in_page.h"
#include "ui/stockin/stock_in_state.h"

namespace jxc {

void StockInPage::AddInListRow() {
  if (TextToInt(quantity_->text()) <= 0) {
    dialogs().Message(Owner(), QStringLiteral("请正确填写入库数量."), QStringLiteral("提示"));
    return;
  }
  // Each of the three searches stands alone: the hits need not share a row.
  if (inList_->FindRow(kColNumber, number_->text()) >= 0 &&
      inList_->FindRow(kColName, name_->text()) >= 0 &&
      inList_->FindRow(kColModel, model_->text()) >= 0) {
    dialogs().Message(Owner(), QStringLiteral("表格内已有相同产品!"), QStringLiteral("提示"),
                      MsgIcon::Information);
    return;
  }
  // The quantity field is only enabled after a lookup that chose a storeroom;
  // a line without one could not be booked anywhere.
  if (lookupPlace_.isEmpty()) {
    dialogs().Message(Owner(), QStringLiteral("没有选择要入库的位置.请关闭本窗口后,重新选择."),
                      QStringLiteral("提示"));
    return;
  }

  QStringList cells;
  cells << QString();  // the serial number is written by the list
  for (QLineEdit* e : {number_, name_, brand_, model_, unit_, quantity_, stock_}) cells << Trim(e->text());
  cells << stockInState().StockInStatusMark << lookupPlace_;
  const int row = inList_->AppendRow(cells);
  inList_->SetCell(row, kColSerial, QString::number(inList_->RowCount()));

  for (QLineEdit* e : {name_, brand_, model_, unit_, quantity_, number_, stock_}) e->clear();
  for (QLineEdit* e : {brand_, model_, unit_, number_, quantity_}) e->setEnabled(false);
  name_->setFocus();
}

void StockInPage::InListMenuWanted(const QPoint& pointer) {
  QAction* chosen = dialogs().PopupMenu(inListMenu_, pointer);
  if (chosen == deleteAction_) {
    const int row = inList_->SelectedRow();
    if (row < 0) return;
    inList_->DeleteRow(row);
    inList_->Renumber();
  } else if (chosen == clearAllAction_) {
    inList_->DeleteAllRows();
  }
}

}  // namespace jxc
