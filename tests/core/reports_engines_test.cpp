// The stock card and the report page's summaries on SQLite and PostgreSQL,
// over a ledger with a reversal, a return, a transfer and a stocktake
// correction: the figures against plain SQL sums of the same rows.
#include <map>

#include "core/db_engines.h"
#include "core/text_rules.h"
#include "ledger/reports/reports.h"

namespace jxc::test {
namespace {

// Fixture shared by every test below. A1 in 北京 has 155 received and 55 issued in all, and 宁波 has
// 76 received and 40 issued, so the stock rows hold 100 and 36.
class ReportsEngines : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (IsSkipped() || HasFailure()) return;
    // Ledger rows before 2024-03-01 (50 in, 30 out in 北京) give the March card its opening of 20.
    // The -20 row nets the 03-05 receipt to zero.
    Exec(
        "INSERT INTO ru_ku (num, name, brand, unit, specs, quantity, time, place) VALUES "
        "('A1', '螺丝', 'B', 'M6', '个', 50, '2024-02-01 09:00:00', '北京'), "
        "('A1', '螺丝', 'B', 'M6', '个', 100, '2024-03-01 10:00:00', '北京'), "
        "('A1', '螺丝', 'B', 'M6', '个', 20, '2024-03-05 10:00:00', '北京'), "
        "('A1', '螺丝', 'B', 'M6', '个', -20, '2024-03-06 10:00:00', '北京'), "  // the receipt reversed
        "('A1', '螺丝', 'B', 'M6', '个', 5, '2024-03-10 10:00:00', '北京'), "    // a transfer from 宁波
        "('A1', '螺丝', 'B', 'M6', '个', 70, '2024-03-01 10:00:00', '宁波'), "
        "('A1', '螺丝', 'B', 'M6', '个', 6, '2024-03-07 11:00:00', '宁波')");  // the transfer's receipt
    // The log column holds the project name, or a transfer or stocktake marker. Reports leave the
    // '调拨至…' and '盘点' rows out of consumption. The 04-01 row lies just past a March range whose
    // end is exclusive.
    Exec(
        "INSERT INTO chu_ku (num, name, brand, unit, specs, quantity, time, place, log) VALUES "
        "('A1', '螺丝', 'B', 'M6', '个', 30, '2024-02-20 11:00:00', '北京', 'P1'), "
        "('A1', '螺丝', 'B', 'M6', '个', 10, '2024-03-02 11:00:00', '北京', 'P1'), "
        "('A2', '垫片', 'B', 'D1', '片', 12, '2024-03-02 11:00:00', '北京', 'P1'), "
        "('A1', '螺丝', 'B', 'M6', '个', -4, '2024-03-03 11:00:00', '北京', 'P1'), "  // returned
        "('A1', '螺丝', 'B', 'M6', '个', 8, '2024-03-04 11:00:00', '北京', 'P2'), "
        "('A1', '螺丝', 'B', 'M6', '个', -8, '2024-03-04 15:00:00', '北京', 'P2'), "  // reversed
        "('A1', '螺丝', 'B', 'M6', '个', 6, '2024-03-07 11:00:00', '北京', '调拨至宁波'), "
        "('A1', '螺丝', 'B', 'M6', '个', 3, '2024-03-08 11:00:00', '北京', '盘点'), "
        "('A1', '螺丝', 'B', 'M6', '个', 9, '2024-03-31 23:59:59', '北京', 'P1'), "
        "('A1', '螺丝', 'B', 'M6', '个', 1, '2024-04-01 00:00:00', '北京', 'P1'), "  // after the range
        "('A1', '螺丝', 'B', 'M6', '个', 40, '2024-03-02 11:00:00', '宁波', 'P9')");
    // Only three issue-side movements get documents here. The other ledger rows have none, so the
    // card shows them with an empty document number.
    Exec(
        "INSERT INTO danju (doc_no, kind, serial, time, place, project, account, ref_no, reason, reversed_by) VALUES "
        "('RK20240301-0001', 'RK', 1, '2024-03-01 10:00:00', '北京', '', 'u', '', '', NULL), "
        "('TK20240303-0001', 'TK', 1, '2024-03-03 11:00:00', '北京', 'P1', 'u', 'CK20240302-0001', '', NULL), "
        "('DB20240307-0001', 'DB', 1, '2024-03-07 11:00:00', '北京', '调拨至宁波', 'u', '', '', NULL)");
    // Each document line repeats its ledger row's product, quantity and project. The card links a
    // document to a ledger row by its place and time.
    Exec(
        "INSERT INTO danju_mx (doc_no, line_no, num, name, brand, unit, specs, quantity, project, returned, "
        "ref_line) VALUES "
        "('RK20240301-0001', 1, 'A1', '螺丝', 'B', 'M6', '个', 100, '', 0, 0), "
        "('TK20240303-0001', 1, 'A1', '螺丝', 'B', 'M6', '个', -4, 'P1', 0, 1), "
        "('DB20240307-0001', 1, 'A1', '螺丝', 'B', 'M6', '个', 6, '调拨至宁波', 0, 0)");
    // Receipts 155 minus issues 55 (the one on 04-01 included).
    Exec(
        "INSERT INTO tab_total (num, name, brand, unit, specs, quantity, time, place) VALUES "
        "('A1', '螺丝', 'B', 'M6', '个', 100, '2024-03-10 10:00:00', '北京'), "
        "('A2', '垫片', 'B', 'D1', '片', 5, '2024-03-02 11:00:00', '北京'), "
        "('A1', '螺丝', 'B', 'M6', '个', 36, '2024-03-07 11:00:00', '宁波')");
    // Minimums for the reorder list. They give a 20 shortfall for 北京 A1 (100 against 120) and 4
    // for 宁波 (36 against 40). A2 sits exactly at its minimum of 5.
    Exec(
        "INSERT INTO min_stock (num, name, place, min_quantity) VALUES ('A1', '螺丝', '北京', 120), "
        "('A2', '垫片', '北京', 5), ('A1', '螺丝', '宁波', 40)");
    // The seed rows all go in through Exec before the connection under test is opened.
    Connect();
  }

