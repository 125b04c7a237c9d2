#pragma once
// Operator accounts (user_tab): the login look-up, the online state and the
// released client version (banben) the login compares with its own.
#include <QString>
#include <optional>

#include "db/db_access.h"

namespace jxc {

// One account as the login reads it.
struct Operator {
  int id = 0;
  QString name;
  QString password;   // as stored; compared by the login window
  QString storeroom;  // the address column
};

// Online state values of user_tab.state.
inline constexpr int kOperatorOffline = 0;
inline constexpr int kOperatorOnline = 1;

SqlStatement OperatorLookupStatement(const QString& name);
SqlStatement ReleasedVersionStatement();
SqlStatement OperatorStateStatement(const QString& name, int state);

// The first account of that exact name (blanks and letter case count), or
// nullopt when there is none, the row has no name, or the statement failed
// (rs.LastError() tells which). The record set is left closed.
std::optional<Operator> FindOperator(RecordSet& rs, const QString& name);

// The version banben announces ("" when it holds no row or NULL, or the
// statement failed). The record set is left closed.
QString ReleasedVersion(RecordSet& rs);

// Passwords compared byte for byte (letter case counts), in a time that does
// not depend on where the first difference lies.
bool SamePassword(const QString& stored, const QString& typed);

// Marks the named operator online or offline; false when the statement did
// not run (rs.LastError() names the database's error).
bool SetOperatorState(RecordSet& rs, const QString& name, int state);

}  // namespace jxc
