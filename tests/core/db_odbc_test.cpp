// The ODBC backend: the connection string the client builds and the login
// time-out through FreeTDS (driver "SQL Server").
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "db/db_access.h"
#include "settings/ini_file.h"
#include "support/statement_recorder.h"
#include "support/test_workspace.h"

namespace jxc::test {
namespace {

// A TCP socket on 127.0.0.1. Listening, it completes connections in the
// kernel but never answers: a server that hangs.
class LocalPort {
 public:
  explicit LocalPort(bool listening) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    if (listening) {
      ::listen(fd_, 16);
    } else {
      ::close(fd_);  // the port is free again: nothing listens there
      fd_ = -1;
    }
  }
  ~LocalPort() {
    if (fd_ >= 0) ::close(fd_);
  }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// Ends the process with a message when a call that must return in time does
// not: a hanging driver would otherwise hold the whole test run.
class Watchdog {
 public:
  Watchdog(int seconds, const char* what)
      : thread_([this, seconds, what] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!cv_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) {
            std::fprintf(stderr, "FAILED: %s did not return within %d s\n", what, seconds);
            std::fflush(stderr);
            std::_Exit(1);
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    cv_.notify_one();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool done_ = false;
  std::thread thread_;
};

bool SqlServerDriverRegistered() {
  QString dir = qEnvironmentVariable("ODBCSYSINI");
  if (dir.isEmpty()) dir = QStringLiteral("/etc");
  QFile f(QDir(dir).filePath(QStringLiteral("odbcinst.ini")));
  return f.open(QIODevice::ReadOnly) && f.readAll().contains("[SQL Server]");
}

class DbOdbcTest : public testing::Test {
 protected:
  void UseOdbc(int loginTimeout) {
    WriteIni(ws.ConfigFile(), QStringLiteral("database"), QStringLiteral("backend"), QStringLiteral("odbc"));
    WriteIni(ws.ConfigFile(), QStringLiteral("database"), QStringLiteral("login_timeout"),
             QString::number(loginTimeout));
  }
  TestWorkspace ws;
};

TEST_F(DbOdbcTest, ConnectionStringIsAssembledFromTheFourValues) {
  UseOdbc(2);
  DbConnection conn(ws.Config());
  // Nothing of the client's may answer here; the text is built either way.
  conn.ConnectSqlServer(QStringLiteral("127.0.0.1"), QStringLiteral("jxc"), QStringLiteral("sa1"),
                        QStringLiteral("Wm270418@"));
  EXPECT_EQ(conn.ConnectionString().toStdString(),
            "DRIVER=SQL Server;SERVER=127.0.0.1;UID=sa1;PWD=Wm270418@;DATABASE=jxc;");

  // The built-in defaults are the same four values.
  DbConnection defaults(ws.Config());
  defaults.ConnectDefault();
  EXPECT_EQ(defaults.ConnectionString(), conn.ConnectionString());
}

TEST_F(DbOdbcTest, DriverAndPortComeFromTheSettings) {
  UseOdbc(2);
  WriteIni(ws.ConfigFile(), QStringLiteral("database"), QStringLiteral("driver"), QStringLiteral("FreeTDS"));
  WriteIni(ws.ConfigFile(), QStringLiteral("database"), QStringLiteral("port"), QStringLiteral("1"));
  WriteIni(ws.ConfigFile(), QStringLiteral("database"), QStringLiteral("server"), QStringLiteral("10.1.2.3"));
  DbConnection conn(ws.Config());
  conn.ConnectDefault();
  EXPECT_EQ(conn.ConnectionString().toStdString(),
            "DRIVER=FreeTDS;SERVER=10.1.2.3;UID=sa1;PWD=Wm270418@;DATABASE=jxc;PORT=1;");
}

// Values from config.ini holding ';', '{' or '}' are braced with '}' doubled,
// so none can end early or add an attribute of its own; plain ones stay bare.
TEST_F(DbOdbcTest, ValuesHoldingSeparatorsOrBracesAreBraced) {
  UseOdbc(1);
  struct Case {
    const char* key;
    const char* value;
    const char* expected;
  } cases[] = {
      {"password", "pa;ss", "DRIVER=SQL Server;SERVER=127.0.0.1;UID=sa1;PWD={pa;ss};DATABASE=jxc;"},
      {"password", "a}b{c", "DRIVER=SQL Server;SERVER=127.0.0.1;UID=sa1;PWD={a}}b{c};DATABASE=jxc;"},
      {"password", "x;DATABASE=master",
       "DRIVER=SQL Server;SERVER=127.0.0.1;UID=sa1;PWD={x;DATABASE=master};DATABASE=jxc;"},
      {"password", "{}", "DRIVER=SQL Server;SERVER=127.0.0.1;UID=sa1;PWD={{}}};DATABASE=jxc;"},
      {"user", "sa;1", "DRIVER=SQL Server;SERVER=127.0.0.1;UID={sa;1};PWD=Wm270418@;DATABASE=jxc;"},
      {"server", "10.0.0.5;x", "DRIVER=SQL Server;SERVER={10.0.0.5;x};UID=sa1;PWD=Wm270418@;DATABASE=jxc;"},
      {"database", "jxc}", "DRIVER=SQL Server;SERVER=127.0.0.1;UID=sa1;PWD=Wm270418@;DATABASE={jxc}}};"},
      {"driver", "Free;TDS", "DRIVER={Free;TDS};SERVER=127.0.0.1;UID=sa1;PWD=Wm270418@;DATABASE=jxc;"},
      // A driver name written in braces, as on Windows, is already quoted.
      {"driver", "{SQL Server}", "DRIVER={SQL Server};SERVER=127.0.0.1;UID=sa1;PWD=Wm270418@;DATABASE=jxc;"},
      {"port", "1;x", "DRIVER=SQL Server;SERVER=127.0.0.1;UID=sa1;PWD=Wm270418@;DATABASE=jxc;PORT={1;x};"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const QString key = QString::fromUtf8(c.key);
    WriteIni(ws.ConfigFile(), QStringLiteral("database"), key, QString::fromUtf8(c.value));
    DbConnection conn(ws.Config());
    // Nothing of the client's answers here; the text is built either way.
    conn.ConnectDefault();
    EXPECT_EQ(conn.ConnectionString().toStdString(), c.expected);
    WriteIni(ws.ConfigFile(), QStringLiteral("database"), key, QString());  // the default again
  }
}

// Nothing listens, or a server accepts the connection and never answers: the
// attempt gives up within the login time-out and the client reports false.
TEST_F(DbOdbcTest, UnreachableSqlServerFailsWithinTheLoginTimeout) {
  if (!SqlServerDriverRegistered()) GTEST_SKIP() << "ODBC driver \"SQL Server\" (FreeTDS) not registered";
  const int timeout = 3;
  for (bool listening : {false, true}) {
    SCOPED_TRACE(listening ? "silent server" : "nothing listening");
    LocalPort port(listening);
    UseOdbc(timeout);
    WriteIni(ws.ConfigFile(), QStringLiteral("database"), QStringLiteral("port"), QString::number(port.port()));
    DbConnection conn(ws.Config());
    StatementRecorder recorder;
    QElapsedTimer clock;
    clock.start();
    {
      Watchdog watchdog(timeout + 30, "connecting to a server that does not answer");
      EXPECT_FALSE(conn.ConnectDefault());
    }
    const qint64 elapsed = clock.elapsed();
    EXPECT_LT(elapsed, (timeout + 3) * 1000) << "took " << elapsed << " ms";
    EXPECT_FALSE(conn.IsOpen());
    // FreeTDS itself answered (not the driver manager with "driver not found").
    EXPECT_FALSE(conn.LastError().contains(QStringLiteral("Data source name not found")))
        << conn.LastError().toStdString();

    // With no connection every statement fails and reads as no result.
    RecordSet rs;
    ASSERT_TRUE(rs.AttachConnection(conn));
    EXPECT_FALSE(rs.OpenStatement(QStringLiteral("select * from user_tab")));
    EXPECT_EQ(rs.RecordCount(), -1);
    QString value = QStringLiteral("x");
    EXPECT_FALSE(rs.ReadText(QStringLiteral("username"), value));
    EXPECT_TRUE(value.isEmpty());
    EXPECT_EQ(recorder.failed, QStringList{QStringLiteral("select * from user_tab")});
  }
}

}  // namespace
}  // namespace jxc::test
