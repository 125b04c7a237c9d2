// The storeroom rule as the workspace enforces it, whatever a page passes: an
// ordinary operator of 北京 who names 宁波 to any call is refused before a
// statement is sent (the stocktake calls by id read the count's header
// first, the document calls the document) and nothing is written; the
// listings that always showed him his own storeroom still do; his own
// storeroom works, and the super administrator reads 宁波.
#include <gtest/gtest.h>

#include <functional>

#include "core/db_engines.h"
#include "ledger/workspace.h"
#include "support/statement_recorder.h"

namespace jxc::test {
namespace {

const QString kBeijing = QStringLiteral("北京");
const QString kNingbo = QStringLiteral("宁波");

const BookingStamp& Stamp() {
  // One fixed stamp for every booking, so the results do not depend on the clock.
  static const BookingStamp stamp = BookingClock::StampFor(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), false);
  return stamp;
}

// Builds a one-unit issue of P1 from a place, naming the project seeded for that place, for
// example 宁波项目 for 宁波. The given stock before lets callers match the current stock.
IssueLine Out(const QString& place, qint64 stockBefore) {
  IssueLine line;
  line.num = QStringLiteral("P1");
  line.name = QStringLiteral("螺丝");
  line.quantity = 1;
  line.stockBefore = stockBefore;
  line.place = place;
  line.project = place + QStringLiteral("项目");
  return line;
}

// Builds a two-unit receipt of P1 into a place, with the given stock before.
ReceiptLine In(const QString& place, qint64 stockBefore) {
  ReceiptLine line;
  line.num = QStringLiteral("P1");
  line.name = QStringLiteral("螺丝");
  line.quantity = 2;
  line.place = place;
  line.stockBefore = stockBefore;
  return line;
}

// An empty list turns into "[]" rather than "", so an empty listing is a distinct expected text.
QString Listed(const QStringList& list) { return list.isEmpty() ? QStringLiteral("[]") : list.join(u','); }

class WorkspaceStoreroomTest : public EngineTest {
 protected:
  // P1 in both storerooms, a project of each, and in 宁波 an issue document
  // (with its ledger row) and an open count.
  void SetUp() override {
    EngineTest::SetUp();
    if (IsSkipped() || HasFailure()) return;
    Exec(
        "INSERT INTO tab_total (num,name,brand,unit,specs,quantity,time,place) VALUES "
        "('P1','螺丝','B','M6','个',25,'2024-01-02 08:00:00','北京'),"
        "('P1','螺丝','B','M6','个',7,'2024-01-02 08:00:00','宁波')");
    Exec("INSERT INTO xiangmu_mc (ming_cheng, di_dian) VALUES ('北京项目','北京'), ('宁波项目','宁波')");
    Exec(
        "INSERT INTO user_tab (id, username, password, address, state) VALUES "
        "(1, 'admin', 'a', '总库房', 0), (3, 'bj', 'b', '北京', 0), (4, 'nb', 'c', '宁波', 0)");
    // Operator 4 of 宁波 issues one unit there, so 宁波 falls from 7 to 6. That is why later 宁波 lines
    // state a stock before of 6.
    const IssueOutcome issued = ws.SignIn(4, kNingbo)->BookIssue({Out(kNingbo, 7)}, Stamp());
    ASSERT_TRUE(issued.Booked()) << issued.error.toStdString();
    ningboIssue = issued.documentNumber;
    ASSERT_FALSE(ningboIssue.isEmpty());
    // The super administrator opens a count of 宁波, which may be done even though he may not issue.
    // Its header id feeds the by-id stocktake calls.
    const StocktakeOutcome counted = ws.SignIn(1, QStringLiteral("总库房"))->StartStocktake(kNingbo, {}, Stamp());
    ASSERT_TRUE(counted.Done()) << counted.message.toStdString();
    ningboCount = counted.count.header.id;
  }

