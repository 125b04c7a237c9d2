#pragma once
// Database access: one DbConnection and one RecordSet per window. A statement
// is a text with a '?' where each value goes and the values in order; values
// never enter the text, they reach the engine as bound parameters.
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "db/dialect.h"
#include "settings/app_config.h"

struct sqlite3;
struct sqlite3_stmt;

namespace jxc {

// One statement: the text, with '?' for every value, and the values bound to
// those places in order. A QString value is always text (an empty one is '',
// never NULL); whole numbers are bound as 64-bit integers; an invalid
// QVariant is NULL.
struct SqlStatement {
  QString text;
  QVariantList values;
  // Positions (in `values`) of secrets such as passwords: the engine gets
  // them, observers and DescribeStatement see kMaskedValue instead.
  QList<qsizetype> secretValues;

  SqlStatement() = default;
  SqlStatement(QString sqlText, QVariantList boundValues = {})
      : text(std::move(sqlText)), values(std::move(boundValues)) {}
  SqlStatement(const char* sqlText) : text(QString::fromUtf8(sqlText)) {}
  bool operator==(const SqlStatement&) const = default;
};

inline const QString kMaskedValue = QStringLiteral("******");

// The statement as observers see it: every secret value replaced by kMaskedValue.
SqlStatement WithSecretsMasked(const SqlStatement& statement);

// "text" followed by " | " and the values (texts in single quotes, numbers as
// they are, NULL; secrets masked), for messages and test failures; never
// sent to an engine.
QString DescribeStatement(const SqlStatement& statement);

// Sees every statement sent, text and bound values, in order (tests compare
// both); secret values arrive masked (WithSecretsMasked).
class StatementObserver {
 public:
  virtual ~StatementObserver() = default;
  virtual void StatementSent(const QString& connectionName, const SqlStatement& statement, bool ok) = 0;
};
void AddStatementObserver(StatementObserver* observer);
void RemoveStatementObserver(StatementObserver* observer);

// Faults of the engine an operator can understand and act on.
enum class EngineFault { Other, Busy, DiskFull, ReadOnly, IoError, Deadlock };
// The embedded engine's fault behind an (extended) result code.
EngineFault SqliteFault(int extendedCode);
// A server's fault, from the driver's native code (SQL Server's error
// numbers) and the message (PostgreSQL's texts, in English or Chinese).
EngineFault ServerFault(const QString& nativeCode, const QString& message);
// What the operator reads for a failed statement: for a known fault a
// Chinese sentence saying what happened, the engine's own text on the line
// below; the engine's text alone otherwise.
QString ExplainEngineError(EngineFault fault, const QString& engineText);

class DbConnection {
 public:
  // The backend (embedded SQLite or ODBC) and its parameters come from the
  // settings value given; the database layer never reads config.ini itself.
  explicit DbConnection(AppConfig config);
  ~DbConnection();
  DbConnection(const DbConnection&) = delete;
  DbConnection& operator=(const DbConnection&) = delete;

  // Builds "DRIVER=SQL Server;SERVER=…;UID=…;PWD=…;DATABASE=…;" (the driver
  // name from the settings; a value holding ';', '{' or '}' braced as
  // "PWD={…}" with '}' doubled), closes an open connection first and opens a
  // new one. With the embedded backend the four values are kept but the SQLite
  // file of the settings is opened (the default file is created with schema and
  // demo data when missing; a missing file the settings name is an error
  // naming it). Shows nothing; false on any failure.
  bool ConnectSqlServer(const QString& server, const QString& database, const QString& user, const QString& password);
  // ConnectSqlServer with the four values of the settings.
  bool ConnectDefault();
  void Close();  // always succeeds
  bool IsOpen() const;

  QString ConnectionString() const;  // the last one built (password included; never log it)
  QString ConnectionName() const;    // the QtSql connection name, unique per instance
  const Dialect& dialect() const;
  const AppConfig& config() const;
  QSqlDatabase handle() const;

