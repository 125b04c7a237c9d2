/*
 * StatementSent appends to statements, values and described together, so index i in all three
 * refers to the same statement; failed keeps only the texts of statements sent with ok false. Both
 * prefix queries filter by statement text and return entries in the order they were sent.
 */
#include "support/statement_recorder.h"

namespace jxc::test {

void StatementRecorder::StatementSent(const QString&, const SqlStatement& statement, bool ok) {
  statements << statement.text;
  values << statement.values;
  described << DescribeStatement(statement);
  if (!ok) failed << statement.text;
}

QStringList StatementRecorder::StartingWith(const QString& prefix) const {
  QStringList out;
  for (const QString& s : statements)
    if (s.startsWith(prefix)) out << s;
  return out;
}

QStringList StatementRecorder::DescribedStartingWith(const QString& prefix) const {
  QStringList out;
  // The index into described relies on the parallel lists staying the same length, which
  // StatementSent and Clear keep true.
  for (qsizetype i = 0; i < statements.size(); ++i)
    if (statements[i].startsWith(prefix)) out << described[i];
  return out;
}

}  // namespace jxc::test