  // Everything a call could write, row by row (one statement: each check
  // outside the client opens a connection of its own).
  QStringList State() {
    QStringList parts;
    // Each entry becomes one SELECT. They are joined with UNION ALL and sorted by r, so the whole
    // snapshot is one statement in a stable order. coalesce keeps a null reversed_by or counted
    // from turning the concatenated row into null.
    for (const char* row : {
             "'stock|'||num||'|'||place||'|'||quantity AS r FROM tab_total",
             "'out|'||num||'|'||place||'|'||quantity AS r FROM chu_ku",
             "'in|'||num||'|'||place||'|'||quantity AS r FROM ru_ku",
             "'project|'||ming_cheng||'|'||di_dian AS r FROM xiangmu_mc",
             "'min|'||num||'|'||place||'|'||min_quantity AS r FROM min_stock",
             "'doc|'||doc_no||'|'||coalesce(reversed_by,'') AS r FROM danju",
             "'line|'||doc_no||'|'||line_no||'|'||returned AS r FROM danju_mx",
             "'count|'||id||'|'||state||'|'||open_slot AS r FROM pandian",
             "'counted|'||pandian_id||'|'||line_no||'|'||coalesce(counted,-1) AS r FROM pandian_mx",
             "'code|'||code AS r FROM product_code",
         })
      parts << QStringLiteral("SELECT ") + QString::fromUtf8(row);
    return Column(QStringLiteral("SELECT r FROM (") + parts.join(QStringLiteral(" UNION ALL ")) +
                  QStringLiteral(") s ORDER BY r"));
  }

