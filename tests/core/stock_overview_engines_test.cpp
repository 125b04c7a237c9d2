// The stock overview on SQLite and on PostgreSQL: exact rows, totals and low
// rows, the minimum written and removed, and a database without min_stock.
#include <QSqlDatabase>
#include <QSqlQuery>

#include "core/db_engines.h"
#include "db/schema.h"
#include "ledger/reports/stock_overview.h"

namespace jxc::test {
namespace {

// Seeds five stock rows and four minimums. Together: total 5+20+0+100+7=132, and two rows are low,
// A1 in 北京 and X\9 in 宁波. The client connects only after seeding.
class StockOverviewEngines : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (IsSkipped() || HasFailure()) return;
    Exec(
        "INSERT INTO tab_total (num, name, brand, unit, specs, quantity, time, place) VALUES "
        "('A1', '螺丝', 'B1', 'M6', '个', 5, '2024-03-05 10:00:00', '北京'), "
        "('A2', '螺纹', 'B2', 'M8', '个', 20, '2024-03-05 10:00:00', '北京'), "
        "('A3', '垫片', 'B3', 'D1', '片', 0, '2024-03-05 10:00:00', '北京'), "
        "('A1', '螺丝', 'B1', 'M6', '个', 100, '2024-03-05 10:00:00', '宁波'), "
        "('X\\9', '线缆', 'B4', 'C5', '米', 7, '2024-03-05 10:00:00', '宁波')");
    // Below (5 < 10), at (20 = 20), none set, above (100 > 10) and below (7 < 8).
    Exec(
        "INSERT INTO min_stock (num, name, place, min_quantity) VALUES "
        "('A1', '螺丝', '北京', 10), ('A2', '螺纹', '北京', 20), ('A1', '螺丝', '宁波', 10), "
        "('X\\9', '线缆', '宁波', 8)");
    Connect();
  }

  // Each row's cells are followed by a one-cell list, "low" or empty, so one comparison checks the
  // cells and the low flag together.
  QList<QStringList> Cells(const StockOverview& overview) {
    QList<QStringList> out;
    for (const StockOverviewRow& row : overview.rows)
      out << StockOverviewCells(row) << QStringList{row.low ? "low" : ""};
    return out;
  }
};

TEST_P(StockOverviewEngines, ListsRowsTotalsAndLowRows) {
  // An empty query lists every storeroom.
  StockOverview all = ListStockOverview(*conn, {});
  ASSERT_TRUE(all.ok) << all.error.toStdString();
  EXPECT_TRUE(all.minimumsAvailable);
  EXPECT_EQ(all.rows.size(), 5);
  EXPECT_EQ(all.totalQuantity, 132);
  EXPECT_EQ(all.lowCount, 2);

  StockOverviewQuery beijing;
  beijing.place = "北京";
  const StockOverview b = ListStockOverview(*conn, beijing);
  ASSERT_TRUE(b.ok);
  // Ordered by storeroom and name; 型号 from unit, 单位 from specs.
  EXPECT_EQ(Cells(b), (QList<QStringList>{{"A3", "垫片", "B3", "D1", "片", "0", "", "北京"},
                                          {""},
                                          {"A1", "螺丝", "B1", "M6", "个", "5", "10", "北京"},
                                          {"low"},
                                          {"A2", "螺纹", "B2", "M8", "个", "20", "20", "北京"},
                                          {""}}));
  // Only 北京's rows count: 5+20+0=25, with A1 the one low row.
  EXPECT_EQ(b.totalQuantity, 25);
  EXPECT_EQ(b.lowCount, 1);

  StockOverviewQuery low;
  low.lowOnly = true;
  // lowOnly keeps A1 (5) and X\9 (7); the total covers only these, 12.
  const StockOverview l = ListStockOverview(*conn, low);
  ASSERT_TRUE(l.ok);
  ASSERT_EQ(l.rows.size(), 2);
  EXPECT_EQ(l.rows[0].num, "A1");
  EXPECT_EQ(l.rows[0].place, "北京");
  EXPECT_EQ(l.rows[1].num, "X\\9");
  EXPECT_EQ(l.totalQuantity, 12);
  EXPECT_EQ(l.lowCount, 2);

  EXPECT_EQ(CountBelowMinimum(*conn, "北京"), 1);
  EXPECT_EQ(CountBelowMinimum(*conn, "宁波"), 1);
  // A storeroom with no rows gives 0, not nothing.
  EXPECT_EQ(CountBelowMinimum(*conn, "上海"), 0);
}

