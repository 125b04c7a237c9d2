#include "ledger/documents/document_kinds.h"

namespace jxc {

const std::vector<DocumentKind>& DocumentKinds() {
  // A reversal writes red ink into its original's ledger, either one; a
  // stocktake's shortage line holds -d where its issue row holds d.
  static const std::vector<DocumentKind> kinds = {
      {.code = doc::kIssue,
       .name = QStringLiteral("出库单"),
       .filterCaption = QStringLiteral("出库"),
       .writesIssues = true,
       .reversible = true,
       .returnable = true,
       .sheet = DocumentSheet::Issue,
       .issueSummary = QStringLiteral("出库(%1)"),
       .consumption = true},
      {.code = doc::kReceipt,
       .name = QStringLiteral("入库单"),
       .filterCaption = QStringLiteral("入库"),
       .writesReceipts = true,
       .reversible = true,
       .receiptSummary = QStringLiteral("入库"),
       .receipt = true},
      {.code = doc::kReversal,
       .name = QStringLiteral("冲销单"),
       .filterCaption = QStringLiteral("冲销"),
       .writesIssues = true,
       .writesReceipts = true,
       .counterEntry = true,
       .issueSummary = QStringLiteral("冲销"),
       .receiptSummary = QStringLiteral("冲销"),
       .consumption = true,
       .receipt = true},
      {.code = doc::kReturn,
       .name = QStringLiteral("退库单"),
       .filterCaption = QStringLiteral("退库"),
       .writesIssues = true,
       .counterEntry = true,
       .sheet = DocumentSheet::Return,
       .issueSummary = QStringLiteral("退库(%1)"),
       .consumption = true},
      {.code = doc::kTransfer,
       .name = QStringLiteral("调拨单"),
       .filterCaption = QStringLiteral("调拨"),
       .writesIssues = true,
       .writesReceipts = true,
       .issueLogIsProject = false,
       .sheet = DocumentSheet::Transfer,
       .issueSummary = QStringLiteral("%1"),
       .receiptSummary = QStringLiteral("调拨入库")},
      {.code = doc::kStocktake,
       .name = QStringLiteral("盘点单"),
       .filterCaption = QStringLiteral("盘点"),
       .writesIssues = true,
       .writesReceipts = true,
       .issueSign = -1,
       .issueLogIsProject = false,
       .issueSummary = QStringLiteral("盘点"),
       .receiptSummary = QStringLiteral("盘点")},
      // A transfer's arrival in its target: receipt rows, but goods moved
      // between storerooms, not goods received.
      {.code = doc::kTransferReceipt,
       .name = QStringLiteral("调拨签收单"),
       .filterCaption = QStringLiteral("调拨签收"),
       .writesReceipts = true,
       .receiptSummary = QStringLiteral("调拨签收")},
      // What the source took back of a transfer still in transit: red-ink
      // issue rows under the transfer's log, neither consumption nor reversible.
      {.code = doc::kTransferTakeBack,
       .name = QStringLiteral("调拨退回单"),
       .filterCaption = QStringLiteral("调拨退回"),
       .writesIssues = true,
       .issueLogIsProject = false,
       .counterEntry = true,
       .issueSummary = QStringLiteral("调拨退回")},
  };
  return kinds;
}

const DocumentKind* FindDocumentKind(const QString& code) {
  for (const DocumentKind& k : DocumentKinds())
    if (k.code == code) return &k;
  return nullptr;
}

QString DocumentKindName(const QString& code) {
  const DocumentKind* k = FindDocumentKind(code);
  return k ? k->name : code;
}

QString KindList(bool (*has)(const DocumentKind&)) {
  QStringList codes;
  for (const DocumentKind& k : DocumentKinds())
    if (has(k)) codes << QLatin1Char('\'') + k.code + QLatin1Char('\'');
  return codes.join(QStringLiteral(", "));
}

}  // namespace jxc
