#include "db/db_access.h"

#include <QStringDecoder>

#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <QAtomicInt>
#include <QDateTime>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>

#include "core/shared_library.h"
#include "db/planner_statistics.h"
#include "db/schema.h"
#include "db/sqlite_locks.h"

namespace jxc {

// ---------------------------------------------------------------------------
// Statements and observers

SqlStatement WithSecretsMasked(const SqlStatement& statement) {
  SqlStatement masked = statement;
  for (const qsizetype i : statement.secretValues)
    if (i >= 0 && i < masked.values.size()) masked.values[i] = kMaskedValue;
  return masked;
}

QString DescribeStatement(const SqlStatement& statement) {
  QString out = statement.text;
  if (statement.values.isEmpty()) return out;
  out += QStringLiteral(" |");
  const SqlStatement shown = WithSecretsMasked(statement);
  for (const QVariant& v : shown.values) {
    out += QLatin1Char(' ');
    if (!v.isValid() || (v.isNull() && v.typeId() != QMetaType::QString))
      out += QStringLiteral("NULL");
    else if (v.typeId() == QMetaType::QString)
      out += QLatin1Char('\'') + v.toString() + QLatin1Char('\'');
    else
      out += v.toString();
  }
  return out;
}

namespace {

// How a bound value goes to the engine: texts stay texts (a null QString is
// the empty text, not NULL), integers of every width go as 64-bit integers.
QVariant BindableValue(const QVariant& v) {
  if (!v.isValid()) return QVariant();
  switch (v.typeId()) {
    case QMetaType::QString:
      return QVariant(v.toString().isNull() ? QString(QLatin1String("")) : v.toString());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
      return QVariant(v.toLongLong());
    default:
      return v;
  }
}

// Binds the values to a prepared SQLite statement; false when a value has no
// SQLite form or the counts differ.
bool BindSqlite(sqlite3_stmt* stmt, const QVariantList& values, QString* error) {
  if (sqlite3_bind_parameter_count(stmt) != values.size()) {
    *error = QStringLiteral("statement has %1 places for %2 values")
                 .arg(sqlite3_bind_parameter_count(stmt))
                 .arg(values.size());
    return false;
  }
  for (int i = 0; i < values.size(); ++i) {
    const QVariant v = BindableValue(values[i]);
    int rc;
    if (!v.isValid()) {
      rc = sqlite3_bind_null(stmt, i + 1);
    } else if (v.typeId() == QMetaType::QString) {
      const QByteArray utf8 = v.toString().toUtf8();
      rc = sqlite3_bind_text64(stmt, i + 1, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT,
                               SQLITE_UTF8);
    } else if (v.typeId() == QMetaType::LongLong) {
      rc = sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
    } else if (v.typeId() == QMetaType::ULongLong || v.typeId() == QMetaType::Double ||
               v.typeId() == QMetaType::Float) {
      rc = sqlite3_bind_double(stmt, i + 1, v.toDouble());
    } else if (v.typeId() == QMetaType::QByteArray) {
      const QByteArray bytes = v.toByteArray();
      rc = sqlite3_bind_blob64(stmt, i + 1, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
    } else {
      const QByteArray utf8 = v.toString().toUtf8();
      rc = sqlite3_bind_text64(stmt, i + 1, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT,
                               SQLITE_UTF8);
    }
    if (rc != SQLITE_OK) {
      *error = QStringLiteral("value %1 could not be bound").arg(i + 1);
      return false;
    }
  }
  return true;
}

// Prepares and runs a statement through QtSql with its values bound.
bool ExecQt(QSqlQuery& q, const SqlStatement& statement) {
  if (statement.values.isEmpty()) return q.exec(statement.text);
  if (!q.prepare(statement.text)) return false;
  for (const QVariant& v : statement.values) q.addBindValue(BindableValue(v));
  return q.exec();
}

std::vector<StatementObserver*>& Observers() {
  static std::vector<StatementObserver*> list;
  return list;
}

// How a column's values turn into text.
enum class ColumnClass { Integer, Single, Double, Money, DateTime, Text, Bit, Binary, Unknown };

QString FormatFixed(double v, int decimals) {
  char buf[512];
  std::snprintf(buf, sizeof buf, decimals == 4 ? "%.4f" : "%.8f", v);
  return QString::fromLatin1(buf);
}

// Date-time values come back either as QDateTime or as text; both end in
// "yyyy-MM-dd HH:mm:ss".
QString FormatDateTimeValue(const QVariant& v) {
  QDateTime dt = v.toDateTime();
  if (!dt.isValid()) {
    const QString s = v.toString();
    dt = QDateTime::fromString(s.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid()) dt = QDateTime::fromString(s.left(19), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    if (!dt.isValid()) {
      const QDate d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
      if (d.isValid()) dt = QDateTime(d, QTime(0, 0));
    }
    if (!dt.isValid()) return s;
  }
  return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// SQLite reports declared column types as text; map them like a server would.
ColumnClass ClassForDeclaredType(const char* declared) {
  if (!declared) return ColumnClass::Unknown;  // an expression: decided per value
  const QByteArray t = QByteArray(declared).toUpper();
  if (t.contains("INT")) return ColumnClass::Integer;
  if (t.contains("CHAR") || t.contains("TEXT") || t.contains("CLOB")) return ColumnClass::Text;
  if (t.contains("BLOB") || t.contains("BINARY") || t.contains("IMAGE")) return ColumnClass::Binary;
  if (t.contains("MONEY")) return ColumnClass::Money;
  if (t.startsWith("REAL") && t.contains("SINGLE")) return ColumnClass::Single;
  if (t.contains("DOUBLE") || t.contains("FLOAT") || t.contains("REAL") || t.contains("DEC") || t.contains("NUMERIC"))
    return ColumnClass::Double;
  if (t.contains("DATE") || t.contains("TIME")) return ColumnClass::DateTime;
  if (t.contains("BIT") || t.contains("BOOL")) return ColumnClass::Bit;
  return ColumnClass::Unknown;
}

// ODBC SQL type codes as QODBC reports them in QSqlField::typeID().
ColumnClass ClassForOdbcType(int sqlType, QMetaType metaType) {
  switch (sqlType) {
    case 4:
    case 5:
    case -6:
    case -5:
      return ColumnClass::Integer;  // INTEGER SMALLINT TINYINT BIGINT
    case 7:
      return ColumnClass::Single;  // REAL
    case 6:
    case 8:
    case 2:
    case 3:
      return ColumnClass::Double;  // FLOAT DOUBLE NUMERIC DECIMAL
    case 9:
    case 10:
    case 11:
    case 91:
    case 92:
    case 93:
      return ColumnClass::DateTime;
    case 1:
    case 12:
    case -1:
    case -8:
    case -9:
    case -10:
    case -11:
      return ColumnClass::Text;
    case -7:
    case 16:
      return ColumnClass::Bit;
    case -2:
    case -3:
    case -4:
      return ColumnClass::Binary;
    default:
      break;
  }
  switch (metaType.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::SChar:
      return ColumnClass::Integer;
    case QMetaType::Float:
      return ColumnClass::Single;
    case QMetaType::Double:
      return ColumnClass::Double;
    case QMetaType::QString:
      return ColumnClass::Text;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
    case QMetaType::QTime:
      return ColumnClass::DateTime;
    case QMetaType::Bool:
      return ColumnClass::Bit;
    case QMetaType::QByteArray:
      return ColumnClass::Binary;
    default:
      break;
  }
  return ColumnClass::Unknown;
}

QString TextFromVariant(ColumnClass cls, const QVariant& v) {
  if (v.isNull()) return QString();
  switch (cls) {
    case ColumnClass::Integer:
      return QString::number(v.toLongLong());
    case ColumnClass::Single:
      return FormatFixed(v.toDouble(), 4);
    case ColumnClass::Double:
      return FormatFixed(v.toDouble(), 8);
    case ColumnClass::Money: {
      QString s = v.toString();
      return s;
    }
    case ColumnClass::DateTime:
      return FormatDateTimeValue(v);
    case ColumnClass::Text:
      return v.toString();
    case ColumnClass::Bit:
      return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case ColumnClass::Binary:
      return QStringLiteral("[BLOB]");
    case ColumnClass::Unknown:
      break;
  }
  return QStringLiteral("UN_KNOW");
}

QAtomicInt g_connectionCounter;

bool IsConnectionError(const QSqlError& e) { return e.type() == QSqlError::ConnectionError; }

// QODBC reports a lost server as an ordinary statement error; the driver
// knows better once a statement has failed on the dead link.
bool OdbcConnectionDead(const QSqlDatabase& db) {
  if (db.driverName() != QLatin1String("QODBC") || !db.driver()) return false;
  const QVariant h = db.driver()->handle();
  if (!h.isValid() || !h.constData()) return false;
  SQLHANDLE hdbc = *static_cast<const SQLHANDLE*>(h.constData());
  if (!hdbc) return false;
  // The ODBC driver manager is only loaded once an ODBC connection exists (by
  // Qt's driver): binding to it here costs the embedded database's start nothing.
  static const auto getConnectAttr = [] {
    static const SharedLibrary odbc("libodbc.so.2");
    decltype(&::SQLGetConnectAttr) fn = nullptr;
    odbc.Bind(fn, "SQLGetConnectAttr");
    return fn;
  }();
  if (!getConnectAttr) return false;
  SQLUINTEGER dead = SQL_CD_FALSE;
  const SQLRETURN rc = getConnectAttr(hdbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
  return SQL_SUCCEEDED(rc) && dead == SQL_CD_TRUE;
}

}  // namespace

void AddStatementObserver(StatementObserver* observer) { Observers().push_back(observer); }

void RemoveStatementObserver(StatementObserver* observer) {
  auto& list = Observers();
  list.erase(std::remove(list.begin(), list.end(), observer), list.end());
}

// ---------------------------------------------------------------------------
// Engine faults

EngineFault SqliteFault(int extendedCode) {
  switch (extendedCode & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return EngineFault::Busy;
    case SQLITE_FULL:
      return EngineFault::DiskFull;
    // A read-only file, or a folder where the -wal / -journal file cannot be made.
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
      return EngineFault::ReadOnly;
    case SQLITE_IOERR:
      if (extendedCode == SQLITE_IOERR_WRITE || extendedCode == SQLITE_IOERR_FSYNC) {
        // Writes that fail for want of space come back as I/O errors on some file systems.
        if (errno == ENOSPC || errno == EDQUOT) return EngineFault::DiskFull;
      }
      return EngineFault::IoError;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return EngineFault::IoError;
    default:
      return EngineFault::Other;
  }
}

EngineFault ServerFault(const QString& nativeCode, const QString& message) {
  bool numeric = false;
  switch (nativeCode.toInt(&numeric)) {
    case 1205:
      return EngineFault::Deadlock;  // SQL Server: chosen as deadlock victim
    case 1101:
    case 1105:
    case 9002:
      return EngineFault::DiskFull;  // filegroup or log full
    case 3906:
    case 3908:
      return EngineFault::ReadOnly;  // database is read-only
    case 823:
    case 824:
    case 825:
      return EngineFault::IoError;
    default:
      break;
  }
  const auto has = [&message](const char* text) {
    return message.contains(QString::fromUtf8(text), Qt::CaseInsensitive);
  };
  if (has("deadlock") || has("40P01") || has("死锁")) return EngineFault::Deadlock;
  if (has("No space left on device") || has("could not extend file") || has("53100") || has("设备上没有空间"))
    return EngineFault::DiskFull;
  if (has("read-only transaction") || has("25006") || has("只读事务")) return EngineFault::ReadOnly;
  if (has("could not read block") || has("could not write block") || has("58030") || has("Input/output error"))
    return EngineFault::IoError;
  return EngineFault::Other;
}

QString ExplainEngineError(EngineFault fault, const QString& engineText) {
  QString what;
  switch (fault) {
    case EngineFault::Other:
      return engineText;
    case EngineFault::Busy:
      // The historic form: the sentence, the engine's text in brackets.
      return QStringLiteral("数据库正被其他客户端使用,请稍后再试. (") + engineText + QLatin1Char(')');
    case EngineFault::DiskFull:
      what = QStringLiteral("数据库所在的磁盘已满,数据库无法写入.请管理员腾出磁盘空间.");
      break;
    case EngineFault::ReadOnly:
      what = QStringLiteral("数据库是只读的(文件、文件夹或数据库被设为只读),无法写入.请管理员检查权限.");
      break;
    case EngineFault::IoError:
      what = QStringLiteral("读写数据库时发生磁盘错误(输入/输出错误).请管理员检查磁盘和数据库文件.");
      break;
    case EngineFault::Deadlock:
      what = QStringLiteral("其他客户端同时在改动相同的库存,数据库中止了本次操作(死锁),请重试.");
      break;
  }
  return what + QStringLiteral("\n数据库信息: ") + engineText;
}

namespace {

QString ServerErrorText(const QSqlError& e) {
  const QString text = e.text();
  return ExplainEngineError(ServerFault(e.nativeErrorCode(), text), text);
}

// Seconds since boot, suspend included: a connection idle over a night's
// suspend is checked like one idle for as long while awake.
qint64 BootClockMs() {
  timespec ts{};
  clock_gettime(CLOCK_BOOTTIME, &ts);
  return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

// ---------------------------------------------------------------------------
// DbConnection

namespace {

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

QString SqliteErrorText(sqlite3* db) {
  return ExplainEngineError(SqliteFault(sqlite3_extended_errcode(db)), QString::fromUtf8(sqlite3_errmsg(db)));
}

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

// ---------------------------------------------------------------------------
// TransactionGuard

TransactionGuard::TransactionGuard(DbConnection& connection) : connection_(connection) {
  active_ = connection_.BeginTransaction();
}

TransactionGuard::~TransactionGuard() {
  if (active_ && !committed_) connection_.Rollback();
}

bool TransactionGuard::Active() const { return active_ && !committed_; }

bool TransactionGuard::Commit() {
  if (!active_ || committed_) return false;
  committed_ = true;
  return connection_.Commit();
}

// ---------------------------------------------------------------------------
// RecordSet

struct RecordSet::Impl {
  DbConnection* connection = nullptr;
  bool open = false;
  int rowCount = 0;
  int position = 0;
  int rowsAffected = -1;
  QString lastError;
  bool connectionLost = false;
  QStringList names;                 // column names as reported
  std::vector<ColumnClass> classes;  // per column
  // The snapshot: every cell's text decoded once into one shared buffer, row
  // by row, instead of a string object per cell (a hundred thousand rows would
  // otherwise be close to a million small allocations). An integer cell holds
  // the decimal text of its value, which ReadInteger reads back exactly.
  struct Cell {
    qsizetype offset = 0;
    qsizetype length = -1;  // -1: SQL NULL
  };
  std::vector<Cell> cells;
  std::vector<char16_t> chars;
  // One decoder for every cell: it keeps no state between texts.
  QStringDecoder utf8Decoder{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless};
  const RowVisitor* visitor = nullptr;  // set while ForEachRow streams
  std::vector<QString> row;             // the streamed row

  mutable int nextColumn = 0;  // where the next lookup is likely to hit
  int ColumnIndex(const QString& column) const {
    // Handlers read a row's columns in the statement's order, so the column
    // after the last one read is tried first; then the exact spelling, any
    // other letter case as the fallback.
    const int n = int(names.size());
    if (nextColumn < n && names[nextColumn] == column) return nextColumn++;
    for (int i = 0; i < n; ++i)
      if (names[i] == column) {
        nextColumn = i + 1;
        return i;
      }
    for (int i = 0; i < names.size(); ++i)
      if (names[i].compare(column, Qt::CaseInsensitive) == 0) return i;
    return -1;
  }
  void Reset() {
    open = false;
    rowCount = 0;
    position = 0;
    nextColumn = 0;
    names.clear();
    classes.clear();
    cells.clear();
    chars.clear();
  }

  void Keep(int column, QString&& text) {
    if (!visitor) {
      if (text.isNull()) {
        cells.push_back(Cell{});
        return;
      }
      const qsizetype at = qsizetype(chars.size());
      chars.insert(chars.end(), text.utf16(), text.utf16() + text.size());
      cells.push_back(Cell{at, text.size()});
      return;
    }
    if (row.size() != size_t(names.size())) row.resize(size_t(names.size()));
    QString& cell = row[size_t(column)];
    if (text.isNull()) {
      // An empty text that keeps the cell's buffer for the next row.
      if (cell.isDetached() && !cell.isNull())
        cell.resize(0);
      else
        cell = QString(QLatin1String(""));
      return;
    }
    cell = std::move(text);
  }
  // An integer cell as its decimal text, written without a string of its own.
  void KeepInteger(int column, qint64 value) {
    char16_t digits[24];
    char16_t* end = digits + std::size(digits);
    char16_t* begin = end;
    quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    do *--begin = char16_t(u'0' + magnitude % 10);
    while ((magnitude /= 10) > 0);
    if (value < 0) *--begin = u'-';
    const qsizetype length = end - begin;
    if (visitor) {
      if (row.size() != size_t(names.size())) row.resize(size_t(names.size()));
      QString& cell = row[size_t(column)];
      if (cell.isDetached() && !cell.isNull())
        cell.resize(length);
      else
        cell = QString(length, Qt::Uninitialized);
      std::copy(begin, end, reinterpret_cast<char16_t*>(cell.data()));
      return;
    }
    const size_t at = chars.size();
    chars.insert(chars.end(), begin, end);
    cells.push_back(Cell{qsizetype(at), length});
  }
  // A text cell straight from the engine's UTF-8.
  void KeepUtf8(int column, const char* p, int bytes) {
    if (visitor) {
      if (row.size() != size_t(names.size())) row.resize(size_t(names.size()));
      QString& cell = row[size_t(column)];
      if (!cell.isDetached() || cell.capacity() < bytes) {
        cell = bytes > 0 ? QString::fromUtf8(p, bytes) : QString(QLatin1String(""));
        return;
      }
      // The visitor copied the last row's texts: decode into the same buffers.
      cell.resize(bytes);
      QChar* end = utf8Decoder.appendToBuffer(cell.data(), QByteArrayView(p, bytes));
      cell.resize(end - cell.constData());
      return;
    }
    // One UTF-16 unit per UTF-8 byte at most.
    const size_t at = chars.size();
    if (chars.capacity() < at + size_t(bytes)) chars.reserve(std::max(at + size_t(bytes), chars.capacity() * 2));
    chars.resize(at + size_t(bytes));
    QChar* begin = reinterpret_cast<QChar*>(chars.data() + at);
    QChar* end = utf8Decoder.appendToBuffer(begin, QByteArrayView(p, bytes));
    chars.resize(at + size_t(end - begin));
    cells.push_back(Cell{qsizetype(at), qsizetype(end - begin)});
  }
  QString Text(const Cell& cell) const {
    if (cell.length <= 0) return QString(QLatin1String(""));
    return QString(reinterpret_cast<const QChar*>(chars.data() + cell.offset), cell.length);
  }
  void RowDone() {
    if (visitor) (*visitor)(names, row.data());
  }

  bool RunSqlite(DbConnection& conn, sqlite3* db, const SqlStatement& statement);
  bool RunQt(QSqlDatabase db, const SqlStatement& statement);
};

bool RecordSet::Impl::RunSqlite(DbConnection& conn, sqlite3* db, const SqlStatement& statement) {
  const QByteArray utf8 = statement.text.toUtf8();
  sqlite3_stmt* stmt = conn.TakeSqliteStatement(utf8);
  if (!stmt) {
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt, &tail) != SQLITE_OK || !stmt) {
      lastError = stmt ? QString() : SqliteErrorText(db);
      if (lastError.isEmpty()) lastError = QStringLiteral("empty statement");
      sqlite3_finalize(stmt);
      return false;
    }
    // One statement per call: anything after it is refused rather than silently dropped.
    if (tail && QByteArray(tail).trimmed().replace(';', "").trimmed().size() > 0) {
      sqlite3_finalize(stmt);
      lastError = QStringLiteral("more than one statement in one text");
      return false;
    }
  }
  if (!BindSqlite(stmt, statement.values, &lastError)) {
    sqlite3_finalize(stmt);
    return false;
  }
  const int columns = sqlite3_column_count(stmt);
  if (columns == 0) {
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
      lastError = SqliteErrorText(db);
      sqlite3_finalize(stmt);
      return false;
    }
    rowsAffected = sqlite3_changes(db);
    conn.KeepSqliteStatement(utf8, stmt);
    return true;
  }
  names.reserve(columns);
  classes.reserve(columns);
  for (int c = 0; c < columns; ++c) {
    names << QString::fromUtf8(sqlite3_column_name(stmt, c));
    classes.push_back(ClassForDeclaredType(sqlite3_column_decltype(stmt, c)));
  }
  int rc;
  int rows = 0;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    for (int c = 0; c < columns; ++c) {
      ColumnClass cls = classes[c];
      if (cls == ColumnClass::Text || cls == ColumnClass::Money) {
        // Declared text: the text itself tells NULL (no pointer) apart, one
        // call into the engine fewer per cell.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
        if (p)
          KeepUtf8(c, p, sqlite3_column_bytes(stmt, c));
        else
          Keep(c, QString());
        continue;
      }
      const int storage = sqlite3_column_type(stmt, c);
      if (cls == ColumnClass::Unknown) {
        // Expressions (SUM, COUNT …) have no declared type: go by the value.
        cls = storage == SQLITE_INTEGER ? ColumnClass::Integer
              : storage == SQLITE_FLOAT ? ColumnClass::Double
              : storage == SQLITE_BLOB  ? ColumnClass::Binary
                                        : ColumnClass::Text;
        if (rows == 0 && storage != SQLITE_NULL) classes[c] = cls;
      }
      QString text;
      if (storage == SQLITE_NULL) {
        // stays a null QString
      } else {
        switch (cls) {
          case ColumnClass::Integer:
            KeepInteger(c, sqlite3_column_int64(stmt, c));
            continue;
          case ColumnClass::Single:
            text = FormatFixed(sqlite3_column_double(stmt, c), 4);
            break;
          case ColumnClass::Double:
            text = FormatFixed(sqlite3_column_double(stmt, c), 8);
            break;
          case ColumnClass::Binary:
            text = QStringLiteral("[BLOB]");
            break;
          case ColumnClass::Bit:
            text = sqlite3_column_int64(stmt, c) ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            break;
          case ColumnClass::DateTime:
            text = FormatDateTimeValue(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                                                         sqlite3_column_bytes(stmt, c)));
            break;
          case ColumnClass::Money:
          case ColumnClass::Text:
          case ColumnClass::Unknown: {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
            KeepUtf8(c, p ? p : "", p ? sqlite3_column_bytes(stmt, c) : 0);
            continue;
          }
        }
      }
      Keep(c, std::move(text));
    }
    RowDone();
    ++rows;
  }
  if (rc != SQLITE_DONE) {
    lastError = SqliteErrorText(db);
    sqlite3_finalize(stmt);
    Reset();
    return false;
  }
  conn.KeepSqliteStatement(utf8, stmt);
  rowCount = rows;
  position = 0;
  open = true;
  return true;
}

bool RecordSet::Impl::RunQt(QSqlDatabase db, const SqlStatement& statement) {
  QSqlQuery q(db);
  q.setForwardOnly(true);
  q.setNumericalPrecisionPolicy(QSql::HighPrecision);
  if (!ExecQt(q, statement)) {
    lastError = ServerErrorText(q.lastError());
    connectionLost = IsConnectionError(q.lastError()) || OdbcConnectionDead(db);
    return false;
  }
  if (!q.isSelect()) {
    rowsAffected = q.numRowsAffected();
    return true;
  }
  const QSqlRecord rec = q.record();
  const int columns = rec.count();
  for (int c = 0; c < columns; ++c) {
    names << rec.fieldName(c);
    classes.push_back(ClassForOdbcType(rec.field(c).typeID(), rec.field(c).metaType()));
  }
  int rows = 0;
  while (q.next()) {
    for (int c = 0; c < columns; ++c) {
      const QVariant v = q.value(c);
      QString text = TextFromVariant(classes[c], v);
      if (!v.isNull() && text.isNull()) text = QLatin1String("");
      Keep(c, std::move(text));
    }
    RowDone();
    ++rows;
  }
  if (q.lastError().isValid() && q.lastError().type() != QSqlError::NoError) {
    lastError = ServerErrorText(q.lastError());
    Reset();
    return false;
  }
  rowCount = rows;
  position = 0;
  open = true;
  return true;
}

RecordSet::RecordSet() : d(std::make_unique<Impl>()) {}
RecordSet::~RecordSet() = default;

bool RecordSet::AttachConnection(DbConnection& connection) {
  d->connection = &connection;
  d->Reset();
  return true;
}

bool RecordSet::OpenStatement(const SqlStatement& sql) {
  Close();
  d->rowsAffected = -1;
  d->lastError.clear();
  d->connectionLost = false;
  if (!d->connection) {
    d->lastError = QStringLiteral("record set not attached");
    return false;
  }
  DbConnection& conn = *d->connection;
  if (!conn.EnsureAlive()) {
    d->lastError = conn.LastError().isEmpty() ? QStringLiteral("no connection") : conn.LastError();
    conn.NotifySent(sql, false);
    return false;
  }
  // The embedded engine is read through its own C interface (the handle QtSql
  // opened): declared column types and a fast snapshot; servers go through QtSql.
  sqlite3* handle = conn.SqliteHandle();
  const bool ok = handle ? d->RunSqlite(conn, handle, sql) : d->RunQt(conn.handle(), sql);
  if (ok && conn.RowCountsUnreported() && d->names.isEmpty()) d->rowsAffected = -1;
  if (!ok) {
    d->Reset();
    if (d->connectionLost) conn.MarkBroken();
  }
  conn.SetLastError(d->lastError);
  conn.NotifySent(sql, ok);
  return ok;
}

bool RecordSet::ForEachRow(const SqlStatement& statement, const RowVisitor& row) {
  d->visitor = &row;
  const bool ok = OpenStatement(statement);
  d->visitor = nullptr;
  d->row = {};
  Close();
  return ok;
}

int RecordSet::RecordCount() const { return d->open ? d->rowCount : -1; }

bool RecordSet::ReadText(const QString& column, QString& value) const {
  const int c = d->open && d->position < d->rowCount ? d->ColumnIndex(column) : -1;
  if (c < 0) {
    value.clear();
    return false;
  }
  const Impl::Cell& cell = d->cells[size_t(d->position) * d->names.size() + c];
  if (cell.length <= 0) {
    value = QString(QLatin1String(""));
    return true;
  }
  const auto* text = reinterpret_cast<const QChar*>(d->chars.data() + cell.offset);
  if (value.isDetached() && value.capacity() >= cell.length) {
    // Reading column after column into one variable reuses its buffer.
    value.resize(cell.length);
    std::memcpy(value.data(), text, size_t(cell.length) * sizeof(QChar));
  } else {
    value = QString(text, cell.length);
  }
  return true;
}

bool RecordSet::ReadInteger(const QString& column, qint64& value) const {
  if (!d->open || d->position >= d->rowCount) return false;
  const int c = d->ColumnIndex(column);
  if (c < 0 || d->classes[c] != ColumnClass::Integer) return false;
  const size_t at = size_t(d->position) * d->names.size() + c;
  const Impl::Cell& cell = d->cells[at];
  if (cell.length < 0) return false;
  bool ok = false;
  const qint64 parsed =
      QStringView(reinterpret_cast<const QChar*>(d->chars.data() + cell.offset), cell.length).toLongLong(&ok);
  if (!ok) return false;
  value = parsed;
  return true;
}

bool RecordSet::ReadInteger(const QString& column, int& value) const {
  qint64 v = 0;
  if (!ReadInteger(column, v)) return false;
  value = static_cast<int>(std::clamp<qint64>(v, INT_MIN, INT_MAX));
  return true;
}

bool RecordSet::MoveNext() {
  if (!d->open || d->position >= d->rowCount) return false;
  ++d->position;
  return true;
}

void RecordSet::Close() { d->Reset(); }
bool RecordSet::IsOpen() const { return d->open; }
int RecordSet::RowsAffected() const { return d->rowsAffected; }
QString RecordSet::LastError() const { return d->lastError; }
DbConnection* RecordSet::Connection() const { return d->connection; }

}  // namespace jxc
