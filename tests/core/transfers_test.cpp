// Transfers between storerooms on the embedded database and on PostgreSQL,
// booked in one step as on a database without the transit table: both
// ledgers and both stocks in one transaction, the sum over the storerooms
// unchanged, a product new to the target, the refusals with their messages,
// the rights, the document with both storerooms and two clients after the
// last pieces; and a dispatch cut anywhere inside its transaction. The
// two-step path is in transfer_transit_test.cpp.
#include <QDateTime>
#include <atomic>

#include "core/concurrent_clients.h"
#include "core/db_engines.h"
#include "ledger/documents/documents.h"
#include "ledger/transfer/transfers.h"
#include "ledger/workspace.h"
#include "settings/ini_file.h"
#include "support/statement_recorder.h"
#include "support/tcp_proxy.h"

namespace jxc::test {
namespace {

const BookingStamp& Stamp() {
  static const BookingStamp stamp = BookingClock::StampFor(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), false);
  return stamp;
}

TransferLine Line(const QString& num, qint64 quantity, qint64 stockBefore) {
  return {num,
          QStringLiteral("产品") + num,
          QStringLiteral("世达"),
          QStringLiteral("M-") + num,
          QStringLiteral("把"),
          quantity,
          stockBefore};
}

const QString kBeijing = QStringLiteral("北京");
const QString kShanghai = QStringLiteral("上海");

class TransfersTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (IsSkipped() || HasFailure()) return;
    Exec(
        "INSERT INTO user_tab (id, username, password, address, state) VALUES "
        "(3, 'bj', 'x', '北京', 0), (4, 'sh', 'x', '上海', 0), (5, 'gz', 'x', '广州', 0)");
    // P1 in both storerooms, P2 and P3 only in the source.
    Exec(
        "INSERT INTO tab_total (num,name,brand,unit,specs,quantity,time,place) VALUES "
        "('P1','产品P1','世达','M-P1','把',10,'2024-01-02 08:00:00','北京'),"
        "('P1','产品P1','世达','M-P1','把',4,'2024-01-02 08:00:00','上海'),"
        "('P2','产品P2','世达','M-P2','把',5,'2024-01-02 08:00:00','北京'),"
        "('P3','产品P3','世达','M-P3','把',6,'2024-01-02 08:00:00','北京')");
    Connect();
    // Dropped behind the open connection's back, before it asked: a database
    // the transfer upgrade has not reached books in one step.
    Exec("DROP TABLE diaobo_zt");
  }
  qint64 Stock(const QString& num, const QString& place) {
    const QStringList q =
        Column(QStringLiteral("SELECT quantity FROM tab_total WHERE num = '%1' AND place = '%2'").arg(num, place));
    return q.size() == 1 ? q.first().toLongLong() : -q.size();
  }
  // Everything a transfer may touch, to compare before and after.
  QStringList State() {
    return Column("SELECT num || '@' || place || '=' || quantity FROM tab_total ORDER BY num, place, quantity") +
           Column("SELECT 'out ' || count(*) FROM chu_ku") + Column("SELECT 'in ' || count(*) FROM ru_ku") +
           Column("SELECT 'doc ' || count(*) FROM danju") + Column("SELECT 'lines ' || count(*) FROM danju_mx");
  }
};

