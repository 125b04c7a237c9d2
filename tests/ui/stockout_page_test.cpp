// Page "产品出库": controls, name suggestions, the stock search and the out-list.
#include <QAction>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "stockout_fixture.h"
#include "ui/stockout/project_picker.h"

namespace jxc::test {
namespace {

using StockOutPageTest = StockOutTest;

// Each control is found by its object name and compared by its rectangle, which is relative to its
// parent widget. The caption is compared only for push buttons, group boxes and labels.
TEST_F(StockOutPageTest, ControlsHaveTheirNamesPlacesAndCaptions) {
  EXPECT_EQ(page->objectName(), QStringLiteral("产品出库"));
  struct Expected {
    const char* name;
    QRect geometry;
    QString caption;
  };
  // 超级列表框2 sits inside 分组框1, so its rectangle {4, 16, …} is measured from the group box, not from
  // the page. The parent check after the loop makes that placement explicit.
  const Expected controls[] = {
      {"透明标签1", {14, 24, 128, 16}, QStringLiteral("产品名称(输入关键字):")},
      {"编辑框_商品名称", {152, 20, 134, 25}, QString()},
      {"列表框1", {152, 46, 134, 119}, QString()},
      {"按钮_出库查询", {294, 20, 66, 25}, QStringLiteral("查询")},
      {"透明标签2",
       {390, 17, 562, 15},
       QStringLiteral("步骤:输入产品名称或关键字,查询到产品后,双击输入出库数量,添加到出库栏.")},
      {"透明标签14", {391, 34, 185, 15}, QStringLiteral("如不输入关键字.为查询所有库存.")},
      {"超级列表框1", {8, 52, 901, 265}, QString()},
      {"图片框2", {283, 208, 346, 92}, QString()},
      {"分组框1", {7, 322, 904, 225}, QStringLiteral("出库栏")},
      {"超级列表框2", {4, 16, 896, 205}, QString()},
      {"按钮_清空", {732, 549, 72, 34}, QStringLiteral("清空")},
      {"透明标签4", {469, 555, 245, 22}, QStringLiteral("注意:清空按钮将删除出库栏内所有产品")},
      {"按钮_确认出库", {828, 549, 72, 34}, QStringLiteral("确认出库")},
  };
  for (const Expected& e : controls) {
    SCOPED_TRACE(e.name);
    // QString::fromUtf8 is needed because the table holds the Chinese names as plain UTF-8 char
    // arrays.
    auto* w = page->findChild<QWidget*>(QString::fromUtf8(e.name));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->geometry(), e.geometry);
    // qobject_cast returns null for any other widget type, so at most one of these three branches
    // applies to a given control.
    if (auto* b = qobject_cast<QPushButton*>(w)) {
      EXPECT_EQ(b->text(), e.caption);
    }
    if (auto* g = qobject_cast<QGroupBox*>(w)) {
      EXPECT_EQ(g->title(), e.caption);
    }
    // A label with an empty expected caption has its text left unchecked; an empty entry in the
    // table means "any text".
    if (auto* l = qobject_cast<QLabel*>(w); l && !e.caption.isEmpty()) {
      EXPECT_EQ(l->text(), e.caption);
    }
  }
  EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("超级列表框2"))->parentWidget()->objectName(),
            QStringLiteral("分组框1"));
  EXPECT_TRUE(page->findChild<QLabel*>(QStringLiteral("透明标签4"))->font().bold());
  EXPECT_TRUE(page->suggestionList()->isHidden());
  EXPECT_TRUE(page->waitBanner()->isHidden());
  EXPECT_TRUE(page->nameBox()->text().isEmpty());

  // Titles and widths are parallel lists, so index c of one goes with index c of the other. The
  // column-count asserts run first so that neither loop reads past its lists.
  const QStringList resultTitles = {"序号", "商品编号", "商品名称", "品牌", "型号",
                                    "单位", "库存数量", "库房位置", "备注"};
  const QList<int> resultWidths = {40, 100, 160, 75, 125, 50, 70, 100, 150};
  const QStringList outTitles = {"序号", "商品编号", "商品名称", "品牌",    "型号",
                                 "单位", "出库数量", "备注",     "指定项目"};
  const QList<int> outWidths = {40, 100, 165, 100, 135, 45, 65, 80, 150};
  ASSERT_EQ(page->resultList()->ColumnCount(), resultTitles.size());
  ASSERT_EQ(page->outList()->ColumnCount(), outTitles.size());
  for (int c = 0; c < resultTitles.size(); ++c) {
    EXPECT_EQ(page->resultList()->ColumnTitle(c), resultTitles[c]);
    EXPECT_EQ(page->resultList()->ColumnWidth(c), resultWidths[c]);
    // The mask keeps only the horizontal bits, so any vertical flag set on a column is ignored.
    // Only the serial column 0 is left-aligned; every other column is centred.
    EXPECT_EQ(page->resultList()->ColumnAlignment(c) & Qt::AlignHorizontal_Mask,
              c == 0 ? Qt::AlignLeft : Qt::AlignHCenter);
  }
  for (int c = 0; c < outTitles.size(); ++c) {
    EXPECT_EQ(page->outList()->ColumnTitle(c), outTitles[c]);
    EXPECT_EQ(page->outList()->ColumnWidth(c), outWidths[c]);
  }
  // The out-list context menu must hold exactly one action, the delete entry matched by text in
  // the deletion tests.
  const QList<QAction*> items = page->outListMenu()->actions();
  ASSERT_EQ(items.size(), 1);
  EXPECT_EQ(items[0]->text(), QStringLiteral("删除项目"));
  EXPECT_EQ(page->outListMenu()->objectName(), QStringLiteral("右键"));
}

