// Page "采购入库": the product lookup, ProductPickerWindow, the in-list.
#include "stockin_fixture.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>

#include "ui/stockin/product_picker.h"

namespace jxc::test {
namespace {

// The product lookup's exact SQL. The name is bound wrapped in %…% and place is the lookup's
// storeroom, so other storerooms' rows never appear.
const QString kLookup = QStringLiteral("select * from tab_total where name like ? and place = ?");

// Adds seed rows and a readout of which product fields are enabled.
class StockInLookupTest : public StockInFixture {
 protected:
  // Two 北京 products contain 螺丝 in their names and one 宁波 row does too. A 北京 lookup should
  // therefore list two rows.
  void SeedScrews() {
    SeedStock("P1", "螺丝", "好牌", "M3", "个", 25, "北京");
    SeedStock("P2", "螺丝刀", "好牌", "SD-1", "把", 4, "北京");
    SeedStock("P3", "螺丝", "好牌", "M3", "个", 99, "宁波");
  }
  bool Enabled(const char* name) { return Field(name)->isEnabled(); }
  // Which of the six visible product fields are enabled, in screen order.
  std::vector<bool> EnabledFields() {
    return {Enabled("编辑框_入库_产品编号"), Enabled("编辑框_入库_产品名称"), Enabled("编辑框_入库_产品品牌"),
            Enabled("编辑框_入库_产品型号"), Enabled("编辑框_入库_单位"),     Enabled("编辑框_入库_入库数量")};
  }
};

TEST_F(StockInLookupTest, InitialPage) {
  // At the start only the name can be typed. Number, brand, model, unit and quantity stay locked
  // until a lookup decides what kind of product this is.
  EXPECT_EQ(EnabledFields(), (std::vector<bool>{false, true, false, false, false, false}));
  ASSERT_EQ(InList()->ColumnCount(), 7);
  const QStringList titles = {"序号", "产品编号", "产品名称", "产品品牌", "产品型号", "单位", "入库数量"};
  // Pixel widths, checked column by column together with the titles.
  const int widths[] = {50, 110, 130, 120, 120, 50, 90};
  for (int c = 0; c < 7; ++c) {
    EXPECT_EQ(InList()->ColumnTitle(c), titles[c]);
    EXPECT_EQ(InList()->ColumnWidth(c), widths[c]) << c;
  }
  auto* help = page->findChild<QLabel*>(QStringLiteral("透明标签13"));
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->text(),
            QStringLiteral("注:表格内产品必须点击确认按钮后,才能真正入库.如需删减.请再产品上点击右键-删除."));
  auto* steps = page->findChild<QLabel*>(QStringLiteral("透明标签12"));
  ASSERT_NE(steps, nullptr);
  // Only the end of the instructions text is compared.
  EXPECT_TRUE(steps->text().endsWith(
      QStringLiteral("无,则提示新增.\n②按产品名称:与按产品编号操作一致.两种操作方式,只能选其一.")));
}

TEST_F(StockInLookupTest, EmptyNameIsRefusedWithoutQuery) {
  Click("按钮_入库_名称查询");
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("请输入要查询的产品名称"));
  EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("错误"));
  EXPECT_EQ(dialogs.messages[0].icon, MsgIcon::Stop);
  // An empty name is refused before any statement runs.
  EXPECT_TRUE(recorder.statements.isEmpty());
}

TEST_F(StockInLookupTest, PickerDoubleClickTakesTheProduct) {
  SeedScrews();
  PickRow(0);
  // A half-width blank before and an ideographic blank after are both trimmed, so the bound
  // pattern is '%螺丝%'.
  Lookup(QStringLiteral(" 螺丝　"));  // blanks around the name are not searched for

  // Exactly one statement runs: the lookup.
  EXPECT_EQ(recorder.described, (QStringList{kLookup + " | '%螺丝%' '北京'"}));
  ASSERT_EQ(dialogs.modalShown, (std::vector<QString>{QStringLiteral("ProductPickerWindow")}));
  EXPECT_EQ(Field("编辑框_入库_产品编号")->text(), QStringLiteral("P1"));
  EXPECT_EQ(Field("编辑框_入库_产品名称")->text(), QStringLiteral("螺丝"));
  EXPECT_EQ(Field("编辑框_入库_产品品牌")->text(), QStringLiteral("好牌"));
  EXPECT_EQ(Field("编辑框_入库_产品型号")->text(), QStringLiteral("M3"));
  EXPECT_EQ(Field("编辑框_入库_单位")->text(), QStringLiteral("个"));
  // A stock product opens only the quantity besides the name; its number, brand, model and unit
  // stay locked as picked.
  EXPECT_EQ(EnabledFields(), (std::vector<bool>{false, true, false, false, false, true}));
  EXPECT_FALSE(page->DeclaresNewProduct());
}

