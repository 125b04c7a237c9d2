// The dialog "条码" of the stock overview: a code scanned or typed into
// "新条码" with Enter is added; another product's code is refused naming
// that product; without the code table the dialog says the upgrade script is
// missing.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "ledger/workspace.h"
#include "support/scripted_dialogs.h"
#include "support/test_workspace.h"
#include "ui/stock/product_codes_dialog.h"

namespace jxc::test {
namespace {

class ProductCodesDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ws.CreateEmptyDatabase();
    ws.Exec(
        "INSERT INTO tab_total (num,name,brand,unit,specs,quantity,time,place) VALUES "
        "('P1','螺丝刀','世达','X1','把',25,'2024-01-02 08:00:00','北京'),"
        "('P2','扳手','世达','W2','把',10,'2024-01-02 08:00:00','北京')");
    ws.Exec("INSERT INTO product_code (code, num, name) VALUES ('6901234567892', 'P2', '扳手')");
    workspace = ws.SignIn(3, QStringLiteral("北京"));
  }
  void Enter(ProductCodesDialog& d, const QString& code) {
    auto* field = d.findChild<QLineEdit*>(QStringLiteral("编辑框_新条码"));
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field, code, Qt::NoModifier, 1);
    QTest::keyClick(field, Qt::Key_Return);
  }

  TestWorkspace ws;
  ScriptedDialogs dialogs;
  std::unique_ptr<Workspace> workspace;
};

TEST_F(ProductCodesDialogTest, AddsScannedCodesAndRefusesAnotherProductsCodeNamingIt) {
  ProductCodesDialog d(*workspace, QStringLiteral("P1"), QStringLiteral("螺丝刀"));
  Enter(d, QStringLiteral("JXC-00000001"));
  Enter(d, QStringLiteral("6901234567892"));
  EXPECT_EQ(d.Codes(), QStringList{"JXC-00000001"});
  EXPECT_EQ(dialogs.MessageTexts(),
            QStringList{QStringLiteral("条码 6901234567892 已属于产品 P2(扳手),不能再给其他产品.")});

  d.findChild<QListWidget*>(QStringLiteral("列表框_条码"))->setCurrentRow(0);
  d.findChild<QPushButton*>(QStringLiteral("按钮_删除条码"))->click();
  EXPECT_TRUE(d.Codes().isEmpty());
  EXPECT_EQ(ws.Column("SELECT code FROM product_code"), QStringList{"6901234567892"});
}

TEST_F(ProductCodesDialogTest, WithoutTheCodeTableItSaysTheUpgradeScriptIsMissing) {
  // Dropped behind the open connection, as a server without the table.
  ws.Exec("DROP TABLE product_code");
  ProductCodesDialog d(*workspace, QStringLiteral("P1"), QStringLiteral("螺丝刀"));
  const QString note = d.findChild<QLabel*>(QStringLiteral("标签_条码说明"))->text();
  EXPECT_TRUE(note.contains(QStringLiteral("升级脚本"))) << note.toStdString();
  EXPECT_FALSE(d.findChild<QLineEdit*>(QStringLiteral("编辑框_新条码"))->isEnabled());
  EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
}  // namespace jxc::test
