// config.ini: classic INI key by key, GBK on disk, reads trimmed and cut,
// writes in place, atomic and owner-only; the settings read from it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <vector>

#include "core/text_rules.h"
#include "settings/app_config.h"
#include "settings/ini_file.h"
#include "support/test_workspace.h"

namespace jxc {
namespace {

// Tests the reading and writing of INI files, where config.ini and the embedded database are
// found, and AppConfig defaults. IniTest writes raw bytes with Put, reads them back with Bytes,
// and goes through ReadIni/WriteIni via Read and Write, which take UTF-8 literals; since names and
// values are GBK on disk, expected bytes go through ToGbk. ConfigLocationTest points the XDG
// folders and JXC_CONFIG into a temporary folder. It clears the process-wide config path and
// installed data folder around each test and restores the environment afterwards, because these
// settings outlive a single test. AppConfigTest loads a workspace config file and checks defaults,
// overrides and clamping.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

class IniTest : public testing::Test {
 protected:
  // The workspace already holds its own config.ini, so these tests work on a separate settings.ini
  // beside it.
  QString File() const { return ws.Path(QStringLiteral("settings.ini")); }
  // ASSERT inside a void helper ends only the helper, so a failed Put lets the calling test go on.
  void Put(const QByteArray& bytes) {
    QFile f(File());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
  }
  QByteArray Bytes() const {
    QFile f(File());
    // A missing file reads as an empty byte array, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Converted to std::string so a failing EXPECT_EQ prints the text readably.
  std::string Read(const char* section, const char* key) const {
    return ReadIni(File(), U(section), U(key)).toStdString();
  }
  bool Write(const char* section, const char* key, const char* value) {
    return WriteIni(File(), U(section), U(key), U(value));
  }
  test::TestWorkspace ws;
};

// File bytes (GBK, as on disk) and what a read of (section, key) gives.
TEST_F(IniTest, ReadsByTheClassicRules) {
  // The shared file has CRLF lines, GBK names, a value padded with blanks and a check-box value
  // with a leading blank.
  const QByteArray user = ToGbk(U("[user]\r\n账号=张三\r\n密码= pw 1 \r\n[text]\r\n选择框1选择= 真\r\n"));
  struct Case {
    const char* name;
    QByteArray file;
    const char* section;
    const char* key;
    const char* value;
  };
  const Case cases[] = {
      {"GBK names and values, CRLF", user, "user", "账号", "张三"},
      {"value trimmed at both ends", user, "user", "密码", "pw 1"},
      {"leading blank of the check-box value", user, "text", "选择框1选择", "真"},
      {"missing key", user, "user", "nothing", ""},
      {"missing section", user, "other", "账号", ""},
      {"key of another section", user, "text", "账号", ""},
      {"LF line ends", ToGbk(U("[user]\n账号=lf\n")), "user", "账号", "lf"},
      {"no final newline", ToGbk(U("[user]\n账号=last")), "user", "账号", "last"},
      {"UTF-8 BOM before the first section", QByteArray("\xEF\xBB\xBF") + ToGbk(U("[user]\r\n账号=bom\r\n")), "user",
       "账号", "bom"},
      {"names match in any letter case", "[USER]\r\nAccount=x\r\n", "user", "ACCOUNT", "x"},
      {"blanks around names and '='", "  [ user ]  \r\n  name   =   v  \r\n", "user", "name", "v"},
      {"tabs trimmed too", "[s]\r\nk=\tv\t\r\n", "s", "k", "v"},
      {"'=' inside the value", "[s]\r\nk=a=b\r\n", "s", "k", "a=b"},
      {"first of two equal keys", "[s]\r\nk=1\r\nk=2\r\n", "s", "k", "1"},
      {"commented-out key", "[s]\r\n;k=1\r\n", "s", "k", ""},
      {"empty value", "[s]\r\nk=\r\n", "s", "k", ""},
      {"empty file", "", "s", "k", ""},
      {"mixed line ends", "[a]\r\nx=1\n[s]\rjunk\nk=2\r\n", "s", "k", "2"},
  };
  // Each case overwrites the same file, and SCOPED_TRACE names the case in any failure.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put(c.file);
    EXPECT_EQ(Read(c.section, c.key), c.value);
  }
}

TEST_F(IniTest, MissingOrUnreadableFileReadsEmpty) {
  EXPECT_EQ(ReadIni(ws.Path(QStringLiteral("absent.ini")), U("user"), U("账号")), QString());
  // A folder carrying the file's name reads as empty, like a missing file.
  ASSERT_TRUE(QDir(ws.Path(QString())).mkdir(QStringLiteral("folder.ini")));
  EXPECT_EQ(ReadIni(ws.Path(QStringLiteral("folder.ini")), U("user"), U("账号")), QString());
}

TEST_F(IniTest, LongValuesAreCutTo10239Bytes) {
  Put("[s]\r\nk=" + QByteArray(20000, 'a') + "\r\nnext=1\r\n");
  // 20000 bytes are cut to 10239; the next key is still found, so the rest of the long line is
  // skipped and does not become new lines.
  EXPECT_EQ(ReadIni(File(), U("s"), U("k")), QString(10239, QLatin1Char('a')));
  EXPECT_EQ(Read("s", "next"), "1");

  // Exactly at the limit nothing is cut.
  Put("[s]\r\nk=" + QByteArray(10239, 'b') + "\r\n");
  EXPECT_EQ(ReadIni(File(), U("s"), U("k")).size(), 10239);

  // The cut never leaves half of a double-byte character.
  Put("[s]\r\nk=" + QByteArray(10238, 'c') + ToGbk(U("中文")) + "\r\n");
  const QString cut = ReadIni(File(), U("s"), U("k"));
  EXPECT_EQ(cut, QString(10238, QLatin1Char('c')));
  EXPECT_LE(GbkLength(cut), 10239);

  // Blanks are removed before the cut.
  Put("[s]\r\nk=    " + QByteArray(10239, 'd') + "\r\n");
  EXPECT_EQ(ReadIni(File(), U("s"), U("k")), QString(10239, QLatin1Char('d')));
}

TEST_F(IniTest, BadInputNeverCrashes) {
  // 64 KiB of random bytes from a fixed seed, so every run sees the same junk.
  QByteArray junk(64 * 1024, '\0');
  QRandomGenerator rng(12345);
  for (char& c : junk) c = char(rng.bounded(256));
  struct Case {
    const char* name;
    QByteArray file;
    const char* value;  // of [user] 账号
  };
  const QByteArray tail = ToGbk(U("\n[user]\n账号=found\n"));
  const Case cases[] = {
      {"binary junk", junk, nullptr},
      {"binary junk, then the section", junk + tail, "found"},
      {"a 1 MB line first", QByteArray(1 << 20, 'x') + tail, "found"},
      {"a 1 MB line without newline", QByteArray(1 << 20, 'y'), ""},
      {"a 1 MB section name", "[" + QByteArray(1 << 20, 'z') + "]\nk=v" + tail, "found"},
      {"NUL bytes in the key line", ToGbk(U("[user]\n账号=a")) + QByteArray("\0b", 2) + "\n", nullptr},
      {"only a bracket", "[", ""},
      {"unclosed section", "[user\n账号=x\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put(c.file);
    const std::string got = Read("user", "账号");
    // A null expectation accepts whatever the read returns; only that it returns matters.
    if (c.value) {
      EXPECT_EQ(got, c.value);
    }
    // Writing into such a file works too and keeps the rest of it.
    ASSERT_TRUE(Write("text", "选择框1选择", " 真"));
    EXPECT_EQ(Read("text", "选择框1选择"), "真");
    // Whatever the file held stays as its leading bytes, so the new section is added after it.
    EXPECT_TRUE(Bytes().startsWith(c.file));
  }
}

TEST_F(IniTest, WritesCreateFileSectionAndKey) {
  ASSERT_TRUE(Write("user", "账号", "张三"));
  // Creating a file writes CRLF line ends.
  EXPECT_EQ(Bytes(), ToGbk(U("[user]\r\n账号=张三\r\n")));  // GBK on disk, names included
  ASSERT_TRUE(Write("user", "密码", "pw"));
  ASSERT_TRUE(Write("text", "选择框1选择", " 假"));
  // A new key goes after its section's last key, and a new section goes at the end.
  EXPECT_EQ(Bytes(), ToGbk(U("[user]\r\n账号=张三\r\n密码=pw\r\n[text]\r\n选择框1选择= 假\r\n")));
  EXPECT_EQ(Read("text", "选择框1选择"), "假");
  // Replaced in place; empty values are written as such.
  ASSERT_TRUE(Write("user", "账号", ""));
  // An empty value keeps the key as "账号=" instead of removing it.
  EXPECT_EQ(Bytes(), ToGbk(U("[user]\r\n账号=\r\n密码=pw\r\n[text]\r\n选择框1选择= 假\r\n")));
}

TEST_F(IniTest, WritesLeaveEverythingElseByteForByte) {
  struct Case {
    const char* name;
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    const char* after;
  };
  const Case cases[] = {
      {"replace in place, LF, comments and order kept", "; top\n[a]\nx = 1\n\n[user]\n; note\n账号=old\n密码=p\n",
       "user", "账号", "new", "; top\n[a]\nx = 1\n\n[user]\n; note\n账号=new\n密码=p\n"},
      {"case-insensitive match replaces the existing key", "[USER]\r\nACCOUNT=old\r\n", "user", "account", "new",
       "[USER]\r\naccount=new\r\n"},
      {"new key after the section's last line, before blank lines", "[user]\r\n账号=a\r\n\r\n[text]\r\nk=v\r\n", "user",
       "密码", "b", "[user]\r\n账号=a\r\n密码=b\r\n\r\n[text]\r\nk=v\r\n"},
      {"new key in a file without final newline", "[user]\n账号=a", "user", "密码", "b", "[user]\n账号=a\n密码=b\n"},
      {"new section appended, LF kept", "[a]\nx=1\n", "text", "k", "v", "[a]\nx=1\n[text]\nk=v\n"},
      {"new section after a missing final newline", "[a]\r\nx=1", "text", "k", "v", "[a]\r\nx=1\r\n[text]\r\nk=v\r\n"},
      {"UTF-8 BOM stays", "\xEF\xBB\xBF[user]\r\n账号=a\r\n", "user", "账号", "b", "\xEF\xBB\xBF[user]\r\n账号=b\r\n"},
      {"value with blanks written as given", "[text]\r\n", "text", "k", " 真 ", "[text]\r\nk= 真 \r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // GBK on disk: convert the UTF-8 of the table (a BOM is kept as bytes).
    const QByteArray bom("\xEF\xBB\xBF");
    // A BOM must stay as its three UTF-8 bytes, while only the text after it is converted to GBK.
    auto disk = [&](const char* text) {
      QByteArray raw(text);
      const bool hasBom = raw.startsWith(bom);
      return (hasBom ? bom : QByteArray()) + ToGbk(QString::fromUtf8(hasBom ? raw.mid(3) : raw));
    };
    // Further rules held by the table: a case-insensitive match rewrites the key with the name as
    // given but leaves the section header's case; an added line follows the file's own line ends,
    // CRLF or LF; and a missing final newline is added before the new line.
    Put(disk(c.before));
    ASSERT_TRUE(Write(c.section, c.key, c.value));
    EXPECT_EQ(Bytes(), disk(c.after));
  }
}

TEST_F(IniTest, NewFileIsOwnerOnlyAndExistingPermissionsStay) {
  ASSERT_TRUE(Write("user", "账号", "a"));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(File()).constData(), &st), 0);
  // A file the writer creates must end up readable and writable only by its owner.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  const QString shared = ws.Path(QStringLiteral("shared.ini"));
  {
    QFile f(shared);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[user]\r\n");
  }
  // The existing file is shared at 0640; since the write replaces the file with a new one, the new
  // one must take over this mode.
  ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0640), 0);
  ASSERT_TRUE(WriteIni(shared, U("user"), U("账号"), U("b")));
  ASSERT_EQ(::stat(QFile::encodeName(shared).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(IniTest, WriteReplacesTheFileWhole) {
  Put("[user]\r\n账号=a\r\n");
  struct stat before {
  }, after{};
  ASSERT_EQ(::stat(QFile::encodeName(File()).constData(), &before), 0);
  ASSERT_TRUE(Write("user", "账号", "b"));
  ASSERT_EQ(::stat(QFile::encodeName(File()).constData(), &after), 0);
  // A new file renamed over the old one (never rewritten in place), and no
  // temporary file left beside it.
  EXPECT_NE(before.st_ino, after.st_ino);
  const QStringList files = QDir(QFileInfo(File()).absolutePath()).entryList(QDir::Files | QDir::Hidden);
  // Only the workspace's config.ini and this settings.ini are listed; any leftover temporary would
  // appear here.
  EXPECT_EQ(files, (QStringList{QStringLiteral("config.ini"), QStringLiteral("settings.ini")}));
}

TEST_F(IniTest, WriteIntoAMissingFolderFailsAndCreatesNothing) {
  const QString file = ws.Path(QStringLiteral("no/such/folder/config.ini"));
  EXPECT_FALSE(WriteIni(file, U("user"), U("账号"), U("a")));
  // The writer does not create folders, so nothing below the workspace appears.
  EXPECT_FALSE(QFileInfo::exists(ws.Path(QStringLiteral("no"))));
}

// ---------------------------------------------------------------------------

// Where config.ini and the embedded database live: beside the executable for a
// copy run from its own folder, in the user's folders for an installed client
// (told by its data folder beside bin/), and wherever --config or JXC_CONFIG say.
class ConfigLocationTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "JXC_CONFIG"})
      saved.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
    // User folders resolve inside the temporary folder, so the test never touches the real home.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(Path("home/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(Path("home/data")));
    qunsetenv("JXC_CONFIG");
    // Clears any --config path left by an earlier test, since the setting is process-wide.
    SetConfigPath(QString());
    // Creates the data folder that the installed cases point to; a prefix whose data folder is
    // absent counts as portable.
    ASSERT_TRUE(QDir().mkpath(Path("prefix/share/cn.jxc.Client")));
  }
  void TearDown() override {
    for (const Saved& s : saved) s.wasSet ? qputenv(s.name, s.value) : qunsetenv(s.name);
    SetConfigPath(QString());
    SetInstalledDataFolder(QString());
  }
  QString Path(const char* name) const { return QDir(tmp.path()).filePath(QString::fromUtf8(name)); }
  // The installed data folder as the client names it: seen from its executable.
  QString FromExecutable(const char* name) const {
    return QDir(QCoreApplication::applicationDirPath()).relativeFilePath(Path(name));
  }
  QString UserFolder(const char* kind) const {
    // The user folder is the XDG-style base plus the application name, e.g. home/config/<app>.
    return Path(kind) + QLatin1Char('/') + QCoreApplication::applicationName();
  }

  struct Saved {
    const char* name;
    QByteArray value;
    bool wasSet;
  };
  std::vector<Saved> saved;
  QTemporaryDir tmp;
};

