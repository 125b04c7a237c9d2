// The access layer's contract on the embedded engine and on a real server:
// snapshots, counts, failures, the text conversion of each column type,
// transactions, the statement observer and quoted values.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QRegularExpression>
#include <cstdlib>

#include "core/db_engines.h"
#include "db/db_access.h"
#include "db/dialect.h"
#include "support/statement_recorder.h"

namespace jxc::test {
namespace {

class DbAccessTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (IsSkipped() || HasFailure()) return;
    Exec(
        "insert into user_tab (id, username, password, address, state) values "
        "(1, 'admin', 'pw1', '总库房', 0), (2, 'liming', 'pw2', '北京', 0), (3, 'chenjing', 'pw3', '宁波', 1)");
    Connect();
  }

  // The column of the current row as ReadText gives it ("<false>" when it fails).
  std::string Text(const char* column) {
    QString value = QStringLiteral("stale");
    if (!rs.ReadText(QString::fromUtf8(column), value)) {
      EXPECT_TRUE(value.isEmpty()) << "a failed ReadText must leave the empty text";
      return "<false>";
    }
    return value.toStdString();
  }
};

TEST_P(DbAccessTest, RunsStatementAfterStatementOnOneRecordSet) {
  ASSERT_TRUE(rs.OpenStatement("select * from user_tab order by id"));
  EXPECT_EQ(rs.RecordCount(), 3);
  EXPECT_TRUE(rs.MoveNext());
  EXPECT_EQ(Text("username"), "liming");

  // The open result is closed by the next statement; the new one starts at its first row.
  ASSERT_TRUE(rs.OpenStatement("select * from user_tab where username='chenjing'"));
  EXPECT_EQ(rs.RecordCount(), 1);
  EXPECT_EQ(Text("address"), "宁波");

  // A write leaves no rows to read.
  ASSERT_TRUE(rs.OpenStatement("update user_tab set state=1 where username='admin'"));
  EXPECT_EQ(rs.RecordCount(), -1);
  EXPECT_EQ(Text("username"), "<false>");

  rs.Close();
  EXPECT_EQ(rs.RecordCount(), -1);
  // A closed record set stays bound to its connection.
  ASSERT_TRUE(rs.OpenStatement("select * from user_tab where state=1"));
  EXPECT_EQ(rs.RecordCount(), 2);
}

// Handlers read one row's columns into one variable and keep copies of it;
// a later read must never change a copy taken before, whatever the order or
// letter case the columns are named in.
TEST_P(DbAccessTest, ReadingIntoOneVariableLeavesEarlierCopiesIntact) {
  ASSERT_TRUE(rs.OpenStatement("select username, password, address from user_tab order by id"));
  QString value;
  QStringList kept;
  for (const char* column : {"username", "password", "address", "ADDRESS", "username", "Password"}) {
    ASSERT_TRUE(rs.ReadText(QString::fromUtf8(column), value)) << column;
    kept << value;
  }
  EXPECT_EQ(kept, (QStringList{"admin", "pw1", "总库房", "总库房", "admin", "pw1"}));
  ASSERT_TRUE(rs.MoveNext());
  ASSERT_TRUE(rs.ReadText(QStringLiteral("address"), value));
  EXPECT_EQ(value, QStringLiteral("北京"));
  EXPECT_EQ(kept.at(2), QStringLiteral("总库房"));
  EXPECT_FALSE(rs.ReadText(QStringLiteral("state"), value));
  EXPECT_TRUE(value.isEmpty());
}

TEST_P(DbAccessTest, CountIsMinusOneBeforeAnyStatement) {
  RecordSet fresh;
  EXPECT_EQ(fresh.RecordCount(), -1);
  QString value = QStringLiteral("x");
  EXPECT_FALSE(fresh.ReadText(QStringLiteral("username"), value));
  EXPECT_EQ(value, QString());
  // Not bound to any connection: nothing runs.
  EXPECT_FALSE(fresh.OpenStatement("select * from user_tab"));
  EXPECT_EQ(fresh.RecordCount(), -1);
}

TEST_P(DbAccessTest, SelectMatchingNothingIsAnEmptyResult) {
  ASSERT_TRUE(rs.OpenStatement("select * from user_tab where username='nobody'"));
  EXPECT_EQ(rs.RecordCount(), 0);
  EXPECT_EQ(Text("username"), "<false>");
  int id = 77;
  EXPECT_FALSE(rs.ReadInteger(QStringLiteral("id"), id));
  EXPECT_EQ(id, 77);
  EXPECT_FALSE(rs.MoveNext());
}