TEST_F(StockInLookupTest, PickerListsTheStoreroomsMatchesUnderTheRightHeadings) {
  SeedScrews();
  QStringList titles;
  QList<QStringList> rows;
  // Inspects the picker, then returns Rejected as the close box would, so nothing is taken.
  dialogs.modalScripts.push_back([&](QDialog* d) {
    auto* picker = qobject_cast<ProductPickerWindow*>(d);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("选择要入库的产品"));
    for (int c = 0; c < picker->List()->ColumnCount(); ++c) titles << picker->List()->ColumnTitle(c);
    for (int r = 0; r < picker->List()->RowCount(); ++r) rows << picker->List()->Row(r);
    return int(QDialog::Rejected);
  });
  Lookup(QStringLiteral("螺丝"));
  EXPECT_EQ(titles, (QStringList{"产品编号", "产品名称", "品牌", "型号", "单位", "数量"}));
  ASSERT_EQ(rows.size(), 2);  // 宁波's row is not offered
  // The stored quantity 25 is shown as text in the last column.
  EXPECT_EQ(rows[0], (QStringList{"P1", "螺丝", "好牌", "M3", "个", "25"}));
  EXPECT_EQ(rows[1], (QStringList{"P2", "螺丝刀", "好牌", "SD-1", "把", "4"}));
  // Closed with the close box: looked up, nothing chosen.
  EXPECT_EQ(EnabledFields(), (std::vector<bool>{false, true, false, false, false, false}));
  EXPECT_EQ(Field("编辑框_入库_产品编号")->text(), QString());
}

TEST_F(StockInLookupTest, BlankOnlyNameMatchesEveryProductOfTheStoreroom) {
  SeedScrews();
  int listed = -1;
  dialogs.modalScripts.push_back([&](QDialog* d) {
    listed = qobject_cast<ProductPickerWindow*>(d)->List()->RowCount();
    return int(QDialog::Rejected);
  });
  // Mixed half- and full-width blanks trim to nothing and are bound as '%%', which matches every
  // 北京 row. No "enter a name" error appears, unlike for an empty field, and the field keeps its
  // blanks.
  Lookup(QStringLiteral("  　 "));
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(recorder.described.value(0), kLookup + " | '%%' '北京'");
  EXPECT_EQ(listed, 2);
  EXPECT_EQ(Field("编辑框_入库_产品名称")->text(), QStringLiteral("  　 "));
}

TEST_F(StockInLookupTest, PickerButtonDeclaresANewProduct) {
  SeedScrews();
  DeclareNewInPicker();
  Lookup(QStringLiteral("螺丝"));
  // Declaring a new product unlocks all six fields and keeps the searched name.
  EXPECT_EQ(EnabledFields(), (std::vector<bool>(6, true)));
  EXPECT_TRUE(page->DeclaresNewProduct());
  EXPECT_EQ(Field("编辑框_入库_产品名称")->text(), QStringLiteral("螺丝"));
  EXPECT_EQ(Field("编辑框_入库_产品编号")->text(), QString());
}

TEST_F(StockInLookupTest, NothingFoundAsksWhetherToAdd) {
  // Answering No leaves the page as it was before the lookup.
  dialogs.yesNoAnswers = {MsgAnswer::No};
  Lookup(QStringLiteral("垫片"));
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("没有查到该产品,是否需要添加?"));
  EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("提示"));
  EXPECT_EQ(dialogs.messages[0].buttons, MsgButtons::YesNo);
  // When nothing is found the question replaces the picker; no modal window opens.
  EXPECT_TRUE(dialogs.modalShown.empty());
  EXPECT_EQ(EnabledFields(), (std::vector<bool>{false, true, false, false, false, false}));
  EXPECT_FALSE(page->DeclaresNewProduct());

  dialogs.yesNoAnswers = {MsgAnswer::Yes};
  // The same lookup answered Yes opens every field for a new product.
  Lookup(QStringLiteral("垫片"));
  EXPECT_EQ(EnabledFields(), (std::vector<bool>(6, true)));
  EXPECT_TRUE(page->DeclaresNewProduct());
}

