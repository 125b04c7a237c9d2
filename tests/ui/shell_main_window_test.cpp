// MainWindow: layout, navigation, "回首页", rights per operator, the online
// state, the close question and the status-bar clock.
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "core/web_test_server.h"
#include "ledger/posting/network_clock.h"
#include "ledger/reports/stock_overview.h"
#include "shell_fixture.h"
#include "support/pc_time_zone.h"
#include "ui/documents/documents_page.h"
#include "ui/main/navigation_bar.h"
#include "ui/stockin/product_picker.h"
#include "ui/stockout/project_picker.h"
#include "ui/stockout/stock_out_page.h"
#include "ui/stocktake/stocktake_page.h"
#include "ui/storeroom/store_picker_window.h"

namespace jxc::test {
namespace {

class ShellMainWindowTest : public ShellTest {
 protected:
  // Signs in through the fixture's session with this id, storeroom and operator name, and builds
  // the main window on it; showing it makes visibility checks and mouse clicks work, and the
  // caller owns the window (some tests delete it by hand).
  MainWindow* Open(int id, const QString& name, const QString& storeroom) {
    auto* w = new MainWindow(ws.SignIn(id, storeroom, name));
    w->show();
    return w;
  }
  // Operator 3, "wangfang", in "宁波"; the rights table further down gives this operator both the
  // stock-out buttons and the stock-in item.
  MainWindow* OpenOrdinary() { return Open(3, QStringLiteral("wangfang"), QStringLiteral("宁波")); }

  // Clicks item 0 of a group; for example group 4 leads to page 5 with the caption " 项目管理 ", as
  // the routes table below shows.
  static void ClickItem(MainWindow* w, int group) {
    w->Navigation()->setCurrentIndex(group);  // open the group first, as the operator would
    QTest::mouseClick(w->Navigation()->ItemButton(group, 0), Qt::LeftButton);
  }
  // Searches the whole window by object name, so it reaches the image buttons on the home page
  // without going through Pages().
  static void ClickImage(MainWindow* w, const char* name) {
    QTest::mouseClick(w->findChild<QToolButton*>(QString::fromUtf8(name)), Qt::LeftButton);
  }
  // "回首页" is a label, not a button, so the test sends a mouse press rather than a click; the
  // back-home tests rely on the press alone.
  static void PressBackHome(MainWindow* w) {
    QTest::mousePress(w->findChild<QLabel*>(QStringLiteral("标签1")), Qt::LeftButton);
  }
  // Returns the first state value stored for the user, or an empty string when no row matches, so
  // a missing user can be told apart from the "0" and "1" that closing and opening write.
  QString StateOf(const char* user) {
    const QStringList v = ws.Column(QStringLiteral("SELECT state FROM user_tab WHERE username = '") +
                                    QString::fromUtf8(user) + QStringLiteral("'"));
    return v.isEmpty() ? QString() : v.first();
  }
};

// Screen readers need a name for every input field of every window and page.
TEST_F(ShellMainWindowTest, EveryVisibleInputFieldHasAnAccessibleName) {
  // Gathers "window / objectName" for each unnamed field, so that one failure lists all of them at
  // once instead of stopping at the first.
  QStringList unnamed;
  const auto check = [&](QWidget* root, const QString& where) {
    QList<QWidget*> fields;
    // Only line edits, combo boxes and date-time edits count as input fields; buttons, labels and
    // check boxes are not checked here.
    for (QWidget* w : root->findChildren<QWidget*>())
      if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QDateTimeEdit*>(w)) fields << w;
    for (QWidget* w : fields) {
      // The line edit inside a combo box or a date field is spoken as part of it.
      if (qobject_cast<QComboBox*>(w->parentWidget()) || qobject_cast<QAbstractSpinBox*>(w->parentWidget())) continue;
      // Hidden fields are skipped, which is why the loop below makes each page current before
      // checking it.
      if (w->isVisible() && w->accessibleName().trimmed().isEmpty())
        unnamed << where + QStringLiteral(" / ") + w->objectName();
    }
  };

  // The login window is checked on its own and deleted before the main window opens, so its fields
  // cannot be counted under the main window.
  QPointer<LoginWindow> login = new LoginWindow;
  login->show();
  check(login, QStringLiteral("LoginWindow"));
  delete login.data();

