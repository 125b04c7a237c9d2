// Stocktakes on the embedded database and on PostgreSQL: a count is started,
// continued from another connection, posted as one PD document that adds the
// differences to the live stock, voided, and kept to one open count per
// storeroom and one posting under several clients; a connection cut inside a
// posting books nothing.
#include <QDateTime>

#include "core/concurrent_clients.h"
#include "core/db_engines.h"
#include "ledger/documents/documents.h"
#include "ledger/issue/issue_booking.h"
#include "ledger/stocktake/stocktake.h"
#include "ledger/workspace.h"
#include "settings/ini_file.h"
#include "support/tcp_proxy.h"

namespace jxc::test {
namespace {

const BookingStamp& Stamp() {
  static const BookingStamp stamp = BookingClock::StampFor(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), false);
  return stamp;
}

const QString kPlace = QStringLiteral("北京");

class StocktakeTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (IsSkipped() || HasFailure()) return;
    // P1 … P3 in 北京 (100, 20, 0), a cable by name, and P1 in 宁波.
    const char* const rows[] = {
        "('P1','产品P1','B','M1','个',100,'北京')", "('P2','产品P2','B','M2','个',20,'北京')",
        "('P3','产品P3','B','M3','个',0,'北京')",   "('X9','网线','B','M9','箱',7,'北京')",
        "('P1','产品P1','B','M1','个',50,'宁波')",
    };
    for (const char* row : rows)
      Exec(QStringLiteral("INSERT INTO tab_total (num,name,brand,unit,specs,quantity,place) VALUES ") +
           QString::fromUtf8(row));
    Connect();
  }
  qint64 Stock(const QString& num, const QString& place = QStringLiteral("北京")) {
    return Column(QStringLiteral("SELECT quantity FROM tab_total WHERE num = '%1' AND place = '%2'").arg(num, place))
        .value(0)
        .toLongLong();
  }
  Stocktake Start(const QString& keyword = QString()) {
    const StocktakeOutcome o = StartStocktake(*conn, kPlace, keyword, Stamp(), "op");
    EXPECT_TRUE(o.Done()) << o.message.toStdString();
    return o.count;
  }
  // The line of a product in a count.
  static int LineOf(const Stocktake& count, const QString& num) {
    for (const StocktakeLine& l : count.lines)
      if (l.num == num) return l.lineNo;
    return 0;
  }
  void Count(const Stocktake& count, std::vector<std::pair<QString, qint64>> counted) {
    std::vector<StocktakeCount> counts;
    for (const auto& [num, n] : counted) counts.push_back({LineOf(count, num), n});
    const StocktakeOutcome o = SaveStocktakeCounts(*conn, count.header.id, counts);
    ASSERT_TRUE(o.Done()) << o.message.toStdString();
  }
  // What a posting writes, to show that nothing was.
  QStringList Booked() {
    return Column("SELECT count(*) FROM ru_ku") + Column("SELECT count(*) FROM chu_ku") +
           Column("SELECT sum(quantity) FROM tab_total") + Column("SELECT count(*) FROM danju");
  }
};

TEST_P(StocktakeTest, AStartedCountIsContinuedFromAnotherConnectionWithItsCounts) {
  const Stocktake started = Start();
  ASSERT_EQ(started.lines.size(), 4u);
  EXPECT_EQ(started.header.state, StocktakeState::Open);
  EXPECT_EQ(started.header.started, "2024-03-05 14:07:09");
  EXPECT_EQ(started.header.account, "op");
  // Book quantities as the stock stood, of this storeroom only.
  EXPECT_EQ(started.lines[0], (StocktakeLine{1, "P1", "产品P1", "B", "M1", "个", 100, std::nullopt}));
  Count(started, {{"P1", 98}, {"P3", 0}});

  // Another PC: the same count, the counts saved, nothing else changed.
  DbConnection other(ws.Config());
  ASSERT_TRUE(other.ConnectDefault());
  const StocktakeOutcome again = OpenStocktake(other, kPlace);
  ASSERT_TRUE(again.Done()) << again.message.toStdString();
  EXPECT_EQ(again.count.header.id, started.header.id);
  ASSERT_EQ(again.count.lines.size(), 4u);
  EXPECT_EQ(again.count.lines[size_t(LineOf(started, "P1") - 1)].counted, 98);
  EXPECT_EQ(again.count.lines[size_t(LineOf(started, "P3") - 1)].counted, 0);
  EXPECT_EQ(again.count.lines[size_t(LineOf(started, "P2") - 1)].counted, std::nullopt);
  // A cleared count is not counted any more.
  ASSERT_TRUE(SaveStocktakeCounts(other, started.header.id, {{LineOf(started, "P3"), std::nullopt}}).Done());
  EXPECT_EQ(OpenStocktake(*conn, kPlace).count.lines[size_t(LineOf(started, "P3") - 1)].counted, std::nullopt);

  // A second count of the storeroom is refused; another storeroom has none.
  const StocktakeOutcome second = StartStocktake(other, kPlace, QString(), Stamp(), "op2");
  EXPECT_EQ(second.kind, StocktakeOutcome::Kind::AlreadyOpen);
  EXPECT_EQ(second.message, "库房北京已有未完成的盘点(2024-03-05 14:07:09 由 op 开始),请继续该盘点或先将其作废.");
  EXPECT_EQ(OpenStocktake(other, QStringLiteral("宁波")).kind, StocktakeOutcome::Kind::NoOpenCount);
}

