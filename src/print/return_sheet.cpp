#include "print/return_sheet.h"

namespace jxc {

PrintRequest ReturnSheetRequest(const TableSource& lines, const ReturnSheetHeading& h) {
  const QString song = QStringLiteral("宋体");
  PrintRequest r;
  r.sourceList = &lines;
  r.title = QStringLiteral("北京澜岳科技发展有限责任公司\r\n退库单");
  // On every page, so that a loose page still names its return and the stock-out behind it.
  r.pageHeader = QStringLiteral("\r\n%1    单号: %2    出库单: %3\r\n库房: %4    项目: %5    操作员: %6")
                     .arg(h.timeText, h.number, h.source, h.place, h.project, h.account);
  // Once, after the last line: the total and the reason, then the signatures.
  r.pageFooter = QStringLiteral("合计数量: %1    退库原因: %2\r\n").arg(h.total).arg(h.reason) +
                 QString(20, QLatin1Char(' ')) + QStringLiteral("退库人签字:") + QString(24, QLatin1Char(' ')) +
                 QStringLiteral("库管员签字:");
  r.rowsPerPage = 8;
  r.columns = {1, 2, 3, 4, 5, 6};
  r.columnWidths = {30, 40, 30, 35, 15, 20};
  r.titleStyle = PrintStyle{QStringLiteral("10"), QStringLiteral("1"), song, QStringLiteral("8")};
  r.pageHeaderStyle = PrintStyle{QStringLiteral("14"), QStringLiteral("0"), song, QStringLiteral("8")};
  r.pageFooterStyle = PrintStyle{QStringLiteral("17"), QStringLiteral("0"), song, QStringLiteral("8")};
  r.rowStyle = PrintStyle{QStringLiteral("5"), QStringLiteral("0"), song, QStringLiteral("6")};
  r.columnTitleStyle = PrintStyle{QStringLiteral("7"), QStringLiteral("1"), song, QStringLiteral("7")};
  r.footerMode = 1;
  r.pageNumbers = true;
  r.subtotalFontSize = 8;
  r.landscape = false;
  r.paper = 2;
  r.serialColumn = true;
  return r;
}

}  // namespace jxc
