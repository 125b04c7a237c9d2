// LoginWindow: the created handler, AttemptLogin, the release check, the
// remembered fields in config.ini and the hand-over to MainWindow.
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "ledger/accounts/operators.h"
#include "ledger/reports/stock_overview.h"
#include "shell_fixture.h"

namespace jxc::test {
namespace {

// Tests of the login window on the fixture database; the helpers look controls up by object name
// and return null when a name changes.
class ShellLoginTest : public ShellTest {
 protected:
  // Returns right after show(); the database is opened on a later event-loop turn, so tests that
  // need that opening wait for StartFinished.
  LoginWindow* Open() {
    auto* w = new LoginWindow;
    w->show();
    return w;
  }
  static QLineEdit* User(LoginWindow* w) { return w->findChild<QLineEdit*>(QStringLiteral("编辑框_用户名")); }
  static QLineEdit* Password(LoginWindow* w) { return w->findChild<QLineEdit*>(QStringLiteral("编辑框_密码")); }
  static QCheckBox* Remember(LoginWindow* w) { return w->findChild<QCheckBox*>(QStringLiteral("选择框_记住密码")); }
  static QPushButton* LoginButton(LoginWindow* w) { return w->findChild<QPushButton*>(QStringLiteral("按钮_登陆")); }
  // setText sends no key events, so filling the fields never triggers the Enter-to-login path.
  static void Type(LoginWindow* w, const QString& user, const QString& password) {
    User(w)->setText(user);
    Password(w)->setText(password);
  }
};

TEST_F(ShellLoginTest, WindowHasCaptionOuterSizeAndNamedControls) {
  QPointer<LoginWindow> w = Open();
  EXPECT_EQ(w->windowTitle(), QStringLiteral("进销存管理系统"));
  // frameGeometry is compared, so the outer size of the window is checked, not only its client
  // area.
  EXPECT_EQ(w->frameGeometry().size(), QSize(380, 194));

  struct Expected {
    const char* name;
    QRect geometry;
    const char* text;
  };
  // A null text means only the control's geometry is checked; the picture frame has no text of its
  // own.
  const Expected controls[] = {
      {"图片框1", {16, 16, 147, 67}, nullptr},
      {"透明标签3", {34, 80, 150, 24}, "进销存管理系统"},
      {"透明标签1", {190, 23, 40, 24}, "用户名"},
      {"编辑框_用户名", {238, 25, 120, 21}, nullptr},
      {"透明标签2", {190, 65, 40, 24}, "密  码"},
      {"编辑框_密码", {238, 67, 120, 21}, nullptr},
      {"选择框_记住密码", {288, 99, 69, 16}, "记住密码"},
      {"按钮_登陆", {286, 126, 72, 32}, "登陆"},
      {"透明标签_取时间", {9, 139, 47, 24}, "版本号:"},
      {"透明标签_版本号", {56, 139, 47, 24}, "2.9"},
  };
  for (const Expected& c : controls) {
    SCOPED_TRACE(c.name);
    auto* widget = w->findChild<QWidget*>(QString::fromUtf8(c.name));
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->geometry(), c.geometry);
    if (!c.text) continue;
    QString text;
    // Labels and buttons keep their text differently; a widget of neither kind leaves the text
    // empty, so a wrong widget type fails the comparison.
    if (auto* l = qobject_cast<QLabel*>(widget)) text = l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(widget)) text = b->text();
    EXPECT_EQ(text, QString::fromUtf8(c.text));
  }
  EXPECT_TRUE(w->findChild<QLabel*>(QStringLiteral("透明标签3"))->font().bold());
  EXPECT_EQ(Password(w)->echoMode(), QLineEdit::Password);
  // Screen readers name the fields after their labels, blanks and all.
  EXPECT_EQ(User(w)->accessibleName(), QStringLiteral("用户名"));
  EXPECT_EQ(Password(w)->accessibleName(), QStringLiteral("密  码"));
  // The picture frame is a label, and it must hold a loaded pixmap.
  EXPECT_FALSE(w->findChild<QLabel*>(QStringLiteral("图片框1"))->pixmap().isNull());
}