TEST_P(StocktakeTest, ACountForALineTheCountLacksIsToldAndNothingOfTheSaveIsKept) {
  const Stocktake count = Start();
  const int p1 = LineOf(count, "P1");
  for (const int missing : {0, 5, 99}) {
    SCOPED_TRACE(missing);
    const StocktakeOutcome o = SaveStocktakeCounts(*conn, count.header.id, {{p1, 98}, {missing, 3}});
    EXPECT_EQ(o.kind, StocktakeOutcome::Kind::BadCount);
    EXPECT_EQ(o.message, QStringLiteral("该盘点没有第 %1 行,盘点数量没有保存.").arg(missing));
    EXPECT_EQ(OpenStocktake(*conn, kPlace).count.lines[size_t(p1 - 1)].counted, std::nullopt);
  }
  // A count saved again with the figure it has still changes its row.
  ASSERT_TRUE(SaveStocktakeCounts(*conn, count.header.id, {{p1, 98}}).Done());
  EXPECT_TRUE(SaveStocktakeCounts(*conn, count.header.id, {{p1, 98}}).Done());
}

// A server database whose stock column an older tool made a floating-point
// one: a figure of a million and more is read as the whole number it is (a
// text cast writes it in exponent form).
TEST_P(StocktakeTest, AFloatingPointStockColumnReadsLargeFiguresExactly) {
  if (!OnPostgres()) GTEST_SKIP() << "the embedded engine keeps its own column type";
  for (const char* type : {"double precision", "real"}) {
    SCOPED_TRACE(type);
    Exec(QStringLiteral("alter table tab_total alter column quantity type %1").arg(QString::fromUtf8(type)));
    Exec("update tab_total set quantity = 1234567 where num = 'P1' and place = '北京'");
    const Stocktake count = Start();
    ASSERT_EQ(count.lines.size(), 4u);
    EXPECT_EQ(count.lines[size_t(LineOf(count, "P1") - 1)].book, 1234567);
    // Posting reads the live figures the same way: 2 short, then 1234565 left.
    Count(count, {{"P1", 1234565}});
    const StocktakeOutcome posted = PostStocktake(*conn, count.header.id, Stamp(), "op");
    ASSERT_TRUE(posted.Done()) << posted.message.toStdString();
    EXPECT_EQ(Column("SELECT cast(quantity as bigint) FROM tab_total WHERE num = 'P1' AND place = '北京'"),
              QStringList{"1234565"});
  }
}

