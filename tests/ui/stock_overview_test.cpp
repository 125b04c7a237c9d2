// Page "库存查询" on SQLite and PostgreSQL: the list, its highlighting and
// totals, the minimum edited in place, a server without min_stock; and its
// place in MainWindow (navigation item, status-bar count and its refresh
// after bookings).
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include "core/db_engines.h"
#include "ledger/workspace.h"
#include "support/scripted_dialogs.h"
#include "support/statement_recorder.h"
#include "ui/common/result_list.h"
#include "ui/main/main_window.h"
#include "ui/main/navigation_bar.h"
#include "ui/stock/stock_overview_page.h"
#include "ui/stockin/stock_in_page.h"
#include "ui/stockout/stock_out_page.h"

namespace jxc::test {
namespace {

// The minimums make 北京's A1 (5 < 10) and 宁波's A1 (100 < 200) low. 北京's A2 (20 against 20) is not
// below its minimum, and A3 has no minimum.
class StockOverviewPageTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (IsSkipped() || HasFailure()) return;
    Exec(
        "INSERT INTO user_tab (id, username, password, address, state) VALUES "
        "(1, 'admin', 'admin888', '总库房', 0), (3, 'wangfang', 'pw', '北京', 0), (4, 'chen', 'pw', '宁波', 0), "
        "(5, 'li', 'pw', '北京', 0)");
    Exec("INSERT INTO banben (version) VALUES ('2.9')");
    Exec(
        "INSERT INTO tab_total (num, name, brand, unit, specs, quantity, time, place) VALUES "
        "('A1', '螺丝', 'B1', 'M6', '个', 5, '2024-03-05 10:00:00', '北京'), "
        "('A2', '螺纹', 'B2', 'M8', '个', 20, '2024-03-05 10:00:00', '北京'), "
        "('A3', '垫片', 'B3', 'D1', '片', 0, '2024-03-05 10:00:00', '北京'), "
        "('A1', '螺丝', 'B1', 'M6', '个', 100, '2024-03-05 10:00:00', '宁波')");
    Exec(
        "INSERT INTO min_stock (num, name, place, min_quantity) VALUES "
        "('A1', '螺丝', '北京', 10), ('A2', '螺纹', '北京', 20), ('A1', '螺丝', '宁波', 200)");
    Connect();
  }
  void LogIn(int id, const QString& storeroom) { workspace = ws.SignIn(id, storeroom); }
  std::unique_ptr<Workspace> workspace;
  static ResultList* List(QWidget& page) { return page.findChild<ResultList*>("超级列表框_库存"); }
  static QString Totals(QWidget& page) { return page.findChild<QLabel*>("标签_库存合计")->text(); }
  static QList<QStringList> Rows(QWidget& page) {
    QList<QStringList> rows;
    for (int r = 0; r < List(page)->RowCount(); ++r) rows << List(page)->Row(r);
    return rows;
  }
  // A row counts as highlighted only when its background equals kLowBackground exactly.
  static QList<bool> Highlighted(QWidget& page) {
    QList<bool> out;
    for (int r = 0; r < List(page)->RowCount(); ++r)
      out << (List(page)->RowBackground(r) == StockOverviewPage::kLowBackground);
    return out;
  }
  static void DoubleClickMinimum(QWidget& page, int row) {
    ResultList* list = List(page);
    const QRect cell = list->visualRect(list->model()->index(row, StockOverviewPage::kMinimumColumn));
    // As a real double-click: a click, then the second press.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
  }

  ScriptedDialogs dialogs;
  StatementRecorder recorder;
};

