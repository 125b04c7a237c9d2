/*
 * Decides where config.ini and the embedded database live, then loads the connection and web
 * settings over built-in defaults. Two function-local statics hold the --config override and the
 * installed-data folder. Both must be set before ConfigPath, DatabaseFolder or Load are called, or
 * those calls ignore them. ConfigPath chooses the file by precedence, and DatabaseFolder anchors a
 * relative sqlite_file. Load reads the file once and takes only its non-empty keys.
 */
#include "settings/app_config.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "core/text_rules.h"
#include "settings/ini_file.h"

namespace jxc {
namespace {
QString& OverridePath() {
  static QString path;
  return path;
}
QString& InstalledDataFolder() {
  static QString folder;
  return folder;
}
QString ExecutableFolder() {
  // applicationDirPath needs an application object; without one, the working directory is used.
  return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
}
QString UserConfigFile() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
      .filePath(QStringLiteral("config.ini"));
}
}  // namespace

void SetInstalledDataFolder(const QString& folder) { InstalledDataFolder() = folder; }

bool RunsInstalled() {
  const QString& folder = InstalledDataFolder();
  // The folder resolves against the executable's folder, e.g. "../share/x" beside /opt/p/bin gives
  // /opt/p/bin/../share/x, and only an existing directory counts.
  return !folder.isEmpty() && QFileInfo(QDir(ExecutableFolder()).filePath(folder)).isDir();
}

void SetConfigPath(const QString& path) { OverridePath() = path; }

QString ConfigPath() {
  if (!OverridePath().isEmpty()) return OverridePath();
  const QString env = qEnvironmentVariable("JXC_CONFIG");
  if (!env.isEmpty()) return env;
  if (RunsInstalled()) return UserConfigFile();
  return QDir(ExecutableFolder()).filePath(QStringLiteral("config.ini"));
}

QString DatabaseFolder(const QString& configFile) {
  const QFileInfo config(configFile);
  // Only the installed client's own per-user config.ini maps to the data folder; a file given with
  // --config or JXC_CONFIG keeps its database beside it.
  if (RunsInstalled() && config.absoluteFilePath() == QFileInfo(UserConfigFile()).absoluteFilePath())
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  return config.absolutePath();
}

AppConfig AppConfig::Defaults() {
  AppConfig c;
  c.backend = QStringLiteral("sqlite");
  c.sqliteFile = QStringLiteral("jxc.sqlite");
  c.odbcDriver = QStringLiteral("SQL Server");
  c.server = QStringLiteral("127.0.0.1");
  c.database = QStringLiteral("jxc");
  c.user = QStringLiteral("sa1");
  c.password = QStringLiteral("Wm270418@");
  c.loginTimeoutSec = 8;
  c.timeServerUrl = QStringLiteral("http://www.baidu.com");
  c.downloadUrl = QStringLiteral("http://127.0.0.1/login.jsp");
  return c;
}

AppConfig AppConfig::Load(const QString& configFile) {
  const QString file = configFile.isEmpty() ? ConfigPath() : configFile;
  AppConfig c = Defaults();
  const QDir databaseFolder(DatabaseFolder(file));
  // The default file is made absolute first, so a sqlite_file read below can be compared against
  // it.
  c.sqliteFile = databaseFolder.filePath(c.sqliteFile);
  // One reading of the file for every key.
  QByteArray contents;
  // A missing or unreadable file leaves contents empty, so every field keeps its default.
  if (QFile f(file); f.open(QIODevice::ReadOnly)) contents = f.readAll();
  auto take = [&](const char* section, const char* key, QString& field) {
    const QString v = ReadIniValue(contents, QString::fromLatin1(section), QString::fromLatin1(key));
    if (!v.isEmpty()) field = v;
  };
  take("database", "backend", c.backend);
  QString sqlite;
  take("database", "sqlite_file", sqlite);
  if (!sqlite.isEmpty()) {
    const QString defaultFile = QDir::cleanPath(QFileInfo(c.sqliteFile).absoluteFilePath());
    c.sqliteFile = databaseFolder.filePath(sqlite);
    // "./jxc.sqlite" cleans to the default path and stays creatable, while "other.sqlite" must
    // already exist; with no key, the struct's true is kept.
    c.createSqliteFile = QDir::cleanPath(QFileInfo(c.sqliteFile).absoluteFilePath()) == defaultFile;
  }
  take("database", "driver", c.odbcDriver);
  take("database", "server", c.server);
  take("database", "port", c.port);
  take("database", "database", c.database);
  take("database", "user", c.user);
  take("database", "password", c.password);
  QString timeout;
  take("database", "login_timeout", timeout);
  // The parsed number is clamped to 1–60 seconds: a parsed 120 gives 60 and a parsed 0 gives 1.
  if (!timeout.isEmpty()) c.loginTimeoutSec = qBound(1, TextToInt(timeout), 60);
  take("web", "time_url", c.timeServerUrl);
  take("web", "download_url", c.downloadUrl);
  return c;
}

// After Load the path is already absolute; a relative one, as left by Defaults(), resolves against
// the working directory.
QString AppConfig::SqlitePath() const { return QFileInfo(sqliteFile).absoluteFilePath(); }

}  // namespace jxc
