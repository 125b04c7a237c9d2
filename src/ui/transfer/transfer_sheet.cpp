#include "ui/transfer/transfer_sheet.h"

#include "ledger/documents/documents.h"
#include "ledger/transfer/transfers.h"
#include "print/print_table.h"
#include "print/table_source.h"

namespace jxc {

MemoryTableSource TransferSheetSource(QList<QStringList> rows) {
  // 实收数量 stays blank: the receiver writes what he counted.
  for (QStringList& row : rows) {
    while (row.size() < 7) row << QString();
    row << QString();
  }
  return MemoryTableSource(
      {QStringLiteral("序号"), QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("品牌"),
       QStringLiteral("型号"), QStringLiteral("单位"), QStringLiteral("数量"), QStringLiteral("实收数量")},
      std::move(rows));
}

PrintRequest TransferSheetRequest(const TableSource& lines, const QString& timeText, const QString& documentNumber,
                                  const QString& source, const QString& target, const QString& reprintTime) {
  const QString song = QStringLiteral("宋体");
  PrintRequest r;
  r.sourceList = &lines;
  r.title = QStringLiteral("北京澜岳科技发展有限责任公司\r\n调拨单");
  // On every page, so that a loose page still names its document and both storerooms.
  QString header = QStringLiteral("\r\n") + timeText;
  if (!documentNumber.isEmpty()) header += QStringLiteral("    单号: ") + documentNumber;
  header += QStringLiteral("    调出库房: %1    调入库房: %2").arg(source, target);
  // A copy says so on the heading's first line, blank otherwise.
  if (!reprintTime.isEmpty()) header.prepend(QStringLiteral("补打 ") + reprintTime);
  r.pageHeader = header;
  // Scanned into 单据查询's number field it opens the document.
  r.pageBarcode = documentNumber;
  // Three signatures on one line, 60 mm apart (a label of 22 mm and 18
  // half-em blanks of 2 mm at the footer's size), within the table's width:
  // wider, the line broke and 经办人 landed under 调出人.
  const QString gap(18, QLatin1Char(' '));
  // The sheet travels with the goods: under the signatures, who received
  // them at the target and when (the counted quantities go in 实收数量).
  r.pageFooter = QStringLiteral("\r\n") + QStringLiteral("调出人签字:") + gap + QStringLiteral("调入人签字:") + gap +
                 QStringLiteral("经办人签字:") + QStringLiteral("\r\n\r\n") + QStringLiteral("签收人:") + gap +
                 QStringLiteral("签收日期:");
  r.rowsPerPage = 8;
  r.columns = {1, 2, 3, 4, 5, 6, 7};
  // As wide in all as before 实收数量 came: the footer's signatures are spaced for it.
  r.columnWidths = {26, 36, 24, 32, 12, 18, 22};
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

bool ReprintTransferSheet(const Document& document, const QString& reprintTime) {
  const MemoryTableSource source = TransferSheetSource(TransferSheetRows(document));
  return PrintTable(TransferSheetRequest(source, DocumentTimeText(document.header), document.header.number,
                                         document.header.place, TransferTarget(document.header), reprintTime));
}

}  // namespace jxc
