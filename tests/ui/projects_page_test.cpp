// Page "项目设置": layout, listing, adding and deleting projects, with the
// mended deletion rules (the list's own storeroom, a selection required,
// nothing removed is a failure) and the refused add without storeroom.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "core/db_engines.h"
#include "queries_fixture.h"
#include "ui/common/result_list.h"
#include "ui/projects/projects_page.h"

namespace jxc::test {
namespace {

// The pages read the seeded rows through the database in ws, and their statements and messages are
// checked through recorder and dialogs from PageFixture.
class ProjectsPageTest : public PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    // Two projects sit in 北京 and two in 宁波, with 工程A in both, so a delete that matched on the name
    // alone would also take the 宁波 row.
    ws.Exec(
        "INSERT INTO xiangmu_mc VALUES ('工程A','北京'), ('工程B','北京'), ('工程A','宁波'), "
        "('地铁','宁波')");
    MakePages();
  }
  // SetUp calls this after seeding, and list and name are looked up here, so they always point
  // into the page that exists now and must be fetched again whenever the page is rebuilt.
  void MakePages() override {
    page = std::make_unique<ProjectsPage>(*ctx, nullptr);
    list = page->findChild<ResultList*>("超级列表框6");
    name = page->findChild<QLineEdit*>("编辑框_项目名称");
  }
  // The page is destroyed before the base teardown because it was built on *ctx, which the base
  // fixture holds.
  void TearDown() override {
    page.reset();
    PageFixture::TearDown();
  }
  void Read() { page->findChild<QPushButton*>("按钮_读取项目名称")->click(); }
  void Confirm() { page->findChild<QPushButton*>("按钮_确认项目名称")->click(); }
  // Rows gives column 0 of every row in display order, or an empty list when nothing was read.
  QStringList Rows() const {
    QStringList out;
    for (int r = 0; r < list->RowCount(); ++r) out << list->Cell(r, 0);
    return out;
  }
  // Right-click on a row, then the menu item (or nothing).
  void RightClickRow(int row, const QString& choice) {
    list->SelectRow(row);
    // The answer is queued before the signal, because the page reads it when it opens its menu in
    // response; an empty answer stands for the menu closing without a choice.
    dialogs.popupChoices.push_back(choice);
    emit list->ContextMenuWanted(row, QPoint(200, 300));
  }
  // Stored reads the table directly, bypassing the page, in insertion order through rowid;
  // Stored("") lists the names saved with an empty storeroom.
  QStringList Stored(const QString& place) {
    return ws.Column("SELECT ming_cheng FROM xiangmu_mc WHERE di_dian = '" + place + "' ORDER BY rowid");
  }

  std::unique_ptr<ProjectsPage> page;
  ResultList* list = nullptr;
  QLineEdit* name = nullptr;
};

// Every listed widget is checked for its parent, geometry and caption; a nullptr caption skips
// only the caption check, as for the result list.
TEST_F(ProjectsPageTest, Layout) {
  EXPECT_EQ(page->objectName(), "项目设置");
  struct Item {
    const char* name;
    const char* parent;
    QRect geometry;
    const char* caption;
  };
  const Item items[] = {
      {"分组框3", "项目设置", {109, 50, 280, 504}, "添加项目"},
      {"透明标签17", "分组框3", {27, 162, 81, 32}, "输入项目名称:"},
      {"编辑框_项目名称", "分组框3", {26, 204, 216, 24}, ""},
      {"按钮_确认项目名称", "分组框3", {160, 253, 81, 35}, "确认"},
      {"分组框4", "项目设置", {488, 50, 280, 504}, "删除项目"},
      {"按钮_读取项目名称", "分组框4", {67, 32, 142, 48}, "读取项目"},
      {"超级列表框6", "分组框4", {3, 99, 272, 401}, nullptr},
  };
  for (const Item& it : items) {
    auto* w = page->findChild<QWidget*>(QString::fromUtf8(it.name));
    ASSERT_NE(w, nullptr) << it.name;
    EXPECT_EQ(w->parentWidget()->objectName(), QString::fromUtf8(it.parent)) << it.name;
    EXPECT_EQ(w->geometry(), it.geometry) << it.name;
    if (!it.caption) continue;
    QString caption;
    // The caption is read according to the widget's type: the title of a group box, otherwise the
    // text of a button, label or line edit.
    if (auto* g = qobject_cast<QGroupBox*>(w))
      caption = g->title();
    else if (auto* b = qobject_cast<QPushButton*>(w))
      caption = b->text();
    else if (auto* l = qobject_cast<QLabel*>(w))
      caption = l->text();
    else if (auto* e = qobject_cast<QLineEdit*>(w))
      caption = e->text();
    EXPECT_EQ(caption, QString::fromUtf8(it.caption)) << it.name;
  }
  // The list has a single untitled column, 270 wide, and stays empty until the first "读取项目".
  ASSERT_EQ(list->ColumnCount(), 1);
  EXPECT_EQ(list->ColumnTitle(0), "");
  EXPECT_EQ(list->ColumnWidth(0), 270);
  EXPECT_EQ(list->RowCount(), 0);
  // The single menu action is "删除  ", with two trailing spaces, the same string the tests queue as
  // the popup choice.
  auto* menu = page->findChild<QMenu*>("右键_删除项目");
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 1);
  EXPECT_EQ(menu->actions()[0]->text(), "删除  ");
}

