#pragma once
// The quantity an operator takes out of a storeroom for a row of the stock
// search, asked and checked against the row's stock with the same messages
// on every page that takes goods out (产品出库, 库存调拨).
#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

#include "ledger/issue/issue_lookup.h"

class QWidget;

namespace jxc {

// "商品编号 num(name)": how the messages of goods taken out name a product.
QString ProductText(const QString& num, const QString& name);
// "出库数量大于库存,请联系管理员增加库存."
const QString& AboveStockText();
// The message for a stored figure no reader takes.
QString UnreadableStockText(const QString& num, const QString& name, const QString& stored);

// Why `quantity` pieces cannot be taken out of a stock that reads `stock`
// (stored as the text `stored`); "" when they can.
QString TakeFromStockRefusal(qint64 quantity, const std::optional<qint64>& stock, const QString& num,
                             const QString& name, const QString& stored);
// The same for a quantity typed against the stock figure `stock`;
// `badQuantity` answers a text that is no quantity (blank included).
QString TypedFromStockRefusal(const QString& typed, qint64 stock, const QString& num, const QString& name,
                              const QString& badQuantity);

// Asks for the quantity with `prompt` and checks it against `stock` (nullptr:
// no row selected, the stock reads as 0). The quantity, or nullopt when
// nothing is to be added: cancelled, blank or refused (its message shown).
std::optional<qint64> AskQuantityFromStock(QWidget* parent, const QString& prompt, const StockRow* stock);
// The same, but a quantity above the stock of a row is asked again after its
// message, the typed text given as the answer (selected, to type over);
// `aboveStock` is told first, to show the row's stock beside the message.
std::optional<qint64> AskQuantityWithinStock(QWidget* parent, const QString& prompt, const StockRow* stock,
                                             const std::function<void(const StockRow&)>& aboveStock);
// "P1003 交换机: 库存 4": what a page tells beside a quantity above the stock.
QString StockAvailableText(const StockRow& stock);

}  // namespace jxc
