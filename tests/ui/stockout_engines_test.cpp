// Stock-out page on the embedded database and on the PostgreSQL server of the
// test run: duplicated stock rows, the quantity range, stock figures no
// reader can take.
#include "core/db_engines.h"
#include "ledger/posting/quantity.h"
#include "stockout_fixture.h"

namespace jxc::test {
namespace {

const QString kNotBooked = QStringLiteral("出库失败,本次出库没有记账.\n");
const QString kAboveStock = QStringLiteral("出库数量大于库存,请联系管理员增加库存.");

QString UnreadableP2(const QString& stored) {
  return QStringLiteral(
             "商品编号 P2(扳手) 的库存数量\"%1\"不是 0 至 2147483647 之间的整数,不能出库.\n"
             "请联系管理员核对该产品的库存.")
      .arg(stored);
}

class StockOutEnginesTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (IsSkipped() || HasFailure()) return;
    Exec(kFixtureRows);
    Exec(kFixtureProjects);
    client = std::make_unique<StockOutClient>(ws);
    ASSERT_TRUE(client->connected) << client->workspace->ConnectionError().toStdString();
    page = client->page.get();
  }
  void TearDown() override { client.reset(); }

  void AddLine(const QString& num, const QString& typed) { client->AddLine(dialogs, num, typed); }
  QStringList Stock(const QString& num) {
    return Column(
        QStringLiteral("SELECT quantity FROM tab_total WHERE place='北京' AND num='%1' ORDER BY quantity").arg(num));
  }
  QStringList Ledger() {
    return Column(QStringLiteral("SELECT num||'/'||quantity||'/'||log FROM chu_ku ORDER BY num"));
  }
  void SetStock(const QString& num, const QString& stored) {
    Exec(QStringLiteral("UPDATE tab_total SET quantity=%1 WHERE place='北京' AND num='%2'").arg(stored, num));
  }
  // Confirms and expects exactly one refusal with `text`, nothing booked.
  void ExpectRefusal(const QString& text) {
    const QList<QStringList> lines = client->OutRows();
    dialogs.ClearShown();
    EXPECT_FALSE(page->ConfirmStockOut());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, text);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("提示"));
    EXPECT_EQ(dialogs.messages[0].icon, MsgIcon::Stop);
    EXPECT_TRUE(dialogs.previews.empty());
    EXPECT_EQ(client->OutRows(), lines);
    EXPECT_EQ(Ledger(), QStringList());
    EXPECT_EQ(Stock(QStringLiteral("P1")), QStringList{"25"});
  }

  ScriptedDialogs dialogs;
  StatementRecorder recorder;
  std::unique_ptr<StockOutClient> client;
  StockOutPage* page = nullptr;
};

TEST_P(StockOutEnginesTest, DuplicatedStockRowsAreRefusedByNameNotIssuedFromEveryCopy) {
  // A database from before the unique stock-row index, which may hold copies.
  Exec(QStringLiteral("DROP INDEX IF EXISTS ux_tab_total_num_name_place"));
  Exec(
      QStringLiteral("INSERT INTO tab_total (num,name,brand,unit,specs,quantity,time,place) "
                     "VALUES ('P2','扳手','世达','W2','把',10,'2024-01-02 08:00:00','北京')"));
  page->SearchStockForIssue();
  AddLine(QStringLiteral("P1"), QStringLiteral("2"));
  AddLine(QStringLiteral("P2"), QStringLiteral("3"));
  ASSERT_EQ(page->OutLines().size(), 2u);
  // Never blamed on another operator: the copies are named as such.
  ExpectRefusal(kNotBooked + QStringLiteral("商品编号 P2(扳手) 在本库房有多条相同的库存记录.\n"
                                            "请管理员合并这些库存记录后再出库."));
  EXPECT_EQ(Stock(QStringLiteral("P2")), (QStringList{"10", "10"}));
}

TEST_P(StockOutEnginesTest, QuantitiesStayInTheOneRange) {
  SetStock(QStringLiteral("P1"), QString::number(kMaxQuantity));
  page->SearchStockForIssue();

  // One past the range is refused as any quantity above the stock, before
  // anything but the project list is asked for.
  recorder.Clear();
  dialogs.ClearShown();
  AddLine(QStringLiteral("P1"), QStringLiteral("2147483648"));
  EXPECT_EQ(recorder.described, QStringList{"select * from xiangmu_mc WHERE di_dian = ? | '北京'"});
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, kAboveStock);
  EXPECT_TRUE(page->OutLines().empty());

  // The top of the range books, as a number, on every engine.
  AddLine(QStringLiteral("P1"), QStringLiteral("2147483647"));
  ASSERT_EQ(page->OutLines().size(), 1u);
  dialogs.ClearShown();
  ASSERT_TRUE(page->ConfirmStockOut());
  EXPECT_EQ(dialogs.MessageTexts(), QStringList{"出库成功"});
  EXPECT_EQ(Stock(QStringLiteral("P1")), QStringList{"0"});
  EXPECT_EQ(Ledger(), QStringList{"P1/2147483647/一号工程"});
}

TEST_P(StockOutEnginesTest, StockOutsideTheRangeIsNamedWhenALineIsAdded) {
  QStringList stored = {QStringLiteral("-5")};
  // The server's integer column holds nothing larger.
  if (!OnPostgres()) stored << QStringLiteral("9999999999");
  for (const QString& value : stored) {
    SCOPED_TRACE(value.toStdString());
    SetStock(QStringLiteral("P2"), value);
    page->SearchStockForIssue();
    dialogs.ClearShown();
    AddLine(QStringLiteral("P2"), QStringLiteral("1"));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, UnreadableP2(value));
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("提示"));
    EXPECT_EQ(dialogs.messages[0].icon, MsgIcon::Exclamation);
    EXPECT_TRUE(page->OutLines().empty());
  }
}

TEST_P(StockOutEnginesTest, StockRewrittenBeyondReadingIsNamedNotTakenForAConflict) {
  struct Case {
    QString stored;     // as the other program writes it
    QString shown;      // as the message quotes it
    bool beforeSearch;  // written before the search (the list then shows 12)
  };
  std::vector<Case> cases = {{QStringLiteral("-5"), QStringLiteral("-5"), false}};
  if (!OnPostgres()) {
    cases.push_back({QStringLiteral("9999999999"), QStringLiteral("9999999999"), false});
    cases.push_back({QStringLiteral("'12abc'"), QStringLiteral("12abc"), false});
    cases.push_back({QStringLiteral("'12abc'"), QStringLiteral("12abc"), true});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.toStdString() + (c.beforeSearch ? " before the search" : ""));
    SetStock(QStringLiteral("P2"), c.beforeSearch ? c.stored : QStringLiteral("10"));
    page->ClearOutList();
    page->SearchStockForIssue();
    AddLine(QStringLiteral("P1"), QStringLiteral("2"));
    AddLine(QStringLiteral("P2"), QStringLiteral("1"));
    ASSERT_EQ(page->OutLines().size(), 2u);
    if (!c.beforeSearch) SetStock(QStringLiteral("P2"), c.stored);
    ExpectRefusal(kNotBooked + UnreadableP2(c.shown));
  }
}

JXC_ON_BOTH_ENGINES(StockOutEnginesTest);

}  // namespace
}  // namespace jxc::test
