// Qt's own texts in Chinese once the client loaded Qt's translation: the
// standard buttons of a message box, the file dialog, and the print preview,
// whose tool buttons still carry the client's own captions.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>

#include "print/print_table.h"
#include "print/table_source.h"
#include "support/scripted_dialogs.h"
#include "ui/common/qt_translation.h"

namespace jxc::test {
namespace {

// The helper returns false when Qt's Chinese translation file cannot be loaded, which ends the
// test with that reason.
TEST(QtChineseTest, StandardButtonsAndDialogsSpeakChinese) {
  ASSERT_TRUE(InstallChineseQtTranslation()) << "qtbase_zh_CN.qm is not installed";

  QMessageBox box(QMessageBox::Question, QStringLiteral("信息："), QStringLiteral("是否关闭程序?"),
                  QMessageBox::Yes | QMessageBox::No);
  // startsWith lets the check pass even when the translated text has more after the word.
  EXPECT_TRUE(box.button(QMessageBox::Yes)->text().startsWith(QStringLiteral("是")))
      << box.button(QMessageBox::Yes)->text().toStdString();
  EXPECT_TRUE(box.button(QMessageBox::No)->text().startsWith(QStringLiteral("否")));
  QMessageBox ok(QMessageBox::Information, QString(), QStringLiteral("出库成功"), QMessageBox::Ok);
  EXPECT_TRUE(ok.button(QMessageBox::Ok)->text().startsWith(QStringLiteral("确定")));

  // The save dialog of "导出" (Qt's own, as on this desktop).
  QFileDialog save(nullptr, QStringLiteral("导出"));
  // Qt's own dialog is forced so that its widgets exist as children and the button box can be
  // found; a native dialog has no such children.
  save.setOption(QFileDialog::DontUseNativeDialog);
  save.setAcceptMode(QFileDialog::AcceptSave);
  const auto* buttons = save.findChild<QDialogButtonBox*>();
  ASSERT_NE(buttons, nullptr);
  QString accept;
  // The accept button is found by its role instead of its position, and its text only has to
  // contain 保存.
  for (QAbstractButton* b : buttons->buttons())
    if (buttons->buttonRole(b) == QDialogButtonBox::AcceptRole) accept = b->text();
  EXPECT_TRUE(accept.contains(QStringLiteral("保存"))) << accept.toStdString();

  // The print preview's own tool buttons are translated too.
  QPrinter printer;
  QPrintPreviewDialog preview(&printer);
  bool chinesePrint = false;
  // Any action in the preview whose text is exactly 打印 counts.
  for (QAction* a : preview.findChildren<QAction*>())
    if (a->text() == QStringLiteral("打印")) chinesePrint = true;
  EXPECT_TRUE(chinesePrint);
}

// The preview made by PrintTable is collected in dialogs.previews, so its actions can be inspected
// after PrintTable returns.
TEST(QtChineseTest, ThePreviewKeepsTheClientsOwnCaptions) {
  ASSERT_TRUE(InstallChineseQtTranslation());
  ScriptedDialogs dialogs;
  MemoryTableSource list({"序号", "商品编号", "商品名称"}, {});
  list.AppendRow({"1", "P1", "螺丝刀"});
  PrintRequest r;
  r.sourceList = &list;
  r.title = QStringLiteral("库房出库明细");
  r.pageHeader = QStringLiteral("\r\n2024年3月5日");
  r.pageFooter = QStringLiteral("\r\n领用人签字:");
  r.rowsPerPage = 8;
  r.columns = {1, 2};
  r.columnWidths = {30, 30};
  r.titleStyle = PrintStyle{"10", "1", "宋体", "8"};
  r.pageHeaderStyle = PrintStyle{"10", "0", "宋体", "8"};
  r.pageFooterStyle = PrintStyle{"17", "0", "宋体", "8"};
  r.rowStyle = PrintStyle{"5", "0", "宋体", "6"};
  r.columnTitleStyle = PrintStyle{"7", "1", "宋体", "7"};
  r.subtotalFontSize = 8;
  r.paper = 2;
  r.serialColumn = true;
  ASSERT_TRUE(PrintTable(r));
  ASSERT_EQ(dialogs.previews.size(), 1u);
  QDialog* preview = dialogs.previews.front();
  EXPECT_EQ(preview->windowTitle(), "打印预览");
  QStringList shown;
  for (QAction* a : preview->findChildren<QAction*>()) shown << a->text();
  // Each of the client's captions must be present among the preview's actions, even though Qt's
  // translation is installed.
  for (const char* caption : {"上页", "下页", "首页", "末页", "放大", "缩小", "导出PDF", "退出"})
    EXPECT_TRUE(shown.contains(QString::fromUtf8(caption))) << caption;
  // Rejecting the preview and then handling the deferred deletes destroys whatever the closing
  // scheduled with deleteLater before the test ends.
  preview->reject();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

}  // namespace
}  // namespace jxc::test
