// The printable table: template, operations with their clipping rules, borders,
// merged ranges, head rows, paper codes and pagination.
#include <gtest/gtest.h>

#include <QSizeF>

#include "print/report_table.h"
#include "print/table_renderer.h"

namespace jxc {
namespace {

TEST(PrintTableModel, BuiltInTemplateIsTheEmptyTable) {
  ReportTable t;
  t.AppendRows(3);
  t.SetCellText(2, 1, "x");
  // Loading replaces the whole table: the three appended rows and the text in row 2 are gone,
  // leaving one empty cell with the defaults checked below.
  ASSERT_TRUE(t.LoadTemplate(BuiltInTemplate()));
  EXPECT_EQ(t.RowCount(), 1);
  EXPECT_EQ(t.ColumnCount(), 1);
  EXPECT_EQ(t.CellText(1, 1), "");
  EXPECT_EQ(t.DefaultFontHeight(), 40);
  EXPECT_EQ(t.Format(1, 1).fontHeight, 40);
  EXPECT_EQ(t.Format(1, 1).alignment, 0);
  const PrintSettings s = t.GetPrintSettings();
  EXPECT_EQ(s.marginLeft, 230);
  EXPECT_EQ(s.marginTop, 230);
  EXPECT_EQ(s.marginRight, 230);
  EXPECT_EQ(s.marginBottom, 230);
  EXPECT_EQ(s.zoom, 100);
  EXPECT_EQ(s.pageNumberPosition, kPageNumberNone);
  EXPECT_EQ(s.paper, 0);
  EXPECT_EQ(t.HeadRows(), 0);
}

TEST(PrintTableModel, TemplateRoundTripAndDamagedBytes) {
  ReportTable t;
  t.InsertColumns(1, 2);
  t.AppendRows(2);
  t.MergeCells(1, 1, 1, 3);
  t.SetCellText(1, 1, "标题\r\n第二行");
  t.SetFontName(2, 1, 1, 3, "幼圆");
  t.SetBorders(3, 1, 1, 3, 0x3D);
  PrintSettings s = t.GetPrintSettings();
  s.paper = 1008;
  s.landscape = true;
  t.SetPrintSettings(s);
  t.SetHeadRows(2);

  ReportTable copy;
  ASSERT_TRUE(copy.LoadTemplate(t.SaveTemplate()));
  // The copy saves the very same bytes, so the load restores everything the save writes, paper
  // 1008 and landscape included.
  EXPECT_EQ(copy.SaveTemplate(), t.SaveTemplate());
  EXPECT_EQ(copy.CellText(1, 1), "标题\r\n第二行");
  EXPECT_EQ(copy.MergedRanges(), t.MergedRanges());
  EXPECT_EQ(copy.GetPrintSettings(), s);

  const QByteArray before = copy.SaveTemplate();
  for (const QByteArray& bad : {QByteArray(), QByteArray("garbage"), t.SaveTemplate().left(40)}) {
    EXPECT_FALSE(copy.LoadTemplate(bad));
    EXPECT_EQ(copy.SaveTemplate(), before) << "a failed load must leave the table as it was";
  }
}

TEST(PrintTableModel, RangesAreCutToTheTableAndStartsOutsideDoNothing) {
  ReportTable t;
  t.InsertColumns(1, 2);  // 3 columns
  t.AppendRows(1);        // 2 rows
  // Arguments are row, column, row count, column count: ten by ten from row 1, column 2 is cut to
  // rows 1-2, columns 2-3, so column 1 keeps height 40.
  t.SetFontHeight(1, 2, 10, 10, 55);
  EXPECT_EQ(t.Format(1, 1).fontHeight, 40);
  EXPECT_EQ(t.Format(1, 2).fontHeight, 55);
  EXPECT_EQ(t.Format(2, 3).fontHeight, 55);

  const QByteArray before = t.SaveTemplate();
  // Each call below starts outside the 2 by 3 table, so none may change a saved byte.
  t.SetCellText(3, 1, "x");
  t.SetFontName(0, 1, 1, 1, "黑体");
  t.SetAlignment(1, 4, 1, 1, 5);
  t.SetBorders(5, 1, 1, 1, 0x3F);
  t.MergeCells(1, 4, 1, 2);
  t.SetRowHeight(3, 1, 10);
  t.SetColumnWidth(0, 1, 10);
  t.InsertColumns(5, 1);
  EXPECT_EQ(t.SaveTemplate(), before);

  // Five columns from column 2 are cut to columns 2-3; column 1 keeps the default 200.
  t.SetColumnWidth(2, 5, 123);
  EXPECT_EQ(t.ColumnWidth(1), 200);
  EXPECT_EQ(t.ColumnWidth(3), 123);
}

TEST(PrintTableModel, InsertColumnsMovesCellsAndMerges) {
  ReportTable t;
  t.InsertColumns(1, 2);  // 3 columns
  t.SetCellText(1, 1, "a");
  t.SetCellText(1, 3, "c");
  t.AppendRows(1);
  t.MergeCells(2, 2, 1, 2);
  // Inserting before column 2 moves text c from column 3 to 4 and shifts the merged range from
  // columns 2-3 to 3-4, which RangeAt returns for cell (2, 4).
  t.InsertColumns(2, 1);
  EXPECT_EQ(t.ColumnCount(), 4);
  EXPECT_EQ(t.CellText(1, 1), "a");
  EXPECT_EQ(t.CellText(1, 4), "c");
  EXPECT_EQ(t.RangeAt(2, 4), (CellRange{2, 3, 1, 2}));
  t.InsertColumns(5, 1);  // after the last column
  EXPECT_EQ(t.ColumnCount(), 5);
  // Column 4 lies inside the range at columns 3-4, so the two new columns widen it to four
  // columns, 3-6.
  t.InsertColumns(4, 2);  // inside the merged range: it grows
  EXPECT_EQ(t.RangeAt(2, 3), (CellRange{2, 3, 1, 4}));
}

TEST(PrintTableModel, MergeReplacesOverlappingRanges) {
  ReportTable t;
  t.InsertColumns(1, 3);
  t.AppendRows(3);
  t.MergeCells(1, 1, 2, 2);
  t.MergeCells(3, 3, 2, 2);
  // Rows 2-3, columns 2-3 overlap both earlier squares, so both are dropped, not joined; an
  // unmerged cell then reports a one-cell range of its own.
  t.MergeCells(2, 2, 2, 2);  // overlaps both
  ASSERT_EQ(t.MergedRanges().size(), 1);
  EXPECT_EQ(t.MergedRanges().front(), (CellRange{2, 2, 2, 2}));
  EXPECT_EQ(t.RangeAt(1, 1), (CellRange{1, 1, 1, 1}));
}

TEST(PrintTableModel, BorderFlagsMarkEdgesAndInnerLines) {
  ReportTable t;
  t.InsertColumns(1, 2);           // 3 columns
  t.AppendRows(2);                 // 3 rows
  t.SetBorders(2, 1, 2, 3, 0x3D);  // rows 2-3: everything but the top edge
  // A middle column gets both side edges from the inner vertical lines; row 3's top edge comes
  // from the inner horizontal line under row 2.
  const int inner = kEdgeLeft | kEdgeRight;
  EXPECT_EQ(t.Format(1, 1).edges, 0);
  EXPECT_EQ(t.Format(2, 1).edges, kEdgeLeft | kEdgeRight | kEdgeBottom);
  EXPECT_EQ(t.Format(2, 2).edges, inner | kEdgeBottom);
  EXPECT_EQ(t.Format(3, 2).edges, inner | kEdgeTop | kEdgeBottom);
  EXPECT_EQ(t.Format(3, 3).edges, kEdgeLeft | kEdgeRight | kEdgeTop | kEdgeBottom);

  t.SetBorders(1, 2, 1, 1, kBorderTop);  // lines are added, never removed
  EXPECT_EQ(t.Format(1, 2).edges, kEdgeTop);
  t.SetBorders(1, 1, 1, 3, kBorderGrid);
  for (int c = 1; c <= 3; ++c) {
    EXPECT_EQ(t.Format(1, c).edges, kEdgeLeft | kEdgeTop | kEdgeRight | kEdgeBottom) << c;
  }
}

TEST(PrintTableModel, HeadRowsExtendOverVerticallyMergedCells) {
  ReportTable t;
  t.InsertColumns(1, 1);
  t.AppendRows(7);           // 8 rows
  t.MergeCells(2, 1, 3, 1);  // rows 2-4
  t.MergeCells(4, 2, 2, 1);  // rows 4-5, reached through the first
  t.SetHeadRows(2);
  // Row 2 lies in the merge of rows 2-4, so the head grows to 4; row 4 lies in the column-2 merge
  // of rows 4-5, so it grows again to 5.
  EXPECT_EQ(t.HeadRows(), 5);
  t.SetHeadRows(1);
  EXPECT_EQ(t.HeadRows(), 1);
  t.SetHeadRows(20);
  EXPECT_EQ(t.HeadRows(), 8);
}

TEST(PrintTableModel, PaperCodes) {
  EXPECT_FALSE(PaperSize(0).isValid());
  const std::pair<int, QPageSize::PageSizeId> known[] = {
      {1, QPageSize::A3},         {2, QPageSize::A4},         {3, QPageSize::A5},       {4, QPageSize::JisB4},
      {5, QPageSize::JisB5},      {6, QPageSize::Quarto},     {9, QPageSize::Letter},   {10, QPageSize::Legal},
      {11, QPageSize::Executive}, {12, QPageSize::Statement}, {13, QPageSize::Tabloid}, {14, QPageSize::Note},
      {15, QPageSize::Ledger},    {16, QPageSize::Folio},     {999 + 9, QPageSize::A4},  // Windows paper number 9 is A4
      {999 + 8, QPageSize::A3},
  };
  // Codes 1 to 16 are the table's own numbers; a code above 999, less 999, is a Windows paper
  // number, so 1008 is Windows 9, A4.
  for (const auto& [code, id] : known) EXPECT_EQ(PaperSize(code).id(), id) << code;
  EXPECT_EQ(PaperSize(7).size(QPageSize::Millimeter), QSizeF(184, 260));
  EXPECT_EQ(PaperSize(8).size(QPageSize::Millimeter), QSizeF(130, 184));
  EXPECT_FALSE(PaperSize(17).isValid());
  EXPECT_EQ(PaperSize(kPaperContinuous241x140).size(QPageSize::Millimeter), QSizeF(241, 140));
  EXPECT_FALSE(PaperSize(999 + 5000).isValid());
}

TEST(PrintTableModel, PaginationByRowsPerPageAndByHeight) {
  ReportTable t;
  t.AppendRows(11);  // 12 rows
  t.SetRowHeight(1, 12, 50);
  t.SetHeadRows(2);  // 10 body rows: 3..12
  PrintSettings s = t.GetPrintSettings();
  s.rowsPerPage = 4;
  t.SetPrintSettings(s);
  // Body rows run 3..12; with room to spare each page takes rowsPerPage rows, but at 150 only
  // three rows of 50 fit, fewer than four.
  EXPECT_EQ(Paginate(t, 10000), (QList<PageSpan>{{3, 6}, {7, 10}, {11, 12}}));
  // Never more rows than fit, even below rowsPerPage.
  EXPECT_EQ(Paginate(t, 150), (QList<PageSpan>{{3, 5}, {6, 8}, {9, 11}, {12, 12}}));
  // Automatic: as many as fit; an oversized row still gets a page.
  s.rowsPerPage = 0;
  t.SetPrintSettings(s);
  t.SetRowHeight(5, 1, 900);
  // Row 5 at 900 exceeds 200, so page one ends after rows 3-4 and row 5 stands alone; rows 6-9
  // fill exactly 200, so a page may reach the limit.
  EXPECT_EQ(Paginate(t, 200), (QList<PageSpan>{{3, 4}, {5, 5}, {6, 9}, {10, 12}}));
  // Head rows only: one page.
  t.SetHeadRows(12);
  // When every row is a head row the one span runs from 13 to 12, first past last, with no body
  // rows.
  EXPECT_EQ(Paginate(t, 200), (QList<PageSpan>{{13, 12}}));
}

}  // namespace
}  // namespace jxc
