#include "ui/transfer/transfer_sheet.h"

#include "ledger/documents/documents.h"
#include "ledger/transfer/transfers.h"
#include "print/print_table.h"
#include "print/table_source.h"

namespace jxc {

PrintRequest TransferSheetRequest(const TableSource& lines, const QString& timeText, const QString& documentNumber,
                                  const QString& source, const QString& target) {
  const QString song = QStringLiteral("宋体");
  PrintRequest r;
  r.sourceList = &lines;
  r.title = QStringLiteral("北京澜岳科技发展有限责任公司\r\n调拨单");
  // On every page, so that a loose page still names its document and both storerooms.
  QString header = QStringLiteral("\r\n") + timeText;
  if (!documentNumber.isEmpty()) header += QStringLiteral("    单号: ") + documentNumber;
  header += QStringLiteral("    调出库房: %1    调入库房: %2").arg(source, target);
  r.pageHeader = header;
  r.pageFooter = QStringLiteral("\r\n") + QString(20, QLatin1Char(' ')) + QStringLiteral("调出人签字:") +
                 QString(24, QLatin1Char(' ')) + QStringLiteral("调入人签字:") + QString(24, QLatin1Char(' ')) +
                 QStringLiteral("经办人签字:");
  r.rowsPerPage = 8;
  r.columns = {1, 2, 3, 4, 5, 6};
  r.columnWidths = {30, 40, 30, 35, 15, 20};
  r.titleStyle = PrintStyle{QStringLiteral("10"), QStringLiteral("1"), song, QStringLiteral("8")};
  r.pageHeaderStyle = PrintStyle{QStringLiteral("10"), QStringLiteral("0"), song, QStringLiteral("8")};
  r.pageFooterStyle = PrintStyle{QStringLiteral("17"), QStringLiteral("0"), song, QStringLiteral("8")};
  r.rowStyle = PrintStyle{QStringLiteral("5"), QStringLiteral("0"), song, QStringLiteral("6")};
  r.columnTitleStyle = PrintStyle{QStringLiteral("7"), QStringLiteral("1"), song, QStringLiteral("7")};
  r.footerMode = 0;
  r.pageNumbers = true;
  r.subtotalFontSize = 8;
  r.landscape = false;
  r.paper = 2;
  r.serialColumn = true;
  return r;
}

bool ReprintTransferSheet(const Document& document) {
  const MemoryTableSource source(
      {QStringLiteral("序号"), QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("品牌"),
       QStringLiteral("型号"), QStringLiteral("单位"), QStringLiteral("数量")},
      TransferSheetRows(document));
  return PrintTable(TransferSheetRequest(source, DocumentTimeText(document.header), document.header.number,
                                         document.header.place, TransferTarget(document.header)));
}

}  // namespace jxc
