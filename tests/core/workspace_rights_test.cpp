// The operator's rights as the domain enforces them: a booking or a minimum
// edit he has no right to is refused by the workspace itself, with the text
// the page shows, before any statement is sent; and the storeroom rule.
#include <gtest/gtest.h>

#include "core/db_engines.h"
#include "ledger/workspace.h"
#include "support/statement_recorder.h"

namespace jxc::test {
namespace {

// Made on first use: the date code's own constants are not ready during static initialisation.
const BookingStamp& Stamp() {
  // Every booking in the file uses this one fixed stamp, so the outcomes do not depend on the
  // clock.
  static const BookingStamp stamp = BookingClock::StampFor(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), false);
  return stamp;
}

class WorkspaceRightsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // If the engine is skipped or the base set-up failed, the seed rows are not inserted.
    if (IsSkipped() || HasFailure()) return;
    // P1 is seeded with 25 in 北京 and 7 in 宁波. The clean-up after each case restores 北京 to 25, so
    // every case starts from these numbers.
    Exec(
        "INSERT INTO tab_total (num,name,brand,unit,specs,quantity,time,place) VALUES "
        "('P1','螺丝','B','M6','个',25,'2024-01-02 08:00:00','北京'),"
        "('P1','螺丝','B','M6','个',7,'2024-01-02 08:00:00','宁波')");
  }
  // Builds a snapshot of stock, issue, receipt and minimum rows as text, so a refused action can
  // be shown to leave it unchanged and a permitted one to change it. Issue and receipt rows are
  // emptied after each case, so they hold at most one action's rows.
  QStringList State() {
    QStringList all = Column("SELECT num||'|'||place||'|'||quantity FROM tab_total ORDER BY place");
    all << Column("SELECT 'out|'||num||'|'||quantity FROM chu_ku");
    all << Column("SELECT 'in|'||num||'|'||quantity FROM ru_ku");
    all << Column("SELECT 'min|'||num||'|'||place||'|'||min_quantity FROM min_stock ORDER BY place");
    return all;
  }
};

// In the cases, MinimumOwn writes the minimum of 北京, the operator's storeroom, and MinimumOther
// writes that of 宁波.
enum class Action { Issue, Receive, MinimumOwn, MinimumOther };

// What the action gives: "" when done, else the refusal the operator reads.
QString Attempt(Workspace& w, Action action) {
  switch (action) {
    case Action::Issue: {
      IssueLine line;
      line.num = QStringLiteral("P1");
      line.name = QStringLiteral("螺丝");
      line.quantity = 1;
      line.stockBefore = 25;
      line.place = QStringLiteral("北京");
      // A single line takes one unit from 北京, stating the 25 seeded there as the stock before. A
      // NotPermitted outcome returns its error text, and any other outcome must be booked.
      const IssueOutcome o = w.BookIssue({line}, Stamp());
      if (o.kind == IssueOutcome::Kind::NotPermitted) return o.error;
      EXPECT_TRUE(o.Booked()) << o.error.toStdString();
      return QString();
    }
    case Action::Receive: {
      ReceiptLine line;
      line.num = QStringLiteral("P1");
      line.name = QStringLiteral("螺丝");
      line.quantity = 2;
      line.place = QStringLiteral("北京");
      line.stockBefore = 25;
      // A receipt of two units into 北京, against the same seeded stock of 25.
      const ReceiptOutcome o = w.BookReceipt({line}, Stamp());
      if (o.kind == ReceiptOutcome::Kind::NotPermitted) return o.error;
      EXPECT_TRUE(o.Booked()) << o.error.toStdString();
      return QString();
    }
    case Action::MinimumOwn:
    case Action::MinimumOther: {
      const QString place = action == Action::MinimumOwn ? QStringLiteral("北京") : QStringLiteral("宁波");
      // Sets a minimum of 5 for P1 in the chosen place. Only NotPermitted returns a refusal; any
      // other outcome must be Saved.
      const MinimumWriteResult r = w.SetMinimum(QStringLiteral("P1"), QStringLiteral("螺丝"), place, 5);
      if (r.outcome == MinimumWrite::NotPermitted) return r.error;
      EXPECT_EQ(r.outcome, MinimumWrite::Saved) << r.error.toStdString();
      return QString();
    }
  }
  // Each enumerator returns inside the switch, so no case expects this "?".
  return QStringLiteral("?");
}