// Keywords match the name or the num. "螺" finds three rows across two storerooms, "A1" finds one
// row per storeroom, and "X\9" finds its row with the backslash taken literally. A single quote
// finds nothing without an error, so it is bound as a value, not pasted into the SQL.
TEST_P(StockOverviewEngines, KeywordMatchesNameOrNumberAsData) {
  const struct {
    const char* keyword;
    int rows;
  } cases[] = {{"螺", 3}, {"A1", 2}, {"X\\9", 1}, {"'", 0}, {"垫片", 1}};
  for (const auto& c : cases) {
    StockOverviewQuery q;
    q.keyword = QString::fromUtf8(c.keyword);
    const StockOverview o = ListStockOverview(*conn, q);
    ASSERT_TRUE(o.ok) << c.keyword << ": " << o.error.toStdString();
    EXPECT_EQ(o.rows.size(), c.rows) << c.keyword;
  }
}

// One row per product and storeroom: a second save replaces the value, and the largest quantity is
// stored unchanged. Only nullopt deletes the row; a minimum of 0 is saved as a row.
TEST_P(StockOverviewEngines, MinimumIsWrittenReplacedAndRemoved) {
  const QString count = "SELECT count(*) FROM min_stock WHERE num = 'A3' AND place = '北京'";
  const QString value = "SELECT min_quantity FROM min_stock WHERE num = 'A3' AND place = '北京'";
  EXPECT_EQ(SetMinimum(*conn, "A3", "垫片", "北京", 3).outcome, MinimumWrite::Saved);
  EXPECT_EQ(Column(value), QStringList{"3"});
  EXPECT_EQ(SetMinimum(*conn, "A3", "垫片", "北京", qint64(2147483647)).outcome, MinimumWrite::Saved);
  EXPECT_EQ(Column(count), QStringList{"1"});
  EXPECT_EQ(Column(value), QStringList{"2147483647"});
  EXPECT_EQ(SetMinimum(*conn, "A3", "垫片", "北京", std::nullopt).outcome, MinimumWrite::Saved);
  EXPECT_EQ(Column(count), QStringList{"0"});
  // The other storeroom's minimum of the same product is untouched.
  EXPECT_EQ(SetMinimum(*conn, "A1", "螺丝", "北京", 0).outcome, MinimumWrite::Saved);
  // Ordered by place, 北京's new 0 comes before 宁波's untouched 10.
  EXPECT_EQ(Column("SELECT min_quantity FROM min_stock WHERE num = 'A1' ORDER BY place"), (QStringList{"0", "10"}));
}

// Without min_stock the listing still works. Minimum cells are empty and lowCount is 0. Writing
// reports TableMissing, and counting gives nullopt rather than 0.
TEST_P(StockOverviewEngines, DatabaseWithoutMinimumTableStillListsStock) {
  Exec("DROP TABLE min_stock");
  StockOverviewQuery q;
  q.place = "北京";
  const StockOverview o = ListStockOverview(*conn, q);
  ASSERT_TRUE(o.ok) << o.error.toStdString();
  EXPECT_FALSE(o.minimumsAvailable);
  ASSERT_EQ(o.rows.size(), 3);
  EXPECT_EQ(StockOverviewCells(o.rows[1]), (QStringList{"A1", "螺丝", "B1", "M6", "个", "5", "", "北京"}));
  EXPECT_EQ(o.totalQuantity, 25);
  EXPECT_EQ(o.lowCount, 0);
  EXPECT_EQ(SetMinimum(*conn, "A1", "螺丝", "北京", 4).outcome, MinimumWrite::TableMissing);
  EXPECT_EQ(CountBelowMinimum(*conn, "北京"), std::nullopt);
}