TEST_F(StockInLookupTest, ApostropheInTheNameIsABoundValue) {
  // The apostrophe travels in a bound value, so the statement doesn't fail and the description
  // quotes the name verbatim.
  Lookup(QStringLiteral("O'Neil"));
  EXPECT_EQ(recorder.described, (QStringList{kLookup + " | '%O'Neil%' '北京'"}));
  EXPECT_TRUE(recorder.failed.isEmpty());
  EXPECT_EQ(dialogs.LastMessage().text, QStringLiteral("没有查到该产品,是否需要添加?"));
}

TEST_F(StockInLookupTest, SuperAdministratorWithoutAStoreroomGetsNoQuery) {
  LogIn(1, QStringLiteral("总库房"));
  Lookup(QStringLiteral("螺丝"));  // the storeroom picker is closed without "确定"
  ASSERT_FALSE(dialogs.messages.empty());
  EXPECT_EQ(dialogs.LastMessage().text, QStringLiteral("没有选择要入库的位置.请关闭本窗口后,重新选择."));
  EXPECT_EQ(dialogs.LastMessage().title, QStringLiteral("提示"));
  // Without a storeroom no query touches the stock table.
  EXPECT_TRUE(BookingStatements().isEmpty());
}

TEST_F(StockInLookupTest, SuperAdministratorLooksUpInThePickedStoreroom) {
  SeedScrews();
  // These accounts name the storerooms the picker offers, so 宁波 is found in the combo box without
  // being added.
  ws.Exec(
      "INSERT INTO user_tab (id, username, password, address) VALUES (1,'admin','x','总库房'),"
      "(3,'bj','x','北京'),(4,'nb','x','宁波')");
  LogIn(1, QStringLiteral("总库房"));
  dialogs.modalScripts.push_back([](QDialog* d) {
    auto* places = d->findChild<QComboBox*>();
    if (!places) return int(QDialog::Rejected);
    places->setCurrentIndex(places->findText(QStringLiteral("宁波")));
    d->findChild<QPushButton*>(QStringLiteral("按钮1"))->click();
    return d->result();
  });
  PickRow(0);
  Lookup(QStringLiteral("螺丝"));
  // The storeroom picker opens before the product picker.
  EXPECT_EQ(dialogs.modalShown,
            (std::vector<QString>{QStringLiteral("StorePickerWindow"), QStringLiteral("ProductPickerWindow")}));
  EXPECT_EQ(BookingStatements().value(0), kLookup + " | '%螺丝%' '宁波'");
  EXPECT_EQ(Field("编辑框_入库_产品编号")->text(), QStringLiteral("P3"));
  Field("编辑框_入库_入库数量")->setText(QStringLiteral("1"));
  Click("按钮_入库_确定");
  ASSERT_EQ(page->Lines().size(), 1u);
  EXPECT_EQ(page->Lines()[0].place, QStringLiteral("宁波"));
  // stockBefore holds 宁波's 99, the figure the booking's guarded update will compare against.
  EXPECT_EQ(page->Lines()[0].stockBefore, 99);
}

TEST_F(StockInLookupTest, FailedLookupIsReportedNotTakenForAResult) {
  // Dropping the table makes the lookup fail. The database's error text, which names tab_total, is
  // shown, and no picker opens.
  ws.Exec("DROP TABLE tab_total");
  Lookup(QStringLiteral("螺丝"));
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("查询入库产品时数据库操作失败：")));
  EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("tab_total"))) << dialogs.messages[0].text.toStdString();
  EXPECT_EQ(dialogs.messages[0].icon, MsgIcon::Stop);
  EXPECT_TRUE(dialogs.modalShown.empty());
  EXPECT_EQ(EnabledFields(), (std::vector<bool>{false, true, false, false, false, false}));
}

TEST_F(StockInLookupTest, EveryLookupStartsFromScratch) {
  SeedScrews();
  DeclareNewInPicker();
  Lookup(QStringLiteral("螺丝"));
  // Typed while the page is set for a new product, to show the next lookup discards them.
  Field("编辑框_入库_产品编号")->setText(QStringLiteral("X"));
  Field("编辑框_入库_入库数量")->setText(QStringLiteral("3"));
  // Row 1 of the 北京 matches is P2, 螺丝刀.
  PickRow(1);
  Lookup(QStringLiteral("螺丝"));
  EXPECT_FALSE(page->DeclaresNewProduct());
  EXPECT_EQ(Field("编辑框_入库_产品编号")->text(), QStringLiteral("P2"));
  // A fresh lookup empties the quantity that was typed before.
  EXPECT_EQ(Field("编辑框_入库_入库数量")->text(), QString());
  // The fields the new product unlocked are locked for a stock product.
  EXPECT_EQ(EnabledFields(), (std::vector<bool>{false, true, false, false, false, true}));
  Field("编辑框_入库_入库数量")->setText(QStringLiteral("1"));
  Click("按钮_入库_确定");
  ASSERT_EQ(page->Lines().size(), 1u);
  EXPECT_FALSE(page->Lines()[0].newProduct);
  // The line takes P2's stock of 4 as its snapshot.
  EXPECT_EQ(page->Lines()[0].stockBefore, 4);
}