// With no remembered login the fields start empty and the box unticked, and a login with the box
// unticked still writes all three keys.
TEST_F(ShellLoginTest, NothingRememberedShowsEmptyFieldsAndUntickedBox) {
  QPointer<LoginWindow> w = Open();
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(User(w)->text(), QString());
  EXPECT_EQ(Password(w)->text(), QString());
  EXPECT_FALSE(Remember(w)->isChecked());

  // A login with the box unticked writes the three keys: " 假" and two empty ones.
  Type(w, QStringLiteral("liming"), QStringLiteral("123456"));
  LoginButton(w)->click();
  // The successful login only schedules the window's deletion; processing deferred deletes makes
  // the pointer null.
  FlushWindows();
  EXPECT_TRUE(w.isNull());
  const QString ini = ConfigText(ws);
  EXPECT_TRUE(ini.contains(QStringLiteral("选择框1选择= 假"))) << ini.toStdString();
  EXPECT_TRUE(ini.contains(QStringLiteral("账号=")));
  EXPECT_TRUE(ini.contains(QStringLiteral("密码=")));
  // The keys stay in the file with empty values, so reading them gives empty strings rather than
  // missing keys.
  EXPECT_EQ(Ini("user", "账号"), QString());
  EXPECT_EQ(Ini("user", "密码"), QString());
}

// Blanks around the setting are trimmed before it is compared as a whole: "  真  " ticks the box,
// while "真的" and the empty value do not.
TEST_F(ShellLoginTest, RememberBoxFollowsTheSettingWithBlanksRemoved) {
  const struct {
    const char* value;
    bool ticked;
  } cases[] = {{" 真", true}, {"真", true}, {"  真  ", true}, {" 假", false}, {"", false}, {"真的", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    SetIni("text", "选择框1选择", QString::fromUtf8(c.value));
    SetIni("user", "账号", QStringLiteral("liming"));
    QPointer<LoginWindow> w = Open();
    EXPECT_EQ(Remember(w)->isChecked(), c.ticked);
    // The saved account is filled in even when the box stays unticked.
    EXPECT_EQ(User(w)->text(), QStringLiteral("liming"));
    delete w.data();
  }
}

// Any empty field is refused with an OK-only message before any statement is run; a field of
// blanks alone is not empty, as the blank-account test shows.
TEST_F(ShellLoginTest, EmptyFieldsAskForTheCompleteLoginWithoutTouchingTheDatabase) {
  const std::pair<const char*, const char*> cases[] = {{"", "123456"}, {"liming", ""}, {"", ""}};
  QPointer<LoginWindow> w = Open();
  for (const auto& [user, password] : cases) {
    SCOPED_TRACE(std::string(user) + "/" + password);
    dialogs.ClearShown();
    recorder.Clear();
    Type(w, QString::fromUtf8(user), QString::fromUtf8(password));
    w->AttemptLogin();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.LastMessage().text, QStringLiteral("请输入完整账号密码"));
    EXPECT_EQ(dialogs.LastMessage().title, QStringLiteral("信息："));
    EXPECT_EQ(dialogs.LastMessage().icon, MsgIcon::None);
    EXPECT_EQ(dialogs.LastMessage().buttons, MsgButtons::Ok);
    // The recorder stays empty, so the check comes before the database is touched.
    EXPECT_TRUE(recorder.statements.isEmpty());
  }
  EXPECT_FALSE(w.isNull());
}

// Every wrong account or password gets the same error message, the lookup runs once with the name
// as typed, and no main window opens.
TEST_F(ShellLoginTest, WrongLoginsAreRefusedAlikeAndLeaveTheAccountUnchanged) {
  const struct {
    const char* user;
    const char* password;
    const char* statement;
  } cases[] = {
      {"liming", "123457", "select * from user_tab where username=? | 'liming'"},
      {"wangfang", "secret", "select * from user_tab where username=? | 'wangfang'"},  // case counts
      {"wangfang", "Secret ", "select * from user_tab where username=? | 'wangfang'"},
      {"nobody", "x", "select * from user_tab where username=? | 'nobody'"},
      {"  ", "123456", "select * from user_tab where username=? | '  '"},  // blanks only: looked up as typed
      {"liming ", "123456", "select * from user_tab where username=? | 'liming '"},
      {"o'neil", "x", "select * from user_tab where username=? | 'o'neil'"},
      {"liming' --", "123456", "select * from user_tab where username=? | 'liming' --'"},
  };
  QPointer<LoginWindow> w = Open();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.user) + "/" + c.password);
    dialogs.ClearShown();
    recorder.Clear();
    Type(w, QString::fromUtf8(c.user), QString::fromUtf8(c.password));
    w->AttemptLogin();
    // The described form is the statement, then the bound values; the name always travels as a
    // bound value, so quotes and comment marks in it stay part of the name.
    EXPECT_EQ(recorder.described, QStringList{QString::fromUtf8(c.statement)});
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.LastMessage().text, QStringLiteral("用户名或密码错误"));
    EXPECT_EQ(dialogs.LastMessage().title, QStringLiteral("错误"));
    EXPECT_EQ(dialogs.LastMessage().icon, MsgIcon::None);
    EXPECT_TRUE(MainWindows().isEmpty());
  }
  EXPECT_FALSE(w.isNull());
  EXPECT_TRUE(MainWindows().isEmpty());
}

