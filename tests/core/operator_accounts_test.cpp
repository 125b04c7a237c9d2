// Operator management in the domain, on both engines: rights from the rights
// table over the id rule (and without the table), disabled accounts at the
// login, unique account names, the next id when two clients add at once,
// the own password, who may manage, and passwords kept out of what the
// statement observers see.
#include <gtest/gtest.h>

#include <QFile>
#include <tuple>

#include "core/db_engines.h"
#include "ledger/workspace.h"
#include "support/statement_recorder.h"

namespace jxc::test {
namespace {

// Each test starts from four accounts, ids 1 to 4, all with state 0 and no rights rows, so rights
// come from the id rule until a test adds rows with Grant.
class OperatorAccountsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Returns early when the engine is skipped or the base setup failed, so the insert never runs
    // against a missing database.
    if (IsSkipped() || HasFailure()) return;
    Exec(
        "INSERT INTO user_tab (id, username, password, address, state) VALUES "
        "(1, 'admin', 'admin888', '总库房', 0), (2, 'liming', 'pw2', '北京', 0), "
        "(3, 'wang', 'pw3', '北京', 0), (4, 'chen', 'pw4', '宁波', 0)");
  }

  // A workspace signed in through the login, as the client does it.
  std::unique_ptr<Workspace> LogIn(const QString& name, const QString& password,
                                   Workspace::LoginResult expected = Workspace::LoginResult::SignedIn) {
    // Every call opens its own Workspace on the shared configuration, so two LogIn results behave
    // like two separate clients. Callers that drop the result close that client at once.
    auto w = std::make_unique<Workspace>(ws.Config());
    EXPECT_TRUE(w->Connect()) << w->ConnectionError().toStdString();
    // EXPECT rather than ASSERT, so a wrong login result is reported but the workspace is still
    // returned and the test goes on.
    EXPECT_EQ(w->LogIn(name, password), expected) << name.toStdString();
    return w;
  }

  // Rights rows are read at login. A Grant therefore only affects workspaces that log in after it.
  void Grant(int id, const char* name, int value) {
    Exec(QStringLiteral("INSERT INTO user_rights (user_id, name, value) VALUES (%1, '%2', %3)")
             .arg(id)
             .arg(QString::fromUtf8(name))
             .arg(value));
  }

  // Lists one "id:username:address" string per account in id order. Tests compare it before and
  // after refused calls to show that nothing was written.
  QStringList Accounts() { return Column("SELECT id || ':' || username || ':' || address FROM user_tab ORDER BY id"); }

  static AccountForm Form(const char* name, const char* password = "pw", const char* storeroom = "北京") {
    AccountForm f;
    f.name = QString::fromUtf8(name);
    f.password = QString::fromUtf8(password);
    f.storeroom = QString::fromUtf8(storeroom);
    return f;
  }
};

Rights Make(bool every, bool issue, bool receive, bool minimums, bool manage) {
  Rights r;
  r.seesEveryStoreroom = every;
  r.mayIssue = issue;
  r.mayReceive = receive;
  r.mayEditMinimums = minimums;
  r.mayManageOperators = manage;
  return r;
}

// Worked example for id 2: the receive=1 row is ignored because receive is fixed for id 2, while
// edit_minimums=0 does apply. Liming therefore gets issue only. The disabled rows on ids 1 and 2
// do not stop their login either.
TEST_P(OperatorAccountsTest, RightsComeFromTheTableOverTheIdRule) {
  Grant(3, "issue", 0);
  Grant(3, "manage_operators", 1);
  Grant(4, "edit_minimums", 0);
  // For ids from 3 up, rows override the default issue, receive and minimums rights. Chen keeps
  // issue and receive but loses minimums, and the unknown name changes nothing.
  Grant(4, "future_right", 1);  // a later release's right: left alone
  // What ids 1 and 2 mean stays whatever the rows say.
  Grant(1, "issue", 1);
  Grant(1, "manage_operators", 0);
  Grant(1, "disabled", 1);
  Grant(2, "receive", 1);
  Grant(2, "disabled", 1);
  Grant(2, "edit_minimums", 0);
  const struct {
    const char* name;
    const char* password;
    Rights rights;
  } cases[] = {
      {"admin", "admin888", Make(true, false, true, true, true)},
      {"liming", "pw2", Make(false, true, false, false, false)},
      {"wang", "pw3", Make(false, false, true, true, true)},
      {"chen", "pw4", Make(false, true, true, false, false)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto w = LogIn(QString::fromUtf8(c.name), QString::fromUtf8(c.password));
    EXPECT_EQ(w->MyRights(), c.rights);
  }
  // Without rows: today's rules.
  Exec("DELETE FROM user_rights");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto w = LogIn(QString::fromUtf8(c.name), QString::fromUtf8(c.password));
    // With the table empty, each account's rights must equal RightsByIdRule for its own id.
    EXPECT_EQ(w->MyRights(), RightsByIdRule(w->Me().id));
  }
}

