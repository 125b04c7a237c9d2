#pragma once
// The few things that differ between the database engines.
#include <QString>
#include <QStringList>
#include <QVariant>

namespace jxc {

class Dialect {
 public:
  enum class Kind { SqlServer, Sqlite, PostgreSql };

  static const Dialect& For(Kind kind);
  // Guesses the engine behind an ODBC driver name ("SQL Server", "FreeTDS",
  // "PostgreSQL Unicode" …); SQL Server when unknown.
  static Kind KindForOdbcDriver(const QString& driverName);

  Kind kind() const { return kind_; }
  // A SELECT returning one row whose column "now" holds the server's clock as
  // Beijing time (UTC+8), text "yyyy-MM-dd HH:mm:ss".
  QString ServerBeijingTimeQuery() const;

  // Sent once on every new connection. SQL Server: counts of changed rows
  // must come back even where the server's default user options turn them
  // off (NOCOUNT), or every guarded stock update would look like a conflict.
  QStringList SessionStatements() const;
  // A statement that costs the server nothing, for telling a connection that
  // went stale while the client sat idle from a live one.
  QString ProbeStatement() const { return QStringLiteral("SELECT 1"); }

  // The value of "… like ?" that finds `keyword` anywhere in a column: '%'
  // keyword '%'. Every contains filter of the client goes through here.
  // "%", "_" (and "[" on SQL Server) in the keyword stay wildcards, as they
  // always were; a backslash is LIKE's escape character on PostgreSQL only,
  // so it is doubled there to stand for itself.
  QString ContainsPattern(QString keyword) const;

  // "order by" the given columns, for a list whose rows are better read in
  // the table's order and sorted after than read in an index's order. SQLite
  // walks an index that yields the order to spare the sort, even where the
  // filter keeps most of the table: a table seek per row, which on stock rows
  // created in random name order costs about three times the scan and sort.
  // There a unary '+' (column and collation unchanged) keeps the index out of
  // the order, so the planner weighs only how the rows are found: one pass
  // over the table, or the index where the filter is selective. The other
  // engines cost both plans themselves (PostgreSQL's index walk is the faster
  // one while the table sits in its buffers).
  QString OrderBy(const QStringList& columns) const;

  // A lock on a name, held until the transaction ends, that every client of
  // this release takes before it declares a new product: the text (one '?')
  // and the value for `key`. Empty text on the embedded engine, whose write
  // lock (taken at BEGIN) already lets one booking through at a time.
  // PostgreSQL: a transaction-scoped advisory lock on a 64-bit digest of the
  // key; SQL Server: an application lock named after that digest.
  // SQL Server: the procedure's return code is the only sign of a lock not
  // granted (a time-out raises no error), so the statement hands it back as
  // the one row's column "granted" and KeyLockRefusal decides. NOCOUNT is on
  // inside it so that the select is the first result the driver sees.
  QString KeyLockStatement() const;
  bool KeyLockReturnsCode() const { return kind_ == Kind::SqlServer; }
  // What the operator reads when sp_getapplock returned `code` (the column
  // "granted" as text): empty when the lock is held (0: at once, 1: after
  // waiting); a Chinese refusal for a negative code or none read.
  static QString KeyLockRefusal(const QString& code);
  // Locks the stock row (num, name, place) until the transaction ends, with
  // three '?'. Empty text on the embedded engine, as above.
  QString StockRowLockStatement() const;
  // Locks `rows` stock rows in one statement, one after the other in the
  // order their (num, name, place) triples are bound (3 × rows '?'), so that
  // the key order of the locks holds as with one statement each; a posting
  // of thousands of rows then waits for a few round trips, not thousands.
  // Empty where each row is locked by its own statement: the embedded engine
  // (nothing to send) and SQL Server, whose plan need not visit the rows in
  // the listed order.
  // PostgreSQL: each listed row's locking select runs as a LATERAL subquery of
  // the VALUES list, so the nested loop locks them in list order.
  QString StockRowsLockStatement(int rows) const;
  QVariant KeyLockValue(const QString& key) const;
  // The digest: FNV-1a over the key's UTF-8, the same in every client and
  // process (qHash is seeded per process).
  static quint64 KeyDigest(const QString& key);

  // A stock figure column as a reader selects it (no alias), for
  // StrictQuantity: the embedded engine's as stored text (its int column
  // would read a stored '12abc' as 12); a server's column itself, read by
  // its type (a text cast of SQL Server's float gives "1.23457e+006", of
  // PostgreSQL's real "1.234567e+06").
  QString StockFigure(const QString& column) const;

  // "select <columns> from <table> where <condition>" that also locks the rows
  // it reads until the transaction ends (a document a reversal or a return
  // works on: a second client waits, then reads what the first one left).
  // PostgreSQL: "… for update"; SQL Server: the table hint (updlock, rowlock);
  // the embedded engine: a plain select, its write lock (taken at BEGIN)
  // already lets one writer through at a time.
  QString LockingSelect(const QString& columns, const QString& table, const QString& condition) const;

 private:
  explicit Dialect(Kind kind) : kind_(kind) {}
  Kind kind_;
};

}  // namespace jxc
