// Without a secret store (no session bus) only the user name is remembered.
#include <QCheckBox>
#include <QLineEdit>

#include "app/secret_store.h"
#include "shell_fixture.h"

namespace {
// Before anything talks to D-Bus: point the session bus nowhere.
const bool kNoSessionBus = [] {
  // Runs during static initialisation, before any test body, so the secret store finds no session
  // bus at a path that does not exist; DISPLAY is cleared as well.
  qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/jxc-test-bus");
  qunsetenv("DISPLAY");
  return true;
}();
}  // namespace

namespace jxc::test {
namespace {

class ShellNoKeyringTest : public ShellTest {
 protected:
  // Creates and shows a login window; the caller owns it.
  LoginWindow* Open() {
    auto* w = new LoginWindow;
    w->show();
    return w;
  }
  static QLineEdit* Field(LoginWindow* w, const char* name) {
    return w->findChild<QLineEdit*>(QString::fromUtf8(name));
  }
  static QCheckBox* Remember(LoginWindow* w) { return w->findChild<QCheckBox*>(QStringLiteral("选择框_记住密码")); }
};

TEST_F(ShellNoKeyringTest, OnlyTheUserNameIsRememberedAndTheBoxSaysWhy) {
  // Asserts that the initialiser above ran, so the environment was changed before the login window
  // looked for a store.
  ASSERT_TRUE(kNoSessionBus);
  QPointer<LoginWindow> w = Open();
  Field(w, "编辑框_用户名")->setText(QStringLiteral("liming"));
  Field(w, "编辑框_密码")->setText(QStringLiteral("123456"));
  Remember(w)->setChecked(true);
  // The store's availability is learned asynchronously, so the test waits for the answer before
  // checking the tooltip.
  ASSERT_TRUE(WaitUntil([&] { return w->SecretStoreAnswered(); }));
  EXPECT_FALSE(w->SecretStoreAvailable());
  EXPECT_TRUE(Remember(w)->toolTip().contains(QStringLiteral("只记住用户名"))) << Remember(w)->toolTip().toStdString();
  // Said in Chinese alone, and the store was not even asked.
  EXPECT_EQ(Remember(w)->toolTip(), QStringLiteral("这台电脑没有可用的密钥环，密码不能在这里记住，只记住用户名。"));
  // With no store, no read is started at all.
  EXPECT_EQ(SecretStore::ReadsStarted(), 0);
  w->AttemptLogin();
  EXPECT_EQ(dialogs.MessageTexts(), QStringList{QStringLiteral("登陆成功")});
  FlushWindows(true);

  // After a successful login only the user name is saved: the password key is empty and "123456"
  // appears nowhere in the config text.
  EXPECT_EQ(Ini("user", "账号"), QStringLiteral("liming"));
  EXPECT_EQ(Ini("user", "密码"), QString());
  EXPECT_FALSE(ConfigText(ws).contains(QStringLiteral("123456")));

  // A fresh login window restores the name, leaves the password empty and keeps the remember box
  // checked.
  QPointer<LoginWindow> again = Open();
  EXPECT_EQ(Field(again, "编辑框_用户名")->text(), QStringLiteral("liming"));
  EXPECT_EQ(Field(again, "编辑框_密码")->text(), QString());
  EXPECT_TRUE(Remember(again)->isChecked());
}

TEST_F(ShellNoKeyringTest, ClearTextPasswordOfAnOldConfigIsUsedOnceThenDropped) {
  // An older config that holds a clear-text password and the check box value " 真".
  SetIni("user", "账号", QStringLiteral("liming"));
  SetIni("user", "密码", QStringLiteral("123456"));
  SetIni("text", "选择框1选择", QStringLiteral(" 真"));
  QPointer<LoginWindow> w = Open();
  // On opening, the stored password fills the field and is removed from the ini at once, before
  // any login is tried.
  EXPECT_EQ(Field(w, "编辑框_密码")->text(), QStringLiteral("123456"));
  EXPECT_EQ(Ini("user", "密码"), QString());
  w->AttemptLogin();
  EXPECT_EQ(dialogs.MessageTexts(), QStringList{QStringLiteral("登陆成功")});
  FlushWindows(true);
  // After the login succeeds, the password key stays empty while the user name is kept.
  EXPECT_EQ(Ini("user", "密码"), QString());
  EXPECT_EQ(Ini("user", "账号"), QStringLiteral("liming"));
}

}  // namespace
}  // namespace jxc::test
