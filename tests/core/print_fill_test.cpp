// Filling the printable table from a print request: argument checks, the
// issue sheet's row sequence, styles, subtotal regimes and page settings.
#include <gtest/gtest.h>

#include <functional>

#include "print/table_filler.h"

namespace jxc {
namespace {

// The ten columns of the out-list source. The requests pick columns 1 to 8 by index from 0, so 序号
// and 剩余库存 are never printed from the source.
const QStringList kOutListTitles{"序号", "商品编号", "商品名称", "品牌",     "型号",
                                 "单位", "出库数量", "备注",     "指定项目", "剩余库存"};
// The same time text appears in the title and in the page header.
const QString kTime = QStringLiteral("2024年3月5日14时7分9秒");
// A line break, 77 spaces and the signature label. Kinds spots footer rows by comparing their text
// with the request's footer.
const QString kFooter = QStringLiteral("\r\n") + QString(77, QChar(u' ')) + QStringLiteral("领用人签字:");

// An out-list of n lines; line i (1-based) has number "P<i>" and quantity i.
MemoryTableSource OutList(int n) {
  // The source starts with titles and no rows. Index 6, the quantity, holds i.
  MemoryTableSource src(kOutListTitles, {});
  for (int i = 1; i <= n; ++i) {
    src.AppendRow({QString::number(i), QStringLiteral("P%1").arg(i), QStringLiteral("螺丝刀"), QStringLiteral("世达"),
                   QStringLiteral("M6"), QStringLiteral("把"), QString::number(i), QString(), QStringLiteral("工程A"),
                   QStringLiteral("5")});
  }
  return src;
}

// The request the stock-out confirmation sends.
PrintRequest IssueSheet(const TableSource& list) {
  PrintRequest r;
  r.sourceList = &list;
  r.title = QStringLiteral("北京澜岳科技发展有限责任公司\r\n") + kTime + QStringLiteral("库房出库明细");
  r.pageHeader = QStringLiteral("\r\n") + kTime;
  r.pageFooter = kFooter;
  // Eight rows per page give seven data rows plus the footer row.
  r.rowsPerPage = 8;
  r.columns = {1, 2, 3, 4, 5, 6, 7, 8};
  r.columnWidths = {26, 27, 27, 27, 12, 12, 19, 27};
  // Each style holds four texts: row height, font style, font name and font size. The filler
  // multiplies heights by 10 and sizes by 5, so "10" and "8" become 100 and 40.
  r.titleStyle = PrintStyle{"10", "1", "宋体", "8"};
  r.pageHeaderStyle = PrintStyle{"10", "0", "宋体", "8"};
  r.pageFooterStyle = PrintStyle{"17", "0", "宋体", "8"};
  r.rowStyle = PrintStyle{"5", "0", "宋体", "6"};
  r.columnTitleStyle = PrintStyle{"7", "1", "宋体", "7"};
  r.footerMode = 0;
  r.pageNumbers = false;
  r.subtotalFontSize = 8;
  r.landscape = false;
  r.paper = 2;
  r.serialColumn = true;
  return r;
}

// One word per table row: title, header, columns, row <i>, subtotal, footer, spacer.
QStringList Kinds(const ReportTable& t, const PrintRequest& r) {
  QStringList out;
  const bool serial = r.serialColumn.value_or(false);
  const bool header = !r.pageHeader.value_or(QString()).isEmpty();
  // The column-title row: 3 with a page header, 2 without.
  const int head = header ? 3 : 2;
  for (int row = 1; row <= t.RowCount(); ++row) {
    const QString first = t.CellText(row, 1);
    if (row == 1) {
      out << "title";
    } else if (row < head) {
      out << "header";
    } else if (row == head) {
      out << "columns";
    } else if (first.startsWith(QStringLiteral("小计："))) {
      out << "subtotal";
    } else if (t.RangeAt(row, 1).columns > 1) {
      out << (first.isEmpty() ? "spacer" : first == r.pageFooter ? "footer" : "merged?");
    } else {
      // The product number "P7" sits after the serial column when there is one; dropping its first
      // character gives "row 7".
      out << QStringLiteral("row ") + t.CellText(row, serial ? 2 : 1).mid(1);
    }
  }
  return out;
}

QStringList Rows(int from, int to) {
  QStringList out;
  for (int i = from; i <= to; ++i) out << QStringLiteral("row %1").arg(i);
  return out;
}

TEST(PrintFill, IssueSheetRowSequence) {
  const QStringList head{"title", "header", "columns"};
  const struct {
    int lines;
    QStringList body;
  } cases[] = {
      {10, Rows(1, 7) << "footer" << Rows(8, 10) << "footer"}, {7, Rows(1, 7) << "footer"},
      {8, Rows(1, 7) << "footer" << Rows(8, 8) << "footer"},   {1, Rows(1, 1) << "footer"},
      {14, Rows(1, 7) << "footer" << Rows(8, 14) << "footer"},
  };
  for (const auto& c : cases) {
    const MemoryTableSource list = OutList(c.lines);
    const PrintRequest req = IssueSheet(list);
    const PreparedPrint p = PreparePrintTable(req);
    ASSERT_EQ(p.outcome, PrintOutcome::Ready);
    EXPECT_EQ(Kinds(p.table, req), head + c.body) << c.lines << " lines";
    // The title, page header and column-title rows form the head.
    EXPECT_EQ(p.table.HeadRows(), 3);
  }
}

TEST(PrintFill, IssueSheetCellsStylesAndSettings) {
  const MemoryTableSource list = OutList(10);
  const PrintRequest req = IssueSheet(list);
  const PreparedPrint p = PreparePrintTable(req);
  ASSERT_EQ(p.outcome, PrintOutcome::Ready);
  const ReportTable& t = p.table;
  // Eight chosen columns plus the serial column in front.
  ASSERT_EQ(t.ColumnCount(), 9);

  // Title block: merged over all columns, bold on its one cell, centred.
  EXPECT_EQ(t.RangeAt(1, 1), (CellRange{1, 1, 1, 9}));
  EXPECT_EQ(t.CellText(1, 1), req.title);
  EXPECT_EQ(t.RowHeight(1), 100);
  // Only the first cell of the merged title carries the bold style.
  EXPECT_EQ(t.Format(1, 1).fontStyle, 1);
  EXPECT_EQ(t.Format(1, 2).fontStyle, 0);
  EXPECT_EQ(t.Format(1, 9).alignment, 5);
  EXPECT_EQ(t.Format(1, 9).fontName, "宋体");
  EXPECT_EQ(t.Format(1, 9).fontHeight, 40);

  // Page-header line: merged, no alignment set.
  EXPECT_EQ(t.RangeAt(2, 5), (CellRange{2, 1, 1, 9}));
  EXPECT_EQ(t.CellText(2, 1), *req.pageHeader);
  EXPECT_EQ(t.RowHeight(2), 100);
  EXPECT_EQ(t.Format(2, 1).alignment, 0);
  EXPECT_EQ(t.Format(2, 1).fontHeight, 40);

  // Column titles with the serial column in front; widths in tenths of a mm.
  const QStringList titles{"序号", "商品编号", "商品名称", "品牌", "型号", "单位", "出库数量", "备注", "指定项目"};
  // The serial column gets 120. The other widths are the request's widths times 10.
  const int widths[] = {120, 260, 270, 270, 270, 120, 120, 190, 270};
  for (int c = 1; c <= 9; ++c) {
    EXPECT_EQ(t.CellText(3, c), titles[c - 1]);
    EXPECT_EQ(t.ColumnWidth(c), widths[c - 1]);
    EXPECT_EQ(t.Format(3, c).fontStyle, 1);
    // Column-title style "7" gives 35 for the font and 70 for the row height.
    EXPECT_EQ(t.Format(3, c).fontHeight, 35);
    EXPECT_EQ(t.Format(3, c).alignment, 5);
    EXPECT_EQ(t.Format(3, c).edges, kEdgeLeft | kEdgeTop | kEdgeRight | kEdgeBottom);
  }
  EXPECT_EQ(t.RowHeight(3), 70);

  // Data rows: serial numbers, the chosen source columns, borders without the top edge.
  for (int i = 1; i <= 10; ++i) {
    const int r = i <= 7 ? 3 + i : 4 + i;  // the footer after row 7
    EXPECT_EQ(t.CellText(r, 1), QString::number(i));
    EXPECT_EQ(t.CellText(r, 2), QStringLiteral("P%1").arg(i));
    EXPECT_EQ(t.CellText(r, 7), QString::number(i));
    EXPECT_EQ(t.CellText(r, 9), "工程A");
    // Row style "5" and "6" become height 50 and font 30.
    EXPECT_EQ(t.RowHeight(r), 50);
    EXPECT_EQ(t.Format(r, 4).fontHeight, 30);
    EXPECT_EQ(t.Format(r, 4).alignment, 5);
    EXPECT_EQ(t.Format(r, 1).edges, kEdgeLeft | kEdgeRight | kEdgeBottom);
    EXPECT_EQ(t.Format(r, 5).edges, kEdgeLeft | kEdgeRight | kEdgeBottom);
    EXPECT_EQ(t.Format(r, 9).edges, kEdgeLeft | kEdgeRight | kEdgeBottom);
  }
  // Footer: its style, no alignment, no borders.
  EXPECT_EQ(t.CellText(11, 1), kFooter);
  // Footer style "17" and "8" become height 170 and font 40.
  EXPECT_EQ(t.RowHeight(11), 170);
  EXPECT_EQ(t.Format(11, 1).fontHeight, 40);
  EXPECT_EQ(t.Format(11, 1).alignment, 0);
  EXPECT_EQ(t.Format(11, 1).edges, 0);

  const PrintSettings s = t.GetPrintSettings();
  EXPECT_EQ(s.paper, 2);
  EXPECT_FALSE(s.landscape);
  // Margins are not part of the request; these are the values the filler sets.
  EXPECT_EQ(s.marginLeft, 80);
  EXPECT_EQ(s.marginTop, 80);
  EXPECT_EQ(s.marginRight, 80);
  EXPECT_EQ(s.marginBottom, 100);
  // The request's rows per page are passed on unchanged.
  EXPECT_EQ(s.rowsPerPage, 8);
  EXPECT_EQ(s.pageNumberPosition, kPageNumberNone);
  EXPECT_EQ(s.zoom, 100);
}

TEST(PrintFill, ArgumentChecksInOrder) {
  const MemoryTableSource list = OutList(3);
  using Icon = PrintMessage::Icon;
  const struct {
    const char* name;
    std::function<void(PrintRequest&)> change;
    QString text;
    QString title;
    Icon icon;
  } cases[] = {
      {"title style of five", [](PrintRequest& r) { r.titleStyle->append("x"); }, "表头数组设置错误，该数组不能大于4",
       "系统提示", Icon::Stop},
      {"page header style of five", [](PrintRequest& r) { r.pageHeaderStyle->append("x"); },
       "页眉数组设置错误，该数组不能大于4", "系统提示", Icon::Stop},
      {"page footer style of five", [](PrintRequest& r) { r.pageFooterStyle->append("x"); },
       "页脚数组设置错误，该数组不能大于4", "系统提示", Icon::Stop},
      {"row style of five", [](PrintRequest& r) { r.rowStyle->append("x"); }, "列表数组设置错误，该数组不能大于4",
       "系统提示", Icon::Stop},
      {"column title style of five", [](PrintRequest& r) { r.columnTitleStyle->append("x"); },
       "列表标题数组设置错误，该数组不能大于4", "系统提示", Icon::Stop},
      {"no columns",
       [](PrintRequest& r) {
         // Both lists are cleared so their counts still match, and the empty-columns check is the
         // one that fires.
         r.columns.clear();
         r.columnWidths.clear();
       },
       "当前没有可打印的内容，请选择要打印的列。", "系统提示", Icon::Stop},
      {"nine widths for eight columns", [](PrintRequest& r) { r.columnWidths.append(10); },
       "列宽数组与列号数组数量不一样请重新设置", "列宽数组设置错误", Icon::Question},
      {"title style left out", [](PrintRequest& r) { r.titleStyle.reset(); },
       "表头_行高_字体属性_字体_大小，分别为4个数组", "表头数组设置错误", Icon::Question},
      {"title style of three", [](PrintRequest& r) { r.titleStyle->removeLast(); },
       "表头_行高_字体属性_字体_大小，分别为4个数组", "表头数组设置错误", Icon::Question},
      // Several failures: only the first in the order is reported.
      {"header style of six with row style of five",
       [](PrintRequest& r) {
         // Both the page-header and row styles are too long. Only the page header, checked
         // earlier, is reported.
         r.rowStyle->append("x");
         *r.pageHeaderStyle << "x"
                            << "y";
       },
       "页眉数组设置错误，该数组不能大于4", "系统提示", Icon::Stop},
      {"width mismatch with title style left out",
       [](PrintRequest& r) {
         // The width mismatch is reported ahead of the missing title style.
         r.titleStyle.reset();
         r.columnWidths.removeLast();
       },
       "列宽数组与列号数组数量不一样请重新设置", "列宽数组设置错误", Icon::Question},
  };
  for (const auto& c : cases) {
    // Each case starts from a valid sheet and changes only what it tests.
    PrintRequest req = IssueSheet(list);
    c.change(req);
    const PreparedPrint p = PreparePrintTable(req);
    EXPECT_EQ(p.outcome, PrintOutcome::Refused) << c.name;
    ASSERT_TRUE(p.message) << c.name;
    EXPECT_EQ(p.message->text, c.text) << c.name;
    EXPECT_EQ(p.message->title, c.title) << c.name;
    EXPECT_EQ(p.message->icon, c.icon) << c.name;
  }
  // Checks come before the row count: an empty list with a bad style is still refused.
  const MemoryTableSource empty = OutList(0);
  PrintRequest req = IssueSheet(empty);
  req.titleStyle.reset();
  EXPECT_EQ(PreparePrintTable(req).outcome, PrintOutcome::Refused);
}

// An empty list gives NothingToPrint and no message for the caller to show.
TEST(PrintFill, NothingToPrintWithoutMessage) {
  const MemoryTableSource empty = OutList(0);
  PreparedPrint p = PreparePrintTable(IssueSheet(empty));
  EXPECT_EQ(p.outcome, PrintOutcome::NothingToPrint);
  EXPECT_FALSE(p.message);

  // A grid holding only its title row counts as empty, as does a request with no source at all.
  const MemoryGrid titlesOnly({kOutListTitles});
  PrintRequest req = IssueSheet(empty);
  req.sourceGrid = &titlesOnly;
  EXPECT_EQ(PreparePrintTable(req).outcome, PrintOutcome::NothingToPrint);

  req.sourceGrid = nullptr;
  req.sourceList = nullptr;
  EXPECT_EQ(PreparePrintTable(req).outcome, PrintOutcome::NothingToPrint);
}

TEST(PrintFill, UnreadableTemplateIsReported) {
  const MemoryTableSource list = OutList(2);
  // Template bytes that cannot be read give TemplateFailed, with the failure message and a Stop
  // icon.
  const PreparedPrint p = PreparePrintTable(IssueSheet(list), QByteArray("not a template"));
  EXPECT_EQ(p.outcome, PrintOutcome::TemplateFailed);
  ASSERT_TRUE(p.message);
  EXPECT_EQ(p.message->text, "读取打印模板失败。");
  EXPECT_EQ(p.message->title, "失败");
  EXPECT_EQ(p.message->icon, PrintMessage::Icon::Stop);
}

// An empty page header and a missing one produce the same saved template. The head shrinks to two
// rows, and the column titles move up to row 2.
TEST(PrintFill, EmptyPageHeaderIsTheSameAsLeftOut) {
  const MemoryTableSource list = OutList(10);
  PrintRequest withEmpty = IssueSheet(list);
  withEmpty.pageHeader = QString();
  PrintRequest leftOut = IssueSheet(list);
  leftOut.pageHeader.reset();
  const PreparedPrint a = PreparePrintTable(withEmpty);
  const PreparedPrint b = PreparePrintTable(leftOut);
  EXPECT_EQ(a.table.SaveTemplate(), b.table.SaveTemplate());
  EXPECT_EQ(a.table.HeadRows(), 2);
  EXPECT_EQ(Kinds(a.table, withEmpty), QStringList({"title", "columns"})
                                           << Rows(1, 7) << "footer" << Rows(8, 10) << "footer");
  EXPECT_EQ(a.table.CellText(2, 1), "序号");
}

TEST(PrintFill, WithoutSerialColumn) {
  const MemoryTableSource list = OutList(3);
  PrintRequest req = IssueSheet(list);
  req.serialColumn = false;
  const PreparedPrint p = PreparePrintTable(req);
  const ReportTable& t = p.table;
  // Without the serial column only the eight chosen columns remain, and the title merges over all
  // eight of them.
  ASSERT_EQ(t.ColumnCount(), 8);
  EXPECT_EQ(t.RangeAt(1, 1).columns, 8);
  for (int c = 1; c <= 8; ++c) {
    EXPECT_EQ(t.CellText(3, c), kOutListTitles.at(c));
    // No serial width is added; each column is the request's width times 10.
    EXPECT_EQ(t.ColumnWidth(c), req.columnWidths.at(c - 1) * 10);
    EXPECT_EQ(t.Format(3, c).fontStyle, 1);
    EXPECT_EQ(t.Format(3, c).fontHeight, 35);
    EXPECT_EQ(t.RowHeight(3), 70);
  }
  EXPECT_EQ(t.CellText(4, 1), "P1");
  // Row 6 is the third data row, and its column 8 is 指定项目.
  EXPECT_EQ(t.CellText(6, 8), "工程A");
  EXPECT_EQ(t.Format(6, 8).edges, kEdgeLeft | kEdgeRight | kEdgeBottom);
}

// Thirteen rows, quantities 1..13 in source column 6 (the sum column 3 in the
// cases below is "品牌"; here quantities go to column 3 as well).
MemoryTableSource SumList(int n) {
  MemoryTableSource src(kOutListTitles, {});
  for (int i = 1; i <= n; ++i) {
    src.AppendRow({QString::number(i), QStringLiteral("P%1").arg(i), "件", QString::number(i) + ".5"});
  }
  return src;
}

// One subtotal line: the block's sum and its capitals, then the overall total and its capitals.
QString SubtotalText(const QString& page, const QString& pageCaps, const QString& total, const QString& totalCaps) {
  return QStringLiteral("小计：") + page + " （" + pageCaps + "） 合计：" + total + " （" + totalCaps + "）";
}

// With a footer, the subtotal and footer take two of the eight rows, leaving six data rows per
// page. The subtotals land on row 10 (3 head rows + 6 data rows + 1), row 18 and row 21.
TEST(PrintFill, SubtotalsWithFooterShowBlockSums) {
  const MemoryTableSource list = SumList(13);
  PrintRequest req = IssueSheet(list);
  req.sumColumn = 3;
  const PreparedPrint p = PreparePrintTable(req);
  const QStringList head{"title", "header", "columns"};
  EXPECT_EQ(Kinds(p.table, req), head + (Rows(1, 6) << "subtotal"
                                                    << "footer" << Rows(7, 12) << "subtotal"
                                                    << "footer" << Rows(13, 13) << "subtotal"
                                                    << "footer"));
  // Rows hold 1.5 … 13.5: blocks 1-6 = 24, 7-12 = 60, 13 = 13.5; total 97.5.
  const QString total = "97.50", totalCaps = "玖拾柒元伍角整";
  EXPECT_EQ(p.table.CellText(10, 1), SubtotalText("24.00", "贰拾肆元整", total, totalCaps));
  EXPECT_EQ(p.table.CellText(18, 1), SubtotalText("60.00", "陆拾元整", total, totalCaps));
  EXPECT_EQ(p.table.CellText(21, 1), SubtotalText("13.50", "壹拾叁元伍角整", total, totalCaps));
  // Subtotal line format: height 80, row style font, subtotal font size × 5, bordered.
  EXPECT_EQ(p.table.RowHeight(10), 80);
  EXPECT_EQ(p.table.Format(10, 1).fontHeight, 40);
  EXPECT_EQ(p.table.Format(10, 1).fontName, "宋体");
  EXPECT_EQ(p.table.Format(10, 1).alignment, 5);
  EXPECT_EQ(p.table.Format(10, 1).edges, kEdgeLeft | kEdgeRight | kEdgeBottom);
  // The subtotal merges over all nine columns.
  EXPECT_EQ(p.table.RangeAt(10, 1).columns, 9);
}

// Without a footer, seven data rows and a subtotal fill each page, and each page's figure is the
// running sum. The first is 1.5 + … + 7.5 = 31.5; the last equals the total, 97.5.
TEST(PrintFill, SubtotalsWithoutFooterShowRunningSums) {
  const MemoryTableSource list = SumList(13);
  PrintRequest req = IssueSheet(list);
  req.sumColumn = 3;
  req.pageFooter = QString();
  req.subtotalFontSize = 10;
  const PreparedPrint p = PreparePrintTable(req);
  const QStringList head{"title", "header", "columns"};
  EXPECT_EQ(Kinds(p.table, req), head + (Rows(1, 7) << "subtotal" << Rows(8, 13) << "subtotal"));
  const QString total = "97.50", totalCaps = "玖拾柒元伍角整";
  EXPECT_EQ(p.table.CellText(11, 1), SubtotalText("31.50", "叁拾壹元伍角整", total, totalCaps));
  EXPECT_EQ(p.table.CellText(18, 1), SubtotalText("97.50", totalCaps, total, totalCaps));
  // Subtotal font size 10 becomes 50.
  EXPECT_EQ(p.table.Format(11, 1).fontHeight, 50);
}

TEST(PrintFill, FooterOnceAtTheEnd) {
  const MemoryTableSource list = SumList(13);
  const QStringList head{"title", "header", "columns"};
  // With subtotals: intermediate pages get a spacer instead of the footer.
  PrintRequest req = IssueSheet(list);
  req.sumColumn = 3;
  // footerMode 1 prints the footer text only once, after the last row.
  req.footerMode = 1;
  PreparedPrint p = PreparePrintTable(req);
  EXPECT_EQ(Kinds(p.table, req), head + (Rows(1, 6) << "subtotal"
                                                    << "spacer" << Rows(7, 12) << "subtotal"
                                                    << "spacer" << Rows(13, 13) << "subtotal"
                                                    << "footer"));
  const int spacer = 11;
  // The spacer takes the footer's height, 170, so every page keeps the same length.
  EXPECT_EQ(p.table.RowHeight(spacer), 170);
  // Without subtotals: one footer after the last row.
  req.sumColumn.reset();
  p = PreparePrintTable(req);
  EXPECT_EQ(Kinds(p.table, req), head + (Rows(1, 13) << "footer"));
}

TEST(PrintFill, DefaultsOfLeftOutArguments) {
  const MemoryTableSource list = OutList(3);
  PrintRequest req;
  req.sourceList = &list;
  req.title = "T";
  req.pageHeader = "H";
  req.columns = {1, 2};
  req.columnWidths = {20, 30};
  req.titleStyle = PrintStyle{"12", "0", "黑体", "10"};
  const PreparedPrint p = PreparePrintTable(req);
  ASSERT_EQ(p.outcome, PrintOutcome::Ready);
  const ReportTable& t = p.table;
  EXPECT_EQ(t.ColumnCount(), 2);
  // Page header "20","0","宋体","8"; column titles "10","1","幼圆","9"; rows "20","0","幼圆","9".
  EXPECT_EQ(t.RowHeight(2), 200);
  EXPECT_EQ(t.Format(2, 1).fontName, "宋体");
  EXPECT_EQ(t.Format(2, 1).fontHeight, 40);
  // The column titles default to height 100 and font 幼圆 at 45.
  EXPECT_EQ(t.RowHeight(3), 100);
  EXPECT_EQ(t.Format(3, 2).fontStyle, 1);
  EXPECT_EQ(t.Format(3, 2).fontName, "幼圆");
  EXPECT_EQ(t.Format(3, 2).fontHeight, 45);
  EXPECT_EQ(t.RowHeight(4), 200);
  EXPECT_EQ(t.Format(4, 1).fontName, "幼圆");
  EXPECT_EQ(t.Format(4, 1).fontHeight, 45);
  // No footer text, no sums: just the rows.
  EXPECT_EQ(Kinds(t, req), QStringList({"title", "header", "columns", "row 1", "row 2", "row 3"}));
  const PrintSettings s = t.GetPrintSettings();
  EXPECT_EQ(s.paper, 2);
  EXPECT_FALSE(s.landscape);
  // Rows per page was left out and appears as 1 in the settings. With no footer and no sums, no
  // rows are inserted between the data rows.
  EXPECT_EQ(s.rowsPerPage, 1);
  EXPECT_EQ(s.pageNumberPosition, kPageNumberNone);
}

TEST(PrintFill, StyleFiguresAndShortArrays) {
  const MemoryTableSource list = OutList(2);
  PrintRequest req = IssueSheet(list);
  // Figures may be fractional: "7.5" gives height 75, and "7.5" gives font 37.5, cut to 37.
  req.titleStyle = PrintStyle{"7.5", "3", "楷体", "7.5"};  // 75, italic+bold, 37 (truncated)
  req.rowStyle = PrintStyle{"6"};                          // the other items from the defaults
  req.columnTitleStyle = PrintStyle{"abc", "", "", ""};    // non-numbers count 0
  const PreparedPrint p = PreparePrintTable(req);
  const ReportTable& t = p.table;
  EXPECT_EQ(t.RowHeight(1), 75);
  EXPECT_EQ(t.Format(1, 1).fontStyle, 3);
  EXPECT_EQ(t.Format(1, 4).fontName, "楷体");
  EXPECT_EQ(t.Format(1, 4).fontHeight, 37);
  // The single row-style item sets the height to 60. Font name and size come from the defaults, 幼圆
  // and 45.
  EXPECT_EQ(t.RowHeight(4), 60);
  EXPECT_EQ(t.Format(4, 2).fontName, "幼圆");
  EXPECT_EQ(t.Format(4, 2).fontHeight, 45);
  // "abc" and the empty texts count as 0 for height, style and size.
  EXPECT_EQ(t.RowHeight(3), 0);
  EXPECT_EQ(t.Format(3, 2).fontStyle, 0);
  EXPECT_EQ(t.Format(3, 2).fontHeight, 0);
}

TEST(PrintFill, PageOptions) {
  const MemoryTableSource list = OutList(2);
  PrintRequest req = IssueSheet(list);
  req.pageNumbers = true;
  req.landscape = true;
  req.paper = 1;
  PrintSettings s = PreparePrintTable(req).table.GetPrintSettings();
  // Turning on page numbers puts them at the bottom centre.
  EXPECT_EQ(s.pageNumberPosition, kPageNumberBottomCentre);
  EXPECT_TRUE(s.landscape);
  EXPECT_EQ(s.paper, 1);
  req.paper.reset();
  req.landscape.reset();
  // Resetting paper and landscape brings back paper 2 in portrait.
  s = PreparePrintTable(req).table.GetPrintSettings();
  EXPECT_EQ(s.paper, 2);
  EXPECT_FALSE(s.landscape);
}

TEST(PrintFill, AdvancedGridSource) {
  MemoryGrid grid({{"编号", "名称", "金额"}, {"1", "甲", "10.25"}, {"2", "乙", "abc"}, {"3", "丙", "5"}});
  PrintRequest req;
  req.sourceGrid = &grid;
  const MemoryTableSource ignored = OutList(9);
  // When both sources are set, the grid's first row supplies the titles and its other rows the
  // data.
  req.sourceList = &ignored;  // the grid wins
  req.title = "T";
  req.pageFooter = "F";
  req.rowsPerPage = 5;
  req.columns = {1, 2};
  req.columnWidths = {20, 30};
  req.sumColumn = 2;
  req.titleStyle = PrintStyle{"10", "1", "宋体", "8"};
  const PreparedPrint p = PreparePrintTable(req);
  ASSERT_EQ(p.outcome, PrintOutcome::Ready);
  const ReportTable& t = p.table;
  // Indexes 1 and 2 pick 名称 and 金额, so 编号 is not printed. With no page header and no serial
  // column, the titles sit on row 2.
  EXPECT_EQ(t.CellText(2, 1), "名称");
  EXPECT_EQ(t.CellText(2, 2), "金额");
  EXPECT_EQ(t.CellText(3, 1), "甲");
  EXPECT_EQ(t.CellText(4, 2), "abc");
  // Regime A with blocks of rowsPerPage - 2 = 3 rows: one subtotal and footer after row 3.
  ASSERT_EQ(t.RowCount(), 2 + 3 + 2);
  // Summing 金额: 10.25 + "abc" counted as 0 + 5 = 15.25. All three rows fit in one block, so the
  // block sum equals the total.
  EXPECT_EQ(t.CellText(6, 1), SubtotalText("15.25", "壹拾伍元贰角伍分", "15.25", "壹拾伍元贰角伍分"));
  EXPECT_EQ(t.CellText(7, 1), "F");
}

}  // namespace
}  // namespace jxc
