// DbConnection: opening the embedded file or a server, statements without
// rows, transactions, reopening a connection that broke.
#include <sqlite3.h>

#include <QAtomicInt>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <ctime>

#include "db/db_access.h"
#include "db/db_access_internal.h"
#include "db/planner_statistics.h"
#include "db/schema.h"
#include "db/sqlite_locks.h"

namespace jxc {

using db_internal::ExecQt;
using db_internal::IsConnectionError;
using db_internal::Observers;
using db_internal::OdbcConnectionDead;
using db_internal::ServerErrorText;
using db_internal::SqliteErrorText;

namespace {

QAtomicInt g_connectionCounter;

// Seconds since boot, suspend included: a connection idle over a night's
// suspend is checked like one idle for as long while awake.
qint64 BootClockMs() {
  timespec ts{};
  clock_gettime(CLOCK_BOOTTIME, &ts);
  return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

sqlite3* SqliteHandleOf(const QSqlDatabase& db) {
  const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
  if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0) return *static_cast<sqlite3* const*>(h.data());
  return nullptr;
}

// The connection's busy time-out: several clients may share the file, so a
// statement waits for a lock instead of failing at once.
constexpr int kSqliteBusyTimeoutMs = 5000;

// SQLite's own upkeep (PRAGMA optimize: on this release only the tables the
// connection used, on later ones every table) and then the check of every
// table's statistics, which also covers a file another program filled. The
// optimize's sample gets the storeroom figures wrong; the check sets them.
// Neither waits for a lock.
void KeepStatistics(sqlite3* handle) {
  sqlite3_busy_timeout(handle, 0);
  sqlite3_exec(handle, "PRAGMA analysis_limit=1000; PRAGMA optimize=0x10002;", nullptr, nullptr, nullptr);
  KeepPlannerStatistics(handle);
  sqlite3_busy_timeout(handle, kSqliteBusyTimeoutMs);
}

}  // namespace

struct DbConnection::Impl {
  AppConfig config;
  QString name;
  QString connectionString;
  Dialect::Kind kind = Dialect::Kind::Sqlite;
  bool open = false;
  // Opened by a ConnectSqlServer and not closed on purpose since: a statement
  // finding the connection broken or not open reopens it, however many
  // earlier attempts failed while the server was away.
  bool wanted = false;
  bool broken = false;
  bool inTransaction = false;
  QString lastError;
  // The four values of the last ConnectSqlServer, for reopening a broken connection.
  QString server, database, user, password;
  // When the server last answered (boot clock, ms), and the idle time after
  // which the next statement checks the connection first.
  qint64 lastAnswerMs = 0;
  qint64 idleProbeMs = 30000;
  bool unreportedRowCounts = false;
  // KnownFact: cleared by every open.
  QHash<QString, bool> facts;

  bool IdleTooLong() const { return BootClockMs() - lastAnswerMs >= idleProbeMs; }

  // Kept prepared statements of the embedded engine, by text (see
  // TakeSqliteStatement). Bounded: a full store is emptied and refills.
  QHash<QByteArray, sqlite3_stmt*> statements;
  static constexpr int kKeptStatements = 64;
  void FinalizeStatements() {
    for (sqlite3_stmt* s : std::as_const(statements)) sqlite3_finalize(s);
    statements.clear();
  }

  QSqlDatabase Db() const { return QSqlDatabase::database(name, false); }
  void CloseHandle();
};

void DbConnection::Impl::CloseHandle() {
  FinalizeStatements();
  if (!open) return;
  QSqlDatabase db = Db();
  if (inTransaction) db.rollback();
  if (kind == Dialect::Kind::Sqlite && !broken) {
    // Keeps the planner's statistics current as the ledgers grow (no waiting:
    // when another client writes, the next open or close does it).
    if (sqlite3* handle = SqliteHandleOf(db)) KeepStatistics(handle);
  }
  db.close();
  open = false;
  inTransaction = false;
  broken = false;
}

namespace {

bool SqliteExec(sqlite3* db, const char* sql, QString* error) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  *error = SqliteErrorText(db);
  return false;
}

}  // namespace

