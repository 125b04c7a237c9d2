// The remembered password in the desktop's secret store (run by scripts/test.sh
// inside a private D-Bus session with an unlocked gnome-keyring).
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <functional>

#include "app/secret_store.h"
#include "shell_fixture.h"

namespace jxc::test {
namespace {

// Login-window tests that need a reachable secret store: SetUp stops the test at once when the
// store answers as unavailable, and TearDown removes the three account keys these tests may write.
class ShellKeyringTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // The read of a throwaway key is used only for its availability flag and its error text;
    // whether the key exists does not matter.
    const SecretStore::ReadResult probe = Store().Read(QStringLiteral("probe"));
    ASSERT_TRUE(probe.available) << "no secret store: run inside dbus-run-session with an unlocked gnome-keyring "
                                    "(scripts/test.sh does): "
                                 << probe.error.toStdString();
  }
  void TearDown() override {
    // The base clean-up first deletes every login and main window still open; only after that are
    // the keys removed, so no entry written by a test is left for the next one.
    ShellTest::TearDown();
    for (const char* key : {"liming", "wangfang", "renamed"}) Store().Remove(QString::fromUtf8(key));
  }

  // Every call builds a new handle on a service derived from this workspace's config path; the
  // installations test shows that another config path reads and writes separate entries.
  SecretStore Store() const { return SecretStore(LoginSecretService(ws.ConfigFile())); }

  // Returns right after show(), without waiting for the store; any read the window starts is still
  // pending at that point.
  LoginWindow* Open() {
    auto* w = new LoginWindow;
    w->show();
    return w;
  }
  // Opens the window and waits for the store's answer, if it is asked.
  LoginWindow* OpenAnswered() {
    LoginWindow* w = Open();
    // EXPECT rather than ASSERT: a timeout is recorded as a failure, but the window is still
    // returned so the caller can carry on.
    EXPECT_TRUE(WaitUntil([w] { return w->SecretStoreAnswered(); }));
    return w;
  }
  static QLineEdit* Field(LoginWindow* w, const char* name) {
    return w->findChild<QLineEdit*>(QString::fromUtf8(name));
  }
  // Controls are found by object name; a renamed control gives null here and the test fails at its
  // first use.
  static QCheckBox* Remember(LoginWindow* w) { return w->findChild<QCheckBox*>(QStringLiteral("选择框_记住密码")); }
};

TEST_F(ShellKeyringTest, RememberedPasswordLivesInTheSecretStoreNotInConfig) {
  QPointer<LoginWindow> w = Open();
  Field(w, "编辑框_用户名")->setText(QStringLiteral("liming"));
  Field(w, "编辑框_密码")->setText(QStringLiteral("123456"));
  Remember(w)->setChecked(true);
  // Ticking the box starts a store read, so the login waits for that answer before it relies on
  // the store being available.
  ASSERT_TRUE(WaitUntil([&] { return w->SecretStoreAnswered(); }));
  EXPECT_TRUE(w->SecretStoreAvailable());
  EXPECT_EQ(Remember(w)->toolTip(), QStringLiteral("密码保存在系统的密钥环中，不写入 config.ini。"));
  // A successful login only closes the window; FlushWindows runs the deferred delete, and the null
  // pointer afterwards shows the window is gone.
  w->AttemptLogin();
  FlushWindows();
  ASSERT_TRUE(w.isNull());

  EXPECT_EQ(Ini("user", "账号"), QStringLiteral("liming"));
  EXPECT_EQ(Ini("user", "密码"), QString());
  // The box state is still saved in the config file, with its leading blank; only the password
  // moves to the store.
  EXPECT_TRUE(ConfigText(ws).contains(QStringLiteral("选择框1选择= 真")));
  EXPECT_FALSE(ConfigText(ws).contains(QStringLiteral("123456")));
  const SecretStore::ReadResult kept = Store().Read(QStringLiteral("liming"));
  ASSERT_TRUE(kept.found);
  EXPECT_EQ(kept.secret, QStringLiteral("123456"));

  // The next start shows the same login, ready to go.
  FlushWindows(true);
  // A fresh window stands for the next start: it fills the account from config, the password from
  // the store, and ticks the box.
  QPointer<LoginWindow> again = OpenAnswered();
  EXPECT_EQ(Field(again, "编辑框_用户名")->text(), QStringLiteral("liming"));
  EXPECT_EQ(Field(again, "编辑框_密码")->text(), QStringLiteral("123456"));
  EXPECT_TRUE(Remember(again)->isChecked());
}

// A config that still holds a clear-text password has that value used for this login, moved to the
// store and blanked in config while the window is still open.
TEST_F(ShellKeyringTest, ClearTextPasswordOfAnOldConfigIsUsedOnceAndMovedToTheStore) {
  SetIni("user", "账号", QStringLiteral("wangfang"));
  SetIni("user", "密码", QStringLiteral("Secret"));
  SetIni("text", "选择框1选择", QStringLiteral(" 真"));
  QPointer<LoginWindow> w = OpenAnswered();
  EXPECT_EQ(Field(w, "编辑框_密码")->text(), QStringLiteral("Secret"));
  // Moved at once, not only when the window goes.
  EXPECT_EQ(Ini("user", "密码"), QString());
  EXPECT_EQ(Store().Read(QStringLiteral("wangfang")).secret, QStringLiteral("Secret"));
  // Deleted directly rather than closed, so the repeated check below relies only on what was
  // already written when the window opened.
  delete w.data();

  QPointer<LoginWindow> again = OpenAnswered();
  EXPECT_EQ(Field(again, "编辑框_密码")->text(), QStringLiteral("Secret"));
  EXPECT_EQ(Ini("user", "密码"), QString());
}