TEST_F(StockOutPageTest, EachChangeOfTheNameBoxSendsOneSuggestionQuery) {
  page->nameBox()->setText(QStringLiteral("螺"));
  // The recorder describes each statement as its SQL, then " | ", then the bound values quoted.
  // Any change in spelling, spacing or bind order fails this comparison.
  EXPECT_EQ(recorder.described,
            QStringList{"select DISTINCT name from tab_total where name like ? and place=? | '%螺%' '北京'"});
  ASSERT_FALSE(page->suggestionList()->isHidden());
  EXPECT_EQ(page->Suggestions(), QStringList{"螺丝刀"});

  // Nothing found: hidden.
  recorder.Clear();
  // "螺x" matches no name. Exactly one statement still goes out, and its empty result hides the
  // list.
  page->nameBox()->setText(QStringLiteral("螺x"));
  EXPECT_EQ(recorder.statements.size(), 1);
  EXPECT_TRUE(page->suggestionList()->isHidden());
  EXPECT_EQ(page->Suggestions().size(), 0);

  // Emptied again: no statement goes out (it would list every name only to
  // throw them away), the list is hidden and empty.
  page->nameBox()->setText(QStringLiteral("螺"));
  ASSERT_FALSE(page->suggestionList()->isHidden());
  recorder.Clear();
  // Emptying the box goes through the same change handler but sends nothing; the recorder stays
  // empty.
  page->nameBox()->setText(QString());
  EXPECT_TRUE(recorder.statements.isEmpty());
  EXPECT_TRUE(page->suggestionList()->isHidden());
  EXPECT_EQ(page->Suggestions().size(), 0);

  // A quote in the keyword is a literal character, not the end of the text.
  ws.Exec(QStringLiteral("INSERT INTO tab_total (num,name,quantity,place) VALUES ('P9','O''Neil',1,'北京')"));
  // The quote reaches the database only as a bound value, so the described value shows it
  // unescaped, and no statement lands in recorder.failed.
  recorder.Clear();
  page->nameBox()->setText(QStringLiteral("O'N"));
  EXPECT_EQ(recorder.described,
            QStringList{"select DISTINCT name from tab_total where name like ? and place=? | '%O'N%' '北京'"});
  EXPECT_EQ(page->Suggestions(), QStringList{"O'Neil"});
  EXPECT_TRUE(recorder.failed.isEmpty());
}

TEST_F(StockOutPageTest, SuperAdministratorSuggestionsCoverEveryStoreroomOnce) {
  // For the super administrator the statement carries no place condition. DISTINCT folds the 北京
  // and 宁波 rows of 螺丝刀 into one suggestion.
  LogIn(kSuperAdministratorId, QStringLiteral("北京"));
  page->nameBox()->setText(QStringLiteral("螺"));
  EXPECT_EQ(recorder.described, QStringList{"select DISTINCT name from tab_total where name like ? | '%螺%'"});
  EXPECT_EQ(page->Suggestions().size(), 1);  // 北京 and 宁波 both hold 螺丝刀
  page->nameBox()->setText(QStringLiteral("钳"));
  EXPECT_EQ(page->Suggestions().size(), 1);  // 宁波 only
}

TEST_F(StockOutPageTest, ChoosingASuggestionTakesItAndHidesTheList) {
  page->nameBox()->setText(QStringLiteral("扳"));
  ASSERT_EQ(page->Suggestions().size(), 1);
  recorder.Clear();
  // Making the first entry current copies it into the name box. That text change runs the ordinary
  // suggestion refresh, so exactly one statement goes out.
  page->suggestionList()->setCurrentIndex(page->suggestionList()->model()->index(0, 0));
  EXPECT_EQ(page->nameBox()->text(), QStringLiteral("扳手"));
  // The refresh for the new text ran (and found the name again) …
  EXPECT_EQ(recorder.described,
            QStringList{"select DISTINCT name from tab_total where name like ? and place=? | '%扳手%' '北京'"});
  EXPECT_EQ(page->Suggestions().size(), 1);
  // … but the list is out of the way.
  EXPECT_TRUE(page->suggestionList()->isHidden());
}

