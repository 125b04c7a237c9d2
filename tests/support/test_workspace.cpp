/*
 * Keeps a per-test folder with a config.ini that the client is pointed at through SetConfigPath,
 * and gives helpers to build and query the embedded SQLite file directly. UsePostgres switches the
 * same config.ini to ODBC, pointing it at a private copy of the test server's database; the
 * destructor drops that copy. Each direct database access goes through WithSqlite or WithServer.
 * These open a uniquely named Qt connection for a single call and remove it afterwards, so the
 * helpers never share a connection with the client.
 */
#include "support/test_workspace.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include "db/schema.h"
#include "settings/ini_file.h"

namespace jxc::test {
namespace {

// Opens a private SQLite connection for the duration of one call.
template <typename F>
void WithSqlite(const QString& file, F&& body) {
  // A fresh uuid per call keeps the name from colliding with any other connection in Qt's
  // process-wide registry.
  const QString name = QStringLiteral("test-") + QUuid::createUuid().toString();
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(file);
    // ASSERT_TRUE returns from WithSqlite on failure, so body is not run; inside body lambdas,
    // ASSERT_* returns only from the lambda.
    ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
    body(db);
    db.close();
  }
  QSqlDatabase::removeDatabase(name);
}

// The PostgreSQL server of the test run (scripts/pg-test-server.sh).
struct PgServer {
  QString port, database, user, password;
  // Unset variables give empty strings; UsePostgres reads an empty port as "no server this run".
  static PgServer FromEnvironment() {
    return {qEnvironmentVariable("JXC_TEST_PG_PORT"), qEnvironmentVariable("JXC_TEST_PG_DB"),
            qEnvironmentVariable("JXC_TEST_PG_USER"), qEnvironmentVariable("JXC_TEST_PG_PASSWORD")};
  }
  // With port 5433, database d, user u and password p, this gives
  // "...PORT=5433;DATABASE=d;UID=u;PWD=p;".
  QString ConnectionString(const QString& db) const {
    return QStringLiteral("DRIVER={PostgreSQL Unicode};SERVER=127.0.0.1;PORT=%1;DATABASE=%2;UID=%3;PWD=%4;")
        .arg(port, db, user, password);
  }
};

// Opens a private ODBC connection to one database of the test server for the
// duration of one call; false (with a test failure) when it cannot connect.
template <typename F>
bool WithServer(const QString& database, F&& body) {
  const PgServer server = PgServer::FromEnvironment();
  const QString name = QStringLiteral("test-pg-") + QUuid::createUuid().toString();
  bool opened = false;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
    db.setDatabaseName(server.ConnectionString(database));
    // A 10-second login timeout bounds the wait when the server is not running.
    db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=10"));
    opened = db.open();
    if (opened) {
      body(db);
      db.close();
    } else {
      ADD_FAILURE() << "PostgreSQL test server: " << db.lastError().text().toStdString();
    }
  }
  QSqlDatabase::removeDatabase(name);
  return opened;
}

// Failure is reported with ADD_FAILURE, which does not abort, and returned as false so each caller
// decides whether to go on.
bool ServerRun(QSqlDatabase& db, const QString& sql) {
  QSqlQuery q(db);
  if (q.exec(sql)) return true;
  ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
  return false;
}

}  // namespace

TestWorkspace::TestWorkspace() {
  EXPECT_TRUE(dir_.isValid());
  SetConfigPath(ConfigFile());
  // SQLite is the default; UsePostgres later overwrites the same [database] keys.
  WriteIni(ConfigFile(), QStringLiteral("database"), QStringLiteral("backend"), QStringLiteral("sqlite"));
  WriteIni(ConfigFile(), QStringLiteral("database"), QStringLiteral("sqlite_file"), QStringLiteral("jxc.sqlite"));
  // Nothing in a test may reach the internet.
  WriteIni(ConfigFile(), QStringLiteral("web"), QStringLiteral("time_url"), QStringLiteral("http://127.0.0.1:9"));
}

TestWorkspace::~TestWorkspace() {
  SetConfigPath(QString());
  // pgDatabase_ is set only after CREATE DATABASE succeeded, so nothing is dropped for a workspace
  // that never got its copy.
  if (!pgDatabase_.isEmpty()) {
    // The client's connections of the test may still be open; FORCE ends them.
    WithServer(QStringLiteral("postgres"), [&](QSqlDatabase& db) {
      // This runs through the postgres database because PostgreSQL will not drop the database a
      // session is connected to.
      ServerRun(db, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(pgDatabase_));
    });
  }
}

QString TestWorkspace::Path(const QString& name) const { return QDir(dir_.path()).filePath(name); }
QString TestWorkspace::ConfigFile() const { return Path(QStringLiteral("config.ini")); }
QString TestWorkspace::SqliteFile() const { return Path(QStringLiteral("jxc.sqlite")); }
AppConfig TestWorkspace::Config() const { return AppConfig::Load(ConfigFile()); }

