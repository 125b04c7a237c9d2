/*
 * Builds the login's statements on user_tab and banben and runs them on a record set the caller
 * supplies. Each runner opens one statement, reads the first row's columns and closes the record
 * set before it returns, so the same record set can go straight on to the next call.
 */
#include "ledger/accounts/operators.h"

#include <algorithm>

namespace jxc {

SqlStatement OperatorLookupStatement(const QString& name) {
  return {QStringLiteral("select * from user_tab where username=?"), {name}};
}

SqlStatement ReleasedVersionStatement() { return {QStringLiteral("SELECT * FROM banben")}; }

SqlStatement OperatorStateStatement(const QString& name, int state) {
  return {QStringLiteral("UPDATE user_tab SET state = ? WHERE username = ?"), {qint64(state), name}};
}

std::optional<Operator> FindOperator(RecordSet& rs, const QString& name) {
  rs.OpenStatement(OperatorLookupStatement(name));
  Operator found;
  rs.ReadText(QStringLiteral("username"), found.name);
  rs.ReadText(QStringLiteral("password"), found.password);
  rs.ReadInteger(QStringLiteral("id"), found.id);
  rs.ReadText(QStringLiteral("address"), found.storeroom);
  rs.Close();
  // No row reads as an empty name; a row without a name is no account either.
  if (found.name.isEmpty()) return std::nullopt;
  return found;
}

// The two sizes are folded into diff before the loop, so two texts of different lengths never
// compare equal, even where the shorter one's zero padding would match. The loop always runs over
// the longer size and never stops early.
bool SamePassword(const QString& stored, const QString& typed) {
  // UTF-8 keeps every character distinct, so equal bytes mean equal texts.
  const QByteArray a = stored.toUtf8();
  const QByteArray b = typed.toUtf8();
  const qsizetype n = std::max(a.size(), b.size());
  unsigned diff = unsigned(a.size() ^ b.size());
  for (qsizetype i = 0; i < n; ++i) {
    const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    diff |= unsigned(x ^ y);
  }
  return diff == 0;
}

QString ReleasedVersion(RecordSet& rs) {
  rs.OpenStatement(ReleasedVersionStatement());
  QString version;
  rs.ReadText(QStringLiteral("version"), version);
  rs.Close();
  return version;
}

// Success means only that the update ran; the number of rows it changed is not looked at, so a
// name without a row still gives true.
bool SetOperatorState(RecordSet& rs, const QString& name, int state) {
  const bool ok = rs.OpenStatement(OperatorStateStatement(name, state));
  rs.Close();
  return ok;
}

}  // namespace jxc