TEST_P(DbAccessTest, FailedStatementClosesTheResultAndCountsMinusOne) {
  ASSERT_TRUE(rs.OpenStatement("select * from user_tab"));
  ASSERT_EQ(rs.RecordCount(), 3);

  const char* failing[] = {
      "select * from no_such_table",
      "select no_such_column from user_tab",
      // An apostrophe put into the text unquoted breaks the statement.
      "select * from user_tab where username='O'Brien'",
  };
  for (const char* sql : failing) {
    SCOPED_TRACE(sql);
    EXPECT_FALSE(rs.OpenStatement(QString::fromUtf8(sql)));
    EXPECT_EQ(rs.RecordCount(), -1);
    EXPECT_EQ(Text("username"), "<false>");
    EXPECT_FALSE(rs.LastError().isEmpty());
  }
  // The connection is still usable afterwards.
  ASSERT_TRUE(rs.OpenStatement("select * from user_tab"));
  EXPECT_EQ(rs.RecordCount(), 3);
  EXPECT_TRUE(rs.LastError().isEmpty());
}

TEST_P(DbAccessTest, WritesReportSuccessAndTheRowsTheyAffected) {
  EXPECT_TRUE(rs.OpenStatement("update user_tab set state=1 where username='nobody'"));
  EXPECT_EQ(rs.RowsAffected(), 0);
  EXPECT_EQ(rs.RecordCount(), -1);

  EXPECT_TRUE(rs.OpenStatement("update user_tab set state=0 where id>=2"));
  EXPECT_EQ(rs.RowsAffected(), 2);

  EXPECT_TRUE(rs.OpenStatement("delete from user_tab where username='admin'"));
  EXPECT_EQ(rs.RowsAffected(), 1);
  EXPECT_EQ(Column("select count(*) from user_tab"), QStringList{"2"});

  int affected = 0;
  EXPECT_TRUE(conn->Execute("insert into xiangmu_mc (ming_cheng, di_dian) values ('国贸大厦', '北京')", &affected));
  EXPECT_EQ(affected, 1);
  EXPECT_FALSE(conn->Execute("insert into no_such_table values (1)", &affected));
  EXPECT_EQ(affected, -1);
  EXPECT_FALSE(conn->LastError().isEmpty());
}

TEST_P(DbAccessTest, ConvertsEachColumnTypeToText) {
  if (OnPostgres()) {
    Exec(
        "create table conv (i integer, si smallint, bi bigint, d double precision, dec numeric(10,2), "
        "r real, t text, vc varchar(20), ts timestamp, dt date, bin bytea, nul integer, nultext text)");
    Exec(
        "insert into conv values (12, -5, 9000000000, 1.5, 12, 1.5, '北京', '', "
        "'2024-03-05 14:07:09', '2024-03-05', '\\x00ff', NULL, NULL)");
  } else {
    Exec(
        "create table conv (i INTEGER, si SMALLINT, bi BIGINT, d DOUBLE, dec DECIMAL(10,2), "
        "b BOOLEAN, t TEXT, vc VARCHAR(20), ts DATETIME, dt DATE, bin BLOB, nul INTEGER, nultext TEXT)");
    Exec(
        "insert into conv values (12, -5, 9000000000, 1.5, 12, 1, '北京', '', "
        "'2024-03-05 14:07:09', '2024-03-05', x'00ff', NULL, NULL)");
  }
  ASSERT_TRUE(rs.OpenStatement("select * from conv"));
  ASSERT_EQ(rs.RecordCount(), 1);

  struct Case {
    const char* column;
    const char* text;
  };
  const Case cases[] = {
      {"i", "12"},
      {"si", "-5"},
      {"bi", "9000000000"},
      {"d", "1.50000000"},
      {"dec", "12.00000000"},
      {"t", "北京"},
      {"vc", ""},
      {"ts", "2024-03-05 14:07:09"},
      {"dt", "2024-03-05 00:00:00"},
      {"bin", "[BLOB]"},
      {"nul", ""},
      {"nultext", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.column), c.text) << "column " << c.column;
  if (OnPostgres())
    EXPECT_EQ(Text("r"), "1.5000");  // single precision
  else
    EXPECT_EQ(Text("b"), "TRUE");

  // Aggregates have no declared type: they read by their value.
  ASSERT_TRUE(rs.OpenStatement("select count(*) as n, sum(i) as s, max(t) as m from conv"));
  EXPECT_EQ(Text("n"), "1");
  EXPECT_EQ(Text("s"), "12");
  EXPECT_EQ(Text("m"), "北京");
}

