// The issue sheet as printed: "第 n 页 共 m 页" at the foot of every page of
// the exported PDF, m the page count of that print, and the printer (the
// preview) given the same pages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "print/print_table.h"
#include "print/print_window.h"
#include "print/table_filler.h"
#include "print/table_renderer.h"
#include "support/scripted_dialogs.h"
#include "ui/stockout/issue_sheet.h"

namespace jxc {
namespace {

const QString kTime = QStringLiteral("2024年3月5日14时7分9秒");

MemoryTableSource OutList(int n) {
  MemoryTableSource src(
      {"序号", "商品编号", "商品名称", "品牌", "型号", "单位", "出库数量", "备注", "指定项目", "剩余库存"}, {});
  for (int i = 1; i <= n; ++i) {
    src.AppendRow(
        {QString::number(i), QStringLiteral("P%1").arg(i), "网线", "普天", "CAT6", "箱", "1", "", "工程A", "9"});
  }
  return src;
}

QString Run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(60000)) return QString();
  return QString::fromUtf8(p.readAllStandardOutput());
}

int PdfPages(const QString& path) {
  const auto m = QRegularExpression("Pages:\\s+(\\d+)").match(Run("pdfinfo", {path}));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The lines of one page as laid out, blank lines left out.
QStringList PageLines(const QString& path, int page) {
  const QString n = QString::number(page);
  QStringList lines;
  for (const QString& line : Run("pdftotext", {"-layout", "-f", n, "-l", n, path, "-"}).split('\n')) {
    if (!line.trimmed().isEmpty() && line.trimmed() != "\f") lines << line.trimmed();
  }
  return lines;
}

class IssueSheetPrint : public ::testing::Test {
 protected:
  static void Flush() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
  QTemporaryDir dir_;
  test::ScriptedDialogs dialogs_;
};

TEST_F(IssueSheetPrint, EveryPageEndsWithItsNumberAndTheCount) {
  const struct { int lines, pages; } cases[] = {{1, 1}, {7, 1}, {8, 2}, {15, 3}};
  for (const auto& c : cases) {
    const MemoryTableSource list = OutList(c.lines);
    const PreparedPrint prepared = PreparePrintTable(IssueSheetRequest(list, kTime));
    ASSERT_EQ(prepared.outcome, PrintOutcome::Ready);
    const QString path = dir_.filePath(QStringLiteral("sheet%1.pdf").arg(c.lines));
    ASSERT_EQ(RenderTableToPdf(prepared.table, path), c.pages) << c.lines;
    ASSERT_EQ(PdfPages(path), c.pages) << c.lines;
    for (int n = 1; n <= c.pages; ++n) {
      const QStringList lines = PageLines(path, n);
      ASSERT_FALSE(lines.isEmpty());
      const QString wanted = QStringLiteral("第 %1 页 共 %2 页").arg(n).arg(c.pages);
      // Below the signature line, the last text of the page, once.
      EXPECT_EQ(lines.last(), wanted) << c.lines << " lines, page " << n;
      EXPECT_EQ(lines.filter(QStringLiteral("共")).size(), 1) << qPrintable(lines.join('\n'));
      EXPECT_TRUE(lines.filter(QStringLiteral("领用人签字:")).size() == 1);
    }
  }
}

// The printer paints the sheet through the preview: the same number of pages
// as the exported PDF, which the preview's "导出PDF" writes.
TEST_F(IssueSheetPrint, PrinterAndExportGetTheSamePages) {
  const MemoryTableSource list = OutList(20);
  ASSERT_TRUE(PrintTable(IssueSheetRequest(list, kTime)));
  ASSERT_EQ(dialogs_.previews.size(), 1u);
  QPointer<QDialog> preview = dialogs_.previews.front();
  auto* widget = preview->findChild<QPrintPreviewWidget*>();
  ASSERT_NE(widget, nullptr);
  widget->updatePreview();
  EXPECT_EQ(widget->pageCount(), 3);

  const QString path = dir_.filePath("export.pdf");
  dialogs_.saveAnswers.push_back(path);
  auto* pdf = preview->findChild<QAction*>("导出PDF");
  ASSERT_NE(pdf, nullptr);
  pdf->trigger();
  ASSERT_EQ(PdfPages(path), 3);
  EXPECT_EQ(PageLines(path, 3).last(), QStringLiteral("第 3 页 共 3 页"));

  // The print dialog's "print to file": the printer writes the PDF, and its
  // text is the printed text too (页 and 网, not the radicals ⻚ and ⽹).
  auto* dialog = qobject_cast<QPrintPreviewDialog*>(preview.data());
  ASSERT_NE(dialog, nullptr);
  const QString printed = dir_.filePath("printed.pdf");
  dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
  dialog->printer()->setOutputFileName(printed);
  widget->print();
  ASSERT_EQ(PdfPages(printed), 3);
  const QStringList page3 = PageLines(printed, 3);
  EXPECT_EQ(page3.last(), QStringLiteral("第 3 页 共 3 页"));
  EXPECT_TRUE(page3.join('\n').contains(QStringLiteral("网线"))) << qPrintable(page3.join('\n'));
  preview->reject();
  Flush();
  EXPECT_TRUE(preview.isNull());
}

// The papers of the sheet: the 8-line form (7 rows and the signature) on A4
// and on the 241 × 140 mm continuous paper, as many rows as fit on plain A4;
// every page names the storeroom, the operator and the sum of the quantities.
TEST_F(IssueSheetPrint, EachPaperTakesItsRowsAndNamesWhereWhoAndHowMuch) {
  const int a4Rows = IssueSheetLinesPerPage(IssuePaper::A4);
  EXPECT_GT(a4Rows, 30);  // a page of A4 holds far more than the form's 7
  const struct {
    IssuePaper paper;
    QSizeF pageMm;
    int rowsPerPage;
  } cases[] = {
      {IssuePaper::Form8Lines, {210, 297}, 7},
      {IssuePaper::Continuous241x140, {241, 140}, 7},
      {IssuePaper::A4, {210, 297}, a4Rows},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(IssuePaperKey(c.paper).toStdString());
    EXPECT_EQ(IssuePaperFromKey(IssuePaperKey(c.paper)), c.paper);
    const int lines = 2 * c.rowsPerPage + 1;  // three pages, the last with one row
    const MemoryTableSource list = OutList(lines);
    IssueSheetInfo info;
    info.place = QStringLiteral("北京");
    info.operatorName = QStringLiteral("wangfang");
    info.paper = c.paper;
    const PreparedPrint prepared = PreparePrintTable(IssueSheetRequest(list, kTime, "CK20240305-0007", info));
    ASSERT_EQ(prepared.outcome, PrintOutcome::Ready);
    const QString path = dir_.filePath(IssuePaperKey(c.paper) + QStringLiteral(".pdf"));
    ASSERT_EQ(RenderTableToPdf(prepared.table, path), 3);
    const auto size = QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+) pts").match(jxc::Run("pdfinfo", {path}));
    ASSERT_TRUE(size.hasMatch());
    EXPECT_NEAR(size.captured(1).toDouble() * 25.4 / 72, c.pageMm.width(), 0.5);
    EXPECT_NEAR(size.captured(2).toDouble() * 25.4 / 72, c.pageMm.height(), 0.5);
    const QRegularExpression product(QStringLiteral("\\bP\\d+\\b"));
    for (int n = 1; n <= 3; ++n) {
      const QStringList page = PageLines(path, n);
      SCOPED_TRACE(page.join('\n').toStdString());
      EXPECT_EQ(page.filter(product).size(), n < 3 ? c.rowsPerPage : 1);
      EXPECT_EQ(page.filter(QStringLiteral("领用人签字:")).size(), 1);
      const QStringList who = page.filter(QStringLiteral("合计数量"));
      ASSERT_EQ(who.size(), 1);
      EXPECT_EQ(who[0].simplified(), QStringLiteral("库房: 北京 经办人: wangfang 合计数量: %1").arg(lines));
      EXPECT_EQ(page.last(), QStringLiteral("第 %1 页 共 3 页").arg(n));
    }
  }
  EXPECT_EQ(IssuePaperFromKey(QStringLiteral("letter")), std::nullopt);
}

}  // namespace
}  // namespace jxc