  // Reference figure for comparing with the reports. An empty column gives 0, otherwise the first
  // value is parsed as a 64-bit integer.
  qint64 Sum(const QString& sql) {
    const QStringList values = Column(sql);
    return values.isEmpty() ? 0 : TextToInt64(values.first());
  }

  // The end date is exclusive, like the `time < to` bounds in the reference SQL. The 03-31
  // 23:59:59 issue is inside the range and the 04-01 00:00:00 one is not.
  static StockCardQuery March(const QString& place = "北京") {
    StockCardQuery q;
    q.num = "A1";
    q.name = "螺丝";
    q.place = place;
    q.from = "2024-03-01";
    q.to = "2024-04-01";
    return q;
  }
};

TEST_P(ReportsEngines, StockCardRowsSummariesAndBalances) {
  const StockCard card = ReadStockCard(*conn, March());
  ASSERT_TRUE(card.ok) << card.error.toStdString();
  EXPECT_EQ(card.opening, Sum("SELECT (SELECT sum(quantity) FROM ru_ku WHERE num = 'A1' AND place = '北京' AND "
                              "time < '2024-03-01') - (SELECT sum(quantity) FROM chu_ku WHERE num = 'A1' AND "
                              "place = '北京' AND time < '2024-03-01')"));
  // 50 received minus 30 issued before March.
  EXPECT_EQ(card.opening, 20);
  struct Expected {
    const char* time;
    const char* doc;
    const char* summary;
    qint64 in, out, balance;
  };
  // Each balance is the previous one plus received minus issued. For example, 20 + 100 = 120, then
  // 120 - 10 = 110, and a returned -4 issue raises it to 114. Negative figures stay in the column
  // of their ledger rather than moving to the other side.
  const std::vector<Expected> expected = {
      {"2024-03-01 10:00:00", "RK20240301-0001", "入库", 100, 0, 120},
      {"2024-03-02 11:00:00", "", "出库(P1)", 0, 10, 110},
      {"2024-03-03 11:00:00", "TK20240303-0001", "退库(P1)", 0, -4, 114},
      {"2024-03-04 11:00:00", "", "出库(P2)", 0, 8, 106},
      {"2024-03-04 15:00:00", "", "冲销/退库(P2)", 0, -8, 114},
      {"2024-03-05 10:00:00", "", "入库", 20, 0, 134},
      {"2024-03-06 10:00:00", "", "冲销", -20, 0, 114},
      {"2024-03-07 11:00:00", "DB20240307-0001", "调拨在途(至宁波)", 0, 6, 108},
      {"2024-03-08 11:00:00", "", "盘点", 0, 3, 105},
      {"2024-03-10 10:00:00", "", "入库", 5, 0, 110},
      {"2024-03-31 23:59:59", "", "出库(P1)", 0, 9, 101},
  };
  ASSERT_EQ(card.rows.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(card.rows[i].time, expected[i].time);
    EXPECT_EQ(card.rows[i].documentNo, expected[i].doc);
    EXPECT_EQ(card.rows[i].summary, expected[i].summary);
    EXPECT_EQ(card.rows[i].received, expected[i].in);
    EXPECT_EQ(card.rows[i].issued, expected[i].out);
    EXPECT_EQ(card.rows[i].balance, expected[i].balance);
  }
  // March received in 北京 is 100 + 20 - 20 + 5 = 105. March issued is 10 - 4 + 8 - 8 + 6 + 3 + 9 =
  // 24.
  EXPECT_EQ(card.received, Sum("SELECT sum(quantity) FROM ru_ku WHERE num = 'A1' AND place = '北京' AND "
                               "time >= '2024-03-01' AND time < '2024-04-01'"));
  EXPECT_EQ(card.issued, Sum("SELECT sum(quantity) FROM chu_ku WHERE num = 'A1' AND place = '北京' AND "
                             "time >= '2024-03-01' AND time < '2024-04-01'"));
  // 20 + 105 - 24.
  EXPECT_EQ(card.closing, 101);
  EXPECT_FALSE(card.stock.has_value());  // not asked for
}

