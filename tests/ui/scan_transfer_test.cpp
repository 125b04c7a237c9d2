// Scanning into the transfer list of 库存调拨: codes typed at scanner speed
// (a key every few milliseconds, Enter, the next scan 30 ms later) add the
// product a piece at a time with the checks of a typed quantity, refusals
// shown beside the field with a beep, never in a box, the focus kept.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include "ledger/workspace.h"
#include "support/scripted_dialogs.h"
#include "support/test_workspace.h"
#include "ui/common/result_list.h"
#include "ui/common/scan_field.h"
#include "ui/transfer/transfer_page.h"

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace jxc::test {
namespace {

// Codes as scanners read them: 8 to 20 characters.
const QString kCodeP1 = QStringLiteral("6901234567892");    // P1 螺丝刀, 25 in 北京
const QString kCodeP2 = QStringLiteral("JXC-WRENCH-0002");  // P2 扳手, 10 in 北京
const QString kCodeP4 = QStringLiteral("JXC-PLIERS-0004");  // P4 钳子, stocked in 上海 only
const QString kUnknown = QStringLiteral("4006381333931");

void Scan(QLineEdit* field, const QString& text) {
  QTest::keyClicks(field, text, Qt::NoModifier, 1);
  QTest::keyClick(field, Qt::Key_Return);
  QTest::qWait(30);
}

class ScanTransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ws.CreateEmptyDatabase();
    ws.Exec(
        "INSERT INTO user_tab (id, username, password, address, state) VALUES "
        "(1, 'admin', 'x', '总库房', 0), (5, 'bj', 'x', '北京', 0), (6, 'sh', 'x', '上海', 0)");
    ws.Exec(
        "INSERT INTO tab_total (num,name,brand,unit,specs,quantity,time,place) VALUES "
        "('P1','螺丝刀','世达','M-P1','把',25,'2024-01-02 08:00:00','北京'),"
        "('P2','扳手','世达','M-P2','把',10,'2024-01-02 08:00:00','北京'),"
        "('P1','螺丝刀','世达','M-P1','把',3,'2024-01-02 08:00:00','上海'),"
        "('P4','钳子','世达','M-P4','把',4,'2024-01-02 08:00:00','上海')");
    ws.Exec(QStringLiteral("INSERT INTO product_code (code, num, name) VALUES ('%1','P1','螺丝刀'),('%2','P2','扳手'),"
                           "('%3','P4','钳子')")
                .arg(kCodeP1, kCodeP2, kCodeP4));
    workspace = ws.SignIn(5, QStringLiteral("北京"), QStringLiteral("bj"));
    ctx = std::make_unique<MainContext>(MainContext{*workspace, nullptr});
    page = std::make_unique<TransferPage>(*ctx);
    page->show();  // the targets are read when the page is shown
    page->targetBox()->setCurrentText(QStringLiteral("上海"));
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
  }
  void TearDown() override {
    page.reset();
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) windows << w;
    for (const QPointer<QWidget>& w : windows)
      if (w && w->objectName() == QStringLiteral("打印预览")) delete w.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  QLineEdit* Field() { return page->scanField()->Field(); }
  QString Status() { return page->scanField()->StatusLine()->text(); }
  QString Stock(const char* num, const char* place) {
    return ws
        .Column(QStringLiteral("SELECT quantity FROM tab_total WHERE num = '%1' AND place = '%2'")
                    .arg(QString::fromUtf8(num), QString::fromUtf8(place)))
        .join(',');
  }

  TestWorkspace ws;
  ScriptedDialogs dialogs;
  std::unique_ptr<Workspace> workspace;
  std::unique_ptr<MainContext> ctx;
  std::unique_ptr<TransferPage> page;
};