  // Operator 1, "admin", in "北京"; the stack must hold at least six pages before the loop walks
  // them.
  QPointer<MainWindow> w = Open(1, QStringLiteral("admin"), QStringLiteral("北京"));
  auto* pages = w->findChild<QStackedWidget*>(QStringLiteral("高级选择夹1"));
  ASSERT_NE(pages, nullptr);
  ASSERT_GE(pages->count(), 6);
  // Only the current page of a stacked widget has visible children, so each page is made current
  // in turn before its check.
  for (int i = 0; i < pages->count(); ++i) {
    pages->setCurrentIndex(i);
    check(pages->widget(i), pages->widget(i)->objectName());
  }

  // The three picker windows live on the stack with the main window as parent, and each is shown
  // so that its fields count as visible.
  StorePickerWindow stores(w->Work(), w);
  stores.show();
  check(&stores, stores.objectName());
  ProjectPickerWindow projects(w->Work(), QStringLiteral("北京"), w);
  projects.show();
  check(&projects, projects.objectName());
  ProductPickerWindow products({}, w);
  products.show();
  check(&products, products.objectName());

  EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(QStringLiteral(", ")).toStdString();
  // Beyond "not empty", a few fields must carry these exact names.
  EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("编辑框_入库_单位"))->accessibleName(), QStringLiteral("单位"));
  EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("编辑框_项目名称查询"))->accessibleName(),
            QStringLiteral("按项目查询"));
  EXPECT_EQ(w->findChild<QDateTimeEdit*>(QStringLiteral("日期框_起始日期1"))->accessibleName(),
            QStringLiteral("起始日期"));
  // Drops any message boxes recorded while the windows were open, so they do not leak into the
  // fixture's later checks.
  dialogs.ClearShown();
}

TEST_F(ShellMainWindowTest, WindowHasCaptionSizeAndTheShellControls) {
  QPointer<MainWindow> w = OpenOrdinary();
  // frameGeometry includes the window frame, so 1111 x 662 is the outer size, not the client area.
  EXPECT_EQ(w->windowTitle(), QStringLiteral("澜岳进销存系统 版本:v2.9"));
  EXPECT_EQ(w->frameGeometry().size(), QSize(1111, 662));

  // These rectangles are relative to the central widget, which sits at (0, 0); the loop checks the
  // parent to make sure the coordinates mean that.
  const std::pair<const char*, QRect> top[] = {{"卷帘式菜单1", {4, 3, 176, 608}},
                                               {"选择夹1", {184, 0, 920, 612}},
                                               {"标签1", {324, 5, 36, 12}},
                                               {"高级选择夹1", {187, 22, 913, 587}}};
  for (const auto& [name, geometry] : top) {
    SCOPED_TRACE(name);
    auto* c = w->findChild<QWidget*>(QString::fromUtf8(name));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->geometry(), geometry);
    EXPECT_EQ(c->parentWidget(), w->centralWidget());  // client-area coordinates
  }
  EXPECT_EQ(w->centralWidget()->pos(), QPoint(0, 0));
  EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("标签1"))->text(), QStringLiteral("回首页"));

  // The tab strip and the page stack are separate widgets: the tabs start at x 184, while the
  // pages start at (187, 22) just below them.
  auto* tabs = w->findChild<QTabBar*>(QStringLiteral("选择夹1"));
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->tabText(0), QStringLiteral("当前位置"));
  EXPECT_EQ(tabs->tabText(1), QStringLiteral(" 导航图 "));
  // "回首页" sits in the strip to the right of the two tabs.
  EXPECT_GT(324, tabs->tabRect(1).right() + 184);

  auto* pages = w->findChild<QStackedWidget*>(QStringLiteral("高级选择夹1"));
  // The order of these names is the page index that CurrentPage() reports, e.g. 5 is "项目设置",
  // reached from the "项目管理" group.
  ASSERT_EQ(pages->count(), 13);
  const char* names[] = {"空白页",   "产品出库", "出库查询",   "采购入库", "入库查询", "项目设置", "库存查询",
                         "单据查询", "库存盘点", "商品明细账", "统计报表", "库存调拨", "库存核对"};
  for (int i = 0; i < 13; ++i) EXPECT_EQ(pages->widget(i)->objectName(), QString::fromUtf8(names[i]));
  EXPECT_EQ(pages->currentIndex(), 0);
  EXPECT_EQ(pages->widget(1), w->StockOut());

  NavigationBar* nav = w->Navigation();
  const std::pair<const char*, const char*> groups[] = {{"产品管理", "产品出库"},      {"出库查询", "出库明细查询"},
                                                        {"采购管理", "采购入库"},      {"入库查询", "入库明细查询"},
                                                        {"项目管理", "添加/删除项目"}, {"系统管理", "库存核对"}};
  // "系统管理" shows with "库存核对" alone: "操作员管理" needs its right.
  ASSERT_EQ(nav->GroupCount(), 6);
  // For operator 3, groups 0 and 1 hold four items and the rest one; item 0 of every group is
  // enabled and has no icon.
  for (int g = 0; g < 6; ++g) {
    EXPECT_EQ(nav->GroupCaption(g), QString::fromUtf8(groups[g].first));
    // "产品管理" also holds "库存查询", "库存盘点" and "库存调拨", "出库查询" also "单据查询",
    // "商品明细账" and "统计报表".
    ASSERT_EQ(nav->ItemCount(g), g == 0 ? 4 : g == 1 ? 4 : 1);
    EXPECT_EQ(nav->ItemText(g, 0), QString::fromUtf8(groups[g].second));
    EXPECT_TRUE(nav->IsItemEnabled(g, 0));
    EXPECT_TRUE(nav->ItemButton(g, 0)->icon().isNull());
  }
  EXPECT_EQ(nav->ItemText(1, 1), QStringLiteral("单据查询"));
  EXPECT_EQ(nav->ItemText(1, 2), QStringLiteral("商品明细账"));
  EXPECT_EQ(nav->ItemText(1, 3), QStringLiteral("统计报表"));
  EXPECT_EQ(nav->ItemText(0, 2), QStringLiteral("库存盘点"));
  EXPECT_EQ(nav->ItemText(0, 3), QStringLiteral("库存调拨"));
  // The navigation bar's font must include the SimSun family.
  EXPECT_TRUE(nav->font().families().contains(QStringLiteral("SimSun")));
}