  // Document number of the 宁波 issue made in SetUp.
  QString ningboIssue;
  // Header id of the open 宁波 count made in SetUp.
  int ningboCount = 0;
};

// What a refused call may send before it refuses.
enum class Sent {
  Nothing,
  CountHeader,  // the count's header, for its storeroom
  Reads,        // the document, for its storeroom: reads only
};

TEST_P(WorkspaceStoreroomTest, AnOperatorNamingAnotherStoreroomIsRefusedBeforeAnyStatement) {
  const QString read = QStringLiteral("只能查询本库房(北京)的数据.");
  const QString book = QStringLiteral("只能在本库房(北京)办理.");
  // The fixture members are copied to locals so the lambdas can capture them by value.
  const int count = ningboCount;
  const QString document = ningboIssue;
  // Each call returns what the operator is told: the outcome's text, or for
  // a call without one, "[]" for an empty list and "false".
  const struct Call {
    const char* name;
    std::function<QString(Workspace&)> run;
    QString told;
    // Nothing unless a row says otherwise.
    Sent sent = Sent::Nothing;
  } calls[] = {
      {"SearchStock", [](Workspace& w) { return w.SearchStock(QString(), kNingbo).error; }, read},
      {"SearchStock by name", [](Workspace& w) { return w.SearchStock(QStringLiteral("螺"), kNingbo).error; }, read},
      {"ProjectNames", [](Workspace& w) { return Listed(w.ProjectNames(kNingbo)); }, "[]"},
      {"BookIssue", [](Workspace& w) { return w.BookIssue({Out(kNingbo, 6)}, Stamp()).error; }, book},
      {"BookIssue, the second line from 宁波",
       [](Workspace& w) {
         // The 北京 line comes first and is valid, yet the whole issue is refused. The unchanged
         // snapshot shows that the first line was not booked either.
         return w.BookIssue({Out(kBeijing, 25), Out(kNingbo, 6)}, Stamp()).error;
       },
       book},
      {"FindReceiptProducts",
       [](Workspace& w) {
         QString error;
         EXPECT_FALSE(w.FindReceiptProducts(QStringLiteral("螺丝"), kNingbo, &error));
         return error;
       },
       read},
      {"BookReceipt",
       [](Workspace& w) {
         return w.BookReceipt({In(kBeijing, 25), In(kNingbo, 6)}, Stamp()).error;
       },
       book},
      {"StreamLedger",
       [](Workspace& w) {
         LedgerQuery q;
         q.criterion = LedgerCriterion::ProductName;
         q.keyword = QStringLiteral("螺");
         q.place = kNingbo;
         // Fails the test if any row reaches the callback.
         const LedgerListing listing = w.StreamLedger(q, [](const QString*, int) { ADD_FAILURE() << "a row"; });
         EXPECT_FALSE(listing.ok);
         return listing.error;
       },
       read},
      {"StoreroomProjects", [](Workspace& w) { return Listed(w.StoreroomProjects(kNingbo)); }, "[]"},
      {"AddProject",
       [](Workspace& w) { return w.AddProject(QStringLiteral("新项目"), kNingbo) ? "true" : QStringLiteral("false"); },
       "false"},
      {"DeleteProject",
       [](Workspace& w) {
         return w.DeleteProject(QStringLiteral("宁波项目"), kNingbo) ? "true" : QStringLiteral("false");
       },
       "false"},
      {"StreamStockOverview",
       [](Workspace& w) {
         StockOverviewQuery q;
         q.place = kNingbo;
         const StockOverview o = w.StreamStockOverview(q, [](QString*, std::optional<qint64>, bool) {});
         EXPECT_FALSE(o.ok);
         return o.error;
       },
       read},
      {"StreamStockOverview of every storeroom",
       [](Workspace& w) { return w.StreamStockOverview({}, [](QString*, std::optional<qint64>, bool) {}).error; },
       read},
      {"SetMinimum", [](Workspace& w) { return w.SetMinimum("P1", "螺丝", kNingbo, 5).error; },
       QStringLiteral("只能修改本库房产品的最低库存.")},
      {"OpenStocktake",
       [](Workspace& w) {
         const StocktakeOutcome o = w.OpenStocktake(kNingbo);
         EXPECT_EQ(o.kind, StocktakeOutcome::Kind::NotPermitted);
         EXPECT_TRUE(o.count.lines.empty());
         return o.message;
       },
       read},
      {"StartStocktake", [](Workspace& w) { return w.StartStocktake(kNingbo, {}, Stamp()).message; },
       QStringLiteral("只能盘点本库房.")},
      {"SaveStocktakeCounts",
       [count](Workspace& w) {
         return w.SaveStocktakeCounts(count, {{1, 3}}).message;
       },
       QStringLiteral("只能盘点本库房."), Sent::CountHeader},
      {"VoidStocktake", [count](Workspace& w) { return w.VoidStocktake(count).message; },
       QStringLiteral("只能盘点本库房."), Sent::CountHeader},
      {"PostStocktake", [count](Workspace& w) { return w.PostStocktake(count, Stamp()).message; },
       QStringLiteral("只能过账本库房的盘点."), Sent::CountHeader},
      {"BookTransfer out of 宁波",
       [](Workspace& w) {
         return w.BookTransfer(kNingbo, kBeijing, {{"P1", "螺丝", "B", "M6", "个", 1, 6}}, Stamp()).message;
       },
       QStringLiteral("只能从本库房调出.")},
      {"LookUpCode",
       [](Workspace& w) {
         const ScannedProduct found = w.LookUpCode(QStringLiteral("P1"), kNingbo);
         EXPECT_FALSE(found.stocked);
         EXPECT_TRUE(found.stockText.isEmpty());
         return found.error;
       },
       read},
      {"ReadDocument",
       [document](Workspace& w) {
         const DocumentRead r = w.ReadDocument(document);
         EXPECT_TRUE(r.document.lines.empty());
         // A refused read reports NotFound with no lines. Otherwise the header's place is
         // returned, so a leaked read would show 宁波.
         return r.status == DocumentStatus::NotFound ? QStringLiteral("NotFound") : r.document.header.place;
       },
       "NotFound", Sent::Reads},
      {"ReverseDocument",
       [document](Workspace& w) { return w.ReverseDocument(document, QStringLiteral("原因"), Stamp()).message; },
       QStringLiteral("只能冲销本库房的单据."), Sent::Reads},
      {"ReturnGoods",
       [document](Workspace& w) {
         return w.ReturnGoods(document, {{1, 1}}, Stamp()).message;
       },
       QStringLiteral("只能对本库房的出库单办理退库."), Sent::Reads},
  };

  // Operator 3 of 北京 makes every call below on this one workspace.
  const std::unique_ptr<Workspace> w = ws.SignIn(3, kBeijing);
  // Asked once per connection: not part of any call below.
  ASSERT_TRUE(w->StocktakesAvailable());
  for (const Call& c : calls) {
    SCOPED_TRACE(c.name);
    const QStringList before = State();
    // Created after the snapshot, so only the call's own statements are recorded.
    StatementRecorder recorder;
    EXPECT_EQ(c.run(*w), c.told);
    switch (c.sent) {
      case Sent::Nothing:
        EXPECT_TRUE(recorder.statements.isEmpty()) << recorder.statements.join('\n').toStdString();
        break;
      case Sent::CountHeader:
        // The by-id stocktake calls may send exactly one read of the count header, bound to the
        // count id alone.
        EXPECT_EQ(recorder.statements,
                  QStringList{"select id, place, keyword, started, account, state, doc_no from pandian where id = ?"});
        EXPECT_EQ(recorder.values, QList<QVariantList>{QVariantList{count}});
        break;
      case Sent::Reads:
        EXPECT_FALSE(recorder.statements.isEmpty());
        // The document calls may send statements, but each must begin with select, so nothing is
        // written before they refuse.
        for (const QString& s : recorder.statements)
          EXPECT_TRUE(s.trimmed().startsWith("select", Qt::CaseInsensitive)) << s.toStdString();
        break;
    }
    // After every call, whatever it sent, no row may have changed.
    EXPECT_EQ(State(), before);
  }
}

TEST_P(WorkspaceStoreroomTest, ListingsAskedForAnotherStoreroomShowTheOperatorHisOwn) {
  // SearchDocuments, ReadStockCard and RunReport are asked for 宁波 but must run on the operator's
  // own 北京.
  const QString own = QStringLiteral("北京");
  const struct {
    const char* name;
    std::function<void(Workspace&)> run;
  } calls[] = {
      {"SearchDocuments",
       [](Workspace& w) {
         DocumentQuery q;
         q.place = kNingbo;
         const DocumentListing listing = w.SearchDocuments(q);
         EXPECT_EQ(listing.status, DocumentStatus::Ok);
         EXPECT_TRUE(listing.rows.isEmpty());  // 北京 has no document
       }},
      {"ReadStockCard",
       [](Workspace& w) {
         const StockCard card = w.ReadStockCard({"P1", "螺丝", kNingbo, "2024-01-01", "2024-12-31", true});
         EXPECT_TRUE(card.ok) << card.error.toStdString();
         // 北京 holds 25 of P1. 宁波 holds 6 after the SetUp issue.
         EXPECT_EQ(card.stock, 25);  // 北京's stock row, not 宁波's 6
         EXPECT_EQ(card.issued, 0);
       }},
      {"RunReport",
       [](Workspace& w) {
         ReportQuery q;
         q.place = kNingbo;
         q.from = "2024-01-01";
         q.to = "2024-12-31";
         const ReportResult r = w.RunReport(q);
         EXPECT_TRUE(r.ok) << r.error.toStdString();
         EXPECT_TRUE(r.rows.isEmpty());  // 宁波's project consumption stays out
       }},
  };
  const std::unique_ptr<Workspace> w = ws.SignIn(3, own);
  for (const auto& c : calls) {
    SCOPED_TRACE(c.name);
    StatementRecorder recorder;
    c.run(*w);
    bool ownBound = false;
    // None of the value lists bound to the recorded statements may contain 宁波, and at least one
    // must contain 北京. So the listing really ran for his own storeroom and was not simply refused.
    for (const QVariantList& values : recorder.values) {
      EXPECT_FALSE(values.contains(QVariant(kNingbo))) << recorder.described.join('\n').toStdString();
      ownBound = ownBound || values.contains(QVariant(own));
    }
    EXPECT_TRUE(ownBound) << recorder.described.join('\n').toStdString();
  }
}

TEST_P(WorkspaceStoreroomTest, TheOwnStoreroomStillWorksAndTheSuperAdministratorReadsEveryOne) {
  const std::unique_ptr<Workspace> me = ws.SignIn(3, kBeijing);
  const StockSearchResult found = me->SearchStock(QString(), kBeijing);
  ASSERT_TRUE(found.ok) << found.error.toStdString();
  ASSERT_EQ(found.rows.size(), 1u);
  EXPECT_EQ(found.rows[0].stockText, "25");
  EXPECT_EQ(me->ProjectNames(kBeijing), QStringList{"北京项目"});
  // The only open count is 宁波's, so 北京 has none.
  EXPECT_EQ(me->OpenStocktake(kBeijing).kind, StocktakeOutcome::Kind::NoOpenCount);
  EXPECT_TRUE(me->AddProject(QStringLiteral("新项目"), kBeijing));
  LedgerQuery ledger;
  ledger.criterion = LedgerCriterion::ProductName;
  ledger.keyword = QStringLiteral("螺");
  ledger.place = kBeijing;
  EXPECT_TRUE(me->StreamLedger(ledger, [](const QString*, int) {}).ok);
  // Goods leave his own storeroom for any other.
  const TransferOutcome moved = me->BookTransfer(kBeijing, kNingbo, {{"P1", "螺丝", "B", "M6", "个", 5, 25}}, Stamp());
  ASSERT_TRUE(moved.Booked()) << moved.message.toStdString();
  // On its way until 宁波 receives it.
  const TransitOutcome arrived = ws.SignIn(4, kNingbo)->ReceiveTransfer(moved.number, {{1, 5}}, Stamp());
  ASSERT_TRUE(arrived.Booked()) << arrived.message.toStdString();
  // The stock before is now 20, and the issue of one unit leaves 19.
  const IssueOutcome issued = me->BookIssue({Out(kBeijing, 20)}, Stamp());
  ASSERT_TRUE(issued.Booked()) << issued.error.toStdString();
  EXPECT_EQ(Column("SELECT place||'|'||quantity FROM tab_total ORDER BY place DESC"),
            (QStringList{"宁波|11", "北京|19"}));

  const std::unique_ptr<Workspace> admin = ws.SignIn(1, QStringLiteral("总库房"));
  const StockSearchResult ningbo = admin->SearchStock(QString(), kNingbo);
  ASSERT_TRUE(ningbo.ok) << ningbo.error.toStdString();
  ASSERT_EQ(ningbo.rows.size(), 1u);
  EXPECT_EQ(ningbo.rows[0].stockText, "11");
  EXPECT_EQ(admin->StoreroomProjects(kNingbo), QStringList{"宁波项目"});
  const StocktakeOutcome count = admin->OpenStocktake(kNingbo);
  ASSERT_TRUE(count.Done()) << count.message.toStdString();
  // The count was opened in SetUp while 宁波 held 6. Its book quantity stays 6 even though stock is
  // now 11.
  EXPECT_EQ(count.count.lines.at(0).book, 6);
  const ScannedProduct scanned = admin->LookUpCode(QStringLiteral("P1"), kNingbo);
  EXPECT_TRUE(scanned.stocked);
  EXPECT_EQ(scanned.stockText, "11");
  StockOverviewQuery overview;
  overview.place = kNingbo;
  // 宁波 has one stock row, P1.
  EXPECT_EQ(admin->StreamStockOverview(overview, [](QString*, std::optional<qint64>, bool) {}).rowCount, 1);
  EXPECT_EQ(admin->ReadDocument(ningboIssue).document.header.place, kNingbo);
  // Reading every storeroom lets him issue in none.
  EXPECT_EQ(admin->BookIssue({Out(kNingbo, 11)}, Stamp()).error,
            QStringLiteral("当前登陆ID为超级管理员,只能进行库存查询"));
}

TEST_P(WorkspaceStoreroomTest, LowStockCountCoversEveryStoreroomForTheSuperAdministrator) {
  Exec(
      "INSERT INTO tab_total (num,name,brand,unit,specs,quantity,time,place) VALUES "
      "('P2','垫片','B','D1','片',1,'2024-01-02 08:00:00','北京')");
  // 宁波's P1 at 6 is below its minimum of 10, and 北京's P2 at 1 is below 5; 北京's P1 has no minimum.
  // So the super administrator counts 2, and each storeroom's operator counts only his own 1.
  Exec("INSERT INTO min_stock (num, name, place, min_quantity) VALUES ('P1','螺丝','宁波',10), ('P2','垫片','北京',5)");
  const struct {
    int id;
    QString storeroom;
    int low;
  } cases[] = {{1, QStringLiteral("总库房"), 2}, {3, kBeijing, 1}, {4, kNingbo, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(ws.SignIn(c.id, c.storeroom)->CountBelowMinimum(), c.low);
  }
}

// Instantiates the TEST_P cases of the fixture through JXC_ON_BOTH_ENGINES.
JXC_ON_BOTH_ENGINES(WorkspaceStoreroomTest);

}  // namespace
}  // namespace jxc::test