// A successful login opens the main window and closes the login window, whose deletion waits for
// the deferred delete after the routine has returned.
TEST_F(ShellLoginTest, SuccessfulLoginOpensMainWindowBeforeTheLoginWindowIsDestroyed) {
  QPointer<LoginWindow> w = Open();
  bool mainWindowExistedAtDestruction = false;
  // Records, at the moment of destruction, whether exactly one main window already exists.
  QObject::connect(w.data(), &QObject::destroyed, [&] { mainWindowExistedAtDestruction = MainWindows().size() == 1; });
  Type(w, QStringLiteral("liming"), QStringLiteral("123456"));
  // A real mouse click, so the path through the button's clicked signal is covered too.
  QTest::mouseClick(LoginButton(w), Qt::LeftButton);

  EXPECT_EQ(dialogs.MessageTexts(), QStringList{QStringLiteral("登陆成功")});
  EXPECT_EQ(dialogs.LastMessage().title, QStringLiteral("信息："));
  // The order is the account lookup, the rights of id 2, the release table, marking the account
  // online, then the stock overview for the account's storeroom.
  EXPECT_EQ(recorder.described,
            (QStringList{QStringLiteral("select * from user_tab where username=? | 'liming'"),
                         QStringLiteral("select name, value from user_rights where user_id = ? | 2"),
                         QStringLiteral("SELECT * FROM banben"),
                         QStringLiteral("UPDATE user_tab SET state = ? WHERE username = ? | 1 'liming'"),
                         DescribeStatement(StockOverviewStatement({QString(), QStringLiteral("北京")}))}));
  // OpenedOperator returns an empty operator unless exactly one main window is open, so these
  // checks also depend on that count.
  EXPECT_EQ(OpenedOperator().account, QStringLiteral("liming"));
  EXPECT_EQ(OpenedOperator().id, 2);
  EXPECT_EQ(OpenedOperator().storeroom, QStringLiteral("北京"));
  ASSERT_EQ(MainWindows().size(), 1);
  EXPECT_TRUE(MainWindows().first()->isVisible());
  EXPECT_EQ(w->OpenedMainWindow(), MainWindows().first());
  // Closed now, destroyed once the routine has returned.
  EXPECT_FALSE(w.isNull());
  EXPECT_FALSE(w->isVisible());
  FlushWindows();
  EXPECT_TRUE(w.isNull());
  EXPECT_TRUE(mainWindowExistedAtDestruction);
}

// A name and password of three blanks are looked up untrimmed and match user 4.
TEST_F(ShellLoginTest, BlankOnlyAccountLogsInAsTyped) {
  QPointer<LoginWindow> w = Open();
  Type(w, QStringLiteral("   "), QStringLiteral("   "));
  w->AttemptLogin();
  EXPECT_EQ(dialogs.MessageTexts(), QStringList{QStringLiteral("登陆成功")});
  EXPECT_EQ(OpenedOperator().id, 4);
  EXPECT_EQ(OpenedOperator().storeroom, QStringLiteral("空白"));
}