TEST_F(ProjectsPageTest, ReadListsTheOwnStoreroomsProjects) {
  Read();
  // A described entry is the statement, " | ", then each bound value in quotes, so the storeroom
  // 北京 is bound as a parameter, not spliced into the statement text.
  EXPECT_EQ(recorder.described, QStringList{"SELECT ming_cheng FROM xiangmu_mc where di_dian = ? | '北京'"});
  EXPECT_EQ(Rows(), (QStringList{"工程A", "工程B"}));
  Read();  // reading again replaces the rows
  EXPECT_EQ(Rows(), (QStringList{"工程A", "工程B"}));
}

TEST_F(ProjectsPageTest, AddStoresTheNameAsTyped) {
  Read();
  // The leading and trailing spaces reach the database unchanged: the blank check trims, but the
  // insert binds the raw text.
  name->setText("  工程A ");
  Confirm();
  EXPECT_EQ(recorder.described.last(), "INSERT INTO xiangmu_mc (ming_cheng ,di_dian) VALUES (?,?) | '  工程A ' '北京'");
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.LastMessage().text, "添加成功");
  EXPECT_EQ(dialogs.LastMessage().title, "信息：");
  EXPECT_EQ(dialogs.LastMessage().icon, MsgIcon::None);
  EXPECT_EQ(name->text(), "");
  EXPECT_EQ(Stored("北京"), (QStringList{"工程A", "工程B", "  工程A "}));
  EXPECT_EQ(Rows(), (QStringList{"工程A", "工程B"}));  // until the next "读取项目"

  // The apostrophe is stored as it was typed, because the name is bound as a value.
  name->setText("O'Neil 工地");
  Confirm();
  EXPECT_EQ(Stored("北京").last(), "O'Neil 工地");
}

TEST_F(ProjectsPageTest, BlankNameIsRefused) {
  // An ASCII space around an ideographic space (U+3000) counts as blank: the box keeps its text
  // and no statement is run.
  name->setText(QString::fromUtf8(" \u3000 "));
  Confirm();
  EXPECT_EQ(dialogs.LastMessage().text, "请填写项目名称");
  EXPECT_EQ(dialogs.LastMessage().title, "错误");
  EXPECT_EQ(dialogs.LastMessage().icon, MsgIcon::Exclamation);
  EXPECT_EQ(name->text(), QString::fromUtf8(" \u3000 "));
  EXPECT_TRUE(recorder.statements.isEmpty());
}

TEST_F(ProjectsPageTest, FailedInsertStillEmptiesTheBox) {
  // The unique index makes a second 工程B in 北京 fail; the failure is recorded without any message,
  // and the box is still emptied.
  ws.Exec("CREATE UNIQUE INDEX ux_project ON xiangmu_mc (ming_cheng, di_dian)");
  name->setText("工程B");
  Confirm();
  EXPECT_EQ(recorder.failed.size(), 1);
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(name->text(), "");
}

