// Page "库存核对" on SQLite and PostgreSQL: after an older client wrote its
// stock figure over a booking, 核对 (Enter) lists exactly that product and the
// older client's ledger row without a document; an operator's box is fixed to
// his storeroom; 按账面修正 opens the count on the stocktake page, and its
// posting leaves the check at 一致.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include "core/db_engines.h"
#include "ledger/workspace.h"
#include "support/scripted_dialogs.h"
#include "ui/common/result_list.h"
#include "ui/main/main_window.h"
#include "ui/main/navigation_bar.h"
#include "ui/stockcheck/stock_check_page.h"
#include "ui/stocktake/stocktake_page.h"

namespace jxc::test {
namespace {

QList<QStringList> Rows(const ResultList* list) {
  QList<QStringList> rows;
  for (int r = 0; r < list->RowCount(); ++r) rows << list->Row(r);
  return rows;
}

class StockCheckPageTest : public EngineTest {
 protected:
  // P1 received (10) and issued (3) by this client today in 北京; an older
  // client that had read 10 issues 2 and writes 8 over the issue of 3.
  void SetUp() override {
    EngineTest::SetUp();
    if (IsSkipped() || HasFailure()) return;
    Exec(
        "INSERT INTO user_tab (id, username, password, address, state) VALUES "
        "(1, 'admin', 'a', '总库房', 0), (3, 'wangfang', 'pw', '北京', 0)");
    Exec("INSERT INTO banben (version) VALUES ('2.9')");
    Exec(
        "INSERT INTO tab_total (num,name,brand,unit,specs,quantity,time,place) VALUES "
        "('P1','螺丝','B1','M6','个',0,'2024-01-02 08:00:00','北京'),"
        "('P2','垫片','B2','D1','片',0,'2024-01-02 08:00:00','北京')");
    const BookingStamp stamp = BookingClock::StampFor(QDateTime::currentDateTime(), false);
    const std::unique_ptr<Workspace> client = ws.SignIn(3, "北京");
    ReceiptLine in;
    in.num = "P1";
    in.name = "螺丝";
    in.quantity = 10;
    in.place = "北京";
    in.stockBefore = 0;
    ASSERT_TRUE(client->BookReceipt({in}, stamp).Booked());
    IssueLine out;
    out.num = "P1";
    out.name = "螺丝";
    out.quantity = 3;
    out.stockBefore = 10;
    out.place = "北京";
    out.project = "北京项目";
    ASSERT_TRUE(client->BookIssue({out}, stamp).Booked());
    olderTime = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss");
    Exec(QStringLiteral("INSERT INTO chu_ku (num,name,brand,unit,specs,quantity,time,place,log) VALUES "
                        "('P1','螺丝','B1','M6','个',2,'%1','北京','老项目')")
             .arg(olderTime));
    Exec("UPDATE tab_total SET quantity = 8 WHERE num = 'P1' AND place = '北京'");
  }

