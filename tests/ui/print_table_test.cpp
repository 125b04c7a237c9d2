// PrintTable with the real widgets: refusals through the dialogs seam, the
// modeless preview "打印预览", the hidden PrintWindow's lifetime, export to PDF
// from the preview, and the result list as the source.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

#include "print/print_table.h"
#include "print/print_window.h"
#include "print/result_list_source.h"
#include "support/scripted_dialogs.h"
#include "ui/common/result_list.h"

namespace jxc {
namespace {

// Ten columns. The issue sheet's column list leaves 剩余库存 unprinted.
const QStringList kTitles{"序号", "商品编号", "商品名称", "品牌",     "型号",
                          "单位", "出库数量", "备注",     "指定项目", "剩余库存"};

// n rows numbered 1 to n with item numbers P1 to Pn. n = 0 gives an empty source, which PrintTable
// refuses silently.
MemoryTableSource OutList(int n) {
  MemoryTableSource src(kTitles, {});
  for (int i = 1; i <= n; ++i) {
    src.AppendRow(
        {QString::number(i), QStringLiteral("P%1").arg(i), "螺丝刀", "世达", "M6", "把", "2", "", "工程A", "5"});
  }
  return src;
}

// Request laid out as an issue sheet: 8 rows a page, 8 columns with 8 widths, and four-item
// styles. The title and header are split into lines by CRLF, and the footer pushes the signature
// label right with 77 spaces. The two refusal cases below each break one of these counts. This
// request gives an A4 portrait layout with margins of 8, 8, 8 and 10 mm, as
// PreviewIsModelessAndTheWindowLivesUntilItCloses checks.
PrintRequest IssueSheet(const TableSource& list) {
  PrintRequest r;
  r.sourceList = &list;
  r.title = QStringLiteral("北京澜岳科技发展有限责任公司\r\n2024年3月5日14时7分9秒库房出库明细");
  r.pageHeader = QStringLiteral("\r\n2024年3月5日14时7分9秒");
  r.pageFooter = QStringLiteral("\r\n") + QString(77, QChar(u' ')) + QStringLiteral("领用人签字:");
  r.rowsPerPage = 8;
  r.columns = {1, 2, 3, 4, 5, 6, 7, 8};
  r.columnWidths = {26, 27, 27, 27, 12, 12, 19, 27};
  r.titleStyle = PrintStyle{"10", "1", "宋体", "8"};
  r.pageHeaderStyle = PrintStyle{"10", "0", "宋体", "8"};
  r.pageFooterStyle = PrintStyle{"17", "0", "宋体", "8"};
  r.rowStyle = PrintStyle{"5", "0", "宋体", "6"};
  r.columnTitleStyle = PrintStyle{"7", "1", "宋体", "7"};
  r.footerMode = 0;
  r.pageNumbers = false;
  r.subtotalFontSize = 8;
  r.landscape = false;
  r.paper = 2;
  r.serialColumn = true;
  return r;
}

// Fixture whose ScriptedDialogs record messages, previews and save dialogs instead of showing
// them.
class PrintTableUi : public ::testing::Test {
 protected:
  // PrintWindows are found among top-level widgets, since PrintTable keeps no handle to the hidden
  // window it creates.
  static QList<PrintWindow*> PrintWindows() {
    QList<PrintWindow*> out;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* p = qobject_cast<PrintWindow*>(w)) out << p;
    }
    return out;
  }
  static void Flush() {
    // Deferred deletes are sent explicitly: processEvents alone does not deliver deleteLater's
    // DeferredDelete outside an event loop, so closed windows would linger.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    // Windows left by a failing test are deleted, so counts in the next test start at zero.
    for (PrintWindow* w : PrintWindows()) delete w;
  }
  test::ScriptedDialogs dialogs_;
};

