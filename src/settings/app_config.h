#pragma once
// Where config.ini lives and the settings it may hold besides the login keys.
#include <QString>

namespace jxc {

// Where the settings live. A copy run from a folder of its own (the build
// folder, a portable copy) keeps config.ini beside its executable and the
// embedded database beside config.ini. An installed client keeps config.ini
// in the user's configuration folder and the embedded database in the user's
// data folder (QStandardPaths::AppConfigLocation and AppDataLocation), so it
// never writes into the install prefix, whoever runs it.

// The client counts as installed when `folder`, given relative to the
// executable's folder (the prefix's data folder of this program, as in
// "../share/<id>"), exists. Empty, the default: never installed.
void SetInstalledDataFolder(const QString& folder);
bool RunsInstalled();

// Path of config.ini: the one given with SetConfigPath (the --config option),
// else the JXC_CONFIG environment variable, else the user's configuration
// folder for an installed client, else beside the executable.
QString ConfigPath();
void SetConfigPath(const QString& path);

// Folder of the default embedded database and of a relative sqlite_file read
// from `configFile`: the user's data folder when that is an installed client's
// own config.ini, else configFile's folder.
QString DatabaseFolder(const QString& configFile);

// Connection and web settings. Every key is optional; a missing or empty key
// takes the built-in default shown in the comments.
struct AppConfig {
  QString backend;     // [database] backend = sqlite | odbc        (sqlite)
  QString sqliteFile;  // [database] sqlite_file, relative to DatabaseFolder() (jxc.sqlite)
  // Only the default file in the default place is created (with the demo
  // data) when it is missing; a file the settings name must exist, so that a
  // mistyped or unreachable path is reported instead of becoming a new,
  // empty demo database.
  bool createSqliteFile = true;
  QString odbcDriver;     // [database] driver                          (SQL Server)
  QString server;         // [database] server                          (127.0.0.1)
  QString port;           // [database] port: appended as "PORT=n;" when set
  QString database;       // [database] database                        (jxc)
  QString user;           // [database] user                            (sa1)
  QString password;       // [database] password                        (Wm270418@)
  int loginTimeoutSec;    // [database] login_timeout                   (8)
  QString timeServerUrl;  // [web] time_url                              (http://www.baidu.com)
  QString downloadUrl;    // [web] download_url                          (http://127.0.0.1/login.jsp)

  bool UsesSqlite() const { return backend.compare(QStringLiteral("odbc"), Qt::CaseInsensitive) != 0; }
  // Absolute path of the embedded database file.
  QString SqlitePath() const;

  static AppConfig Defaults();
  // Reads config.ini (ConfigPath() unless given).
  static AppConfig Load(const QString& configFile = QString());
};

}  // namespace jxc