  ScriptedDialogs dialogs;
  QString olderTime;
};

TEST_P(StockCheckPageTest, EnterListsTheOverwrittenProductAndTheRowWithoutADocument) {
  const std::unique_ptr<Workspace> workspace = ws.SignIn(3, "北京");
  MainContext ctx{*workspace, nullptr};
  StockCheckPage page(ctx);
  auto* place = page.findChild<QComboBox*>("组合框_核对库房");
  EXPECT_FALSE(place->isEnabled());
  EXPECT_EQ(place->currentText(), "北京");
  auto* correct = page.findChild<QPushButton*>("按钮_按账面修正");
  EXPECT_FALSE(correct->isEnabled());

  QTest::keyClick(&page, Qt::Key_Return);
  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.MessageTexts().join('|').toStdString();
  QStringList titles;
  for (int c = 0; c < page.Differences()->ColumnCount(); ++c) titles << page.Differences()->ColumnTitle(c);
  EXPECT_EQ(titles, (QStringList{"序号", "库房", "商品编号", "商品名称", "品牌", "型号", "单位", "库存", "账面", "差异",
                                 "说明"}));
  EXPECT_EQ(Rows(page.Differences()),
            (QList<QStringList>{{"1", "北京", "P1", "螺丝", "B1", "M6", "个", "8", "5", "3", ""}}));
  EXPECT_EQ(page.DifferenceText(), "共 1 种商品库存与账面不符");
  EXPECT_TRUE(correct->isEnabled());
  // This client's receipt and issue have their documents: only the older client's row.
  EXPECT_EQ(Rows(page.Undocumented()),
            (QList<QStringList>{{"1", olderTime, "北京", "出库", "P1", "螺丝", "2", "老项目"}}));
  EXPECT_EQ(page.UndocumentedText(), "共 1 条无单据的出入库记录");
  EXPECT_EQ(page.findChild<QLabel*>("标签_无单据记录")->text(), "最近 7 天没有单据的出入库记录(旧版客户端的记账):");

  // Without the document tables nothing is listed, and the page says why (a
  // server database; the embedded one gets the tables when it is opened).
  if (!OnPostgres()) return;
  Exec("DROP TABLE danju_mx");
  Exec("DROP TABLE danju");
  const std::unique_ptr<Workspace> fresh = ws.SignIn(3, "北京");
  MainContext freshCtx{*fresh, nullptr};
  StockCheckPage without(freshCtx);
  without.RunCheck();
  EXPECT_EQ(without.Undocumented()->RowCount(), 0);
  EXPECT_EQ(without.UndocumentedText(),
            "数据库中还没有单据表,每条出入库记录都没有单据,不能区分旧版客户端的记账,因此不列出.");
}

TEST_P(StockCheckPageTest, CorrectingByTheBookOpensTheCountAndItsPostingLeavesNoDifference) {
  auto* w = new MainWindow(ws.SignIn(3, "北京", "wangfang"));
  w->show();
  NavigationBar* nav = w->Navigation();
  ASSERT_EQ(nav->GroupCaption(5), "系统管理");
  ASSERT_EQ(nav->ItemCount(5), 1);
  nav->setCurrentIndex(5);
  QTest::mouseClick(nav->ItemButton(5, 0), Qt::LeftButton);
  StockCheckPage* page = w->StockCheck();
  ASSERT_EQ(w->Pages()->currentWidget(), page);
  EXPECT_EQ(w->LocationCaption(), " 库存核对 ");

  page->RunCheck();
  ASSERT_EQ(page->Differences()->RowCount(), 1);
  page->Differences()->SelectRow(0);
  page->findChild<QPushButton*>("按钮_按账面修正")->click();
  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.MessageTexts().join('|').toStdString();
  StocktakePage* count = w->Stocktake();
  ASSERT_EQ(w->Pages()->currentWidget(), count);
  EXPECT_EQ(w->LocationCaption(), " 库存盘点 ");
  ASSERT_TRUE(count->Count().has_value());
  EXPECT_EQ(count->Count()->keyword, "按账面修正");
  EXPECT_TRUE(count->findChild<QLabel*>("标签_盘点信息")->text().endsWith("范围: 按账面修正"));

  // A second correction finds the open count and offers it.
  dialogs.yesNoAnswers.push_back(MsgAnswer::No);
  page->CorrectByBook();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_TRUE(dialogs.messages[0].text.endsWith("请继续该盘点或先将其作废.\n是否转到库存盘点继续该盘点?"))
      << dialogs.messages[0].text.toStdString();
  dialogs.messages.clear();

  count->Post();  // the confirmation answered Yes
  EXPECT_EQ(Column("SELECT quantity FROM tab_total WHERE num = 'P1' AND place = '北京'"), QStringList{"5"});
  page->RunCheck();
  EXPECT_EQ(page->Differences()->RowCount(), 0);
  EXPECT_EQ(page->DifferenceText(), "库存与账面一致");
  delete w;
}

JXC_ON_BOTH_ENGINES(StockCheckPageTest);

}  // namespace
}  // namespace jxc::test
