#pragma once
// The quantity an operator takes out of a storeroom for a row of the stock
// search, asked and checked against the row's stock with the same messages
// on every page that takes goods out (产品出库, 库存调拨).
#include <QString>
#include <QtGlobal>
#include <optional>

#include "ledger/issue_lookup.h"

class QWidget;

namespace jxc {

// "出库数量大于库存,请联系管理员增加库存."
const QString& AboveStockText();
// The message for a stored figure no reader takes.
QString UnreadableStockText(const QString& num, const QString& name, const QString& stored);

// Asks for the quantity with `prompt` and checks it against `stock` (nullptr:
// no row selected, the stock reads as 0). The quantity, or nullopt when
// nothing is to be added: cancelled, blank or refused (its message shown).
std::optional<qint64> AskQuantityFromStock(QWidget* parent, const QString& prompt, const StockRow* stock);

}  // namespace jxc
