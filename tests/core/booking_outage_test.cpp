// A booking while the database server goes away: the operator is told, the
// server holds nothing partial afterwards, and the same connection books
// again once the server is back, without a restart of the client.
#include <gtest/gtest.h>

#include "db/db_access.h"
#include "ledger/issue/issue_booking.h"
#include "ledger/issue/issue_lookup.h"
#include "ledger/posting/booking_clock.h"
#include "settings/ini_file.h"
#include "support/statement_recorder.h"
#include "support/tcp_proxy.h"
#include "support/test_workspace.h"

namespace jxc::test {
namespace {

class BookingOutageTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!ws.UsePostgres()) GTEST_SKIP() << "no PostgreSQL server for this run";
    proxy = std::make_unique<TcpProxy>(qEnvironmentVariable("JXC_TEST_PG_PORT").toInt());
    WriteIni(ws.ConfigFile(), QStringLiteral("database"), QStringLiteral("port"), QString::number(proxy->Port()));
    WriteIni(ws.ConfigFile(), QStringLiteral("database"), QStringLiteral("login_timeout"), QStringLiteral("2"));
    ws.ServerExec(
        "insert into tab_total (num, name, brand, unit, specs, quantity, time, place) "
        "select 'P' || g, '产品' || g, 'B', 'M', '个', 100, '2024-01-01 08:00:00', '北京' "
        "from generate_series(1, 100) g");
    conn = std::make_unique<DbConnection>(ws.Config());
    ASSERT_TRUE(conn->ConnectDefault()) << conn->LastError().toStdString();
    for (int i = 1; i <= 100; ++i)
      lines.push_back(IssueLine{QStringLiteral("P%1").arg(i), QStringLiteral("产品%1").arg(i), "B", "M",
                                QStringLiteral("个"), 1, 100, QStringLiteral("北京"), QStringLiteral("项目"),
                                QStringLiteral("北京")});
    stamp = BookingClock::StampFor(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), false);
  }
  void TearDown() override {
    conn.reset();
    proxy.reset();
  }

  // Nothing of a refused booking on the server.
  void ExpectUntouched() {
    EXPECT_EQ(ws.ServerColumn("select count(*) from chu_ku"), QStringList{"0"});
    EXPECT_EQ(ws.ServerColumn("select count(*) from tab_total where quantity <> 100"), QStringList{"0"});
    EXPECT_EQ(ws.ServerColumn("select count(*) from danju"), QStringList{"0"});
  }

  TestWorkspace ws;
  std::unique_ptr<TcpProxy> proxy;
  std::unique_ptr<DbConnection> conn;
  std::vector<IssueLine> lines;
  BookingStamp stamp;
};

TEST_F(BookingOutageTest, ServerStoppedInTheMiddleOfAHundredLineBooking) {
  IssueOutcome outcome;
  {
    CutAfter cut(*proxy, 201);  // half way through the 305 statements (locks, updates, ledger rows, document)
    outcome = BookIssue(*conn, lines, stamp);
  }
  EXPECT_FALSE(outcome.Booked());
  EXPECT_EQ(outcome.kind, IssueOutcome::Kind::Failed);
  EXPECT_FALSE(outcome.error.isEmpty());
  proxy->Up();
  ExpectUntouched();
  // The same client books again, on the same connection object.
  const IssueOutcome again = BookIssue(*conn, lines, stamp);
  EXPECT_TRUE(again.Booked()) << again.error.toStdString();
  EXPECT_EQ(ws.ServerColumn("select count(*) from chu_ku"), QStringList{"100"});
  EXPECT_EQ(ws.ServerColumn("select count(*) from tab_total where quantity = 99"), QStringList{"100"});
}

TEST_F(BookingOutageTest, ConfirmationAndSearchWhileTheServerIsDownThenBack) {
  proxy->Down();
  const IssueOutcome down = BookIssue(*conn, lines, stamp);
  EXPECT_EQ(down.kind, IssueOutcome::Kind::Failed);
  RecordSet rs;
  rs.AttachConnection(*conn);
  const StockSearchResult search = SearchStock(rs, QString(), false, QStringLiteral("北京"));
  EXPECT_FALSE(search.ok);
  EXPECT_FALSE(search.error.isEmpty());
  proxy->Up();
  ExpectUntouched();
  const StockSearchResult back = SearchStock(rs, QString(), false, QStringLiteral("北京"));
  ASSERT_TRUE(back.ok) << back.error.toStdString();
  EXPECT_EQ(back.rows.size(), 100u);
  EXPECT_TRUE(BookIssue(*conn, lines, stamp).Booked());
}

TEST_F(BookingOutageTest, ConnectionLostAtCommitIsReopenedByTheNextStatement) {
  IssueOutcome outcome;
  {
    // The probe for the document tables, every lock, update and ledger row and
    // the document (number lock, last serial, header, lines) went through; the
    // COMMIT does not.
    CutAfter cut(*proxy, 305);
    outcome = BookIssue(*conn, lines, stamp);
  }
  EXPECT_EQ(outcome.kind, IssueOutcome::Kind::Failed);
  EXPECT_EQ(outcome.step, IssueOutcome::Step::Commit);
  proxy->Up();
  ExpectUntouched();
  // The very next statement runs: the connection was marked broken at COMMIT.
  StatementRecorder recorder;
  RecordSet rs;
  rs.AttachConnection(*conn);
  const StockSearchResult back = SearchStock(rs, QString(), false, QStringLiteral("北京"));
  ASSERT_TRUE(back.ok) << back.error.toStdString();
  EXPECT_EQ(back.rows.size(), 100u);
  EXPECT_TRUE(recorder.failed.isEmpty()) << recorder.failed.join(" / ").toStdString();
}

TEST_F(BookingOutageTest, AServerRestartWhileTheClientSitsIdleCostsNoFailedStatement) {
  RecordSet rs;
  rs.AttachConnection(*conn);
  ASSERT_TRUE(SearchStock(rs, QString(), false, QStringLiteral("北京")).ok);
  // The restart: every connection to the server is dropped, the server is back.
  proxy->Down();
  proxy->Up();
  conn->SetIdleProbeAfter(std::chrono::milliseconds(0));  // as after the usual idle time
  StatementRecorder recorder;
  const IssueOutcome booked = BookIssue(*conn, lines, stamp);
  EXPECT_TRUE(booked.Booked()) << booked.error.toStdString();
  const StockSearchResult back = SearchStock(rs, QString(), false, QStringLiteral("北京"));
  EXPECT_TRUE(back.ok) << back.error.toStdString();
  EXPECT_TRUE(recorder.failed.isEmpty()) << recorder.failed.join(" / ").toStdString();
  EXPECT_EQ(ws.ServerColumn("select count(*) from chu_ku"), QStringList{"100"});
}

}  // namespace
}  // namespace jxc::test
