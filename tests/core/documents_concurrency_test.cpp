// Documents under several clients at once, on the embedded database and on
// PostgreSQL: numbers never repeat, a document is reversed once, returns
// never pass what was issued; and a connection cut inside a reversal books
// nothing (PostgreSQL behind a proxy).
#include <QDateTime>
#include <QSet>
#include <atomic>
#include <mutex>

#include "core/concurrent_clients.h"
#include "core/db_engines.h"
#include "ledger/documents/documents.h"
#include "ledger/issue/issue_booking.h"
#include "settings/ini_file.h"
#include "support/tcp_proxy.h"

namespace jxc::test {
namespace {

const BookingStamp& Stamp() {
  static const BookingStamp stamp = BookingClock::StampFor(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), false);
  return stamp;
}

IssueLine Out(const QString& num, qint64 quantity, qint64 stockBefore) {
  return IssueLine{num,
                   QStringLiteral("产品") + num,
                   "B",
                   "M",
                   QStringLiteral("个"),
                   quantity,
                   stockBefore,
                   QStringLiteral("北京"),
                   QStringLiteral("项目"),
                   QStringLiteral("北京")};
}

class DocumentsConcurrencyTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (IsSkipped() || HasFailure()) return;
    for (int i = 1; i <= 4; ++i)
      Exec(QStringLiteral("INSERT INTO tab_total (num,name,brand,unit,specs,quantity,time,place) VALUES "
                          "('P%1','产品P%1','B','M','个',1000,'2024-01-02 08:00:00','北京')")
               .arg(i));
    Connect();
  }
  int Stock(const QString& num) {
    return Column(QStringLiteral("SELECT quantity FROM tab_total WHERE num = '%1'").arg(num)).value(0).toInt();
  }
  // A stock-out of 5 x P1 on this test's own connection.
  QString IssueFive() {
    const IssueOutcome o = BookIssue(*conn, {Out("P1", 5, Stock("P1"))}, Stamp(), "op");
    EXPECT_TRUE(o.Booked()) << o.error.toStdString();
    return o.documentNumber;
  }
};

TEST_P(DocumentsConcurrencyTest, FourClientsNumberingTheSameDayGetNoNumberTwice) {
  constexpr int kEach = 10;
  std::mutex mutex;
  QStringList numbers;
  std::atomic<int> failed = 0;
  {
    // Every client has read the last serial before any of them writes: the
    // moment two clients would take the same number without the lock.
    Rendezvous serial(QStringLiteral("select max(serial)"), 4, std::chrono::milliseconds(300));
    OnClients(ws.Config(), 4, [&](DbConnection& db, int client) {
      const QString num = QStringLiteral("P%1").arg(client + 1);
      for (int i = 0; i < kEach; ++i) {
        // Each client books its own product: only the numbers meet.
        const IssueOutcome o = BookIssue(db, {Out(num, 1, 1000 - i)}, Stamp(), "op");
        if (!o.Booked()) {
          ++failed;
          ADD_FAILURE() << o.error.toStdString();
          continue;
        }
        std::lock_guard lock(mutex);
        numbers << o.documentNumber;
      }
    });
  }
  EXPECT_EQ(failed, 0);
  ASSERT_EQ(numbers.size(), 4 * kEach);
  QStringList expected;
  for (int n = 1; n <= 4 * kEach; ++n) expected << DocumentNumber(doc::kIssue, QDate(2024, 3, 5), n);
  numbers.sort();
  EXPECT_EQ(numbers, expected);
  EXPECT_EQ(Column("SELECT count(DISTINCT doc_no) FROM danju"), QStringList{"40"});
  EXPECT_EQ(Column("SELECT count(*) FROM danju_mx"), QStringList{"40"});
}