// Names holding quotes, a backslash or SQL-like text match their own rows only; variants that
// would change a query built from text are refused.
TEST_F(ShellLoginTest, NamesWithQuotesAndBackslashesAreFoundAsData) {
  ws.Exec(
      QStringLiteral("INSERT INTO user_tab (id, username, password, address, state) VALUES "
                     "(20, 'o''neil', 'q1', '青岛', 0),"
                     "(21, 'back\\slash', 'q2', '天津', 0),"
                     "(22, 'x'' OR ''1''=''1', 'q3', '上海', 0)"));
  const struct {
    const char* user;
    const char* password;
    // id 0 marks a case that must be refused, with no storeroom to check.
    int id;  // 0: refused
    const char* storeroom;
  } cases[] = {
      {"o'neil", "q1", 20, "青岛"},          {"back\\slash", "q2", 21, "天津"},
      {"x' OR '1'='1", "q3", 22, "上海"},    {"back\\\\slash", "q2", 0, nullptr},  // the backslash is no escape
      {"' OR '1'='1", "123456", 0, nullptr}, {"liming' --", "123456", 0, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.user);
    dialogs.ClearShown();
    QPointer<LoginWindow> w = Open();
    Type(w, QString::fromUtf8(c.user), QString::fromUtf8(c.password));
    w->AttemptLogin();
    // Each case opens its own window, so a refused case closes every window before the next one
    // starts.
    if (c.id == 0) {
      EXPECT_EQ(dialogs.MessageTexts(), QStringList{QStringLiteral("用户名或密码错误")});
      EXPECT_TRUE(MainWindows().isEmpty());
      FlushWindows(true);
      continue;
    }
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{QStringLiteral("登陆成功")});
    EXPECT_EQ(OpenedOperator().id, c.id);
    EXPECT_EQ(OpenedOperator().storeroom, QString::fromUtf8(c.storeroom));
    // The main window marked exactly that account online.
    ASSERT_EQ(MainWindows().size(), 1);
    // Exactly one row is online, the one with the case's id, which shows the online mark used that
    // account's name as data.
    EXPECT_EQ(ws.Column(QStringLiteral("SELECT id FROM user_tab WHERE state = 1")), QStringList{QString::number(c.id)});
    // Resets the online state so the next case's check sees only its own account.
    ws.Exec(QStringLiteral("UPDATE user_tab SET state = 0"));
    FlushWindows(true);
  }
}

// Even an account already marked online (state 1) may log in again.
TEST_F(ShellLoginTest, LoginIgnoresTheOnlineStateOfTheAccount) {
  ws.Exec(QStringLiteral("UPDATE user_tab SET state = 1 WHERE username = 'liming'"));
  QPointer<LoginWindow> w = Open();
  Type(w, QStringLiteral("liming"), QStringLiteral("123456"));
  w->AttemptLogin();
  EXPECT_EQ(MainWindows().size(), 1);
}

// Dropping the unique index allows two rows with the same name; only the first row's password
// counts, so "second" is refused though row 11 holds it.
TEST_F(ShellLoginTest, DuplicateUsernamesAreDecidedByTheFirstRow) {
  ws.Exec(QStringLiteral("DROP INDEX ux_user_tab_username"));
  ws.Exec(
      QStringLiteral("INSERT INTO user_tab (id, username, password, address) VALUES "
                     "(10, 'dup', 'first', '甲'), (11, 'dup', 'second', '乙')"));
  QPointer<LoginWindow> w = Open();
  Type(w, QStringLiteral("dup"), QStringLiteral("second"));
  w->AttemptLogin();
  EXPECT_EQ(dialogs.MessageTexts(), QStringList{QStringLiteral("用户名或密码错误")});

  dialogs.ClearShown();
  Type(w, QStringLiteral("dup"), QStringLiteral("first"));
  w->AttemptLogin();
  EXPECT_EQ(dialogs.MessageTexts(), QStringList{QStringLiteral("登陆成功")});
  EXPECT_EQ(OpenedOperator().id, 10);
  EXPECT_EQ(OpenedOperator().storeroom, QStringLiteral("甲"));
}

// The announced version must equal the program's own exactly: an empty table, a trailing blank, a
// prefix, NULL, or a higher or lower number all prompt.
TEST_F(ShellLoginTest, ReleaseCheckComparesTheAnnouncedVersionExactly) {
  const struct {
    const char* fixture;  // statement that sets banben up; nullptr leaves it empty
    bool prompt;
  } cases[] = {
      {"INSERT INTO banben (version) VALUES ('2.9')", false}, {nullptr, true},
      {"INSERT INTO banben (version) VALUES ('2.9 ')", true}, {"INSERT INTO banben (version) VALUES ('v2.9')", true},
      {"INSERT INTO banben (version) VALUES ('2.10')", true}, {"INSERT INTO banben (version) VALUES ('2.8')", true},
      {"INSERT INTO banben (version) VALUES (NULL)", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture ? c.fixture : "empty banben");
    // Clears the fixture's row so each case starts from an empty table.
    ws.Exec(QStringLiteral("DELETE FROM banben"));
    if (c.fixture) ws.Exec(QString::fromUtf8(c.fixture));
    QPointer<LoginWindow> w = Open();
    // CheckForNewVersion returns 1 when it prompts and 0 otherwise.
    EXPECT_EQ(w->CheckForNewVersion(), c.prompt ? 1 : 0);
    delete w.data();
  }
}

