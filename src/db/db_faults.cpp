// Engine faults: what a failed statement means and what the operator reads.
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <QSqlDriver>
#include <QSqlError>
#include <cerrno>

#include "core/shared_library.h"
#include "db/db_access.h"
#include "db/db_access_internal.h"

namespace jxc {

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

namespace db_internal {

bool IsConnectionError(const QSqlError& e) { return e.type() == QSqlError::ConnectionError; }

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

QString ServerErrorText(const QSqlError& e) {
  const QString text = e.text();
  return ExplainEngineError(ServerFault(e.nativeErrorCode(), text), text);
}

QString SqliteErrorText(sqlite3* db) {
  return ExplainEngineError(SqliteFault(sqlite3_extended_errcode(db)), QString::fromUtf8(sqlite3_errmsg(db)));
}

}  // namespace db_internal
}  // namespace jxc
