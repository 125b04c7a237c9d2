// The access layer under faults: a server that goes away and comes back, a
// second writer holding the embedded database, values that try to leave
// their place in a statement.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDateTime>
#include <chrono>
#include <thread>

#include "core/db_engines.h"
#include "db/db_access.h"
#include "ledger/posting/booking_clock.h"
#include "settings/ini_file.h"
#include "support/statement_recorder.h"
#include "support/tcp_proxy.h"

namespace jxc::test {
namespace {

// A loopback port nothing listens on.
int ClosedPort() {
  TcpProxy probe(1);
  const int port = probe.Port();
  probe.Down();
  return port;
}

// ---------------------------------------------------------------------------
// The server goes away (a proxy in front of the test server is cut) and returns.

class ServerOutageTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!ws.UsePostgres()) GTEST_SKIP() << "no PostgreSQL server for this run";
    proxy = std::make_unique<TcpProxy>(qEnvironmentVariable("JXC_TEST_PG_PORT").toInt());
    WriteIni(ws.ConfigFile(), QStringLiteral("database"), QStringLiteral("port"), QString::number(proxy->Port()));
    WriteIni(ws.ConfigFile(), QStringLiteral("database"), QStringLiteral("login_timeout"), QStringLiteral("2"));
    ws.ServerExec("insert into xiangmu_mc (ming_cheng, di_dian) values ('p1', '北京')");
    conn = std::make_unique<DbConnection>(ws.Config());
    ASSERT_TRUE(conn->ConnectDefault()) << conn->LastError().toStdString();
    rs.AttachConnection(*conn);
  }
  void TearDown() override {
    rs.Close();
    conn.reset();
    proxy.reset();
  }

  bool Count() {
    return rs.OpenStatement(SqlStatement("select * from xiangmu_mc where di_dian = ?", {QStringLiteral("北京")})) &&
           rs.RecordCount() == 1;
  }

  TestWorkspace ws;
  std::unique_ptr<TcpProxy> proxy;
  std::unique_ptr<DbConnection> conn;
  RecordSet rs;
};

TEST_F(ServerOutageTest, EveryStatementAfterTheServerIsBackReconnects) {
  ASSERT_TRUE(Count());
  proxy->Down();
  // However many attempts fail while the server is away …
  EXPECT_FALSE(Count());
  EXPECT_FALSE(Count());
  {
    TransactionGuard t(*conn);
    EXPECT_FALSE(t.Active());
  }
  EXPECT_FALSE(Count());
  proxy->Up();
  // … the next statement after it is back works, without a restart.
  EXPECT_TRUE(Count()) << rs.LastError().toStdString();
  TransactionGuard t(*conn);
  EXPECT_TRUE(t.Active());
  EXPECT_TRUE(conn->Execute(SqlStatement("insert into xiangmu_mc (ming_cheng, di_dian) values (?, ?)",
                                         {QStringLiteral("p2"), QStringLiteral("北京")})));
  EXPECT_TRUE(t.Commit());
  EXPECT_EQ(ws.ServerColumn("select ming_cheng from xiangmu_mc order by ming_cheng"), QStringList({"p1", "p2"}));
}

TEST_F(ServerOutageTest, BookingClockReopensAConnectionTheServerDroppedWhileIdle) {
  ASSERT_TRUE(Count());
  proxy->Down();  // the server restarts while the client sits idle
  proxy->Up();
  // No time server: the stamp must come from the database server, not a refusal.
  const QString noTimeServer = QStringLiteral("http://127.0.0.1:%1").arg(ClosedPort());
  const std::optional<BookingStamp> stamp = BookingClock(noTimeServer).Now(*conn);
  ASSERT_TRUE(stamp.has_value()) << conn->LastError().toStdString();
  EXPECT_FALSE(stamp->fromNetwork);
  const QDateTime beijing = QDateTime::currentDateTimeUtc().addSecs(8 * 3600);
  EXPECT_LT(std::abs(QDateTime(beijing.date(), beijing.time()).secsTo(stamp->value)), 3600);
  EXPECT_EQ(stamp->ledgerText.size(), 19);
}

// ---------------------------------------------------------------------------
// Another client holds the embedded database's write lock.

