// 产品出库 by keyboard alone: the real input box and project picker come up
// modally and are answered by keystrokes, as the operator types them.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <deque>
#include <memory>

#include "stockout_fixture.h"
#include "ui/common/scan_field.h"

namespace jxc::test {
namespace {

// The modal boxes run for real (QInputDialog, the picker); each one is
// answered by the next keystrokes queued, typed into whatever has the focus
// once it is up. What an input box showed selected as it came up is kept.
class KeyboardDialogs : public ScriptedDialogs {
 public:
  std::deque<std::function<void(QWidget* focus)>> typing;
  QStringList selectedOnOpen;

  int ExecModal(QDialog* dialog) override {
    modalShown.push_back(dialog->objectName());
    TypeOnceUp(false);
    return real_.ExecModal(dialog);
  }
  std::optional<QString> Input(QWidget* parent, const QString& prompt, const QString& title, bool integerMode,
                               const QString& initial) override {
    inputs.push_back({prompt, title.isEmpty() ? kDefaultInputTitle : title, integerMode});
    TypeOnceUp(true);
    return real_.Input(parent, prompt, title, integerMode, initial);
  }

 private:
  // Waits for the modal box and its focus, then types; with nothing queued
  // the box is closed (a failure: the page asked more than expected).
  void TypeOnceUp(bool input) {
    // The pending timer owns the poll; the poll holds itself weakly, so it is
    // freed once the last timer has run.
    auto poll = std::make_shared<std::function<void(int)>>();
    *poll = [this, input, self = std::weak_ptr(poll)](int tries) {
      QWidget* modal = QApplication::activeModalWidget();
      QWidget* focus = modal ? modal->focusWidget() : nullptr;
      if (!focus) {
        if (const auto again = self.lock(); again && tries > 0)
          QTimer::singleShot(5, [again, tries] { (*again)(tries - 1); });
        return;
      }
      if (typing.empty()) {
        ADD_FAILURE() << "a modal box nobody expected";
        modal->close();
        return;
      }
      if (input)
        if (auto* edit = qobject_cast<QLineEdit*>(focus)) selectedOnOpen << edit->selectedText();
      const auto keys = typing.front();
      typing.pop_front();
      keys(focus);
    };
    QTimer::singleShot(0, [poll] { (*poll)(400); });
  }

  QtDialogs real_;
};

// Types `text` a character at a time, Chinese included (QTest::keyClicks takes ASCII only).
void TypeText(QWidget* widget, const QString& text) {
  for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Keystrokes for a box: `text` (if any), then Enter.
std::function<void(QWidget*)> Type(const QString& text) {
  return [text](QWidget* focus) {
    TypeText(focus, text);
    QTest::keyClick(focus, Qt::Key_Return);
  };
}
std::function<void(QWidget*)> DownEnter() {
  return [](QWidget* focus) {
    QTest::keyClick(focus, Qt::Key_Down);
    QTest::keyClick(focus, Qt::Key_Return);
  };
}

// The status line as it reads on screen.
QString Shown(const QLabel* label) {
  QTextDocument doc;
  doc.setHtml(label->text());
  return doc.toPlainText();
}

class StockOutKeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ws.CreateEmptyDatabase();
    ws.Exec(kFixtureRows);
    ws.Exec(kFixtureProjects);
    client = std::make_unique<StockOutClient>(ws);
    ASSERT_TRUE(client->connected);
    page = client->page.get();
    page->show();
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page));
    page->nameBox()->setFocus();
  }
  void TearDown() override { client.reset(); }

  // Where the page's focus is (it has it again once active: offscreen, a
  // closed modal box does not give the activation back).
  QWidget* Focus() const { return page->focusWidget(); }
  QLabel* Status() const { return page->scanField()->StatusLine(); }

  TestWorkspace ws;
  KeyboardDialogs dialogs;
  std::unique_ptr<StockOutClient> client;
  StockOutPage* page = nullptr;
};