TEST_F(StockInLookupTest, DoubleClickWithoutASelectionTakesNothing) {
  SeedScrews();
  // Row -1 selects nothing, so the double-click takes no product and the page stays as it was
  // before the lookup.
  PickRow(-1);
  Lookup(QStringLiteral("螺丝"));
  EXPECT_EQ(Field("编辑框_入库_产品编号")->text(), QString());
  EXPECT_EQ(Field("编辑框_入库_产品名称")->text(), QStringLiteral("螺丝"));
  EXPECT_EQ(EnabledFields(), (std::vector<bool>{false, true, false, false, false, false}));
  EXPECT_FALSE(page->DeclaresNewProduct());
}

// --- in-list ---------------------------------------------------------------

TEST_F(StockInLookupTest, QuantityMustBeAPositiveInteger) {
  SeedScrews();
  // Zero, negative, empty, blanks, one past the 32-bit maximum, the int64 maximum, beyond int64,
  // an exponent, trailing letters, a fraction, and full-width digits followed by a letter.
  for (const char* bad : {"0", "-5", "", "abc", "  ", "2147483648", "9223372036854775807", "99999999999999999999",
                          "1e3", "12abc", "1.5", "１２件"}) {
    PickRow(0);
    Lookup(QStringLiteral("螺丝"));
    Field("编辑框_入库_入库数量")->setText(QString::fromUtf8(bad));
    // Cleared after the lookup, so the one remaining message is the quantity refusal.
    dialogs.ClearShown();
    Click("按钮_入库_确定");
    ASSERT_EQ(dialogs.messages.size(), 1u) << bad;
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("请正确填写入库数量.")) << bad;
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("提示"));
    EXPECT_EQ(InList()->RowCount(), 0) << bad;
    EXPECT_EQ(Field("编辑框_入库_产品编号")->text(), QStringLiteral("P1")) << "fields keep their contents";
  }
  // Blanks around digits and full-width digits are accepted; the cell keeps the text, trimmed.
  const QStringList good = {"12", " 7 ", "１２"};
  const QStringList cells = {"12", "7", "１２"};
  for (int i = 0; i < good.size(); ++i) {
    // Rows 0 and 1 alternate. The third line needs a fresh product, 螺丝帽, because picking P1 again
    // would be refused as a duplicate of the first line.
    PickRow(i % 2);
    if (i == 2) SeedStock("P4", "螺丝帽", "好牌", "M4", "个", 1, "北京");
    Lookup(i == 2 ? QStringLiteral("螺丝帽") : QStringLiteral("螺丝"));
    Field("编辑框_入库_入库数量")->setText(good[i]);
    Click("按钮_入库_确定");
    ASSERT_EQ(InList()->RowCount(), i + 1) << good[i].toStdString();
    // The cell keeps the trimmed text, full-width digits included.
    EXPECT_EQ(InList()->Cell(i, StockInPage::kColQuantity), cells[i]);
  }
}