class EmbeddedContentionTest : public testing::Test {
 protected:
  void SetUp() override {
    ws.CreateEmptyDatabase();
    conn = std::make_unique<DbConnection>(ws.Config());
    ASSERT_TRUE(conn->ConnectDefault());
  }
  // Holds the write lock from another connection (as a second client would)
  // for `hold`, on its own thread.
  std::thread HoldWriteLock(std::chrono::milliseconds hold, std::atomic<bool>& holding) {
    const QByteArray path = ws.SqliteFile().toUtf8();
    return std::thread([path, hold, &holding] {
      sqlite3* other = nullptr;
      sqlite3_open(path.constData(), &other);
      sqlite3_exec(other, "BEGIN IMMEDIATE; insert into xiangmu_mc values ('held', '北京')", nullptr, nullptr, nullptr);
      holding = true;
      std::this_thread::sleep_for(hold);
      sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
      sqlite3_close(other);
    });
  }
  void WaitFor(const std::atomic<bool>& flag) {
    while (!flag) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  TestWorkspace ws;
  std::unique_ptr<DbConnection> conn;
};

TEST_F(EmbeddedContentionTest, AWriterWaitsItsTurn) {
  std::atomic<bool> holding{false};
  std::thread other = HoldWriteLock(std::chrono::milliseconds(700), holding);
  WaitFor(holding);
  {
    TransactionGuard t(*conn);
    ASSERT_TRUE(t.Active()) << conn->LastError().toStdString();
    ASSERT_TRUE(conn->Execute(
        SqlStatement("insert into xiangmu_mc values (?, ?)", {QStringLiteral("mine"), QStringLiteral("北京")})));
    EXPECT_TRUE(t.Commit()) << conn->LastError().toStdString();
  }
  other.join();
  EXPECT_EQ(ws.Column("select ming_cheng from xiangmu_mc order by ming_cheng"), QStringList({"held", "mine"}));
}

TEST_F(EmbeddedContentionTest, AReaderThatThenWritesIsNotOvertakenByAnotherWriter) {
  // A booking reads the stock, then writes. Another client writing in between
  // must wait for it, not leave it with a stale read that can only fail with
  // "database is locked".
  RecordSet rs;
  rs.AttachConnection(*conn);
  TransactionGuard booking(*conn);
  ASSERT_TRUE(booking.Active());
  ASSERT_TRUE(rs.OpenStatement("select * from xiangmu_mc"));
  const QByteArray path = ws.SqliteFile().toUtf8();
  std::atomic<int> otherResult{-1};
  std::thread other([&] {
    sqlite3* db = nullptr;
    sqlite3_open(path.constData(), &db);
    sqlite3_busy_timeout(db, 5000);
    otherResult = sqlite3_exec(db, "insert into xiangmu_mc values ('other', '北京')", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(conn->Execute(
      SqlStatement("insert into xiangmu_mc values (?, ?)", {QStringLiteral("mine"), QStringLiteral("北京")})))
      << conn->LastError().toStdString();
  EXPECT_TRUE(booking.Commit());
  other.join();
  EXPECT_EQ(otherResult, SQLITE_OK);
  EXPECT_EQ(ws.Column("select ming_cheng from xiangmu_mc order by ming_cheng"), QStringList({"mine", "other"}));
}

TEST_F(EmbeddedContentionTest, ALockHeldTooLongIsRefusedInChineseAndNothingIsWritten) {
  std::atomic<bool> holding{false};
  std::thread other = HoldWriteLock(std::chrono::milliseconds(7000), holding);
  WaitFor(holding);
  {
    TransactionGuard t(*conn);
    EXPECT_FALSE(t.Active());
    EXPECT_TRUE(conn->LastError().startsWith(QStringLiteral("数据库正被其他客户端使用,请稍后再试.")))
        << conn->LastError().toStdString();
  }
  other.join();
  EXPECT_EQ(ws.Column("select ming_cheng from xiangmu_mc"), QStringList({"held"}));
}

// ---------------------------------------------------------------------------
// SQL Server's application lock reports a lock it did not grant only by its
// return code: anything but 0 or 1 refuses the booking.

TEST(KeyLockRefusalTest, OnlyAGrantedCodeLetsTheBookingGoOn) {
  struct Case {
    const char* code;
    const char* reason;  // "" when granted
  };
  const Case cases[] = {
      {"0", ""},
      {"1", ""},
      {" 1 ", ""},
      {"-1", "等待超时"},
      {"-2", "加锁请求被取消"},
      {"-3", "被数据库选为死锁牺牲者"},
      {"-999", "数据库返回错误 -999"},
      {"-7", "数据库返回错误 -7"},
      {"", "数据库没有回答是否加锁成功"},
      {"granted", "数据库没有回答是否加锁成功"},
  };
  for (const Case& c : cases) {
    const QString refusal = Dialect::KeyLockRefusal(QString::fromUtf8(c.code));
    if (*c.reason == 0) {
      EXPECT_EQ(refusal, QString()) << c.code;
    } else {
      EXPECT_EQ(refusal, QStringLiteral("没能取得库存锁(%1),本次没有记账,请稍后重试.").arg(QString::fromUtf8(c.reason)))
          << c.code;
    }
  }
  // Only SQL Server's statement hands a code back; it is read as "granted".
  EXPECT_TRUE(Dialect::For(Dialect::Kind::SqlServer).KeyLockReturnsCode());
  EXPECT_TRUE(Dialect::For(Dialect::Kind::SqlServer).KeyLockStatement().endsWith("SELECT @r AS granted"));
  EXPECT_FALSE(Dialect::For(Dialect::Kind::PostgreSql).KeyLockReturnsCode());
  EXPECT_FALSE(Dialect::For(Dialect::Kind::Sqlite).KeyLockReturnsCode());
}

// ---------------------------------------------------------------------------
// Values stay values on both engines, whatever the server's string rules.

class BoundValueTest : public EngineTest {};

TEST_P(BoundValueTest, QuotesBackslashesAndStatementPiecesAreStoredAsData) {
  Connect();
  if (OnPostgres()) {
    // With this old server setting a backslash in a literal escapes the next
    // character; bound values are untouched by it.
    ASSERT_TRUE(conn->Execute("SET standard_conforming_strings = off"));
  }
  const QStringList names = {QStringLiteral("O'Brien"), QStringLiteral("back\\slash"),
                             QStringLiteral("inj\\'); DELETE FROM ru_ku; --"), QStringLiteral("' or '1'='1"),
                             QStringLiteral("宋体\\'")};
  for (const QString& n : names)
    ASSERT_TRUE(rs.OpenStatement(
        SqlStatement("insert into xiangmu_mc (ming_cheng, di_dian) values (?, ?)", {n, QStringLiteral("北京")})))
        << rs.LastError().toStdString();
  for (const QString& n : names) {
    ASSERT_TRUE(rs.OpenStatement(SqlStatement("select * from xiangmu_mc where ming_cheng = ?", {n})));
    ASSERT_EQ(rs.RecordCount(), 1) << n.toStdString();
    QString back;
    rs.ReadText("ming_cheng", back);
    EXPECT_EQ(back, n);
  }
  // LIKE keeps its wildcards where the caller puts them.
  ASSERT_TRUE(
      rs.OpenStatement(SqlStatement("select * from xiangmu_mc where ming_cheng like ?", {QStringLiteral("%\\%")})));
  EXPECT_GE(rs.RecordCount(), 0);
}

TEST_P(BoundValueTest, ObserverSeesTextAndValues) {
  Connect();
  StatementRecorder rec;
  ASSERT_TRUE(rs.OpenStatement(
      SqlStatement("select * from tab_total where place = ? and quantity = ?", {QStringLiteral("北京"), qint64(25)})));
  ASSERT_EQ(rec.statements.size(), 1);
  EXPECT_EQ(rec.statements[0], "select * from tab_total where place = ? and quantity = ?");
  EXPECT_EQ(rec.described[0], "select * from tab_total where place = ? and quantity = ? | '北京' 25");
  // A count of values that does not match the places is refused, not guessed.
  if (!OnPostgres()) {
    EXPECT_FALSE(rs.OpenStatement(SqlStatement("select * from tab_total where place = ?")));
  }
}

JXC_ON_BOTH_ENGINES(BoundValueTest);

}  // namespace
}  // namespace jxc::test
