#include "db/dialect.h"

namespace jxc {

const Dialect& Dialect::For(Kind kind) {
  static const Dialect sqlServer(Kind::SqlServer);
  static const Dialect sqlite(Kind::Sqlite);
  static const Dialect postgres(Kind::PostgreSql);
  switch (kind) {
    case Kind::Sqlite: return sqlite;
    case Kind::PostgreSql: return postgres;
    case Kind::SqlServer: break;
  }
  return sqlServer;
}

Dialect::Kind Dialect::KindForOdbcDriver(const QString& driverName) {
  if (driverName.contains(QStringLiteral("postgres"), Qt::CaseInsensitive)) return Kind::PostgreSql;
  if (driverName.contains(QStringLiteral("sqlite"), Qt::CaseInsensitive)) return Kind::Sqlite;
  return Kind::SqlServer;
}

QString Dialect::ServerBeijingTimeQuery() const {
  switch (kind_) {
    case Kind::Sqlite:
      return QStringLiteral("SELECT strftime('%Y-%m-%d %H:%M:%S', 'now', '+8 hours') AS now");
    case Kind::PostgreSql:
      return QStringLiteral(
          "SELECT to_char((now() AT TIME ZONE 'UTC') + interval '8 hours', "
          "'YYYY-MM-DD HH24:MI:SS') AS now");
    case Kind::SqlServer: break;
  }
  return QStringLiteral("SELECT CONVERT(varchar(19), DATEADD(hour, 8, GETUTCDATE()), 120) AS now");
}

}  // namespace jxc