TEST_F(StockOutPageTest, SearchListsTheOwnStoreroomAndEmptiesTheNameBox) {
  struct Case {
    QString box;
    QString statement;
    QStringList nums;
  };
  // Cases: an empty box sends the place-only statement. ASCII and ideographic blanks trim to an
  // empty keyword, which still takes the like branch with '%%' and so matches all three rows.
  // Surrounding blanks are trimmed from "扳". A quoted name that no row has yields nothing.
  const Case cases[] = {
      {QString(), "select * from tab_total where place = ? | '北京'", {"P1", "P2", "P3"}},
      // Blanks only: not empty, but the trimmed keyword matches every row.
      {QStringLiteral(" \u3000 "),
       "select * from tab_total where name like ? and place = ? | '%%' '北京'",
       {"P1", "P2", "P3"}},
      {QStringLiteral(" 扳 "), "select * from tab_total where name like ? and place = ? | '%扳%' '北京'", {"P2"}},
      {QStringLiteral("O'Neil"), "select * from tab_total where name like ? and place = ? | '%O'Neil%' '北京'", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box.toStdString());
    page->SetNameText(c.box);
    // The recorder is cleared after SetNameText, so the suggestion query fired by setting the text
    // is not counted against the search.
    recorder.Clear();
    page->SearchStockForIssue();
    // Then the name box is emptied, which hides the suggestions without a statement.
    EXPECT_EQ(recorder.described, QStringList{c.statement});
    EXPECT_TRUE(recorder.failed.isEmpty());
    EXPECT_TRUE(page->nameBox()->text().isEmpty());
    EXPECT_TRUE(page->suggestionList()->isHidden());
    EXPECT_TRUE(page->waitBanner()->isHidden());
    ResultList* r = page->resultList();
    QStringList nums;
    for (int i = 0; i < r->RowCount(); ++i) {
      // The serial column is 1-based: row i shows i + 1.
      EXPECT_EQ(r->Cell(i, kResSerial), QString::number(i + 1));
      nums << r->Cell(i, kResNum);
      EXPECT_EQ(r->Cell(i, kResPlace), QString());  // 库房位置 stays empty for operators
      EXPECT_EQ(r->Cell(i, kResRemark), QString());
    }
    // The statements have no ORDER BY, so the numbers are sorted before they are compared.
    nums.sort();
    EXPECT_EQ(nums, c.nums);
  }
  EXPECT_TRUE(dialogs.messages.empty());
  // A product's columns in their places (model under 型号, unit under 单位).
  page->SearchStockForIssue();
  const int p1 = page->resultList()->FindRow(kResNum, QStringLiteral("P1"));
  // mid(1) drops the serial cell. The table's unit value X1 shows under 型号 and its specs value 把
  // under 单位; stock 25 follows, and the place and remark cells are empty.
  EXPECT_EQ(page->resultList()->Row(p1).mid(1), (QStringList{"P1", "螺丝刀", "世达", "X1", "把", "25", "", ""}));
}

// Calls `probe` whenever a statement goes out.
class StatementProbe : public StatementObserver {
 public:
  // Registering in the constructor and unregistering in the destructor ties the observation to the
  // probe's scope, so each test's probe stops at the end of that test.
  explicit StatementProbe(std::function<void(const QString&)> probe) : probe_(std::move(probe)) {
    AddStatementObserver(this);
  }
  ~StatementProbe() override { RemoveStatementObserver(this); }
  // Only the SQL text reaches the callback; the first argument and the flag are dropped.
  void StatementSent(const QString&, const SqlStatement& s, bool) override { probe_(s.text); }

 private:
  std::function<void(const QString&)> probe_;
};

TEST_F(StockOutPageTest, WaitBannerShowsWhileTheSearchRuns) {
  QStringList seen;
  StatementProbe probe([&](const QString& sql) {
    // The probe runs while the statement goes out, so it sees the banner as it is mid-search.
    // isVisibleTo(page) is used because the page itself is never shown here, so isVisible would
    // always be false. left(8) of "select * from …" is "select *".
    seen << (sql.left(8) + (page->waitBanner()->isVisibleTo(page) ? QStringLiteral(" banner") : QStringLiteral(" -")));
  });
  page->SearchStockForIssue();
  EXPECT_EQ(seen, QStringList{"select * banner"});
  EXPECT_TRUE(page->waitBanner()->isHidden());
}