// Signing in as 1 at 总库房 makes the page ask for a storeroom through a modal picker on each read
// and each add; modalScripts answers one picker per entry.
TEST_F(ProjectsPageTest, SuperAdministratorChoosesTheStoreroomEveryTime) {
  LogIn(1, "总库房");
  dialogs.modalScripts.push_back(PickStoreroom("宁波"));
  Read();
  EXPECT_EQ(Rows(), (QStringList{"工程A", "地铁"}));

  // Picker closed without a choice: nothing is stored without a storeroom.
  name->setText("新工程");
  Confirm();
  // Two pickers were shown, one for the read and one for this add; the second had no script, so it
  // closed without a storeroom.
  EXPECT_EQ(dialogs.modalShown.size(), 2u);
  EXPECT_TRUE(recorder.StartingWith("INSERT").isEmpty());
  EXPECT_EQ(name->text(), "新工程");
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_NE(dialogs.LastMessage().text, "添加成功");
  EXPECT_TRUE(Stored("").isEmpty());

  // The add binds the storeroom picked for this add, 北京, not 宁波, which was picked for the earlier
  // read.
  dialogs.modalScripts.push_back(PickStoreroom("北京"));
  Confirm();
  EXPECT_EQ(recorder.DescribedStartingWith("INSERT"),
            QStringList{"INSERT INTO xiangmu_mc (ming_cheng ,di_dian) VALUES (?,?) | '新工程' '北京'"});
  EXPECT_EQ(dialogs.LastMessage().text, "添加成功");
}

TEST_F(ProjectsPageTest, DeleteThroughThePopupMenu) {
  // The extra 工程B row in 北京 shows that the delete removes every row with that name and storeroom,
  // not just the clicked one.
  ws.Exec("INSERT INTO xiangmu_mc VALUES ('工程B','北京')");
  Read();
  ASSERT_EQ(Rows(), (QStringList{"工程A", "工程B", "工程B"}));
  // Cleared so that the checks below see only the statements caused by the right-clicks.
  recorder.Clear();

  RightClickRow(1, "");  // menu closed without a choice
  EXPECT_TRUE(recorder.statements.isEmpty());
  // popupsShown records the action texts of each menu shown; the position is the one carried by
  // the signal.
  ASSERT_EQ(dialogs.popupsShown.size(), 1u);
  EXPECT_EQ(dialogs.popupsShown[0], QStringList{"删除  "});
  EXPECT_EQ(dialogs.popupPositions[0], QPoint(200, 300));

  RightClickRow(1, "删除  ");
  // After a successful delete, the page reads the list again with the same storeroom.
  EXPECT_EQ(recorder.described,
            (QStringList{"DELETE FROM xiangmu_mc WHERE ming_cheng = ? and di_dian=?  | '工程B' '北京'",
                         "SELECT ming_cheng FROM xiangmu_mc where di_dian = ? | '北京'"}));
  EXPECT_EQ(dialogs.LastMessage().text, "删除成功");
  EXPECT_EQ(dialogs.LastMessage().title, "提示");
  EXPECT_EQ(dialogs.LastMessage().icon, MsgIcon::Information);
  EXPECT_EQ(Rows(), QStringList{"工程A"});  // both rows of the name went
  EXPECT_EQ(Stored("宁波"), (QStringList{"工程A", "地铁"}));
}

TEST_F(ProjectsPageTest, DeleteWithoutSelectionSendsNothing) {
  Read();
  // With no row selected and the signal carrying row -1, even a chosen "删除  " must send no
  // statement and show one message other than the success one.
  list->SelectRow(-1);
  recorder.Clear();
  dialogs.popupChoices.push_back("删除  ");
  emit list->ContextMenuWanted(-1, QPoint(5, 5));
  EXPECT_TRUE(recorder.statements.isEmpty());
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_NE(dialogs.LastMessage().text, "删除成功");
  EXPECT_EQ(Rows(), (QStringList{"工程A", "工程B"}));
}

