// The result-list control: columns, rows, cells, selection, deletion with the
// "序号" column, exact search, row backgrounds, mouse signals and large contents.
#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QTest>
#include <ostream>

#include "ui/common/result_list.h"

// gtest looks this PrintTo up next to QString, so failing QString comparisons print the text in
// quotes, converted to UTF-8, instead of raw bytes.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace jxc {
namespace {

// Each test starts with a 600 by 300 list of four columns: the serial column, a name, a
// right-aligned quantity and a zero-width stock column.
class ShellResultListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    list.resize(600, 300);
    list.AddColumn(QStringLiteral("序号"), 40);
    list.AddColumn(QStringLiteral("商品名称"), 120);
    list.AddColumn(QStringLiteral("数量"), 60, Qt::AlignRight);
    list.AddColumn(QStringLiteral("剩余库存"), 0);
    // With column 0 as the serial column, rows are appended with an empty first cell and the list
    // writes the row number into it.
    list.SetSerialColumn(0);
  }
  // Row i gets the name 产品(i+1), the quantity i*10 and the stock 100-i. For example, i = 2 gives
  // 产品3, 20 and 98, the values that ColumnAddedLaterLeavesTheRowsIntact reads back.
  void Fill(int n) {
    for (int i = 0; i < n; ++i)
      list.AppendRow(
          {QString(), QStringLiteral("产品%1").arg(i + 1), QString::number(i * 10), QString::number(100 - i)});
  }
  QStringList Serials() const {
    QStringList out;
    for (int r = 0; r < list.RowCount(); ++r) out << list.Cell(r, 0);
    return out;
  }
  // The point is in viewport coordinates, which is what the QTest mouse events sent to
  // list.viewport() expect.
  QPoint CellCentre(int row, int column) { return list.visualRect(list.model()->index(row, column)).center(); }

  ResultList list;
};

TEST_F(ShellResultListTest, ColumnsHaveTitleWidthAndAlignmentAndZeroWidthHides) {
  EXPECT_EQ(list.ColumnCount(), 4);
  EXPECT_EQ(list.ColumnTitle(1), QStringLiteral("商品名称"));
  // A column index past the last one gives an empty title.
  EXPECT_EQ(list.ColumnTitle(9), QString());
  EXPECT_EQ(list.ColumnWidth(1), 120);
  // The control's own ColumnWidth and the view's columnWidth must agree.
  EXPECT_EQ(list.columnWidth(1), 120);
  EXPECT_EQ(list.ColumnAlignment(2), Qt::AlignRight);
  EXPECT_EQ(list.ColumnWidth(3), 0);
  EXPECT_TRUE(list.isColumnHidden(3));
  EXPECT_EQ(list.model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("商品名称"));

  Fill(1);
  // The hidden column still carries its data.
  EXPECT_EQ(list.Cell(0, 3), QStringLiteral("100"));
  // The alignment role may combine a vertical flag with the horizontal one, so the check masks for
  // AlignRight only.
  const int align = list.model()->data(list.model()->index(0, 2), Qt::TextAlignmentRole).toInt();
  EXPECT_TRUE(align & Qt::AlignRight);
}

