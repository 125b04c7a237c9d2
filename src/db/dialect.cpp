/*
 * Builds the SQL text that differs between SQL Server, SQLite and PostgreSQL: the clock query,
 * session setup, LIKE patterns, ordering, and locks on keys and stock rows. For hands out one
 * shared instance per kind, and the private constructor allows no others. Each method switches on
 * kind_, with SQL Server handled after the switch. KeyLockValue supplies the bound value for
 * KeyLockStatement, and KeyLockRefusal reads that statement's "granted" column when
 * KeyLockReturnsCode is true.
 */
#include "db/dialect.h"

namespace jxc {

const Dialect& Dialect::For(Kind kind) {
  static const Dialect sqlServer(Kind::SqlServer);
  static const Dialect sqlite(Kind::Sqlite);
  static const Dialect postgres(Kind::PostgreSql);
  // Any kind not matched here falls through to the SQL Server instance.
  switch (kind) {
    case Kind::Sqlite:
      return sqlite;
    case Kind::PostgreSql:
      return postgres;
    case Kind::SqlServer:
      break;
  }
  return sqlServer;
}

Dialect::Kind Dialect::KindForOdbcDriver(const QString& driverName) {
  // PostgreSQL is checked first, so a name containing both words counts as PostgreSQL. "FreeTDS"
  // matches neither and gives SqlServer.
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
    case Kind::SqlServer:
      break;
  }
  // Style 120 formats as yyyy-mm-dd hh:mi:ss, and varchar(19) cuts off anything after the seconds.
  return QStringLiteral("SELECT CONVERT(varchar(19), DATEADD(hour, 8, GETUTCDATE()), 120) AS now");
}

QStringList Dialect::SessionStatements() const {
  if (kind_ == Kind::SqlServer) return {QStringLiteral("SET NOCOUNT OFF")};
  return {};
}

QString Dialect::ContainsPattern(QString keyword) const {
  // For example, the keyword a\b becomes %a\\b% on PostgreSQL and stays %a\b% elsewhere. The
  // keyword is a copy, so the caller's string is untouched.
  if (kind_ == Kind::PostgreSql) keyword.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  return QLatin1Char('%') + keyword + QLatin1Char('%');
}

QString Dialect::OrderBy(const QStringList& columns) const {
  // On SQLite {"num", "name"} gives "order by +num, +name", and elsewhere "order by num, name". An
  // empty list yields "order by " with no terms.
  const QString prefix = kind_ == Kind::Sqlite ? QStringLiteral("+") : QString();
  QStringList terms;
  for (const QString& column : columns) terms << prefix + column;
  return QStringLiteral("order by ") + terms.join(QStringLiteral(", "));
}

QString Dialect::KeyLockStatement() const {
  switch (kind_) {
    case Kind::Sqlite:
      return QString();
    case Kind::PostgreSql:
      return QStringLiteral("select pg_advisory_xact_lock(?)");
    case Kind::SqlServer:
      break;
  }
  // Waits like the row locks of the same transaction do (the session's lock
  // time-out). NOCOUNT goes back off for the session's later statements.
  return QStringLiteral(
      "SET NOCOUNT ON; DECLARE @r int; "
      "EXEC @r = sp_getapplock @Resource = ?, @LockMode = 'Exclusive', @LockOwner = 'Transaction'; "
      "SET NOCOUNT OFF; SELECT @r AS granted");
}

QString Dialect::KeyLockRefusal(const QString& code) {
  bool ok = false;
  // For example, " 1 " trims to 1 and returns empty (lock held). Empty or non-numeric text means
  // no answer was read. A code like -5 is reported with its number.
  const int value = code.trimmed().toInt(&ok);
  if (ok && value >= 0) return QString();
  QString why;
  if (!ok)
    why = QStringLiteral("数据库没有回答是否加锁成功");
  else if (value == -1)
    why = QStringLiteral("等待超时");
  else if (value == -2)
    why = QStringLiteral("加锁请求被取消");
  else if (value == -3)
    why = QStringLiteral("被数据库选为死锁牺牲者");
  else
    why = QStringLiteral("数据库返回错误 %1").arg(value);
  return QStringLiteral("没能取得库存锁(%1),本次没有记账,请稍后重试.").arg(why);
}

QString Dialect::StockRowLockStatement() const {
  switch (kind_) {
    case Kind::Sqlite:
      return QString();
    case Kind::PostgreSql:
      return QStringLiteral("select quantity from tab_total where num = ? and name = ? and place = ? for update");
    case Kind::SqlServer:
      break;
  }
  return QStringLiteral(
      "select quantity from tab_total with (updlock, rowlock) where num = ? and name = ? and place = ?");
}

QString Dialect::StockRowsLockStatement(int rows) const {
  // Other engines, or a count below one, get empty text.
  if (kind_ != Kind::PostgreSql || rows < 1) return QString();
  QString text = QStringLiteral("select t.quantity from (values ");
  // With rows = 2 the list reads "(?, ?, ?), (?, ?, ?)", which is six placeholders.
  for (int i = 0; i < rows; ++i) text += i ? QStringLiteral(", (?, ?, ?)") : QStringLiteral("(?, ?, ?)");
  return text + QStringLiteral(
                    ") as k(num, name, place) cross join lateral (select quantity from tab_total where num = k.num "
                    "and name = k.name and place = k.place for update) t");
}

QVariant Dialect::KeyLockValue(const QString& key) const {
  const quint64 digest = KeyDigest(key);
  // The digest is reinterpreted as a signed 64-bit value, so digests at or above 2^63 become
  // negative, identically in every client.
  if (kind_ == Kind::PostgreSql) return QVariant(qint64(digest));
  // For example, digest 0xff gives "jxc.key.00000000000000ff": 16 lowercase hex digits,
  // zero-padded.
  return QVariant(QStringLiteral("jxc.key.%1").arg(digest, 16, 16, QLatin1Char('0')));
}

QString Dialect::StockFigure(const QString& column) const {
  // For example, "quantity" gives "cast(quantity as varchar(20))".
  if (kind_ == Kind::Sqlite) return QStringLiteral("cast(%1 as varchar(20))").arg(column);
  return column;
}

QString Dialect::LockingSelect(const QString& columns, const QString& table, const QString& condition) const {
  const QString select = QStringLiteral("select ") + columns + QStringLiteral(" from ") + table;
  switch (kind_) {
    case Kind::Sqlite:
      return select + QStringLiteral(" where ") + condition;
    case Kind::PostgreSql:
      return select + QStringLiteral(" where ") + condition + QStringLiteral(" for update");
    case Kind::SqlServer:
      break;
  }
  // The SQL Server hint goes between the table and "where". The condition is inserted as given,
  // placeholders included.
  return select + QStringLiteral(" with (updlock, rowlock) where ") + condition;
}

quint64 Dialect::KeyDigest(const QString& key) {
  // These are the 64-bit FNV offset basis and prime. Arithmetic wraps modulo 2^64, and an empty
  // key returns the basis unchanged.
  quint64 h = 14695981039346656037ULL;
  for (const char c : key.toUtf8()) {
    h ^= quint64(quint8(c));
    h *= 1099511628211ULL;
  }
  return h;
}

}  // namespace jxc
