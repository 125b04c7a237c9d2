// 采购入库 by keyboard: Enter in the name looks it up, Enter in the quantity
// adds the line, the focus goes where the next key is typed; the booking is
// told in the status line.
#include <QLabel>
#include <QTest>
#include <QTextDocument>

#include "stockin_fixture.h"
#include "ui/common/scan_field.h"

namespace jxc::test {
namespace {

class StockInKeyboardTest : public StockInFixture {};

TEST_F(StockInKeyboardTest, EnterLooksUpAndAddsAndTheBookingNamesItsDocument) {
  SeedStock(QStringLiteral("A1"), QStringLiteral("螺丝"), QStringLiteral("世达"), QStringLiteral("M6"),
            QStringLiteral("个"), 5, QStringLiteral("北京"));
  QLineEdit* name = Field("编辑框_入库_产品名称");
  QLineEdit* quantity = Field("编辑框_入库_入库数量");
  name->setText(QStringLiteral("螺丝"));
  PickRow(0);
  QTest::keyClick(name, Qt::Key_Return);
  EXPECT_EQ(dialogs.modalShown.size(), 1u);
  EXPECT_EQ(page->focusWidget(), quantity) << "the quantity is typed next";
  QTest::keyClicks(quantity, QStringLiteral("3"));
  QTest::keyClick(quantity, Qt::Key_Return);
  ASSERT_EQ(page->Lines().size(), 1u);
  EXPECT_EQ(page->Lines()[0].quantity, 3);
  EXPECT_EQ(page->focusWidget(), name);

  Click("按钮_确定入库");
  const QStringList numbers = ws.Column(QStringLiteral("SELECT doc_no FROM danju WHERE kind = 'RK'"));
  ASSERT_EQ(numbers.size(), 1);
  QTextDocument shown;
  shown.setHtml(page->scanField()->StatusLine()->text());
  EXPECT_EQ(shown.toPlainText(), QStringLiteral("入库单 %1 已记账 查看").arg(numbers[0]));
  EXPECT_EQ(dialogs.LastMessage().text, QStringLiteral("入库成功!"));
}

}  // namespace
}  // namespace jxc::test