TEST_F(ShellLoginTest, NewVersionPromptOffersTheDownloadPageAndEndsWithoutMainWindow) {
  ws.Exec(QStringLiteral("UPDATE banben SET version = 'v2.9'"));
  for (MsgAnswer answer : {MsgAnswer::Yes, MsgAnswer::No}) {
    SCOPED_TRACE(answer == MsgAnswer::Yes ? "Yes" : "No");
    dialogs.ClearShown();
    // The scripted dialogs answer the next Yes/No question with this value.
    dialogs.yesNoAnswers = {answer};
    QPointer<LoginWindow> w = Open();
    Type(w, QStringLiteral("liming"), QStringLiteral("123456"));
    w->AttemptLogin();
    // The success message comes before the prompt, so the release check runs only after the
    // credentials are accepted.
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("登陆成功"));
    EXPECT_EQ(dialogs.messages[1].text, QStringLiteral("有新版本.是否更新?"));
    EXPECT_EQ(dialogs.messages[1].title, QStringLiteral("提示"));
    EXPECT_EQ(dialogs.messages[1].icon, MsgIcon::None);
    EXPECT_EQ(dialogs.messages[1].buttons, MsgButtons::YesNo);
    if (answer == MsgAnswer::Yes) {
      ASSERT_EQ(dialogs.openedUrls.size(), 1u);
      // Yes opens the download page saved under [web] by the fixture's SetUp.
      EXPECT_EQ(dialogs.openedUrls[0], QUrl(QStringLiteral("http://updates.example.test/login.jsp")));
    } else {
      EXPECT_TRUE(dialogs.openedUrls.empty());
    }
    // Either answer ends the login: no main window, the login window hidden and deleted at the
    // next flush.
    EXPECT_TRUE(MainWindows().isEmpty());
    EXPECT_FALSE(w->isVisible());
    FlushWindows();
    EXPECT_TRUE(w.isNull());
  }
}

// Enter in the account field does nothing, whether it is Return or Enter; only Return in the
// password field logs in.
TEST_F(ShellLoginTest, EnterLogsInFromThePasswordFieldOnly) {
  QPointer<LoginWindow> w = Open();
  Type(w, QStringLiteral("liming"), QStringLiteral("123456"));
  QTest::keyClick(User(w), Qt::Key_Return);
  QTest::keyClick(User(w), Qt::Key_Enter);
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_TRUE(recorder.statements.isEmpty());

  // Other keys only edit the password field.
  Password(w)->clear();
  // Typing the password key by key only edits it; no message appears until Return is pressed.
  QTest::keyClicks(Password(w), QStringLiteral("123456"));
  EXPECT_TRUE(dialogs.messages.empty());
  QTest::keyClick(Password(w), Qt::Key_Return);
  EXPECT_EQ(dialogs.MessageTexts(), QStringList{QStringLiteral("登陆成功")});
  EXPECT_EQ(MainWindows().size(), 1);
}

