// Page "库存盘点" offscreen on the embedded database: a count typed line by
// line (Enter moves on), the differences and totals following each entry,
// invalid entries marked in the grid, every problem listed in one message
// before posting, the counts saved after a pause and found again by another
// login, voiding, and the page on a database without the stocktake tables.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "support/scripted_dialogs.h"
#include "support/test_workspace.h"
#include "ui/stocktake/stocktake_model.h"
#include "ui/stocktake/stocktake_page.h"

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace jxc::test {
namespace {

class StocktakePageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ws.CreateEmptyDatabase();
    ws.Exec(
        "INSERT INTO tab_total (num,name,brand,unit,specs,quantity,time,place) VALUES "
        "('P1','产品P1','B','M1','个',10,'2024-01-02 08:00:00','北京'),"
        "('P2','产品P2','B','M2','个',5,'2024-01-02 08:00:00','北京'),"
        "('P3','产品P3','B','M3','个',0,'2024-01-02 08:00:00','北京'),"
        "('X9','网线','B','M9','箱',7,'2024-01-02 08:00:00','北京')");
    Open();
  }
  void TearDown() override {
    page.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // An ordinary operator of 北京 enters the page (another login: another PC).
  void Open() {
    page.reset();
    workspace = ws.SignIn(3, QStringLiteral("北京"), QStringLiteral("wang"));
    ctx = std::make_unique<MainContext>(MainContext{*workspace, nullptr});
    page = std::make_unique<StocktakePage>(*ctx);
    page->show();
  }
  QPushButton* Button(const char* name) {
    auto* b = page->findChild<QPushButton*>(QString::fromUtf8(name));
    EXPECT_NE(b, nullptr) << name;
    return b;
  }
  QString Header() { return page->findChild<QLabel*>(QStringLiteral("标签_盘点信息"))->text(); }
  QString Totals() { return page->findChild<QLabel*>(QStringLiteral("标签_盘点合计"))->text(); }
  // Types into the grid's open editor (opening one on the current cell) and presses Enter.
  void Type(const QString& text) {
    CountGrid* grid = page->Grid();
    // A closed editor lingers hidden until it is deleted.
    const auto open = [grid]() -> QLineEdit* {
      for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible()) return e;
      return nullptr;
    };
    QLineEdit* editor = open();
    if (!editor) {
      grid->edit(grid->currentIndex());
      editor = open();
    }
    ASSERT_NE(editor, nullptr);
    editor->setText(text);
    QTest::keyClick(editor, Qt::Key_Return);
  }
  QStringList Counted() { return ws.Column("SELECT coalesce(counted, '-') FROM pandian_mx ORDER BY line_no"); }
  void Start() {
    Button("按钮_新建盘点")->click();
    ASSERT_TRUE(page->Count().has_value()) << dialogs.MessageTexts().join('|').toStdString();
  }

  TestWorkspace ws;
  ScriptedDialogs dialogs;
  std::unique_ptr<Workspace> workspace;
  std::unique_ptr<MainContext> ctx;
  std::unique_ptr<StocktakePage> page;
};

TEST_F(StocktakePageTest, TypingACountMovesToTheNextLineAndTheDifferenceAndTotalsFollowAtOnce) {
  EXPECT_EQ(Header(), "库房北京没有未完成的盘点,点击\"新建盘点\"开始.");
  Start();
  EXPECT_TRUE(Header().startsWith("盘点库房: 北京    开始时间: ")) << Header().toStdString();
  EXPECT_EQ(Totals(), "共 4 行    已盘 0 行    有差异 0 行    盘盈合计 0    盘亏合计 0");
  StocktakeModel* model = page->Model();
  QSignalSpy resets(model, &QAbstractItemModel::modelReset);

  Type("8");  // P1, book 10
  EXPECT_EQ(page->Grid()->currentIndex(), model->index(1, StocktakeModel::kCounted));
  EXPECT_EQ(model->index(0, StocktakeModel::kDifference).data().toString(), "-2");
  EXPECT_EQ(Totals(), "共 4 行    已盘 1 行    有差异 1 行    盘盈合计 0    盘亏合计 2");
  Type("７");  // P2, book 5: full-width digits count
  EXPECT_EQ(page->Grid()->currentIndex(), model->index(2, StocktakeModel::kCounted));
  EXPECT_EQ(model->index(1, StocktakeModel::kDifference).data().toString(), "+2");
  Type("abc");  // P3: marked in the grid, no box
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(model->index(2, StocktakeModel::kCounted).data(Qt::BackgroundRole).value<QColor>(),
            StocktakeModel::kInvalidBackground);
  EXPECT_EQ(model->index(2, StocktakeModel::kDifference).data().toString(), "");
  EXPECT_EQ(Totals(), "共 4 行    已盘 2 行    有差异 2 行    盘盈合计 2    盘亏合计 2    无效 1 行");
  // A count changed again replaces its share of the totals.
  page->Grid()->setCurrentIndex(model->index(0, StocktakeModel::kCounted));
  Type("10");
  EXPECT_EQ(Totals(), "共 4 行    已盘 2 行    有差异 1 行    盘盈合计 2    盘亏合计 0    无效 1 行");
  EXPECT_EQ(resets.count(), 0);
}