TEST_P(StockOverviewPageTest, ListsOwnStoreroomWithTotalsAndHighlightsLowRows) {
  LogIn(3, "北京");
  MainContext ctx{*workspace, nullptr};
  StockOverviewPage page(ctx);
  auto* place = page.findChild<QComboBox*>("组合框_库存库房");
  EXPECT_FALSE(place->isEnabled());
  EXPECT_EQ(place->currentText(), "北京");
  page.findChild<QPushButton*>("按钮_库存查询")->click();
  // A3 has no minimum, so its minimum cell is empty. The total is 0 + 5 + 20 = 25, and only A1 is
  // low.
  EXPECT_EQ(Rows(page), (QList<QStringList>{{"1", "A3", "垫片", "B3", "D1", "片", "0", "", "北京"},
                                            {"2", "A1", "螺丝", "B1", "M6", "个", "5", "10", "北京"},
                                            {"3", "A2", "螺纹", "B2", "M8", "个", "20", "20", "北京"}}));
  EXPECT_EQ(Highlighted(page), (QList<bool>{false, true, false}));
  EXPECT_EQ(Totals(page), "共 3 行    库存合计: 25    低于最低库存: 1 行");
  EXPECT_TRUE(page.findChild<QPushButton*>("按钮_库存导出")->isEnabled());

  // Enter in the keyword box runs the query; the check box keeps the low rows.
  auto* keyword = page.findChild<QLineEdit*>("编辑框_库存关键字");
  keyword->setText("A");
  page.findChild<QCheckBox*>("选择框_只看低库存")->setChecked(true);
  recorder.Clear();
  QTest::keyClick(keyword, Qt::Key_Return);
  EXPECT_EQ(Rows(page), (QList<QStringList>{{"1", "A1", "螺丝", "B1", "M6", "个", "5", "10", "北京"}}));
  EXPECT_EQ(Highlighted(page), QList<bool>{true});
  EXPECT_EQ(Totals(page), "共 1 行    库存合计: 5    低于最低库存: 1 行");
  ASSERT_EQ(recorder.values.size(), 1);
  // The single statement binds the keyword as "%A%" twice, followed by the operator's storeroom.
  EXPECT_EQ(recorder.values[0], (QVariantList{"%A%", "%A%", "北京"}));
  EXPECT_TRUE(dialogs.messages.empty());
}

// Account 7 has an empty address, and the storeroom box does not list it. "全部库房" comes first and
// selects every storeroom.
TEST_P(StockOverviewPageTest, SuperAdministratorChoosesEveryStoreroomOrOne) {
  Exec("INSERT INTO user_tab (id, username, password, address, state) VALUES (7, 'x', 'pw', '', 0)");
  LogIn(1, "总库房");
  MainContext ctx{*workspace, nullptr};
  StockOverviewPage page(ctx);
  page.show();
  auto* place = page.findChild<QComboBox*>("组合框_库存库房");
  ASSERT_TRUE(place->isEnabled());
  QStringList items;
  for (int i = 0; i < place->count(); ++i) items << place->itemText(i);
  EXPECT_EQ(items, (QStringList{"全部库房", "总库房", "北京", "宁波"}));
  page.RunQuery();
  EXPECT_EQ(List(page)->RowCount(), 4);
  EXPECT_EQ(Highlighted(page), (QList<bool>{false, true, false, true}));
  // The total adds 宁波's 100 to 北京's 25, giving 125, and the two low rows are both A1.
  EXPECT_EQ(Totals(page), "共 4 行    库存合计: 125    低于最低库存: 2 行");
  place->setCurrentText("宁波");
  page.RunQuery();
  EXPECT_EQ(Rows(page), (QList<QStringList>{{"1", "A1", "螺丝", "B1", "M6", "个", "100", "200", "宁波"}}));
}

