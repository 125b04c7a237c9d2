/*
 * Keeps operator accounts in user_tab and their rights as name/value rows in user_rights. To read
 * rights, the rows are laid over the defaults RightsByIdRule gives each id, and rows for the
 * rights fixed on the two special ids are ignored. Each change checks its form, checks that the
 * name is not taken, then writes the account and its right rows inside a TransactionGuard, rolling
 * back explicitly before it reports a failure. When user_rights does not exist, writes report
 * TableMissing, while reads fall back to the id rule alone. Every statement binds its values, and
 * the position of a password among them is listed in secretValues.
 */
#include "ledger/accounts/operator_accounts.h"

#include <QHash>
#include <climits>

namespace jxc {
namespace {

// Another client may take the id this one read as free; each retry reads the
// highest id again. Far more tries than two clients racing could need.
constexpr int kIdAttempts = 20;

// The match is exact, so callers pass a trimmed name.
bool Is(const QString& name, const char* right) { return name == QLatin1String(right); }

// The rights an account form decides; the disabled flag is not among them and is always written on
// its own.
const char* const kGivenRights[] = {kRightIssue, kRightReceive, kRightEditMinimums, kRightManageOperators};

// Any name other than the first three answers with mayManageOperators, so it is only called with
// entries of kGivenRights.
bool FormRight(const AccountForm& form, const char* name) {
  if (!qstrcmp(name, kRightIssue)) return form.mayIssue;
  if (!qstrcmp(name, kRightReceive)) return form.mayReceive;
  if (!qstrcmp(name, kRightEditMinimums)) return form.mayEditMinimums;
  return form.mayManageOperators;
}

// The id defaults to 0; only the Done outcomes below pass one.
OperatorChange Outcome(OperatorChange::Kind kind, QString message, int id = 0) {
  OperatorChange c;
  c.kind = kind;
  c.message = std::move(message);
  c.id = id;
  return c;
}

OperatorChange Invalid(const char* text) { return Outcome(OperatorChange::Kind::Invalid, QString::fromUtf8(text)); }

OperatorChange NotFound() { return Outcome(OperatorChange::Kind::NotFound, QStringLiteral("该账号不存在.")); }

OperatorChange DuplicateName() {
  return Outcome(OperatorChange::Kind::DuplicateName, QStringLiteral("账号已存在,请换一个账号."));
}

// The first row's column as a whole number; `fallback` when there is no row
// or no number (a NULL max() of an empty table).
qint64 FirstNumber(RecordSet& rs, const QString& column, qint64 fallback) {
  QString text;
  if (rs.RecordCount() < 1 || !rs.ReadText(column, text)) return fallback;
  bool ok = false;
  // Surrounding spaces are ignored, so " 7" gives 7, while "" or "x" gives the fallback.
  const qint64 value = text.trimmed().toLongLong(&ok);
  return ok ? value : fallback;
}

// The id of the account of that name, 0 when none; -1 when the statement failed.
int AccountIdOf(DbConnection& db, const QString& name) {
  RecordSet rs;
  rs.AttachConnection(db);
  // Returning -1 keeps a failed lookup apart from 0, which means the name is free.
  if (!rs.OpenStatement(AccountNameStatement(name))) return -1;
  return int(FirstNumber(rs, QStringLiteral("id"), 0));
}

// The result is nullopt with *error set when the query fails, and an Operator with id 0 when no
// row has that id; callers test id == 0 for NotFound. `error` must not be null.
std::optional<Operator> AccountById(DbConnection& db, int id, QString* error) {
  RecordSet rs;
  rs.AttachConnection(db);
  if (!rs.OpenStatement(OperatorByIdStatement(id))) {
    *error = rs.LastError();
    return std::nullopt;
  }
  if (rs.RecordCount() < 1) return Operator{};
  Operator found;
  found.id = id;
  rs.ReadText(QStringLiteral("username"), found.name);
  rs.ReadText(QStringLiteral("password"), found.password);
  // The storeroom is kept in the address column.
  rs.ReadText(QStringLiteral("address"), found.storeroom);
  return found;
}

// Replaces the rows of the given names inside the caller's transaction.
bool WriteRights(DbConnection& db, int id, const std::vector<std::pair<QString, qint64>>& rows) {
  // A delete before each insert leaves exactly one row per name, whatever an earlier account left.
  // The first failure stops the loop and leaves the rollback to the caller.
  for (const auto& [name, value] : rows) {
    if (!db.Execute(DeleteRightStatement(id, name))) return false;
    if (!db.Execute(InsertRightStatement(id, name, value))) return false;
  }
  return true;
}

std::vector<std::pair<QString, qint64>> GivenRights(int id, const AccountForm& form) {
  std::vector<std::pair<QString, qint64>> rows;
  // Fixed rights are skipped. For kSuperAdministratorId only the receive and edit-minimums rows
  // are written; for kNoStockInOperatorId the issue, edit-minimums and manage-operators rows.
  for (const char* name : kGivenRights)
    if (!IsFixedRight(id, name)) rows.emplace_back(QString::fromLatin1(name), FormRight(form, name) ? 1 : 0);
  return rows;
}

// A failed write of the rights: the table's absence, or the database's reason.
OperatorChange RightsWriteFailed(DbConnection& db, const QString& error) {
  // It is called after the rollback, so the probe runs outside the failed transaction.
  if (RightsTableMissing(db)) return Outcome(OperatorChange::Kind::TableMissing, RightsTableMissingText());
  return Outcome(OperatorChange::Kind::Failed, error);
}

}  // namespace

bool IsFixedRight(int operatorId, const char* name) {
  // The rights of these two ids come from RightsByIdRule alone, and rows cannot change them. Both
  // have the disabled flag fixed, which is why they can never be disabled.
  if (operatorId == kSuperAdministratorId)
    return !qstrcmp(name, kRightIssue) || !qstrcmp(name, kRightManageOperators) || !qstrcmp(name, kFlagDisabled);
  if (operatorId == kNoStockInOperatorId) return !qstrcmp(name, kRightReceive) || !qstrcmp(name, kFlagDisabled);
  return false;
}

AccountRights ApplyRightRows(int operatorId, const std::vector<RightRow>& rows) {
  AccountRights a;
  // The id rule gives the defaults, and each row overrides one of them. Any nonzero value counts
  // as on, so 5 is on and 0 is off. When a name repeats, the last row wins.
  a.rights = RightsByIdRule(operatorId);
  for (const RightRow& row : rows) {
    const bool on = row.value != 0;
    // The name is converted to Latin-1 because IsFixedRight compares C strings.
    const QByteArray name = row.name.trimmed().toLatin1();
    if (IsFixedRight(operatorId, name.constData())) continue;
    if (Is(row.name.trimmed(), kRightIssue))
      a.rights.mayIssue = on;
    else if (Is(row.name.trimmed(), kRightReceive))
      a.rights.mayReceive = on;
    else if (Is(row.name.trimmed(), kRightEditMinimums))
      a.rights.mayEditMinimums = on;
    else if (Is(row.name.trimmed(), kRightManageOperators))
      a.rights.mayManageOperators = on;
    else if (Is(row.name.trimmed(), kFlagDisabled))
      a.disabled = on;
    // Names of later releases are left to them.
  }
  return a;
}

SqlStatement AccountRightsStatement(int operatorId) {
  // user_id is bound as a number, so the query matches the integer column.
  return {QStringLiteral("select name, value from user_rights where user_id = ?"), {qint64(operatorId)}};
}

SqlStatement AllRightsStatement() { return {QStringLiteral("select user_id, name, value from user_rights")}; }

SqlStatement OperatorListStatement() {
  return {QStringLiteral("select id, username, address from user_tab order by id")};
}

SqlStatement HighestOperatorIdStatement() { return {QStringLiteral("select max(id) as top_id from user_tab")}; }

SqlStatement OperatorByIdStatement(int operatorId) {
  return {QStringLiteral("select * from user_tab where id = ?"), {qint64(operatorId)}};
}

SqlStatement AccountNameStatement(const QString& name) {
  return {QStringLiteral("select id from user_tab where username = ?"), {name}};
}

SqlStatement InsertOperatorStatement(int id, const QString& name, const QString& password, const QString& storeroom) {
  SqlStatement s{QStringLiteral("insert into user_tab (id, username, password, address, state) values (?, ?, ?, ?, ?)"),
                 {qint64(id), name, password, storeroom, qint64(kOperatorOffline)}};
  // Index 2 is the password among the five bound values (id, name, password, storeroom, state).
  s.secretValues = {2};
  return s;
}

SqlStatement UpdateOperatorStatement(int id, const QString& name, const QString& storeroom) {
  return {QStringLiteral("update user_tab set username = ?, address = ? where id = ?"), {name, storeroom, qint64(id)}};
}

SqlStatement SetPasswordStatement(int id, const QString& password) {
  SqlStatement s{QStringLiteral("update user_tab set password = ? where id = ?"), {password, qint64(id)}};
  s.secretValues = {0};
  return s;
}

SqlStatement DeleteRightStatement(int id, const QString& name) {
  return {QStringLiteral("delete from user_rights where user_id = ? and name = ?"), {qint64(id), name}};
}

SqlStatement InsertRightStatement(int id, const QString& name, qint64 value) {
  return {QStringLiteral("insert into user_rights (user_id, name, value) values (?, ?, ?)"), {qint64(id), name, value}};
}

bool RightsTableMissing(DbConnection& db) {
  RecordSet rs;
  rs.AttachConnection(db);
  // Both probes use where 1 = 0, so they return no rows and only test that the table can be
  // queried. The table counts as missing only when user_rights fails while user_tab still answers,
  // so a broken connection, where both fail, is not mistaken for it.
  if (rs.OpenStatement(SqlStatement(QStringLiteral("select name from user_rights where 1 = 0")))) return false;
  return rs.OpenStatement(SqlStatement(QStringLiteral("select id from user_tab where 1 = 0")));
}

std::optional<AccountRights> ReadAccountRights(RecordSet& rs, int operatorId) {
  // The record set must already be attached to a connection.
  if (!rs.OpenStatement(AccountRightsStatement(operatorId))) {
    const QString error = rs.LastError();
    rs.Close();
    DbConnection* db = rs.Connection();
    // Without a rights table, the id rule decides the rights and the account counts as enabled.
    // For any other failure the reason is stored on the connection so the caller can read it from
    // there.
    if (db && RightsTableMissing(*db)) return AccountRights{RightsByIdRule(operatorId), false};
    if (db) db->SetLastError(error);
    return std::nullopt;
  }
  std::vector<RightRow> rows;
  const int n = rs.RecordCount();
  // The loop reads the current row, then advances; it relies on RecordCount giving the full row
  // count up front.
  for (int i = 0; i < n; ++i) {
    RightRow row;
    rs.ReadText(QStringLiteral("name"), row.name);
    row.value = FirstNumber(rs, QStringLiteral("value"), 0);
    rows.push_back(row);
    rs.MoveNext();
  }
  rs.Close();
  return ApplyRightRows(operatorId, rows);
}

// Two queries build the listing: the accounts in id order, then every rights row grouped by
// user_id. An account without rows gets an empty vector from rows.value, so the id rule alone
// decides its rights. ok is set only when both steps succeed.
OperatorListing ListOperators(DbConnection& db) {
  OperatorListing listing;
  RecordSet rs;
  rs.AttachConnection(db);
  if (!rs.OpenStatement(OperatorListStatement())) {
    listing.error = rs.LastError();
    return listing;
  }
  const int n = rs.RecordCount();
  for (int i = 0; i < n; ++i) {
    OperatorAccount a;
    a.id = int(FirstNumber(rs, QStringLiteral("id"), 0));
    rs.ReadText(QStringLiteral("username"), a.name);
    rs.ReadText(QStringLiteral("address"), a.storeroom);
    listing.accounts.push_back(a);
    rs.MoveNext();
  }
  QHash<int, std::vector<RightRow>> rows;
  if (rs.OpenStatement(AllRightsStatement())) {
    const int m = rs.RecordCount();
    for (int i = 0; i < m; ++i) {
      RightRow row;
      rs.ReadText(QStringLiteral("name"), row.name);
      row.value = FirstNumber(rs, QStringLiteral("value"), 0);
      rows[int(FirstNumber(rs, QStringLiteral("user_id"), 0))].push_back(row);
      rs.MoveNext();
    }
  } else {
    const QString error = rs.LastError();
    rs.Close();
    // Any failure other than a missing table fails the whole listing, with no accounts left in it.
    if (!RightsTableMissing(db)) {
      listing.error = error;
      listing.accounts.clear();
      return listing;
    }
    // The accounts are still listed, with id-rule rights, and the flag lets the caller warn.
    listing.rightsTableMissing = true;
  }
  rs.Close();
  for (OperatorAccount& a : listing.accounts) {
    const AccountRights r = ApplyRightRows(a.id, rows.value(a.id));
    a.rights = r.rights;
    a.disabled = r.disabled;
  }
  listing.ok = true;
  return listing;
}

OperatorChange AddOperator(DbConnection& db, const AccountForm& form) {
  if (form.name.isEmpty()) return Invalid("请输入账号.");
  if (form.password.isEmpty()) return Invalid("请输入密码.");
  // This check happens before any write; a second check after a failed insert catches a name that
  // another client took in the meantime.
  const int taken = AccountIdOf(db, form.name);
  if (taken < 0) return Outcome(OperatorChange::Kind::Failed, db.LastError());
  if (taken > 0) return DuplicateName();

  RecordSet rs;
  rs.AttachConnection(db);
  for (int attempt = 0; attempt < kIdAttempts; ++attempt) {
    // Read outside the transaction: the insert claims the id, the primary
    // key refuses it when another client claimed it first.
    if (!rs.OpenStatement(HighestOperatorIdStatement())) return Outcome(OperatorChange::Kind::Failed, rs.LastError());
    const qint64 top = FirstNumber(rs, QStringLiteral("top_id"), 0);
    rs.Close();
    // The guard keeps top + 1 within int range before the cast.
    if (top >= INT_MAX) return Outcome(OperatorChange::Kind::Failed, QStringLiteral("账号编号已用尽."));
    // An empty table gives top 0 (the max is NULL), so the new id is kFirstOrdinaryOperatorId. A
    // top of 41 gives 42 when that is not below the first ordinary id.
    const int id = int(std::max<qint64>(top + 1, kFirstOrdinaryOperatorId));

    QString error;
    {
      TransactionGuard tx(db);
      if (!tx.Active()) return Outcome(OperatorChange::Kind::Failed, db.LastError());
      if (db.Execute(InsertOperatorStatement(id, form.name, form.password, form.storeroom))) {
        // Rows an earlier account of this id may have left behind go first.
        std::vector<std::pair<QString, qint64>> rows = GivenRights(id, form);
        // New accounts get an explicit enabled row.
        rows.emplace_back(QString::fromLatin1(kFlagDisabled), 0);
        if (!WriteRights(db, id, rows)) {
          const QString why = db.LastError();
          db.Rollback();
          return RightsWriteFailed(db, why);
        }
        if (!tx.Commit()) return Outcome(OperatorChange::Kind::Failed, db.LastError());
        return Outcome(OperatorChange::Kind::Done, QStringLiteral("操作员已新增."), id);
      }
      error = db.LastError();
    }  // rolled back
    // After a failed insert, a name that now has an account means another client added it.
    const int now = AccountIdOf(db, form.name);
    if (now > 0) return DuplicateName();
    QString lookupError;
    const std::optional<Operator> holder = AccountById(db, id, &lookupError);
    // If the id is still free, or the lookup failed, the insert failed for another reason than a
    // race, and its own error is reported.
    if (!holder || holder->id == 0) return Outcome(OperatorChange::Kind::Failed, error);  // the database's reason
    // The id went to another client meanwhile: the next one.
  }
  // This is reached only after every attempt found its id taken.
  return Outcome(OperatorChange::Kind::Failed, QStringLiteral("其他客户端同时在新增操作员,请重试."));
}

OperatorChange UpdateOperator(DbConnection& db, int id, const AccountForm& form) {
  if (form.name.isEmpty()) return Invalid("请输入账号.");
  QString error;
  const std::optional<Operator> current = AccountById(db, id, &error);
  if (!current) return Outcome(OperatorChange::Kind::Failed, error);
  if (current->id == 0) return NotFound();
  // The name is checked only when it changes, and finding the account itself under that name is
  // allowed.
  if (form.name != current->name) {
    const int holder = AccountIdOf(db, form.name);
    if (holder < 0) return Outcome(OperatorChange::Kind::Failed, db.LastError());
    if (holder > 0 && holder != id) return DuplicateName();
  }
  TransactionGuard tx(db);
  if (!tx.Active()) return Outcome(OperatorChange::Kind::Failed, db.LastError());
  if (!db.Execute(UpdateOperatorStatement(id, form.name, form.storeroom))) {
    const QString why = db.LastError();
    db.Rollback();
    // After the rollback, a failed update is reported as a duplicate when the name now has an
    // account; otherwise the database's reason is returned.
    if (AccountIdOf(db, form.name) > 0) return DuplicateName();
    return Outcome(OperatorChange::Kind::Failed, why);
  }
  // Only the form's rights are rewritten; the disabled flag keeps its row.
  if (!WriteRights(db, id, GivenRights(id, form))) {
    const QString why = db.LastError();
    db.Rollback();
    return RightsWriteFailed(db, why);
  }
  if (!tx.Commit()) return Outcome(OperatorChange::Kind::Failed, db.LastError());
  return Outcome(OperatorChange::Kind::Done, QStringLiteral("操作员已修改."), id);
}

OperatorChange SetOperatorDisabled(DbConnection& db, int id, bool disabled) {
  // Only disabling is refused. Enabling a fixed account writes a row that ApplyRightRows ignores.
  if (disabled && IsFixedRight(id, kFlagDisabled)) return Invalid("超级管理员和2号账号不能停用.");
  QString error;
  const std::optional<Operator> current = AccountById(db, id, &error);
  if (!current) return Outcome(OperatorChange::Kind::Failed, error);
  if (current->id == 0) return NotFound();
  TransactionGuard tx(db);
  if (!tx.Active()) return Outcome(OperatorChange::Kind::Failed, db.LastError());
  // Only the disabled row is replaced, so the other rights stay as they are.
  if (!WriteRights(db, id, {{QString::fromLatin1(kFlagDisabled), disabled ? 1 : 0}})) {
    const QString why = db.LastError();
    db.Rollback();
    return RightsWriteFailed(db, why);
  }
  if (!tx.Commit()) return Outcome(OperatorChange::Kind::Failed, db.LastError());
  return Outcome(OperatorChange::Kind::Done, disabled ? QStringLiteral("账号已停用.") : QStringLiteral("账号已启用."),
                 id);
}

OperatorChange SetOperatorPassword(DbConnection& db, int id, const QString& password) {
  if (password.isEmpty()) return Invalid("请输入密码.");
  int changed = -1;
  // There is no existence check beforehand: only an update that reports exactly 0 changed rows is
  // taken as a missing account.
  if (!db.Execute(SetPasswordStatement(id, password), &changed))
    return Outcome(OperatorChange::Kind::Failed, db.LastError());
  if (changed == 0) return NotFound();
  return Outcome(OperatorChange::Kind::Done, QStringLiteral("密码已重置."), id);
}

OperatorChange ChangeOwnPassword(DbConnection& db, int id, const QString& oldPassword, const QString& newPassword,
                                 const QString& repeated) {
  // The form is checked before the database is read, so empty or mismatched input costs no query.
  if (newPassword.isEmpty()) return Invalid("新密码不能为空.");
  if (newPassword != repeated) return Invalid("两次输入的新密码不一致.");
  QString error;
  const std::optional<Operator> current = AccountById(db, id, &error);
  if (!current) return Outcome(OperatorChange::Kind::Failed, error);
  if (current->id == 0) return NotFound();
  // The old password is compared against the stored one through SamePassword, not with ==.
  if (!SamePassword(current->password, oldPassword)) return Invalid("原密码错误.");
  if (!db.Execute(SetPasswordStatement(id, newPassword))) return Outcome(OperatorChange::Kind::Failed, db.LastError());
  return Outcome(OperatorChange::Kind::Done, QStringLiteral("密码已修改."), id);
}

QString OperatorRightsText(int id, const Rights& rights) {
  // The super administrator gets a fixed label whatever its rights are.
  if (id == kSuperAdministratorId) return QStringLiteral("超级管理员");
  QStringList parts;
  if (rights.mayIssue) parts << QStringLiteral("出库");
  if (rights.mayReceive) parts << QStringLiteral("入库");
  if (rights.mayEditMinimums) parts << QStringLiteral("最低库存");
  if (rights.mayManageOperators) parts << QStringLiteral("管理操作员");
  // When no right is on, the query-only label is returned; otherwise the rights are joined with
  // "、".
  return parts.isEmpty() ? QStringLiteral("仅查询") : parts.join(QStringLiteral("、"));
}

QString OperatorStateText(bool disabled) { return disabled ? QStringLiteral("停用") : QStringLiteral("正常"); }

QString DisabledLoginText() { return QStringLiteral("该账号已停用,请联系管理员."); }

QString ManageRefusedText() { return QStringLiteral("当前登陆ID没有管理操作员的权限."); }

QString RightsTableMissingText() {
  return QStringLiteral("数据库中还没有操作员权限表(user_rights),请管理员先执行升级脚本.");
}

}  // namespace jxc
