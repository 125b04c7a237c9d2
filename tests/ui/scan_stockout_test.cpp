// Booking with a hand scanner on 产品出库: codes typed at scanner
// speed (a key every few milliseconds, Enter, the next scan 30 ms later), no
// message box in the ordinary case, the focus kept in "扫码".
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "stockout_fixture.h"
#include "ui/common/scan_field.h"

namespace jxc::test {
namespace {

// Codes as scanners read them: 8 to 20 characters.
const QString kCodeP1 = QStringLiteral("6901234567892");       // P1 螺丝刀 (code table)
const QString kCodeP3 = QStringLiteral("JXC-DRILL-00000003");  // P3 电钻, stock 5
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

class ScanStockOutTest : public StockOutTest {
 protected:
  void SetUp() override {
    StockOutTest::SetUp();
    ws.Exec(QStringLiteral("INSERT INTO product_code (code, num, name) VALUES ('%1','P1','螺丝刀'),('%2','P3','电钻')")
                .arg(kCodeP1, kCodeP3));
    ShowAndFocus(page);
    page->scanProjectBox()->setText(QStringLiteral("一号工程"));
    page->scanField()->TakeFocus();
  }
  QLineEdit* Field() { return page->scanField()->Field(); }
  QString Status() { return page->scanField()->StatusLine()->text(); }
};

TEST_F(ScanStockOutTest, ThreeScansOfOneCodeGiveOneLineOfThreeForTheChosenProject) {
  EXPECT_TRUE(Field()->hasFocus()) << "the scan field has the focus when the page opens";
  for (int i = 0; i < 3; ++i) Scan(Field(), kCodeP1);
  Scan(Field(), QStringLiteral("P2"));  // a product number works as a code
  ASSERT_EQ(client->OutRows().size(), 2);
  EXPECT_EQ(client->OutRows()[0].mid(1, 8), (QStringList{"P1", "螺丝刀", "世达", "X1", "把", "3", "", "一号工程"}));
  EXPECT_EQ(page->OutLines()[0].quantity, 3);
  EXPECT_EQ(page->OutLines()[0].stockBefore, 25);
  EXPECT_EQ(page->OutLines()[1].num, QStringLiteral("P2"));
  EXPECT_TRUE(dialogs.messages.empty()) << "no message box while scanning";
  EXPECT_TRUE(Field()->text().isEmpty());
  EXPECT_TRUE(Field()->hasFocus());
  EXPECT_EQ(page->scanField()->Beeps(), 0);
}

TEST_F(ScanStockOutTest, StarSetsTheLastScannedLineWithinTheStock) {
  Scan(Field(), kCodeP1);
  Scan(Field(), kCodeP3);
  Scan(Field(), QStringLiteral("*5"));
  EXPECT_EQ(client->OutRows()[1][kOutQuantity], QStringLiteral("5"));
  EXPECT_EQ(client->OutRows()[0][kOutQuantity], QStringLiteral("1"));

  // Above P3's stock of 5, as typed: refused in the status line, with a beep.
  Scan(Field(), QStringLiteral("*6"));
  Scan(Field(), kCodeP3);
  EXPECT_EQ(page->OutLines()[1].quantity, 5);
  EXPECT_EQ(Status(), QStringLiteral("出库数量大于库存,请联系管理员增加库存."));
  EXPECT_EQ(page->scanField()->Beeps(), 2);
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_TRUE(Field()->hasFocus()) << "the next scan lands in the scan field after a refusal";
  EXPECT_TRUE(Field()->text().isEmpty());

  Scan(Field(), QStringLiteral("*0"));
  EXPECT_EQ(Status(), QStringLiteral("请正确填写出库数量."));
  EXPECT_EQ(page->OutLines()[1].quantity, 5);
}

TEST_F(ScanStockOutTest, RefusalsAddNothingAndKeepTheFocus) {
  struct Case {
    const char* what;
    QString project, code, status;
  };
  const Case cases[] = {
      {"unknown code", QStringLiteral("一号工程"), kUnknown, QStringLiteral("未知条码: ") + kUnknown},
      {"a 500-character scan", QStringLiteral("一号工程"),
       QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789").repeated(14).left(500),
       QStringLiteral("未知条码: ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABC…")},
      {"no project", QString(), kCodeP1, QStringLiteral("请先在\"指定项目\"中选择项目,再扫码.")},
      {"another storeroom's project", QStringLiteral("三号工程"), kCodeP1,
       QStringLiteral("本库房没有项目\"三号工程\".")},
      // P4 is stocked in 宁波 only.
      {"not stocked here", QStringLiteral("一号工程"), QStringLiteral("P4"),
       QStringLiteral("商品编号 P4(钳子) 在本库房没有库存.")},
  };
  int beeps = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    page->scanProjectBox()->setText(c.project);
    page->scanField()->TakeFocus();
    Scan(Field(), c.code);
    EXPECT_EQ(Status(), c.status);
    EXPECT_EQ(page->scanField()->Beeps(), ++beeps);
    EXPECT_TRUE(page->OutLines().empty());
    EXPECT_TRUE(Field()->hasFocus());
  }
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(ScanStockOutTest, ScannedLinesAreBookedToTheirProject) {
  Scan(Field(), kCodeP1);
  Scan(Field(), kCodeP1);
  ASSERT_TRUE(page->ConfirmStockOut());
  EXPECT_EQ(ws.Column(QStringLiteral("SELECT quantity FROM tab_total WHERE num='P1' AND place='北京'")),
            QStringList{"23"});
  EXPECT_EQ(ws.Column(QStringLiteral("SELECT quantity||'|'||log FROM chu_ku")), QStringList{"2|一号工程"});
}

}  // namespace
}  // namespace jxc::test