TEST_F(ShellResultListTest, AppendReadAndWriteCells) {
  // AppendRow returns the index of the new row. Called with no cells, it still makes a full row of
  // empty texts, with the serial written.
  EXPECT_EQ(list.AppendRow({QString(), QStringLiteral("扳手")}), 0);
  EXPECT_EQ(list.AppendRow(), 1);
  EXPECT_EQ(list.RowCount(), 2);
  EXPECT_EQ(list.model()->rowCount(), 2);
  EXPECT_EQ(list.Cell(0, 1), QStringLiteral("扳手"));
  EXPECT_EQ(list.Cell(0, 2), QString());  // cells not given are empty
  // Row always has ColumnCount texts, and the serial "1" is there although an empty first cell was
  // given.
  EXPECT_EQ(list.Row(0), (QStringList{QStringLiteral("1"), QStringLiteral("扳手"), QString(), QString()}));

  list.SetCell(1, 2, QStringLiteral("12"));
  EXPECT_EQ(list.Cell(1, 2), QStringLiteral("12"));
  list.SetCell(1, 2, QString());
  EXPECT_EQ(list.Cell(1, 2), QString());
  EXPECT_EQ(list.model()->data(list.model()->index(0, 1)).toString(), QStringLiteral("扳手"));

  // Outside the rows or columns: empty text, writes ignored.
  for (auto [row, column] : {std::pair{-1, 0}, {2, 0}, {0, -1}, {0, 4}}) {
    EXPECT_EQ(list.Cell(row, column), QString());
    list.SetCell(row, column, QStringLiteral("x"));
  }
  // Writes outside the list must not create rows.
  EXPECT_EQ(list.RowCount(), 2);
  // More cells than columns: the extra ones are dropped.
  const int r = list.AppendRow(
      {QStringLiteral("9"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("extra")});
  EXPECT_EQ(list.Row(r).size(), 4);
}

// Serials are row positions, so deleting the middle of three rows leaves 1, 2 and not 1, 3.
TEST_F(ShellResultListTest, SerialColumnHoldsTheRowCountAndIsRenumberedAfterDeletion) {
  Fill(3);
  EXPECT_EQ(Serials(), (QStringList{"1", "2", "3"}));
  list.DeleteRow(1);
  EXPECT_EQ(list.RowCount(), 2);
  EXPECT_EQ(list.Cell(1, 1), QStringLiteral("产品3"));
  EXPECT_EQ(Serials(), (QStringList{"1", "2"}));
  list.DeleteRow(7);  // outside: nothing
  list.DeleteRow(-1);
  EXPECT_EQ(list.RowCount(), 2);
  // A serial overwritten by hand is restored by Renumber, which rewrites 1..RowCount.
  list.SetCell(0, 0, QStringLiteral("x"));
  list.Renumber();
  EXPECT_EQ(Serials(), (QStringList{"1", "2"}));
  // Appending after a deletion writes the new row count.
  Fill(1);
  EXPECT_EQ(Serials(), (QStringList{"1", "2", "3"}));
}

// Of the rows 4, 1, -1, 6 and 2, only 1, 2 and 4 are valid, because 6 equals RowCount. The single
// notice spans (1,0) to (4,3), from the lowest to the highest valid row and across every column,
// yet row 3 inside that span keeps its background.
TEST_F(ShellResultListTest, RowBackgroundsSetTogetherWithOneChangeNotice) {
  Fill(6);
  const QColor pink(0xff, 0xd6, 0xd6);
  QSignalSpy changed(list.model(), &QAbstractItemModel::dataChanged);
  // In any order; rows outside the list are ignored.
  list.SetRowBackgrounds({4, 1, -1, 6, 2}, pink);
  ASSERT_EQ(changed.size(), 1);
  EXPECT_EQ(changed[0][0].toModelIndex(), list.model()->index(1, 0));
  EXPECT_EQ(changed[0][1].toModelIndex(), list.model()->index(4, 3));
  EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>{Qt::BackgroundRole});
  QList<bool> coloured;
  for (int r = 0; r < list.RowCount(); ++r) coloured << (list.RowBackground(r) == pink);
  EXPECT_EQ(coloured, (QList<bool>{false, true, true, false, true, false}));
  EXPECT_EQ(list.model()->data(list.model()->index(2, 1), Qt::BackgroundRole).value<QColor>(), pink);

  // An invalid colour gives the rows back the view's own; no row, no notice.
  list.SetRowBackgrounds({2}, QColor());
  EXPECT_FALSE(list.RowBackground(2).isValid());
  EXPECT_EQ(list.RowBackground(4), pink);
  // An empty set and a set of only outside rows send no notice, so the count stays at 2.
  list.SetRowBackgrounds({}, pink);
  list.SetRowBackgrounds({9}, pink);
  EXPECT_EQ(changed.size(), 2);
}