TEST_P(StockOverviewPageTest, MinimumIsEditedInPlace) {
  LogIn(3, "北京");
  MainContext ctx{*workspace, nullptr};
  StockOverviewPage page(ctx);
  page.show();
  page.RunQuery();
  const QString minimum = "SELECT min_quantity FROM min_stock WHERE num = 'A1' AND place = '北京'";

  // Not a whole number in range: refused, nothing written.
  for (const char* typed : {"abc", "-1", "2147483648"}) {
    dialogs.inputAnswers.push_back(QString::fromUtf8(typed));
    DoubleClickMinimum(page, 1);
    ASSERT_FALSE(dialogs.messages.empty()) << typed;
    EXPECT_EQ(dialogs.LastMessage().text, "最低库存必须是0到2147483647之间的整数.");
    EXPECT_EQ(dialogs.LastMessage().icon, MsgIcon::Stop);
  }
  EXPECT_EQ(Column(minimum), QStringList{"10"});
  ASSERT_FALSE(dialogs.inputs.empty());
  EXPECT_EQ(dialogs.inputs.back().prompt, "请输入最低库存(留空则取消最低库存):");

  dialogs.messages.clear();
  // A minimum of 3 is below A1's stock of 5, so no row is low any more.
  dialogs.inputAnswers.push_back(QString("3"));
  DoubleClickMinimum(page, 1);
  EXPECT_EQ(Column(minimum), QStringList{"3"});
  EXPECT_EQ(List(page)->Cell(1, StockOverviewPage::kMinimumColumn), "3");
  EXPECT_EQ(Highlighted(page), (QList<bool>{false, false, false}));
  EXPECT_EQ(Totals(page), "共 3 行    库存合计: 25    低于最低库存: 0 行");

  // A new minimum above the stock, then an empty answer removes it.
  dialogs.inputAnswers.push_back(QString("1"));
  DoubleClickMinimum(page, 0);
  EXPECT_EQ(Highlighted(page), (QList<bool>{true, false, false}));
  dialogs.inputAnswers.push_back(QString(""));
  DoubleClickMinimum(page, 0);
  EXPECT_EQ(List(page)->Cell(0, StockOverviewPage::kMinimumColumn), "");
  EXPECT_EQ(Column("SELECT count(*) FROM min_stock WHERE num = 'A3'"), QStringList{"0"});
  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.MessageTexts().join('|').toStdString();

  // A double-click elsewhere in the row edits nothing.
  const size_t asked = dialogs.inputs.size();
  // Column 2 is the name column, and double-clicking there must not ask for a minimum.
  const QPoint name = List(page)->visualRect(List(page)->model()->index(1, 2)).center();
  QTest::mouseClick(List(page)->viewport(), Qt::LeftButton, {}, name);
  QTest::mouseDClick(List(page)->viewport(), Qt::LeftButton, {}, name);
  EXPECT_EQ(dialogs.inputs.size(), asked);
}

TEST_P(StockOverviewPageTest, ServerWithoutMinimumTableListsStockAndExplainsEditing) {
  // The workspace is opened before the table is dropped, so the page sees a database without
  // min_stock.
  LogIn(3, "北京");  // opened first: an embedded file opened later gets the table again
  Exec("DROP TABLE min_stock");
  MainContext ctx{*workspace, nullptr};
  StockOverviewPage page(ctx);
  page.show();
  page.RunQuery();
  ASSERT_EQ(List(page)->RowCount(), 3);
  EXPECT_EQ(List(page)->Row(1), (QStringList{"2", "A1", "螺丝", "B1", "M6", "个", "5", "", "北京"}));
  EXPECT_EQ(Totals(page), "共 3 行    库存合计: 25    低于最低库存: 0 行");
  // Without the table, editing brings only the explanatory message and never an input prompt.
  DoubleClickMinimum(page, 1);
  EXPECT_TRUE(dialogs.inputs.empty());
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, "数据库中还没有最低库存表,请管理员执行升级脚本后再设置最低库存.");
}

TEST_P(StockOverviewPageTest, StatementFailingWhileReadingListsNothing) {
  if (OnPostgres()) GTEST_SKIP() << "the failing view is written for the embedded engine";
  // A2, the last row, holds a value the embedded engine cannot compute. It
  // sorts the rows it reads, so the statement fails before it hands over
  // any row.
  Exec("ALTER TABLE tab_total RENAME TO stock_rows");
  Exec(
      "CREATE VIEW tab_total AS SELECT num, name, brand, unit, specs, CASE WHEN num = 'A2' "
      "THEN abs(length(num) - 2 - 9223372036854775807 - 1) ELSE quantity END AS quantity, time, place "
      "FROM stock_rows");
  LogIn(3, "北京");
  MainContext ctx{*workspace, nullptr};
  StockOverviewPage page(ctx);
  page.RunQuery();
  // When reading fails, the list stays empty, the totals label is blank and export stays disabled.
  EXPECT_EQ(List(page)->RowCount(), 0);
  EXPECT_EQ(Totals(page), "");
  EXPECT_FALSE(page.findChild<QPushButton*>("按钮_库存导出")->isEnabled());
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_TRUE(dialogs.messages[0].text.startsWith("查询库存时")) << dialogs.messages[0].text.toStdString();
  EXPECT_TRUE(dialogs.messages[0].text.contains("integer overflow")) << dialogs.messages[0].text.toStdString();
  // Nothing was read: the select without minimums is tried, and fails alike.
  EXPECT_EQ(recorder.statements.size(), 2);
}

