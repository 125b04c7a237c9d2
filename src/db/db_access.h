#pragma once
// Database access: one DbConnection and one RecordSet per window. Every
// statement is plain SQL text; values enter it only through Quote().
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

#include "app/app_config.h"
#include "db/dialect.h"

struct sqlite3;

namespace jxc {

// The one way a value enters SQL text: single quotes doubled. The caller's
// fixed fragments carry the surrounding quotes, e.g.
//   "select * from user_tab where username='" + Quote(name) + "'"
QString Quote(const QString& value);

// Sees every statement text sent, in order (tests compare exact texts).
class StatementObserver {
 public:
  virtual ~StatementObserver() = default;
  virtual void StatementSent(const QString& connectionName, const QString& sql, bool ok) = 0;
};
void AddStatementObserver(StatementObserver* observer);
void RemoveStatementObserver(StatementObserver* observer);

class DbConnection {
 public:
  // The backend (embedded SQLite or ODBC) and its parameters come from the settings.
  explicit DbConnection(AppConfig config = AppConfig::Load());
  ~DbConnection();
  DbConnection(const DbConnection&) = delete;
  DbConnection& operator=(const DbConnection&) = delete;

  // Builds "DRIVER=SQL Server;SERVER=…;UID=…;PWD=…;DATABASE=…;" (the driver
  // name from the settings), closes an open connection first and opens a new
  // one. With the embedded backend the four values are kept but the SQLite file
  // of the settings is opened (created with schema and demo data when missing).
  // Shows nothing; false on any failure.
  bool ConnectSqlServer(const QString& server, const QString& database, const QString& user,
                        const QString& password);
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
  bool Execute(const QString& sql, int* rowsAffected = nullptr);

  bool BeginTransaction();
  bool Commit();
  bool Rollback();
  bool InTransaction() const;

  QString LastError() const;  // text of the last failure, "" after a success

  // Used by RecordSet; reopens a broken connection once when no transaction is open.
  bool EnsureAlive();
  void NotifySent(const QString& sql, bool ok);
  void SetLastError(const QString& text);
  void MarkBroken();  // a statement failed with a connection error
  // The embedded engine's handle while open (nullptr for ODBC).
  ::sqlite3* SqliteHandle() const;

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
  // Closes an open result first, executes the text, stores every row of a
  // SELECT (client-side snapshot). True when the statement ran.
  bool OpenStatement(const QString& sql);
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