TEST_P(ReportsEngines, ClosingBalanceMeetsTheStockRowOrShowsTheMismatch) {
  // A range that reaches the present holds every ledger row.
  StockCardQuery now = March();
  // Moving the end to 04-02 takes in the 04-01 issue, so the closing is 101 - 1 = 100, which meets
  // the stock row.
  now.to = "2024-04-02";
  now.comparesWithStock = true;
  StockCard card = ReadStockCard(*conn, now);
  ASSERT_TRUE(card.ok) << card.error.toStdString();
  EXPECT_EQ(card.closing, Sum("SELECT quantity FROM tab_total WHERE num = 'A1' AND place = '北京'"));
  EXPECT_EQ(card.stock, 100);
  EXPECT_FALSE(card.mismatch);

  // A stock row an older client left off the sum of its ledgers.
  Exec("UPDATE tab_total SET quantity = 97 WHERE num = 'A1' AND place = '北京'");
  card = ReadStockCard(*conn, now);
  ASSERT_TRUE(card.ok);
  // The closing still comes from the ledgers only. The mismatch flag compares it with the stock
  // row's 97.
  EXPECT_EQ(card.closing, 100);
  EXPECT_EQ(card.stock, 97);
  EXPECT_TRUE(card.mismatch);

  // Every storeroom: the stock rows of both against both ledgers.
  now.place.clear();
  Exec("UPDATE tab_total SET quantity = 100 WHERE num = 'A1' AND place = '北京'");
  card = ReadStockCard(*conn, now);
  ASSERT_TRUE(card.ok);
  // With no place, the 宁波 ledgers join in: 76 received and 40 issued from an opening of 0. The
  // stock is the sum of both places' rows, 100 + 36.
  EXPECT_EQ(card.closing, 100 + 76 - 40);
  EXPECT_EQ(card.stock, 136);
  EXPECT_FALSE(card.mismatch);

  // A product without a stock row but with ledger rows is a mismatch too.
  Exec("DELETE FROM tab_total WHERE num = 'A1'");
  card = ReadStockCard(*conn, now);
  ASSERT_TRUE(card.ok);
  // No stock row at all leaves stock empty, and that counts as a mismatch against the ledger
  // closing of 136.
  EXPECT_FALSE(card.stock.has_value());
  EXPECT_TRUE(card.mismatch);
}

