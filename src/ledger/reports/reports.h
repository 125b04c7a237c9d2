#pragma once
// Reports over the ledgers: the stock card of one product (商品明细账: every
// receipt and issue of a date range with the running balance, between an
// opening and a closing row) and the summaries of the report page
// (consumption per project, issues and receipts per month, the reorder
// list). The sums are taken by the database; red-ink rows (reversals,
// returns) carry negative quantities there and net themselves.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "db/db_access.h"
#include "db/dialect.h"
#include "ledger/stocktake/stocktake.h"

namespace jxc {

// The issue ledger's log of a transfer's issue row begins with this, the
// target storeroom follows; a stocktake's shortage row has kStocktakeLog.
inline const QString kTransferLogPrefix = QStringLiteral("调拨至");

// --- the stock card ------------------------------------------------------------

struct StockCardQuery {
  QString num, name;  // the product, as the stock rows hold it
  QString place;      // the storeroom; "" every storeroom
  QString from, to;   // TimeRangeBounds: from <= time < to
  // The range reaches the present: the closing balance is compared with the
  // stock row(s), which hold the balance of now.
  bool comparesWithStock = false;
};

struct StockCardRow {
  QString time;
  QString documentNo;  // "" when no document of this client lists the row
  QString summary;     // 入库, 出库(project), 调拨至…, 盘点, 冲销, 退库 …
  qint64 received = 0, issued = 0, balance = 0;
  bool fromIssueLedger = false;
};

struct StockCard {
  bool ok = false;
  QString error;
  qint64 opening = 0;  // receipts minus issues before the range
  qint64 received = 0, issued = 0;
  qint64 closing = 0;  // opening + received - issued
  std::vector<StockCardRow> rows;
  // With comparesWithStock: the stock the stock rows hold (nullopt: no stock
  // row) and whether it differs from the closing balance. A database older
  // clients wrote may hold a stock row that is not the sum of its ledgers.
  std::optional<qint64> stock;
  bool mismatch = false;
};

// The statements, for the statement catalogue and the benchmark's yardstick.
SqlStatement StockCardOpeningStatement(const StockCardQuery& query);
SqlStatement StockCardMovementsStatement(const StockCardQuery& query, bool withDocuments, Dialect::Kind engine);
SqlStatement StockCardStockStatement(const StockCardQuery& query);

StockCard ReadStockCard(DbConnection& db, const StockCardQuery& query);

// The expression giving the document number of a ledger row as the stock
// card finds it, NULL when no document lists the row: for a row of ru_ku
// aliased r (issueLedger false) or of chu_ku aliased c. The values it binds
// are appended to `values`.
QString StockCardLedgerDocument(bool issueLedger, Dialect::Kind engine, QVariantList* values);

// 摘要 of a ledger row: from its document's kind when it has one, else from
// the row (the log of an issue, the sign of the quantity).
QString StockCardSummary(bool issueLedger, qint64 quantity, const QString& log, const QString& documentNo);

// The products whose name contains the keyword (the stock rows of the
// storeroom, "" every one): number, name and model, each product once.
struct CardProduct {
  QString num, name, model;
};
std::optional<std::vector<CardProduct>> FindCardProducts(DbConnection& db, const QString& keyword, const QString& place,
                                                         QString* error);

// --- the report page -------------------------------------------------------------

enum class ReportKind {
  ConsumptionByProject,  // 项目用量: project x product, totals per project
  IssuesByMonthProject,  // 月度出库(按项目)
  IssuesByMonthProduct,  // 月度出库(按商品)
  ReceiptsByMonth,       // 月度入库(按商品)
  Reorder,               // 补货清单: stock rows below their minimum
};

struct ReportQuery {
  ReportKind kind = ReportKind::ConsumptionByProject;
  QString place;     // "" every storeroom
  QString project;   // contained in the project; issue reports only
  QString keyword;   // contained in the product name or number
  QString from, to;  // TimeRangeBounds; not used by the reorder list
};

// One series of the chart beside the table: a value per category.
struct ReportSeries {
  QString name;
  QList<qint64> values;
};

struct ReportResult {
  bool ok = false;
  QString error;
  bool minimumsMissing = false;  // the reorder list on a server without min_stock
  QStringList titles;
  QList<QStringList> rows;
  QList<int> numberColumns;  // columns holding whole numbers (the export writes numbers)
  QList<int> totalRows;      // rows that are subtotals (项目合计)
  // The chart: bars per category (lines == false) or lines over the months.
  bool lines = false;
  QStringList categories;
  std::vector<ReportSeries> series;
};

// withDocuments: the monthly receipts leave out the rows a transfer's or a
// stocktake's document names (goods moved between storerooms or found in a
// count are no receipts); false on a server without the document tables.
SqlStatement ReportStatement(const ReportQuery& query, Dialect::Kind engine, bool withDocuments = true);
ReportResult RunReport(DbConnection& db, const ReportQuery& query);

// Lines drawn at most in a monthly chart; the other items are summed as 其他.
inline constexpr int kReportChartSeries = 8;

}  // namespace jxc