TEST_F(StockOutPageTest, LongFillIgnoresASecondSearchAndStopsAfterAConfirmation) {
  QString rows;
  // The %1 slot gets a comma for every tuple except the first. Both %2 slots get i, so i = 3 gives
  // ",('X3','件3',…)".
  for (int i = 0; i < 1200; ++i)
    rows += QStringLiteral("%1('X%2','件%2','b','m','个',1,'','北京')").arg(i ? "," : "").arg(i);
  ws.Exec(QStringLiteral("INSERT INTO tab_total (num,name,brand,unit,specs,quantity,time,place) VALUES ") + rows);
  int searches = 0;
  StatementProbe probe([&](const QString& sql) {
    if (sql.startsWith(QStringLiteral("select * from tab_total"))) ++searches;
  });
  // Each look at pending events arms the next: before the search, before the
  // first batch of rows, and then between two batches.
  QTimer::singleShot(0, page, [&] {
    QTimer::singleShot(0, page, [&] {
      QTimer::singleShot(0, page, [&] {
        // By this third pass some rows are already in the list, which proves the fill is partway
        // through when the second search and the confirmation arrive.
        EXPECT_GT(page->resultList()->RowCount(), 0);
        page->SearchStockForIssue();  // ignored: the fill is still running
        page->ConfirmStockOut();      // empties the page (the out-list is empty)
      });
    });
  });
  // This call returns only once the fill has ended or been stopped. The confirmation stopped it,
  // so one search statement went out and the list ends empty.
  page->SearchStockForIssue();
  EXPECT_EQ(searches, 1);
  EXPECT_EQ(page->resultList()->RowCount(), 0);
  EXPECT_TRUE(page->waitBanner()->isHidden());
  // The page works normally afterwards.
  page->SearchStockForIssue();
  // 1200 inserted rows plus the three 北京 rows of the fixture give 1203, so the last serial reads
  // "1203".
  EXPECT_EQ(page->resultList()->RowCount(), 1203);
  EXPECT_EQ(page->resultList()->Cell(1202, kResSerial), QStringLiteral("1203"));
}

TEST_F(StockOutPageTest, FailedSearchIsReportedNotShownAsEmptyStock) {
  // With the table gone the search fails. The failure must surface as one message naming the
  // table, not as an empty result with no message.
  ws.Exec(QStringLiteral("DROP TABLE tab_total"));
  page->SearchStockForIssue();
  EXPECT_EQ(page->resultList()->RowCount(), 0);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("tab_total"))) << dialogs.messages[0].text.toStdString();
  // The banner is put away on the failing path as well.
  EXPECT_TRUE(page->waitBanner()->isHidden());
}

