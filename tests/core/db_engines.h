#pragma once
// Runs a database test on the embedded SQLite file and on the PostgreSQL server
// of the test run (through ODBC, driver "PostgreSQL Unicode"). The server
// variant is skipped only when the run provides no server (JXC_TEST_PG_PORT).
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <memory>
#include <string>

#include "db/db_access.h"
#include "support/test_workspace.h"

namespace jxc::test {

enum class Engine { Sqlite, Postgres };

inline std::string EngineName(const testing::TestParamInfo<Engine>& info) {
  return info.param == Engine::Sqlite ? "Sqlite" : "Postgres";
}

class EngineTest : public testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    if (GetParam() == Engine::Postgres) {
      if (!ws.UsePostgres()) {
        if (!HasFailure()) GTEST_SKIP() << "no PostgreSQL server for this run (JXC_TEST_PG_PORT unset)";
        return;
      }
    } else {
      ws.CreateEmptyDatabase();
    }
  }

  bool OnPostgres() const { return GetParam() == Engine::Postgres; }

  // SQL outside the client, on whichever engine the test runs.
  void Exec(const QString& sql) { OnPostgres() ? ws.ServerExec(sql) : ws.Exec(sql); }
  QStringList Column(const QString& sql) { return OnPostgres() ? ws.ServerColumn(sql) : ws.Column(sql); }

  // A connection of the client, opened from config.ini, with `rs` bound to it.
  void Connect() {
    conn = std::make_unique<DbConnection>(ws.Config());
    ASSERT_TRUE(conn->ConnectDefault()) << conn->LastError().toStdString();
    ASSERT_TRUE(rs.AttachConnection(*conn));
  }

  // Declared first: destroyed last, after the client's connections are closed.
  TestWorkspace ws;
  std::unique_ptr<DbConnection> conn;
  RecordSet rs;
};

#define JXC_ON_BOTH_ENGINES(Fixture)                                                                    \
  INSTANTIATE_TEST_SUITE_P(Engines, Fixture,                                                            \
                           testing::Values(::jxc::test::Engine::Sqlite, ::jxc::test::Engine::Postgres), \
                           ::jxc::test::EngineName)

}  // namespace jxc::test
