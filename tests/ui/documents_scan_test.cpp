// 单据查询 with a scanner: the issue sheet's number scanned into the number
// field (the code and Enter) opens that document, whatever the other filters.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "ledger/workspace.h"
#include "support/scripted_dialogs.h"
#include "support/test_workspace.h"
#include "ui/common/main_context.h"
#include "ui/common/result_list.h"
#include "ui/documents/documents_page.h"

namespace jxc::test {
namespace {

IssueLine Out(const char* num, qint64 quantity, qint64 stockBefore) {
  IssueLine l;
  l.num = QString::fromUtf8(num);
  l.name = QStringLiteral("螺丝刀");
  l.quantity = quantity;
  l.stockBefore = stockBefore;
  l.place = QStringLiteral("北京");
  l.project = QStringLiteral("国贸大厦");
  return l;
}

TEST(DocumentsScanTest, AScannedNumberOpensItsDocument) {
  TestWorkspace ws;
  ws.CreateEmptyDatabase();
  ws.Exec(
      "INSERT INTO tab_total (num,name,brand,unit,specs,quantity,time,place) VALUES "
      "('P1','螺丝刀','世达','M','把',25,'2024-01-02 08:00:00','北京')");
  std::unique_ptr<Workspace> workspace = ws.SignIn(5, QStringLiteral("北京"), QStringLiteral("bj"));
  const auto stamp = [](int day) {
    return BookingClock::StampFor(QDateTime(QDate(2024, 3, day), QTime(14, 7, 9)), false);
  };
  const QString first = workspace->BookIssue({Out("P1", 5, 25)}, stamp(5)).documentNumber;
  const QString second = workspace->BookIssue({Out("P1", 2, 20)}, stamp(7)).documentNumber;
  ASSERT_FALSE(first.isEmpty());
  ASSERT_FALSE(second.isEmpty());

  MainContext ctx{*workspace, nullptr};
  DocumentsPage page(ctx);
  ScriptedDialogs dialogs;
  QString opened;
  dialogs.modalScripts.push_back([&](QDialog* d) {
    opened = d->findChild<QLabel*>(QStringLiteral("标签_单据抬头"))->text();
    return int(QDialog::Rejected);
  });
  auto* number = page.findChild<QLineEdit*>(QStringLiteral("编辑框_单据单号"));
  ASSERT_NE(number, nullptr);
  // A date filter that leaves the document out does not stop a scanned number.
  if (auto* byDate = page.findChild<QCheckBox*>(QStringLiteral("选择框_按日期查询"))) byDate->setChecked(true);
  QTest::keyClicks(number, first, Qt::NoModifier, 1);
  QTest::keyClick(number, Qt::Key_Return);

  EXPECT_EQ(dialogs.modalShown, std::vector<QString>{QStringLiteral("单据明细")});
  EXPECT_TRUE(opened.contains(first)) << opened.toStdString();
  EXPECT_EQ(page.List()->SelectedRow(), 0);
  EXPECT_EQ(page.List()->Cell(0, 0), first);

  // Part of a number lists what contains it: nothing opens.
  number->setText(QStringLiteral("CK2024"));
  QTest::keyClick(number, Qt::Key_Return);
  EXPECT_EQ(dialogs.modalShown.size(), 1u);
}

}  // namespace
}  // namespace jxc::test