TEST_F(ShellMainWindowTest, HomePageHasImageButtonsWithTipsAndTheDivider) {
  QPointer<MainWindow> w = OpenOrdinary();
  // Page 0 of the stack is the home page, "空白页" in the list above.
  QWidget* home = w->Pages()->widget(0);
  const struct {
    const char* name;
    QRect geometry;
    const char* tip;
  } buttons[] = {{"超级按钮1", {37, 44, 110, 110}, "产品出库"},
                 {"超级按钮2", {217, 44, 110, 110}, "出库查询"},
                 {"超级按钮5", {37, 224, 110, 110}, "入库查询"},
                 {"超级按钮6", {37, 404, 110, 110}, "项目管理"}};
  // Only buttons 1, 2, 5 and 6 exist, laid out on a 180-pixel grid; each needs an icon and a
  // tooltip naming its page.
  for (const auto& b : buttons) {
    SCOPED_TRACE(b.name);
    auto* button = home->findChild<QToolButton*>(QString::fromUtf8(b.name));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->geometry(), b.geometry);
    EXPECT_EQ(button->toolTip(), QString::fromUtf8(b.tip));
    EXPECT_FALSE(button->icon().isNull());
  }
  EXPECT_EQ(home->findChildren<QToolButton*>().size(), 4);  // none for stock-in
  // A 3-pixel-wide picture label serves as the vertical divider, with an empty transparent label
  // just to its right.
  EXPECT_EQ(home->findChild<QLabel*>(QStringLiteral("图片框1"))->geometry(), QRect(712, 68, 3, 555));
  auto* label8 = home->findChild<QLabel*>(QStringLiteral("透明标签8"));
  EXPECT_EQ(label8->geometry(), QRect(714, 64, 208, 16));
  EXPECT_EQ(label8->text(), QString());
}

TEST_F(ShellMainWindowTest, StatusBarHasFourPanesWithTheirWidthsAndTexts) {
  QPointer<MainWindow> w = OpenOrdinary();
  auto* bar = w->findChild<QStatusBar*>(QStringLiteral("状态条1"));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(w->statusBar(), bar);
  // Panes 0 to 2 have fixed widths; pane 3 has no fixed width and is only required to be wider
  // than 250.
  const int widths[] = {200, 300, 250};
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(bar->findChild<QLabel*>(QStringLiteral("状态条1_%1").arg(i))->width(), widths[i]);
  // Right after opening, pane 1 holds only the "北京时间：" prefix; pane 3 shows the storeroom "宁波",
  // not the user name.
  EXPECT_EQ(w->StatusText(0), QStringLiteral("就绪"));
  EXPECT_EQ(w->StatusText(1), QStringLiteral("北京时间："));
  EXPECT_TRUE(w->StatusText(2).startsWith(QStringLiteral("澜岳进销存系统（")));
  EXPECT_TRUE(w->StatusText(2).endsWith(QStringLiteral("）")));
  EXPECT_EQ(w->StatusText(3), QStringLiteral("操作员：宁波"));
  // Pane 3 takes the rest of the bar.
  auto* last = bar->findChild<QLabel*>(QStringLiteral("状态条1_3"));
  EXPECT_GT(last->width(), 250);
}

