#pragma once
// The projects of a storeroom (xiangmu_mc): listed, added and deleted.
#include <QString>
#include <QStringList>

#include "db/db_access.h"

namespace jxc {

SqlStatement StoreroomProjectsStatement(const QString& storeroom);
// The name is stored as given (not trimmed).
SqlStatement AddProjectStatement(const QString& name, const QString& storeroom);
// Every row of that name in that storeroom.
SqlStatement DeleteProjectStatement(const QString& name, const QString& storeroom);

// The project names of the storeroom in stored order (none when the
// statement fails).
QStringList StoreroomProjects(DbConnection& db, const QString& storeroom);
// True when the row was stored.
bool AddProject(DbConnection& db, const QString& name, const QString& storeroom);
// True when at least one row went: a statement that removed nothing (another
// client was quicker) did not delete the project either.
bool DeleteProject(DbConnection& db, const QString& name, const QString& storeroom);

}  // namespace jxc
