// What the program does at start with a settings file it cannot trust.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "app/settings_check.h"
#include "db/db_access.h"
#include "support/scripted_dialogs.h"
#include "support/test_workspace.h"

namespace jxc::test {
namespace {

TEST(SettingsCheckTest, ADamagedConfigIsReportedAndNoDemoDatabaseIsMade) {
  TestWorkspace ws;
  ScriptedDialogs dialogs;
  const QString ini = ws.ConfigFile();
  {
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray("\x00\x01\x02junk\xff\xfe", 9));
  }
  EXPECT_FALSE(SettingsUsable(ini));
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("设置文件有误"));
  EXPECT_EQ(dialogs.messages[0].icon, MsgIcon::Stop);
  EXPECT_TRUE(dialogs.messages[0].text.contains(QFileInfo(ini).absoluteFilePath()));
  EXPECT_FALSE(QFile::exists(ws.SqliteFile()));
}

TEST(SettingsCheckTest, AMissingConfigIsAFirstStartAndAnOdbcConfigNeverOpensAFile) {
  TestWorkspace ws;
  ScriptedDialogs dialogs;
  QFile::remove(ws.ConfigFile());
  EXPECT_TRUE(SettingsUsable(ws.ConfigFile()));
  EXPECT_TRUE(dialogs.messages.empty());

  // backend=odbc against nothing: the connection fails, no embedded file appears.
  QFile f(ws.ConfigFile());
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write("[database]\r\nbackend=odbc\r\ndriver=NoSuchDriver\r\nlogin_timeout=1\r\n");
  f.close();
  EXPECT_TRUE(SettingsUsable(ws.ConfigFile()));
  DbConnection db(ws.Config());
  EXPECT_FALSE(db.ConnectDefault());
  EXPECT_FALSE(QFile::exists(ws.SqliteFile()));
}

}  // namespace
}  // namespace jxc::test