TEST_P(StockOverviewPageTest, MainWindowNavigatesAndCountsLowStock) {
  auto* w = new MainWindow(ws.SignIn(3, "北京", "wangfang"));
  w->show();
  NavigationBar* nav = w->Navigation();
  ASSERT_EQ(nav->ItemCount(0), 4);
  EXPECT_EQ(nav->ItemText(0, 1), "库存查询");
  EXPECT_TRUE(nav->IsItemEnabled(0, 1));
  // Item 1 of group 0 opens page index 6, the stock page.
  QTest::mouseClick(nav->ItemButton(0, 1), Qt::LeftButton);
  EXPECT_EQ(w->CurrentPage(), 6);
  EXPECT_EQ(w->LocationCaption(), " 库存查询 ");
  EXPECT_EQ(w->Pages()->currentWidget(), w->StockPage());

  QLabel* low = w->LowStockLabel();
  EXPECT_EQ(low->text(), "低库存: 1");
  // Raising a minimum above the stock shows at once.
  w->StockPage()->RunQuery();
  // Row 2 is A2 with stock 20, and a minimum of 30 puts it below. The status bar follows at once.
  dialogs.inputAnswers.push_back(QString("30"));
  DoubleClickMinimum(*w->StockPage(), 2);
  EXPECT_EQ(low->text(), "低库存: 2");

  w->ShowPage(0, MainWindow::kHomeCaption);
  // Clicking the count label opens the stock page with the low-only filter on, which lists the two
  // low rows.
  QTest::mouseClick(low, Qt::LeftButton);
  EXPECT_EQ(w->CurrentPage(), 6);
  EXPECT_TRUE(w->StockPage()->findChild<QCheckBox*>("选择框_只看低库存")->isChecked());
  EXPECT_EQ(List(*w->StockPage())->RowCount(), 2);
  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.MessageTexts().join('|').toStdString();
  // Closing the main window asks a yes/no question, which is answered Yes here.
  dialogs.yesNoAnswers.push_back(MsgAnswer::Yes);
  w->close();
  delete w;
}

TEST_P(StockOverviewPageTest, TheSuperAdministratorsLowStockCountCoversEveryStoreroom) {
  auto* w = new MainWindow(ws.SignIn(1, "总库房", "admin"));
  w->show();
  // The administrator's count covers every storeroom.
  EXPECT_EQ(w->LowStockLabel()->text(), "低库存: 2");  // 北京's A1 and 宁波's A1
  dialogs.yesNoAnswers.push_back(MsgAnswer::Yes);
  w->close();
  delete w;
}

TEST_P(StockOverviewPageTest, NoLabelIsPrintedForAProductWithoutANumber) {
  // A number of a single space counts as no number for labels.
  Exec(
      "INSERT INTO tab_total (num, name, brand, unit, specs, quantity, time, place) VALUES "
      "(' ', '无号垫圈', 'B4', 'W1', '个', 3, '2024-03-05 10:00:00', '北京')");
  LogIn(3, "北京");
  MainContext ctx{*workspace, nullptr};
  StockOverviewPage page(ctx);
  page.RunQuery();
  ResultList* list = List(page);
  // Column 2 holds the product name, so the row is found by name.
  const int unnumbered = list->FindRow(2, "无号垫圈");
  ASSERT_GE(unnumbered, 0);
  auto* print = page.findChild<QPushButton*>("按钮_打印标签");
  // Only the product without a number: refused, nothing previewed.
  list->SelectRow(unnumbered);
  print->click();
  EXPECT_EQ(dialogs.MessageTexts(), QStringList{"以下产品没有产品编号,不能打印标签:\n  无号垫圈(型号 W1)"});
  EXPECT_EQ(dialogs.LastMessage().icon, MsgIcon::Exclamation);
  EXPECT_TRUE(dialogs.previews.empty());
  // With others: they are printed, and the operator told which one is not.
  list->SelectRow(-1);
  dialogs.ClearShown();
  print->click();
  EXPECT_EQ(dialogs.MessageTexts(), QStringList{"以下产品没有产品编号,不打印它们的标签:\n  无号垫圈(型号 W1)"});
  ASSERT_EQ(dialogs.previews.size(), 1u);
  delete dialogs.previews[0];
}

