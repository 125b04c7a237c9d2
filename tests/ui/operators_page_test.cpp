// The operator management page, its navigation group, the disabled account at
// the login window and "修改密码" of the main window, offscreen, with the
// texts, titles and icons the operator sees (through the dialogs seam).
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>

#include "shell_fixture.h"
#include "ui/common/result_list.h"
#include "ui/main/navigation_bar.h"
#include "ui/operators/operators_page.h"
#include "ui/operators/password_dialog.h"

namespace jxc::test {
namespace {

// Fixture over ShellTest whose helpers drive the operator page as a user would. They use the
// shell's database `ws` and the scripted `dialogs`, which record every message box instead of
// showing it. Windows opened here are shown and left to the test, which deletes them through
// QPointer::data() before opening the next.
class OperatorsPageTest : public ShellTest {
 protected:
  // A main window after a real login (rights from the rights table).
  MainWindow* Open(const QString& name, const QString& password) {
    // Each window gets its own Workspace built from the fixture's configuration. It must connect
    // and sign in with the given password, so the rights come from the rights table as in
    // production. EXPECT is used rather than ASSERT because gtest's ASSERT macros only compile in
    // functions returning void. The workspace is moved into the window.
    auto w = std::make_unique<Workspace>(ws.Config());
    EXPECT_TRUE(w->Connect());
    EXPECT_EQ(w->LogIn(name, password), Workspace::LoginResult::SignedIn);
    auto* window = new MainWindow(std::move(w));
    window->show();
    return window;
  }
  MainWindow* OpenAdmin() { return Open(QStringLiteral("admin"), QStringLiteral("admin888")); }