// Without SetSerialColumn, a column titled "序号" is plain text, and deletion does not renumber it.
TEST_F(ShellResultListTest, ListWithoutSerialColumnKeepsItsTexts) {
  ResultList plain;
  plain.AddColumn(QStringLiteral("序号"), 40);
  plain.AppendRow({QStringLiteral("7")});
  plain.AppendRow({QStringLiteral("8")});
  plain.DeleteRow(0);
  EXPECT_EQ(plain.Cell(0, 0), QStringLiteral("8"));
  EXPECT_EQ(plain.SerialColumn(), -1);
}

TEST_F(ShellResultListTest, SelectedRowFollowsClicksAndDeletion) {
  // The list must be shown so that the mouse click can hit a laid-out cell.
  list.show();
  Fill(5);
  EXPECT_EQ(list.SelectedRow(), -1);
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, CellCentre(2, 1));
  EXPECT_EQ(list.SelectedRow(), 2);
  list.SelectRow(4);
  EXPECT_EQ(list.SelectedRow(), 4);
  list.SelectRow(-1);
  EXPECT_EQ(list.SelectedRow(), -1);
  list.SelectRow(3);
  // Deleting the selected row clears the selection instead of moving it to a neighbour.
  list.DeleteRow(3);
  EXPECT_EQ(list.SelectedRow(), -1);
  list.SelectRow(1);
  list.DeleteAllRows();
  EXPECT_EQ(list.RowCount(), 0);
  EXPECT_EQ(list.model()->rowCount(), 0);
  EXPECT_EQ(list.SelectedRow(), -1);
  EXPECT_EQ(list.Cell(0, 1), QString());
  // After DeleteAllRows, appending starts again at row 0 with the serial "1".
  EXPECT_EQ(list.AppendRow({QString(), QStringLiteral("again")}), 0);
  EXPECT_EQ(list.Cell(0, 0), QStringLiteral("1"));
}

// FindRow matches the whole text and is case-sensitive. A trailing space or a prefix does not
// match, and the empty text finds a row whose cell is empty.
TEST_F(ShellResultListTest, FindRowComparesTextsExactly) {
  list.AppendRow({QString(), QStringLiteral("abc")});
  list.AppendRow({QString(), QStringLiteral("ABC")});
  list.AppendRow({QString(), QStringLiteral("螺丝刀")});
  list.AppendRow({QString(), QStringLiteral("abc")});
  list.AppendRow({QString(), QString()});
  EXPECT_EQ(list.FindRow(1, QStringLiteral("abc")), 0);
  EXPECT_EQ(list.FindRow(1, QStringLiteral("ABC")), 1);
  EXPECT_EQ(list.FindRow(1, QStringLiteral("螺丝刀")), 2);
  // The third argument is the first row to search, so starting at 1 skips row 0 and finds the
  // second "abc".
  EXPECT_EQ(list.FindRow(1, QStringLiteral("abc"), 1), 3);
  EXPECT_EQ(list.FindRow(1, QStringLiteral("abc ")), -1);
  EXPECT_EQ(list.FindRow(1, QStringLiteral("ab")), -1);
  EXPECT_EQ(list.FindRow(1, QStringLiteral("螺丝")), -1);
  EXPECT_EQ(list.FindRow(1, QString()), 4);
  EXPECT_EQ(list.FindRow(9, QStringLiteral("abc")), -1);
  // The serial column is searchable too: "4" is the serial of row 3.
  EXPECT_EQ(list.FindRow(0, QStringLiteral("4")), 3);
}