TEST_P(WorkspaceRightsTest, ActionsWithoutTheRightAreRefusedBeforeAnyStatement) {
  const QString superAdmin = QStringLiteral("当前登陆ID为超级管理员,只能进行库存查询");
  const QString noIssue = QStringLiteral("当前登陆ID没有出库权限,只能进行库存查询");
  const QString noReceipt = QStringLiteral("当前登陆ID没有入库权限,不能进行采购入库.");
  const QString otherStoreroom = QStringLiteral("只能修改本库房产品的最低库存.");
  const QString noMinimums = QStringLiteral("当前登陆ID没有修改最低库存的权限.");
  // A loader other than the id rule: what a per-operator table would give.
  const RightsLoader readOnly = [](const Operator&) {
    Rights r;
    r.mayIssue = r.mayReceive = r.mayEditMinimums = false;
    return r;
  };
  const struct Case {
    const char* who;
    int id;
    const char* storeroom;
    RightsLoader loader;
    Action action;
    QString refusal;  // "" : done
  } cases[] = {
      {"super administrator issues", 1, "总库房", nullptr, Action::Issue, superAdmin},
      {"super administrator receives", 1, "总库房", nullptr, Action::Receive, QString()},
      {"super administrator, minimum of 北京", 1, "总库房", nullptr, Action::MinimumOwn, QString()},
      {"super administrator, minimum of 宁波", 1, "总库房", nullptr, Action::MinimumOther, QString()},
      {"operator 2 issues", 2, "北京", nullptr, Action::Issue, QString()},
      {"operator 2 receives", 2, "北京", nullptr, Action::Receive, noReceipt},
      {"operator 2, own minimum", 2, "北京", nullptr, Action::MinimumOwn, QString()},
      {"operator 2, other storeroom's minimum", 2, "北京", nullptr, Action::MinimumOther, otherStoreroom},
      {"ordinary operator issues", 3, "北京", nullptr, Action::Issue, QString()},
      {"ordinary operator receives", 3, "北京", nullptr, Action::Receive, QString()},
      {"ordinary operator, own minimum", 3, "北京", nullptr, Action::MinimumOwn, QString()},
      {"ordinary operator, other storeroom's minimum", 3, "北京", nullptr, Action::MinimumOther, otherStoreroom},
      {"read-only operator issues", 3, "北京", readOnly, Action::Issue, noIssue},
      {"read-only operator receives", 3, "北京", readOnly, Action::Receive, noReceipt},
      {"read-only operator, own minimum", 3, "北京", readOnly, Action::MinimumOwn, noMinimums},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.who);
    // A fresh workspace per case keeps one case's operator and loader from carrying over to the
    // next.
    Workspace w(ws.Config(), c.loader);
    ASSERT_TRUE(w.Connect()) << w.ConnectionError().toStdString();
    Operator account;
    account.id = c.id;
    account.name = QStringLiteral("op");
    account.storeroom = QString::fromUtf8(c.storeroom);
    w.SetOperator(account);

    // The snapshot is taken before the recorder exists, so State's own SELECTs are never counted
    // as statements of the action.
    const QStringList before = State();
    StatementRecorder recorder;
    EXPECT_EQ(Attempt(w, c.action), c.refusal);
    // A refusal must send no statement and leave every row as it was; an action that is done must
    // change the snapshot.
    if (!c.refusal.isEmpty()) {
      EXPECT_TRUE(recorder.statements.isEmpty()) << recorder.statements.join('\n').toStdString();
      EXPECT_EQ(State(), before);
    } else {
      EXPECT_NE(State(), before);
    }
    // Clears what a permitted action wrote and resets 北京 to 25, so the next case sees the seed
    // again.
    Exec("DELETE FROM chu_ku");
    Exec("DELETE FROM ru_ku");
    Exec("DELETE FROM min_stock");
    Exec("UPDATE tab_total SET quantity = 25 WHERE place = '北京'");
  }
}

