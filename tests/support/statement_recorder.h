#pragma once
// Records every statement text the database layer sends while alive.
#include <QString>
#include <QStringList>

#include "db/db_access.h"

namespace jxc::test {

class StatementRecorder : public StatementObserver {
 public:
  StatementRecorder() { AddStatementObserver(this); }
  ~StatementRecorder() override { RemoveStatementObserver(this); }
  void StatementSent(const QString& connectionName, const QString& sql, bool ok) override;

  QStringList statements;  // in the order sent
  QStringList failed;      // those that did not run
  void Clear() { statements.clear(); failed.clear(); }
  // Statements that start with the given prefix (case-sensitive).
  QStringList StartingWith(const QString& prefix) const;
};

}  // namespace jxc::test