sqlite3* DbConnection::SqliteHandle() const {
  if (!d->open || d->kind != Dialect::Kind::Sqlite) return nullptr;
  QSqlDatabase db = d->Db();
  const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
  if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0) return *static_cast<sqlite3* const*>(h.data());
  return nullptr;
}

sqlite3_stmt* DbConnection::TakeSqliteStatement(const QByteArray& text) { return d->statements.take(text); }

void DbConnection::KeepSqliteStatement(const QByteArray& text, sqlite3_stmt* statement) {
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  if (!d->open || d->statements.contains(text)) {
    sqlite3_finalize(statement);
    return;
  }
  if (d->statements.size() >= Impl::kKeptStatements) d->FinalizeStatements();
  d->statements.insert(text, statement);
}

void DbConnection::MarkBroken() { d->broken = true; }
std::optional<bool> DbConnection::KnownFact(const QString& fact) const {
  const auto it = d->facts.constFind(fact);
  if (it == d->facts.constEnd()) return std::nullopt;
  return *it;
}
void DbConnection::SetKnownFact(const QString& fact, bool value) { d->facts.insert(fact, value); }
void DbConnection::SetIdleProbeAfter(std::chrono::milliseconds idle) { d->idleProbeMs = idle.count(); }
void DbConnection::SimulateUnreportedRowCounts(bool on) { d->unreportedRowCounts = on; }
bool DbConnection::RowCountsUnreported() const { return d->unreportedRowCounts; }

