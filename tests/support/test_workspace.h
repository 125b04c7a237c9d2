#pragma once
// A throw-away folder with its own config.ini (made current for the test) and,
// on request, an embedded database.
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "ledger/workspace.h"
#include "settings/app_config.h"

namespace jxc::test {

class TestWorkspace {
 public:
  TestWorkspace();
  ~TestWorkspace();

  QString Path(const QString& name) const;  // file inside the folder
  QString ConfigFile() const;               // its config.ini, made current
  QString SqliteFile() const;               // the embedded database file
  AppConfig Config() const;                 // the settings as the client reads them

  // The client's workspace on these settings, connected, with the operator
  // signed in as the login would leave him (no password asked): rights by
  // the account id, his own storeroom, his user name.
  std::unique_ptr<Workspace> SignIn(int operatorId, const QString& storeroom,
                                    const QString& account = QStringLiteral("op")) const;

  // Creates the embedded database with the demo data.
  void CreateDemoDatabase();
  // Creates the embedded database with the tables only.
  void CreateEmptyDatabase();
  // Runs SQL on the embedded database outside the client (fixtures, checks).
  void Exec(const QString& sql);
  // First column of every row of a query on the embedded database, as text.
  QStringList Column(const QString& sql);

  // When the test run provides a PostgreSQL server (JXC_TEST_PG_PORT), points
  // config.ini at it through ODBC and empties its tables; false otherwise.
  // Each workspace gets its own copy of the server's database (dropped again
  // at the end), so tests running at the same time never share rows.
  bool UsePostgres();
  // After UsePostgres: SQL on that server database outside the client, and
  // the first column of every row of a query there, as text.
  void ServerExec(const QString& sql);
  QStringList ServerColumn(const QString& sql);

 private:
  QTemporaryDir dir_;
  QString pgDatabase_;  // the workspace's own database on the server, "" when none
};

}  // namespace jxc::test
