#include "ui/stockout/issue_sheet.h"

#include <memory>

#include "ledger/documents/documents.h"
#include "ledger/workspace.h"
#include "print/print_table.h"
#include "print/print_window.h"
#include "print/table_filler.h"
#include "print/table_renderer.h"
#include "print/table_source.h"

namespace jxc {
namespace {

constexpr int kQuantityColumn = 6;  // of the out-list

// The sheet's heights in millimetres, as its styles and the engine set them.
constexpr double kMarginsMm = 8 + 10;
constexpr double kPageNumberMm = 6;
constexpr double kHeadMm = 10 + 10 + 7;  // title, heading line, column titles
constexpr double kFooterMm = 17;
constexpr double kRowMm = 5;

QString QuantityTotal(const TableSource& outList) {
  qint64 total = 0;
  for (int r = 0; r < outList.RowCount(); ++r) total += outList.Text(r, kQuantityColumn).trimmed().toLongLong();
  return QString::number(total);
}

}  // namespace

QStringList IssuePaperNames() {
  return {QStringLiteral("A4 每页8行"), QStringLiteral("A4 整页"), QStringLiteral("241×140mm 三联单")};
}

QString IssuePaperKey(IssuePaper paper) {
  switch (paper) {
    case IssuePaper::A4:
      return QStringLiteral("a4");
    case IssuePaper::Continuous241x140:
      return QStringLiteral("241x140");
    case IssuePaper::Form8Lines:
      break;
  }
  return QStringLiteral("a4-8");
}

std::optional<IssuePaper> IssuePaperFromKey(const QString& key) {
  for (const IssuePaper p : {IssuePaper::Form8Lines, IssuePaper::A4, IssuePaper::Continuous241x140})
    if (IssuePaperKey(p) == key.trimmed().toLower()) return p;
  return std::nullopt;
}

int IssueSheetLinesPerPage(IssuePaper paper) {
  if (paper != IssuePaper::A4) return 7;  // the 8-line form: 7 rows and the signature
  const double body =
      PaperSize(kPaperA4).size(QPageSize::Millimeter).height() - kMarginsMm - kPageNumberMm - kHeadMm - kFooterMm;
  return int(body / kRowMm);
}

PrintRequest IssueSheetRequest(const TableSource& outList, const QString& timeText, const QString& documentNumber,
                               const IssueSheetInfo& info) {
  const QString song = QStringLiteral("宋体");
  PrintRequest r;
  r.sourceList = &outList;
  r.title = QStringLiteral("北京澜岳科技发展有限责任公司\r\n") + timeText + QStringLiteral("库房出库明细");
  r.pageHeader = QStringLiteral("\r\n") + timeText;
  // On every page, so that a loose page still names its document.
  if (!documentNumber.isEmpty()) *r.pageHeader += QStringLiteral("    单号: ") + documentNumber;
  // A copy says so on the heading's first line, which the sheet leaves blank.
  if (!info.reprintTime.isEmpty()) r.pageHeader = QStringLiteral("补打 ") + info.reprintTime + *r.pageHeader;
  // And as Code 128: scanned into 单据查询's number field it opens the document.
  r.pageBarcode = documentNumber;
  // The signature line sits at the right-hand side of the page.
  r.pageFooter = QStringLiteral("\r\n") + QString(77, QLatin1Char(' ')) + QStringLiteral("领用人签字:");
  // Who issued from where and how much, on the footer's first line (blank on
  // the specified sheet, the heading line has no room left): the sheet can be
  // checked against the shelf without the screen.
  if (!info.place.isEmpty() || !info.operatorName.isEmpty()) {
    r.pageFooter = QStringLiteral("库房: %1    经办人: %2    合计数量: %3")
                       .arg(info.place, info.operatorName, QuantityTotal(outList)) +
                   *r.pageFooter;
  }
  r.rowsPerPage = IssueSheetLinesPerPage(info.paper) + 1;
  // Every out-list column but its own "序号" and the hidden remaining stock.
  r.columns = {1, 2, 3, 4, 5, 6, 7, 8};
  r.columnWidths = {26, 27, 27, 27, 12, 12, 19, 27};
  r.titleStyle = PrintStyle{QStringLiteral("10"), QStringLiteral("1"), song, QStringLiteral("8")};
  r.pageHeaderStyle = PrintStyle{QStringLiteral("10"), QStringLiteral("0"), song, QStringLiteral("8")};
  r.pageFooterStyle = PrintStyle{QStringLiteral("17"), QStringLiteral("0"), song, QStringLiteral("8")};
  r.rowStyle = PrintStyle{QStringLiteral("5"), QStringLiteral("0"), song, QStringLiteral("6")};
  r.columnTitleStyle = PrintStyle{QStringLiteral("7"), QStringLiteral("1"), song, QStringLiteral("7")};
  r.footerMode = 0;
  // "第 n 页 共 m 页" at the foot of every page: a sheet of several pages stays in order.
  r.pageNumbers = true;
  r.subtotalFontSize = 8;
  r.landscape = false;
  r.paper = info.paper == IssuePaper::Continuous241x140 ? kPaperContinuous241x140 : kPaperA4;
  r.serialColumn = true;
  return r;
}

bool PrintIssueSheet(Workspace& workspace, const TableSource& outList, const QString& timeText,
                     const QString& documentNumber, IssueSheetInfo info) {
  // A copy of the rows: choosing another paper in the preview fills the sheet again.
  QStringList titles;
  for (int c = 0; c < outList.ColumnCount(); ++c) titles << outList.ColumnTitle(c);
  QList<QStringList> rows;
  for (int r = 0; r < outList.RowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < outList.ColumnCount(); ++c) cells << outList.Text(r, c);
    rows << cells;
  }
  auto copy = std::make_shared<const MemoryTableSource>(titles, rows);
  info.paper = IssuePaperFromKey(workspace.IssuePaper()).value_or(IssuePaper::Form8Lines);

  PaperChoice choice;
  choice.names = IssuePaperNames();
  choice.current = int(info.paper);
  choice.choose = [copy, timeText, documentNumber, info, &workspace](int index) mutable -> std::optional<ReportTable> {
    if (index < 0 || index >= IssuePaperNames().size()) return std::nullopt;
    info.paper = IssuePaper(index);
    PreparedPrint prepared = PreparePrintTable(IssueSheetRequest(*copy, timeText, documentNumber, info));
    if (prepared.outcome != PrintOutcome::Ready) return std::nullopt;
    workspace.SetIssuePaper(IssuePaperKey(info.paper));
    return std::move(prepared.table);
  };
  return PrintTable(IssueSheetRequest(*copy, timeText, documentNumber, info), std::move(choice));
}

bool ReprintIssueSheet(Workspace& workspace, const Document& document, const QString& reprintTime) {
  // The out-list's columns, as the stock-out page lists them.
  const MemoryTableSource source(
      {QStringLiteral("序号"), QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("品牌"),
       QStringLiteral("型号"), QStringLiteral("单位"), QStringLiteral("出库数量"), QStringLiteral("备注"),
       QStringLiteral("指定项目"), QStringLiteral("剩余库存")},
      IssueSheetRows(document));
  IssueSheetInfo info;
  info.place = document.header.place;
  info.operatorName = document.header.account;
  info.reprintTime = reprintTime;
  return PrintIssueSheet(workspace, source, DocumentTimeText(document.header), document.header.number, info);
}

}  // namespace jxc