TEST_P(OperatorAccountsTest, DisabledAccountCannotLogInButOnlyWithTheRightPassword) {
  Grant(3, "disabled", 1);
  Grant(4, "disabled", 0);
  // The same disabled account gets Disabled with the right password and Refused with a wrong one.
  // The password is checked before the flag, so a wrong password never reveals that an account is
  // disabled.
  LogIn(QStringLiteral("wang"), QStringLiteral("pw3"), Workspace::LoginResult::Disabled);
  LogIn(QStringLiteral("wang"), QStringLiteral("wrong"), Workspace::LoginResult::Refused);
  LogIn(QStringLiteral("chen"), QStringLiteral("pw4"));
  EXPECT_EQ(DisabledLoginText(), QStringLiteral("该账号已停用,请联系管理员."));

  auto admin = LogIn(QStringLiteral("admin"), QStringLiteral("admin888"));
  // Re-enabling through the workspace overrides the disabled=1 row granted above, so wang signs in
  // again on the next line.
  EXPECT_TRUE(admin->SetOperatorDisabled(3, false).Done());
  LogIn(QStringLiteral("wang"), QStringLiteral("pw3"));
  const OperatorChange off = admin->SetOperatorDisabled(4, true);
  EXPECT_EQ(off.message, QStringLiteral("账号已停用."));
  // The flag is read again at each login. Chen's earlier sessions do not matter; a new login is
  // refused.
  LogIn(QStringLiteral("chen"), QStringLiteral("pw4"), Workspace::LoginResult::Disabled);
  // The login state older clients write is not the flag.
  EXPECT_EQ(Column("SELECT state FROM user_tab WHERE id = 4"), QStringList{"0"});

  // Ids 1 and 2 cannot be disabled, and nobody disables himself.
  for (int id : {1, 2}) {
    const OperatorChange c = admin->SetOperatorDisabled(id, true);
    EXPECT_EQ(c.kind, OperatorChange::Kind::Invalid);
    EXPECT_EQ(c.message, QStringLiteral("超级管理员和2号账号不能停用."));
  }
  Grant(3, "manage_operators", 1);
  auto manager = LogIn(QStringLiteral("wang"), QStringLiteral("pw3"));
  // Wang has just been made a manager by the table, yet still cannot disable his own signed-in
  // account.
  EXPECT_EQ(manager->SetOperatorDisabled(3, true).message, QStringLiteral("不能停用当前登录的账号."));
  LogIn(QStringLiteral("admin"), QStringLiteral("admin888"));
  LogIn(QStringLiteral("liming"), QStringLiteral("pw2"));
  // None of the refused changes left a trace: all three protected or self-targeted accounts still
  // sign in.
  LogIn(QStringLiteral("wang"), QStringLiteral("pw3"));
}

