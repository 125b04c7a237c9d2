// The stock check on SQLite and on PostgreSQL: an older client that writes
// its stock figure over a booking of this client shows exactly that product
// with its figures; its ledger rows without a document are listed, this
// client's are not; an operator sees his own storeroom only; 按账面修正 posts
// a count that brings the stock to the book figure and the check to 一致.
#include <gtest/gtest.h>

#include "core/db_engines.h"
#include "ledger/reports/stock_check.h"
#include "ledger/workspace.h"

namespace jxc::test {
namespace {

const QString kBeijing = QStringLiteral("北京");
const QString kNingbo = QStringLiteral("宁波");

const BookingStamp& Stamp() {
  static const BookingStamp stamp = BookingClock::StampFor(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), false);
  return stamp;
}

ReceiptLine In(const QString& num, const QString& name, qint64 quantity, qint64 stockBefore) {
  ReceiptLine line;
  line.num = num;
  line.name = name;
  line.quantity = quantity;
  line.place = kBeijing;
  line.stockBefore = stockBefore;
  return line;
}

class StockCheckTest : public EngineTest {
 protected:
  // P1 and P2 received in 北京 by this client; then an older client reads
  // P1's stock (10), this client issues 3 of it, and the older client issues
  // 2 writing 10 - 2: the issue of 3 is lost from the stock row.
  void SetUp() override {
    EngineTest::SetUp();
    if (IsSkipped() || HasFailure()) return;
    Exec(
        "INSERT INTO tab_total (num,name,brand,unit,specs,quantity,time,place) VALUES "
        "('P1','螺丝','B1','M6','个',0,'2024-01-02 08:00:00','北京'),"
        "('P2','垫片','B2','D1','片',0,'2024-01-02 08:00:00','北京')");
    Exec(
        "INSERT INTO user_tab (id, username, password, address, state) VALUES "
        "(1, 'admin', 'a', '总库房', 0), (3, 'bj', 'b', '北京', 0)");
    beijing = ws.SignIn(3, kBeijing);
    const ReceiptOutcome received = beijing->BookReceipt({In("P1", "螺丝", 10, 0), In("P2", "垫片", 5, 0)}, Stamp());
    ASSERT_TRUE(received.Booked()) << received.error.toStdString();
    IssueLine out;
    out.num = "P1";
    out.name = "螺丝";
    out.quantity = 3;
    out.stockBefore = 10;
    out.place = kBeijing;
    out.project = "北京项目";
    const IssueOutcome issued = beijing->BookIssue({out}, Stamp());
    ASSERT_TRUE(issued.Booked()) << issued.error.toStdString();
    Exec(
        "INSERT INTO chu_ku (num,name,brand,unit,specs,quantity,time,place,log) VALUES "
        "('P1','螺丝','B1','M6','个',2,'2024-03-05 15:00:00','北京','老项目')");
    Exec("UPDATE tab_total SET quantity = 8 WHERE num = 'P1' AND place = '北京'");
  }

  static QList<QStringList> Check(Workspace& w, const QString& place, StockCheck* result = nullptr,
                                  std::vector<StockCheckRow>* rows = nullptr) {
    QList<QStringList> cells;
    const StockCheck check = w.CheckStock(place, [&](StockCheckRow& row) {
      cells << StockCheckCells(row);
      if (rows) rows->push_back(row);
    });
    EXPECT_TRUE(check.ok) << check.error.toStdString();
    if (result) *result = check;
    return cells;
  }