TEST_P(ReportsEngines, ConsumptionIsNetOfRedInkAndLeavesTransfersAndCountsOut) {
  ReportQuery q;
  q.place = "北京";
  q.from = "2024-03-01";
  q.to = "2024-04-01";
  const ReportResult t = RunReport(*conn, q);
  ASSERT_TRUE(t.ok) << t.error.toStdString();
  // Each project's product rows come first, then a '项目合计' row. P1's A1 is 10 - 4 + 9 = 15, and the
  // transfer, stocktake and 04-01 rows are left out. P2's issue and its reversal net to 0, and the
  // row is still listed.
  EXPECT_EQ(t.rows, (QList<QStringList>{{"P1", "A1", "螺丝", "M6", "个", "15"},
                                        {"P1", "A2", "垫片", "D1", "片", "12"},
                                        {"P1", "", "项目合计", "", "", "27"},
                                        {"P2", "A1", "螺丝", "M6", "个", "0"},
                                        {"P2", "", "项目合计", "", "", "0"}}));
  // Indexes of the two total rows within rows.
  EXPECT_EQ(t.totalRows, (QList<int>{2, 4}));
  EXPECT_EQ(t.categories, (QStringList{"P1", "P2"}));
  ASSERT_EQ(t.series.size(), 1u);
  // One series, holding each project's total in the order of the categories.
  EXPECT_EQ(t.series[0].values, (QList<qint64>{27, 0}));
  // The projects' totals are the plain sums of the issue rows to projects.
  EXPECT_EQ(27 + 0, Sum("SELECT sum(quantity) FROM chu_ku WHERE place = '北京' AND time >= '2024-03-01' AND "
                        "time < '2024-04-01' AND log <> '盘点' AND log NOT LIKE '调拨至%'"));

  // Filters: project and keyword are contained, the storeroom exact.
  q.project = "2";
  // '2' finds P2 by containment and '螺' matches the product name. Only P2 is left.
  q.keyword = "螺";
  const ReportResult p2 = RunReport(*conn, q);
  ASSERT_TRUE(p2.ok);
  EXPECT_EQ(p2.categories, QStringList{"P2"});
  q.project.clear();
  q.keyword = "A2";
  EXPECT_EQ(RunReport(*conn, q).rows.first(), (QStringList{"P1", "A2", "垫片", "D1", "片", "12"}));
  q.keyword.clear();
  q.place.clear();
  // With no storeroom, 宁波's P9 issue of 40 brings a third project.
  EXPECT_EQ(RunReport(*conn, q).categories, (QStringList{"P1", "P2", "P9"}));
}

// The range starts in February and ends in May, so it covers the February issue of 30 and the
// 04-01 issue of 1.
TEST_P(ReportsEngines, MonthlyViewsAndTheReorderList) {
  ReportQuery q;
  q.place = "北京";
  q.from = "2024-02-01";
  q.to = "2024-05-01";
  q.kind = ReportKind::IssuesByMonthProject;
  ReportResult t = RunReport(*conn, q);
  ASSERT_TRUE(t.ok) << t.error.toStdString();
  // One row per month and project, with the same net figures as the consumption report: March P1
  // is 27 and P2 is 0.
  EXPECT_EQ(t.rows,
            (QList<QStringList>{
                {"2024-02", "P1", "30"}, {"2024-03", "P1", "27"}, {"2024-03", "P2", "0"}, {"2024-04", "P1", "1"}}));
  EXPECT_TRUE(t.lines);
  EXPECT_EQ(t.categories, (QStringList{"2024-02", "2024-03", "2024-04"}));
  ASSERT_EQ(t.series.size(), 2u);
  EXPECT_EQ(t.series[0].name, "P1");
  // There is one series per project over the month categories. P1's values follow the rows above.
  EXPECT_EQ(t.series[0].values, (QList<qint64>{30, 27, 1}));

  q.kind = ReportKind::IssuesByMonthProduct;
  t = RunReport(*conn, q);
  ASSERT_TRUE(t.ok) << t.error.toStdString();
  // By product, March A1 is 10 - 4 + 8 - 8 + 9 = 15. A2's 12 gets its own row.
  EXPECT_EQ(t.rows, (QList<QStringList>{{"2024-02", "A1", "螺丝", "30"},
                                        {"2024-03", "A1", "螺丝", "15"},
                                        {"2024-03", "A2", "垫片", "12"},
                                        {"2024-04", "A1", "螺丝", "1"}}));

  q.kind = ReportKind::ReceiptsByMonth;
  t = RunReport(*conn, q);
  ASSERT_TRUE(t.ok) << t.error.toStdString();
  // 北京's February receipt of 50 and March's 100 + 20 - 20 + 5. The reversal stays netted in.
  EXPECT_EQ(t.rows, (QList<QStringList>{{"2024-02", "A1", "螺丝", "50"}, {"2024-03", "A1", "螺丝", "105"}}));
  EXPECT_EQ(t.titles.last(), "入库数量");

  q.kind = ReportKind::Reorder;
  q.place.clear();
  t = RunReport(*conn, q);
  ASSERT_TRUE(t.ok) << t.error.toStdString();
  // At the minimum (5 = 5) is no shortfall.
  EXPECT_EQ(t.rows, (QList<QStringList>{{"北京", "A1", "螺丝", "M6", "个", "100", "120", "20"},
                                        {"宁波", "A1", "螺丝", "M6", "个", "36", "40", "4"}}));
  // Only products below their minimum are listed, with stock, minimum and shortfall, and the last
  // three columns are numeric. A2 at 5 against 5 is absent.
  EXPECT_EQ(t.numberColumns, (QList<int>{5, 6, 7}));
}