TEST_F(ConfigLocationTest, PortableInstalledAndExplicitSettings) {
  const QString exeDir = QCoreApplication::applicationDirPath();
  const QString beside = QDir(exeDir).filePath(QStringLiteral("config.ini"));
  struct Case {
    const char* name;
    const char* installedFolder;  // "" = none; relative to the temporary folder
    const char* option;           // --config
    const char* env;              // JXC_CONFIG
    QString config;               // expected config.ini
    QString database;             // expected default embedded database
  };
  // An installed client keeps config.ini and the database in separate user folders. An explicit
  // config path, from --config before JXC_CONFIG, puts the database beside that file instead.
  const QString userConfig = UserFolder("home/config") + QStringLiteral("/config.ini");
  const QString userDatabase = UserFolder("home/data") + QStringLiteral("/jxc.sqlite");
  const Case cases[] = {
      {"run from the build folder", "", "", "", beside, QDir(exeDir).filePath(QStringLiteral("jxc.sqlite"))},
      {"a copy whose prefix has no data folder", "prefix/share/missing", "", "", beside,
       QDir(exeDir).filePath(QStringLiteral("jxc.sqlite"))},
      {"installed", "prefix/share/cn.jxc.Client", "", "", userConfig, userDatabase},
      {"installed, JXC_CONFIG", "prefix/share/cn.jxc.Client", "", "env/config.ini", Path("env/config.ini"),
       Path("env/jxc.sqlite")},
      {"installed, --config beats JXC_CONFIG", "prefix/share/cn.jxc.Client", "opt/config.ini", "env/config.ini",
       Path("opt/config.ini"), Path("opt/jxc.sqlite")},
      {"portable, JXC_CONFIG", "", "", "env/config.ini", Path("env/config.ini"), Path("env/jxc.sqlite")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty string in the table means no installed data folder; only its first character is
    // tested.
    SetInstalledDataFolder(*c.installedFolder ? FromExecutable(c.installedFolder) : QString());
    SetConfigPath(*c.option ? Path(c.option) : QString());
    if (*c.env)
      qputenv("JXC_CONFIG", QFile::encodeName(Path(c.env)));
    else
      qunsetenv("JXC_CONFIG");
    // absoluteFilePath makes the result comparable whether ConfigPath returns a relative or an
    // absolute path.
    EXPECT_EQ(QFileInfo(ConfigPath()).absoluteFilePath(), c.config);
    EXPECT_EQ(AppConfig::Load().SqlitePath(), c.database);
  }
  // Finding the places creates nothing.
  EXPECT_FALSE(QFileInfo::exists(Path("home")));
}

TEST_F(ConfigLocationTest, InstalledSqliteFileIsTakenInTheDataFolder) {
  SetInstalledDataFolder(FromExecutable("prefix/share/cn.jxc.Client"));
  ASSERT_TRUE(RunsInstalled());
  // WriteIni does not create folders, so the user config folder is made first.
  ASSERT_TRUE(QDir().mkpath(UserFolder("home/config")));
  const QString ini = ConfigPath();
  ASSERT_TRUE(WriteIni(ini, U("database"), U("sqlite_file"), U("books/shop.sqlite")));
  // When installed, a relative sqlite_file is resolved against the user data folder; an absolute
  // one is taken as it stands.
  EXPECT_EQ(AppConfig::Load().SqlitePath(), UserFolder("home/data") + QStringLiteral("/books/shop.sqlite"));
  ASSERT_TRUE(WriteIni(ini, U("database"), U("sqlite_file"), Path("elsewhere/shop.sqlite")));
  EXPECT_EQ(AppConfig::Load().SqlitePath(), Path("elsewhere/shop.sqlite"));
}

TEST(AppConfigTest, DefaultsAndSettings) {
  test::TestWorkspace ws;
  const QString ini = QStringLiteral("[database]\r\nbackend=sqlite\r\n");
  {
    QFile f(ws.ConfigFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The content is ASCII only, so Latin-1 bytes match the GBK encoding.
    f.write(ini.toLatin1());
  }
  AppConfig c = AppConfig::Load(ws.ConfigFile());
  EXPECT_TRUE(c.UsesSqlite());
  EXPECT_EQ(c.odbcDriver, U("SQL Server"));
  EXPECT_EQ(c.server, U("127.0.0.1"));
  EXPECT_EQ(c.database, U("jxc"));
  EXPECT_EQ(c.user, U("sa1"));
  EXPECT_EQ(c.password, U("Wm270418@"));
  // The default login timeout lies between 5 and 10 seconds.
  EXPECT_GE(c.loginTimeoutSec, 5);
  EXPECT_LE(c.loginTimeoutSec, 10);
  // The embedded file lives beside config.ini unless the setting says otherwise.
  EXPECT_EQ(c.SqlitePath(), QFileInfo(ws.Path(QStringLiteral("jxc.sqlite"))).absoluteFilePath());

  // Section and key names are written in different case from the defaults, so the settings must
  // still be matched.
  const QString section = QStringLiteral("DATABASE");  // names match in any case
  WriteIni(ws.ConfigFile(), section, QStringLiteral("Backend"), QStringLiteral("ODBC"));
  WriteIni(ws.ConfigFile(), section, QStringLiteral("sqlite_file"), QStringLiteral("data/x.sqlite"));
  // The padded server value is trimmed on read.
  WriteIni(ws.ConfigFile(), section, QStringLiteral("server"), QStringLiteral("  10.0.0.5  "));
  // 999 is out of range, and the loaded timeout is held at 60 or below.
  WriteIni(ws.ConfigFile(), section, QStringLiteral("login_timeout"), QStringLiteral("999"));
  c = AppConfig::Load(ws.ConfigFile());
  EXPECT_FALSE(c.UsesSqlite());
  EXPECT_EQ(c.server, U("10.0.0.5"));
  EXPECT_LE(c.loginTimeoutSec, 60);
  // A relative sqlite_file is taken relative to config.ini's folder.
  EXPECT_EQ(c.SqlitePath(), QFileInfo(ws.Path(QStringLiteral("data/x.sqlite"))).absoluteFilePath());
  // An empty value keeps the default.
  WriteIni(ws.ConfigFile(), section, QStringLiteral("server"), QString());
  EXPECT_EQ(AppConfig::Load(ws.ConfigFile()).server, U("127.0.0.1"));
}

}  // namespace
}  // namespace jxc