TEST_F(ShellMainWindowTest, NavigationShowsPagesAndWritesTheLocationCaption) {
  // The recorder is cleared after sign-in, so only statements caused by navigation would show up
  // below.
  QPointer<MainWindow> w = Open(1, QStringLiteral("admin"), QStringLiteral("总库房"));
  recorder.Clear();
  const struct {
    int group;
    const char* image;  // the home page's button for the same page, if any
    int page;
    const char* caption;
  } routes[] = {{0, "超级按钮1", 1, " 产品出库 "},
                {1, "超级按钮2", 2, " 出库查询 "},
                {2, nullptr, 3, " 采购入库 "},
                {3, "超级按钮5", 4, " 入库查询 "},
                {4, "超级按钮6", 5, " 项目管理 "}};
  for (const auto& r : routes) {
    SCOPED_TRACE(r.caption);
    // Each route starts from the home page, so both the navigation item and the matching image
    // button are tried from the same state.
    w->ShowPage(0, MainWindow::kHomeCaption);
    ClickItem(w, r.group);
    EXPECT_EQ(w->CurrentPage(), r.page);
    EXPECT_EQ(w->LocationCaption(), QString::fromUtf8(r.caption));
    // Stock-in (group 2) has no image button on the home page, so only its navigation item is
    // tried.
    if (!r.image) continue;
    w->ShowPage(0, MainWindow::kHomeCaption);
    ClickImage(w, r.image);
    EXPECT_EQ(w->CurrentPage(), r.page);
    EXPECT_EQ(w->LocationCaption(), QString::fromUtf8(r.caption));
  }
  // Navigation only switches pages: nothing is reloaded.
  EXPECT_TRUE(recorder.statements.isEmpty());
  EXPECT_TRUE(dialogs.messages.empty());
  // The tabs themselves change nothing.
  auto* tabs = w->findChild<QTabBar*>(QStringLiteral("选择夹1"));
  // Switching tabs away and back leaves page 5 (the last route) current and does not change the
  // caption.
  tabs->setCurrentIndex(1);
  tabs->setCurrentIndex(0);
  EXPECT_EQ(w->CurrentPage(), 5);

  // "单据查询", the second item of "出库查询": shown, nothing searched yet.
  w->Navigation()->setCurrentIndex(1);
  // Item 1 of group 1 leads to page 7, the documents page; it runs no statement until the operator
  // searches.
  QTest::mouseClick(w->Navigation()->ItemButton(1, 1), Qt::LeftButton);
  EXPECT_EQ(w->CurrentPage(), 7);
  EXPECT_EQ(w->Pages()->currentWidget(), w->Documents());
  EXPECT_EQ(w->LocationCaption(), QStringLiteral(" 单据查询 "));
  EXPECT_TRUE(recorder.statements.isEmpty());

  // "库存盘点", the third item of "产品管理".
  w->Navigation()->setCurrentIndex(0);
  // Item 2 of group 0 leads to the stocktake page, index 8 in the page list.
  QTest::mouseClick(w->Navigation()->ItemButton(0, 2), Qt::LeftButton);
  EXPECT_EQ(w->Pages()->currentWidget(), w->Stocktake());
  EXPECT_EQ(w->LocationCaption(), QStringLiteral(" 库存盘点 "));
}