// Two bad requests: a row style of five items, and one more width than columns. Each shows its own
// text, title and icon with an OK button, opens no preview and leaves no window. The wait cursor
// is restored even on refusal.
TEST_F(PrintTableUi, RefusalsShowTheirMessageAndLeaveNoWindow) {
  const MemoryTableSource list = OutList(3);
  PrintRequest fiveItemRowStyle = IssueSheet(list);
  fiveItemRowStyle.rowStyle->append("x");
  PrintRequest widthMismatch = IssueSheet(list);
  widthMismatch.columnWidths.append(20);
  const struct {
    PrintRequest request;
    QString text, title;
    MsgIcon icon;
  } cases[] = {
      {fiveItemRowStyle, "列表数组设置错误，该数组不能大于4", "系统提示", MsgIcon::Stop},
      {widthMismatch, "列宽数组与列号数组数量不一样请重新设置", "列宽数组设置错误", MsgIcon::Question},
  };
  for (const auto& c : cases) {
    dialogs_.ClearShown();
    EXPECT_FALSE(PrintTable(c.request));
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.LastMessage().text, c.text);
    EXPECT_EQ(dialogs_.LastMessage().title, c.title);
    EXPECT_EQ(dialogs_.LastMessage().icon, c.icon);
    EXPECT_EQ(dialogs_.LastMessage().buttons, MsgButtons::Ok);
    EXPECT_TRUE(dialogs_.previews.empty());
    Flush();
    EXPECT_TRUE(PrintWindows().isEmpty());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  }
}

// An empty list returns false with no message, no preview and no window.
TEST_F(PrintTableUi, EmptyListPrintsNothingAndSaysNothing) {
  const MemoryTableSource list = OutList(0);
  EXPECT_FALSE(PrintTable(IssueSheet(list)));
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_TRUE(dialogs_.previews.empty());
  Flush();
  EXPECT_TRUE(PrintWindows().isEmpty());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(PrintTableUi, PreviewIsModelessAndTheWindowLivesUntilItCloses) {
  const MemoryTableSource list = OutList(10);
  ASSERT_TRUE(PrintTable(IssueSheet(list)));
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  ASSERT_EQ(dialogs_.previews.size(), 1u);
  QPointer<QDialog> preview = dialogs_.previews.front();
  EXPECT_EQ(preview->windowTitle(), "打印预览");
  EXPECT_FALSE(preview->isModal());
  ASSERT_EQ(PrintWindows().size(), 1);
  QPointer<PrintWindow> window = PrintWindows().front();
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), "打印");
  // The table holds 3 head rows, the 10 lines and 2 more rows. The same 2 appear for 3 and 12
  // lines in TwoPreviewsAtOnceCloseIndependently.
  EXPECT_EQ(window->Table().RowCount(), 3 + 10 + 2);
  EXPECT_EQ(window->Table().HeadRows(), 3);

  // The printer carries the sheet's paper, orientation and margins.
  const QPageLayout layout = window->Printer().pageLayout();
  EXPECT_EQ(layout.pageSize().id(), QPageSize::A4);
  EXPECT_EQ(layout.orientation(), QPageLayout::Portrait);
  const QMarginsF m = layout.margins(QPageLayout::Millimeter);
  EXPECT_NEAR(m.left(), 8, 0.01);
  EXPECT_NEAR(m.top(), 8, 0.01);
  EXPECT_NEAR(m.right(), 8, 0.01);
  EXPECT_NEAR(m.bottom(), 10, 0.01);

  // The preview paints the two pages of the sheet.
  auto* widget = preview->findChild<QPrintPreviewWidget*>();
  ASSERT_NE(widget, nullptr);
  // Painting is forced so pageCount reflects the layout: 10 lines at 8 a page make 2 pages.
  widget->updatePreview();
  EXPECT_EQ(widget->pageCount(), 2);

  // Still alive while the preview is open, gone after it closed.
  Flush();
  EXPECT_FALSE(window.isNull());
  // The hidden window's lifetime follows the preview: it survives a flush while the preview is
  // open and is gone once the preview is rejected and deferred deletes run.
  preview->reject();
  Flush();
  EXPECT_TRUE(window.isNull());
  EXPECT_TRUE(preview.isNull());
}

