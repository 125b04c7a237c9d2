#pragma once
// What each kind of document means, in one table: its name, the ledgers its
// lines write and with which sign, whether it may be reversed or returned,
// the sheet that prints it, its 摘要 on the stock card and whether its rows
// count as consumption or as receipts in the reports. The pages, the
// reports and the reversal ask this table instead of naming kinds.
//
// Adding a kind: one row here, one posting builder (see posting.h), its page.
#include <QString>
#include <QStringList>
#include <vector>

namespace jxc {

// The kinds, as their numbers begin.
namespace doc {
inline const QString kIssue = QStringLiteral("CK");             // 出库单
inline const QString kReceipt = QStringLiteral("RK");           // 入库单
inline const QString kReversal = QStringLiteral("HC");          // 冲销单
inline const QString kReturn = QStringLiteral("TK");            // 退库单
inline const QString kTransfer = QStringLiteral("DB");          // 调拨单 (transfers.h)
inline const QString kStocktake = QStringLiteral("PD");         // 盘点单 (stocktake.h)
inline const QString kTransferReceipt = QStringLiteral("DR");   // 调拨签收单 (transfers.h)
inline const QString kTransferTakeBack = QStringLiteral("DT");  // 调拨退回单 (transfers.h)
}  // namespace doc

enum class DocumentSheet { None, Issue, Transfer, Return };

struct DocumentKind {
  QString code{};           // "CK"
  QString name{};           // "出库单"
  QString filterCaption{};  // in 单据查询's kind filter: "出库"
  // The ledgers its lines write. The sign is that of the ledger row against
  // the document line's quantity: a stocktake's shortage line holds -d, its
  // issue row +d.
  bool writesIssues = false, writesReceipts = false;
  int issueSign = 1, receiptSign = 1;
  // Whether its issue rows carry the line's project as their log (a stocktake
  // writes "盘点", a transfer "调拨至<target>": found by kind instead).
  bool issueLogIsProject = true;
  bool reversible = false;    // 冲销 books it again with negated quantities
  bool returnable = false;    // 退库 books red-ink rows for what came back
  bool counterEntry = false;  // itself a reversal or a return
  DocumentSheet sheet = DocumentSheet::None;
  // 摘要 on the stock card of its issue and its receipt rows ("%1" the log).
  QString issueSummary{}, receiptSummary{};
  // In the reports: its issue rows are goods consumed by projects, its
  // receipt rows goods received (a transfer or a count is neither).
  bool consumption = false, receipt = false;
};

// Every kind in the order of 单据查询's filter.
const std::vector<DocumentKind>& DocumentKinds();
// The kind of that code; nullptr for a code this release does not know.
const DocumentKind* FindDocumentKind(const QString& code);
// 出库单, 入库单, …; the code itself for a kind this release does not know.
QString DocumentKindName(const QString& code);
// The codes of the kinds for which `has` holds, quoted for an SQL list
// ("'CK', 'TK'"): constants of this table, never input.
QString KindList(bool (*has)(const DocumentKind&));

}  // namespace jxc
