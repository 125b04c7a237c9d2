/*
 * Lists, adds and deletes the project names of a storeroom in xiangmu_mc. Each function opens its
 * own record set on the caller's connection and runs one parameterised statement.
 */
#include "ledger/accounts/projects.h"

namespace jxc {

SqlStatement StoreroomProjectsStatement(const QString& storeroom) {
  return {QStringLiteral("SELECT ming_cheng FROM xiangmu_mc where di_dian = ?"), {storeroom}};
}

SqlStatement AddProjectStatement(const QString& name, const QString& storeroom) {
  return {QStringLiteral("INSERT INTO xiangmu_mc (ming_cheng ,di_dian) VALUES (?,?)"), {name, storeroom}};
}

SqlStatement DeleteProjectStatement(const QString& name, const QString& storeroom) {
  return {QStringLiteral("DELETE FROM xiangmu_mc WHERE ming_cheng = ? and di_dian=? "), {name, storeroom}};
}

QStringList StoreroomProjects(DbConnection& db, const QString& storeroom) {
  RecordSet rs;
  rs.AttachConnection(db);
  QStringList names;
  if (!rs.OpenStatement(StoreroomProjectsStatement(storeroom))) return names;
  // The count is taken once, and each pass reads the current row before moving on. For example,
  // three rows give three names, in the order the statement returned them.
  const int count = rs.RecordCount();
  names.reserve(count);
  // One buffer is reused across rows; ReadText overwrites it each time, and the list keeps its own
  // copy of every name.
  QString name;
  for (int n = 0; n < count; ++n) {
    rs.ReadText(QStringLiteral("ming_cheng"), name);
    names << name;
    rs.MoveNext();
  }
  return names;
}

bool AddProject(DbConnection& db, const QString& name, const QString& storeroom) {
  RecordSet rs;
  rs.AttachConnection(db);
  // Nothing checks for an existing row of that name first, so the result only tells whether the
  // insert ran.
  return rs.OpenStatement(AddProjectStatement(name, storeroom));
}

bool DeleteProject(DbConnection& db, const QString& name, const QString& storeroom) {
  RecordSet rs;
  rs.AttachConnection(db);
  return rs.OpenStatement(DeleteProjectStatement(name, storeroom)) && rs.RowsAffected() != 0;
}

}  // namespace jxc