DbConnection::DbConnection(AppConfig config) : d(std::make_unique<Impl>()) {
  // Before any embedded database of the process is opened (see sqlite_locks.h).
  UseDescriptorOwnedSqliteLocks();
  d->config = std::move(config);
  d->name = QStringLiteral("jxc-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1) + 1);
  d->kind = d->config.UsesSqlite() ? Dialect::Kind::Sqlite : Dialect::KindForOdbcDriver(d->config.odbcDriver);
}

DbConnection::~DbConnection() {
  Close();
  if (QSqlDatabase::contains(d->name)) QSqlDatabase::removeDatabase(d->name);
}

bool DbConnection::ConnectSqlServer(const QString& server, const QString& database, const QString& user,
                                    const QString& password) {
  d->CloseHandle();
  d->server = server;
  d->database = database;
  d->user = user;
  d->password = password;
  // A value holding ';', '{' or '}' is braced, '}' doubled, so that it cannot
  // end early or add attributes of its own; other values go in as they are.
  // A driver name given in braces already ("{SQL Server}") is used as it is.
  const auto value = [](const QString& v) {
    if (!v.contains(QLatin1Char(';')) && !v.contains(QLatin1Char('{')) && !v.contains(QLatin1Char('}'))) return v;
    return QLatin1Char('{') + QString(v).replace(QLatin1Char('}'), QLatin1String("}}")) + QLatin1Char('}');
  };
  const QString& driver = d->config.odbcDriver;
  const bool bracedDriver = driver.startsWith(QLatin1Char('{')) && driver.endsWith(QLatin1Char('}')) &&
                            driver.count(QLatin1Char('{')) == 1 && driver.count(QLatin1Char('}')) == 1;
  d->connectionString = QStringLiteral("DRIVER=") + (bracedDriver ? driver : value(driver)) +
                        QStringLiteral(";SERVER=") + value(server) + QStringLiteral(";UID=") + value(user) +
                        QStringLiteral(";PWD=") + value(password) + QStringLiteral(";DATABASE=") + value(database) +
                        QStringLiteral(";");
  if (!d->config.port.isEmpty())
    d->connectionString += QStringLiteral("PORT=") + value(d->config.port) + QStringLiteral(";");

  if (QSqlDatabase::contains(d->name)) QSqlDatabase::removeDatabase(d->name);
  QSqlDatabase db;
  if (d->config.UsesSqlite()) {
    UseDescriptorOwnedSqliteLocks();
    QString error;
    // Brought up to date below, on this connection: one open of the file instead of two.
    if (!EnsureEmbeddedDatabase(d->config.SqlitePath(), &error, false, d->config.createSqliteFile)) {
      d->lastError = error;
      return false;
    }
    db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), d->name);
    db.setDatabaseName(d->config.SqlitePath());
    // Several clients may share the file: wait for a lock instead of failing at once.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=") + QString::number(kSqliteBusyTimeoutMs));
  } else {
    if (d->connectionString.isEmpty()) return false;
    // FreeTDS's automatic protocol choice retries without end against a server
    // that accepts the connection but never answers, ignoring the login
    // time-out; a fixed version keeps the time-out (7.4: SQL Server 2012 on).
    if (qEnvironmentVariableIsEmpty("TDSVER")) qputenv("TDSVER", "7.4");
    db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), d->name);
    db.setDatabaseName(d->connectionString);
    const QString t = QString::number(d->config.loginTimeoutSec);
    db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=") + t +
                         QStringLiteral(";SQL_ATTR_CONNECTION_TIMEOUT=") + t);
  }
  if (!db.open()) {
    d->lastError = db.lastError().text();
    return false;
  }
  if (d->kind == Dialect::Kind::Sqlite) {
    // The embedded file must not be created by a mistyped path elsewhere;
    // foreign keys are not used, but keep the engine's case-sensitive LIKE off (as SQL Server).
    QSqlQuery(db).exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    UpgradeEmbeddedSchema(db);
    if (sqlite3* handle = SqliteHandleOf(db)) KeepStatistics(handle);
  }
  for (const QString& setup : Dialect::For(d->kind).SessionStatements()) {
    QSqlQuery q(db);
    if (!q.exec(setup)) {
      d->lastError = ServerErrorText(q.lastError());
      db.close();
      return false;
    }
  }
  d->facts.clear();
  d->lastAnswerMs = BootClockMs();
  d->open = true;
  d->wanted = true;
  d->broken = false;
  d->inTransaction = false;
  d->lastError.clear();
  return true;
}

bool DbConnection::ConnectDefault() {
  return ConnectSqlServer(d->config.server, d->config.database, d->config.user, d->config.password);
}

void DbConnection::Close() {
  d->CloseHandle();
  // Closed on purpose: nothing reopens it but the next ConnectSqlServer.
  d->wanted = false;
}

bool DbConnection::IsOpen() const { return d->open; }
QString DbConnection::ConnectionString() const { return d->connectionString; }
QString DbConnection::ConnectionName() const { return d->name; }
const Dialect& DbConnection::dialect() const { return Dialect::For(d->kind); }
const AppConfig& DbConnection::config() const { return d->config; }
QSqlDatabase DbConnection::handle() const { return d->Db(); }
QString DbConnection::LastError() const { return d->lastError; }
void DbConnection::SetLastError(const QString& text) { d->lastError = text; }
bool DbConnection::InTransaction() const { return d->inTransaction; }

bool DbConnection::EnsureAlive() {
  if (d->open && !d->broken) {
    if (d->inTransaction || d->kind == Dialect::Kind::Sqlite || !d->IdleTooLong()) return true;
    QSqlQuery probe(d->Db());
    if (probe.exec(dialect().ProbeStatement())) {
      d->lastAnswerMs = BootClockMs();
      return true;
    }
    // Gone stale while idle (a restarted server): reopened below, before the
    // operator's statement, instead of failing it.
    d->broken = true;
  }
  if (!d->wanted || d->inTransaction) return d->open;
  // Found broken, or a reopen failed earlier: try again before this statement.
  return ConnectSqlServer(d->server, d->database, d->user, d->password);
}