TEST_P(TransfersTest, BooksBothLedgersAndBothStocksAndKeepsTheSumOverStorerooms) {
  const QStringList sumBefore = Column("SELECT num || '=' || sum(quantity) FROM tab_total GROUP BY num ORDER BY num");
  const TransferOutcome o =
      BookTransfer(*conn, kBeijing, kShanghai, {Line("P1", 3, 10), Line("P2", 5, 5)}, Stamp(), QStringLiteral("bj"));
  ASSERT_TRUE(o.Booked()) << o.message.toStdString();
  EXPECT_EQ(o.number, QStringLiteral("DB20240305-0001"));

  EXPECT_EQ(Stock("P1", kBeijing), 7);
  EXPECT_EQ(Stock("P1", kShanghai), 7);
  EXPECT_EQ(Stock("P2", kBeijing), 0);
  EXPECT_EQ(Stock("P2", kShanghai), 5);  // new to the target: its own stock row
  EXPECT_EQ(Column("SELECT num || '=' || sum(quantity) FROM tab_total GROUP BY num ORDER BY num"), sumBefore);
  EXPECT_EQ(Column("SELECT brand || '|' || unit || '|' || specs || '|' || time FROM tab_total "
                   "WHERE num = 'P2' AND place = '上海'"),
            QStringList{"世达|M-P2|把|2024-03-05 14:07:09"});

  // The rows a stock-out and a stock-in write, with the transfer's log.
  EXPECT_EQ(Column("SELECT num || '|' || name || '|' || brand || '|' || unit || '|' || specs || '|' || quantity || "
                   "'|' || time || '|' || place || '|' || log FROM chu_ku ORDER BY num"),
            (QStringList{"P1|产品P1|世达|M-P1|把|3|2024-03-05 14:07:09|北京|调拨至上海",
                         "P2|产品P2|世达|M-P2|把|5|2024-03-05 14:07:09|北京|调拨至上海"}));
  EXPECT_EQ(Column("SELECT num || '|' || name || '|' || brand || '|' || unit || '|' || specs || '|' || quantity || "
                   "'|' || time || '|' || place FROM ru_ku ORDER BY num"),
            (QStringList{"P1|产品P1|世达|M-P1|把|3|2024-03-05 14:07:09|上海",
                         "P2|产品P2|世达|M-P2|把|5|2024-03-05 14:07:09|上海"}));

  // The document names both storerooms and reads back as the sheet lists it.
  const DocumentRead read = ReadDocument(*conn, o.number);
  ASSERT_EQ(read.status, DocumentStatus::Ok) << read.error.toStdString();
  EXPECT_EQ(read.document.header.kind, doc::kTransfer);
  EXPECT_EQ(read.document.header.place, kBeijing);
  EXPECT_EQ(TransferTarget(read.document.header), kShanghai);
  EXPECT_EQ(read.document.header.account, QStringLiteral("bj"));
  EXPECT_EQ(TransferSheetRows(read.document), (QList<QStringList>{{"1", "P1", "产品P1", "世达", "M-P1", "把", "3"},
                                                                  {"2", "P2", "产品P2", "世达", "M-P2", "把", "5"}}));
  EXPECT_EQ(DocumentKindName(doc::kTransfer), QStringLiteral("调拨单"));

  // A transfer is not reversed; its document stays as it is.
  const DocumentOutcome reversal = ReverseDocument(*conn, o.number, QStringLiteral("错了"), Stamp(), "bj");
  EXPECT_EQ(reversal.kind, DocumentOutcome::Kind::NotReversible);
  EXPECT_EQ(reversal.message, QStringLiteral("调拨单不能冲销."));
  EXPECT_EQ(Stock("P1", kShanghai), 7);

  // The next one of the day takes the next number.
  EXPECT_EQ(BookTransfer(*conn, kShanghai, kBeijing, {Line("P1", 7, 7)}, Stamp(), "sh").number,
            QStringLiteral("DB20240305-0002"));
  EXPECT_EQ(Stock("P1", kShanghai), 0);
  EXPECT_EQ(Stock("P1", kBeijing), 14);
}