  // Opens the page through its navigation item.
  static OperatorsPage* ShowPage(MainWindow* w) {
    NavigationBar* nav = w->Navigation();
    // Group 5 is the system group (see OnlyManagersSeeTheSystemGroup). It is made current before
    // its first item, 操作员管理, is clicked. Operators() gives nullptr when the logged-in account has
    // no page, which callers check.
    nav->setCurrentIndex(5);
    QTest::mouseClick(nav->ItemButton(5, 0), Qt::LeftButton);
    return w->Operators();
  }
  static QStringList Rows(OperatorsPage* page) {
    QStringList rows;
    // Each row becomes one string with its cells joined by '|', e.g. "admin|总库房|超级管理员|正常", so
    // whole rows can be compared at once.
    for (int r = 0; r < page->List()->RowCount(); ++r) rows << page->List()->Row(r).join(QLatin1Char('|'));
    return rows;
  }
  static void Select(OperatorsPage* page, const QString& account) {
    // The account is looked up in column 0, the 账号 column, and that row is selected, which fills
    // the form with the account.
    page->List()->SelectRow(page->List()->FindRow(0, account));
  }
  static void Click(OperatorsPage* page, const char* caption) {
    // The first button whose caption matches exactly is clicked. Captions change with state (停用
    // becomes 启用), so the lookup is by text rather than by object. With no match, ADD_FAILURE
    // records a non-fatal failure and the test goes on.
    for (QPushButton* b : page->findChildren<QPushButton*>())
      if (b->text() == QString::fromUtf8(caption)) return QTest::mouseClick(b, Qt::LeftButton);
    ADD_FAILURE() << "no button " << caption;
  }
  // Checks the last message only, then clears the record so the next ExpectMessage cannot pass on
  // an old message. A failed ASSERT here ends this helper, not the calling test.
  void ExpectMessage(const char* text, MsgIcon icon) {
    ASSERT_FALSE(dialogs.messages.empty());
    EXPECT_EQ(dialogs.LastMessage().text, QString::fromUtf8(text));
    EXPECT_EQ(dialogs.LastMessage().title, QStringLiteral("提示"));
    EXPECT_EQ(dialogs.LastMessage().icon, icon);
    EXPECT_EQ(dialogs.LastMessage().buttons, MsgButtons::Ok);
    dialogs.ClearShown();
  }
};

// Admin sees both system items. wangfang, an ordinary operator, sees only 库存核对 and has no page.
// The same account gets the page once a manage_operators row exists for user_id 3, which is
// wangfang's id, as EveryOperatorChangesHisOwnPassword's query on id 3 shows.
TEST_F(OperatorsPageTest, OnlyManagersSeeTheSystemGroup) {
  QPointer<MainWindow> admin = OpenAdmin();
  NavigationBar* nav = admin->Navigation();
  ASSERT_EQ(nav->GroupCount(), 6);
  EXPECT_EQ(nav->GroupCaption(5), QStringLiteral("系统管理"));
  ASSERT_EQ(nav->ItemCount(5), 2);
  EXPECT_EQ(nav->ItemText(5, 0), QStringLiteral("操作员管理"));
  EXPECT_EQ(nav->ItemText(5, 1), QStringLiteral("库存核对"));
  OperatorsPage* page = ShowPage(admin);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(admin->Pages()->currentWidget(), page);
  EXPECT_EQ(page->objectName(), QStringLiteral("操作员管理"));
  // The location caption carries a space on each side of the page name.
  EXPECT_EQ(admin->LocationCaption(), QStringLiteral(" 操作员管理 "));
  // The admin window is deleted before the next login so that only one main window is open at a
  // time.
  delete admin.data();

  QPointer<MainWindow> ordinary = Open(QStringLiteral("wangfang"), QStringLiteral("Secret"));
  // The group shows for 库存核对 alone.
  ASSERT_EQ(ordinary->Navigation()->GroupCount(), 6);
  ASSERT_EQ(ordinary->Navigation()->ItemCount(5), 1);
  EXPECT_EQ(ordinary->Navigation()->ItemText(5, 0), QStringLiteral("库存核对"));
  EXPECT_EQ(ordinary->Operators(), nullptr);
  delete ordinary.data();

  // The right from the table opens it to an ordinary operator.
  ws.Exec(QStringLiteral("INSERT INTO user_rights (user_id, name, value) VALUES (3, 'manage_operators', 1)"));
  QPointer<MainWindow> manager = Open(QStringLiteral("wangfang"), QStringLiteral("Secret"));
  EXPECT_EQ(manager->Navigation()->GroupCount(), 6);
  ASSERT_NE(ShowPage(manager), nullptr);
  // Five rows: the five accounts listed in ListsAccountsAndAddsOne.
  EXPECT_EQ(manager->Operators()->List()->RowCount(), 5);
}

TEST_F(OperatorsPageTest, ListsAccountsAndAddsOne) {
  QPointer<MainWindow> w = OpenAdmin();
  OperatorsPage* page = ShowPage(w);
  ResultList* list = page->List();
  ASSERT_EQ(list->ColumnCount(), 4);
  QStringList titles;
  for (int c = 0; c < 4; ++c) titles << list->ColumnTitle(c);
  EXPECT_EQ(titles, (QStringList{"账号", "库房", "权限", "状态"}));
  // The list includes an account named with three spaces and one with an empty storeroom, so names
  // and storerooms are shown as stored, not trimmed or filled.
  EXPECT_EQ(Rows(page), (QStringList{"admin|总库房|超级管理员|正常", "liming|北京|出库、最低库存|正常",
                                     "wangfang|宁波|出库、入库、最低库存|正常", "   |空白|出库、入库、最低库存|正常",
                                     "zhou||出库、入库、最低库存|正常"}));
  EXPECT_TRUE(page->Notice()->isHidden());
  EXPECT_EQ(page->NameEdit()->accessibleName(), QStringLiteral("账号"));
  EXPECT_EQ(page->PasswordEdit()->accessibleName(), QStringLiteral("密码"));
  EXPECT_EQ(page->PasswordEdit()->echoMode(), QLineEdit::Password);
  EXPECT_EQ(page->StoreroomBox()->accessibleName(), QStringLiteral("库房"));
  const char* rights[] = {"出库", "入库", "修改最低库存", "管理操作员"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(page->RightBox(i)->accessibleName(), QString::fromUtf8(rights[i]));
  // The storerooms to choose from, each once.
  QStringList places;
  for (int i = 0; i < page->StoreroomBox()->count(); ++i) places << page->StoreroomBox()->itemText(i);
  // Storerooms are offered once each, the empty one included, in the order the accounts list them.
  EXPECT_EQ(places, (QStringList{"总库房", "北京", "宁波", "空白", ""}));

  // With no row selected, the form describes a new account.
  page->List()->SelectRow(-1);
  page->NameEdit()->setText(QStringLiteral("sun"));
  page->PasswordEdit()->setText(QStringLiteral("pw7"));
  // 上海 is not among the offered storerooms. The box takes free text, and the new row shows it as
  // typed.
  page->StoreroomBox()->setCurrentText(QStringLiteral("上海"));
  page->RightBox(0)->setChecked(true);
  page->RightBox(1)->setChecked(false);
  page->RightBox(2)->setChecked(true);
  page->RightBox(3)->setChecked(false);
  Click(page, "新增");
  ExpectMessage("操作员已新增.", MsgIcon::Information);
  // Ticked rights 0 and 2 (出库, 修改最低库存) show as "出库、最低库存". The new account becomes the sixth row
  // (index 5) and is selected, and the password field is emptied after adding.
  EXPECT_EQ(Rows(page).last(), QStringLiteral("sun|上海|出库、最低库存|正常"));
  EXPECT_EQ(page->List()->SelectedRow(), 5);
  EXPECT_TRUE(page->PasswordEdit()->text().isEmpty());
  EXPECT_EQ(ws.Column(QStringLiteral("SELECT id || ':' || password FROM user_tab WHERE username = 'sun'")),
            QStringList{"7:pw7"});

  // The same name again: told, nothing added.
  page->PasswordEdit()->setText(QStringLiteral("x"));
  Click(page, "新增");
  ExpectMessage("账号已存在,请换一个账号.", MsgIcon::Exclamation);
  EXPECT_EQ(list->RowCount(), 6);
}

// Each action on the selected account first needs a selection. Each refusal is checked separately
// under its own trace.
TEST_F(OperatorsPageTest, ChangesDisablesAndResetsTheSelectedAccount) {
  QPointer<MainWindow> w = OpenAdmin();
  OperatorsPage* page = ShowPage(w);
  for (const char* button : {"修改", "停用", "重置密码"}) {
    SCOPED_TRACE(button);
    Click(page, button);
    ExpectMessage("请先在列表中选择一个操作员.", MsgIcon::Exclamation);
  }

  // What ids 1 and 2 mean cannot be ticked away.
  Select(page, QStringLiteral("admin"));
  // For admin, rights 0 and 3 are locked, and 管理操作员 stays ticked. For liming, right 1 is locked
  // unticked. The refusal to disable liming names account 2.
  EXPECT_FALSE(page->RightBox(0)->isEnabled());
  EXPECT_TRUE(page->RightBox(1)->isEnabled());
  EXPECT_FALSE(page->RightBox(3)->isEnabled());
  EXPECT_TRUE(page->RightBox(3)->isChecked());
  Select(page, QStringLiteral("liming"));
  EXPECT_FALSE(page->RightBox(1)->isEnabled());
  EXPECT_FALSE(page->RightBox(1)->isChecked());
  Click(page, "停用");
  ExpectMessage("超级管理员和2号账号不能停用.", MsgIcon::Exclamation);

  Select(page, QStringLiteral("wangfang"));
  EXPECT_EQ(page->NameEdit()->text(), QStringLiteral("wangfang"));
  EXPECT_EQ(page->StoreroomBox()->currentText(), QStringLiteral("宁波"));
  page->StoreroomBox()->setCurrentText(QStringLiteral("北京"));
  page->RightBox(0)->setChecked(false);
  Click(page, "修改");
  ExpectMessage("操作员已修改.", MsgIcon::Information);
  // Moving wangfang to 北京 and dropping 出库 changes row 2 in place rather than adding a row.
  EXPECT_EQ(Rows(page).at(2), QStringLiteral("wangfang|北京|入库、最低库存|正常"));

  // "停用" asks first; "No" leaves it.
  dialogs.yesNoAnswers = {MsgAnswer::No};
  Click(page, "停用");
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("确定要停用账号\"wangfang\"吗?"));
  EXPECT_EQ(dialogs.messages[0].icon, MsgIcon::Question);
  EXPECT_EQ(dialogs.messages[0].buttons, MsgButtons::YesNo);
  dialogs.ClearShown();
  EXPECT_EQ(Rows(page).at(2), QStringLiteral("wangfang|北京|入库、最低库存|正常"));
  dialogs.yesNoAnswers = {MsgAnswer::Yes};
  Click(page, "停用");
  ExpectMessage("账号已停用.", MsgIcon::Information);
  EXPECT_EQ(Rows(page).at(2), QStringLiteral("wangfang|北京|入库、最低库存|停用"));
  EXPECT_EQ(page->DisableButton()->text(), QStringLiteral("启用"));

  // The login window tells a disabled operator so.
  {
    // A fresh login window on the same database refuses the disabled account with an error titled
    // 错误 and no icon. It opens no second main window.
    QPointer<LoginWindow> login = new LoginWindow;
    login->show();
    login->findChild<QLineEdit*>(QStringLiteral("编辑框_用户名"))->setText(QStringLiteral("wangfang"));
    login->findChild<QLineEdit*>(QStringLiteral("编辑框_密码"))->setText(QStringLiteral("Secret"));
    login->AttemptLogin();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("该账号已停用,请联系管理员."));
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("错误"));
    EXPECT_EQ(dialogs.messages[0].icon, MsgIcon::None);
    EXPECT_EQ(MainWindows().size(), 1);  // the administrator's only
    dialogs.ClearShown();
    delete login.data();
  }