TEST_F(StockInLookupTest, AddedLineCarriesTrimmedFieldsSnapshotMarkAndStoreroom) {
  SeedScrews();
  PickRow(0);
  Lookup(QStringLiteral("螺丝"));
  // The name is edited after the pick with surrounding blanks; the line stores it trimmed.
  Field("编辑框_入库_产品名称")->setText(QStringLiteral("  螺丝　"));
  Field("编辑框_入库_入库数量")->setText(QStringLiteral(" 10 "));
  Click("按钮_入库_确定");
  AddNewLine(QStringLiteral(" N9 "), QStringLiteral("垫片"), QStringLiteral("B"), QStringLiteral("X1"),
             QStringLiteral("台"), QStringLiteral("5"));

  ASSERT_EQ(InList()->RowCount(), 2);
  EXPECT_EQ(InList()->Row(0), (QStringList{"1", "P1", "螺丝", "好牌", "M3", "个", "10"}));
  EXPECT_EQ(InList()->Row(1), (QStringList{"2", "N9", "垫片", "B", "X1", "台", "5"}));
  // The fields are number, name, brand, model, unit, quantity, place, the new-product mark and the
  // stock snapshot. Only the stock line has a snapshot (25).
  EXPECT_EQ(page->Lines(), (std::vector<ReceiptLine>{{"P1", "螺丝", "好牌", "M3", "个", 10, "北京", false, 25},
                                                     {"N9", "垫片", "B", "X1", "台", 5, "北京", true, std::nullopt}}));
  // The fields are emptied and locked again but for the name; the mark stays.
  for (const char* f : {"编辑框_入库_产品编号", "编辑框_入库_产品名称", "编辑框_入库_产品品牌", "编辑框_入库_产品型号",
                        "编辑框_入库_单位", "编辑框_入库_入库数量"})
    EXPECT_EQ(Field(f)->text(), QString()) << f;
  EXPECT_EQ(EnabledFields(), (std::vector<bool>{false, true, false, false, false, false}));
  // The new-product mark set by the last line carries over to the next entry.
  EXPECT_TRUE(page->DeclaresNewProduct());
}

TEST_F(StockInLookupTest, ANewProductWithoutANumberIsRefused) {
  // Both an empty number and a blanks-only number trim to nothing.
  for (const char* number : {"", "  "}) {
    SCOPED_TRACE(number);
    dialogs.ClearShown();
    AddNewLine(QString::fromUtf8(number), QStringLiteral("垫片"), "B", "X1", "台", "5");
    ASSERT_EQ(dialogs.messages.size(), 2u);  // the question, then the refusal
    EXPECT_EQ(dialogs.LastMessage().text, QStringLiteral("请填写产品编号."));
    EXPECT_EQ(dialogs.LastMessage().title, QStringLiteral("提示"));
    EXPECT_EQ(InList()->RowCount(), 0);
    EXPECT_TRUE(Field("编辑框_入库_产品编号")->isEnabled());  // still to be filled in
  }
  // After the refusal the fields still hold their values, so filling the number and clicking again
  // adds the line.
  Field("编辑框_入库_产品编号")->setText(QStringLiteral("N9"));
  Click("按钮_入库_确定");
  ASSERT_EQ(InList()->RowCount(), 1);
  EXPECT_EQ(InList()->Cell(0, 1), QStringLiteral("N9"));
}

TEST_F(StockInLookupTest, DuplicateTestSearchesEachColumnOnItsOwn) {
  AddNewLine("N1", "X", "b", "M1", "个", "1");
  AddNewLine("N2", "Y", "b", "M2", "个", "1");
  ASSERT_EQ(InList()->RowCount(), 2);

  // A product counts as already listed when its number, name and model are each found somewhere in
  // the list's columns, not necessarily in one row.
  struct Case {
    const char *num, *name, *model;
    bool refused;
  } cases[] = {
      {"N1", "X", "M1", true},   // the same product again
      {"N1", "Y", "M2", true},   // three hits in different rows
      {"N1", "Y", "M3", false},  // the model is new
      {"n1", "Z", "M1", false},  // byte for byte: case counts
  };
  int expectedRows = 2;
  for (const Case& c : cases) {
    dialogs.ClearShown();
    AddNewLine(c.num, c.name, "b", c.model, "个", "1");
    // Whether the line was refused is judged from the last message shown.
    const bool refused = dialogs.LastMessage().text == QStringLiteral("表格内已有相同产品!");
    EXPECT_EQ(refused, c.refused) << c.num << c.name << c.model;
    if (refused) {
      EXPECT_EQ(dialogs.LastMessage().icon, MsgIcon::Information);
    }
    if (!c.refused) ++expectedRows;
    EXPECT_EQ(InList()->RowCount(), expectedRows);
  }
}

TEST_F(StockInLookupTest, ClearButtonEmptiesTheFieldsOnly) {
  AddNewLine("N1", "X", "b", "M1", "个", "1");
  dialogs.yesNoAnswers.push_back(MsgAnswer::Yes);
  Lookup(QStringLiteral("垫片"));
  Field("编辑框_入库_产品编号")->setText(QStringLiteral("N2"));
  Field("编辑框_入库_入库数量")->setText(QStringLiteral("4"));
  // 清空 empties the fields but leaves the list and the new-product mark alone.
  Click("按钮_入库_清空1");
  EXPECT_EQ(Field("编辑框_入库_产品编号")->text(), QString());
  EXPECT_EQ(Field("编辑框_入库_产品名称")->text(), QString());
  EXPECT_EQ(Field("编辑框_入库_入库数量")->text(), QString());
  // Only the quantity is locked again.
  EXPECT_EQ(EnabledFields(), (std::vector<bool>{true, true, true, true, true, false}));
  EXPECT_TRUE(page->DeclaresNewProduct());
  EXPECT_EQ(InList()->RowCount(), 1);
}