TEST_F(StockOutKeyboardTest, OneLineInFiveKeystrokeGroupsAndTheNextWithTheProjectKept) {
  // 1 the name, 2 Enter: searched, the focus on the first row of the result.
  TypeText(page->nameBox(), QStringLiteral("电"));
  QTest::keyClick(page->nameBox(), Qt::Key_Return);
  ASSERT_EQ(page->resultList()->RowCount(), 1);
  EXPECT_EQ(Focus(), page->resultList());
  EXPECT_EQ(page->resultList()->SelectedRow(), 0);
  EXPECT_TRUE(page->nameBox()->text().isEmpty());
  // 3 Enter on the row, 4 the project (none used yet: arrow, Enter), 5 the quantity and Enter.
  dialogs.typing = {DownEnter(), Type(QStringLiteral("2"))};
  QTest::keyClick(page->resultList(), Qt::Key_Return);
  EXPECT_TRUE(dialogs.typing.empty());
  ASSERT_EQ(page->OutLines().size(), 1u);
  EXPECT_EQ(client->OutRows()[0].mid(1), (QStringList{"P3", "电钻", "博世", "GSB", "台", "2", "", "一号工程"}));
  EXPECT_EQ(Focus(), page->nameBox()) << "the next product is typed right away";

  // The second line: the picker opens on the project just used, Enter takes it.
  TypeText(page->nameBox(), QStringLiteral("螺"));
  QTest::keyClick(page->nameBox(), Qt::Key_Return);
  ASSERT_EQ(page->resultList()->RowCount(), 1);
  dialogs.typing = {Type(QString()), Type(QStringLiteral("4"))};
  QTest::keyClick(page->resultList(), Qt::Key_Return);
  ASSERT_EQ(page->OutLines().size(), 2u);
  EXPECT_EQ(page->OutLines()[1].num, QStringLiteral("P1"));
  EXPECT_EQ(page->OutLines()[1].quantity, 4);
  EXPECT_EQ(page->OutLines()[1].project, QStringLiteral("一号工程"));
  EXPECT_EQ(dialogs.selectedOnOpen, (QStringList{"", ""}));
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(StockOutKeyboardTest, AQuantityAboveTheStockIsToldAndAskedAgainWithTheTypedTextSelected) {
  QTest::keyClick(page->nameBox(), Qt::Key_Return);
  page->resultList()->SelectRow(page->resultList()->FindRow(kResNum, QStringLiteral("P2")));  // stock 10
  dialogs.typing = {DownEnter(), Type(QStringLiteral("11")), Type(QStringLiteral("9"))};
  QTest::keyClick(page->resultList(), Qt::Key_Return);
  // The message stays; the status line tells what is there; the box comes back
  // with "11" selected, so that "9" replaces it.
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("出库数量大于库存,请联系管理员增加库存."));
  EXPECT_EQ(Shown(Status()), QStringLiteral("P2 扳手: 库存 10"));
  EXPECT_EQ(dialogs.selectedOnOpen, (QStringList{"", "11"}));
  ASSERT_EQ(page->OutLines().size(), 1u);
  EXPECT_EQ(page->OutLines()[0].quantity, 9);
}

