#pragma once
// The few things that differ between the database engines.
#include <QString>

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

 private:
  explicit Dialect(Kind kind) : kind_(kind) {}
  Kind kind_;
};

}  // namespace jxc