// Streamed rows are decoded into the buffers the receiver hands back (it swaps
// the texts out): a shorter, NULL or empty value must leave nothing of the
// longer one read before it.
TEST_P(DbAccessTest, StreamedRowsKeepNothingOfTheRowBefore) {
  Exec("create table streamed (id integer, n bigint, t varchar(20))");
  Exec(
      "insert into streamed values (1, 9223372036854775807, '一二三四五六'), (2, -9223372036854775808, NULL), "
      "(3, 5, 'x'), (4, NULL, ''), (5, 42, '北京')");
  QStringList rows;
  QString kept[2];
  ASSERT_TRUE(
      rs.ForEachRow(SqlStatement("select n, t from streamed order by id"), [&](const QStringList&, QString* cells) {
        kept[0].swap(cells[0]);
        kept[1].swap(cells[1]);
        rows << kept[0] + QLatin1Char('|') + kept[1];
      }));
  EXPECT_EQ(rows, (QStringList{"9223372036854775807|一二三四五六", "-9223372036854775808|", "5|x", "|", "42|北京"}));
}

TEST_P(DbAccessTest, ReadIntegerOnlyFromIntegerColumns) {
  ASSERT_TRUE(rs.OpenStatement("select id, username, state, count(*) over () as total from user_tab where id=3"));
  int id = 0;
  EXPECT_TRUE(rs.ReadInteger(QStringLiteral("id"), id));
  EXPECT_EQ(id, 3);
  qint64 total = 0;
  EXPECT_TRUE(rs.ReadInteger(QStringLiteral("total"), total));
  EXPECT_EQ(total, 1);

  int untouched = 42;
  EXPECT_FALSE(rs.ReadInteger(QStringLiteral("username"), untouched));
  EXPECT_EQ(untouched, 42);
  EXPECT_FALSE(rs.ReadInteger(QStringLiteral("no_such_column"), untouched));
  EXPECT_EQ(untouched, 42);

  // A text column holding digits is still text.
  Exec("insert into user_tab (id, username, password, address, state) values (9, '12', '34', '北京', 0)");
  ASSERT_TRUE(rs.OpenStatement("select * from user_tab where username='12'"));
  EXPECT_FALSE(rs.ReadInteger(QStringLiteral("password"), untouched));
  EXPECT_EQ(untouched, 42);
  if (!OnPostgres()) {
    // An 8-byte real is no integer either.
    ASSERT_TRUE(rs.OpenStatement("select 1.5 as r"));
    EXPECT_FALSE(rs.ReadInteger(QStringLiteral("r"), untouched));
    EXPECT_EQ(untouched, 42);
  }
}

TEST_P(DbAccessTest, ReadsPastTheLastRowFail) {
  ASSERT_TRUE(rs.OpenStatement("select * from user_tab where id<=2 order by id"));
  ASSERT_EQ(rs.RecordCount(), 2);
  EXPECT_EQ(Text("username"), "admin");
  EXPECT_TRUE(rs.MoveNext());
  EXPECT_EQ(Text("username"), "liming");
  EXPECT_TRUE(rs.MoveNext());  // past the last row: allowed once
  EXPECT_EQ(Text("username"), "<false>");
  int id = 5;
  EXPECT_FALSE(rs.ReadInteger(QStringLiteral("id"), id));
  EXPECT_EQ(id, 5);
  EXPECT_FALSE(rs.MoveNext());
  EXPECT_EQ(rs.RecordCount(), 2);  // the count does not change while reading
}

TEST_P(DbAccessTest, ColumnsAreFoundByNameInAnyLetterCase) {
  ASSERT_TRUE(rs.OpenStatement("select * from user_tab where id=2"));
  EXPECT_EQ(Text("USERNAME"), "liming");
  EXPECT_EQ(Text("Address"), "北京");
  EXPECT_EQ(Text("no_such_column"), "<false>");
  EXPECT_EQ(Text(""), "<false>");
}

TEST_P(DbAccessTest, TheSnapshotDoesNotSeeLaterChanges) {
  ASSERT_TRUE(rs.OpenStatement("select * from user_tab order by id"));
  Exec("delete from user_tab");
  EXPECT_EQ(rs.RecordCount(), 3);
  EXPECT_EQ(Text("username"), "admin");
}