  // The same button, found now by its new caption, re-enables the account and turns back to 停用.
  Click(page, "启用");
  ExpectMessage("账号已启用.", MsgIcon::Information);
  EXPECT_EQ(page->DisableButton()->text(), QStringLiteral("停用"));

  // Resetting needs a typed password: empty input gives a warning. The new password is then stored
  // exactly as typed.
  Select(page, QStringLiteral("zhou"));
  Click(page, "重置密码");
  ExpectMessage("请输入密码.", MsgIcon::Exclamation);
  page->PasswordEdit()->setText(QStringLiteral("neu"));
  Click(page, "重置密码");
  ExpectMessage("密码已重置.", MsgIcon::Information);
  EXPECT_EQ(ws.Column(QStringLiteral("SELECT password FROM user_tab WHERE username = 'zhou'")), QStringList{"neu"});
}

// A database without the rights table (a server the upgrade script has not
// reached; here the table goes while the window is open): the page lists the
// accounts with the rights of their ids and says why it cannot keep rights.
TEST_F(OperatorsPageTest, ListGrowsWithTheWindowAndTheFormMovesAlong) {
  // The list grows by exactly the window's growth: 200 wider and 120 taller turns 530×545 into
  // 730×665. The form box keeps its 325×545 size and moves right by the same 200. processEvents
  // lets the resize reach the layout before geometry is read, and shrinking back restores both.
  QPointer<MainWindow> w = OpenAdmin();
  OperatorsPage* page = ShowPage(w);
  ASSERT_NE(page, nullptr);
  auto* list = page->findChild<QWidget*>(QStringLiteral("超级列表框_操作员"));
  auto* box = page->findChild<QWidget*>(QStringLiteral("分组框_操作员"));
  ASSERT_TRUE(list && box);
  EXPECT_EQ(list->geometry(), QRect(20, 20, 530, 545));
  EXPECT_EQ(box->geometry(), QRect(570, 20, 325, 545));
  const QSize normal = w->size();
  w->resize(normal + QSize(200, 120));
  QCoreApplication::processEvents();
  EXPECT_EQ(list->geometry(), QRect(20, 20, 730, 665));
  EXPECT_EQ(box->geometry(), QRect(770, 20, 325, 545));
  w->resize(normal);
  QCoreApplication::processEvents();
  EXPECT_EQ(list->geometry(), QRect(20, 20, 530, 545));
  EXPECT_EQ(box->geometry(), QRect(570, 20, 325, 545));
  delete w.data();
}

