#pragma once
// Records every statement the database layer sends while alive: its text and
// its bound values.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "db/db_access.h"

namespace jxc::test {

class StatementRecorder : public StatementObserver {
 public:
  StatementRecorder() { AddStatementObserver(this); }
  ~StatementRecorder() override { RemoveStatementObserver(this); }
  void StatementSent(const QString& connectionName, const SqlStatement& statement, bool ok) override;

  QStringList statements;      // texts, in the order sent
  QList<QVariantList> values;  // the bound values of each, same order
  QStringList described;       // DescribeStatement of each: text | values
  QStringList failed;          // texts of those that did not run
  void Clear() {
    statements.clear();
    values.clear();
    described.clear();
    failed.clear();
  }
  // Texts that start with the given prefix (case-sensitive).
  QStringList StartingWith(const QString& prefix) const;
  // Described statements whose text starts with the given prefix.
  QStringList DescribedStartingWith(const QString& prefix) const;
};

}  // namespace jxc::test
