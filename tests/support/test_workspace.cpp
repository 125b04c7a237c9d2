#include "support/test_workspace.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <gtest/gtest.h>

#include "app/ini_file.h"
#include "db/schema.h"

namespace jxc::test {
namespace {

// Opens a private SQLite connection for the duration of one call.
template <typename F>
void WithSqlite(const QString& file, F&& body) {
  const QString name = QStringLiteral("test-") + QUuid::createUuid().toString();
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(file);
    ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
    body(db);
    db.close();
  }
  QSqlDatabase::removeDatabase(name);
}

}  // namespace

TestWorkspace::TestWorkspace() {
  EXPECT_TRUE(dir_.isValid());
  SetConfigPath(ConfigFile());
  WriteIni(ConfigFile(), QStringLiteral("database"), QStringLiteral("backend"), QStringLiteral("sqlite"));
  WriteIni(ConfigFile(), QStringLiteral("database"), QStringLiteral("sqlite_file"), QStringLiteral("jxc.sqlite"));
  // Nothing in a test may reach the internet.
  WriteIni(ConfigFile(), QStringLiteral("web"), QStringLiteral("time_url"), QStringLiteral("http://127.0.0.1:9"));
}

TestWorkspace::~TestWorkspace() { SetConfigPath(QString()); }

QString TestWorkspace::Path(const QString& name) const { return QDir(dir_.path()).filePath(name); }
QString TestWorkspace::ConfigFile() const { return Path(QStringLiteral("config.ini")); }
QString TestWorkspace::SqliteFile() const { return Path(QStringLiteral("jxc.sqlite")); }
AppConfig TestWorkspace::Config() const { return AppConfig::Load(ConfigFile()); }

void TestWorkspace::CreateDemoDatabase() {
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

}  // namespace jxc::test