TEST_P(WorkspaceRightsTest, LoginTakesTheRightsOfTheAccount) {
  Exec(
      "INSERT INTO user_tab (id, username, password, address, state) VALUES "
      "(1, 'admin', 'a', '总库房', 0), (2, 'liming', 'b', '北京', 0), (3, 'wang', 'c', '宁波', 0)");
  const struct {
    const char* name;
    const char* password;
    Workspace::LoginResult result;
    int id;
  } cases[] = {{"admin", "a", Workspace::LoginResult::SignedIn, 1},
               {"liming", "b", Workspace::LoginResult::SignedIn, 2},
               {"wang", "c", Workspace::LoginResult::SignedIn, 3},
               {"wang", "C", Workspace::LoginResult::Refused, 0},
               {"nobody", "c", Workspace::LoginResult::Refused, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Workspace w(ws.Config());
    ASSERT_TRUE(w.Connect());
    // A password differing only in case is refused, and so is an unknown name. After a refusal
    // Me().id stays 0, and the rights are those of id 0.
    EXPECT_EQ(w.LogIn(QString::fromUtf8(c.name), QString::fromUtf8(c.password)), c.result);
    EXPECT_EQ(w.Me().id, c.id);
    EXPECT_EQ(w.MyRights(), RightsByIdRule(c.id));
  }
  // Id 1 sees every storeroom but may not issue, and id 2 may not receive. Id 3 and the unsigned
  // id 0 both get the default Rights.
  EXPECT_TRUE(RightsByIdRule(1).seesEveryStoreroom);
  EXPECT_FALSE(RightsByIdRule(1).mayIssue);
  EXPECT_FALSE(RightsByIdRule(2).mayReceive);
  EXPECT_EQ(RightsByIdRule(3), Rights{});
  EXPECT_EQ(RightsByIdRule(0), Rights{});  // not signed in: no administrator
}

// Instantiates the TEST_P cases of the fixture through JXC_ON_BOTH_ENGINES.
JXC_ON_BOTH_ENGINES(WorkspaceRightsTest);

TEST(StoreroomRuleTest, OnlyWhoSeesEveryStoreroomIsAskedAndTheAnswerIsReturned) {
  const struct {
    const char* name;
    int operatorId;
    bool copyOwnStoreroom;
    std::optional<QString> pickerAnswer;  // nullopt: closed without "确定"
    bool pickerShown;
    const char* place;
  } cases[] = {
      {"super administrator picks a storeroom", 1, true, QStringLiteral("宁波"), true, "宁波"},
      {"super administrator closes the picker", 1, true, std::nullopt, true, ""},
      {"super administrator, stock-out search", 1, false, QStringLiteral("北京"), true, "北京"},
      {"operator 2 works on his own storeroom", 2, true, QStringLiteral("宁波"), false, "北京"},
      {"ordinary operator works on his own storeroom", 7, true, QStringLiteral("宁波"), false, "北京"},
      {"not signed in (id 0) is no administrator", 0, true, QStringLiteral("宁波"), false, "北京"},
      {"stock-out search gives an ordinary operator no storeroom", 3, false, QStringLiteral("宁波"), false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Workspace w(AppConfig::Defaults());
    Operator account;
    account.id = c.operatorId;
    account.storeroom = QStringLiteral("北京");
    w.SetOperator(account);
    bool shown = false;
    // The picker lambda records whether it was called. Only id 1 is shown it, and its answer is
    // returned, with nullopt giving "". For any other id, copyOwnStoreroom true gives his own 北京
    // and false gives "".
    const QString place = w.ChooseStoreroom(
        [&] {
          shown = true;
          return c.pickerAnswer;
        },
        c.copyOwnStoreroom);
    EXPECT_EQ(shown, c.pickerShown);
    EXPECT_EQ(place.toStdString(), c.place);
    EXPECT_EQ(w.Me().storeroom, QStringLiteral("北京"));  // never changed
  }
  Workspace admin(AppConfig::Defaults());
  Operator account;
  account.id = kSuperAdministratorId;
  admin.SetOperator(account);
  EXPECT_TRUE(admin.ChooseStoreroom(nullptr).isEmpty());  // without a picker: no storeroom
}

}  // namespace
}  // namespace jxc::test