TEST_F(ShellMainWindowTest, BackHomeReturnsToPageZeroOrSaysYouAreThere) {
  QPointer<MainWindow> w = OpenOrdinary();
  // On page 0 a press only shows an information box, and the page stays where it is.
  PressBackHome(w);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.LastMessage().text, QStringLiteral("你当前已经处于首页位置！"));
  EXPECT_EQ(dialogs.LastMessage().title, QStringLiteral("信息："));
  EXPECT_EQ(dialogs.LastMessage().icon, MsgIcon::Information);
  EXPECT_EQ(dialogs.LastMessage().buttons, MsgButtons::Ok);

  dialogs.ClearShown();
  // From page 5, a press returns to page 0 with no message and sets the caption to " 导航图 ".
  ClickItem(w, 4);
  ASSERT_EQ(w->CurrentPage(), 5);
  PressBackHome(w);
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(w->CurrentPage(), 0);
  EXPECT_EQ(w->LocationCaption(), QStringLiteral(" 导航图 "));

  // The right button does nothing.
  ClickItem(w, 1);
  // After group 1 opens page 2, a right-button press on the label leaves page 2 current.
  QTest::mousePress(w->findChild<QLabel*>(QStringLiteral("标签1")), Qt::RightButton);
  EXPECT_EQ(w->CurrentPage(), 2);
}

TEST_F(ShellMainWindowTest, RightsFollowTheOperatorId) {
  // Per case: id 1 shows "超级管理员" and has the stock-out buttons greyed but the stock-in item
  // enabled; id 2 lacks the stock-in item; id 6, with an empty storeroom, leaves the operator pane
  // as the bare prefix.
  const struct {
    int id;
    const char* name;
    const char* storeroom;
    const char* operatorPane;
    bool stockOutButtons;
    bool stockInItem;
  } cases[] = {{1, "admin", "总库房", "操作员：超级管理员", false, true},
               {2, "liming", "北京", "操作员：北京", true, false},
               {3, "wangfang", "宁波", "操作员：宁波", true, true},
               {6, "zhou", "", "操作员：", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    QPointer<MainWindow> w = Open(c.id, QString::fromUtf8(c.name), QString::fromUtf8(c.storeroom));
    EXPECT_EQ(w->StatusText(3), QString::fromUtf8(c.operatorPane));
    for (const char* button : {"按钮_确认出库", "按钮_清空"}) {
      auto* b = w->StockOut()->findChild<QWidget*>(QString::fromUtf8(button));
      ASSERT_NE(b, nullptr) << button;
      EXPECT_EQ(b->isEnabled(), c.stockOutButtons) << button;
      // A greyed button says on hover which right is missing.
      EXPECT_EQ(b->toolTip(), c.stockOutButtons ? QString() : QStringLiteral("无出库权限")) << button;
    }
    EXPECT_EQ(w->Navigation()->IsItemEnabled(2, 0), c.stockInItem);
    EXPECT_EQ(w->Navigation()->ItemButton(2, 0)->toolTip(), c.stockInItem ? QString() : QStringLiteral("无入库权限"));
    // The first items of the other groups stay enabled in every case.
    for (int g : {0, 1, 3, 4}) EXPECT_TRUE(w->Navigation()->IsItemEnabled(g, 0));
    // A disabled item does not respond to clicks.
    ClickItem(w, 2);
    // A disabled stock-in item leaves the window on page 0 instead of opening page 3.
    EXPECT_EQ(w->CurrentPage(), c.stockInItem ? 3 : 0);
    // Each case deletes its window, so the next case's window is the only one open.
    delete w.data();
  }
}

TEST_F(ShellMainWindowTest, OperatorIsOnlineWhileTheWindowIsOpenAndNoKeepsItOpen) {
  recorder.Clear();
  // Opening runs exactly two statements in this order: the state set to 1 with bound values, then
  // the stock overview for "北京".
  QPointer<MainWindow> w = Open(2, QStringLiteral("liming"), QStringLiteral("北京"));
  // Then the low-stock count of the status bar.
  EXPECT_EQ(recorder.described,
            (QStringList{QStringLiteral("UPDATE user_tab SET state = ? WHERE username = ? | 1 'liming'"),
                         DescribeStatement(StockOverviewStatement({QString(), QStringLiteral("北京")}))}));
  EXPECT_EQ(StateOf("liming"), QStringLiteral("1"));
  EXPECT_TRUE(dialogs.messages.empty());

  recorder.Clear();
  // The fake dialog answers No: close() returns false, the window stays visible, no statement runs
  // and the connection stays open.
  dialogs.yesNoAnswers = {MsgAnswer::No};
  EXPECT_FALSE(w->close());
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.LastMessage().text, QStringLiteral("是否关闭程序?"));
  EXPECT_EQ(dialogs.LastMessage().title, QStringLiteral("提示"));
  EXPECT_EQ(dialogs.LastMessage().icon, MsgIcon::None);
  EXPECT_EQ(dialogs.LastMessage().buttons, MsgButtons::YesNo);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(recorder.statements.isEmpty());
  EXPECT_EQ(StateOf("liming"), QStringLiteral("1"));
  EXPECT_TRUE(w->Work().IsConnected());

  // Answering Yes writes state 0, closes the connection, and after FlushWindows the window object
  // is gone.
  dialogs.yesNoAnswers = {MsgAnswer::Yes};
  EXPECT_TRUE(w->close());
  EXPECT_EQ(recorder.described,
            QStringList{QStringLiteral("UPDATE user_tab SET state = ? WHERE username = ? | 0 'liming'")});
  EXPECT_EQ(StateOf("liming"), QStringLiteral("0"));
  EXPECT_FALSE(w->Work().IsConnected());
  FlushWindows();
  EXPECT_TRUE(w.isNull());
}