TEST_P(TransfersTest, RefusalsNameTheirReasonAndBookNothing) {
  using Kind = TransferOutcome::Kind;
  struct Case {
    const char* what;
    QString source, target;
    std::vector<TransferLine> lines;
    Kind kind;
    const char* message;
  };
  const Case cases[] = {
      {"more than the stock",
       kBeijing,
       kShanghai,
       {Line("P1", 1, 10), Line("P2", 6, 5)},
       Kind::Refused,
       "调拨失败,本次调拨没有记账.\n商品编号 P2(产品P2): 调拨数量大于库存,不能调拨."},
      {"stock changed since the search",
       kBeijing,
       kShanghai,
       {Line("P1", 1, 10), Line("P2", 5, 8)},
       Kind::Conflict,
       "调拨失败,本次调拨没有记账.\n商品编号 P2(产品P2) 的库存已被其他操作员改动,或该产品已不在北京.\n"
       "请重新查询库存,删除调拨栏内的该产品后重新添加."},
      {"same storeroom", kBeijing, kBeijing, {Line("P1", 1, 10)}, Kind::SameStoreroom, "调入库房不能与调出库房相同."},
      {"unknown target",
       kBeijing,
       QStringLiteral("南京"),
       {Line("P1", 1, 10)},
       Kind::UnknownTarget,
       "调入库房\"南京\"不是已有的库房."},
      {"no target", kBeijing, QString(), {Line("P1", 1, 10)}, Kind::UnknownTarget, "请选择调入库房."},
      {"no lines", kBeijing, kShanghai, {}, Kind::NoLines, "调拨栏内没有产品."},
      {"nothing",
       kBeijing,
       kShanghai,
       {Line("P1", 1, 10), Line("P2", 0, 5)},
       Kind::Refused,
       "调拨失败,本次调拨没有记账.\n商品编号 P2(产品P2): 调拨数量必须是大于 0 的整数,不能调拨."},
      {"a negative quantity",
       kBeijing,
       kShanghai,
       {Line("P1", -2, 10)},
       Kind::Refused,
       "调拨失败,本次调拨没有记账.\n商品编号 P1(产品P1): 调拨数量必须是大于 0 的整数,不能调拨."},
  };
  // A target row an older client left behind: on the server two rows of the
  // product, in the embedded file (one row per key) a figure no reader takes.
  const std::vector<TransferLine> toTheBadRow{Line("P1", 1, 10), Line("P3", 1, 6)};
  if (OnPostgres()) {
    Exec(
        "INSERT INTO tab_total (num,name,brand,unit,specs,quantity,time,place) VALUES "
        "('P3','产品P3','世达','M-P3','把',1,'2024-01-02 08:00:00','上海'),"
        "('P3','产品P3','世达','M-P3','把',1,'2024-01-02 08:00:00','上海')");
  } else {
    Exec(
        "INSERT INTO tab_total (num,name,brand,unit,specs,quantity,time,place) VALUES "
        "('P3','产品P3','世达','M-P3','把','1x','2024-01-02 08:00:00','上海')");
  }
  const Case badRow =
      OnPostgres() ? Case{"several rows in the target",
                          kBeijing,
                          kShanghai,
                          toTheBadRow,
                          Kind::DuplicateStock,
                          "调拨失败,本次调拨没有记账.\n商品编号 P3(产品P3) "
                          "在上海有多条相同的库存记录.\n请管理员合并这些库存记录后再调拨."}
                   : Case{"unreadable figure in the target",
                          kBeijing,
                          kShanghai,
                          toTheBadRow,
                          Kind::UnreadableStock,
                          "调拨失败,本次调拨没有记账.\n商品编号 P3(产品P3) 在上海的库存数量\"1x\"不是 0 至 2147483647 "
                          "之间的整数,不能调拨.\n请联系管理员核对该产品的库存."};
  const QStringList before = State();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TransferOutcome o = BookTransfer(*conn, c.source, c.target, c.lines, Stamp(), "bj");
    EXPECT_EQ(o.kind, c.kind);
    EXPECT_EQ(o.message, QString::fromUtf8(c.message));
    EXPECT_TRUE(o.number.isEmpty());
    EXPECT_EQ(State(), before);
  }
  const TransferOutcome o = BookTransfer(*conn, badRow.source, badRow.target, badRow.lines, Stamp(), "bj");
  EXPECT_EQ(o.kind, badRow.kind);
  EXPECT_EQ(o.message, QString::fromUtf8(badRow.message));
  EXPECT_EQ(State(), before);
}

TEST_P(TransfersTest, TheOperatorNeedsTheIssueRightAndHisOwnStoreroom) {
  StatementRecorder recorder;
  // Operator 1 sees every storeroom but issues nothing by the id rule.
  const TransferOutcome admin =
      ws.SignIn(1, QStringLiteral("总库房"))->BookTransfer(kBeijing, kShanghai, {Line("P1", 1, 10)}, Stamp());
  EXPECT_EQ(admin.kind, TransferOutcome::Kind::NotPermitted);
  EXPECT_EQ(admin.message, QStringLiteral("当前登陆ID为超级管理员,只能进行库存查询"));
  const TransferOutcome foreign =
      ws.SignIn(4, kShanghai)->BookTransfer(kBeijing, kShanghai, {Line("P1", 1, 10)}, Stamp());
  EXPECT_EQ(foreign.kind, TransferOutcome::Kind::NotPermitted);
  EXPECT_EQ(foreign.message, QStringLiteral("只能从本库房调出."));
  // Signing in reads nothing with the id rule given: any statement came from the refusals.
  EXPECT_TRUE(recorder.statements.isEmpty()) << recorder.statements.join(" / ").toStdString();

  const TransferOutcome own = ws.SignIn(3, kBeijing)->BookTransfer(kBeijing, kShanghai, {Line("P1", 1, 10)}, Stamp());
  EXPECT_TRUE(own.Booked()) << own.message.toStdString();
  EXPECT_EQ(Stock("P1", kBeijing), 9);
}