// Shown as the client shows it, the preview lays the sheet out into its pages
// once, whatever showing, sizing and fitting it to the window take.
TEST_F(PrintTableUi, ShownPreviewBuildsItsPagesOnce) {
  const MemoryTableSource list = OutList(10);
  int builds = 0;
  // The hook counts each paintRequested from the preview and shows it as the client does. Five
  // flushes of showing and resizing must still cause just one build.
  dialogs_.onPreview = [&builds](QDialog* preview) {
    QObject::connect(qobject_cast<QPrintPreviewDialog*>(preview), &QPrintPreviewDialog::paintRequested,
                     [&builds] { ++builds; });
    preview->show();
  };
  ASSERT_TRUE(PrintTable(IssueSheet(list)));
  ASSERT_EQ(dialogs_.previews.size(), 1u);
  QPointer<QDialog> preview = dialogs_.previews.front();
  for (int i = 0; i < 5; ++i) Flush();
  EXPECT_EQ(builds, 1);
  auto* widget = preview->findChild<QPrintPreviewWidget*>();
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->pageCount(), 2);
  preview->reject();
  Flush();
  EXPECT_TRUE(preview.isNull());
}

// The preview opens readable: over most of the screen, centred on it, the
// page as wide as the window (the dialog's "等宽" shown as chosen).
TEST_F(PrintTableUi, PreviewOpensFitToWidthOverMostOfTheScreen) {
  const MemoryTableSource list = OutList(10);
  dialogs_.onPreview = [](QDialog* preview) { preview->show(); };
  ASSERT_TRUE(PrintTable(IssueSheet(list)));
  ASSERT_EQ(dialogs_.previews.size(), 1u);
  QPointer<QDialog> preview = dialogs_.previews.front();
  Flush();
  const QRect available = preview->screen()->availableGeometry();
  ASSERT_GT(available.width(), 0);
  const QRect shown = preview->geometry();
  EXPECT_TRUE(available.contains(shown)) << shown.width() << "x" << shown.height();
  // 0.9 of the available width and height, centred to within 2 pixels.
  EXPECT_NEAR(shown.width(), available.width() * 0.9, 2);
  EXPECT_NEAR(shown.height(), available.height() * 0.9, 2);
  EXPECT_NEAR(shown.center().x(), available.center().x(), 2);
  EXPECT_NEAR(shown.center().y(), available.center().y(), 2);

  auto* widget = preview->findChild<QPrintPreviewWidget*>();
  ASSERT_NE(widget, nullptr);
  // Fit-to-width is both the widget's zoom mode and the checked state of the toolbar's 等宽 action,
  // so the two agree.
  EXPECT_EQ(widget->zoomMode(), QPrintPreviewWidget::FitToWidth);
  QAction* fitWidth = nullptr;
  for (QAction* a : preview->findChildren<QAction*>()) {
    if (a->text() == "等宽") fitWidth = a;
  }
  ASSERT_NE(fitWidth, nullptr);
  EXPECT_TRUE(fitWidth->isChecked());
  EXPECT_EQ(preview->windowTitle(), "打印预览");
  EXPECT_EQ(preview->objectName(), "打印预览");
  preview->reject();
  Flush();
  EXPECT_TRUE(preview.isNull());
}