// Closing with another account in the field moves the remembered password from the old key to the
// new one; closing unticked removes both the stored password and the saved account.
TEST_F(ShellKeyringTest, UntickingOrRenamingForgetsTheStoredPassword) {
  SetIni("user", "账号", QStringLiteral("liming"));
  SetIni("text", "选择框1选择", QStringLiteral(" 真"));
  // Writes the password beforehand so the test can see it disappear when the window closes.
  ASSERT_TRUE(Store().Write(QStringLiteral("liming"), QStringLiteral("123456")));

  // Another account remembered: the old one's password goes.
  QPointer<LoginWindow> w = Open();
  Field(w, "编辑框_用户名")->setText(QStringLiteral("renamed"));
  Field(w, "编辑框_密码")->setText(QStringLiteral("other"));
  // close() saves the fields as they stand: "renamed" with "other" replaces the entry for
  // "liming", which is then no longer found.
  w->close();
  FlushWindows();
  EXPECT_FALSE(Store().Read(QStringLiteral("liming")).found);
  EXPECT_EQ(Store().Read(QStringLiteral("renamed")).secret, QStringLiteral("other"));

  // Unticked: nothing stays behind.
  QPointer<LoginWindow> again = OpenAnswered();
  EXPECT_EQ(Field(again, "编辑框_密码")->text(), QStringLiteral("other"));
  Remember(again)->setChecked(false);
  again->close();
  FlushWindows();
  EXPECT_FALSE(Store().Read(QStringLiteral("renamed")).found);
  // Unticked at close, the account is blanked in config as well as in the store.
  EXPECT_EQ(Ini("user", "账号"), QString());
}

// An entry written under another installation's config path holds a password for the same account
// name, yet this window must not see it.
TEST_F(ShellKeyringTest, InstallationsKeepTheirOwnRememberedPassword) {
  const SecretStore other(LoginSecretService(ws.Path(QStringLiteral("elsewhere/config.ini"))));
  ASSERT_TRUE(other.Write(QStringLiteral("liming"), QStringLiteral("not ours")));
  SetIni("user", "账号", QStringLiteral("liming"));
  SetIni("text", "选择框1选择", QStringLiteral(" 真"));
  QPointer<LoginWindow> w = OpenAnswered();
  EXPECT_EQ(Field(w, "编辑框_密码")->text(), QString());
  // Removed by hand because TearDown only clears keys under this workspace's service.
  other.Remove(QStringLiteral("liming"));
}

// The keyring is asked only for a remembered login, and only once the window
// is up; ticking the box (Space, or from code as assistive tools do) asks it.
TEST_F(ShellKeyringTest, StoreIsAskedOnlyForARememberedLoginAfterTheWindowIsShown) {
  SetIni("user", "账号", QStringLiteral("liming"));
  SetIni("text", "选择框1选择", QStringLiteral(" 假"));
  // Two ways of ticking: a Space key press as a user makes it, and setChecked from code; each must
  // start exactly one read.
  const std::function<void(QCheckBox*)> ticks[] = {
      [](QCheckBox* box) { QTest::keyClick(box, Qt::Key_Space); },
      [](QCheckBox* box) { box->setChecked(true); },
  };
  for (const auto& tick : ticks) {
    // ReadsStarted is a counter shared by the whole process, so each check compares with the value
    // taken just before the window opened.
    const int before = SecretStore::ReadsStarted();
    QPointer<LoginWindow> w = Open();
    // 50 ms of running event loop after show() gives any read a chance to start, which it must not
    // do while the box is unticked.
    QTest::qWait(50);
    EXPECT_EQ(SecretStore::ReadsStarted(), before);
    EXPECT_FALSE(w->SecretStoreAnswered());
    // The tooltip about the keyring appears only once the store has answered, so it stays empty
    // while no read has been made.
    EXPECT_EQ(Remember(w)->toolTip(), QString());
    tick(Remember(w));
    ASSERT_TRUE(Remember(w)->isChecked());
    // Exactly one read per tick: before + 1, whichever of the two ticking methods was used.
    EXPECT_EQ(SecretStore::ReadsStarted(), before + 1);
    ASSERT_TRUE(WaitUntil([&] { return w->SecretStoreAnswered(); }));
    EXPECT_EQ(Remember(w)->toolTip(), QStringLiteral("密码保存在系统的密钥环中，不写入 config.ini。"));
    // Ticked by the operator: the password is theirs to type.
    EXPECT_EQ(Field(w, "编辑框_密码")->text(), QString());
    // Unticked again before the delete, so the closing window forgets the account as well.
    Remember(w)->setChecked(false);
    delete w.data();
  }

  // Unticked at close, the window forgot the account: remember it again.
  ASSERT_TRUE(Store().Write(QStringLiteral("liming"), QStringLiteral("123456")));
  SetIni("user", "账号", QStringLiteral("liming"));
  SetIni("text", "选择框1选择", QStringLiteral(" 真"));
  const int before = SecretStore::ReadsStarted();
  auto* w = new LoginWindow;
  // Constructing the window alone must not count as a read.
  EXPECT_EQ(SecretStore::ReadsStarted(), before);  // not before it is shown
  w->show();
  EXPECT_TRUE(w->isVisible());
  // Directly after show() the field is still empty because the store answers asynchronously; the
  // wait below fills it.
  EXPECT_EQ(Field(w, "编辑框_密码")->text(), QString());
  ASSERT_TRUE(WaitUntil([&] { return !Field(w, "编辑框_密码")->text().isEmpty(); }));
  EXPECT_EQ(Field(w, "编辑框_密码")->text(), QStringLiteral("123456"));
  // Showing the window with the box saved as ticked starts exactly one read.
  EXPECT_EQ(SecretStore::ReadsStarted(), before + 1);
  delete w;
}

}  // namespace
}  // namespace jxc::test
