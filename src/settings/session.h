#pragma once
// The process-wide session record shared by every window.
#include <QString>
#include <functional>

namespace jxc {

struct Session {
  QString ClientVersion;
  QString OperatorName;
  int OperatorId = 0;
  QString OperatorStoreroom;
  QString ChosenPlace;
  QString ChosenProject;

  void Clear() { *this = Session(); }
};

// The one instance of the process.
Session& session();

inline constexpr int kSuperAdministratorId = 1;
inline constexpr int kNoStockInOperatorId = 2;

// The storeroom rule every operation that needs a storeroom follows first:
// ChosenPlace is emptied; the super administrator gets the picker (which sets
// ChosenPlace on "确定" and leaves it empty otherwise); everybody else works on
// his own storeroom. With copyOwnStoreroom false (the stock-out search) the
// last step is left out.
void ChooseStoreroom(Session& s, const std::function<void()>& showStorePicker,
                     bool copyOwnStoreroom = true);

}  // namespace jxc
