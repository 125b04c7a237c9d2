// Counting with a hand scanner on 库存盘点: each scan counts one piece of its
// product's line, "*n" sets the last scanned line's count, the differences,
// totals and saving following as for a typed count; refusals are shown beside
// the field with a beep, never in a box, the focus kept.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "support/scripted_dialogs.h"
#include "support/test_workspace.h"
#include "ui/common/scan_field.h"
#include "ui/stocktake/stocktake_model.h"
#include "ui/stocktake/stocktake_page.h"

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace jxc::test {
namespace {

// Codes as scanners read them: 8 to 20 characters.
const QString kCodeP1 = QStringLiteral("6901234567892");    // P1, book 10
const QString kCodeX9 = QStringLiteral("JXC-CABLE-00009");  // X9 网线, left out of a count of "产品"
const QString kUnknown = QStringLiteral("4006381333931");

void Scan(QLineEdit* field, const QString& text) {
  QTest::keyClicks(field, text, Qt::NoModifier, 1);
  QTest::keyClick(field, Qt::Key_Return);
  QTest::qWait(30);
}

class ScanStocktakeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ws.CreateEmptyDatabase();
    ws.Exec(
        "INSERT INTO tab_total (num,name,brand,unit,specs,quantity,time,place) VALUES "
        "('P1','产品P1','B','M1','个',10,'2024-01-02 08:00:00','北京'),"
        "('P2','产品P2','B','M2','个',5,'2024-01-02 08:00:00','北京'),"
        "('X9','网线','B','M9','箱',7,'2024-01-02 08:00:00','北京')");
    ws.Exec(QStringLiteral("INSERT INTO product_code (code, num, name) VALUES ('%1','P1','产品P1'),('%2','X9','网线')")
                .arg(kCodeP1, kCodeX9));
    Open();
  }
  void TearDown() override {
    page.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // An operator of 北京 enters the page (another login: another PC).
  void Open() {
    page.reset();
    workspace = ws.SignIn(3, QStringLiteral("北京"), QStringLiteral("wang"));
    ctx = std::make_unique<MainContext>(MainContext{*workspace, nullptr});
    page = std::make_unique<StocktakePage>(*ctx);
    page->show();
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
  }
  // A count of the products whose name holds "产品" (X9 is left out).
  void Start() {
    page->findChild<QLineEdit*>(QStringLiteral("编辑框_盘点关键字"))->setText(QStringLiteral("产品"));
    page->findChild<QPushButton*>(QStringLiteral("按钮_新建盘点"))->click();
    ASSERT_TRUE(page->Count().has_value()) << dialogs.MessageTexts().join('|').toStdString();
  }
  QLineEdit* Field() { return page->scanField()->Field(); }
  QString Status() { return page->scanField()->StatusLine()->text(); }
  QString Cell(int row, int column) { return page->Model()->index(row, column).data().toString(); }
  QString Totals() { return page->findChild<QLabel*>(QStringLiteral("标签_盘点合计"))->text(); }
  QStringList Counted() { return ws.Column("SELECT coalesce(counted, '-') FROM pandian_mx ORDER BY line_no"); }

  TestWorkspace ws;
  ScriptedDialogs dialogs;
  std::unique_ptr<Workspace> workspace;
  std::unique_ptr<MainContext> ctx;
  std::unique_ptr<StocktakePage> page;
};

TEST_F(ScanStocktakeTest, ScansCountPiecesAndAreSavedAsTypedCounts) {
  Start();
  Open();  // entering the page with the count open
  EXPECT_TRUE(Field()->hasFocus()) << "the scan field has the focus when the page opens";
  EXPECT_EQ(Field()->accessibleName(), QStringLiteral("扫码"));

  for (int i = 0; i < 3; ++i) Scan(Field(), kCodeP1);
  EXPECT_EQ(Cell(0, StocktakeModel::kCounted), QStringLiteral("3"));
  EXPECT_EQ(Cell(0, StocktakeModel::kDifference), QStringLiteral("-7"));
  EXPECT_EQ(Totals(), "共 2 行    已盘 1 行    有差异 1 行    盘盈合计 0    盘亏合计 7");
  Scan(Field(), QStringLiteral("P2"));  // a product number works as a code
  EXPECT_EQ(Cell(1, StocktakeModel::kCounted), QStringLiteral("1"));
  Scan(Field(), QStringLiteral("*5"));
  EXPECT_EQ(Cell(1, StocktakeModel::kCounted), QStringLiteral("5"));
  EXPECT_EQ(Cell(1, StocktakeModel::kDifference), QStringLiteral("0"));
  EXPECT_EQ(Cell(0, StocktakeModel::kCounted), QStringLiteral("3"));
  // A scan after "*n" counts on from it.
  Scan(Field(), QStringLiteral("P2"));
  EXPECT_EQ(Cell(1, StocktakeModel::kCounted), QStringLiteral("6"));
  EXPECT_EQ(Totals(), "共 2 行    已盘 2 行    有差异 2 行    盘盈合计 1    盘亏合计 7");
  EXPECT_TRUE(Field()->hasFocus());
  EXPECT_TRUE(Field()->text().isEmpty());
  EXPECT_EQ(page->scanField()->Beeps(), 0);
  EXPECT_TRUE(dialogs.messages.empty()) << "no message box while scanning";

  // Saved after the pause, as typed counts are: another login finds them.
  QTest::qWait(StocktakePage::kSaveDelayMs + 300);
  EXPECT_EQ(Counted(), (QStringList{"3", "6"}));
  Open();
  EXPECT_EQ(Cell(0, StocktakeModel::kCounted), QStringLiteral("3"));
}

TEST_F(ScanStocktakeTest, RefusalsChangeNothingAndKeepTheFocus) {
  // No count open: the status line says so.
  Scan(Field(), kCodeP1);
  EXPECT_EQ(Status(), QStringLiteral("没有未完成的盘点,请先新建盘点再扫码."));
  EXPECT_EQ(page->scanField()->Beeps(), 1);

  Start();
  Field()->setFocus();
  Scan(Field(), kCodeP1);
  struct Case {
    const char* what;
    QString scanned, status;
  };
  const Case cases[] = {
      {"unknown code", kUnknown, QStringLiteral("未知条码: ") + kUnknown},
      {"product not on the count", kCodeX9, QStringLiteral("该产品不在本次盘点中: ") + kCodeX9},
      // A scanner emptying itself into the field: the status line quotes 40 characters.
      {"a 500-character scan", QString(500, QLatin1Char('7')),
       QStringLiteral("未知条码: ") + QString(39, QLatin1Char('7')) + QChar(0x2026)},
      {"count not a whole number", QStringLiteral("*-1"), QStringLiteral("实盘数量必须是不小于 0 的整数.")},
  };
  int beeps = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scan(Field(), c.scanned);
    EXPECT_EQ(Status(), c.status);
    EXPECT_EQ(page->scanField()->Beeps(), ++beeps);
    EXPECT_EQ(Cell(0, StocktakeModel::kCounted), QStringLiteral("1"));
    EXPECT_EQ(Totals(), "共 2 行    已盘 1 行    有差异 1 行    盘盈合计 0    盘亏合计 9");
    EXPECT_TRUE(Field()->hasFocus());
    EXPECT_TRUE(Field()->text().isEmpty());
  }
  // "*0" is a count: none found.
  Scan(Field(), QStringLiteral("*0"));
  EXPECT_EQ(Cell(0, StocktakeModel::kCounted), QStringLiteral("0"));
  EXPECT_EQ(page->scanField()->Beeps(), beeps);
  EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
}  // namespace jxc::test
