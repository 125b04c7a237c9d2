#pragma once
// The stock check (库存核对): the products whose stock row (tab_total) is not
// what their ledgers say (receipts minus issues of that storeroom), and the
// ledger rows no document of this client accounts for. Older clients write
// absolute stock figures from what they read a moment earlier, so a booking
// made between their read and their write can vanish from the stock while
// its ledger row stays; this shows where, so that a count can correct it.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "db/db_access.h"
#include "db/dialect.h"

namespace jxc {

// --- stock against the ledgers ---------------------------------------------------

struct StockCheckRow {
  QString place, num, name, brand, model, unit;  // model: the unit column, unit: specs (as the stock rows)
  int stockRows = 0;                             // 0: no stock row; more than 1: duplicated
  QString stockText;                             // the stock as read (several rows: their sum)
  std::optional<qint64> stock;                   // nullopt: no stock row, or a figure no reader can take
  qint64 book = 0;                               // receipts - issues (账面)
  bool ledgerRows = false;                       // the product has ledger rows in the storeroom

  // 差异: the stock minus the book figure (no stock row: as 0).
  qint64 Difference() const { return stock.value_or(0) - book; }
  // Whether the row is listed: a figure that differs, one that cannot be
  // read, ledger rows without a stock row, or duplicated stock rows.
  bool Differs() const;
  // 说明: what is odd beyond the figures ("" nothing).
  QString Note() const;
};

struct StockCheck {
  bool ok = false;
  QString error;      // the database's reason, or the refusal (Workspace)
  int products = 0;   // (storeroom, product) pairs compared
  int differing = 0;  // rows handed over
};

// The one statement: the stock rows of the storeroom ("" every storeroom)
// and its ledgers grouped per product, in the order (place, num, name) so
// that the three sides of a product arrive together.
SqlStatement StockCheckStatement(const QString& place);

// Runs the check, each differing row handed over as it is found.
using StockCheckSink = std::function<void(StockCheckRow& row)>;
StockCheck RunStockCheck(DbConnection& db, const QString& place, const StockCheckSink& row);

// The texts of a row for the list, after the line number: 库房, 商品编号, 商品名称,
// 品牌, 型号, 单位, 库存, 账面, 差异, 说明.
QStringList StockCheckCells(const StockCheckRow& row);
inline constexpr int kStockCheckCellCount = 10;

// --- ledger rows without a document ----------------------------------------------

struct UndocumentedRow {
  QString time, place;
  bool issue = false;  // chu_ku (出库), else ru_ku (入库)
  QString num, name;
  qint64 quantity = 0;
  QString log;  // the issue ledger's log (its project)
};

struct UndocumentedRows {
  bool ok = false;
  QString error;
  // The database has no document tables: every row would count, none is listed.
  bool documentsMissing = false;
  std::vector<UndocumentedRow> rows;
};

// The ledger rows of the storeroom ("" every one) from `since` on (a time
// text as the ledgers hold it) that no document lists, by the stock card's
// matching (StockCardLedgerDocument); oldest first.
SqlStatement UndocumentedRowsStatement(const QString& place, const QString& since, Dialect::Kind engine);
UndocumentedRows ListUndocumentedRows(DbConnection& db, const QString& place, const QString& since);

}  // namespace jxc