TEST_F(ShellMainWindowTest, OperatorNameEntersTheStateUpdateAsBoundText) {
  // The name holds an apostrophe, written doubled inside the SQL literal; the recorder shows it as
  // a single bound value.
  ws.Exec(
      QStringLiteral("INSERT INTO user_tab (id, username, password, address, state) VALUES "
                     "(20, 'o''neil', 'p', '青岛', 0)"));
  recorder.Clear();
  QPointer<MainWindow> w = Open(20, QStringLiteral("o'neil"), QStringLiteral("青岛"));
  EXPECT_EQ(recorder.described.first(),
            QStringLiteral("UPDATE user_tab SET state = ? WHERE username = ? | 1 'o'neil'"));
  // Two statements again: the state update and the stock overview.
  EXPECT_EQ(recorder.described.size(), 2);
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(ws.Column(QStringLiteral("SELECT id FROM user_tab WHERE state = 1")), QStringList{QStringLiteral("20")});

  dialogs.yesNoAnswers = {MsgAnswer::Yes};
  EXPECT_TRUE(w->close());
  // After closing with Yes, no user is left with state 1.
  EXPECT_TRUE(ws.Column(QStringLiteral("SELECT id FROM user_tab WHERE state = 1")).isEmpty());
}

TEST_F(ShellMainWindowTest, FailedStateUpdatesAreReportedAndTheWindowStillCloses) {
  // With user_tab dropped, both state updates fail; opening shows one Stop box naming the table,
  // and the window still opens.
  ws.Exec(QStringLiteral("DROP TABLE user_tab"));
  QPointer<MainWindow> w = OpenOrdinary();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_TRUE(dialogs.LastMessage().text.startsWith(QStringLiteral("更新登录状态时数据库操作失败：")));
  EXPECT_TRUE(dialogs.LastMessage().text.contains(QStringLiteral("user_tab")))
      << dialogs.LastMessage().text.toStdString();
  EXPECT_EQ(dialogs.LastMessage().title, QStringLiteral("数据库错误"));
  EXPECT_EQ(dialogs.LastMessage().icon, MsgIcon::Stop);
  EXPECT_TRUE(w->isVisible());

  dialogs.ClearShown();
  dialogs.yesNoAnswers = {MsgAnswer::Yes};
  EXPECT_TRUE(w->close());
  // Closing still succeeds: first the close question, then the error box for the second failed
  // update.
  ASSERT_EQ(dialogs.messages.size(), 2u);
  EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("是否关闭程序?"));
  EXPECT_TRUE(dialogs.messages[1].text.startsWith(QStringLiteral("更新登录状态时数据库操作失败：")));
}

// The Beijing time the status bar shows, read back from its text.
QDateTime ShownBeijingTime(MainWindow* w) {
  // The text after the five-character prefix is parsed, and formatting the result again must give
  // back the same pane text.
  const QString pane = w->StatusText(1);
  EXPECT_TRUE(pane.startsWith(QStringLiteral("北京时间："))) << pane.toStdString();
  const QDateTime shown = ParseDateTimeText(pane.mid(5));
  EXPECT_TRUE(shown.isValid()) << pane.toStdString();
  EXPECT_EQ(pane, QStringLiteral("北京时间：") + DateTimeText(shown));
  return shown;
}