JXC_ON_BOTH_ENGINES(StockOverviewEngines);

// PostgreSQL's LIKE treats a backslash as its default escape, so its pattern doubles the
// backslash. The default statement, with no dialect given, keeps a single backslash.
TEST(StockOverviewStatements, EveryValueIsBound) {
  StockOverviewQuery q;
  q.keyword = "a\\b";
  q.place = "北京";
  const SqlStatement pg = StockOverviewStatement(q, Dialect::Kind::PostgreSql);
  EXPECT_TRUE(pg.text.endsWith(" where (t.name like ? or t.num like ?) and t.place = ? order by t.place, t.name"))
      << pg.text.toStdString();
  EXPECT_EQ(pg.values, (QVariantList{"%a\\\\b%", "%a\\\\b%", "北京"}));
  EXPECT_EQ(StockOverviewStatement(q).values, (QVariantList{"%a\\b%", "%a\\b%", "北京"}));
  // The embedded engine sorts the rows read instead of walking the index for the order.
  EXPECT_TRUE(
      StockOverviewStatement({}).text.endsWith(" on m.num = t.num and m.name = t.name and "
                                               "m.place = t.place order by +t.place, +t.name"));

  // SQL Server upserts with a MERGE under HOLDLOCK. Every value is bound, the minimum as qint64.
  const SqlStatement merge = SetMinimumStatement("N", "名", "北京", 7, Dialect::Kind::SqlServer);
  EXPECT_TRUE(merge.text.startsWith("merge min_stock with (holdlock)"));
  EXPECT_EQ(merge.values, (QVariantList{"N", "名", "北京", qint64(7)}));
  // A nullopt minimum becomes a DELETE with the three key values.
  EXPECT_EQ(SetMinimumStatement("N", "名", "北京", std::nullopt, Dialect::Kind::Sqlite),
            SqlStatement("delete from min_stock where num = ? and name = ? and place = ?", {"N", "名", "北京"}));
}

// Rows of one name in one storeroom are listed in the order they were
// created, as when the rows were read through the (place, name) index.
TEST(StockOverviewEmbedded, RowsOfOneNameKeepTheirOrder) {
  // 3000 rows whose nums do not rise with insertion order (n=1 gives N1917, n=2 gives N0833). The
  // names rotate over three suffixes.
  TestWorkspace ws;
  ws.CreateEmptyDatabase();
  ws.Exec(
      "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 3000) "
      "INSERT INTO tab_total (num, name, quantity, place) "
      "SELECT printf('N%04d', (n * 7919) % 3001), '螺丝' || (n % 3), 1, '北京' FROM s");
  DbConnection db(ws.Config());
  ASSERT_TRUE(db.ConnectDefault()) << db.LastError().toStdString();
  // The expected order: by name, then by rowid, which is creation order.
  const QStringList created = ws.Column("SELECT num FROM tab_total ORDER BY name, rowid");
  // The order is checked both for all storerooms and for 北京 alone.
  for (const QString& place : {QString(), QStringLiteral("北京")}) {
    StockOverviewQuery q;
    q.place = place;
    const StockOverview o = ListStockOverview(db, q);
    ASSERT_TRUE(o.ok) << o.error.toStdString();
    QStringList listed;
    for (const StockOverviewRow& row : o.rows) listed << row.num;
    EXPECT_EQ(listed, created);
  }
}

// An embedded file made before the table existed gets it when it is opened.
TEST(StockOverviewEmbedded, OlderFileGetsTheTable) {
  // Drops min_stock and opens the file again as an older file would be opened. Both the table and
  // its unique index must come back.
  TestWorkspace ws;
  ws.CreateEmptyDatabase();
  ws.Exec("DROP TABLE min_stock");
  ASSERT_TRUE(EnsureEmbeddedDatabase(ws.SqliteFile()));
  EXPECT_EQ(ws.Column("SELECT count(*) FROM sqlite_master WHERE name IN ('min_stock', "
                      "'ux_min_stock_num_name_place')"),
            QStringList{"2"});
}

}  // namespace
}  // namespace jxc::test
