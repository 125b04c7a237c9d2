/*
 * Turns the result of CheckIssueQuantity into the messages shared by the pages that take goods
 * out. It gives refusal texts for a scanned piece and for a typed "*n", and runs a dialog loop
 * that asks for a quantity and either returns it or shows why not.
 */
#include "ui/storeroom/stock_quantity.h"

#include "core/text_rules.h"
#include "ledger/issue/issue_booking.h"
#include "ledger/posting/quantity.h"
#include "ui/common/dialogs.h"

namespace jxc {

QString ProductText(const QString& num, const QString& name) {
  return QStringLiteral("商品编号 %1(%2)").arg(num, name);
}

const QString& AboveStockText() {
  static const QString text = QStringLiteral("出库数量大于库存,请联系管理员增加库存.");
  return text;
}

QString UnreadableStockText(const QString& num, const QString& name, const QString& stored) {
  return ProductText(num, name) + QStringLiteral(
                                      " 的库存数量\"%1\"不是 0 至 %2 之间的整数,不能出库.\n"
                                      "请联系管理员核对该产品的库存.")
                                      .arg(stored)
                                      .arg(kMaxQuantity);
}

// For a scanned piece, every check result other than accepted or unreadable stock gets the
// above-stock message.
QString TakeFromStockRefusal(qint64 quantity, const std::optional<qint64>& stock, const QString& num,
                             const QString& name, const QString& stored) {
  switch (CheckIssueQuantity(quantity, stock)) {
    case QuantityCheck::Accepted:
      return QString();
    case QuantityCheck::UnreadableStock:
      return UnreadableStockText(num, name, stored);
    default:
      return AboveStockText();
  }
}

QString TypedFromStockRefusal(const QString& typed, qint64 stock, const QString& num, const QString& name,
                              const QString& badQuantity) {
  // Blank or non-numeric text gets the page's own message. The stock here is a figure already
  // read, so the unreadable message shows that number.
  switch (CheckIssueQuantity(typed, stock)) {
    case QuantityCheck::Accepted:
      return QString();
    case QuantityCheck::Ignored:
    case QuantityCheck::NotAWholeNumber:
      return badQuantity;
    case QuantityCheck::UnreadableStock:
      return UnreadableStockText(num, name, QString::number(stock));
    case QuantityCheck::AboveStock:
      break;
  }
  return AboveStockText();
}

// With no callback, a quantity above the stock ends the ask after its message instead of asking
// again.
std::optional<qint64> AskQuantityFromStock(QWidget* parent, const QString& prompt, const StockRow* stock) {
  return AskQuantityWithinStock(parent, prompt, stock, nullptr);
}

QString StockAvailableText(const StockRow& stock) {
  return QStringLiteral("%1 %2: 库存 %3").arg(stock.num, stock.name, stock.stockText);
}

std::optional<qint64> AskQuantityWithinStock(QWidget* parent, const QString& prompt, const StockRow* stock,
                                             const std::function<void(const StockRow&)>& aboveStock) {
  // Empty on the first ask. After an above-stock refusal it holds the rejected text, so the
  // operator can correct it.
  QString initial;
  for (;;) {
    const std::optional<QString> typed = dialogs().Input(parent, prompt, QString(), true, initial);
    if (!typed) return std::nullopt;
    // A missing row is checked as a stock of 0.
    switch (CheckIssueQuantity(*typed, stock ? stock->quantity : std::optional<qint64>(0))) {
      case QuantityCheck::Ignored:
        return std::nullopt;
      case QuantityCheck::NotAWholeNumber:
        dialogs().Message(parent, QStringLiteral("请正确填写出库数量."), QStringLiteral("提示"), MsgIcon::Information);
        return std::nullopt;
      case QuantityCheck::UnreadableStock:
        dialogs().Message(parent, UnreadableStockText(stock->num, stock->name, stock->stockText),
                          QStringLiteral("提示"), MsgIcon::Exclamation);
        return std::nullopt;
      case QuantityCheck::AboveStock:
        // The callback runs before the message box, so the page can show the row's stock beside
        // the message.
        if (aboveStock && stock) aboveStock(*stock);
        dialogs().Message(parent, AboveStockText(), QStringLiteral("提示"), MsgIcon::Information);
        // Without a row there is no stock to type against: nothing to correct.
        if (!aboveStock || !stock) return std::nullopt;
        initial = *typed;
        continue;
      case QuantityCheck::Accepted:
        break;
    }
    // Accepted text is turned into its whole number here.
    return WholeNumber(*typed);
  }
}

}  // namespace jxc
