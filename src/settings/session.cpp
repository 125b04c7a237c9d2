/*
 * Provides the one function-local Session, built on first call, and the storeroom rule, which
 * always clears ChosenPlace first.
 */
#include "settings/session.h"

namespace jxc {

Session& session() {
  static Session instance;
  return instance;
}

void ChooseStoreroom(Session& s, const std::function<void()>& showStorePicker,
                     bool copyOwnStoreroom) {
  s.ChosenPlace.clear();
  if (s.OperatorId == kSuperAdministratorId) {
    // An empty picker callback leaves ChosenPlace empty.
    if (showStorePicker) showStorePicker();
    return;
  }
  if (copyOwnStoreroom) s.ChosenPlace = s.OperatorStoreroom;
}

}  // namespace jxc
