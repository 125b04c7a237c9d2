#pragma once
// Operator management: the per-operator rights table (user_rights), the
// disabled flag kept there, the list of accounts, new accounts, changes,
// passwords. user_tab stays as older clients know it: id, username, the
// password in plain text (they compare it), address, state.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "db/db_access.h"
#include "ledger/accounts/operators.h"
#include "ledger/accounts/rights.h"

namespace jxc {

// Row names of user_rights (value 1 or 0). A name without a row keeps what
// RightsByIdRule gives, so a later right needs rows, not a new column.
inline constexpr char kRightIssue[] = "issue";
inline constexpr char kRightReceive[] = "receive";
inline constexpr char kRightEditMinimums[] = "edit_minimums";
inline constexpr char kRightManageOperators[] = "manage_operators";
inline constexpr char kFlagDisabled[] = "disabled";

// Lowest id a new account gets: 1 and 2 carry the meanings of the id rule.
inline constexpr int kFirstOrdinaryOperatorId = 3;

// What the table says of one account, over the id rule.
struct AccountRights {
  Rights rights;
  bool disabled = false;
};

// The id rule with the rows of user_rights applied, except what ids 1 and 2
// mean (1: sees every storeroom, issues nothing, manages operators, never
// disabled; 2: receives nothing, never disabled), which no row changes.
struct RightRow {
  QString name;
  qint64 value = 0;
};
AccountRights ApplyRightRows(int operatorId, const std::vector<RightRow>& rows);

// Whether a right of that account is fixed by its id (the page shows it
// unchangeable).
bool IsFixedRight(int operatorId, const char* name);

SqlStatement AccountRightsStatement(int operatorId);
SqlStatement AllRightsStatement();
SqlStatement OperatorListStatement();
SqlStatement HighestOperatorIdStatement();
SqlStatement OperatorByIdStatement(int operatorId);
SqlStatement AccountNameStatement(const QString& name);
SqlStatement InsertOperatorStatement(int id, const QString& name, const QString& password, const QString& storeroom);
SqlStatement UpdateOperatorStatement(int id, const QString& name, const QString& storeroom);
SqlStatement SetPasswordStatement(int id, const QString& password);
SqlStatement DeleteRightStatement(int id, const QString& name);
SqlStatement InsertRightStatement(int id, const QString& name, qint64 value);

// The rights table is missing (a server the upgrade script has not reached)
// while user_tab is readable.
bool RightsTableMissing(DbConnection& db);

// The account's rights and flag: from the table, or by the id rule alone
// when the table is missing. nullopt when the table could not be read for
// another reason (rs.LastError()).
std::optional<AccountRights> ReadAccountRights(RecordSet& rs, int operatorId);

// One account as the management page lists it.
struct OperatorAccount {
  int id = 0;
  QString name;
  QString storeroom;
  Rights rights;
  bool disabled = false;
};

struct OperatorListing {
  bool ok = false;
  QString error;                          // the database's reason when not ok
  bool rightsTableMissing = false;        // listed with the id rule's rights
  std::vector<OperatorAccount> accounts;  // in id order
};
OperatorListing ListOperators(DbConnection& db);

// The outcome of a change; `message` is what the operator reads (the
// database's reason for Failed).
struct OperatorChange {
  enum class Kind { Done, NotPermitted, Invalid, DuplicateName, NotFound, TableMissing, Failed };
  Kind kind = Kind::Failed;
  QString message;
  int id = 0;  // the account changed or added
  bool Done() const { return kind == Kind::Done; }
};

// The rights that may be given (IsFixedRight ones are kept as the id rule has them).
struct AccountForm {
  QString name;
  QString password;  // new accounts only
  QString storeroom;
  bool mayIssue = true;
  bool mayReceive = true;
  bool mayEditMinimums = true;
  bool mayManageOperators = false;
};

// A new account with the next free id >= kFirstOrdinaryOperatorId: the
// highest id plus one, claimed by the insert itself (the id is the primary
// key); when another client took it meanwhile, the next one is tried.
OperatorChange AddOperator(DbConnection& db, const AccountForm& form);
// Name, storeroom and rights of an account.
OperatorChange UpdateOperator(DbConnection& db, int id, const AccountForm& form);
OperatorChange SetOperatorDisabled(DbConnection& db, int id, bool disabled);
OperatorChange SetOperatorPassword(DbConnection& db, int id, const QString& password);
// The operator's own password: the old one must match (as the login
// compares), the new one typed twice alike and not empty.
OperatorChange ChangeOwnPassword(DbConnection& db, int id, const QString& oldPassword, const QString& newPassword,
                                 const QString& repeated);

// Texts.
QString OperatorRightsText(int id, const Rights& rights);  // the list's 权限 column
QString OperatorStateText(bool disabled);                  // its 状态 column
QString DisabledLoginText();
QString ManageRefusedText();
QString RightsTableMissingText();

}  // namespace jxc
