// RecordSet: runs a statement and keeps its rows as text (a snapshot), or
// hands them on as they are read.
#include <QStringDecoder>

#include <sqlite3.h>

#include <QDateTime>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "db/db_access.h"
#include "db/db_access_internal.h"

namespace jxc {

using db_internal::BindableValue;
using db_internal::ExecQt;
using db_internal::IsConnectionError;
using db_internal::OdbcConnectionDead;
using db_internal::ServerErrorText;
using db_internal::SqliteErrorText;

namespace {

// Binds the values to a prepared SQLite statement; false when a value has no
// SQLite form or the counts differ.
bool BindSqlite(sqlite3_stmt* stmt, const QVariantList& values, QString* error) {
  // The statement's placeholders and the values must match one for one: "WHERE a = ? AND b = ?"
  // with a single value fails here with "statement has 2 places for 1 values", before anything is
  // bound.
  if (sqlite3_bind_parameter_count(stmt) != values.size()) {
    *error = QStringLiteral("statement has %1 places for %2 values")
                 .arg(sqlite3_bind_parameter_count(stmt))
                 .arg(values.size());
    return false;
  }
  for (int i = 0; i < values.size(); ++i) {
    // Values go through the same conversion as the QtSql path, so one value reaches either engine
    // in the same form; an invalid QVariant becomes SQL NULL.
    const QVariant v = BindableValue(values[i]);
    int rc;
    if (!v.isValid()) {
      rc = sqlite3_bind_null(stmt, i + 1);
    } else if (v.typeId() == QMetaType::QString) {
      const QByteArray utf8 = v.toString().toUtf8();
      // SQLITE_TRANSIENT makes the engine copy the bytes, which it must because utf8 is gone once
      // this branch ends.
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
      // Any other type is bound by its text form.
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

// How a column's values turn into text.
enum class ColumnClass { Integer, Single, Double, Money, DateTime, Text, Bit, Binary, Unknown };

// Single columns get 4 decimals and the rest 8; 2.5 becomes "2.5000" or "2.50000000". The 512-char
// buffer holds the widest fixed form of any double, whose integer part has at most 309 digits.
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
    // Only the first 19 characters are parsed, so fractional seconds or a zone suffix are dropped.
    // A "T" separator is accepted, and a bare date gets 00:00:00.
    dt = QDateTime::fromString(s.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid()) dt = QDateTime::fromString(s.left(19), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    if (!dt.isValid()) {
      const QDate d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
      if (d.isValid()) dt = QDateTime(d, QTime(0, 0));
    }
    // Text matching none of the three forms is kept as it came.
    if (!dt.isValid()) return s;
  }
  return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// SQLite reports declared column types as text; map them like a server would.
ColumnClass ClassForDeclaredType(const char* declared) {
  // The checks run in order and the first match wins, so any type naming "INT" anywhere (BIGINT,
  // SMALLINT) is Integer before the text or numeric tests are tried.
  if (!declared) return ColumnClass::Unknown;  // an expression: decided per value
  const QByteArray t = QByteArray(declared).toUpper();
  if (t.contains("INT")) return ColumnClass::Integer;
  if (t.contains("CHAR") || t.contains("TEXT") || t.contains("CLOB")) return ColumnClass::Text;
  if (t.contains("BLOB") || t.contains("BINARY") || t.contains("IMAGE")) return ColumnClass::Binary;
  if (t.contains("MONEY")) return ColumnClass::Money;
  // A type starting with REAL and naming SINGLE is Single; any other REAL falls to Double below.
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
  // For an SQL type code outside the list, the class comes from the value type Qt reports for the
  // field.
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
  // NULL stays a null QString, which Keep stores as a cell of length -1.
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
  // Unknown columns are shown as the "UN_KNOW" marker rather than their value.
  return QStringLiteral("UN_KNOW");
}

}  // namespace

struct RecordSet::Impl {
  DbConnection* connection = nullptr;
  bool open = false;
  int rowCount = 0;
  // The current row of the snapshot. It equals rowCount once MoveNext has passed the last row, and
  // then every read fails.
  int position = 0;
  // -1 whenever the count is unknown, including for statements that return rows.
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
  // While set, cells are not stored; each row is written into row and handed to the visitor by
  // RowDone.
  const RowVisitor* visitor = nullptr;  // set while ForEachRow streams
  std::vector<QString> row;             // the streamed row

  // Mutable so the const readers can advance the guess.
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
    // A match that differs only in letter case does not move nextColumn, so the fast path is kept
    // for exact spellings.
    for (int i = 0; i < names.size(); ++i)
      if (names[i].compare(column, Qt::CaseInsensitive) == 0) return i;
    return -1;
  }
  // lastError and rowsAffected are kept, so a failure can still be read after the snapshot is
  // dropped.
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

  // In snapshot mode a null text becomes a length -1 cell, and other texts are appended to chars.
  // In streamed mode the text replaces the row slot.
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
    // The visitor never sees a null: a SQL NULL reaches it as an empty text.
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
    // The magnitude is taken unsigned so the smallest qint64 needs no negation in signed
    // arithmetic. For -305, the digits 5, 0 and 3 are written back to front, then '-' is added,
    // giving "-305" with length 4. Twenty units are the most any qint64 needs.
    quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    do *--begin = char16_t(u'0' + magnitude % 10);
    while ((magnitude /= 10) > 0);
    if (value < 0) *--begin = u'-';
    const qsizetype length = end - begin;
    if (visitor) {
      if (row.size() != size_t(names.size())) row.resize(size_t(names.size()));
      QString& cell = row[size_t(column)];
      // The slot's own buffer is reused when nothing else shares it; otherwise a fresh string of
      // the exact length is made.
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
      // Decoding in place needs an unshared buffer with room for one UTF-16 unit per byte.
      // Otherwise a new string is decoded.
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
    // Growth at least doubles the capacity, so appending many cells costs amortized constant time
    // per cell.
    if (chars.capacity() < at + size_t(bytes)) chars.reserve(std::max(at + size_t(bytes), chars.capacity() * 2));
    chars.resize(at + size_t(bytes));
    QChar* begin = reinterpret_cast<QChar*>(chars.data() + at);
    QChar* end = utf8Decoder.appendToBuffer(begin, QByteArrayView(p, bytes));
    // chars is sized for the worst case first and then cut back to the units actually decoded.
    chars.resize(at + size_t(end - begin));
    cells.push_back(Cell{qsizetype(at), qsizetype(end - begin)});
  }
  QString Text(const Cell& cell) const {
    if (cell.length <= 0) return QString(QLatin1String(""));
    return QString(reinterpret_cast<const QChar*>(chars.data() + cell.offset), cell.length);
  }
  // The visitor gets the column names and one text per column, valid only for this call, since the
  // next row overwrites them.
  void RowDone() {
    if (visitor) (*visitor)(names, row.data());
  }

  bool RunSqlite(DbConnection& conn, sqlite3* db, const SqlStatement& statement);
  bool RunQt(QSqlDatabase db, const SqlStatement& statement);
};

bool RecordSet::Impl::RunSqlite(DbConnection& conn, sqlite3* db, const SqlStatement& statement) {
  const QByteArray utf8 = statement.text.toUtf8();
  // Taking the statement removes it from the connection's store while it runs. It goes back
  // through KeepSqliteStatement only after a complete run and is finalized on any failure.
  sqlite3_stmt* stmt = conn.TakeSqliteStatement(utf8);
  if (!stmt) {
    const char* tail = nullptr;
    // Text that fails to compile, or that compiles to no statement, ends here; sqlite3_finalize
    // accepts a null handle.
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
  // A statement without columns is stepped once; its count of changed rows comes from the engine.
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
      // sqlite3_column_text also gives the text form of a number stored in a text column.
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
        // The first row's non-null value fixes the class for every later row, so a column of SUM
        // results is formatted alike throughout. If that value is NULL, each later value decides
        // its own class and the column keeps Unknown.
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
      // A NULL value arrives here as a null text and is kept as NULL.
      Keep(c, std::move(text));
    }
    RowDone();
    ++rows;
  }
  // An error partway through drops the snapshot; rows already handed to a visitor stay handed.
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
  // Rows are read once, front to back, into the snapshot. HighPrecision has QtSql return exact
  // numeric values as strings rather than doubles, so Money columns keep their exact text.
  q.setForwardOnly(true);
  q.setNumericalPrecisionPolicy(QSql::HighPrecision);
  if (!ExecQt(q, statement)) {
    lastError = ServerErrorText(q.lastError());
    // The flag lets OpenStatement mark the connection broken, so the next statement reopens it.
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
      // Only SQL NULL stays a null text; any other value whose text came out null is kept as an
      // empty text.
      if (!v.isNull() && text.isNull()) text = QLatin1String("");
      Keep(c, std::move(text));
    }
    RowDone();
    ++rows;
  }
  // Fetching rows can fail after the statement itself succeeded; the rows read so far are then
  // discarded.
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
  // Attaching drops any snapshot of the previous connection.
  d->Reset();
  return true;
}

bool RecordSet::OpenStatement(const SqlStatement& sql) {
  // Close runs first so that a failed open never leaves the previous statement's rows readable.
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
  // A connection set to leave row counts unreported reports -1 for every statement without
  // columns.
  if (ok && conn.RowCountsUnreported() && d->names.isEmpty()) d->rowsAffected = -1;
  if (!ok) {
    d->Reset();
    // Only a lost connection is marked broken; an ordinary statement error leaves it open.
    if (d->connectionLost) conn.MarkBroken();
  }
  // The connection's last error mirrors this statement's, and a success clears it there too.
  conn.SetLastError(d->lastError);
  conn.NotifySent(sql, ok);
  return ok;
}

bool RecordSet::ForEachRow(const SqlStatement& statement, const RowVisitor& row) {
  d->visitor = &row;
  const bool ok = OpenStatement(statement);
  d->visitor = nullptr;
  // Assigning an empty vector frees the streamed row's buffers rather than keeping them for a
  // later call.
  d->row = {};
  // Nothing was stored while streaming, so the record set is left closed and RecordCount returns
  // -1.
  Close();
  return ok;
}

int RecordSet::RecordCount() const { return d->open ? d->rowCount : -1; }

bool RecordSet::ReadText(const QString& column, QString& value) const {
  // Looking up the column only on an existing row keeps the nextColumn guess from moving on a
  // failed read.
  const int c = d->open && d->position < d->rowCount ? d->ColumnIndex(column) : -1;
  if (c < 0) {
    value.clear();
    return false;
  }
  // Cells are stored row by row: with 3 columns, row 2, column 1 is cell 2 × 3 + 1 = 7.
  const Impl::Cell& cell = d->cells[size_t(d->position) * d->names.size() + c];
  // NULL and empty texts both read back as an empty text with success, so ReadText cannot tell
  // them apart.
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
  // Only Integer columns are read, including expression columns whose first non-null value was an
  // integer; a NULL cell reads as false.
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
  // Out-of-range values are clamped rather than wrapped: 5000000000 reads as 2147483647.
  value = static_cast<int>(std::clamp<qint64>(v, INT_MIN, INT_MAX));
  return true;
}

bool RecordSet::MoveNext() {
  // Stepping onto the position past the last row still returns true. With 2 rows, the calls move
  // 0→1 and 1→2, and only the third call returns false.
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