void TestWorkspace::CreateDemoDatabase() {
  // Any earlier file in this workspace is removed first, so the demo database is built from
  // scratch.
  QFile::remove(SqliteFile());
  QString error;
  ASSERT_TRUE(EnsureEmbeddedDatabase(SqliteFile(), &error)) << error.toStdString();
}

void TestWorkspace::CreateEmptyDatabase() {
  QFile::remove(SqliteFile());
  WithSqlite(SqliteFile(), [](QSqlDatabase& db) {
    QString error;
    ASSERT_TRUE(CreateSqliteSchema(db, &error)) << error.toStdString();
  });
}

void TestWorkspace::Exec(const QString& sql) {
  WithSqlite(SqliteFile(), [&](QSqlDatabase& db) {
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
  });
}

// Each value is converted with QVariant::toString, so a NULL comes back as an empty string.
QStringList TestWorkspace::Column(const QString& sql) {
  QStringList out;
  WithSqlite(SqliteFile(), [&](QSqlDatabase& db) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    while (q.next()) out << q.value(0).toString();
  });
  return out;
}

bool TestWorkspace::UsePostgres() {
  const PgServer server = PgServer::FromEnvironment();
  // With no server configured, this returns false before touching config.ini, so the workspace
  // stays on SQLite.
  if (server.port.isEmpty()) return false;
  if (pgDatabase_.isEmpty()) {
    // A copy of the database the server script loaded the schema into.
    const QString copy = QStringLiteral("jxc_ws_") + QUuid::createUuid().toString(QUuid::Id128);
    bool created = false;
    WithServer(QStringLiteral("postgres"), [&](QSqlDatabase& db) {
      created = ServerRun(db, QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(copy, server.database));
    });
    // On failure pgDatabase_ stays empty, so a later call tries to create the copy again.
    if (!created) return false;
    pgDatabase_ = copy;
  }
  bool emptied = false;
  WithServer(pgDatabase_, [&](QSqlDatabase& db) {
    // The truncation runs on every call, not only the first, so repeated calls each start with
    // empty tables.
    emptied = ServerRun(db, QStringLiteral("TRUNCATE tab_total, chu_ku, ru_ku, xiangmu_mc, user_tab, banben"));
  });
  if (!emptied) return false;

  // config.ini is rewritten only once the database exists and has been emptied; each earlier false
  // return leaves the SQLite settings in place.
  const QString ini = ConfigFile();
  const QString section = QStringLiteral("database");
  WriteIni(ini, section, QStringLiteral("backend"), QStringLiteral("odbc"));
  WriteIni(ini, section, QStringLiteral("driver"), QStringLiteral("PostgreSQL Unicode"));
  WriteIni(ini, section, QStringLiteral("server"), QStringLiteral("127.0.0.1"));
  WriteIni(ini, section, QStringLiteral("port"), server.port);
  WriteIni(ini, section, QStringLiteral("database"), pgDatabase_);
  WriteIni(ini, section, QStringLiteral("user"), server.user);
  WriteIni(ini, section, QStringLiteral("password"), server.password);
  return true;
}

void TestWorkspace::ServerExec(const QString& sql) {
  // ASSERT_FALSE returns from ServerExec, so no SQL runs before UsePostgres has succeeded.
  ASSERT_FALSE(pgDatabase_.isEmpty()) << "UsePostgres() first";
  WithServer(pgDatabase_, [&](QSqlDatabase& db) { ServerRun(db, sql); });
}

QStringList TestWorkspace::ServerColumn(const QString& sql) {
  QStringList out;
  // ASSERT_* cannot be used in a function that returns a value, so a non-fatal failure and an
  // empty list are used instead.
  if (pgDatabase_.isEmpty()) {
    ADD_FAILURE() << "UsePostgres() first";
    return out;
  }
  WithServer(pgDatabase_, [&](QSqlDatabase& db) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sql)) {
      ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
      return;
    }
    while (q.next()) out << q.value(0).toString();
  });
  return out;
}

std::unique_ptr<Workspace> TestWorkspace::SignIn(int operatorId, const QString& storeroom,
                                                 const QString& account) const {
  // The id rule, without a look into the rights table: tests of the table
  // sign in through LogIn or give a workspace of their own.
  auto workspace = std::make_unique<Workspace>(Config(), [](const Operator& a) { return RightsByIdRule(a.id); });
  // EXPECT rather than ASSERT, so the workspace is still returned and the test can go on with the
  // failure recorded.
  EXPECT_TRUE(workspace->Connect()) << workspace->ConnectionError().toStdString();
  Operator me;
  me.id = operatorId;
  me.name = account;
  me.storeroom = storeroom;
  // The operator is set only after Connect, so he exists only in memory and no login statement is
  // sent.
  workspace->SetOperator(me);
  return workspace;
}

}  // namespace jxc::test
