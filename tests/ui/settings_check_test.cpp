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

// A settings file the check cannot read must be rejected, reported in exactly one stop-icon dialog
// whose text names the file's absolute path, and must not lead to an embedded database file being
// created in its place.
TEST(SettingsCheckTest, ADamagedConfigIsReportedAndNoDemoDatabaseIsMade) {
  TestWorkspace ws;
  ScriptedDialogs dialogs;
  const QString ini = ws.ConfigFile();
  {
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The explicit length of 9 keeps the embedded zero bytes; without it the literal would end at
    // its first byte and an empty file would be written instead.
    f.write(QByteArray("\x00\x01\x02junk\xff\xfe", 9));
  }
  EXPECT_FALSE(SettingsUsable(ini));
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("设置文件有误"));
  EXPECT_EQ(dialogs.messages[0].icon, MsgIcon::Stop);
  EXPECT_TRUE(dialogs.messages[0].text.contains(QFileInfo(ini).absoluteFilePath()));
  EXPECT_FALSE(QFile::exists(ws.SqliteFile()));
}

// A missing file passes the check silently, while a present file naming the ODBC backend passes
// too but must fail to connect without an embedded database file appearing.
TEST(SettingsCheckTest, AMissingConfigIsAFirstStartAndAnOdbcConfigNeverOpensAFile) {
  TestWorkspace ws;
  ScriptedDialogs dialogs;
  QFile::remove(ws.ConfigFile());
  EXPECT_TRUE(SettingsUsable(ws.ConfigFile()));
  EXPECT_TRUE(dialogs.messages.empty());

  // backend=odbc against nothing: the connection fails, no embedded file
  // appears, whatever the file's line ends (old Mac editors end lines with CR).
  for (const char* lineEnd : {"\r\n", "\n", "\r"}) {
    // Percent-encoding makes the line end readable in a failure trace, so "\r\n" prints as %0D%0A
    // instead of breaking the output.
    SCOPED_TRACE(QByteArray(lineEnd).toPercentEncoding().toStdString());
    QFile f(ws.ConfigFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Each '|' in the template becomes the line end under test, so the same four lines are written
    // with CRLF, LF and CR in turn.
    f.write(QByteArray("[database]|backend=odbc|driver=NoSuchDriver|login_timeout=1|").replace("|", lineEnd));
    f.close();
    EXPECT_TRUE(SettingsUsable(ws.ConfigFile()));
    // The connection reads the workspace's settings, so it sees the file just written and tries
    // the driver that does not exist.
    DbConnection db(ws.Config());
    EXPECT_FALSE(db.ConnectDefault());
    EXPECT_FALSE(QFile::exists(ws.SqliteFile()));
  }
  EXPECT_TRUE(dialogs.messages.empty());
}

// A file saved as UTF-8 must be rejected like a damaged one, with the same title and icon, and the
// message must point at the offending line.
TEST(SettingsCheckTest, AConfigSavedAsUtf8IsReportedLikeADamagedOne) {
  TestWorkspace ws;
  ScriptedDialogs dialogs;
  QFile f(ws.ConfigFile());
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(QStringLiteral("[database]\r\nbackend=sqlite\r\n[user]\r\n账号=李明\r\n").toUtf8());
  f.close();
  EXPECT_FALSE(SettingsUsable(ws.ConfigFile()));
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("设置文件有误"));
  EXPECT_EQ(dialogs.messages[0].icon, MsgIcon::Stop);
  EXPECT_TRUE(dialogs.messages[0].text.contains(QFileInfo(ws.ConfigFile()).absoluteFilePath()));
  EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("第 4 行"))) << dialogs.messages[0].text.toStdString();
}

}  // namespace
}  // namespace jxc::test
