// StorePickerWindow and the storeroom rule: who sees the picker, what it
// lists and preselects, and what "确定" or the close box give the operation.
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <optional>

#include "shell_fixture.h"
#include "ui/storeroom/store_picker.h"
#include "ui/storeroom/store_picker_window.h"

namespace jxc::test {
namespace {

// Every test empties user_tab, so the accounts are only those a test inserts. The test then signs
// in as operator 1 in 总库房.
class ShellStorePickerTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ws.Exec(QStringLiteral("DELETE FROM user_tab"));
    workspace = ws.SignIn(1, QStringLiteral("总库房"));
  }
  // Account ids run from 1 in list order, and each address is that account's storeroom.
  void Users(const QStringList& addresses) {
    int id = 1;
    for (const QString& a : addresses)
      ws.Exec(QStringLiteral("INSERT INTO user_tab (id, username, password, address) VALUES (%1, 'u%1', 'p', '%2')")
                  .arg(id++)
                  .arg(a));
  }
  // Runs the storeroom rule the way the pages do, for the operator given;
  // `chosen` is the storeroom it gave.
  void Choose(int operatorId, const QString& own = QStringLiteral("北京"), bool copyOwnStoreroom = true) {
    // Each call signs in anew and overwrites chosen with what ChooseStoreroom returns.
    workspace = ws.SignIn(operatorId, own);
    chosen = ChooseStoreroom(*workspace, nullptr, copyOwnStoreroom);
  }
  // The storeroom box is found by its object name 组合框1.
  static QStringList Entries(QDialog* d) {
    auto* combo = d->findChild<QComboBox*>(QStringLiteral("组合框1"));
    QStringList out;
    for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
    return out;
  }
  static QComboBox* Combo(QDialog* d) { return d->findChild<QComboBox*>(QStringLiteral("组合框1")); }
  // 按钮1 is the 确定 button (see DialogHasCaptionSizeAndControls).
  static void ClickOk(QDialog* d) {
    QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("按钮1")), Qt::LeftButton);
  }

  std::unique_ptr<Workspace> workspace;
  QString chosen = QStringLiteral("上一次");
};

TEST_F(ShellStorePickerTest, DialogHasCaptionSizeAndControls) {
  Users({QStringLiteral("北京")});
  StorePickerWindow picker(*workspace);
  picker.show();
  EXPECT_EQ(picker.windowTitle(), QStringLiteral("选择要查询的库"));
  // The frame geometry includes the window frame, so 320 by 135 is the outer size.
  EXPECT_EQ(picker.frameGeometry().size(), QSize(320, 135));
  EXPECT_EQ(Combo(&picker)->geometry(), QRect(19, 28, 194, 20));
  auto* ok = picker.findChild<QPushButton*>(QStringLiteral("按钮1"));
  EXPECT_EQ(ok->geometry(), QRect(227, 28, 72, 54));
  EXPECT_EQ(ok->text(), QStringLiteral("确定"));
}

// Each queued script drives one modal dialog and returns its result code. The six accounts give
// three storerooms, and the whole list comes from a single statement.
TEST_F(ShellStorePickerTest, ListsEachStoreroomOnceInOrderPreselectsTheSecondAndTakesTheChoice) {
  // Two operators of 北京 (and of 宁波): each storeroom once, where it first appears.
  Users({QStringLiteral("总库房"), QStringLiteral("北京"), QStringLiteral("北京"), QStringLiteral("宁波"),
         QStringLiteral("北京"), QStringLiteral("宁波")});
  recorder.Clear();
  dialogs.modalScripts.push_back([](QDialog* d) {
    EXPECT_EQ(Entries(d), (QStringList{QStringLiteral("总库房"), QStringLiteral("北京"), QStringLiteral("宁波")}));
    EXPECT_EQ(Combo(d)->currentIndex(), 1);
    EXPECT_EQ(Combo(d)->currentText(), QStringLiteral("北京"));
    Combo(d)->setCurrentIndex(2);
    ClickOk(d);
    return d->result();
  });
  Choose(1);
  EXPECT_EQ(dialogs.modalShown, std::vector<QString>{QStringLiteral("StorePickerWindow")});
  EXPECT_EQ(chosen, QStringLiteral("宁波"));
  EXPECT_EQ(recorder.described, QStringList{QStringLiteral("select * from user_tab")});
  EXPECT_TRUE(dialogs.messages.empty());
}