TEST_P(StockOverviewPageTest, StatusBarCountIsReadAgainAfterCommittedBookingsOnly) {
  auto* w = new MainWindow(ws.SignIn(3, "北京", "wangfang"));
  w->show();
  QLabel* low = w->LowStockLabel();
  ASSERT_EQ(low->text(), "低库存: 1");

  // Issuing 1 of A2 through the page leaves 19, below its minimum of 20.
  StockOutPage* out = w->StockOut();
  // The helper lists A2 from a fresh stock search and puts 1 of it on the issue list.
  const auto listOneOfA2 = [&] {
    out->SearchStockForIssue();
    out->resultList()->SelectRow(out->resultList()->FindRow(kResNum, "A2"));
    dialogs.inputAnswers.push_back(QString("1"));
    out->AddOutListRow();
    EXPECT_EQ(out->OutLines().size(), 1u);
  };
  QPushButton* issue = out->findChild<QPushButton*>("按钮_确认出库");
  listOneOfA2();
  issue->click();
  ASSERT_EQ(Column("SELECT quantity FROM tab_total WHERE num = 'A2'"), QStringList{"19"});
  EXPECT_EQ(low->text(), "低库存: 2");

  // Another client changes the stock in between: the same issue is refused,
  // nothing of it is booked and the count is not read again.
  listOneOfA2();
  Exec("UPDATE tab_total SET quantity = 30 WHERE num = 'A2'");
  dialogs.ClearShown();
  issue->click();
  ASSERT_EQ(Column("SELECT quantity FROM tab_total WHERE num = 'A2'"), QStringList{"30"});
  EXPECT_FALSE(dialogs.MessageTexts().contains("出库成功"));
  EXPECT_EQ(low->text(), "低库存: 2");

  // Receiving 10 of A1 lifts it to 15, above its minimum of 10: none is low now.
  StockInPage* in = w->StockIn();
  // The product picker opened by the name search is answered by selecting its first row and
  // emitting RowDoubleClicked, as a double-click would.
  dialogs.modalScripts.push_back([](QDialog* picker) {
    auto* list = picker->findChild<ResultList*>("超级列表框1");
    if (!list) return int(QDialog::Rejected);
    list->SelectRow(0);
    Q_EMIT list->RowDoubleClicked(0);
    return picker->result();
  });
  in->findChild<QLineEdit*>("编辑框_入库_产品名称")->setText("螺丝");
  in->findChild<QPushButton*>("按钮_入库_名称查询")->click();
  in->findChild<QLineEdit*>("编辑框_入库_入库数量")->setText("10");
  in->findChild<QPushButton*>("按钮_入库_确定")->click();
  ASSERT_EQ(in->Lines().size(), 1u);
  in->findChild<QPushButton*>("按钮_确定入库")->click();
  ASSERT_EQ(Column("SELECT quantity FROM tab_total WHERE num = 'A1' AND place = '北京'"), QStringList{"15"});
  EXPECT_EQ(low->text(), "低库存: 0");

  // A confirmation with nothing to book leaves the count as it was.
  Exec("UPDATE tab_total SET quantity = 0 WHERE num = 'A2'");
  dialogs.ClearShown();
  in->findChild<QPushButton*>("按钮_确定入库")->click();
  EXPECT_EQ(dialogs.MessageTexts(), QStringList{"没有要入库的产品."});
  EXPECT_EQ(low->text(), "低库存: 0");

  dialogs.yesNoAnswers.push_back(MsgAnswer::Yes);
  w->close();
  delete w;
}

JXC_ON_BOTH_ENGINES(StockOverviewPageTest);

}  // namespace
}  // namespace jxc::test
