// Two clients receiving into the same stock row on a real PostgreSQL server
// (through ODBC): the second client's booking must not overwrite the first.
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "settings/session.h"
#include "db/db_access.h"
#include "support/scripted_dialogs.h"
#include "support/test_workspace.h"
#include "ui/common/main_context.h"
#include "ui/common/result_list.h"
#include "ui/stockin/stock_in_page.h"
#include "ui/stockin/stock_in_state.h"

namespace jxc::test {
namespace {

// One client: its own connection and its own page.
struct Client {
  explicit Client(const AppConfig& config) : db(config) {
    EXPECT_TRUE(db.ConnectDefault()) << db.LastError().toStdString();
    rs.AttachConnection(db);
  }
  QLineEdit* Field(const char* name) { return page.findChild<QLineEdit*>(QString::fromUtf8(name)); }
  void Click(const char* name) { page.findChild<QPushButton*>(QString::fromUtf8(name))->click(); }
  void Lookup(ScriptedDialogs& dialogs, const QString& name, bool declareNew) {
    dialogs.modalScripts.push_back([declareNew](QDialog* d) {
      if (declareNew) {
        d->findChild<QPushButton*>(QStringLiteral("按钮1"))->click();
      } else {
        auto* list = d->findChild<ResultList*>(QStringLiteral("超级列表框1"));
        list->SelectRow(0);
        Q_EMIT list->RowDoubleClicked(0);
      }
      return d->result();
    });
    Field("编辑框_入库_产品名称")->setText(name);
    Click("按钮_入库_名称查询");
  }
  void Add(const QString& quantity, const QString& num = QString()) {
    if (!num.isEmpty()) Field("编辑框_入库_产品编号")->setText(num);
    Field("编辑框_入库_入库数量")->setText(quantity);
    Click("按钮_入库_确定");
  }
  QString Confirm(ScriptedDialogs& dialogs) {
    dialogs.ClearShown();
    Click("按钮_确定入库");
    return dialogs.messages.empty() ? QString() : dialogs.messages.back().text;
  }

  DbConnection db;
  RecordSet rs;
  MainContext ctx{db, rs, nullptr};
  StockInPage page{ctx};
};

TEST(StockInPostgresTest, SecondClientGetsTheConflictInsteadOfALostUpdate) {
  TestWorkspace ws;
  if (!ws.UsePostgres()) {
    if (!::testing::Test::HasFailure()) GTEST_SKIP() << "no PostgreSQL server for this run (JXC_TEST_PG_PORT unset)";
    return;
  }
  ws.ServerExec(QStringLiteral("INSERT INTO tab_total (num,name,brand,unit,specs,quantity,time,place) "
                               "VALUES ('P1','螺丝','好牌','M3','个',25,'2024-01-02 03:04:05','北京')"));
  ScriptedDialogs dialogs;
  session().Clear();
  session().OperatorId = 7;
  session().OperatorStoreroom = QStringLiteral("北京");
  stockInState() = StockInState{};
  const AppConfig config = ws.Config();
  Client a(config), b(config);
  const QString stock = QStringLiteral("SELECT quantity FROM tab_total WHERE num = 'P1'");

  // Both look the product up while its stock is 25.
  a.Lookup(dialogs, QStringLiteral("螺丝"), false);
  a.Add(QStringLiteral("10"));
  b.Lookup(dialogs, QStringLiteral("螺丝"), false);
  b.Add(QStringLiteral("5"));
  ASSERT_EQ(a.page.InList()->RowCount(), 1);
  ASSERT_EQ(b.page.InList()->RowCount(), 1);

  EXPECT_EQ(a.Confirm(dialogs), QStringLiteral("入库成功!"));
  EXPECT_EQ(ws.ServerColumn(stock), (QStringList{"35"}));
  const QString conflict = b.Confirm(dialogs);
  EXPECT_TRUE(conflict.contains(QStringLiteral("重新查询"))) << conflict.toStdString();
  EXPECT_EQ(ws.ServerColumn(stock), (QStringList{"35"}));
  EXPECT_EQ(b.page.InList()->RowCount(), 1);

  // B searches again and books on top of A's receipt.
  b.page.InList()->DeleteAllRows();
  b.Lookup(dialogs, QStringLiteral("螺丝"), false);
  b.Add(QStringLiteral("5"));
  EXPECT_EQ(b.Confirm(dialogs), QStringLiteral("入库成功!"));
  EXPECT_EQ(ws.ServerColumn(stock), (QStringList{"40"}));
  EXPECT_EQ(ws.ServerColumn(QStringLiteral("SELECT SUM(quantity) FROM ru_ku")), (QStringList{"15"}));

  // The same new product declared by both: one stock row only.
  dialogs.yesNoAnswers = {MsgAnswer::Yes, MsgAnswer::Yes};
  a.Lookup(dialogs, QStringLiteral("垫片"), true);
  a.Add(QStringLiteral("3"), QStringLiteral("N9"));
  b.Lookup(dialogs, QStringLiteral("垫片"), true);
  b.Add(QStringLiteral("4"), QStringLiteral("N9"));
  EXPECT_EQ(a.Confirm(dialogs), QStringLiteral("入库成功!"));
  EXPECT_NE(b.Confirm(dialogs), QStringLiteral("入库成功!"));
  EXPECT_EQ(ws.ServerColumn(QStringLiteral("SELECT quantity FROM tab_total WHERE num = 'N9'")), (QStringList{"3"}));
  // One common timestamp form on the server too.
  for (const QString& t : ws.ServerColumn(QStringLiteral("SELECT time FROM ru_ku")))
    EXPECT_EQ(t.size(), 19) << t.toStdString();
}

}  // namespace
}  // namespace jxc::test