TEST_P(OperatorAccountsTest, OnlyAManagerManagesAndNobodyButTheAdministratorTouchesHisAccount) {
  const QStringList before = Accounts();
  auto ordinary = LogIn(QStringLiteral("wang"), QStringLiteral("pw3"));
  // The recorder starts after the login, so it captures only what the refused calls send.
  StatementRecorder recorder;
  const QString refusal = QStringLiteral("当前登陆ID没有管理操作员的权限.");
  EXPECT_EQ(ordinary->ManageRefusal(), refusal);
  const OperatorListing listing = ordinary->ListOperators();
  EXPECT_FALSE(listing.ok);
  EXPECT_EQ(listing.error, refusal);
  for (const OperatorChange& c :
       {ordinary->AddOperator(Form("neu")), ordinary->UpdateOperator(4, Form("chen")),
        ordinary->SetOperatorDisabled(4, true), ordinary->ResetPassword(4, QStringLiteral("x"))}) {
    EXPECT_EQ(c.kind, OperatorChange::Kind::NotPermitted);
    EXPECT_EQ(c.message, refusal);
  }
  // Refusals are decided from the rights held since login, before any statement is sent; an empty
  // recording shows that no SQL reached the engine.
  EXPECT_TRUE(recorder.statements.isEmpty()) << recorder.described.join('\n').toStdString();
  EXPECT_EQ(Accounts(), before);

  // A manager by the table manages, but not the super administrator's account.
  Grant(4, "manage_operators", 1);
  // Chen logs in after the Grant, which is how the table-granted manage right takes effect.
  auto manager = LogIn(QStringLiteral("chen"), QStringLiteral("pw4"));
  EXPECT_TRUE(manager->ListOperators().ok);
  // Even a manager by the table gets NotPermitted on id 1's account; only id 1 may change it.
  const OperatorChange reset = manager->ResetPassword(1, QStringLiteral("mine"));
  EXPECT_EQ(reset.kind, OperatorChange::Kind::NotPermitted);
  EXPECT_EQ(reset.message, QStringLiteral("只有超级管理员能修改超级管理员的账号."));
  EXPECT_EQ(manager->ResetPassword(3, QStringLiteral("new3")).message, QStringLiteral("密码已重置."));
  LogIn(QStringLiteral("wang"), QStringLiteral("new3"));
  LogIn(QStringLiteral("admin"), QStringLiteral("admin888"));
}

// Wang's disabled row shows in the state column. Chen, with issue, receive and minimums all set to
// 0, gets the text used for an account with none of these rights.
TEST_P(OperatorAccountsTest, ListShowsAccountsRightsAndState) {
  Grant(3, "disabled", 1);
  Grant(4, "issue", 0);
  Grant(4, "receive", 0);
  Grant(4, "edit_minimums", 0);
  auto admin = LogIn(QStringLiteral("admin"), QStringLiteral("admin888"));
  const OperatorListing listing = admin->ListOperators();
  ASSERT_TRUE(listing.ok) << listing.error.toStdString();
  // The table exists here, so the listing must not report it as missing.
  EXPECT_FALSE(listing.rightsTableMissing);
  QStringList shown;
  for (const OperatorAccount& a : listing.accounts)
    shown << QStringLiteral("%1|%2|%3|%4")
                 .arg(a.name, a.storeroom, OperatorRightsText(a.id, a.rights), OperatorStateText(a.disabled));
  EXPECT_EQ(shown, (QStringList{"admin|总库房|超级管理员|正常", "liming|北京|出库、最低库存|正常",
                                "wang|北京|出库、入库、最低库存|停用", "chen|宁波|仅查询|正常"}));
}