TEST_F(StockOutPageTest, SuperAdministratorSearchesThePickedStoreroom) {
  LogIn(kSuperAdministratorId, QStringLiteral("北京"));
  // Each case queues this script to answer the store picker with its place; the fixture enters a
  // place in the picker's list if its accounts do not name it.
  const auto pick = ChooseInStorePicker;
  struct Case {
    QString box, place, statement;
    QList<QStringList> rows;  // num, quantity
  };
  // A named storeroom filters by place. 总库房 sums quantities across storerooms grouped by product:
  // P1 is 25 in 北京 plus 7 in 宁波, giving 32. The statements are matched exactly, odd spacing
  // included.
  const Case cases[] = {
      {QString(), "宁波", "select * from tab_total where  place = ? | '宁波'", {{"P1", "7"}, {"P4", "3"}}},
      {QStringLiteral("螺"),
       "宁波",
       "select * from tab_total where name like  ? and place = ? | '%螺%' '宁波'",
       {{"P1", "7"}}},
      {QString(),
       "总库房",
       " select num,name,brand,unit,specs,sum(quantity) as quantity from tab_total group by num , name , "
       "brand,unit,specs",
       {{"P1", "32"}, {"P2", "10"}, {"P3", "5"}, {"P4", "3"}}},
      {QStringLiteral(" 螺 "),
       "总库房",
       " select num, name, brand, unit, specs ,sum(quantity) as quantity   from tab_total where name like ? group by "
       "num, name,  brand,unit , specs | '%螺%'",
       {{"P1", "32"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement.toStdString());
    page->SetNameText(c.box);
    recorder.Clear();
    dialogs.ClearShown();
    dialogs.modalScripts.push_back(pick(c.place));
    page->SearchStockForIssue();
    // Before the picker, every super-administrator search shows this information message, with its
    // own title and no icon.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("当前登陆ID为超级管理员,只能进行库存查询"));
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("信息："));
    EXPECT_EQ(dialogs.messages[0].icon, MsgIcon::None);
    EXPECT_EQ(dialogs.modalShown.size(), 1u);
    ASSERT_TRUE(recorder.StartingWith(QStringLiteral("select * from user_tab")).size() <= 1);
    EXPECT_TRUE(recorder.described.contains(c.statement)) << recorder.described.join("\n").toStdString();
    ResultList* r = page->resultList();
    QList<QStringList> got;
    for (int i = 0; i < r->RowCount(); ++i) {
      got << QStringList{r->Cell(i, kResNum), r->Cell(i, kResStock)};
      // The place cell of every row shows the storeroom picked, 总库房 included.
      EXPECT_EQ(r->Cell(i, kResPlace), c.place);
    }
    // Rows come back in no fixed order, so they are sorted before they are compared.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.rows);
  }

  // The picker closed without a choice: the search stops, the list stays
  // empty and the name box keeps its text.
  page->SetNameText(QStringLiteral("螺"));
  recorder.Clear();
  dialogs.ClearShown();
  // No script is queued, so the picker closes unanswered.
  page->SearchStockForIssue();
  EXPECT_EQ(dialogs.modalShown.size(), 1u);
  EXPECT_EQ(page->resultList()->RowCount(), 0);
  EXPECT_EQ(page->nameBox()->text(), QStringLiteral("螺"));
  EXPECT_TRUE(recorder.StartingWith(QStringLiteral("select * from tab_total")).isEmpty());
}

TEST_F(StockOutPageTest, DoubleClickAsksProjectThenQuantityAndAddsALine) {
  SearchAll();
  recorder.Clear();
  // AddLine selects the row, then queues the picker script and the typed answer. "007" is read as
  // the integer 7.
  AddLine(QStringLiteral("P1"), QStringLiteral("007"), QStringLiteral("二号工程"));
  // modalShown records each modal dialog by its object name, so this proves that only the project
  // picker came up.
  ASSERT_EQ(dialogs.modalShown, std::vector<QString>{QStringLiteral("ProjectPickerWindow")});
  EXPECT_EQ(recorder.described, QStringList{"select * from xiangmu_mc WHERE di_dian = ? | '北京'"});
  ASSERT_EQ(dialogs.inputs.size(), 1u);
  EXPECT_EQ(dialogs.inputs[0].prompt, QStringLiteral("请输入要出库的数量(请确认库存数量):"));
  EXPECT_EQ(dialogs.inputs[0].title, QStringLiteral("请输入："));
  EXPECT_TRUE(dialogs.inputs[0].integerMode);
  EXPECT_EQ(client->OutRows(), (QList<QStringList>{{"1", "P1", "螺丝刀", "世达", "X1", "把", "7", "", "二号工程"}}));
  ASSERT_EQ(page->OutLines().size(), 1u);
  const IssueLine& line = page->OutLines()[0];
  EXPECT_EQ(QStringList({line.num, line.name, line.brand, line.model, line.unitOfMeasure, line.place, line.project,
                         line.remark}),
            (QStringList{"P1", "螺丝刀", "世达", "X1", "把", "北京", "二号工程", ""}));
  EXPECT_EQ(line.quantity, 7);
  // stockBefore comes from P1's stock cell in the result list (25). The booking later compares
  // against it.
  EXPECT_EQ(line.stockBefore, 25);

  // The whole stock may go (0 left).
  AddLine(QStringLiteral("P2"), QStringLiteral("10"));
  AddLine(QStringLiteral("P3"), QStringLiteral("5"));
  ASSERT_EQ(page->outList()->RowCount(), 3);
  EXPECT_EQ(page->outList()->Cell(2, kOutSerial), QStringLiteral("3"));
  // StockAfter is stockBefore minus quantity: 10 − 10 and 5 − 5 both leave 0, which is accepted.
  EXPECT_EQ(page->OutLines()[1].StockAfter(), 0);
  EXPECT_EQ(page->OutLines()[2].StockAfter(), 0);
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(StockOutPageTest, RefusedQuantitiesAddNothing) {
  SearchAll();
  struct Case {
    std::optional<QString> typed;
    QString message;  // "" : silently nothing
  };
  // A cancel, zero, a negative number and empty text are dropped without a message. 26 exceeds
  // every 北京 stock (25, 10, 5), so it is refused whichever row is first. 99999999999999, beyond
  // int, gets the same refusal.
  const Case cases[] = {
      {std::nullopt, QString()},  // cancelled
      {QStringLiteral("0"), QString()},
      {QStringLiteral("-3"), QString()},
      {QStringLiteral(""), QString()},
      {QStringLiteral("26"), QStringLiteral("出库数量大于库存,请联系管理员增加库存.")},
      {QStringLiteral("99999999999999"), QStringLiteral("出库数量大于库存,请联系管理员增加库存.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.value_or(QStringLiteral("<cancel>")).toStdString());
    dialogs.ClearShown();
    // Row 0 is selected again and a fresh script and answer are queued on each pass, because each
    // attempt uses up one of each.
    page->resultList()->SelectRow(0);
    dialogs.modalScripts.push_back(PickProject(QStringLiteral("一号工程")));
    dialogs.inputAnswers.push_back(c.typed);
    page->AddOutListRow();
    EXPECT_EQ(page->outList()->RowCount(), 0);
    if (c.message.isEmpty()) {
      EXPECT_TRUE(dialogs.messages.empty());
    } else {
      ASSERT_EQ(dialogs.messages.size(), 1u);
      EXPECT_EQ(dialogs.messages[0].text, c.message);
      EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("提示"));
      EXPECT_EQ(dialogs.messages[0].icon, MsgIcon::Information);
    }
  }

  // No row selected: picker and input box still come, the stock reads 0.
  dialogs.ClearShown();
  // With no row selected the page still asks for a project and a quantity. It reads the stock as
  // 0, so even 1 is refused as above the stock.
  page->resultList()->SelectRow(-1);
  dialogs.inputAnswers.push_back(QStringLiteral("1"));
  page->AddOutListRow();
  EXPECT_EQ(dialogs.modalShown.size(), 1u);
  EXPECT_EQ(dialogs.inputs.size(), 1u);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("出库数量大于库存,请联系管理员增加库存."));
  EXPECT_EQ(page->outList()->RowCount(), 0);
}

TEST_F(StockOutPageTest, AProductNumberGoesOnTheOutListOnce) {
  SearchAll();
  AddLine(QStringLiteral("P1"), QStringLiteral("2"), QStringLiteral("一号工程"));
  // Another search, another row with the same number: refused, but the
  // project picked meanwhile stays chosen.
  page->SetNameText(QStringLiteral("螺"));
  page->SearchStockForIssue();
  dialogs.ClearShown();
  // P1 is already on the out-list, so this attempt is refused after the picker ran. The 二号工程
  // picked during the refused attempt still becomes the current project.
  AddLine(QStringLiteral("P1"), QStringLiteral("3"), QStringLiteral("二号工程"));
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("出库清单内已有此产品.如需修改数量,请删除后重新添加."));
  EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("友情提示"));
  EXPECT_EQ(dialogs.messages[0].icon, MsgIcon::None);
  EXPECT_EQ(page->outList()->RowCount(), 1);
  EXPECT_EQ(page->outList()->Cell(0, kOutQuantity), QStringLiteral("2"));
  // The next line whose picker is closed without a choice goes to it.
  SearchAll();
  page->resultList()->SelectRow(page->resultList()->FindRow(kResNum, QStringLiteral("P2")));
  dialogs.inputAnswers.push_back(QStringLiteral("1"));
  // No picker script is queued, so the picker closes without a choice. The line takes the project
  // kept from the refused attempt.
  page->AddOutListRow();
  ASSERT_EQ(page->outList()->RowCount(), 2);
  EXPECT_EQ(page->outList()->Cell(1, kOutProject), QStringLiteral("二号工程"));
}

