// Settings files as they are found on storeroom PCs: line ends of every kind,
// damaged files, and a backend nobody knows.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core/text_rules.h"
#include "settings/app_config.h"
#include "settings/config_check.h"
#include "settings/ini_file.h"
#include "support/test_workspace.h"

namespace jxc::test {
namespace {

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

void WriteAll(const QString& path, const QByteArray& data) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(data);
}

struct LineEndCase {
  const char* name;
  QByteArray file;
  const char* section;  // where the new key goes
};

TEST(IniLineEndTest, AWriteKeepsEveryOtherLineByteForByte) {
  const QByteArray gbkValue = ToGbk(QStringLiteral("库房"));
  const LineEndCase cases[] = {
      {"bare CR at the end", "[user]\r\nname=a\r\nstore=" + gbkValue + "\r", "user"},
      {"bare CR, new section", "[user]\r\nstore=" + gbkValue + "\r", "web"},
      {"no line end", "[user]\nstore=" + gbkValue, "user"},
      {"LF only", "[user]\nstore=" + gbkValue + "\n", "user"},
      {"CR LF", "[user]\r\nstore=" + gbkValue + "\r\n", "web"},
  };
  for (const LineEndCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorkspace ws;
    const QString ini = ws.Path("x.ini");
    WriteAll(ini, c.file);
    ASSERT_TRUE(WriteIni(ini, QString::fromLatin1(c.section), QStringLiteral("added"), QStringLiteral("值")));
    const QByteArray after = ReadAll(ini);
    // The old bytes stay in front (a bare CR only gets its LF), nothing of
    // the old last line is altered …
    QByteArray before = c.file;
    if (before.endsWith('\r')) before += '\n';
    EXPECT_TRUE(after.startsWith(before) || after.startsWith(c.file)) << after.toStdString();
    // … so every old value reads as before, and the new one as written.
    EXPECT_EQ(ReadIni(ini, "user", "store"), QStringLiteral("库房"));
    EXPECT_EQ(ReadIni(ini, QString::fromLatin1(c.section), "added"), QStringLiteral("值"));
    // A second write of the same key replaces only that key's value.
    ASSERT_TRUE(WriteIni(ini, QString::fromLatin1(c.section), QStringLiteral("added"), QStringLiteral("v2")));
    EXPECT_EQ(ReadIni(ini, "user", "store"), QStringLiteral("库房"));
    EXPECT_EQ(ReadIni(ini, QString::fromLatin1(c.section), "added"), QStringLiteral("v2"));
  }
}

// The same settings with each kind of line end, old Mac files (bare CR)
// included, read key by key; a write keeps the file's own line end.
TEST(IniLineEndTest, EveryKindOfLineEndIsReadLineByLine) {
  const QByteArray settings = "[database]|backend=odbc|server=10.0.0.5|[user]|" + ToGbk(QStringLiteral("账号")) + "=" +
                              ToGbk(QStringLiteral("李明")) + "|";
  for (const QByteArray& lineEnd : {QByteArray("\r"), QByteArray("\r\n"), QByteArray("\n")}) {
    SCOPED_TRACE(lineEnd.toStdString() == "\r" ? "CR" : lineEnd.size() == 2 ? "CR LF" : "LF");
    TestWorkspace ws;
    QByteArray file = settings;
    file.replace('|', lineEnd);
    WriteAll(ws.ConfigFile(), file);
    EXPECT_FALSE(ConfigProblem(ws.ConfigFile()).has_value());
    const AppConfig c = AppConfig::Load(ws.ConfigFile());
    EXPECT_FALSE(c.UsesSqlite());
    EXPECT_EQ(c.server, QStringLiteral("10.0.0.5"));
    EXPECT_EQ(ReadIni(ws.ConfigFile(), "user", QStringLiteral("账号")), QStringLiteral("李明"));

    ASSERT_TRUE(WriteIni(ws.ConfigFile(), "database", "port", "1433"));
    ASSERT_TRUE(WriteIni(ws.ConfigFile(), "web", "time_url", "http://10.0.0.6"));
    QByteArray expected = settings;
    expected.insert(expected.indexOf("[user]"), "port=1433|");
    expected += "[web]|time_url=http://10.0.0.6|";
    expected.replace('|', lineEnd);
    EXPECT_EQ(ReadAll(ws.ConfigFile()), expected);
    EXPECT_EQ(AppConfig::Load(ws.ConfigFile()).port, QStringLiteral("1433"));
  }
  // A damaged line of a bare-CR file is named by its number.
  TestWorkspace ws;
  WriteAll(ws.ConfigFile(), "[database]\rbackend=odbc\rnot a setting\r");
  const std::optional<QString> problem = ConfigProblem(ws.ConfigFile());
  ASSERT_TRUE(problem.has_value());
  EXPECT_TRUE(problem->contains(QStringLiteral("第 3 行"))) << problem->toStdString();
}

TEST(ConfigCheckTest, OnlyAMissingFileMeansFirstStart) {
  struct Case {
    const char* name;
    std::optional<QByteArray> content;  // nullopt: no file at all
    const char* problemStart;           // nullptr: no problem
  } cases[] = {
      {"missing", std::nullopt, nullptr},
      {"empty", QByteArray(), nullptr},
      {"settings", "\xEF\xBB\xBF; note\r\n[user]\r\n\xD3\xC3\xBB\xA7=1\r\n\r\n[database]\r\nbackend=odbc\r\n", nullptr},
      {"binary junk",
       QByteArray("\x7F"
                  "ELF\x02\x01\x01\x00\x00\x00",
                  10),
       "设置文件 "},
      {"not a setting line", "[user]\r\nthis is not a setting\r\n", "设置文件 "},
      {"unknown backend", "[database]\r\nbackend=sqlserver\r\n", "设置文件 "},
      {"half a character at a line end", "[user]\r\nname=a\xD5\r\n", "设置文件 "},
      // Saved as UTF-8 by an editor: the Chinese reads as other, valid GBK characters.
      {"UTF-8 Chinese", "[user]\r\n账号=李明\r\n[text]\r\n选择框1选择= 真\r\n", "设置文件 "},
      {"UTF-8 Chinese value only", "[database]\nsqlite_file=数据/账本.sqlite\n", "设置文件 "},
      {"UTF-8 with its mark", "\xEF\xBB\xBF[user]\r\n账号=王芳\r\n", "设置文件 "},
      // GBK text whose bytes happen to be well-formed UTF-8 as well stays settings.
      {"GBK that is also UTF-8", ToGbk(QStringLiteral("[user]\r\nname=帷搬啊\r\nstore=路\r\n")), nullptr},
      {"ASCII only", "[database]\rbackend=sqlite\r", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorkspace ws;
    const QString ini = ws.Path("settings.ini");
    if (c.content) WriteAll(ini, *c.content);
    const std::optional<QString> problem = ConfigProblem(ini);
    if (!c.problemStart) {
      EXPECT_FALSE(problem.has_value()) << problem.value_or(QString()).toStdString();
    } else {
      ASSERT_TRUE(problem.has_value());
      EXPECT_TRUE(problem->startsWith(QString::fromUtf8(c.problemStart))) << problem->toStdString();
      EXPECT_TRUE(problem->contains(ini)) << "names the file";
    }
  }
}

// Half a GBK character at the end of a value decodes to nothing; the blank
// before it is still removed, as at both ends of every value.
TEST(IniReadTest, AValueEndingInHalfACharacterIsTrimmed) {
  EXPECT_EQ(ReadIniValue("[database]\r\nbackend=odbc \xD5\r\n", "database", "backend"), QStringLiteral("odbc"));
  EXPECT_EQ(ReadIniValue("[database]\nserver=\t10.0.0.5\t\xD5", "database", "server"), QStringLiteral("10.0.0.5"));
}

TEST(ConfigCheckTest, AnUnreadableFileIsAProblem) {
  TestWorkspace ws;
  // Something that exists but cannot be read as a file, whoever runs the test.
  const QString ini = ws.Path("settings.ini");
  ASSERT_TRUE(QDir().mkpath(ini));
  const std::optional<QString> problem = ConfigProblem(ini);
  ASSERT_TRUE(problem.has_value());
  EXPECT_TRUE(problem->startsWith(QStringLiteral("无法读取设置文件 "))) << problem->toStdString();
}

}  // namespace
}  // namespace jxc::test