TEST_P(OperatorAccountsTest, AccountNamesAreUniqueAndNewIdsStartAtThree) {
  auto admin = LogIn(QStringLiteral("admin"), QStringLiteral("admin888"));
  const QStringList before = Accounts();
  for (const char* taken : {"wang", "admin"}) {
    const OperatorChange c = admin->AddOperator(Form(taken));
    EXPECT_EQ(c.kind, OperatorChange::Kind::DuplicateName) << taken;
    EXPECT_EQ(c.message, QStringLiteral("账号已存在,请换一个账号."));
  }
  // Renaming chen to an existing name is refused just like adding one. The empty password in the
  // form is not what triggers it.
  const OperatorChange rename = admin->UpdateOperator(4, Form("wang", "", "宁波"));
  EXPECT_EQ(rename.kind, OperatorChange::Kind::DuplicateName);
  EXPECT_EQ(admin->AddOperator(Form("")).message, QStringLiteral("请输入账号."));
  EXPECT_EQ(admin->AddOperator(Form("neu", "")).message, QStringLiteral("请输入密码."));
  // The duplicate and empty-field refusals above wrote nothing.
  EXPECT_EQ(Accounts(), before);

  // The next id after the highest; 3 when only 1 and 2 are there.
  const OperatorChange added = admin->AddOperator(Form("neu", "pw", "上海"));
  ASSERT_TRUE(added.Done()) << added.message.toStdString();
  // The highest id is 4, so the new account gets 4 + 1 = 5.
  EXPECT_EQ(added.id, 5);
  // Leaves only ids 1 and 2, so the next id is 3 and not a reused 5.
  Exec("DELETE FROM user_tab WHERE id > 2");
  // Rows a removed account left behind do not pass to the next one with its id.
  Grant(3, "issue", 0);
  Grant(3, "disabled", 1);
  AccountForm form = Form("zhao", "pwz", "宁波");
  form.mayEditMinimums = false;
  // The issue=0 and disabled=1 rows still stored for id 3 must not reach zhao. Zhao logs in, keeps
  // issue, and lacks only the minimums right the form cleared.
  const OperatorChange third = admin->AddOperator(form);
  ASSERT_TRUE(third.Done()) << third.message.toStdString();
  EXPECT_EQ(third.id, 3);
  auto zhao = LogIn(QStringLiteral("zhao"), QStringLiteral("pwz"));
  EXPECT_EQ(zhao->MyRights(), Make(false, true, true, false, false));
  EXPECT_EQ(zhao->Me().storeroom, QStringLiteral("宁波"));

  // A change of name, storeroom and rights; ids 1 and 2 keep their meaning.
  AccountForm change = Form("zhao2", "", "北京");
  change.mayIssue = false;
  ASSERT_TRUE(admin->UpdateOperator(3, change).Done());
  // The empty password in the update form keeps the old one, since pwz still works. Rights follow
  // the new form, so minimums comes back and issue is gone.
  EXPECT_EQ(LogIn(QStringLiteral("zhao2"), QStringLiteral("pwz"))->MyRights(), Make(false, false, true, true, false));
  AccountForm everything = Form("liming", "", "北京");
  everything.mayReceive = true;
  everything.mayManageOperators = true;
  ASSERT_TRUE(admin->UpdateOperator(2, everything).Done());
  // Id 2 takes the manage and minimums rights from the form, but receive stays off and issue stays
  // on because those rights are fixed for id 2.
  EXPECT_EQ(LogIn(QStringLiteral("liming"), QStringLiteral("pw2"))->MyRights(), Make(false, true, false, true, true));
  // An id with no account gives NotFound rather than a silent no-op.
  EXPECT_EQ(admin->UpdateOperator(99, change).kind, OperatorChange::Kind::NotFound);
}

// Both clients read the same highest id; the second insert is refused by the
// key and takes the next id instead of failing or sharing one.
class AddsAnotherOperatorOnFirstRead : public StatementObserver {
 public:
  // Registration in the constructor and removal in the destructor tie the observer to this
  // object's scope. Each race block in the test therefore stops watching when it closes.
  AddsAnotherOperatorOnFirstRead(Workspace& other, AccountForm form) : other_(other), form_(std::move(form)) {
    AddStatementObserver(this);
  }
  ~AddsAnotherOperatorOnFirstRead() override { RemoveStatementObserver(this); }
  void StatementSent(const QString&, const SqlStatement& s, bool ok) override {
    // The observer sees every statement, including the ones the other client's AddOperator sends
    // from inside this callback. fired_ makes sure the nested add runs exactly once and cannot
    // re-enter itself.
    if (fired_ || !ok || s.text != HighestOperatorIdStatement().text) return;
    fired_ = true;
    // This runs after the first client has read the highest id but before its insert. The other
    // client therefore takes that id first.
    otherResult = other_.AddOperator(form_);
  }
  OperatorChange otherResult;

 private:
  Workspace& other_;
  AccountForm form_;
  bool fired_ = false;
};