TEST_P(DocumentsConcurrencyTest, TwoClientsReversingTheSameDocumentBookItOnce) {
  const QString number = IssueFive();
  std::vector<DocumentOutcome> outcomes(2);
  {
    // Both have begun: on a server each reads the document under its lock.
    Rendezvous read(QStringLiteral("select doc_no, kind"), 2, std::chrono::milliseconds(300));
    OnClients(ws.Config(), 2, [&](DbConnection& db, int i) {
      outcomes[size_t(i)] = ReverseDocument(db, number, QStringLiteral("重复"), Stamp(), "op");
    });
  }
  ASSERT_EQ(outcomes[0].Booked() + outcomes[1].Booked(), 1)
      << outcomes[0].message.toStdString() << " / " << outcomes[1].message.toStdString();
  const DocumentOutcome& loser = outcomes[0].Booked() ? outcomes[1] : outcomes[0];
  EXPECT_EQ(loser.kind, DocumentOutcome::Kind::AlreadyReversed) << loser.message.toStdString();
  EXPECT_TRUE(loser.message.startsWith("该单据已被冲销")) << loser.message.toStdString();
  EXPECT_EQ(Stock("P1"), 1000);
  EXPECT_EQ(Column("SELECT count(*) FROM chu_ku WHERE quantity < 0"), QStringList{"1"});
  EXPECT_EQ(Column("SELECT count(*) FROM danju WHERE kind = 'HC'"), QStringList{"1"});
}

TEST_P(DocumentsConcurrencyTest, ReturnsAtOnceSummingPastTheIssuedQuantityAreRefused) {
  const QString number = IssueFive();
  std::vector<DocumentOutcome> outcomes(3);
  {
    Rendezvous read(QStringLiteral("select doc_no, kind"), 3, std::chrono::milliseconds(300));
    OnClients(ws.Config(), 3, [&](DbConnection& db, int i) {
      outcomes[size_t(i)] = ReturnGoods(db, number, {{1, 2}}, Stamp(), "op");
    });
  }
  int booked = 0;
  for (const DocumentOutcome& o : outcomes) {
    if (o.Booked()) {
      ++booked;
      continue;
    }
    EXPECT_EQ(o.kind, DocumentOutcome::Kind::OverReturn) << o.message.toStdString();
    EXPECT_EQ(o.message, "产品P1(编号 P1)最多还能退库 1.");
  }
  EXPECT_EQ(booked, 2);
  EXPECT_EQ(Stock("P1"), 999);
  EXPECT_EQ(Column("SELECT returned FROM danju_mx WHERE doc_no = '" + number + "'"), QStringList{"4"});
  EXPECT_EQ(Column("SELECT sum(quantity) FROM chu_ku"), QStringList{"1"});
}

JXC_ON_BOTH_ENGINES(DocumentsConcurrencyTest);

// A reversal while the server goes away: nothing of it stays, and the same
// connection reverses the document once the server is back.
TEST(DocumentsOutageTest, AConnectionCutInsideAReversalBooksNothing) {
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
  std::vector<IssueLine> lines;
  for (int i = 1; i <= 20; ++i) lines.push_back(Out(QStringLiteral("P%1").arg(i), 1, 100));
  const IssueOutcome issue = BookIssue(db, lines, Stamp(), "op");
  ASSERT_TRUE(issue.Booked()) << issue.error.toStdString();
  const auto snapshot = [&ws] {
    return ws.ServerColumn("select count(*) from chu_ku") + ws.ServerColumn("select sum(quantity) from tab_total") +
           ws.ServerColumn("select count(*) from danju") + ws.ServerColumn("select count(*) from danju_mx") +
           ws.ServerColumn("select count(*) from danju where reversed_by is not null");
  };
  const QStringList before = snapshot();
  ASSERT_EQ(before, (QStringList{"20", "1980", "1", "20", "0"}));

  // Header and lines read (2); 20 lines of one storeroom take the many-row
  // path: the 20 row locks in one statement (3), the storeroom's figures read
  // once (4), the stock written (5), the red-ink rows (6); the number (lock and
  // last serial, 8), the document (header, lines, 10) and the mark on the
  // original (11, then COMMIT): cut after each of them.
  for (const int cutAfter : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}) {
    SCOPED_TRACE(cutAfter);
    DocumentOutcome o;
    {
      CutAfter cut(proxy, cutAfter);
      o = ReverseDocument(db, issue.documentNumber, QStringLiteral("断线"), Stamp(), "op");
    }
    proxy.Up();
    EXPECT_EQ(o.kind, DocumentOutcome::Kind::Failed) << o.message.toStdString();
    EXPECT_TRUE(o.message.startsWith("冲销失败,没有记账.")) << o.message.toStdString();
    EXPECT_EQ(snapshot(), before);
  }
  const DocumentOutcome again = ReverseDocument(db, issue.documentNumber, QStringLiteral("断线"), Stamp(), "op");
  ASSERT_TRUE(again.Booked()) << again.message.toStdString();
  EXPECT_EQ(snapshot(), (QStringList{"40", "2000", "2", "40", "1"}));
}

}  // namespace
}  // namespace jxc::test