TEST_F(StockOutKeyboardTest, SuggestionsFollowTheArrowsAndEnterOrAClickSearchesTheChoice) {
  ws.Exec(
      QStringLiteral("INSERT INTO tab_total (num,name,brand,unit,specs,quantity,time,place) VALUES "
                     "('P5','扳手套装','世达','S','套',2,'2024-01-02 08:00:00','北京')"));
  TypeText(page->nameBox(), QStringLiteral("扳"));
  ASSERT_EQ(page->Suggestions(), (QStringList{"扳手", "扳手套装"}));
  // Down, Down, Up: the first again; the text typed stays until Enter.
  for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}) QTest::keyClick(page->nameBox(), key);
  EXPECT_EQ(page->suggestionList()->currentIndex().row(), 0);
  EXPECT_EQ(page->nameBox()->text(), QStringLiteral("扳"));
  EXPECT_EQ(Focus(), page->nameBox());
  QTest::keyClick(page->nameBox(), Qt::Key_Down);
  QTest::keyClick(page->nameBox(), Qt::Key_Return);
  // "扳手套装" searched: a search for "扳" would list both.
  ASSERT_EQ(page->resultList()->RowCount(), 1);
  EXPECT_EQ(page->resultList()->Cell(0, kResNum), QStringLiteral("P5"));

  // A click on a suggestion searches it as well.
  TypeText(page->nameBox(), QStringLiteral("电"));
  ASSERT_FALSE(page->suggestionList()->isHidden());
  QListView* list = page->suggestionList();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                    list->visualRect(list->model()->index(0, 0)).center());
  ASSERT_EQ(page->resultList()->RowCount(), 1);
  EXPECT_EQ(page->resultList()->Cell(0, kResNum), QStringLiteral("P3"));
  EXPECT_TRUE(list->isHidden());

  // Escape puts the suggestions away and keeps the text; arrows move the result row.
  TypeText(page->nameBox(), QStringLiteral("扳"));
  ASSERT_FALSE(list->isHidden());
  QTest::keyClick(page->nameBox(), Qt::Key_Escape);
  EXPECT_TRUE(list->isHidden());
  EXPECT_EQ(page->nameBox()->text(), QStringLiteral("扳"));
  page->nameBox()->clear();
  QTest::keyClick(page->nameBox(), Qt::Key_Return);  // an empty box lists every row
  ASSERT_EQ(page->resultList()->RowCount(), 4);
  EXPECT_EQ(page->resultList()->SelectedRow(), 0);
  QTest::keyClick(page->resultList(), Qt::Key_Down);
  EXPECT_EQ(page->resultList()->SelectedRow(), 1);
}

TEST_F(StockOutKeyboardTest, TheBookingIsToldWithItsDocumentAndALinkToIt) {
  dialogs.typing = {DownEnter(), Type(QStringLiteral("2"))};
  QTest::keyClick(page->nameBox(), Qt::Key_Return);
  QTest::keyClick(page->resultList(), Qt::Key_Return);
  ASSERT_EQ(page->OutLines().size(), 1u);
  ASSERT_TRUE(page->ConfirmStockOut());
  const QStringList numbers = ws.Column(QStringLiteral("SELECT doc_no FROM danju"));
  ASSERT_EQ(numbers.size(), 1);
  ASSERT_TRUE(numbers[0].startsWith(QStringLiteral("CK")));
  EXPECT_EQ(dialogs.messages.back().text, QStringLiteral("出库成功"));  // the box stays
  EXPECT_EQ(Shown(Status()), QStringLiteral("出库单 %1 已记账 查看").arg(numbers[0]));

  QStringList wanted;
  QObject::connect(page, &StockOutPage::DocumentWanted, [&](const QString& n) { wanted << n; });
  emit Status()->linkActivated(QStringLiteral("document:") + numbers[0]);
  EXPECT_EQ(wanted, QStringList{numbers[0]});
}

TEST_F(StockOutKeyboardTest, WithoutDocumentTablesOnlyWhatWasBookedIsTold) {
  ws.Exec(QStringLiteral("DROP TABLE danju_mx"));
  ws.Exec(QStringLiteral("DROP TABLE danju"));
  dialogs.typing = {DownEnter(), Type(QStringLiteral("1"))};
  QTest::keyClick(page->nameBox(), Qt::Key_Return);
  QTest::keyClick(page->resultList(), Qt::Key_Return);
  ASSERT_EQ(page->OutLines().size(), 1u);
  ASSERT_TRUE(page->ConfirmStockOut());
  EXPECT_EQ(Status()->text(), QStringLiteral("出库已记账"));
}

}  // namespace
}  // namespace jxc::test