TEST_P(OperatorAccountsTest, TwoClientsAddingAtOnceGetDifferentIds) {
  auto first = LogIn(QStringLiteral("admin"), QStringLiteral("admin888"));
  auto second = LogIn(QStringLiteral("admin"), QStringLiteral("admin888"));
  OperatorChange mine;
  {
    AddsAnotherOperatorOnFirstRead race(*second, Form("b", "pwb"));
    mine = first->AddOperator(Form("a", "pwa"));
    // Both clients read 4 as the highest id. The nested add inserts 5, so the first client's
    // insert of 5 hits the key and is retried with 6.
    EXPECT_TRUE(race.otherResult.Done()) << race.otherResult.message.toStdString();
    EXPECT_EQ(race.otherResult.id, 5);
  }
  ASSERT_TRUE(mine.Done()) << mine.message.toStdString();
  EXPECT_EQ(mine.id, 6);
  EXPECT_EQ(Column("SELECT id || ':' || username FROM user_tab WHERE id > 4 ORDER BY id"), (QStringList{"5:b", "6:a"}));
  LogIn(QStringLiteral("a"), QStringLiteral("pwa"));
  LogIn(QStringLiteral("b"), QStringLiteral("pwb"));

  // The same name from two clients: one account, the other told.
  {
    AddsAnotherOperatorOnFirstRead race(*second, Form("c", "pw"));
    const OperatorChange c = first->AddOperator(Form("c", "pw"));
    EXPECT_TRUE(race.otherResult.Done());
    EXPECT_EQ(c.kind, OperatorChange::Kind::DuplicateName) << c.message.toStdString();
  }
  EXPECT_EQ(Column("SELECT count(*) FROM user_tab WHERE username = 'c'"), QStringList{"1"});
}

TEST_P(OperatorAccountsTest, OwnPasswordNeedsTheOldOneAndTheNewOneTwice) {
  auto me = LogIn(QStringLiteral("wang"), QStringLiteral("pw3"));
  const struct {
    const char* old;
    const char* fresh;
    const char* repeated;
    const char* message;
  } refused[] = {
      {"PW3", "neu", "neu", "原密码错误."},
      {"", "neu", "neu", "原密码错误."},
      {"pw3", "neu", "nue", "两次输入的新密码不一致."},
      {"pw3", "", "", "新密码不能为空."},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.message);
    const OperatorChange r =
        me->ChangeMyPassword(QString::fromUtf8(c.old), QString::fromUtf8(c.fresh), QString::fromUtf8(c.repeated));
    EXPECT_EQ(r.kind, OperatorChange::Kind::Invalid);
    EXPECT_EQ(r.message, QString::fromUtf8(c.message));
  }
  // None of the four refused attempts touched the stored password.
  EXPECT_EQ(Column("SELECT password FROM user_tab WHERE id = 3"), QStringList{"pw3"});

  StatementRecorder recorder;
  const OperatorChange done =
      me->ChangeMyPassword(QStringLiteral("pw3"), QStringLiteral("新密码9"), QStringLiteral("新密码9"));
  EXPECT_TRUE(done.Done());
  EXPECT_EQ(done.message, QStringLiteral("密码已修改."));
  // Plain text, as older clients compare it.
  EXPECT_EQ(Column("SELECT password FROM user_tab WHERE id = 3"), QStringList{"新密码9"});
  LogIn(QStringLiteral("wang"), QStringLiteral("新密码9"));
  LogIn(QStringLiteral("wang"), QStringLiteral("pw3"), Workspace::LoginResult::Refused);
  // Nobody watching the statements reads it.
  EXPECT_FALSE(recorder.described.join('\n').contains(QStringLiteral("新密码9")));
  // The statement is still described, with the password replaced by kMaskedValue.
  EXPECT_TRUE(recorder.described.join('\n').contains(kMaskedValue));
}

TEST_P(OperatorAccountsTest, PasswordsNeverReachTheObserversInClear) {
  auto admin = LogIn(QStringLiteral("admin"), QStringLiteral("admin888"));
  StatementRecorder recorder;
  ASSERT_TRUE(admin->AddOperator(Form("neu", "geheim-1")).Done());
  ASSERT_TRUE(admin->ResetPassword(3, QStringLiteral("geheim-2")).Done());
  const QString seen = recorder.described.join('\n');
  // The values as an observer gets them, not only as described.
  ASSERT_EQ(recorder.values.size(), recorder.statements.size());
  int masked = 0;
  for (qsizetype i = 0; i < recorder.values.size(); ++i)
    for (const QVariant& v : recorder.values[i]) {
      EXPECT_FALSE(v.toString().startsWith(QStringLiteral("geheim"))) << recorder.statements[i].toStdString();
      masked += v.toString() == kMaskedValue;
    }
  // Two masked values, one for the added account's password and one for the reset, and no other
  // value masked.
  EXPECT_EQ(masked, 2);
  EXPECT_FALSE(seen.contains(QStringLiteral("geheim"))) << seen.toStdString();
  EXPECT_EQ(seen.count(kMaskedValue), 2);
  // The engine got them all the same.
  LogIn(QStringLiteral("neu"), QStringLiteral("geheim-1"));
  // Both logins succeed, so masking affected only what observers see, not what was written.
  LogIn(QStringLiteral("wang"), QStringLiteral("geheim-2"));
}

