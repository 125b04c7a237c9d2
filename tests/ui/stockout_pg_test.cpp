// Two clients booking the same product on a real PostgreSQL server (through
// ODBC). Skipped unless the test run provides the server (JXC_TEST_PG_PORT).
#include <QApplication>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <atomic>
#include <chrono>
#include <thread>

#include "stockout_fixture.h"

namespace jxc::test {
namespace {

class StockOutPostgresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ws.UsePostgres()) GTEST_SKIP() << "no PostgreSQL test server (JXC_TEST_PG_PORT unset)";
    ws.ServerExec(kFixtureRows);
    ws.ServerExec(kFixtureProjects);
    a = std::make_unique<StockOutClient>(ws);
    b = std::make_unique<StockOutClient>(ws);
    ASSERT_TRUE(a->connected) << a->workspace->ConnectionError().toStdString();
    ASSERT_TRUE(b->connected) << b->workspace->ConnectionError().toStdString();
  }
  void TearDown() override {
    // Every confirmation left its issue-sheet preview open, as for the operator.
    // Deleting one window may delete others of the list (its own top-level
    // children): each is looked at only while it still exists.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) windows << w;
    for (const QPointer<QWidget>& w : windows)
      if (w && w->objectName() == QStringLiteral("打印预览")) delete w.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    a.reset();
    b.reset();
  }
  QString Stock(const QString& num) {
    return ws.ServerColumn(QStringLiteral("SELECT quantity FROM tab_total WHERE place='北京' AND num='%1'").arg(num))
        .value(0);
  }
  QString Issued(const QString& num) {
    return ws.ServerColumn(QStringLiteral("SELECT COALESCE(SUM(quantity),0) FROM chu_ku WHERE num='%1'").arg(num))
        .value(0);
  }

  TestWorkspace ws;
  ScriptedDialogs dialogs;
  std::unique_ptr<StockOutClient> a, b;
};

TEST_F(StockOutPostgresTest, SecondClientGetsTheConflictInsteadOfALostUpdate) {
  a->page->SearchStockForIssue();
  b->page->SearchStockForIssue();  // both saw P1 with 25
  a->AddLine(dialogs, QStringLiteral("P1"), QStringLiteral("10"));
  b->AddLine(dialogs, QStringLiteral("P1"), QStringLiteral("5"));
  b->AddLine(dialogs, QStringLiteral("P2"), QStringLiteral("2"));
  ASSERT_EQ(b->page->outList()->RowCount(), 2);

  ASSERT_TRUE(a->page->ConfirmStockOut());
  EXPECT_EQ(Stock("P1"), "15");

  dialogs.ClearShown();
  const QList<QStringList> bLines = b->OutRows();
  EXPECT_FALSE(b->page->ConfirmStockOut());
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("P1"))) << dialogs.messages[0].text.toStdString();
  EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("重新查询")));
  EXPECT_EQ(b->OutRows(), bLines);
  EXPECT_EQ(Stock("P1"), "15");
  EXPECT_EQ(Stock("P2"), "10");  // nothing of B's booking went through
  EXPECT_EQ(Issued("P1"), "10");

  // B searches again, puts the line back and books.
  b->page->ClearOutList();
  b->page->SearchStockForIssue();
  b->AddLine(dialogs, QStringLiteral("P1"), QStringLiteral("5"));
  b->AddLine(dialogs, QStringLiteral("P2"), QStringLiteral("2"));
  ASSERT_TRUE(b->page->ConfirmStockOut());
  EXPECT_EQ(Stock("P1"), "10");  // 25 - 10 - 5
  EXPECT_EQ(Stock("P2"), "8");
  EXPECT_EQ(Issued("P1"), "15");
  // The time server is down: the rows carry the database server's clock.
  for (const QString& t : ws.ServerColumn(QStringLiteral("SELECT time FROM chu_ku")))
    EXPECT_TRUE(QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid()) << t.toStdString();
}

// Another client holds the row in an open transaction while B confirms: B
// waits for it and then finds the stock changed.
TEST_F(StockOutPostgresTest, BookingThatWaitedForAnotherTransactionSeesItsResult) {
  b->page->SearchStockForIssue();
  b->AddLine(dialogs, QStringLiteral("P1"), QStringLiteral("5"));

  const AppConfig cfg = ws.Config();
  std::atomic<bool> locked{false}, failed{false};
  std::thread other([&] {
    const QString name = QStringLiteral("other-") + QUuid::createUuid().toString();
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
      db.setDatabaseName(QStringLiteral("DRIVER={%1};SERVER=%2;PORT=%3;DATABASE=%4;UID=%5;PWD=%6;")
                             .arg(cfg.odbcDriver, cfg.server, cfg.port, cfg.database, cfg.user, cfg.password));
      if (!db.open() || !db.transaction()) {
        failed = true;
        locked = true;
        return;
      }
      QSqlQuery q(db);
      failed = !q.exec(
          QStringLiteral("update tab_total set quantity='22' where num='P1' and place='北京' and quantity='25'"));
      locked = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(800));
      db.commit();
      db.close();
    }
    QSqlDatabase::removeDatabase(name);
  });
  while (!locked) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_FALSE(failed);
  dialogs.ClearShown();
  const bool booked = b->page->ConfirmStockOut();
  other.join();
  EXPECT_FALSE(booked);
  EXPECT_EQ(Stock("P1"), "22");
  EXPECT_EQ(Issued("P1"), "0");
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("P1")));
}

}  // namespace
}  // namespace jxc::test