// The second entry of the list without repeats is preselected, not the second account's.
TEST_F(ShellStorePickerTest, PreselectionCountsStoreroomsNotAccounts) {
  // In the first case, three accounts hold two storerooms, so 北京 is second. In the second case,
  // one storeroom means nothing is preselected. In the third case, an empty address is an entry
  // and its repeat is dropped, so the second entry is the empty storeroom and the expected text is
  // empty either way.
  const struct {
    QStringList addresses;
    QStringList entries;
    QString preselected;  // "" : none
  } cases[] = {
      {{"总库房", "总库房", "北京"}, {"总库房", "北京"}, "北京"},
      {{"北京", "北京"}, {"北京"}, ""},
      {{"宁波", "", "", "宁波", "北京"}, {"宁波", "", "北京"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.addresses.join(QLatin1Char(',')).toStdString());
    ws.Exec(QStringLiteral("DELETE FROM user_tab"));
    Users(c.addresses);
    std::optional<QString> choice;
    dialogs.modalScripts.push_back([&](QDialog* d) {
      EXPECT_EQ(Entries(d), c.entries);
      EXPECT_EQ(Combo(d)->currentIndex() >= 0 ? Combo(d)->currentText() : QString(), c.preselected);
      ClickOk(d);
      return d->result();
    });
    Choose(1);
    // Pressing 确定 with nothing preselected gives the empty storeroom.
    EXPECT_EQ(chosen, c.preselected);
  }
}

TEST_F(ShellStorePickerTest, PreselectedEntryCountsWhenOkIsPressedAtOnce) {
  Users({QStringLiteral("总库房"), QStringLiteral("北京"), QStringLiteral(""), QStringLiteral("宁波")});
  dialogs.modalScripts.push_back([](QDialog* d) {
    // The entries here are 总库房, 北京, "" and 宁波, so the preselected second entry is 北京.
    EXPECT_EQ(Entries(d).at(2), QString());  // an account without storeroom gives an empty entry
    EXPECT_FALSE(Combo(d)->isEditable());
    ClickOk(d);
    return d->result();
  });
  Choose(1);
  EXPECT_EQ(chosen, QStringLiteral("北京"));
}

TEST_F(ShellStorePickerTest, WithASingleAccountNothingIsPreselectedAndOkGivesTheEmptyPlace) {
  Users({QStringLiteral("总库房")});
  dialogs.modalScripts.push_back([](QDialog* d) {
    EXPECT_EQ(Entries(d), QStringList{QStringLiteral("总库房")});
    // With only one entry there is no second entry to preselect, so the index is -1.
    EXPECT_EQ(Combo(d)->currentIndex(), -1);
    ClickOk(d);
    return d->result();
  });
  Choose(1);
  EXPECT_EQ(chosen, QString());
}

TEST_F(ShellStorePickerTest, CloseBoxLeavesThePlaceEmpty) {
  Users({QStringLiteral("总库房"), QStringLiteral("北京")});
  dialogs.modalScripts.push_back([](QDialog* d) {
    d->close();
    return d->result();
  });
  Choose(1);
  EXPECT_EQ(dialogs.modalShown.size(), 1u);
  EXPECT_EQ(chosen, QString());
}

// PickStoreroom returns the text on 确定, an empty string on 确定 with no selection, and no value on
// the close box or a rejection.
TEST_F(ShellStorePickerTest, PickStoreroomReturnsTheChoice) {
  Users({QStringLiteral("总库房"), QStringLiteral("北京"), QStringLiteral("宁波")});
  const struct {
    const char* label;
    std::function<int(QDialog*)> script;
    std::optional<QString> expected;
  } cases[] = {
      {"ok on the third",
       [](QDialog* d) {
         Combo(d)->setCurrentIndex(2);
         ClickOk(d);
         return d->result();
       },
       QStringLiteral("宁波")},
      {"ok with nothing selected",
       [](QDialog* d) {
         Combo(d)->setCurrentIndex(-1);
         ClickOk(d);
         return d->result();
       },
       QString()},
      {"close box",
       [](QDialog* d) {
         d->close();
         return d->result();
       },
       std::nullopt},
      {"no script (rejected)", nullptr, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The last case queues no script, yet a dialog is still shown and rejected. That is why four
    // dialogs are counted at the end.
    if (c.script) dialogs.modalScripts.push_back(c.script);
    const std::optional<QString> picked = PickStoreroom(*workspace, nullptr);
    EXPECT_EQ(picked.has_value(), c.expected.has_value());
    if (picked && c.expected) {
      EXPECT_EQ(*picked, *c.expected);
    }
  }
  EXPECT_EQ(dialogs.modalShown.size(), 4u);
}

TEST_F(ShellStorePickerTest, OrdinaryOperatorsNeverSeeThePicker) {
  Users({QStringLiteral("总库房"), QStringLiteral("北京")});
  // Only operator 1 gets the picker. Ids 2, 3 and 0 keep the storeroom they signed in with and see
  // no dialog.
  for (int id : {2, 3, 0}) {
    SCOPED_TRACE(id);
    Choose(id, QStringLiteral("宁波"));
    EXPECT_TRUE(dialogs.modalShown.empty());
    EXPECT_EQ(chosen, QStringLiteral("宁波"));
  }
  // The stock-out search gives them no storeroom.
  Choose(3, QStringLiteral("宁波"), false);
  EXPECT_EQ(chosen, QString());
  EXPECT_TRUE(dialogs.modalShown.empty());
}

// Each call builds a fresh picker, so the second entry is preselected again even though the last
// choice was the third.
TEST_F(ShellStorePickerTest, EachUseStartsAfreshWithTheSecondEntry) {
  Users({QStringLiteral("总库房"), QStringLiteral("北京"), QStringLiteral("宁波")});
  for (int round = 0; round < 2; ++round) {
    dialogs.modalScripts.push_back([](QDialog* d) {
      EXPECT_EQ(Combo(d)->currentIndex(), 1);
      Combo(d)->setCurrentIndex(2);
      ClickOk(d);
      return d->result();
    });
    Choose(1);
    EXPECT_EQ(chosen, QStringLiteral("宁波"));
  }
}

TEST_F(ShellStorePickerTest, FailedListIsReportedAndGivesTheEmptyPlace) {
  // Without user_tab the list query fails. The picker opens empty, one Stop message names the
  // table, and the result is the empty storeroom.
  ws.Exec(QStringLiteral("DROP TABLE user_tab"));
  dialogs.modalScripts.push_back([](QDialog* d) {
    EXPECT_EQ(Combo(d)->count(), 0);
    ClickOk(d);
    return d->result();
  });
  Choose(1);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_TRUE(dialogs.LastMessage().text.startsWith(QStringLiteral("读取库房列表时数据库操作失败：")));
  EXPECT_TRUE(dialogs.LastMessage().text.contains(QStringLiteral("user_tab")));
  EXPECT_EQ(dialogs.LastMessage().icon, MsgIcon::Stop);
  EXPECT_EQ(chosen, QString());
}

}  // namespace
}  // namespace jxc::test