// A server the upgrade script has not reached: today's rules, no account
// disabled, and the page told why it cannot keep rights. The embedded file
// gets the table back at the next open instead.
TEST_P(OperatorAccountsTest, WithoutTheRightsTable) {
  Exec("DROP TABLE user_rights");
  // On the embedded engine, opening a new workspace recreates the dropped table, so only that
  // recreation is checked there.
  if (!OnPostgres()) {
    auto w = LogIn(QStringLiteral("wang"), QStringLiteral("pw3"));
    EXPECT_EQ(Column("SELECT count(*) FROM sqlite_master WHERE name = 'user_rights'"), QStringList{"1"});
    return;
  }
  for (const auto& [name, password, id] :
       {std::tuple{"admin", "admin888", 1}, std::tuple{"liming", "pw2", 2}, std::tuple{"wang", "pw3", 3}}) {
    auto w = LogIn(QString::fromUtf8(name), QString::fromUtf8(password));
    // With the table gone, login still works and rights fall back to the id rule.
    EXPECT_EQ(w->MyRights(), RightsByIdRule(id));
  }
  auto admin = LogIn(QStringLiteral("admin"), QStringLiteral("admin888"));
  const OperatorListing listing = admin->ListOperators();
  ASSERT_TRUE(listing.ok) << listing.error.toStdString();
  EXPECT_TRUE(listing.rightsTableMissing);
  // The listing still works and returns all four accounts, flagged so the page can explain why
  // rights cannot be kept.
  EXPECT_EQ(listing.accounts.size(), 4u);
  const QString missing = QStringLiteral("数据库中还没有操作员权限表(user_rights),请管理员先执行升级脚本.");
  const QStringList before = Accounts();
  for (const OperatorChange& c : {admin->SetOperatorDisabled(3, true), admin->AddOperator(Form("neu")),
                                  admin->UpdateOperator(3, Form("wang", "", "上海"))}) {
    EXPECT_EQ(c.kind, OperatorChange::Kind::TableMissing);
    EXPECT_EQ(c.message, missing);
  }
  // Each change that needs the rights table is refused before any account row is written.
  EXPECT_EQ(Accounts(), before);  // nothing half done
  // A password needs no rights table.
  EXPECT_TRUE(admin->ResetPassword(3, QStringLiteral("x")).Done());

  // The upgrade script, twice, brings it back.
  QFile script(QStringLiteral(JXC_SCHEMA_DIR "/postgresql-upgrade-user-rights.sql"));
  ASSERT_TRUE(script.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(script.readAll());
  // Running the script a second time must succeed on a database it has already upgraded.
  Exec(text);
  Exec(text);
  EXPECT_TRUE(admin->SetOperatorDisabled(3, true).Done());
  // The table is back and disabling works again; wang, whose password was reset to x above, is now
  // Disabled.
  LogIn(QStringLiteral("wang"), QStringLiteral("x"), Workspace::LoginResult::Disabled);
}

JXC_ON_BOTH_ENGINES(OperatorAccountsTest);

// Checks the id rule alone, with no engine: which rights are fixed for ids 1 and 2, that the
// disabled flag is never fixed for other ids, and that no rows means the id rule.
TEST(OperatorRightsRuleTest, FixedRightsOfIdsOneAndTwo) {
  EXPECT_TRUE(IsFixedRight(1, kRightIssue));
  EXPECT_TRUE(IsFixedRight(1, kRightManageOperators));
  EXPECT_FALSE(IsFixedRight(1, kRightReceive));
  EXPECT_TRUE(IsFixedRight(2, kRightReceive));
  EXPECT_FALSE(IsFixedRight(2, kRightIssue));
  EXPECT_FALSE(IsFixedRight(3, kFlagDisabled));
  EXPECT_EQ(ApplyRightRows(5, {}).rights, RightsByIdRule(5));
}

}  // namespace
}  // namespace jxc::test