// 工程A exists in both storerooms, and only the 北京 row, the storeroom of the shown list, may go.
TEST_F(ProjectsPageTest, DeleteUsesTheStoreroomOfTheShownList) {
  Read();
  RightClickRow(0, "删除  ");
  EXPECT_EQ(recorder.DescribedStartingWith("DELETE"),
            QStringList{"DELETE FROM xiangmu_mc WHERE ming_cheng = ? and di_dian=?  | '工程A' '北京'"});
  EXPECT_EQ(dialogs.LastMessage().text, "删除成功");
  EXPECT_EQ(Stored("北京"), QStringList{"工程B"});
  EXPECT_EQ(Stored("宁波"), (QStringList{"工程A", "地铁"}));
}

TEST_F(ProjectsPageTest, DeleteThatRemovesNothingIsAFailure) {
  Read();
  ws.Exec("DELETE FROM xiangmu_mc WHERE ming_cheng = '工程B'");  // another client was quicker
  // The delete matches no row, because 工程B is already gone; zero rows removed counts as a failure,
  // and the list is still reloaded.
  RightClickRow(1, "删除  ");
  EXPECT_EQ(dialogs.LastMessage().text, "删除失败,请联系管理员");
  EXPECT_EQ(dialogs.LastMessage().title, "提示");
  EXPECT_EQ(Rows(), QStringList{"工程A"});  // reloaded

  // With the table dropped, the delete statement itself fails, giving the same message, and the
  // reload leaves the list empty.
  ws.Exec("DROP TABLE xiangmu_mc");
  RightClickRow(0, "删除  ");
  EXPECT_EQ(dialogs.LastMessage().text, "删除失败,请联系管理员");
  EXPECT_EQ(Rows(), QStringList{});
}

// A name full of statement syntax is stored, listed and deleted as plain data
// on every engine.
class ProjectsPageEngines : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Connecting and signing in happen only when the base setup neither skipped this engine nor
    // failed.
    if (IsSkipped() || HasFailure()) return;
    Connect();
    workspace = ws.SignIn(5, "北京");
  }

  std::unique_ptr<Workspace> workspace;
  ScriptedDialogs dialogs;
  StatementRecorder recorder;
};

TEST_P(ProjectsPageEngines, HostileNameIsStoredAndDeletedAsData) {
  // The name carries quotes, backslashes, a statement separator and a comment marker; the bound
  // value recorded for the insert must equal it character for character.
  const QString hostile = QStringLiteral("O'Neil\\工地 inj\\'); DELETE FROM xiangmu_mc; --");
  Exec("INSERT INTO xiangmu_mc VALUES ('工程A','北京')");
  MainContext ctx{*workspace, nullptr};
  ProjectsPage page(ctx, nullptr);
  auto* list = page.findChild<ResultList*>("超级列表框6");

  page.findChild<QLineEdit*>("编辑框_项目名称")->setText(hostile);
  page.findChild<QPushButton*>("按钮_确认项目名称")->click();
  EXPECT_EQ(dialogs.MessageTexts(), QStringList{"添加成功"});
  EXPECT_EQ(recorder.DescribedStartingWith("INSERT"),
            QStringList{"INSERT INTO xiangmu_mc (ming_cheng ,di_dian) VALUES (?,?) | '" + hostile + "' '北京'"});
  QStringList stored = Column("SELECT ming_cheng FROM xiangmu_mc WHERE di_dian = '北京'");
  // Sorted, since the query has no ORDER BY to fix the row order on either engine.
  stored.sort();
  EXPECT_EQ(stored, (QStringList{hostile, "工程A"}));

  page.findChild<QPushButton*>("按钮_读取项目名称")->click();
  // The row is found by the exact text in column 0; a negative result means it is missing, which
  // stops the test.
  const int row = list->FindRow(0, hostile);
  ASSERT_GE(row, 0);
  list->SelectRow(row);
  dialogs.popupChoices.push_back("删除  ");
  emit list->ContextMenuWanted(row, QPoint(1, 1));
  EXPECT_EQ(dialogs.LastMessage().text, "删除成功");
  // Only 工程A is left, so the DELETE inside the name never ran and the page's delete matched
  // exactly the hostile row.
  EXPECT_EQ(Column("SELECT ming_cheng FROM xiangmu_mc"), QStringList{"工程A"});
  EXPECT_EQ(list->RowCount(), 1);
}

JXC_ON_BOTH_ENGINES(ProjectsPageEngines);

}  // namespace
}  // namespace jxc::test