TEST_F(ScanTransferTest, ScansFillTheTransferListAndAreBookedAsTyped) {
  EXPECT_TRUE(Field()->hasFocus()) << "the scan field has the focus when the page opens";
  EXPECT_EQ(Field()->accessibleName(), QStringLiteral("扫码"));
  for (int i = 0; i < 3; ++i) Scan(Field(), kCodeP1);
  ASSERT_EQ(page->Lines().size(), 1u);
  EXPECT_EQ(page->Lines()[0].quantity, 3);
  EXPECT_EQ(page->Lines()[0].stockBefore, 25);
  EXPECT_EQ(page->transferList()->Row(0), (QStringList{"1", "P1", "螺丝刀", "世达", "M-P1", "把", "3"}));
  EXPECT_EQ(Status(), QStringLiteral("螺丝刀 × 3"));

  // "*5" sets the last scanned line; above its stock it is refused as when typed.
  Scan(Field(), kCodeP2);
  Scan(Field(), QStringLiteral("*5"));
  Scan(Field(), QStringLiteral("*11"));
  ASSERT_EQ(page->Lines().size(), 2u);
  EXPECT_EQ(page->Lines()[1].quantity, 5);
  EXPECT_EQ(page->transferList()->Row(1).value(6), QStringLiteral("5"));
  EXPECT_EQ(page->Lines()[0].quantity, 3);
  EXPECT_EQ(Status(), QStringLiteral("出库数量大于库存,请联系管理员增加库存."));
  EXPECT_EQ(page->scanField()->Beeps(), 1);
  EXPECT_TRUE(Field()->hasFocus()) << "the next scan lands in the scan field after a refusal";
  EXPECT_TRUE(Field()->text().isEmpty());
  EXPECT_TRUE(dialogs.messages.empty()) << "no message box while scanning";

  dialogs.yesNoAnswers.push_back(MsgAnswer::Yes);
  ASSERT_TRUE(page->ConfirmTransfer());
  // Dispatched: 上海's stock waits for its 签收.
  EXPECT_EQ(Stock("P1", "北京"), QStringLiteral("22"));
  EXPECT_EQ(Stock("P1", "上海"), QStringLiteral("3"));
  EXPECT_EQ(Stock("P2", "北京"), QStringLiteral("5"));
  EXPECT_EQ(Stock("P2", "上海"), QString());

  // The list was emptied: "*n" has no line left to set.
  Scan(Field(), QStringLiteral("*2"));
  EXPECT_EQ(Status(), QStringLiteral("请先扫描产品,再输入 *数量."));
}

TEST_F(ScanTransferTest, ScanningUpToTheStockAndNoFurther) {
  Scan(Field(), kCodeP2);
  Scan(Field(), QStringLiteral("*10"));
  Scan(Field(), kCodeP2);  // the 11th of a stock of 10
  EXPECT_EQ(page->Lines()[0].quantity, 10);
  EXPECT_EQ(Status(), QStringLiteral("出库数量大于库存,请联系管理员增加库存."));
  EXPECT_EQ(page->scanField()->Beeps(), 1);
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(ScanTransferTest, RefusalsAddNothingAndKeepTheFocus) {
  struct Case {
    const char* what;
    QString scanned, status;
  };
  const Case cases[] = {
      {"unknown code", kUnknown, QStringLiteral("未知条码: ") + kUnknown},
      {"not stocked in the source", kCodeP4, QStringLiteral("商品编号 P4(钳子) 在调出库房没有库存.")},
      {"quantity before any scan", QStringLiteral("*5"), QStringLiteral("请先扫描产品,再输入 *数量.")},
  };
  int beeps = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scan(Field(), c.scanned);
    EXPECT_EQ(Status(), c.status);
    EXPECT_EQ(page->scanField()->Beeps(), ++beeps);
    EXPECT_TRUE(page->Lines().empty());
    EXPECT_EQ(page->transferList()->RowCount(), 0);
    EXPECT_TRUE(Field()->hasFocus());
    EXPECT_TRUE(Field()->text().isEmpty());
  }
  EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
}  // namespace jxc::test
