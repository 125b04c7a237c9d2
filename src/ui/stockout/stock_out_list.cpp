// The out-list of page "产品出库": adding a line from the search result,
// deleting one through the popup menu, clearing it.
#include <QMenu>

#include "settings/session.h"
#include "core/text_rules.h"
#include "ui/common/dialogs.h"
#include "ui/common/result_list.h"
#include "ui/stockout/project_picker.h"
#include "ui/stockout/stock_out_page.h"

namespace jxc {

// Runs the project picker before asking for a quantity, and reads the project back from the
// session at the end. Example: a stock cell of 10 and a typed 4 give remaining 6, a typed 11 is
// refused, and a typed 0 or a cancel adds nothing.
void StockOutPage::AddOutListRow() {
  Session& s = session();
  // The super administrator may look at every storeroom but issues nothing.
  if (s.OperatorId == kSuperAdministratorId) return;

  {
    ProjectPickerWindow picker(DialogParent());
    dialogs().ExecModal(&picker);
  }

  const std::optional<QString> typed = dialogs().Input(
      DialogParent(), QStringLiteral("请输入要出库的数量(请确认库存数量):"), QString(), true);
  if (!typed) return;
  const int q = TextToInt(*typed);
  if (q <= 0) return;

  const int row = results_->SelectedRow();  // -1: every cell reads as ""
  const int stock = TextToInt(results_->Cell(row, kResStock));
  if (q > stock) {
    dialogs().Message(DialogParent(), QStringLiteral("出库数量大于库存,请联系管理员增加库存."),
                      QStringLiteral("提示"), MsgIcon::Information);
    return;
  }
  const int remaining = stock - q;

  const QString num = results_->Cell(row, kResNum);
  // A product number already in the out-list is refused, so each product has one line.
  if (outList_->FindRow(kOutNum, num) >= 0) {
    dialogs().Message(DialogParent(),
                      QStringLiteral("出库清单内已有此产品.如需修改数量,请删除后重新添加."),
                      QStringLiteral("友情提示"));
    return;
  }

  const int added = outList_->AppendRow();
  // The row is already appended, so the row count is its serial.
  outList_->SetCell(added, kOutSerial, QString::number(outList_->RowCount()));
  // Out-list columns kOutNum to kOutUnit share indices 1 to 5 with the result columns, so one loop
  // copies them cell by cell.
  for (int c = kResNum; c <= kResUnit; ++c) outList_->SetCell(added, c, results_->Cell(row, c));
  outList_->SetCell(added, kOutQuantity, QString::number(q));
  outList_->SetCell(added, kOutRemark, results_->Cell(row, kResPlace));
  outList_->SetCell(added, kOutProject, s.ChosenProject);
  outList_->SetCell(added, kOutRemaining, QString::number(remaining));
}

void StockOutPage::ShowOutListMenu(const QPoint& globalPointer) {
  QAction* chosen = dialogs().PopupMenu(menu_, globalPointer);
  if (chosen == deleteAction_) DeleteSelectedOutListRow();
}

// Serials are rewritten 1 to n even when no row was selected.
void StockOutPage::DeleteSelectedOutListRow() {
  const int row = outList_->SelectedRow();
  if (row >= 0) outList_->DeleteRow(row);
  for (int n = 1; n <= outList_->RowCount(); ++n)
    outList_->SetCell(n - 1, kOutSerial, QString::number(n));
}

void StockOutPage::ClearOutList() { outList_->DeleteAllRows(); }

}  // namespace jxc