TEST_F(ShellLoginTest, KeypadEnterInThePasswordFieldLogsInToo) {
  QPointer<LoginWindow> w = Open();
  Type(w, QStringLiteral("liming"), QStringLiteral("123456"));
  // The keypad Enter arrives with the keypad modifier and must log in like Return does.
  QTest::keyClick(Password(w), Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(MainWindows().size(), 1);
}

// The close box saves the fields even without a login: ticked keeps the typed account, unticked
// blanks it, and the password is never written.
TEST_F(ShellLoginTest, ClosingWithTheCloseBoxSavesTheFieldsAsTheyStand) {
  for (bool ticked : {true, false}) {
    SCOPED_TRACE(ticked ? "ticked" : "unticked");
    SetIni("user", "账号", QStringLiteral("before"));
    QPointer<LoginWindow> w = Open();
    Type(w, QStringLiteral("never logged in"), QStringLiteral("typed"));
    Remember(w)->setChecked(ticked);
    // close() returns true, so nothing vetoes closing the window.
    EXPECT_TRUE(w->close());
    FlushWindows();
    EXPECT_TRUE(w.isNull());
    const QString ini = ConfigText(ws);
    EXPECT_EQ(Ini("user", "账号"), ticked ? QStringLiteral("never logged in") : QString());
    // The password never reaches config.ini.
    EXPECT_EQ(Ini("user", "密码"), QString());
    EXPECT_TRUE(ini.contains(ticked ? QStringLiteral("选择框1选择= 真") : QStringLiteral("选择框1选择= 假")))
        << ini.toStdString();
    EXPECT_TRUE(MainWindows().isEmpty());
  }
}

// Opening and deleting a window without a login keeps the other sections and keys and adds no
// second copy of the user keys.
TEST_F(ShellLoginTest, ConfigKeepsItsSectionsAndOtherKeys) {
  SetIni("user", "账号", QStringLiteral("liming"));
  SetIni("text", "选择框1选择", QStringLiteral(" 真"));
  QPointer<LoginWindow> w = Open();
  delete w.data();
  EXPECT_EQ(Ini("database", "backend"), QStringLiteral("sqlite"));
  EXPECT_EQ(Ini("web", "download_url"), QStringLiteral("http://updates.example.test/login.jsp"));
  const QString ini = ConfigText(ws);
  EXPECT_TRUE(ini.contains(QStringLiteral("[user]")));
  EXPECT_TRUE(ini.contains(QStringLiteral("[text]")));
  // Exactly one of each key, so rewriting the file replaces values in place instead of appending
  // them.
  EXPECT_EQ(ini.count(QStringLiteral("账号=")), 1);
  EXPECT_EQ(ini.count(QStringLiteral("密码=")), 1);
}

// A failed open is reported when the window starts, reported again on each login instead of a
// password error, and retried until it succeeds.
TEST_F(ShellLoginTest, UnreachableDatabaseIsReportedAndRetriedOnEachLogin) {
  // The database folder is a plain file: the embedded database cannot be opened.
  const QString blocker = ws.Path(QStringLiteral("db"));
  {
    // An empty file takes the place of the database folder, so the database file below it can
    // never be opened.
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  // The relative path is resolved inside the workspace; the message names the resolved path.
  SetIni("database", "sqlite_file", QStringLiteral("db/jxc.sqlite"));
  const QString unreachable =
      QStringLiteral("数据库连接失败.\n数据库文件 %1 不存在.").arg(ws.Path(QStringLiteral("db/jxc.sqlite")));
  QPointer<LoginWindow> w = Open();
  ASSERT_TRUE(WaitUntil([&] { return w->StartFinished(); }));
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.LastMessage().text, unreachable);
  EXPECT_EQ(dialogs.LastMessage().title, QStringLiteral("连接错误"));
  EXPECT_EQ(dialogs.LastMessage().icon, MsgIcon::Information);
  EXPECT_EQ(dialogs.LastMessage().buttons, MsgButtons::Ok);
  // The failure leaves the login window open.
  EXPECT_TRUE(w->isVisible());

  // Still unreachable: the login says so instead of blaming the password.
  dialogs.ClearShown();
  Type(w, QStringLiteral("liming"), QStringLiteral("123456"));
  w->AttemptLogin();
  EXPECT_EQ(dialogs.MessageTexts(), QStringList{unreachable});
  EXPECT_EQ(dialogs.LastMessage().title, QStringLiteral("连接错误"));

  // Reachable again: the next attempt connects and logs in.
  ASSERT_TRUE(QFile::remove(blocker));
  ASSERT_TRUE(QDir().mkpath(blocker));
  ASSERT_TRUE(QFile::copy(ws.SqliteFile(), ws.Path(QStringLiteral("db/jxc.sqlite"))));
  dialogs.ClearShown();
  // The fields still hold the account typed before, so this retry connects and logs in.
  w->AttemptLogin();
  EXPECT_EQ(dialogs.MessageTexts(), QStringList{QStringLiteral("登陆成功")});
  EXPECT_EQ(MainWindows().size(), 1);
}

// The database the settings name is not there (a share not mounted, a typing
// error): the operator reads which file, and no demo database takes its place.
TEST_F(ShellLoginTest, AMissingDatabaseFileIsNamedAndNothingIsCreated) {
  SetIni("database", "sqlite_file", QStringLiteral("share/storeroom.sqlite"));
  const QString file = ws.Path(QStringLiteral("share/storeroom.sqlite"));
  QPointer<LoginWindow> w = Open();
  ASSERT_TRUE(WaitUntil([&] { return w->StartFinished(); }));
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.LastMessage().text, QStringLiteral("数据库连接失败.\n数据库文件 %1 不存在.").arg(file));
  EXPECT_EQ(dialogs.LastMessage().title, QStringLiteral("连接错误"));
  EXPECT_EQ(dialogs.LastMessage().icon, MsgIcon::Information);
  Type(w, QStringLiteral("admin"), QStringLiteral("admin888"));
  w->AttemptLogin();
  EXPECT_EQ(dialogs.LastMessage().text, QStringLiteral("数据库连接失败.\n数据库文件 %1 不存在.").arg(file));
  // Neither the missing folder nor the file is created.
  EXPECT_FALSE(QFileInfo::exists(ws.Path(QStringLiteral("share"))));
  EXPECT_TRUE(MainWindows().isEmpty());
}