TEST_P(TransfersTest, TwoClientsAfterTheLastPiecesOneWins) {
  std::atomic<int> booked = 0, conflicts = 0;
  {
    // Both have locked and are about to write the source row at the same moment.
    Rendezvous meet(QStringLiteral("update tab_total set quantity=?  where num"), 2, std::chrono::milliseconds(300));
    OnClients(ws.Config(), 2, [&](DbConnection& db, int client) {
      const QString target = client == 0 ? kShanghai : QStringLiteral("广州");
      const TransferOutcome o = BookTransfer(db, kBeijing, target, {Line("P2", 5, 5)}, Stamp(), "bj");
      if (o.Booked()) ++booked;
      if (o.kind == TransferOutcome::Kind::Conflict) ++conflicts;
    });
  }
  EXPECT_EQ(booked, 1);
  EXPECT_EQ(conflicts, 1);
  EXPECT_EQ(Stock("P2", kBeijing), 0);
  // The clients' own connections may have given the embedded file its
  // transit table again (it gets its tables whenever it is opened): in one
  // step the pieces arrived, in two they are on their way; never twice.
  EXPECT_EQ(Column("SELECT sum(quantity) FROM tab_total WHERE num = 'P2'"),
            Column("SELECT coalesce(sum(quantity), 0) FROM ru_ku WHERE num = 'P2'"));
  EXPECT_EQ(Column("SELECT count(*) FROM chu_ku"), QStringList{"1"});
  EXPECT_LE(Column("SELECT count(*) FROM ru_ku").value(0).toInt(), 1);
  EXPECT_EQ(Column("SELECT count(*) FROM danju"), QStringList{"1"});
}

JXC_ON_BOTH_ENGINES(TransfersTest);

// A dispatch while the server goes away, cut after every statement in turn:
// whatever point the cut hits, the server holds the whole dispatch (the
// source's rows, the document and its transit rows) or nothing.
TEST(TransferOutageTest, ACutAnywhereInsideTheTransactionBooksNothing) {
  TestWorkspace ws;
  if (!ws.UsePostgres()) GTEST_SKIP() << "no PostgreSQL server for this run";
  TcpProxy proxy(qEnvironmentVariable("JXC_TEST_PG_PORT").toInt());
  WriteIni(ws.ConfigFile(), QStringLiteral("database"), QStringLiteral("port"), QString::number(proxy.Port()));
  WriteIni(ws.ConfigFile(), QStringLiteral("database"), QStringLiteral("login_timeout"), QStringLiteral("2"));
  ws.ServerExec(
      "INSERT INTO user_tab (id, username, password, address, state) VALUES "
      "(3, 'bj', 'x', '北京', 0), (4, 'sh', 'x', '上海', 0)");
  ws.ServerExec(
      "INSERT INTO tab_total (num,name,brand,unit,specs,quantity,time,place) VALUES "
      "('P1','产品P1','世达','M-P1','把',10,'2024-01-02 08:00:00','北京'),"
      "('P1','产品P1','世达','M-P1','把',4,'2024-01-02 08:00:00','上海'),"
      "('P2','产品P2','世达','M-P2','把',5,'2024-01-02 08:00:00','北京')");
  const auto state = [&] {
    return ws.ServerColumn("SELECT num || '@' || place || '=' || quantity FROM tab_total ORDER BY num, place") +
           ws.ServerColumn("SELECT 'out ' || count(*) FROM chu_ku") +
           ws.ServerColumn("SELECT 'in ' || count(*) FROM ru_ku") +
           ws.ServerColumn("SELECT 'doc ' || count(*) FROM danju") +
           ws.ServerColumn("SELECT 'lines ' || count(*) FROM danju_mx") +
           ws.ServerColumn("SELECT 'transit ' || count(*) || ' ' || coalesce(sum(sent), 0) FROM diaobo_zt");
  };
  const QStringList before = state();
  const QStringList after{"P1@上海=4", "P1@北京=7", "P2@北京=0", "out 2", "in 0", "doc 1", "lines 2", "transit 2 8"};
  DbConnection db(ws.Config());
  ASSERT_TRUE(db.ConnectDefault()) << db.LastError().toStdString();
  const std::vector<TransferLine> lines{Line("P1", 3, 10), Line("P2", 5, 5)};
  bool done = false;
  for (int cut = 1; cut < 60 && !done; ++cut) {
    SCOPED_TRACE(cut);
    TransferOutcome o;
    {
      CutAfter cutter(proxy, cut);
      o = BookTransfer(db, kBeijing, kShanghai, lines, Stamp(), "bj");
    }
    proxy.Down();  // also where the cut came after the last statement
    proxy.Up();
    const QStringList now = state();
    if (o.Booked()) {
      EXPECT_EQ(now, after);
      done = true;
    } else {
      EXPECT_EQ(o.kind, TransferOutcome::Kind::Failed);
      // A cut after the COMMIT went out may have booked it all; never a part.
      if (now != before) {
        EXPECT_EQ(now, after);
        done = true;
      }
    }
  }
  EXPECT_TRUE(done);
  EXPECT_EQ(state(), after);
}

}  // namespace
}  // namespace jxc::test
