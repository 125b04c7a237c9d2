#pragma once
// What the parts of the database access (db_*.cpp) share; nothing outside
// src/db includes it.
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <vector>

#include "db/db_access.h"

struct sqlite3;

namespace jxc::db_internal {

// How a bound value goes to the engine: texts stay texts (a null QString is
// the empty text, not NULL), integers of every width go as 64-bit integers.
QVariant BindableValue(const QVariant& v);
// Prepares and runs a statement through QtSql with its values bound.
bool ExecQt(QSqlQuery& q, const SqlStatement& statement);
std::vector<StatementObserver*>& Observers();

bool IsConnectionError(const QSqlError& e);
// QODBC reports a lost server as an ordinary statement error; the driver
// knows better once a statement has failed on the dead link.
bool OdbcConnectionDead(const QSqlDatabase& db);
// What the operator reads for a failed statement of a server or of the embedded engine.
QString ServerErrorText(const QSqlError& e);
QString SqliteErrorText(sqlite3* db);

}  // namespace jxc::db_internal