// The window is on the screen before the database is opened: it is opened on
// the event-loop turn after the first paint, and a failure is told then.
TEST_F(ShellLoginTest, DatabaseIsOpenedOnceTheWindowIsPainted) {
  SetIni("database", "sqlite_file", QStringLiteral("share/storeroom.sqlite"));
  const QString missing =
      QStringLiteral("数据库连接失败.\n数据库文件 %1 不存在.").arg(ws.Path(QStringLiteral("share/storeroom.sqlite")));
  QPointer<LoginWindow> w = Open();
  // Straight after show() no dialog has appeared and the start has not finished.
  EXPECT_TRUE(dialogs.messages.empty());  // built and shown, nothing opened yet
  EXPECT_FALSE(w->StartFinished());
  ASSERT_TRUE(WaitUntil([&] { return w->StartFinished(); }));
  EXPECT_EQ(dialogs.MessageTexts(), QStringList{missing});
  EXPECT_EQ(dialogs.LastMessage().title, QStringLiteral("连接错误"));
  delete w.data();

  // Reachable: opened after the paint without a login. The file is then moved
  // away, and the login still finds the fixture's account on that connection.
  SetIni("database", "sqlite_file", QStringLiteral("jxc.sqlite"));
  dialogs.ClearShown();
  w = Open();
  ASSERT_TRUE(WaitUntil([&] { return w->StartFinished(); }));
  EXPECT_TRUE(dialogs.messages.empty());
  // The file is moved away after the start; the login still succeeds, so the connection opened
  // after the paint is the one the login uses.
  ASSERT_TRUE(QFile::rename(ws.SqliteFile(), ws.Path(QStringLiteral("moved.sqlite"))));
  Type(w, QStringLiteral("wangfang"), QStringLiteral("Secret"));
  w->AttemptLogin();
  EXPECT_EQ(dialogs.MessageTexts(), QStringList{QStringLiteral("登陆成功")});
  EXPECT_EQ(MainWindows().size(), 1);
}

// A login before the first paint opens the database itself; the opening after
// the paint then neither opens it again nor repeats the failure.
TEST_F(ShellLoginTest, LoginBeforeThePaintOpensTheDatabaseOnce) {
  SetIni("database", "sqlite_file", QStringLiteral("share/storeroom.sqlite"));
  const QString missing =
      QStringLiteral("数据库连接失败.\n数据库文件 %1 不存在.").arg(ws.Path(QStringLiteral("share/storeroom.sqlite")));
  // Never shown, so no paint has happened; the login has to open the database itself.
  QPointer<LoginWindow> w = new LoginWindow;
  Type(w, QStringLiteral("liming"), QStringLiteral("123456"));
  w->AttemptLogin();
  EXPECT_EQ(dialogs.MessageTexts(), QStringList{missing});
  w->show();
  ASSERT_TRUE(WaitUntil([&] { return w->StartFinished(); }));
  // Still a single message: the opening after the paint neither retries nor reports the failure
  // again.
  EXPECT_EQ(dialogs.MessageTexts(), QStringList{missing});
  delete w.data();

  // Reachable: the login connects and logs in; the opening after the paint
  // (during the release check's wait) adds nothing.
  SetIni("database", "sqlite_file", QStringLiteral("jxc.sqlite"));
  dialogs.ClearShown();
  w = Open();
  Type(w, QStringLiteral("liming"), QStringLiteral("123456"));
  w->AttemptLogin();
  EXPECT_EQ(dialogs.MessageTexts(), QStringList{QStringLiteral("登陆成功")});
  EXPECT_EQ(MainWindows().size(), 1);
}

