/*
 * Works out an operator's default rights from the account id alone and provides the refusal texts
 * that services and pages show unchanged.
 */
#include "ledger/accounts/rights.h"

namespace jxc {

// Every id starts from Rights' defaults: issue, receive and edit minimums, but no management and
// only his own storeroom. Id 1 gains every storeroom and management and loses issuing; id 2 loses
// receiving. Id 7, for example, keeps the defaults as they are.
Rights RightsByIdRule(int operatorId) {
  Rights r;
  if (operatorId == kSuperAdministratorId) {
    r.seesEveryStoreroom = true;
    r.mayIssue = false;
    r.mayManageOperators = true;
  }
  if (operatorId == kNoStockInOperatorId) r.mayReceive = false;
  return r;
}

QString IssueRefusedText(const Rights& rights) {
  return rights.seesEveryStoreroom ? QStringLiteral("当前登陆ID为超级管理员,只能进行库存查询")
                                   : QStringLiteral("当前登陆ID没有出库权限,只能进行库存查询");
}

QString ReceiptRefusedText() { return QStringLiteral("当前登陆ID没有入库权限,不能进行采购入库."); }

QString MinimumRefusedText() { return QStringLiteral("只能修改本库房产品的最低库存."); }

QString MinimumRightMissingText() { return QStringLiteral("当前登陆ID没有修改最低库存的权限."); }

// Compares the member pointer with each right in turn. seesEveryStoreroom is a bool member too,
// but it matches none and gets "".
QString MissingRightText(bool Rights::*right) {
  if (right == &Rights::mayIssue) return QStringLiteral("无出库权限");
  if (right == &Rights::mayReceive) return QStringLiteral("无入库权限");
  if (right == &Rights::mayEditMinimums) return QStringLiteral("无修改最低库存权限");
  if (right == &Rights::mayManageOperators) return QStringLiteral("无管理操作员权限");
  return QString();
}

}  // namespace jxc
