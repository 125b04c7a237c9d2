#pragma once
// Where config.ini lives and the settings it may hold besides the login keys.
#include <QString>

namespace jxc {

// Path of config.ini: the one given with SetConfigPath (the --config option),
// else the JXC_CONFIG environment variable, else beside the executable.
QString ConfigPath();
void SetConfigPath(const QString& path);

// Connection and web settings. Every key is optional; a missing or empty key
// takes the built-in default shown in the comments.
struct AppConfig {
  QString backend;        // [database] backend = sqlite | odbc        (sqlite)
  QString sqliteFile;     // [database] sqlite_file, relative to config.ini's folder (jxc.sqlite)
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
