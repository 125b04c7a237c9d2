#include "support/statement_recorder.h"

namespace jxc::test {

void StatementRecorder::StatementSent(const QString&, const QString& sql, bool ok) {
  statements << sql;
  if (!ok) failed << sql;
}

QStringList StatementRecorder::StartingWith(const QString& prefix) const {
  QStringList out;
  for (const QString& s : statements)
    if (s.startsWith(prefix)) out << s;
  return out;
}

}  // namespace jxc::test