TEST_F(StockOutPageTest, PickerClosedKeepsThePreviousProject) {
  SearchAll();
  AddLine(QStringLiteral("P1"), QStringLiteral("1"), QStringLiteral("二号工程"));
  // Closed with its close box: no script answers it.
  page->resultList()->SelectRow(page->resultList()->FindRow(kResNum, QStringLiteral("P2")));
  dialogs.inputAnswers.push_back(QStringLiteral("1"));
  // The picker closes unanswered, so the previous choice 二号工程 is reused for P2.
  page->AddOutListRow();
  // A double-click below the projects takes the empty text.
  AddLine(QStringLiteral("P3"), QStringLiteral("1"), QString());
  ASSERT_EQ(page->outList()->RowCount(), 3);
  EXPECT_EQ(page->outList()->Cell(1, kOutProject), QStringLiteral("二号工程"));
  EXPECT_EQ(page->outList()->Cell(2, kOutProject), QString());
}

TEST_F(StockOutPageTest, SuperAdministratorDoubleClickDoesNothing) {
  LogIn(kSuperAdministratorId, QStringLiteral("北京"));
  dialogs.modalScripts.push_back(ChooseInStorePicker(QStringLiteral("北京")));
  page->SearchStockForIssue();
  ASSERT_EQ(page->resultList()->RowCount(), 3);
  dialogs.ClearShown();
  recorder.Clear();
  page->resultList()->SelectRow(0);
  dialogs.inputAnswers.push_back(QStringLiteral("1"));
  // For the super administrator, adding does nothing: no picker, no input box, no message, no
  // statement. The queued answer is left unused.
  page->AddOutListRow();
  EXPECT_TRUE(dialogs.modalShown.empty());
  EXPECT_TRUE(dialogs.inputs.empty());
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_TRUE(recorder.statements.isEmpty());
  EXPECT_EQ(page->outList()->RowCount(), 0);
}