TEST_F(StocktakePageTest, EntriesAreValidOnlyAsWholeNumbersFromZero) {
  Start();
  StocktakeModel* model = page->Model();
  const struct {
    const char* typed;
    bool invalid;
    const char* difference;  // of P1, book 10
  } cases[] = {{"12", false, "+2"}, {" 3 ", false, "-7"}, {"0", false, "-10"}, {"-1", true, ""},
               {"1.5", true, ""},   {"1e3", true, ""},    {"", false, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    model->setData(model->index(0, StocktakeModel::kCounted), QString::fromUtf8(c.typed));
    EXPECT_EQ(model->IsInvalid(0), c.invalid);
    EXPECT_EQ(model->index(0, StocktakeModel::kDifference).data().toString(), QString::fromUtf8(c.difference));
  }
}

TEST_F(StocktakePageTest, EveryProblemIsListedInOneMessageBeforePostingThenThePostingBooks) {
  Start();
  Type("8");
  Type("7");
  Type("abc");
  Button("按钮_盘点过账")->click();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.LastMessage().text,
            "以下 1 行的实盘数量无效(须为不小于 0 的整数),请改正后再过账:\n"
            "  第 3 行 产品P3(编号 P3): \"abc\"\n\n"
            "以下 1 行还没有盘点:\n"
            "  第 4 行 网线(编号 X9)");
  EXPECT_EQ(dialogs.LastMessage().icon, MsgIcon::Exclamation);
  EXPECT_EQ(ws.Column("SELECT count(*) FROM danju"), QStringList{"0"});

  page->Grid()->setCurrentIndex(page->Model()->index(2, StocktakeModel::kCounted));
  Type("0");
  dialogs.yesNoAnswers.push_back(MsgAnswer::Yes);
  Button("按钮_盘点过账")->click();
  ASSERT_EQ(dialogs.messages.size(), 3u);
  EXPECT_EQ(dialogs.messages[1].text,
            "以下 1 行还没有盘点,过账时这些商品的库存不作改动:\n  第 4 行 网线(编号 X9)\n\n"
            "确定过账吗?有差异 2 行,盘盈合计 2,盘亏合计 2.");
  EXPECT_EQ(dialogs.messages[1].buttons, MsgButtons::YesNo);
  EXPECT_TRUE(dialogs.messages[2].text.startsWith("过账成功,盘点单号 PD")) << dialogs.messages[2].text.toStdString();
  EXPECT_EQ(ws.Column("SELECT quantity FROM tab_total ORDER BY num"), (QStringList{"8", "7", "0", "7"}));
  EXPECT_FALSE(page->Count().has_value());
  EXPECT_EQ(Header(), "库房北京没有未完成的盘点,点击\"新建盘点\"开始.");
}

TEST_F(StocktakePageTest, AfterThePostingsBoxTheGridTakesTypingOnTheCellConcernedAndContinueNeedsAnOpenCount) {
  QPushButton* resume = Button("按钮_继续盘点");
  EXPECT_FALSE(resume->isEnabled());  // no open count in 北京
  Start();
  EXPECT_TRUE(resume->isEnabled());
  Type("8");
  Type("7");
  Type("abc");
  StocktakeModel* model = page->Model();
  CountGrid* grid = page->Grid();
  // Typed straight into the grid, without a click: the key opens the editor of the current cell.
  const auto typeAtOnce = [&](const char* keys, int row) {
    ASSERT_EQ(page->focusWidget(), grid);
    ASSERT_EQ(grid->currentIndex(), model->index(row, StocktakeModel::kCounted));
    EXPECT_TRUE(grid->selectionModel()->isSelected(grid->currentIndex()));
    QTest::keyClicks(grid, QString::fromUtf8(keys));
    QLineEdit* editor = nullptr;
    for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
      if (e->isVisible()) editor = e;
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(model->index(row, StocktakeModel::kCounted).data().toString(), QString::fromUtf8(keys));
  };
  grid->setCurrentIndex(model->index(0, StocktakeModel::kCounted));
  Button("按钮_盘点过账")->setFocus();
  Button("按钮_盘点过账")->click();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  typeAtOnce("5", 2);  // the wrong count
  // No to the question: back to the first line not counted.
  dialogs.yesNoAnswers.push_back(MsgAnswer::No);
  Button("按钮_盘点过账")->setFocus();
  Button("按钮_盘点过账")->click();
  ASSERT_EQ(dialogs.messages.size(), 2u);
  typeAtOnce("6", 3);
  Button("按钮_盘点作废")->click();
  EXPECT_FALSE(page->Count().has_value());
  EXPECT_FALSE(resume->isEnabled());
}

