// "确认入库": books the in-list in one transaction.
#include <optional>

#include "core/date_time.h"
#include "core/text_rules.h"
#include "ledger/booking_clock.h"
#include "db/db_access.h"
#include "ui/common/dialogs.h"
#include "ui/common/result_list.h"
#include "ui/stockin/stock_in_page.h"
#include "ui/stockin/stock_in_state.h"
#include "ledger/receipt_statements.h"

namespace jxc {
namespace {

// Why a confirmation booked nothing.
struct Refusal {
  QString text;
  QString title;
  MsgIcon icon;
};

// The row is zero-based and shown one-based: row 2 of product X reads "第3行 产品"X"". An empty
// database error is replaced by a generic text.
Refusal StatementFailed(int row, const QString& product, const QString& error) {
  return {QStringLiteral("入库失败(第%1行 产品\"%2\"):%3\n本次入库没有执行,表格内的产品保持不变,可以重试.")
              .arg(row + 1)
              .arg(product, error.isEmpty() ? QStringLiteral("数据库没有执行该语句") : error),
          QStringLiteral("错误"), MsgIcon::Stop};
}

// Used when the stock update affected no row.
Refusal StockChanged(const StockInLine& line) {
  return {QStringLiteral("产品\"%1\"(编号:%2)在%3的库存已被其他操作改动或已不存在.\n"
                         "本次入库没有执行,请删除该产品后重新查询,再入库.")
              .arg(line.name, line.num, line.place),
          QStringLiteral("提示"), MsgIcon::Exclamation};
}

// Used when a line marked as a new product already has a stock row in its storeroom.
Refusal AlreadyInStock(const StockInLine& line) {
  return {QStringLiteral("产品\"%1\"(编号:%2)在%3已有库存,不能再新增.\n"
                         "本次入库没有执行,请删除该产品后重新查询,再入库.")
              .arg(line.name, line.num, line.place),
          QStringLiteral("提示"), MsgIcon::Exclamation};
}

}  // namespace

void StockInPage::ConfirmStockIn() {
  // The time is fetched first, as every confirmation does, even for an empty list.
  const std::optional<BookingStamp> now = BookingClock(ctx_.db.config().timeServerUrl).Now(ctx_.db);

  const int rows = inList_->RowCount();
  if (rows == 0) {
    dialogs().Message(Owner(), QStringLiteral("没有要入库的产品."), QStringLiteral("错误"));
    return;
  }
  // One stamp for every line. Always 24-hour: a 12-hour stamp without its
  // AM/PM marker would be ambiguous and sort wrongly against the date bounds.
  const QString stamp = now ? now->ledgerText : QString();
  if (stamp.isEmpty()) {
    dialogs().Message(Owner(),
                      QStringLiteral("无法取得网络时间,也无法取得数据库服务器的时间.\n"
                                     "本次入库没有执行,请稍后重试."),
                      QStringLiteral("错误"), MsgIcon::Stop);
    return;
  }

  // Holds the first failure. Once set, the loop stops and Commit is skipped, so the guard rolls
  // everything back.
  std::optional<Refusal> refusal;
  {
    TransactionGuard transaction(ctx_.db);
    // Setting the refusal here stops the loop before any statement runs.
    if (!transaction.Active()) {
      refusal = Refusal{QStringLiteral("入库失败:无法开始数据库事务(%1).\n本次入库没有执行,可以重试.")
                            .arg(ctx_.db.LastError()),
                        QStringLiteral("错误"), MsgIcon::Stop};
    }
    RecordSet& rs = ctx_.rs;
    for (int r = 0; r < rows && !refusal; ++r) {
      // Built from the list cells; the quantity is set from the parsed number below.
      StockInLine line{inList_->Cell(r, kColNumber), inList_->Cell(r, kColName),
                       inList_->Cell(r, kColBrand),  inList_->Cell(r, kColModel),
                       inList_->Cell(r, kColUnit),   QString(),
                       inList_->Cell(r, kColPlace)};
      // The ledger and the stock hold whole numbers: "12abc" is booked as 12.
      const qint64 received = TextToInt64(inList_->Cell(r, kColQuantity));
      line.quantity = QString::number(received);
      if (line.place.isEmpty()) {
        refusal = StatementFailed(r, line.name, QStringLiteral("没有入库的库房"));
        break;
      }

      // A new product is checked for an existing stock row first, and only then inserted.
      if (inList_->Cell(r, kColMark) == kNewProductMark) {
        // Another client (or an earlier confirmation) may have created the
        // product meanwhile: a second stock row would split its stock.
        if (!rs.OpenStatement(ExistingStockStatement(line))) {
          refusal = StatementFailed(r, line.name, rs.LastError());
          break;
        }
        // Any record found means a stock row already exists.
        const bool exists = rs.RecordCount() > 0;
        rs.Close();
        if (exists) {
          refusal = AlreadyInStock(line);
          break;
        }
        if (!rs.OpenStatement(NewStockRowStatement(line, stamp))) {
          refusal = StatementFailed(r, line.name, rs.LastError());
          break;
        }
      } else {
        // The stock figure from the lookup becomes the snapshot the update is expected to match.
        // The new total adds the received quantity to it: a snapshot of 5 with 3 received writes
        // 8.
        const QString snapshotText = Trim(inList_->Cell(r, kColStock));
        const QString snapshot =
            snapshotText.isEmpty() ? QString() : QString::number(TextToInt64(snapshotText));
        const QString total = QString::number(received + TextToInt64(snapshotText));
        if (!rs.OpenStatement(StockUpdateStatement(line, total, stamp, snapshot))) {
          refusal = StatementFailed(r, line.name, rs.LastError());
          break;
        }
        // Zero affected rows is reported as changed stock, and the whole booking is refused.
        if (rs.RowsAffected() == 0) {
          refusal = StockChanged(line);
          break;
        }
      }
      rs.Close();

      // Each line also gets its ledger row inside the same transaction, after its stock statement.
      if (!rs.OpenStatement(ReceiptLedgerStatement(line, stamp))) {
        refusal = StatementFailed(r, line.name, rs.LastError());
        break;
      }
      rs.Close();
    }
    // Commit is attempted only when every line succeeded.
    if (!refusal && !transaction.Commit()) {
      refusal = Refusal{QStringLiteral("入库失败:数据库没有接受本次入库(%1).\n"
                                       "本次入库没有执行,表格内的产品保持不变,可以重试.")
                            .arg(ctx_.db.LastError()),
                        QStringLiteral("错误"), MsgIcon::Stop};
    }
    // Leaving the block rolls back whatever was not committed.
  }
  // The breaks inside the loop skip their rs.Close(), so the record set is closed again here on
  // every path.
  ctx_.rs.Close();

  if (refusal) {
    dialogs().Message(Owner(), refusal->text, refusal->title, refusal->icon);
    return;
  }
  // The list is cleared only on success; after a refusal it stays as it was so the operator can
  // retry.
  inList_->DeleteAllRows();
  dialogs().Message(Owner(), QStringLiteral("入库成功!"), QStringLiteral("提示"));
}

}  // namespace jxc