TEST_F(PrintTableUi, PreviewExportsPdfAndQuits) {
  QTemporaryDir dir;
  const QString path = dir.filePath("sheet.pdf");
  const MemoryTableSource list = OutList(10);
  ASSERT_TRUE(PrintTable(IssueSheet(list)));
  QPointer<QDialog> preview = dialogs_.previews.front();
  QPointer<PrintWindow> window = PrintWindows().front();

  QStringList texts;
  for (QAction* a : preview->findChildren<QAction*>()) texts << a->text();
  EXPECT_TRUE(texts.contains("打印")) << qPrintable(texts.join(','));
  EXPECT_TRUE(texts.contains("下页")) << qPrintable(texts.join(','));

  auto* pdf = preview->findChild<QAction*>("导出PDF");
  ASSERT_NE(pdf, nullptr);
  // With no save answer queued, the save dialog is cancelled and no file is written. The next
  // trigger writes to the queued path. pdfinfo then reports 2 pages, and both save dialogs are
  // recorded.
  pdf->trigger();  // cancelled: nothing written
  EXPECT_FALSE(QFile::exists(path));
  dialogs_.saveAnswers.push_back(path);
  pdf->trigger();
  ASSERT_TRUE(QFile::exists(path));
  QProcess info;
  info.start("pdfinfo", {path});
  ASSERT_TRUE(info.waitForFinished(30000));
  EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+2")));
  ASSERT_EQ(dialogs_.saves.size(), 2u);
  EXPECT_TRUE(dialogs_.messages.empty());

  // Writing to a folder that does not exist is reported, not passed over.
  dialogs_.saveAnswers.push_back(dir.filePath("no/such/dir/x.pdf"));
  // A path under a missing folder ends in one message with the Stop icon.
  pdf->trigger();
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.LastMessage().icon, MsgIcon::Stop);

  auto* quit = preview->findChild<QAction*>("退出");
  ASSERT_NE(quit, nullptr);
  // 退出 closes the preview, and after a flush its PrintWindow is gone too.
  quit->trigger();
  Flush();
  EXPECT_TRUE(window.isNull());
}

TEST_F(PrintTableUi, TwoPreviewsAtOnceCloseIndependently) {
  const MemoryTableSource first = OutList(3);
  const MemoryTableSource second = OutList(12);
  ASSERT_TRUE(PrintTable(IssueSheet(first)));
  ASSERT_TRUE(PrintTable(IssueSheet(second)));
  ASSERT_EQ(dialogs_.previews.size(), 2u);
  ASSERT_EQ(PrintWindows().size(), 2);
  // Each preview owns its own window. Rejecting the first leaves exactly the second, whose table
  // still has its 3 + 12 + 2 rows.
  dialogs_.previews.front()->reject();
  Flush();
  ASSERT_EQ(PrintWindows().size(), 1);
  EXPECT_EQ(PrintWindows().front()->Table().RowCount(), 3 + 12 + 2);
  dialogs_.previews.back()->reject();
  Flush();
  EXPECT_TRUE(PrintWindows().isEmpty());
}

TEST_F(PrintTableUi, ResultListAsSource) {
  ResultList list;
  // 剩余库存 gets width 0. Column 0 is the serial column, and its cells are left empty in every row.
  for (const QString& t : kTitles) list.AddColumn(t, t == "剩余库存" ? 0 : 80);
  list.SetSerialColumn(0);
  for (int i = 1; i <= 9; ++i) {
    list.AppendRow({QString(), QStringLiteral("P%1").arg(i), "扳手", "世达", "12寸", "把", "1", "", "工程B", "3"});
  }
  const ResultListSource source(list);
  // Past the last column the title is empty. Past the last row (row 9 of rows 0–8) the text is
  // empty, not an error.
  EXPECT_EQ(source.RowCount(), 9);
  EXPECT_EQ(source.ColumnTitle(8), "指定项目");
  EXPECT_EQ(source.ColumnTitle(10), "");
  EXPECT_EQ(source.Text(8, 1), "P9");
  EXPECT_EQ(source.Text(9, 1), "");
  EXPECT_EQ(source.ColumnWidth(9), 0);

  ASSERT_TRUE(PrintTable(IssueSheet(source)));
  ASSERT_EQ(PrintWindows().size(), 1);
  const ReportTable& t = PrintWindows().front()->Table();
  EXPECT_EQ(t.CellText(3, 1), "序号");
  EXPECT_EQ(t.CellText(3, 9), "指定项目");
  // The serial cell prints "1" although the source cell was empty: with serialColumn set, the rows
  // are numbered in print.
  EXPECT_EQ(t.CellText(4, 1), "1");
  EXPECT_EQ(t.CellText(4, 2), "P1");
  EXPECT_EQ(t.CellText(4, 9), "工程B");
  EXPECT_EQ(t.CellText(13, 2), "P9");  // after rows 1-7 and the footer: 8, 9
  dialogs_.previews.front()->reject();
  Flush();
}

}  // namespace
}  // namespace jxc