  // Sends one statement that returns no rows (used by RecordSet and by the
  // transaction guard). A broken connection is reopened once first when no
  // transaction is open. Notifies the observers.
  bool Execute(const SqlStatement& statement, int* rowsAffected = nullptr);

  bool BeginTransaction();
  bool Commit();
  bool Rollback();
  bool InTransaction() const;

  QString LastError() const;  // text of the last failure, "" after a success

  // Used by RecordSet; reopens a broken connection once when no transaction is open.
  bool EnsureAlive();
  void NotifySent(const SqlStatement& statement, bool ok);
  void SetLastError(const QString& text);
  void MarkBroken();  // a statement failed with a connection error
  // Before the first statement after this much idle time a server connection
  // is checked with the dialect's probe and reopened when it went stale (a
  // server restarted while the client sat idle), so the operator's statement
  // does not fail for it. The probe is a connection check, not a statement of
  // the client's work: observers do not see it.
  void SetIdleProbeAfter(std::chrono::milliseconds idle);
  // Tests: write statements report no count of changed rows (-1), as SQL
  // Server does for a login whose default options include NOCOUNT.
  void SimulateUnreportedRowCounts(bool on);
  bool RowCountsUnreported() const;
  // The embedded engine's handle while open (nullptr for ODBC).
  ::sqlite3* SqliteHandle() const;
  // Used by RecordSet: the embedded engine's prepared statements are kept per
  // connection and text, so a booking's repeated statements (and a
  // document's 1 100-value line insert) are parsed once, not per row. Take
  // hands out a kept statement of that text (nullptr: prepare it) and removes
  // it from the store while in use; Keep resets it and stores it again.
  // All are finalised before the handle closes.
  ::sqlite3_stmt* TakeSqliteStatement(const QByteArray& text);
  void KeepSqliteStatement(const QByteArray& text, ::sqlite3_stmt* statement);

  // What the domain found out about the database on this connection (a table
  // of a later release that an older server database lacks), so that it is
  // asked once per connection; forgotten when the connection is opened again
  // (an administrator may have upgraded the database meanwhile).
  std::optional<bool> KnownFact(const QString& fact) const;
  void SetKnownFact(const QString& fact, bool value);

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
};

// Rolls back on destruction unless Commit() succeeded.
class TransactionGuard {
 public:
  explicit TransactionGuard(DbConnection& connection);
  ~TransactionGuard();
  TransactionGuard(const TransactionGuard&) = delete;
  TransactionGuard& operator=(const TransactionGuard&) = delete;
  bool Active() const;  // false when BEGIN failed
  bool Commit();

 private:
  DbConnection& connection_;
  bool active_ = false;
  bool committed_ = false;
};

class RecordSet {
 public:
  RecordSet();
  ~RecordSet();

  bool AttachConnection(DbConnection& connection);
  // Closes an open result first, executes the statement with its values
  // bound, stores every row of a SELECT (client-side snapshot). True when the
  // statement ran.
  bool OpenStatement(const SqlStatement& statement);
  // Runs a SELECT and hands every row to `row` as it is read, keeping no
  // snapshot (for long listings that go straight into a view); the record set
  // is closed afterwards. The cells are the texts ReadText gives, in the
  // statement's column order, named by `columns`. True when the statement ran;
  // rows handed over before a failure stay with the caller.
  using RowVisitor = std::function<void(const QStringList& columns, QString* cells)>;
  bool ForEachRow(const SqlStatement& statement, const RowVisitor& row);
  int RecordCount() const;  // -1 when not open (nothing run, failed, or a write)
  // Value of the named column of the current row as text (conversion table);
  // false and "" when not open, past the last row or no such column.
  bool ReadText(const QString& column, QString& value) const;
  // Integer columns only; false and value untouched otherwise.
  bool ReadInteger(const QString& column, int& value) const;
  bool ReadInteger(const QString& column, qint64& value) const;
  bool MoveNext();
  void Close();

  bool IsOpen() const;
  int RowsAffected() const;   // of the last write statement, -1 when unknown
  QString LastError() const;  // of the last statement, "" after a success
  DbConnection* Connection() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
};

}  // namespace jxc