TEST_F(StockInLookupTest, PopupDeletesTheSelectedLineAndRenumbers) {
  for (const char* n : {"A", "B", "C"}) AddNewLine(n, n, "b", "m", "个", "1");
  ASSERT_EQ(InList()->RowCount(), 3);

  dialogs.popupChoices = {QStringLiteral("删除选项")};
  // With no row selected, the menu still offers both entries at the given point, but 删除选项 removes
  // nothing.
  InList()->SelectRow(-1);
  Q_EMIT InList()->ContextMenuWanted(-1, QPoint(40, 50));
  EXPECT_EQ(InList()->RowCount(), 3) << "nothing selected, nothing deleted";
  ASSERT_EQ(dialogs.popupsShown.size(), 1u);
  EXPECT_EQ(dialogs.popupsShown[0], (QStringList{"删除选项", "全部清空"}));
  EXPECT_EQ(dialogs.popupPositions[0], QPoint(40, 50));

  dialogs.popupChoices = {QStringLiteral("删除选项")};
  InList()->SelectRow(1);
  Q_EMIT InList()->ContextMenuWanted(1, QPoint(40, 50));
  // Deleting B renumbers C as 2, and the page's lines shrink the same way.
  ASSERT_EQ(InList()->RowCount(), 2);
  EXPECT_EQ(InList()->Row(0).mid(0, 3), (QStringList{"1", "A", "A"}));
  EXPECT_EQ(InList()->Row(1).mid(0, 3), (QStringList{"2", "C", "C"}));
  ASSERT_EQ(page->Lines().size(), 2u);
  EXPECT_EQ(page->Lines()[1].num, QStringLiteral("C")) << "the lines follow the list";

  // No choice is queued, so the menu is dismissed and nothing changes.
  Q_EMIT InList()->ContextMenuWanted(0, QPoint(1, 1));  // menu dismissed
  EXPECT_EQ(InList()->RowCount(), 2);

  Field("编辑框_入库_产品名称")->setText(QStringLiteral("留着"));
  dialogs.popupChoices = {QStringLiteral("全部清空")};
  // 全部清空 empties the list and the lines but leaves the name field's text.
  Q_EMIT InList()->ContextMenuWanted(0, QPoint(1, 1));
  EXPECT_EQ(InList()->RowCount(), 0);
  EXPECT_TRUE(page->Lines().empty());
  EXPECT_EQ(Field("编辑框_入库_产品名称")->text(), QStringLiteral("留着"));
}

// A real right-click on the empty area below the lines: the list selects
// nothing there, so "删除选项" deletes nothing, not the line selected before.
TEST_F(StockInLookupTest, DeleteFromARightClickBelowTheLinesDeletesNothing) {
  for (const char* n : {"A", "B"}) AddNewLine(n, n, "b", "m", "个", "1");
  // The page must be shown at a real size so that rows have screen rectangles for the clicks.
  page->resize(913, 587);
  page->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
  InList()->SelectRow(1);
  auto rightClick = [&](const QPoint& at) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, InList()->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(InList()->viewport(), &event);
  };

  dialogs.popupChoices = {QStringLiteral("删除选项")};
  const QRect lastRow = InList()->visualRect(InList()->model()->index(1, 1));
  // A point 40 pixels below the last row lies in empty space, where the list selects nothing.
  rightClick(QPoint(lastRow.center().x(), lastRow.bottom() + 40));
  ASSERT_EQ(dialogs.popupsShown.size(), 1u);
  EXPECT_EQ(InList()->RowCount(), 2);
  EXPECT_EQ(page->Lines().size(), 2u);

  // On a line, the line under the pointer goes.
  dialogs.popupChoices = {QStringLiteral("删除选项")};
  rightClick(InList()->visualRect(InList()->model()->index(0, 1)).center());
  ASSERT_EQ(InList()->RowCount(), 1);
  EXPECT_EQ(InList()->Row(0).mid(0, 2), (QStringList{"1", "B"}));
  EXPECT_EQ(page->Lines().at(0).num, QStringLiteral("B"));
}

}  // namespace
}  // namespace jxc::test
