// The stock-out confirmation of page "产品出库": books the out-list and
// prints the issue sheet.
#include <QLineEdit>

#include "settings/session.h"
#include "core/date_time.h"
#include "core/text_rules.h"
#include "ledger/booking_clock.h"
#include "db/db_access.h"
#include "print/print_table.h"
#include "print/result_list_source.h"
#include "ui/common/dialogs.h"
#include "ui/common/result_list.h"
#include "ui/stockout/issue_sheet.h"
#include "ui/stockout/stock_out_page.h"
#include "ledger/issue_statements.h"

namespace jxc {
namespace {

QString ProductText(const QString& num, const QString& name) {
  return QStringLiteral("商品编号 %1(%2)").arg(num, name);
}

}  // namespace

// Takes one booking time, books the whole out-list in one transaction, then reports, prints and
// clears the page. When either the time or the booking fails, it shows the reason and returns
// false with the out-list untouched, so the operator can confirm again.
bool StockOutPage::ConfirmStockOut() {
  // One time for the whole out-list, taken before anything is written.
  const std::optional<BookingStamp> time =
      BookingClock(ctx_.db.config().timeServerUrl).Now(ctx_.db);
  const QString stamp = time ? time->ledgerText : QString();
  // A time whose ledger text is empty counts as no time. Nothing has been written at this point.
  if (!time || stamp.isEmpty()) {
    dialogs().Message(DialogParent(),
                      QStringLiteral("无法取得网络时间,也无法读取数据库服务器的时间,本次出库没有记账.\n"
                                     "请检查网络连接后重新确认出库."),
                      QStringLiteral("提示"), MsgIcon::Exclamation);
    return false;
  }

  // BookOutList returns empty text on success, otherwise the whole message to show.
  const QString failure = BookOutList(stamp);
  if (!failure.isEmpty()) {
    dialogs().Message(DialogParent(), failure, QStringLiteral("提示"), MsgIcon::Stop);
    return false;
  }

  dialogs().Message(DialogParent(), QStringLiteral("出库成功"));
  // The display text of the time goes on the sheet, while the ledger text went into the records.
  PrintIssueSheet(time->text);

  // Clearing comes only after a committed booking; a failed one keeps the lines for another try.
  ctx_.rs.Close();
  outList_->DeleteAllRows();
  results_->DeleteAllRows();
  ++resultGeneration_;
  SetNameText(QString());
  return true;
}

QString StockOutPage::BookOutList(const QString& stamp) {
  DbConnection& db = ctx_.db;
  RecordSet& rs = ctx_.rs;
  const QString place = session().OperatorStoreroom;
  const QString notBooked = QStringLiteral("出库失败,本次出库没有记账.\n");

  // Each early return below skips the Commit at the end, so no line of a failed list is committed.
  TransactionGuard transaction(db);
  if (!transaction.Active())
    return notBooked + QStringLiteral("无法开始数据库事务: ") + db.LastError();

  const int lines = outList_->RowCount();
  for (int r = 0; r < lines; ++r) {
    const QString num = outList_->Cell(r, kOutNum);
    const QString name = outList_->Cell(r, kOutName);
    // Whole numbers only reach the database, whatever the cell holds.
    const qint64 quantity = TextToInt(outList_->Cell(r, kOutQuantity));
    const qint64 remaining = TextToInt(outList_->Cell(r, kOutRemaining));
    // The stock the line was computed from: remaining = stock - quantity.
    const qint64 snapshot = remaining + quantity;

    const QString update = stockout::UpdateStockStatement(
        QString::number(remaining), num, name, place, QString::number(snapshot));
    if (!rs.OpenStatement(update)) {
      const QString error = rs.LastError();
      rs.Close();
      return notBooked + ProductText(num, name) + QStringLiteral(" 的库存没能写入: ") + error;
    }
    // Read before Close. Zero rows means another operator changed the stock or the product left
    // this storeroom.
    const int changed = rs.RowsAffected();
    rs.Close();
    if (changed == 0)
      return notBooked + ProductText(num, name) +
             QStringLiteral(" 的库存已被其他操作员改动,或该产品已不在本库房.\n"
                            "请重新查询库存,删除出库栏内的该产品后重新添加.");

    const QString insert = stockout::InsertIssueStatement(
        num, name, outList_->Cell(r, kOutBrand), outList_->Cell(r, kOutModel),
        outList_->Cell(r, kOutUnit), QString::number(quantity), stamp, place,
        outList_->Cell(r, kOutProject));
    if (!rs.OpenStatement(insert)) {
      const QString error = rs.LastError();
      rs.Close();
      return notBooked + ProductText(num, name) + QStringLiteral(" 的出库记录没能写入: ") + error;
    }
    rs.Close();
  }
  // Every line's update and insert become permanent only here.
  if (!transaction.Commit())
    return notBooked + QStringLiteral("数据库未能提交: ") + db.LastError();
  return QString();
}

void StockOutPage::PrintIssueSheet(const QString& timeText) {
  // The engine copies the rows before it returns; the sheet's outcome does
  // not change the booking, which is already committed.
  const ResultListSource source(*outList_);
  // Uses the request's defaults: no document number, no storeroom or operator footer, the 8-line
  // form. The result is ignored.
  PrintTable(IssueSheetRequest(source, timeText));
}

}  // namespace jxc
