#include "ui/stockout/issue_sheet.h"

#include "ledger/documents/documents.h"
#include "print/print_table.h"
#include "print/table_source.h"

namespace jxc {

PrintRequest IssueSheetRequest(const TableSource& outList, const QString& timeText, const QString& documentNumber) {
  const QString song = QStringLiteral("宋体");
  PrintRequest r;
  r.sourceList = &outList;
  r.title = QStringLiteral("北京澜岳科技发展有限责任公司\r\n") + timeText + QStringLiteral("库房出库明细");
  r.pageHeader = QStringLiteral("\r\n") + timeText;
  // On every page, so that a loose page still names its document.
  if (!documentNumber.isEmpty()) *r.pageHeader += QStringLiteral("    单号: ") + documentNumber;
  // And as Code 128: scanned into 单据查询's number field it opens the document.
  r.pageBarcode = documentNumber;
  // The signature line sits at the right-hand side of the page.
  r.pageFooter = QStringLiteral("\r\n") + QString(77, QLatin1Char(' ')) + QStringLiteral("领用人签字:");
  r.rowsPerPage = 8;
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
  r.paper = 2;
  r.serialColumn = true;
  return r;
}

bool ReprintIssueSheet(const Document& document) {
  // The out-list's columns, as the stock-out page lists them.
  const MemoryTableSource source(
      {QStringLiteral("序号"), QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("品牌"),
       QStringLiteral("型号"), QStringLiteral("单位"), QStringLiteral("出库数量"), QStringLiteral("备注"),
       QStringLiteral("指定项目"), QStringLiteral("剩余库存")},
      IssueSheetRows(document));
  return PrintTable(IssueSheetRequest(source, DocumentTimeText(document.header), document.header.number));
}

}  // namespace jxc
