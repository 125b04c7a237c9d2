// Statements: how their values are shown and bound, and who sees them sent.
#include <QSqlQuery>
#include <algorithm>

#include "db/db_access.h"
#include "db/db_access_internal.h"

namespace jxc {

// Copies the statement and replaces each value whose index is listed in secretValues with
// kMaskedValue. An index outside the values is skipped, and a listed duplicate only masks the same
// value again.
SqlStatement WithSecretsMasked(const SqlStatement& statement) {
  SqlStatement masked = statement;
  for (const qsizetype i : statement.secretValues)
    if (i >= 0 && i < masked.values.size()) masked.values[i] = kMaskedValue;
  return masked;
}

// Builds the text a log shows: the statement text, then " |" and each value after masking. For
// example, values 3 and "ab" give "… | 3 'ab'". Strings are always quoted, so a null QString
// prints as ''. Invalid values and nulls of other types print NULL.
QString DescribeStatement(const SqlStatement& statement) {
  QString out = statement.text;
  // With no values the text comes back alone, without the separator.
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

namespace db_internal {

// Turns an invalid value into a default QVariant, which binds as SQL NULL. Every integer type
// listed is widened to qlonglong, and any other type passes through unchanged.
QVariant BindableValue(const QVariant& v) {
  if (!v.isValid()) return QVariant();
  switch (v.typeId()) {
    case QMetaType::QString:
      // A null QString is bound as an empty string, not as NULL.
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

// Without values the text runs directly, without a prepare. With values it is prepared and the
// values are bound in list order, so their count and order must match the '?' in the text. The
// result is false when prepare or exec fails, and q keeps the error.
bool ExecQt(QSqlQuery& q, const SqlStatement& statement) {
  if (statement.values.isEmpty()) return q.exec(statement.text);
  if (!q.prepare(statement.text)) return false;
  for (const QVariant& v : statement.values) q.addBindValue(BindableValue(v));
  return q.exec();
}

// This list is a function-local static created on first use. It holds observer pointers it does
// not own.
std::vector<StatementObserver*>& Observers() {
  static std::vector<StatementObserver*> list;
  return list;
}

}  // namespace db_internal

using db_internal::Observers;

// Adding the same observer twice registers it twice.
void AddStatementObserver(StatementObserver* observer) { Observers().push_back(observer); }

void RemoveStatementObserver(StatementObserver* observer) {
  auto& list = Observers();
  // Removes every occurrence of the observer. A pointer that is not in the list leaves it
  // unchanged.
  list.erase(std::remove(list.begin(), list.end(), observer), list.end());
}

}  // namespace jxc
