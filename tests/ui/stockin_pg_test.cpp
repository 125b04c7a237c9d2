// The stock-in page on a real PostgreSQL server (through ODBC): two clients
// receiving into the same stock row or declaring the same new product, and
// the quantity range against the server's integer column.
#include <gtest/gtest.h>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <memory>

#include "ledger/workspace.h"
#include "support/scripted_dialogs.h"
#include "support/test_workspace.h"
#include "ui/common/main_context.h"
#include "ui/common/result_list.h"
#include "ui/stockin/stock_in_page.h"

namespace jxc::test {
namespace {

const QString kAlreadyInStock = QStringLiteral(
    "产品\"垫片\"(编号:N9)在北京已有库存,不能再新增.\n"
    "本次入库没有执行,请删除该产品后重新查询,在选择框中选择已有的这个产品,再入库.");

// Runs `during` once, right after the connection named sent its first
// statement starting with `prefix`: another client acting in the middle of a
// confirmation.
class Interleave : public StatementObserver {
 public:
  Interleave(QString connection, QString prefix, std::function<void()> during)
      : connection_(std::move(connection)), prefix_(std::move(prefix)), during_(std::move(during)) {
    AddStatementObserver(this);
  }
  ~Interleave() override { RemoveStatementObserver(this); }
  void StatementSent(const QString& connection, const SqlStatement& statement, bool) override {
    if (done_ || connection != connection_ || !statement.text.startsWith(prefix_)) return;
    done_ = true;
    during_();
  }

 private:
  QString connection_, prefix_;
  std::function<void()> during_;
  bool done_ = false;
};

// One client: its own connection and its own page.
struct Client {
  // An ordinary operator of 北京 on his own workspace.
  explicit Client(const TestWorkspace& ws) : workspace(ws.SignIn(7, QStringLiteral("北京"))) {}
  QLineEdit* Field(const char* name) { return page.findChild<QLineEdit*>(QString::fromUtf8(name)); }
  void Click(const char* name) { page.findChild<QPushButton*>(QString::fromUtf8(name))->click(); }
  // A name found opens the picker (its first row taken); a name not found
  // asks whether to declare it (the test's yes/no answers), no picker.
  void Lookup(ScriptedDialogs& dialogs, const QString& name, bool declareNew) {
    if (!declareNew) {
      dialogs.modalScripts.push_back([](QDialog* d) {
        auto* list = d->findChild<ResultList*>(QStringLiteral("超级列表框1"));
        list->SelectRow(0);
        Q_EMIT list->RowDoubleClicked(0);
        return d->result();
      });
    }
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

  std::unique_ptr<Workspace> workspace;
  MainContext ctx{*workspace, nullptr};
  StockInPage page{ctx};
};

class StockInPostgresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ws.UsePostgres()) {
      if (!HasFailure()) GTEST_SKIP() << "no PostgreSQL server for this run (JXC_TEST_PG_PORT unset)";
      return;
    }
    ws.ServerExec(
        QStringLiteral("INSERT INTO tab_total (num,name,brand,unit,specs,quantity,time,place) "
                       "VALUES ('P1','螺丝','好牌','M3','个',25,'2024-01-02 03:04:05','北京')"));
    a = std::make_unique<Client>(ws);
    b = std::make_unique<Client>(ws);
  }
  void TearDown() override {
    a.reset();
    b.reset();
  }

  TestWorkspace ws;
  ScriptedDialogs dialogs;
  std::unique_ptr<Client> a, b;
  const QString stock = QStringLiteral("SELECT quantity FROM tab_total WHERE num = 'P1'");
};

TEST_F(StockInPostgresTest, SecondClientGetsTheConflictInsteadOfALostUpdate) {
  Client& a = *this->a;
  Client& b = *this->b;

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
  dialogs.popupChoices = {QStringLiteral("全部清空")};
  Q_EMIT b.page.InList()->ContextMenuWanted(0, QPoint());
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
  EXPECT_EQ(b.Confirm(dialogs), kAlreadyInStock);
  EXPECT_EQ(ws.ServerColumn(QStringLiteral("SELECT quantity FROM tab_total WHERE num = 'N9'")), (QStringList{"3"}));
  // One common timestamp form on the server too.
  for (const QString& t : ws.ServerColumn(QStringLiteral("SELECT time FROM ru_ku")))
    EXPECT_EQ(t.size(), 19) << t.toStdString();
}