// The embedded engine keeps its prepared statements per connection: a text
// sent again must bind the new values, see what other clients wrote since
// (no snapshot held by a kept statement) and survive its table being
// replaced, and the connection must still close and open again.
TEST_P(DbAccessTest, AStatementSentAgainReadsTheDatabaseAsItIsNow) {
  const SqlStatement byId{QStringLiteral("select username, address from user_tab where id = ?"), {2}};
  ASSERT_TRUE(rs.OpenStatement(byId));
  EXPECT_EQ(Text("username"), "liming");
  ASSERT_TRUE(rs.OpenStatement({byId.text, {3}}));
  EXPECT_EQ(Text("username"), "chenjing");

  Exec("update user_tab set address = '上海' where id = 3");
  ASSERT_TRUE(rs.OpenStatement({byId.text, {3}}));
  EXPECT_EQ(Text("address"), "上海");

  // The table replaced by another client, with its columns in another order.
  Exec("drop table user_tab");
  Exec("create table user_tab (address varchar(50), username varchar(50), id int)");
  Exec("insert into user_tab (address, username, id) values ('广州', 'wangfang', 3)");
  ASSERT_TRUE(rs.OpenStatement({byId.text, {3}}));
  EXPECT_EQ(Text("username"), "wangfang");
  EXPECT_EQ(Text("address"), "广州");

  // A failed run (the embedded engine refuses a value without its place)
  // leaves nothing behind that breaks the next one.
  if (!OnPostgres()) {
    EXPECT_FALSE(rs.OpenStatement({byId.text, {1, 2}}));
  }
  ASSERT_TRUE(rs.OpenStatement({byId.text, {3}}));
  EXPECT_EQ(rs.RecordCount(), 1);

  conn->Close();
  ASSERT_TRUE(conn->ConnectDefault()) << conn->LastError().toStdString();
  ASSERT_TRUE(rs.OpenStatement({byId.text, {3}}));
  EXPECT_EQ(Text("username"), "wangfang");
}

TEST_P(DbAccessTest, TransactionGuardRollsBackUnlessCommitted) {
  {
    TransactionGuard guard(*conn);
    ASSERT_TRUE(guard.Active());
    EXPECT_TRUE(conn->InTransaction());
    ASSERT_TRUE(rs.OpenStatement("update user_tab set address='上海' where id=2"));
    ASSERT_TRUE(rs.OpenStatement("insert into xiangmu_mc (ming_cheng, di_dian) values ('p1', '上海')"));
  }  // no Commit: rolled back
  EXPECT_FALSE(conn->InTransaction());
  EXPECT_EQ(Column("select address from user_tab where id=2"), QStringList{"北京"});
  EXPECT_EQ(Column("select count(*) from xiangmu_mc"), QStringList{"0"});

  {
    TransactionGuard guard(*conn);
    ASSERT_TRUE(guard.Active());
    ASSERT_TRUE(rs.OpenStatement("update user_tab set address='上海' where id=2"));
    // Not visible to others before the commit.
    EXPECT_EQ(Column("select address from user_tab where id=2"), QStringList{"北京"});
    EXPECT_TRUE(guard.Commit());
    EXPECT_FALSE(guard.Active());
  }
  EXPECT_EQ(Column("select address from user_tab where id=2"), QStringList{"上海"});

  // A transaction inside another is refused; the outer one carries on.
  TransactionGuard outer(*conn);
  ASSERT_TRUE(outer.Active());
  TransactionGuard inner(*conn);
  EXPECT_FALSE(inner.Active());
  EXPECT_TRUE(outer.Active());
}

TEST_P(DbAccessTest, ObserverSeesEveryStatementInOrder) {
  StatementRecorder recorder;
  rs.OpenStatement("select * from user_tab where username='admin'");
  rs.OpenStatement("update user_tab set state=1 where username='admin'");
  rs.OpenStatement("select * from no_such_table");
  conn->Execute("delete from xiangmu_mc where di_dian='北京'");
  EXPECT_EQ(recorder.statements,
            (QStringList{"select * from user_tab where username='admin'",
                         "update user_tab set state=1 where username='admin'", "select * from no_such_table",
                         "delete from xiangmu_mc where di_dian='北京'"}));
  EXPECT_EQ(recorder.failed, QStringList{"select * from no_such_table"});

  // Statements sent without a connection are seen too, as failed.
  recorder.Clear();
  DbConnection never(ws.Config());
  RecordSet unconnected;
  unconnected.AttachConnection(never);
  EXPECT_FALSE(unconnected.OpenStatement("select * from banben"));
  EXPECT_EQ(unconnected.RecordCount(), -1);
  EXPECT_EQ(recorder.statements, QStringList{"select * from banben"});
  EXPECT_EQ(recorder.failed, QStringList{"select * from banben"});
}

