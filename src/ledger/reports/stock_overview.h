#pragma once
// The stock overview: every stock row (tab_total) of one storeroom or of all,
// with the minimum stock set for it (min_stock), the rows below their minimum
// and the totals; and the writing of one minimum.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "db/db_access.h"
#include "db/dialect.h"

namespace jxc {

struct StockOverviewQuery {
  QString keyword;       // contained in the product name or number; "" lists all
  QString place;         // the storeroom; "" for every storeroom
  bool lowOnly = false;  // only the rows below their minimum
};

// The SELECT joining each stock row to its minimum. The keyword is bound as
// "%keyword%" (a backslash doubled on PostgreSQL, as in the ledger queries).
SqlStatement StockOverviewStatement(const StockOverviewQuery& query, Dialect::Kind engine = Dialect::Kind::Sqlite);
// The same rows without the minimums, for a server database that has no
// min_stock table yet.
SqlStatement StockOverviewWithoutMinimumStatement(const StockOverviewQuery& query,
                                                  Dialect::Kind engine = Dialect::Kind::Sqlite);

struct StockOverviewRow {
  QString num, name, brand, model, unit, quantity, place;
  std::optional<qint64> minimum;  // none set
  bool low = false;               // a minimum is set and the stock is below it
};

// Whether a stock text lies below the minimum. A stock figure that is no
// whole number in range counts as 0, as in the totals.
bool BelowMinimum(const QString& quantity, std::optional<qint64> minimum);

struct StockOverview {
  bool ok = false;                // the rows could be read
  QString error;                  // the database's reason when not
  bool minimumsAvailable = true;  // false: the server has no min_stock table
  QList<StockOverviewRow> rows;   // lowOnly: the low rows only
  int rowCount = 0;               // rows listed
  qint64 totalQuantity = 0;
  int lowCount = 0;
};

// Runs the query on its own record set. When the joined statement fails but
// the plain one runs, the server lacks min_stock: rows without minimums.
StockOverview ListStockOverview(DbConnection& db, const StockOverviewQuery& query);

// The texts of one row for the list, after the line number: 商品编号, 商品名称,
// 品牌, 型号, 单位, 库存, 最低库存, 库房.
QStringList StockOverviewCells(const StockOverviewRow& row);
inline constexpr int kStockOverviewCellCount = 8;

// The same query, each listed row handed over as it is read instead of being
// kept: its kStockOverviewCellCount texts in StockOverviewCells order (the
// receiver may move them away), its minimum and whether it is low. The
// overview comes back with its rows empty. The statement without minimums
// runs only when the joined one failed before handing over any row; a failure
// after some rows is reported as such.
using StockOverviewSink = std::function<void(QString* cells, std::optional<qint64> minimum, bool low)>;
StockOverview StreamStockOverview(DbConnection& db, const StockOverviewQuery& query, const StockOverviewSink& row);

// Writes (or, with nullopt, removes) the minimum of one stock row; one statement.
SqlStatement SetMinimumStatement(const QString& num, const QString& name, const QString& place,
                                 std::optional<qint64> minimum, Dialect::Kind engine);

// NotPermitted: the operator may not set it (Workspace::SetMinimum).
enum class MinimumWrite { Saved, TableMissing, Failed, NotPermitted };
struct MinimumWriteResult {
  MinimumWrite outcome = MinimumWrite::Failed;
  QString error;  // the database's reason of a failure
};
MinimumWriteResult SetMinimum(DbConnection& db, const QString& num, const QString& name, const QString& place,
                              std::optional<qint64> minimum);

// How many stock rows of the storeroom lie below their minimum; nullopt when
// the count could not be read (no min_stock table among them).
std::optional<int> CountBelowMinimum(DbConnection& db, const QString& place);

}  // namespace jxc
