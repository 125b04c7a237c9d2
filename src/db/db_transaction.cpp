// TransactionGuard: a transaction that rolls back unless committed.
#include "db/db_access.h"

namespace jxc {

TransactionGuard::TransactionGuard(DbConnection& connection) : connection_(connection) {
  // When BEGIN fails, active_ stays false and the guard never commits or rolls back.
  active_ = connection_.BeginTransaction();
}

TransactionGuard::~TransactionGuard() {
  if (active_ && !committed_) connection_.Rollback();
}

bool TransactionGuard::Active() const { return active_ && !committed_; }

bool TransactionGuard::Commit() {
  if (!active_ || committed_) return false;
  // committed_ is set before the commit is sent, so a failed commit is not rolled back again and a
  // second Commit returns false.
  committed_ = true;
  return connection_.Commit();
}

}  // namespace jxc