// When the lookup statement fails, the login reports the same error as for an unknown account.
TEST_F(ShellLoginTest, FailedStatementReadsAsUnknownUser) {
  ws.Exec(QStringLiteral("DROP TABLE user_tab"));
  QPointer<LoginWindow> w = Open();
  Type(w, QStringLiteral("liming"), QStringLiteral("123456"));
  w->AttemptLogin();
  EXPECT_EQ(dialogs.MessageTexts(), QStringList{QStringLiteral("用户名或密码错误")});
  // The recorder logs the failed statement, exactly once.
  EXPECT_EQ(recorder.failed.size(), 1);
}

// The wait returns true after the full 200 ms (199 allows for the timer's rounding) and runs
// events meanwhile, so the 30 ms timer fires.
TEST_F(ShellLoginTest, WaitProcessingEventsKeepsTheEventLoopRunning) {
  bool fired = false;
  QTimer::singleShot(30, [&] { fired = true; });
  QElapsedTimer clock;
  clock.start();
  EXPECT_TRUE(LoginWindow::WaitProcessingEvents(200));
  EXPECT_GE(clock.elapsed(), 199);
  EXPECT_TRUE(fired);
}

// A second login 50 ms into the release check's wait is ignored: one success message and one main
// window.
TEST_F(ShellLoginTest, ASecondLoginDuringTheReleaseCheckIsIgnored) {
  QPointer<LoginWindow> w = Open();
  Type(w, QStringLiteral("liming"), QStringLiteral("123456"));
  // Arrives while the release check waits with the event loop running.
  QTimer::singleShot(50, [&] {
    if (w) LoginButton(w)->click();
  });
  w->AttemptLogin();
  EXPECT_EQ(dialogs.MessageTexts(), QStringList{QStringLiteral("登陆成功")});
  EXPECT_EQ(MainWindows().size(), 1);
}

// Closing the window while the release check waits destroys it inside that wait and ends the login
// without a main window.
TEST_F(ShellLoginTest, ClosingTheWindowDuringTheReleaseCheckAbandonsTheLogin) {
  QPointer<LoginWindow> w = Open();
  Type(w, QStringLiteral("liming"), QStringLiteral("123456"));
  bool insideLogin = false;
  bool destroyedInsideLogin = false;
  // Records whether destruction happened while AttemptLogin was still running.
  QObject::connect(w.data(), &QObject::destroyed, [&] { destroyedInsideLogin = insideLogin; });
  // The operator closes the window while the release check waits; it is
  // destroyed inside that wait, before the login routine has returned.
  QTimer::singleShot(50, [&] {
    if (w) w->close();
  });
  insideLogin = true;
  w->AttemptLogin();
  insideLogin = false;
  EXPECT_TRUE(destroyedInsideLogin);
  EXPECT_TRUE(w.isNull());
  EXPECT_EQ(dialogs.MessageTexts(), QStringList{QStringLiteral("登陆成功")});
  EXPECT_TRUE(MainWindows().isEmpty());
  // Abandoned: the operator never went online.
  EXPECT_EQ(recorder.described,
            (QStringList{QStringLiteral("select * from user_tab where username=? | 'liming'"),
                         QStringLiteral("select name, value from user_rights where user_id = ? | 2"),
                         QStringLiteral("SELECT * FROM banben")}));
  EXPECT_EQ(ws.Column(QStringLiteral("SELECT state FROM user_tab WHERE id = 2")), QStringList{QStringLiteral("0")});
}

// SamePassword must match only when every character and the length agree, e.g. "abc" against "abc
// " fails, and must give the same result both ways round.
TEST(ShellSamePasswordTest, ComparesEveryByteAndTheLength) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {{"123456", "123456", true}, {"Secret", "secret", false}, {"abc", "abc ", false},  {"", "", true},
               {"", "x", false},           {"密码", "密码", true},      {"密码", "密玛", false}, {"ab", "ba", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(SamePassword(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.same);
    // The swapped order checks that the comparison does not depend on which side is shorter.
    EXPECT_EQ(SamePassword(QString::fromUtf8(c.b), QString::fromUtf8(c.a)), c.same);
  }
}

}  // namespace
}  // namespace jxc::test