TEST_P(DbAccessTest, ClosedConnectionRunsNothingUntilReconnected) {
  rs.Close();
  conn->Close();
  EXPECT_FALSE(conn->IsOpen());
  conn->Close();  // closing twice is harmless
  EXPECT_FALSE(rs.OpenStatement("select * from user_tab"));
  EXPECT_EQ(rs.RecordCount(), -1);
  ASSERT_TRUE(conn->ConnectDefault());
  ASSERT_TRUE(rs.OpenStatement("select * from user_tab"));
  EXPECT_EQ(rs.RecordCount(), 3);
}

// Values with quotes and SQL fragments are bound, never part of the text, and stay data.
TEST_P(DbAccessTest, BoundValuesAreStoredAndFoundAsData) {
  const QString values[] = {
      QStringLiteral("O'Brien"), QStringLiteral("' or '1'='1"), QStringLiteral("'; drop table user_tab; --"),
      QStringLiteral("''"),      QStringLiteral("张'三"),
  };
  qint64 id = 100;
  for (const QString& v : values) {
    SCOPED_TRACE(v.toStdString());
    ASSERT_TRUE(rs.OpenStatement(
        SqlStatement("insert into user_tab (id, username, password, address, state) values (?, ?, ?, ?, 0)",
                     {++id, v, v, QStringLiteral("北京")})));
    ASSERT_TRUE(rs.OpenStatement(SqlStatement("select * from user_tab where username=?", {v})));
    ASSERT_EQ(rs.RecordCount(), 1);
    QString name, password;
    EXPECT_TRUE(rs.ReadText(QStringLiteral("username"), name));
    EXPECT_TRUE(rs.ReadText(QStringLiteral("password"), password));
    EXPECT_EQ(name, v);
    EXPECT_EQ(password, v);
    // In a contains filter too.
    ASSERT_TRUE(rs.OpenStatement(
        SqlStatement("select * from user_tab where username like ?", {QLatin1Char('%') + v + QLatin1Char('%')})));
    EXPECT_GE(rs.RecordCount(), 1);
  }
  // Nothing was dropped and nothing else matched.
  ASSERT_TRUE(
      rs.OpenStatement(SqlStatement("select * from user_tab where username=?", {QStringLiteral("' or '1'='1")})));
  EXPECT_EQ(rs.RecordCount(), 1);
  EXPECT_EQ(Column("select count(*) from user_tab"), QStringList{"8"});
}

TEST_P(DbAccessTest, ServerClockQueryGivesBeijingTime) {
  ASSERT_TRUE(rs.OpenStatement(conn->dialect().ServerBeijingTimeQuery()));
  ASSERT_EQ(rs.RecordCount(), 1);
  const QString now = QString::fromStdString(Text("now"));
  const QDateTime server = QDateTime::fromString(now, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  ASSERT_TRUE(server.isValid()) << now.toStdString();
  const QDateTime beijing = QDateTime::currentDateTimeUtc().addSecs(8 * 3600);
  const QDateTime asUtc(beijing.date(), beijing.time(), Qt::UTC);
  const QDateTime serverAsUtc(server.date(), server.time(), Qt::UTC);
  EXPECT_LE(std::abs(serverAsUtc.secsTo(asUtc)), 120) << now.toStdString();
}

JXC_ON_BOTH_ENGINES(DbAccessTest);

// A server connection that dies under the client is reopened before the next
// statement (not in the middle of a transaction).
class DbServerTest : public EngineTest {};

TEST_P(DbServerTest, BrokenConnectionIsReopenedBeforeTheNextStatement) {
  Exec("insert into banben (version) values ('2.9')");
  Connect();
  ASSERT_TRUE(rs.OpenStatement("select * from banben"));
  Exec(
      "select pg_terminate_backend(pid) from pg_stat_activity "
      "where datname = current_database() and pid <> pg_backend_pid()");
  // The statement that meets the dead connection may fail; the next one runs.
  rs.OpenStatement("select * from banben");
  ASSERT_TRUE(rs.OpenStatement("select * from banben")) << rs.LastError().toStdString();
  EXPECT_EQ(rs.RecordCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, DbServerTest, testing::Values(Engine::Postgres), EngineName);

}  // namespace
}  // namespace jxc::test