TEST_F(StocktakePageTest, ButtonsGreyedForWantOfARightSayWhyOnHover) {
  page.reset();
  workspace = ws.SignIn(kNoStockInOperatorId, QStringLiteral("北京"), QStringLiteral("li"));
  ctx = std::make_unique<MainContext>(MainContext{*workspace, nullptr});
  page = std::make_unique<StocktakePage>(*ctx);
  page->show();
  for (const char* name : {"按钮_新建盘点", "按钮_保存盘点", "按钮_盘点作废"}) {
    QPushButton* b = Button(name);
    EXPECT_FALSE(b->isEnabled()) << name;
    EXPECT_EQ(b->toolTip(), QStringLiteral("当前登陆ID没有出库和入库权限,不能盘点.")) << name;
  }
  EXPECT_FALSE(Button("按钮_盘点过账")->isEnabled());
  EXPECT_EQ(Button("按钮_盘点过账")->toolTip(), QStringLiteral("当前登陆ID没有出库和入库权限,不能过账盘点单."));
}

TEST_F(StocktakePageTest, CountsAreSavedAfterAPauseNotPerKeystrokeAndAreContinuedElsewhere) {
  Start();
  Type("8");
  Type("7");
  // Typing wrote nothing yet.
  EXPECT_EQ(Counted(), (QStringList{"-", "-", "-", "-"}));
  QTRY_COMPARE_WITH_TIMEOUT(Counted(), (QStringList{"8", "7", "-", "-"}), StocktakePage::kSaveDelayMs * 4);
  // "保存" writes what is left at once.
  Type("3");
  Button("按钮_保存盘点")->click();
  EXPECT_EQ(Counted(), (QStringList{"8", "7", "3", "-"}));

  // Another login enters the page: the count goes on where it was.
  Open();
  ASSERT_TRUE(page->Count().has_value());
  EXPECT_EQ(page->Model()->index(2, StocktakeModel::kCounted).data().toString(), "3");
  EXPECT_EQ(Totals(), "共 4 行    已盘 3 行    有差异 3 行    盘盈合计 5    盘亏合计 2");

  // Voided after the question: nothing booked, the storeroom free again.
  dialogs.yesNoAnswers.push_back(MsgAnswer::Yes);
  Button("按钮_盘点作废")->click();
  EXPECT_EQ(dialogs.messages.back().text, "盘点已作废.");
  EXPECT_EQ(ws.Column("SELECT state FROM pandian"), QStringList{"void"});
  EXPECT_EQ(ws.Column("SELECT quantity FROM tab_total ORDER BY num"), (QStringList{"10", "5", "0", "7"}));
  EXPECT_TRUE(Button("按钮_新建盘点")->isEnabled());
}

TEST_F(StocktakePageTest, WithoutTheTablesThePageSaysTheUpgradeScriptIsMissing) {
  page.reset();
  workspace = ws.SignIn(3, QStringLiteral("北京"), QStringLiteral("wang"));
  ws.Exec("DROP TABLE pandian_mx");
  ws.Exec("DROP TABLE pandian");
  ctx = std::make_unique<MainContext>(MainContext{*workspace, nullptr});
  page = std::make_unique<StocktakePage>(*ctx);
  page->show();
  EXPECT_EQ(Header(),
            "数据库中还没有盘点表,请管理员先执行盘点的升级脚本(postgresql-upgrade-stocktake.sql 或 "
            "sqlserver-upgrade-stocktake.sql).");
  EXPECT_FALSE(Button("按钮_新建盘点")->isEnabled());
  EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
}  // namespace jxc::test