// The PC clock, in Beijing's wall-clock time (labelled UTC to compare).
QDateTime PcBeijingWallClock() {
  // UTC plus eight hours, relabelled as UTC, so it can be compared with the shown wall time
  // without any zone conversion.
  const QDateTime b = QDateTime::currentDateTimeUtc().addSecs(8 * 3600);
  return QDateTime(b.date(), b.time(), Qt::UTC);
}

TEST_F(ShellMainWindowTest, ClockWritesBeijingTimeEverySecondWhateverThePcZone) {
  QPointer<MainWindow> w = OpenOrdinary();
  // 时钟1 ticks every second and 时钟2 every minute; both run as soon as the window is open.
  auto* clock = w->findChild<QTimer*>(QStringLiteral("时钟1"));
  auto* idle = w->findChild<QTimer*>(QStringLiteral("时钟2"));
  ASSERT_NE(clock, nullptr);
  ASSERT_NE(idle, nullptr);
  EXPECT_EQ(clock->interval(), 1000);
  EXPECT_TRUE(clock->isActive());
  EXPECT_EQ(idle->interval(), 60000);
  EXPECT_TRUE(idle->isActive());

  for (const PcZone& zone : kPcZones) {
    SCOPED_TRACE(zone.name);
    // PcTimeZone switches the PC zone for this scope, and the January offset check confirms the
    // switch took effect.
    PcTimeZone pc(zone.name);
    ASSERT_EQ(PcTimeZone::JanuaryOffsetSeconds(), zone.januaryOffsetHours * 3600);
    const QString before = w->StatusText(1);
    // The window is widened by one second on each side, so a tick between the two reads still
    // passes.
    const QDateTime earliest = PcBeijingWallClock().addSecs(-1);
    // Waits up to 5 s for the next tick, so the checked text was written while the new zone was in
    // force.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->StatusText(1) != before; }, 5000));
    const QDateTime latest = PcBeijingWallClock().addSecs(1);
    const QDateTime shown = ShownBeijingTime(w);
    const QDateTime shownWall(shown.date(), shown.time(), Qt::UTC);
    EXPECT_GE(shownWall, earliest);
    EXPECT_LE(shownWall, latest);
  }
}

// Once the time server has answered, the status bar shows its time (carried
// forward on the boot clock), as the confirmations stamp it.
TEST_F(ShellMainWindowTest, ClockShowsTheTimeServersTimeWhenKnown) {
  // The canned reply carries a Date header, and time_url in the ini points at this server.
  RawHttpServer server({CannedResponse("HTTP/1.1 200 OK", "Date: Mon, 01 Jan 2024 16:00:00 GMT\r\n", "")});
  SetIni("web", "time_url", server.Url());
  std::atomic<std::int64_t> boot{0};
  // The boot clock is replaced by an atomic counter starting at 0, so the test decides how much
  // time has passed.
  NetworkClock::SetBootClock([&] { return std::chrono::nanoseconds(boot.load()); });
  // The destructor runs on any exit, including a failed ASSERT, and puts back the real boot clock
  // and clears the cached server time.
  struct Restore {
    ~Restore() {
      NetworkClock::SetBootClock(nullptr);
      NetworkClock::Instance().Reset();
    }
  } restore;
  NetworkClock::Instance().Reset();
  // The refresh runs in the background, so the test waits until Now() has a value before opening
  // the window.
  NetworkClock::Instance().Refresh(server.Url());
  ASSERT_TRUE(WaitUntil([&] { return NetworkClock::Instance().Now(server.Url()).has_value(); }));

  QPointer<MainWindow> w = OpenOrdinary();
  ASSERT_TRUE(QTest::qWaitFor([&] { return w->StatusText(1) != QStringLiteral("北京时间："); }, 5000));
  // 16:00 GMT on 1 January is 00:00 on 2 January in Beijing; at exactly midnight the expected text
  // shows only the date.
  EXPECT_EQ(w->StatusText(1), QStringLiteral("北京时间：2024年1月2日"));
  // Moving the boot clock forward 65 s (counted in nanoseconds) carries the server time to
  // 0:01:05, shown as "0时1分5秒".
  boot += std::chrono::nanoseconds(std::chrono::seconds(65)).count();
  ASSERT_TRUE(QTest::qWaitFor([&] { return w->StatusText(1) != QStringLiteral("北京时间：2024年1月2日"); }, 5000));
  EXPECT_EQ(w->StatusText(1), QStringLiteral("北京时间：2024年1月2日0时1分5秒"));
}

}  // namespace
}  // namespace jxc::test