// The rights table is dropped while the admin window is already open. Opening the page then shows
// no message box, only the notice label, and the five accounts are still listed. After confirming
// Yes, disabling wangfang shows a second message repeating the notice with an exclamation icon;
// messages[0] is the yes/no question.
TEST_F(OperatorsPageTest, PageSaysWhenTheRightsTableIsMissing) {
  QPointer<MainWindow> w = OpenAdmin();
  ws.Exec(QStringLiteral("DROP TABLE user_rights"));
  OperatorsPage* page = ShowPage(w);
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_FALSE(page->Notice()->isHidden());
  EXPECT_EQ(page->Notice()->text(), QStringLiteral("数据库中还没有操作员权限表(user_rights),请管理员先执行升级脚本."));
  EXPECT_EQ(page->List()->RowCount(), 5);
  Select(page, QStringLiteral("wangfang"));
  dialogs.yesNoAnswers = {MsgAnswer::Yes};
  Click(page, "停用");
  ASSERT_EQ(dialogs.messages.size(), 2u);
  EXPECT_EQ(dialogs.messages[1].text, page->Notice()->text());
  EXPECT_EQ(dialogs.messages[1].icon, MsgIcon::Exclamation);
}

TEST_F(OperatorsPageTest, EveryOperatorChangesHisOwnPassword) {
  QPointer<MainWindow> w = Open(QStringLiteral("wangfang"), QStringLiteral("Secret"));
  QToolButton* button = w->PasswordButton();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), QStringLiteral("修改密码"));
  EXPECT_TRUE(button->isVisible());

  // Fills the three fields and clicks OK. The dialog given to the script is cast to
  // PasswordDialog, which modalShown confirms afterwards.
  const auto fill = [](QDialog* d, const char* old, const char* fresh, const char* repeated) {
    auto* p = static_cast<PasswordDialog*>(d);
    p->OldPassword()->setText(QString::fromUtf8(old));
    p->NewPassword()->setText(QString::fromUtf8(fresh));
    p->Repeated()->setText(QString::fromUtf8(repeated));
    QTest::mouseClick(p->OkButton(), Qt::LeftButton);
  };
  // The script runs while the dialog is modal. A wrong-case old password leaves it open, then a
  // mismatched repeat, then a correct entry. It returns the dialog's result as the modal answer,
  // and each attempt adds one message, three in all.
  dialogs.modalScripts.push_back([&](QDialog* d) {
    EXPECT_EQ(d->windowTitle(), QStringLiteral("修改密码"));
    auto* p = static_cast<PasswordDialog*>(d);
    EXPECT_EQ(p->OldPassword()->accessibleName(), QStringLiteral("原密码"));
    EXPECT_EQ(p->NewPassword()->accessibleName(), QStringLiteral("新密码"));
    EXPECT_EQ(p->Repeated()->accessibleName(), QStringLiteral("确认新密码"));
    for (QLineEdit* e : {p->OldPassword(), p->NewPassword(), p->Repeated()})
      EXPECT_EQ(e->echoMode(), QLineEdit::Password);
    fill(d, "secret", "abc", "abc");  // letter case counts
    EXPECT_FALSE(d->result());        // still open
    fill(d, "Secret", "abc", "abd");
    fill(d, "Secret", "abc", "abc");
    return d->result();
  });
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(dialogs.modalShown, std::vector<QString>{QStringLiteral("PasswordDialog")});
  ASSERT_EQ(dialogs.messages.size(), 3u);
  EXPECT_EQ(dialogs.MessageTexts(), (QStringList{"原密码错误.", "两次输入的新密码不一致.", "密码已修改."}));
  EXPECT_EQ(dialogs.messages[0].icon, MsgIcon::Exclamation);
  EXPECT_EQ(dialogs.messages[2].icon, MsgIcon::Information);
  EXPECT_EQ(dialogs.messages[2].title, QStringLiteral("提示"));
  // Id 3 is wangfang. Only the operator's own password changes, and it is stored as typed.
  EXPECT_EQ(ws.Column(QStringLiteral("SELECT password FROM user_tab WHERE id = 3")), QStringList{"abc"});
}

}  // namespace
}  // namespace jxc::test