  std::unique_ptr<Workspace> beijing;
};

TEST_P(StockCheckTest, TheStockAnOlderClientOverwroteIsTheOneDifference) {
  StockCheck check;
  EXPECT_EQ(Check(*beijing, QString(), &check),
            (QList<QStringList>{{"北京", "P1", "螺丝", "B1", "M6", "个", "8", "5", "3", ""}}));
  EXPECT_EQ(check.products, 2);
  EXPECT_EQ(check.differing, 1);
}

TEST_P(StockCheckTest, MissingDuplicatedAndLonelyStockRowsAreDifferencesToo) {
  // Duplicates as an older client made them before the unique index.
  Exec("DROP INDEX IF EXISTS ux_tab_total_num_name_place");
  Exec(
      "INSERT INTO tab_total (num,name,brand,unit,specs,quantity,time,place) VALUES "
      "('Q1','扳手','B3','S1','把',4,'2024-01-02 08:00:00','宁波'),"
      "('Q2','钳子','B4','S2','把',0,'2024-01-02 08:00:00','宁波'),"
      "('Q4','锤子','B6','S4','把',3,'2024-01-02 08:00:00','宁波'),"
      "('Q4','锤子','B6','S4','把',1,'2024-01-02 08:00:00','宁波')");
  Exec(
      "INSERT INTO ru_ku (num,name,brand,unit,specs,quantity,time,place) VALUES "
      "('Q3','胶带','B5','S3','卷',6,'2024-03-05 15:00:00','宁波'),"
      "('Q4','锤子','B6','S4','把',4,'2024-03-05 15:00:00','宁波')");
  const std::unique_ptr<Workspace> admin = ws.SignIn(1, QStringLiteral("总库房"));
  // A lonely zero (Q2) agrees; duplicated rows are told even where their sum agrees.
  EXPECT_EQ(Check(*admin, kNingbo), (QList<QStringList>{
                                        {"宁波", "Q1", "扳手", "B3", "S1", "把", "4", "0", "4", "无出入库记录"},
                                        {"宁波", "Q3", "胶带", "B5", "S3", "卷", "", "6", "-6", "无库存记录"},
                                        {"宁波", "Q4", "锤子", "B6", "S4", "把", "4", "4", "0", "2 条重复的库存记录"},
                                    }));
  // Every storeroom: 北京's difference as well.
  EXPECT_EQ(Check(*admin, QString()).size(), 4);
}

TEST_P(StockCheckTest, RowsWithoutADocumentAreListedAndThisClientsAreNot) {
  Connect();
  const UndocumentedRows found = ListUndocumentedRows(*conn, kBeijing, "2024-03-01");
  ASSERT_TRUE(found.ok) << found.error.toStdString();
  EXPECT_FALSE(found.documentsMissing);
  ASSERT_EQ(found.rows.size(), 1u);
  const UndocumentedRow& row = found.rows[0];
  EXPECT_EQ(row.time, "2024-03-05 15:00:00");
  EXPECT_EQ(row.place, kBeijing);
  EXPECT_TRUE(row.issue);
  EXPECT_EQ(row.num, "P1");
  EXPECT_EQ(row.quantity, 2);
  EXPECT_EQ(row.log, "老项目");
  // Older rows are not looked at.
  EXPECT_TRUE(ListUndocumentedRows(*conn, kBeijing, "2024-03-06").rows.empty());

  // Without the document tables every row would count: none is listed (a
  // server database; the embedded one gets the tables when it is opened).
  if (!OnPostgres()) return;
  Exec("DROP TABLE danju_mx");
  Exec("DROP TABLE danju");
  Connect();
  const UndocumentedRows without = ListUndocumentedRows(*conn, kBeijing, "2024-03-01");
  EXPECT_TRUE(without.ok);
  EXPECT_TRUE(without.documentsMissing);
  EXPECT_TRUE(without.rows.empty());
}

TEST_P(StockCheckTest, AnOperatorChecksHisOwnStoreroomOnly) {
  const StockCheck refused = beijing->CheckStock(kNingbo, [](StockCheckRow&) { ADD_FAILURE(); });
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.error, "只能查询本库房(北京)的数据.");
  EXPECT_EQ(beijing->ListUndocumentedRows(kNingbo, 7).error, "只能查询本库房(北京)的数据.");
  std::vector<StockCheckRow> rows;
  Check(*beijing, QString(), nullptr, &rows);
  EXPECT_EQ(beijing->StartBookCorrection(kNingbo, rows, Stamp()).kind, StocktakeOutcome::Kind::NotPermitted);
}

TEST_P(StockCheckTest, CorrectingByTheBookPostsACountThatLeavesNoDifference) {
  std::vector<StockCheckRow> rows;
  Check(*beijing, kBeijing, nullptr, &rows);
  ASSERT_EQ(rows.size(), 1u);
  const StocktakeOutcome started = beijing->StartBookCorrection(kBeijing, rows, Stamp());
  ASSERT_TRUE(started.Done()) << started.message.toStdString();
  EXPECT_EQ(started.count.header.keyword, kBookCorrectionKeyword);
  ASSERT_EQ(started.count.lines.size(), 1u);
  EXPECT_EQ(started.count.lines[0].num, "P1");
  EXPECT_EQ(started.count.lines[0].book, 8);
  EXPECT_EQ(started.count.lines[0].counted, 5);
  // The counts are saved with the count, for the stocktake page to show.
  EXPECT_EQ(beijing->OpenStocktake(kBeijing).count.lines, started.count.lines);
  // A second correction finds the open count.
  EXPECT_EQ(beijing->StartBookCorrection(kBeijing, rows, Stamp()).kind, StocktakeOutcome::Kind::AlreadyOpen);
  // Nor can an ordinary count pose as one.
  EXPECT_EQ(beijing->StartStocktake(kBeijing, kBookCorrectionKeyword, Stamp()).kind,
            StocktakeOutcome::Kind::NotPermitted);

  const QStringList ledgersBefore = Column("SELECT count(*) FROM chu_ku UNION ALL SELECT count(*) FROM ru_ku");
  const StocktakeOutcome posted = beijing->PostStocktake(started.count.header.id, Stamp());
  ASSERT_TRUE(posted.Done()) << posted.message.toStdString();
  EXPECT_TRUE(posted.documentNumber.startsWith("PD"));
  EXPECT_EQ(Column("SELECT quantity FROM tab_total WHERE num = 'P1' AND place = '北京'"), QStringList{"5"});
  EXPECT_EQ(Column("SELECT count(*) FROM chu_ku UNION ALL SELECT count(*) FROM ru_ku"), ledgersBefore);
  StockCheck check;
  EXPECT_TRUE(Check(*beijing, kBeijing, &check).isEmpty());
  EXPECT_EQ(check.products, 2);
}

JXC_ON_BOTH_ENGINES(StockCheckTest);

}  // namespace
}  // namespace jxc::test