// The buttons are disabled for him; the confirmation itself refuses too.
TEST_F(StockOutPageTest, SuperAdministratorCannotConfirmAnIssue) {
  LogIn(kSuperAdministratorId, QStringLiteral("北京"));
  EXPECT_FALSE(page->findChild<QPushButton*>(QStringLiteral("按钮_确认出库"))->isEnabled());
  EXPECT_FALSE(page->findChild<QPushButton*>(QStringLiteral("按钮_清空"))->isEnabled());
  recorder.Clear();
  // Confirming directly, bypassing the disabled buttons, is refused with the super-administrator
  // message before any statement or preview.
  EXPECT_FALSE(page->ConfirmStockOut());
  EXPECT_EQ(dialogs.MessageTexts(), QStringList{QStringLiteral("当前登陆ID为超级管理员,只能进行库存查询")});
  EXPECT_TRUE(recorder.statements.isEmpty());
  EXPECT_TRUE(dialogs.previews.empty());
}

// The picker answers and writes nothing: the choice is the caller's to keep.
TEST_F(StockOutPageTest, ProjectPickerReturnsTheChoiceAndChangesNothing) {
  const struct {
    const char* label;
    std::function<int(QDialog*)> script;
    std::optional<QString> expected;
  } cases[] = {
      {"double-click on a project", PickProject(QStringLiteral("二号工程")), QStringLiteral("二号工程")},
      {"double-click below the projects", PickProject(QString()), QString()},
      {"closed without a choice", nullptr, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    recorder.Clear();
    dialogs.ClearShown();
    // A null script queues nothing, so the picker is closed unanswered and the function returns
    // nullopt, which is distinct from the empty string of a double-click below the items.
    if (c.script) dialogs.modalScripts.push_back(c.script);
    // Qualified as jxc::PickProject to reach the page's function rather than the test helper of
    // the same name in jxc::test.
    EXPECT_EQ(jxc::PickProject(*client->workspace, QStringLiteral("北京"), nullptr), c.expected);
    EXPECT_EQ(dialogs.modalShown, std::vector<QString>{QStringLiteral("ProjectPickerWindow")});
    EXPECT_EQ(recorder.described, QStringList{"select * from xiangmu_mc WHERE di_dian = ? | '北京'"});
    // The picker leaves the operator's storeroom unchanged, and the page has no lines, whatever
    // the answer.
    EXPECT_EQ(client->workspace->Me().storeroom, QStringLiteral("北京"));
    EXPECT_TRUE(page->OutLines().empty());
  }
}

TEST_F(StockOutPageTest, ProjectPickerListsTheOperatorsStoreroomProjects) {
  ProjectPickerWindow picker(*client->workspace, QStringLiteral("北京"));
  EXPECT_EQ(picker.windowTitle(), QStringLiteral("选择项目"));
  EXPECT_EQ(picker.size(), QSize(181, 278));
  // With no window to open over, it opens in the middle of the screen.
  const QPoint off = picker.frameGeometry().center() - picker.screen()->availableGeometry().center();
  EXPECT_LE(off.manhattanLength(), 2);
  auto* label = picker.findChild<QLabel*>(QStringLiteral("透明标签1"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), QStringLiteral("请选择出库产品要使用的项目:"));
  EXPECT_EQ(label->geometry(), QRect(5, 9, 192, 23));
  EXPECT_EQ(picker.projectList()->geometry(), QRect(6, 33, 163, 212));
  QStringList names;
  for (int i = 0; i < picker.projectList()->count(); ++i) names << picker.projectList()->item(i)->text();
  // Only 北京 projects are listed; 三号工程 belongs to 宁波.
  EXPECT_EQ(names, (QStringList{"一号工程", "二号工程"}));
}

TEST_F(StockOutPageTest, DeletingALineRenumbersTheRest) {
  SearchAll();
  AddLine(QStringLiteral("P1"), QStringLiteral("1"));
  AddLine(QStringLiteral("P2"), QStringLiteral("1"));
  AddLine(QStringLiteral("P3"), QStringLiteral("1"));
  ResultList* out = page->outList();

  // Menu dismissed: nothing happens.
  out->SelectRow(1);
  // No popup choice is queued, so the menu counts as dismissed: it is recorded with its entries
  // and position, and nothing is deleted.
  page->ShowOutListMenu(QPoint(100, 200));
  ASSERT_EQ(dialogs.popupsShown.size(), 1u);
  EXPECT_EQ(dialogs.popupsShown[0], QStringList{"删除项目"});
  EXPECT_EQ(dialogs.popupPositions[0], QPoint(100, 200));
  EXPECT_EQ(out->RowCount(), 3);

  dialogs.popupChoices.push_back(QStringLiteral("删除项目"));
  // The queued choice deletes the selected row 1 (P2). The serials of the rows left become 1 and
  // 2.
  page->ShowOutListMenu(QPoint(100, 200));
  ASSERT_EQ(out->RowCount(), 2);
  EXPECT_EQ(out->Cell(0, kOutNum), QStringLiteral("P1"));
  EXPECT_EQ(out->Cell(1, kOutNum), QStringLiteral("P3"));
  EXPECT_EQ(out->Cell(0, kOutSerial), QStringLiteral("1"));
  EXPECT_EQ(out->Cell(1, kOutSerial), QStringLiteral("2"));

  // Nothing selected: nothing deleted.
  out->SelectRow(-1);
  dialogs.popupChoices.push_back(QStringLiteral("删除项目"));
  // With no selection and no line under the position, the chosen entry deletes nothing.
  page->ShowOutListMenu(QPoint(1, 1));
  EXPECT_EQ(out->RowCount(), 2);

  out->SelectRow(0);
  dialogs.popupChoices.push_back(QStringLiteral("删除项目"));
  page->ShowOutListMenu(QPoint(1, 1));
  ASSERT_EQ(out->RowCount(), 1);
  EXPECT_EQ(out->Row(0).mid(0, 2), (QStringList{"1", "P3"}));

  // A line deleted can be added again; the lines follow the list.
  AddLine(QStringLiteral("P1"), QStringLiteral("4"));
  EXPECT_EQ(out->Row(1).mid(0, 2), (QStringList{"2", "P1"}));
  ASSERT_EQ(page->OutLines().size(), 2u);
  EXPECT_EQ(page->OutLines()[0].num, QStringLiteral("P3"));
  EXPECT_EQ(page->OutLines()[1].num, QStringLiteral("P1"));
  EXPECT_EQ(page->OutLines()[1].quantity, 4);
}

TEST_F(StockOutPageTest, RightClickBelowTheLinesDeletesNothing) {
  SearchAll();
  AddLine(QStringLiteral("P1"), QStringLiteral("1"));
  AddLine(QStringLiteral("P2"), QStringLiteral("1"));
  ResultList* out = page->outList();
  // The page is shown before row positions are taken from visualRect and indexAt.
  page->show();
  auto rightClick = [&](const QPoint& at) {
    dialogs.popupChoices.push_back(QStringLiteral("删除项目"));
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, out->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(out->viewport(), &event);
  };

  out->SelectRow(0);
  const QRect last = out->visualRect(out->model()->index(1, kOutName));
  // The point is 30 pixels below the last line's bottom; the following assert confirms no row lies
  // there.
  const QPoint below(last.center().x(), last.bottom() + 30);
  ASSERT_FALSE(out->indexAt(below).isValid());
  rightClick(below);
  // The menu still comes up below the lines, but the selected row 0 survives: no line is under the
  // pointer.
  ASSERT_EQ(dialogs.popupsShown.size(), 1u);
  EXPECT_EQ(client->OutRows().size(), 2);
  EXPECT_EQ(page->OutLines().size(), 2u);

  // On a line, the line under the pointer goes, whichever was selected.
  out->SelectRow(0);
  // The pointer is on P2's line while row 0 is selected; the line under the pointer is the one
  // deleted.
  rightClick(last.center());
  ASSERT_EQ(out->RowCount(), 1);
  EXPECT_EQ(out->Cell(0, kOutNum), QStringLiteral("P1"));
  ASSERT_EQ(page->OutLines().size(), 1u);
  EXPECT_EQ(page->OutLines()[0].num, QStringLiteral("P1"));
}

TEST_F(StockOutPageTest, ClearEmptiesTheOutListOnly) {
  SearchAll();
  AddLine(QStringLiteral("P1"), QStringLiteral("1"));
  AddLine(QStringLiteral("P2"), QStringLiteral("1"));
  page->SetNameText(QStringLiteral("扳"));
  dialogs.ClearShown();
  // The clear button empties only the out-list. The search results and the typed name stay, and no
  // confirmation message is shown.
  page->findChild<QPushButton*>(QStringLiteral("按钮_清空"))->click();
  EXPECT_EQ(page->outList()->RowCount(), 0);
  EXPECT_EQ(page->resultList()->RowCount(), 3);
  EXPECT_EQ(page->nameBox()->text(), QStringLiteral("扳"));
  EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
}  // namespace jxc::test