// 宁波's March card has three rows: the 70 receipt, the P9 issue of 40 and the 6 transfer receipt.
TEST_P(ReportsEngines, TransferReceiptFindsItsDocumentInTheSource) {
  const StockCard card = ReadStockCard(*conn, March("宁波"));
  ASSERT_TRUE(card.ok) << card.error.toStdString();
  ASSERT_EQ(card.rows.size(), 3u);
  EXPECT_EQ(card.rows[2].documentNo, "DB20240307-0001");
  EXPECT_EQ(card.rows[2].summary, "调拨入库");
  EXPECT_EQ(card.rows[2].received, 6);
  // The RK document at the same time belongs to 北京, and this 宁波 row is not given it.
  EXPECT_EQ(card.rows[0].documentNo, "");  // the receipt of the same day in 宁波 has none
}

// With both document tables dropped, the card still reads its rows and balances from the ledgers
// alone.
TEST_P(ReportsEngines, WithoutTheDocumentTablesTheCardHasNoNumbers) {
  Exec("DROP TABLE danju_mx");
  Exec("DROP TABLE danju");
  const StockCard card = ReadStockCard(*conn, March());
  ASSERT_TRUE(card.ok) << card.error.toStdString();
  ASSERT_EQ(card.rows.size(), 11u);
  EXPECT_EQ(card.rows[0].documentNo, "");
  // Without the TK document, the negative issue gets the same combined label as the undocumented
  // P2 reversal.
  EXPECT_EQ(card.rows[2].summary, "冲销/退库(P1)");
  EXPECT_EQ(card.closing, 101);
}

// Monthly receipts are the ledger sum minus receipts whose document marks them as a transfer or a
// stocktake.
TEST_P(ReportsEngines, MonthlyReceiptsLeaveTransfersAndCountsOut) {
  // A surplus a stocktake booked in 宁波, named by its document.
  Exec(
      "INSERT INTO ru_ku (num, name, brand, unit, specs, quantity, time, place) VALUES "
      "('A1', '螺丝', 'B', 'M6', '个', 2, '2024-03-09 09:00:00', '宁波')");
  Exec(
      "INSERT INTO danju (doc_no, kind, serial, time, place, project, account, ref_no, reason, reversed_by) VALUES "
      "('PD20240309-0001', 'PD', 1, '2024-03-09 09:00:00', '宁波', '', 'u', '', '', NULL)");
  Exec(
      "INSERT INTO danju_mx (doc_no, line_no, num, name, brand, unit, specs, quantity, project, returned, "
      "ref_line) VALUES ('PD20240309-0001', 1, 'A1', '螺丝', 'B', 'M6', '个', 2, '', 0, 0)");
  ReportQuery q;
  q.kind = ReportKind::ReceiptsByMonth;
  q.place = "宁波";
  q.from = "2024-03-01";
  q.to = "2024-04-01";
  // 70 + 6 + 2 = 78 for 宁波 in March, before any exclusion.
  const qint64 every =
      Sum("SELECT sum(quantity) FROM ru_ku WHERE place = '宁波' AND time >= '2024-03-01' AND "
          "time < '2024-04-01'");
  ReportResult t = RunReport(*conn, q);
  ASSERT_TRUE(t.ok) << t.error.toStdString();
  // 78 minus the transfer receipt of 6 (DB document) and the stocktake surplus of 2 (PD document)
  // leaves 70.
  EXPECT_EQ(t.rows, (QList<QStringList>{{"2024-03", "A1", "螺丝", QString::number(every - 6 - 2)}}));

  // 北京's receipts of the month keep their reversal; its transfer receipt of
  // 03-10 has no document (an older client's), so it stays a receipt.
  q.place = "北京";
  t = RunReport(*conn, q);
  ASSERT_TRUE(t.ok);
  EXPECT_EQ(t.rows, (QList<QStringList>{{"2024-03", "A1", "螺丝", "105"}}));

  // A server without the document tables counts every receipt row.
  Exec("DROP TABLE danju_mx");
  Exec("DROP TABLE danju");
  q.place = "宁波";
  t = RunReport(*conn, q);
  ASSERT_TRUE(t.ok) << t.error.toStdString();
  // With no documents to name them, the transfer and stocktake receipts count again, giving the
  // full 78.
  EXPECT_EQ(t.rows, (QList<QStringList>{{"2024-03", "A1", "螺丝", QString::number(every)}}));
}

// Runs every test above once on each engine.
JXC_ON_BOTH_ENGINES(ReportsEngines);

}  // namespace
}  // namespace jxc::test