TEST_P(StocktakeTest, TheKeywordKeepsTheProductsWhoseNameOrNumberContainsIt) {
  const struct {
    const char* keyword;
    QStringList nums;
  } cases[] = {{"", {"P1", "P2", "P3", "X9"}}, {"P", {"P1", "P2", "P3"}}, {" 网线 ", {"X9"}}, {"P2", {"P2"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keyword);
    const Stocktake count = Start(QString::fromUtf8(c.keyword));
    QStringList nums;
    for (const StocktakeLine& l : count.lines) nums << l.num;
    EXPECT_EQ(nums, c.nums);
    EXPECT_EQ(count.header.keyword, QString::fromUtf8(c.keyword).trimmed());
    ASSERT_TRUE(VoidStocktake(*conn, count.header.id).Done());
  }
}

TEST_P(StocktakeTest, PostingAddsTheDifferencesToTheLiveStockKeepingBookingsMadeDuringTheCount) {
  const Stocktake count = Start();
  // While counting, 5 x P1 go out.
  const IssueOutcome out = BookIssue(
      *conn, {{"P1", "产品P1", "B", "M1", "个", 5, 100, kPlace, QStringLiteral("项目"), kPlace}}, Stamp(), "op");
  ASSERT_TRUE(out.Booked()) << out.error.toStdString();
  // Counted before the stock-out left: P1 short by 3, P2 over by 4, X9 as booked, P3 not counted.
  Count(count, {{"P1", 97}, {"P2", 24}, {"X9", 7}});

  const StocktakeOutcome posted = PostStocktake(*conn, count.header.id, Stamp(), "op");
  ASSERT_TRUE(posted.Done()) << posted.message.toStdString();
  EXPECT_EQ(posted.documentNumber, "PD20240305-0001");
  EXPECT_EQ(Stock("P1"), 92);  // live 95 + (97 - 100)
  EXPECT_EQ(Stock("P2"), 24);
  EXPECT_EQ(Stock("X9"), 7);
  EXPECT_EQ(Stock("P3"), 0);
  EXPECT_EQ(Stock("P1", QStringLiteral("宁波")), 50);
  // The ledger rows as the bookings write them.
  EXPECT_EQ(Column("SELECT num || '|' || quantity || '|' || time || '|' || place || '|' || log FROM chu_ku "
                   "WHERE log = '盘点'"),
            QStringList{"P1|3|2024-03-05 14:07:09|北京|盘点"});
  EXPECT_EQ(Column("SELECT num || '|' || brand || '|' || unit || '|' || specs || '|' || quantity || '|' || place "
                   "FROM ru_ku"),
            QStringList{"P2|B|M2|个|4|北京"});
  // One PD document over both, signed as the stock moved.
  const DocumentRead doc = ReadDocument(*conn, posted.documentNumber);
  ASSERT_EQ(doc.status, DocumentStatus::Ok);
  EXPECT_EQ(doc.document.header.kind, doc::kStocktake);
  EXPECT_EQ(DocumentKindName(doc.document.header.kind), "盘点单");
  ASSERT_EQ(doc.document.lines.size(), 2u);
  EXPECT_EQ(doc.document.lines[0].num, "P1");
  EXPECT_EQ(doc.document.lines[0].quantity, -3);
  EXPECT_EQ(doc.document.lines[1].quantity, 4);
  // Closed: not open any more, and not reversible as if it were a stock-out.
  EXPECT_EQ(OpenStocktake(*conn, kPlace).kind, StocktakeOutcome::Kind::NoOpenCount);
  const DocumentOutcome reversal = ReverseDocument(*conn, posted.documentNumber, QStringLiteral("错"), Stamp(), "op");
  EXPECT_EQ(reversal.kind, DocumentOutcome::Kind::NotReversible);
  EXPECT_EQ(reversal.message, "盘点单不能冲销.");
}

TEST_P(StocktakeTest, AShortageTakingAStockBelowZeroRefusesTheWholePostingNamingEachProduct) {
  const Stocktake count = Start();
  // During the count 95 x P1 and 18 x P2 leave: the shortages found no longer fit.
  ASSERT_TRUE(BookIssue(*conn,
                        {{"P1", "产品P1", "B", "M1", "个", 95, 100, kPlace, "项目", kPlace},
                         {"P2", "产品P2", "B", "M2", "个", 18, 20, kPlace, "项目", kPlace}},
                        Stamp(), "op")
                  .Booked());
  Count(count, {{"P1", 90}, {"P2", 10}, {"X9", 9}});
  const QStringList before = Booked();
  const StocktakeOutcome o = PostStocktake(*conn, count.header.id, Stamp(), "op");
  EXPECT_EQ(o.kind, StocktakeOutcome::Kind::StockShort);
  EXPECT_EQ(o.message,
            "过账失败,没有记账.\n产品P1(编号 P1)的库存现为 5,盘亏 10 会使库存小于 0.\n"
            "产品P2(编号 P2)的库存现为 2,盘亏 10 会使库存小于 0.");
  EXPECT_EQ(o.products, (QStringList{"产品P1(编号 P1)", "产品P2(编号 P2)"}));
  EXPECT_EQ(Booked(), before);
  EXPECT_EQ(OpenStocktake(*conn, kPlace).count.header.state, StocktakeState::Open);
}

TEST_P(StocktakeTest, AVoidedCountBooksNothingAndFreesTheStoreroom) {
  const Stocktake count = Start();
  Count(count, {{"P1", 1}});
  const QStringList before = Booked();
  ASSERT_TRUE(VoidStocktake(*conn, count.header.id).Done());
  EXPECT_EQ(Booked(), before);
  const StocktakeOutcome late = PostStocktake(*conn, count.header.id, Stamp(), "op");
  EXPECT_EQ(late.kind, StocktakeOutcome::Kind::Closed);
  EXPECT_EQ(late.message, "该盘点已被作废,没有记账.");
  EXPECT_EQ(SaveStocktakeCounts(*conn, count.header.id, {{1, 5}}).kind, StocktakeOutcome::Kind::Closed);
  EXPECT_EQ(Booked(), before);
  EXPECT_TRUE(StartStocktake(*conn, kPlace, QString(), Stamp(), "op").Done());
}

TEST_P(StocktakeTest, OfTwoClientsPostingTheSameCountOneBooksTheOtherIsTold) {
  const Stocktake count = Start();
  Count(count, {{"P1", 90}, {"P2", 30}});
  std::vector<StocktakeOutcome> outcomes(2);
  {
    // Both have begun before either locks the count.
    Rendezvous begun(QStringLiteral("select id, place"), 2, std::chrono::milliseconds(300));
    OnClients(ws.Config(), 2, [&](DbConnection& db, int i) {
      outcomes[size_t(i)] = PostStocktake(db, count.header.id, Stamp(), "op");
    });
  }
  ASSERT_EQ(outcomes[0].Done() + outcomes[1].Done(), 1)
      << outcomes[0].message.toStdString() << " / " << outcomes[1].message.toStdString();
  const StocktakeOutcome& loser = outcomes[0].Done() ? outcomes[1] : outcomes[0];
  EXPECT_EQ(loser.kind, StocktakeOutcome::Kind::Closed) << loser.message.toStdString();
  EXPECT_EQ(loser.message, "该盘点已由其他客户端过账(盘点单 PD20240305-0001),没有重复记账.");
  EXPECT_EQ(Stock("P1"), 90);
  EXPECT_EQ(Stock("P2"), 30);
  EXPECT_EQ(Column("SELECT count(*) FROM danju WHERE kind = 'PD'"), QStringList{"1"});
}

TEST_P(StocktakeTest, OfTwoClientsStartingACountAtOnceOneGetsItTheOtherIsToldItIsOpen) {
  std::vector<StocktakeOutcome> outcomes(2);
  {
    // Both have found no open count before either inserts its own.
    Rendezvous checked(QStringLiteral("insert into pandian "), 2, std::chrono::milliseconds(300));
    OnClients(ws.Config(), 2, [&](DbConnection& db, int i) {
      outcomes[size_t(i)] = StartStocktake(db, kPlace, QString(), Stamp(), QStringLiteral("op%1").arg(i));
    });
  }
  ASSERT_EQ(outcomes[0].Done() + outcomes[1].Done(), 1)
      << outcomes[0].message.toStdString() << " / " << outcomes[1].message.toStdString();
  const StocktakeOutcome& loser = outcomes[0].Done() ? outcomes[1] : outcomes[0];
  EXPECT_EQ(loser.kind, StocktakeOutcome::Kind::AlreadyOpen) << loser.message.toStdString();
  EXPECT_EQ(Column("SELECT count(*) FROM pandian"), QStringList{"1"});
  EXPECT_EQ(Column("SELECT count(*) FROM pandian_mx"), QStringList{"4"});
}

TEST_P(StocktakeTest, WithoutTheTablesTheCountSaysTheUpgradeScriptIsMissing) {
  // Dropped behind an open connection: the embedded file would get them back at open.
  DbConnection fresh(ws.Config());
  ASSERT_TRUE(fresh.ConnectDefault());
  Exec("DROP TABLE pandian_mx");
  Exec("DROP TABLE pandian");
  const StocktakeOutcome o = OpenStocktake(fresh, kPlace);
  EXPECT_EQ(o.kind, StocktakeOutcome::Kind::NoTables);
  EXPECT_TRUE(o.message.contains("upgrade-stocktake.sql")) << o.message.toStdString();
  EXPECT_EQ(StartStocktake(fresh, kPlace, QString(), Stamp(), "op").kind, StocktakeOutcome::Kind::NoTables);
  // Everything else works as before.
  EXPECT_TRUE(
      BookIssue(fresh, {{"P1", "产品P1", "B", "M1", "个", 1, 100, kPlace, "项目", kPlace}}, Stamp(), "op").Booked());
}

TEST_P(StocktakeTest, TheWorkspaceKeepsCountingToTheRightsAndPostingToOperatorsWhoBookBoth) {
  // 3 ordinary operator of 北京, 2 without stock-in, 1 the super administrator.
  const auto ordinary = ws.SignIn(3, kPlace);
  const auto noStockIn = ws.SignIn(2, kPlace);
  const auto super = ws.SignIn(1, QStringLiteral("总库房"));
  EXPECT_EQ(ordinary->StocktakeRefusal(QStringLiteral("宁波")), "只能盘点本库房.");
  EXPECT_EQ(noStockIn->StocktakeRefusal(kPlace), "当前登陆ID没有出库和入库权限,不能盘点.");
  const StocktakeOutcome refused = noStockIn->StartStocktake(kPlace, QString(), Stamp());
  EXPECT_EQ(refused.kind, StocktakeOutcome::Kind::NotPermitted);
  // The super administrator counts any storeroom but leaves the posting to its operator.
  const StocktakeOutcome started = super->StartStocktake(kPlace, QString(), Stamp());
  ASSERT_TRUE(started.Done()) << started.message.toStdString();
  const StocktakeOutcome superPost = super->PostStocktake(started.count.header.id, Stamp());
  EXPECT_EQ(superPost.kind, StocktakeOutcome::Kind::NotPermitted);
  EXPECT_EQ(superPost.message, "当前登陆ID为超级管理员,不能过账盘点单.");
  ASSERT_TRUE(ordinary->SaveStocktakeCounts(started.count.header.id, {{1, 99}}).Done());
  const StocktakeOutcome posted = ordinary->PostStocktake(started.count.header.id, Stamp());
  ASSERT_TRUE(posted.Done()) << posted.message.toStdString();
  EXPECT_EQ(Stock("P1"), 99);
}

JXC_ON_BOTH_ENGINES(StocktakeTest);

// A posting while the server goes away: nothing of it stays, and the same
// connection posts the count once the server is back.
TEST(StocktakeOutageTest, AConnectionCutInsideAPostingBooksNothing) {
  TestWorkspace ws;
  if (!ws.UsePostgres()) GTEST_SKIP() << "no PostgreSQL server for this run";
  TcpProxy proxy(qEnvironmentVariable("JXC_TEST_PG_PORT").toInt());
  WriteIni(ws.ConfigFile(), QStringLiteral("database"), QStringLiteral("port"), QString::number(proxy.Port()));
  WriteIni(ws.ConfigFile(), QStringLiteral("database"), QStringLiteral("login_timeout"), QStringLiteral("2"));
  ws.ServerExec(
      "insert into tab_total (num, name, brand, unit, specs, quantity, time, place) "
      "select 'P' || g, '产品P' || g, 'B', 'M', '个', 100, '2024-01-01 08:00:00', '北京' from generate_series(1, 20) "
      "g");
  DbConnection db(ws.Config());
  ASSERT_TRUE(db.ConnectDefault()) << db.LastError().toStdString();
  const StocktakeOutcome started = StartStocktake(db, kPlace, QString(), Stamp(), "op");
  ASSERT_TRUE(started.Done()) << started.message.toStdString();
  std::vector<StocktakeCount> counts;
  for (int line = 1; line <= 20; ++line) counts.push_back({line, line % 2 ? 99 : 101});
  ASSERT_TRUE(SaveStocktakeCounts(db, started.count.header.id, counts).Done());
  const auto snapshot = [&ws] {
    return ws.ServerColumn("select count(*) from chu_ku") + ws.ServerColumn("select count(*) from ru_ku") +
           ws.ServerColumn("select sum(quantity) from tab_total") + ws.ServerColumn("select count(*) from danju") +
           ws.ServerColumn("select state from pandian");
  };
  const QStringList before = snapshot();
  ASSERT_EQ(before, (QStringList{"0", "0", "2000", "0", "open"}));
  // The probes, header lock and lines, the 20 row locks (one statement), the
  // stock read, the stock update, two ledger inserts, the number (lock, last
  // serial), the document (2) and the close last: cut at several points up
  // to the close.
  for (const int cutAfter : {2, 5, 6, 7, 10, 12}) {
    SCOPED_TRACE(cutAfter);
    StocktakeOutcome o;
    {
      CutAfter cut(proxy, cutAfter);
      o = PostStocktake(db, started.count.header.id, Stamp(), "op");
    }
    proxy.Up();
    EXPECT_EQ(o.kind, StocktakeOutcome::Kind::Failed) << o.message.toStdString();
    EXPECT_EQ(snapshot(), before);
  }
  const StocktakeOutcome again = PostStocktake(db, started.count.header.id, Stamp(), "op");
  ASSERT_TRUE(again.Done()) << again.message.toStdString();
  EXPECT_EQ(snapshot(), (QStringList{"10", "10", "2000", "1", "posted"}));
}

}  // namespace
}  // namespace jxc::test