// Both clients declared the same new product on their pages; A confirms
// first. B's confirmation finds A's stock row (no unique index needed) and is
// refused as a product in stock; nothing of B's list is booked.
TEST_F(StockInPostgresTest, SameNewProductConfirmedByTwoClientsGivesOneStockRow) {
  Client& a = *this->a;
  Client& b = *this->b;
  dialogs.yesNoAnswers = {MsgAnswer::Yes, MsgAnswer::Yes};
  a.Lookup(dialogs, QStringLiteral("垫片"), true);
  a.Add(QStringLiteral("3"), QStringLiteral("N9"));
  b.Lookup(dialogs, QStringLiteral("螺丝"), false);
  b.Add(QStringLiteral("5"));
  b.Lookup(dialogs, QStringLiteral("垫片"), true);
  b.Add(QStringLiteral("4"), QStringLiteral("N9"));
  ASSERT_EQ(b.page.InList()->RowCount(), 2);

  EXPECT_EQ(a.Confirm(dialogs), QStringLiteral("入库成功!"));
  EXPECT_EQ(b.Confirm(dialogs), kAlreadyInStock);
  EXPECT_EQ(ws.ServerColumn(QStringLiteral("SELECT num || '=' || quantity FROM tab_total ORDER BY num")),
            (QStringList{"N9=3", "P1=25"}));
  EXPECT_EQ(ws.ServerColumn(QStringLiteral("SELECT num || '=' || quantity FROM ru_ku")), (QStringList{"N9=3"}));
  EXPECT_EQ(b.page.InList()->RowCount(), 2);
}

// The server's quantity column is a 32-bit integer: a figure beyond it is
// refused on the page, not sent; a stock figure outside the range is named.
TEST_F(StockInPostgresTest, QuantityRangeIsKeptBeforeTheServerIsAsked) {
  Client& a = *this->a;
  ws.ServerExec(QStringLiteral("UPDATE tab_total SET quantity = 2147483000"));
  for (const char* received : {"648", "9223372036854775807"}) {
    a.Lookup(dialogs, QStringLiteral("螺丝"), false);
    dialogs.ClearShown();
    a.Add(QString::fromUtf8(received));
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{"请正确填写入库数量."}) << received;
  }
  EXPECT_EQ(a.page.InList()->RowCount(), 0);

  ws.ServerExec(QStringLiteral("UPDATE tab_total SET quantity = -5"));
  a.Lookup(dialogs, QStringLiteral("螺丝"), false);
  dialogs.ClearShown();
  a.Add(QStringLiteral("10"));
  EXPECT_EQ(dialogs.MessageTexts(), QStringList{"产品\"螺丝\"(编号:P1)在北京的库存数量\"-5\"不是有效的整数,不能入库.\n"
                                                "请先更正该库存数量,再重新查询."});
  EXPECT_EQ(a.page.InList()->RowCount(), 0);
  EXPECT_EQ(ws.ServerColumn(stock), QStringList{"-5"});
  EXPECT_TRUE(ws.ServerColumn(QStringLiteral("SELECT num FROM ru_ku")).isEmpty());

  // The top of the range is booked.
  ws.ServerExec(QStringLiteral("UPDATE tab_total SET quantity = 2147483000"));
  a.Lookup(dialogs, QStringLiteral("螺丝"), false);
  a.Add(QStringLiteral("647"));
  EXPECT_EQ(a.Confirm(dialogs), QStringLiteral("入库成功!"));
  EXPECT_EQ(ws.ServerColumn(stock), QStringList{"2147483647"});
}

}  // namespace
}  // namespace jxc::test
