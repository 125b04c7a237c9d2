// Faults of the engine reach the operator as sentences saying what happened
// (disk full, read-only, I/O error, deadlock), the engine's text below them,
// and nothing of the booking is kept.
#include <sqlite3.h>

#include <thread>

#include "core/db_engines.h"
#include "ledger/issue/issue_booking.h"
#include "ledger/issue/issue_lookup.h"

namespace jxc::test {
namespace {

// Checks how engine faults are classified and how they are worded for the operator. ServerFault
// maps a server's native code and message text to an EngineFault, and SqliteFault maps SQLite
// result codes. ExplainEngineError puts an operator sentence above the engine text for recognised
// faults and passes Other through unchanged. The parameterised fixture then provokes real faults
// inside BookIssue on each engine, and checks three things: a Failed outcome, its leading
// sentence, and that the issue and stock tables are exactly as SetUp left them.
TEST(EngineFaults, ServerFaultsAreRecognisedByCodeOrText) {
  struct Case {
    const char* native;
    const char* message;
    EngineFault fault;
  };
  const Case cases[] = {
      {"1205", "Transaction (Process ID 53) was deadlocked on lock resources", EngineFault::Deadlock},
      {"1", "ERROR: deadlock detected;\nError while executing the query", EngineFault::Deadlock},
      {"", "错误:  检测到死锁", EngineFault::Deadlock},
      {"1105", "Could not allocate space for object 'dbo.chu_ku'", EngineFault::DiskFull},
      {"9002", "The transaction log for database 'jxc' is full", EngineFault::DiskFull},
      {"7", "ERROR: could not extend file \"base/16384/16385\": No space left on device", EngineFault::DiskFull},
      {"3906", "Failed to update database \"jxc\" because the database is read-only.", EngineFault::ReadOnly},
      {"7", "ERROR: cannot execute UPDATE in a read-only transaction", EngineFault::ReadOnly},
      {"824", "SQL Server detected a logical consistency-based I/O error", EngineFault::IoError},
      {"7", "ERROR: could not read block 0 in file \"base/1/2\": Input/output error", EngineFault::IoError},
      {"7", "ERROR: relation \"ru_ku\" does not exist", EngineFault::Other},
      {"2627", "Violation of UNIQUE KEY constraint", EngineFault::Other},
  };
  // Native code "7" turns up with four different faults, so for such a generic code the result has
  // to come from the message text; the case with an empty code shows that text alone is enough.
  // The message is streamed so a failing row names itself.
  for (const Case& c : cases)
    EXPECT_EQ(ServerFault(QString::fromUtf8(c.native), QString::fromUtf8(c.message)), c.fault) << c.message;

  // Extended codes such as SQLITE_READONLY_DIRECTORY, SQLITE_IOERR_READ and SQLITE_BUSY_SNAPSHOT
  // must land with their primary code. SQLITE_CANTOPEN is counted as read-only, and a constraint
  // error stays Other.
  EXPECT_EQ(SqliteFault(SQLITE_FULL), EngineFault::DiskFull);
  EXPECT_EQ(SqliteFault(SQLITE_READONLY_DIRECTORY), EngineFault::ReadOnly);
  EXPECT_EQ(SqliteFault(SQLITE_CANTOPEN), EngineFault::ReadOnly);
  EXPECT_EQ(SqliteFault(SQLITE_IOERR_READ), EngineFault::IoError);
  EXPECT_EQ(SqliteFault(SQLITE_BUSY_SNAPSHOT), EngineFault::Busy);
  EXPECT_EQ(SqliteFault(SQLITE_CONSTRAINT_UNIQUE), EngineFault::Other);

  // Other returns the raw text alone. A recognised fault gives its sentence, a newline, a label
  // and then the raw text, as the DiskFull case spells out.
  EXPECT_EQ(ExplainEngineError(EngineFault::Other, "raw"), QStringLiteral("raw"));
  EXPECT_EQ(ExplainEngineError(EngineFault::DiskFull, "database or disk is full"),
            QStringLiteral(
                "数据库所在的磁盘已满,数据库无法写入.请管理员腾出磁盘空间.\n数据库信息: database or disk is full"));
  // Busy is checked only by its leading sentence, so the text after it may vary.
  EXPECT_TRUE(ExplainEngineError(EngineFault::Busy, "database is locked")
                  .startsWith(QStringLiteral("数据库正被其他客户端使用,请稍后再试.")));
}

// Seeds two stock rows, P1 and P2, each with quantity 10 at the same place; ExpectNothingBooked
// compares against exactly this state.
class EngineFaultBookingTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Stops when the base SetUp skipped this engine or already failed, so no insert runs against a
    // missing database.
    if (IsSkipped() || HasFailure()) return;
    Exec(
        "INSERT INTO tab_total (num,name,brand,unit,specs,quantity,time,place) VALUES "
        "('P1','螺丝','B','M','个',10,'2024-01-02 03:04:05','北京'),"
        "('P2','螺母','B','M','个',10,'2024-01-02 03:04:05','北京')");
    Connect();
  }
  // Builds one issue line per stock row found at the place (two here), carrying each row's own
  // fields and its current quantity; SearchStock is called with empty search text.
  std::vector<IssueLine> Lines() {
    std::vector<IssueLine> lines;
    for (const StockRow& row : SearchStock(rs, QString(), false, QStringLiteral("北京")).rows)
      lines.push_back({row.num, row.name, row.brand, row.model, row.unitOfMeasure, 1, *row.quantity,
                       QStringLiteral("北京"), QStringLiteral("项目"), QString()});
    return lines;
  }
  // A booking that was only partly applied would leave a chu_ku row or a stock row below 10, so
  // both counts are checked.
  void ExpectNothingBooked() {
    EXPECT_EQ(Column("SELECT count(*) FROM chu_ku"), QStringList{"0"});
    EXPECT_EQ(Column("SELECT count(*) FROM tab_total WHERE quantity = 10"), QStringList{"2"});
  }
  // A fixed stamp keeps the booking independent of the clock.
  const BookingStamp stamp = BookingClock::StampFor(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), false);
};

