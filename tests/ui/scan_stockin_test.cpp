// Booking with a hand scanner on 采购入库: codes typed at scanner
// speed (a key every few milliseconds, Enter, the next scan 30 ms later), no
// message box in the ordinary case, the focus kept in "扫码".
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "stockin_fixture.h"
#include "ui/common/scan_field.h"

namespace jxc::test {
namespace {

// Codes as scanners read them: 8 to 20 characters.
const QString kCodeP1 = QStringLiteral("6901234567892");  // P1 螺丝 (code table)
const QString kUnknown = QStringLiteral("4006381333931");

// Types `text` and Enter into the field as a keyboard-wedge scanner does,
// then leaves the 30 ms before the next scan.
void Scan(QLineEdit* field, const QString& text) {
  QTest::keyClicks(field, text, Qt::NoModifier, 1);
  QTest::keyClick(field, Qt::Key_Return);
  QTest::qWait(30);
}

void ShowAndFocus(QWidget* page) {
  page->show();
  page->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(page));
}

class ScanStockInTest : public StockInFixture {
 protected:
  void SetUp() override {
    StockInFixture::SetUp();
    SeedStock("P1", "螺丝", "好牌", "M3", "个", 25, "北京");
    ws.Exec(QStringLiteral("INSERT INTO product_code (code, num, name) VALUES ('%1','P1','螺丝')").arg(kCodeP1));
    ShowAndFocus(page.get());
  }
  QLineEdit* ScanBox() { return page->scanField()->Field(); }
  QString Status() { return page->scanField()->StatusLine()->text(); }
};

TEST_F(ScanStockInTest, ThreeScansOfOneCodeGiveOneLineOfThreeAndStarSetsIt) {
  EXPECT_TRUE(ScanBox()->hasFocus()) << "the scan field has the focus when the page opens";
  for (int i = 0; i < 3; ++i) Scan(ScanBox(), kCodeP1);
  ASSERT_EQ(InList()->RowCount(), 1);
  EXPECT_EQ(InList()->Row(0).mid(1, 6), (QStringList{"P1", "螺丝", "好牌", "M3", "个", "3"}));
  EXPECT_EQ(page->Lines()[0].quantity, 3);
  EXPECT_EQ(page->Lines()[0].stockBefore, std::optional<qint64>(25));
  Scan(ScanBox(), QStringLiteral("*5"));
  EXPECT_EQ(page->Lines()[0].quantity, 5);
  EXPECT_EQ(InList()->Cell(0, StockInPage::kColQuantity), QStringLiteral("5"));
  Scan(ScanBox(), QStringLiteral("*x"));
  EXPECT_EQ(Status(), QStringLiteral("请正确填写入库数量."));
  EXPECT_EQ(page->Lines()[0].quantity, 5);
  EXPECT_TRUE(ScanBox()->hasFocus());
  EXPECT_TRUE(dialogs.messages.empty());

  Click("按钮_确定入库");
  EXPECT_EQ(ws.Column(QStringLiteral("SELECT quantity FROM tab_total WHERE num='P1'")), QStringList{"30"});
}

TEST_F(ScanStockInTest, UnknownCodeOffersTheNewProductAndKeepsTheCodeOnceBooked) {
  // Declining: nothing changes.
  dialogs.yesNoAnswers.push_back(MsgAnswer::No);
  Scan(ScanBox(), kUnknown);
  EXPECT_EQ(Status(), QStringLiteral("未知条码: ") + kUnknown);
  EXPECT_EQ(page->scanField()->Beeps(), 1);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_FALSE(page->DeclaresNewProduct());
  EXPECT_EQ(InList()->RowCount(), 0);

  // Accepting: the new-product flow with the code as its number until changed.
  dialogs.yesNoAnswers.push_back(MsgAnswer::Yes);
  Scan(ScanBox(), kUnknown);
  ASSERT_TRUE(page->DeclaresNewProduct());
  EXPECT_EQ(Field("编辑框_入库_产品编号")->text(), kUnknown);
  EXPECT_TRUE(Field("编辑框_入库_产品名称")->hasFocus());
  Field("编辑框_入库_产品编号")->setText(QStringLiteral("N-100"));
  Field("编辑框_入库_产品名称")->setText(QStringLiteral("垫片"));
  Field("编辑框_入库_入库数量")->setText(QStringLiteral("4"));
  Click("按钮_入库_确定");
  ASSERT_EQ(InList()->RowCount(), 1);
  EXPECT_EQ(page->LineCodes(), std::vector<QString>{kUnknown});
  EXPECT_TRUE(ScanBox()->hasFocus());

  Click("按钮_确定入库");
  EXPECT_EQ(ws.Column(QStringLiteral("SELECT code||'|'||num||'|'||name FROM product_code WHERE num='N-100'")),
            QStringList{kUnknown + "|N-100|垫片"});
  // The code now finds the product: a scan adds its line.
  Scan(ScanBox(), kUnknown);
  ASSERT_EQ(InList()->RowCount(), 1);
  EXPECT_EQ(InList()->Row(0).mid(1, 2), (QStringList{"N-100", "垫片"}));
}

// Another PC gives the scanned code to its product before this receipt is
// confirmed: the receipt is not booked, the operator is told why.
TEST_F(ScanStockInTest, ADeclaredCodeTakenMeanwhileLeavesTheReceiptUnbooked) {
  dialogs.yesNoAnswers.push_back(MsgAnswer::Yes);
  Scan(ScanBox(), kUnknown);
  ASSERT_TRUE(page->DeclaresNewProduct());
  Field("编辑框_入库_产品编号")->setText(QStringLiteral("N-100"));
  Field("编辑框_入库_产品名称")->setText(QStringLiteral("垫片"));
  Field("编辑框_入库_入库数量")->setText(QStringLiteral("4"));
  Click("按钮_入库_确定");
  ASSERT_EQ(InList()->RowCount(), 1);
  ws.Exec(QStringLiteral("INSERT INTO product_code (code, num, name) VALUES ('%1','P1','螺丝')").arg(kUnknown));
  dialogs.messages.clear();

  Click("按钮_确定入库");
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.MessageTexts().front(),
            QStringLiteral("入库失败(第1行 产品\"垫片\"):条码 %1 已属于产品 P1(螺丝),不能再给其他产品.\n"
                           "本次入库没有执行,请删除该产品后重新输入,再入库.")
                .arg(kUnknown));
  EXPECT_EQ(InList()->RowCount(), 1);
  EXPECT_EQ(ws.Column(QStringLiteral("SELECT count(*) FROM tab_total WHERE num='N-100'")), QStringList{"0"});
  EXPECT_EQ(ws.Column(QStringLiteral("SELECT count(*) FROM ru_ku")), QStringList{"0"});
}

}  // namespace
}  // namespace jxc::test
