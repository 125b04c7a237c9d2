#pragma once
// What an operator may do: the id rule (RightsByIdRule) with the rows of the
// rights table over it (operator_accounts.h); a value of the signed-in
// operator, which the services check.
#include <QString>

namespace jxc {

struct Rights {
  // Looks into every storeroom: picks one per operation, sums the stock of all.
  bool seesEveryStoreroom = false;
  bool mayIssue = true;    // 产品出库
  bool mayReceive = true;  // 采购入库
  // Minimum stock of the own storeroom's rows; of every storeroom's with
  // seesEveryStoreroom.
  bool mayEditMinimums = true;
  bool mayManageOperators = false;  // 操作员管理

  bool operator==(const Rights&) const = default;
};

inline constexpr int kSuperAdministratorId = 1;
inline constexpr int kNoStockInOperatorId = 2;

// The rules of the account ids: 1 is the super administrator (looks
// everywhere, issues nothing), 2 receives nothing, everybody else is an
// ordinary operator of his own storeroom.
Rights RightsByIdRule(int operatorId);

// What the services answer for an action the operator has no right to; the
// pages show it as it is.
// The super administrator is told what he may do instead, as the stock-out
// page has always told him.
QString IssueRefusedText(const Rights& rights);
QString ReceiptRefusedText();
// A minimum of another storeroom's row (the own storeroom only).
QString MinimumRefusedText();
// No minimum at all.
QString MinimumRightMissingText();
// The hover tip of an item or button greyed for want of `right`
// ("无入库权限", …); "" for a member that is no right.
QString MissingRightText(bool Rights::*right);

}  // namespace jxc