void DbConnection::NotifySent(const SqlStatement& statement, bool ok) {
  if (ok) d->lastAnswerMs = BootClockMs();
  // Copy: an observer may remove itself.
  const auto list = Observers();
  if (list.empty()) return;
  if (statement.secretValues.isEmpty()) {
    for (StatementObserver* o : list) o->StatementSent(d->name, statement, ok);
    return;
  }
  // A password never leaves the connection in clear.
  const SqlStatement reported = WithSecretsMasked(statement);
  for (StatementObserver* o : list) o->StatementSent(d->name, reported, ok);
}

bool DbConnection::Execute(const SqlStatement& statement, int* rowsAffected) {
  if (rowsAffected) *rowsAffected = -1;
  if (!EnsureAlive()) {
    if (d->lastError.isEmpty()) d->lastError = QStringLiteral("no connection");
    NotifySent(statement, false);
    return false;
  }
  QSqlQuery q(d->Db());
  const bool ok = ExecQt(q, statement);
  if (ok) {
    d->lastError.clear();
    if (rowsAffected) *rowsAffected = q.numRowsAffected();
  } else {
    sqlite3* handle = SqliteHandle();
    d->lastError = handle ? SqliteErrorText(handle) : ServerErrorText(q.lastError());
    if (IsConnectionError(q.lastError()) || OdbcConnectionDead(d->Db())) d->broken = true;
  }
  NotifySent(statement, ok);
  return ok;
}

bool DbConnection::BeginTransaction() {
  if (d->inTransaction) return false;
  if (!EnsureAlive()) {
    if (d->lastError.isEmpty()) d->lastError = QStringLiteral("no connection");
    return false;
  }
  if (sqlite3* handle = SqliteHandle()) {
    // The write lock up front: two clients that both read first and then
    // wanted to write would otherwise deadlock, and one of them would fail at
    // once instead of waiting its turn (busy time-out).
    if (!SqliteExec(handle, "BEGIN IMMEDIATE", &d->lastError)) return false;
    d->inTransaction = true;
    return true;
  }
  QSqlDatabase db = d->Db();
  if (!db.transaction()) {
    d->lastError = ServerErrorText(db.lastError());
    if (IsConnectionError(db.lastError()) || OdbcConnectionDead(db)) d->broken = true;
    return false;
  }
  d->inTransaction = true;
  return true;
}

bool DbConnection::Commit() {
  if (!d->inTransaction) return false;
  if (sqlite3* handle = SqliteHandle()) {
    const bool ok = SqliteExec(handle, "COMMIT", &d->lastError);
    if (!ok && !sqlite3_get_autocommit(handle)) sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
    d->inTransaction = false;
    return ok;
  }
  QSqlDatabase db = d->Db();
  const bool ok = db.commit();
  if (!ok) {
    d->lastError = ServerErrorText(db.lastError());
    // A connection lost at COMMIT is broken like one lost at any other
    // statement: the next statement reopens it.
    if (IsConnectionError(db.lastError()) || OdbcConnectionDead(db)) d->broken = true;
    db.rollback();
  } else {
    d->lastAnswerMs = BootClockMs();
  }
  d->inTransaction = false;
  return ok;
}

bool DbConnection::Rollback() {
  if (!d->inTransaction) return false;
  if (sqlite3* handle = SqliteHandle()) {
    // A failed statement may already have ended the transaction.
    const bool ok = sqlite3_get_autocommit(handle) || SqliteExec(handle, "ROLLBACK", &d->lastError);
    d->inTransaction = false;
    return ok;
  }
  QSqlDatabase db = d->Db();
  const bool ok = db.rollback();
  if (!ok) {
    d->lastError = ServerErrorText(db.lastError());
    if (IsConnectionError(db.lastError()) || OdbcConnectionDead(db)) d->broken = true;
  }
  d->inTransaction = false;
  return ok;
}

}  // namespace jxc