TEST_P(EngineFaultBookingTest, AFullDiskIsToldAndNothingIsBooked) {
  if (OnPostgres()) GTEST_SKIP() << "the embedded file's size limit stands in for a full disk";
  std::vector<IssueLine> lines = Lines();
  // Room for no page more: the first ledger row (a long one) needs several.
  lines[0].project = QString(20000, QLatin1Char('x'));
  sqlite3_exec(conn->SqliteHandle(), "PRAGMA max_page_count = 1", nullptr, nullptr, nullptr);
  const IssueOutcome outcome = BookIssue(*conn, lines, stamp);
  EXPECT_EQ(outcome.kind, IssueOutcome::Kind::Failed);
  EXPECT_TRUE(outcome.error.startsWith(QStringLiteral("数据库所在的磁盘已满"))) << outcome.error.toStdString();
  EXPECT_TRUE(outcome.error.contains(QStringLiteral("\n数据库信息: "))) << outcome.error.toStdString();
  ExpectNothingBooked();
}

TEST_P(EngineFaultBookingTest, AReadOnlyDatabaseIsToldAndNothingIsBooked) {
  // On the server, the session default turns every later transaction read-only; on SQLite,
  // query_only rejects any write. Either way the booking's first write fails.
  if (OnPostgres())
    ASSERT_TRUE(rs.OpenStatement("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"));
  else
    sqlite3_exec(conn->SqliteHandle(), "PRAGMA query_only = 1", nullptr, nullptr, nullptr);
  const IssueOutcome outcome = BookIssue(*conn, Lines(), stamp);
  EXPECT_EQ(outcome.kind, IssueOutcome::Kind::Failed);
  EXPECT_TRUE(outcome.error.startsWith(QStringLiteral("数据库是只读的"))) << outcome.error.toStdString();
  ExpectNothingBooked();
}

TEST_P(EngineFaultBookingTest, ADeadlockTheServerBreaksIsToldInChinese) {
  if (!OnPostgres()) GTEST_SKIP() << "the embedded engine lets one writer in at a time";
  // Two connections that lock the same two rows in opposite order by hand.
  std::string errors[2];
  std::thread clients[2];
  for (int i = 0; i < 2; ++i)
    clients[i] = std::thread([&, i] {
      DbConnection db(ws.Config());
      // A failed connect leaves that slot empty, so the check on errors below fails unless the
      // other client did report.
      if (!db.ConnectDefault()) return;
      RecordSet mine;
      mine.AttachConnection(db);
      TransactionGuard transaction(db);
      const QString first = i == 0 ? "P1" : "P2", second = i == 0 ? "P2" : "P1";
      // Setting quantity to itself takes the row lock without changing any data.
      mine.OpenStatement({"update tab_total set quantity = quantity where num = ?", {first}});
      // The pause lets both clients hold their first row before either asks for the second, which
      // closes the cycle.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      // The server aborts one of the two second updates; the other client's update then goes
      // through and commits.
      if (!mine.OpenStatement({"update tab_total set quantity = quantity where num = ?", {second}}))
        errors[i] = mine.LastError().toStdString();
      else
        transaction.Commit();
    });
  for (std::thread& t : clients) t.join();
  const std::string told = errors[0].empty() ? errors[1] : errors[0];
  // Exactly one client must have been aborted: not both, not neither.
  EXPECT_TRUE(errors[0].empty() != errors[1].empty()) << errors[0] << " / " << errors[1];
  // Only the first line, the operator sentence, is compared; the engine's own text follows on
  // later lines.
  EXPECT_EQ(QString::fromStdString(told).section('\n', 0, 0),
            QStringLiteral("其他客户端同时在改动相同的库存,数据库中止了本次操作(死锁),请重试."))
      << told;
}

// Instantiates the fixture for both engines; the tests skip themselves where an engine cannot
// produce the fault.
JXC_ON_BOTH_ENGINES(EngineFaultBookingTest);

}  // namespace
}  // namespace jxc::test