TEST_F(ShellResultListTest, DoubleClickAndContextMenuReportTheRow) {
  list.show();
  Fill(3);
  QSignalSpy doubled(&list, &ResultList::RowDoubleClicked);
  QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, CellCentre(1, 1));
  ASSERT_EQ(doubled.size(), 1);
  EXPECT_EQ(doubled.at(0).at(0).toInt(), 1);
  // Three rows do not reach y = 280 in the 300-high list, so the double-click misses every row and
  // reports -1.
  QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, QPoint(10, 280));  // below the rows
  ASSERT_EQ(doubled.size(), 2);
  EXPECT_EQ(doubled.at(1).at(0).toInt(), -1);
  // A right-button double-click emits nothing.
  QTest::mouseDClick(list.viewport(), Qt::RightButton, {}, CellCentre(1, 1));
  EXPECT_EQ(doubled.size(), 2);

  QSignalSpy menu(&list, &ResultList::ContextMenuWanted);
  const QPoint at = CellCentre(2, 1);
  // The event's position is in viewport coordinates. The signal must carry the global position and
  // also select the row under the point.
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, list.viewport()->mapToGlobal(at));
  QCoreApplication::sendEvent(list.viewport(), &event);
  ASSERT_EQ(menu.size(), 1);
  EXPECT_EQ(menu.at(0).at(0).toInt(), 2);
  EXPECT_EQ(menu.at(0).at(1).toPoint(), list.viewport()->mapToGlobal(at));
  EXPECT_EQ(list.SelectedRow(), 2);
}

TEST_F(ShellResultListTest, ColumnAddedLaterLeavesTheRowsIntact) {
  Fill(3);
  // AddColumn returns the new column's index. Existing rows get an empty cell in that column.
  const int c = list.AddColumn(QStringLiteral("备注"), 80);
  EXPECT_EQ(c, 4);
  EXPECT_EQ(list.Cell(2, 1), QStringLiteral("产品3"));
  EXPECT_EQ(list.Cell(2, 3), QStringLiteral("98"));
  EXPECT_EQ(list.Cell(2, 4), QString());
  list.SetCell(2, 4, QStringLiteral("note"));
  EXPECT_EQ(list.Cell(2, 4), QStringLiteral("note"));
}

// 200000 rows go in through a single AppendRows call. Three rounds over the even rows make 300000
// rewrites.
TEST_F(ShellResultListTest, ManyRowsAndRewritesKeepEveryText) {
  const int n = 200000;
  QList<QStringList> rows;
  rows.reserve(n);
  for (int i = 0; i < n; ++i)
    rows.append({QString(), QStringLiteral("产品%1").arg(i), QString::number(i), QString::number(-i)});
  list.AppendRows(rows);
  EXPECT_EQ(list.RowCount(), n);
  EXPECT_EQ(list.model()->rowCount(), n);
  EXPECT_EQ(list.Cell(n - 1, 0), QString::number(n));
  // Enough rewrites to make the list gather its dead texts more than once.
  for (int round = 0; round < 3; ++round)
    for (int i = 0; i < n; i += 2) list.SetCell(i, 1, QStringLiteral("改写后的很长的产品名称%1-%2").arg(round).arg(i));
  // The expected text depends on parity: odd rows keep their first text, and even rows hold the
  // last round's text (round 2).
  for (int i : {0, 1, 2, 4999, 100000, n - 2, n - 1}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(list.Cell(i, 1),
              i % 2 ? QStringLiteral("产品%1").arg(i) : QStringLiteral("改写后的很长的产品名称2-%1").arg(i));
    EXPECT_EQ(list.Cell(i, 2), QString::number(i));
  }
  EXPECT_EQ(list.FindRow(2, QString::number(n - 1)), n - 1);
  list.DeleteRow(0);
  EXPECT_EQ(list.Cell(0, 0), QStringLiteral("1"));
  // Deleting row 0 renumbers every remaining row, so the row now at n-2 shows n-1.
  EXPECT_EQ(list.Cell(n - 2, 0), QString::number(n - 1));
}

TEST_F(ShellResultListTest, VeryLongTextIsKeptWhole) {
  // A single 100000-character text must survive a later append and still be found by an exact
  // FindRow.
  const QString longText(100000, QChar(u'长'));
  Fill(1);
  list.SetCell(0, 1, longText);
  list.AppendRow({QString(), QStringLiteral("after")});
  EXPECT_EQ(list.Cell(0, 1), longText);
  EXPECT_EQ(list.Cell(1, 1), QStringLiteral("after"));
  EXPECT_EQ(list.FindRow(1, longText), 0);
}

}  // namespace
}  // namespace jxc
