#include "print/print_window.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QHash>
#include <QPaintEngine>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QToolBar>

#include "print/table_renderer.h"
#include "ui/common/dialogs.h"

namespace jxc {

PrintWindow::PrintWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
  setObjectName(QStringLiteral("PrintWindow"));
  setWindowTitle(QStringLiteral("打印"));
  setGeometry(50, 50, 39, 38);
  hide();
}

PrintWindow::~PrintWindow() {
  if (preview_) {
    preview_->disconnect(this);
    delete preview_.data();
  }
}

void PrintWindow::SetTable(ReportTable table) {
  table_ = std::move(table);
  ApplyPageLayout(table_.GetPrintSettings(), *printer_);
}

void PrintWindow::OpenPrintPreview(QWidget* previewParent) {
  if (preview_) {
    preview_->raise();
    preview_->activateWindow();
    return;
  }
  preview_ = new QPrintPreviewDialog(printer_.get(), previewParent);
  preview_->setObjectName(QStringLiteral("打印预览"));
  preview_->setWindowTitle(QStringLiteral("打印预览"));
  preview_->setModal(false);
  connect(preview_, &QPrintPreviewDialog::paintRequested, this, &PrintWindow::PaintPages);
  // The helper window lives exactly as long as its preview.
  connect(preview_, &QDialog::finished, this, &QObject::deleteLater);
  connect(preview_, &QObject::destroyed, this, &QObject::deleteLater);
  AdaptPreviewActions();
  FitPreviewToScreen(preview_, previewParent);
  dialogs().ShowPreview(preview_);
}

void PrintWindow::ChoosePaper(int index) {
  if (!paperChoice_ || !paperChoice_->choose) return;
  std::optional<ReportTable> table = paperChoice_->choose(index);
  if (!table) return;
  paperChoice_->current = index;
  SetTable(std::move(*table));
  if (preview_) {
    if (auto* widget = preview_->findChild<QPrintPreviewWidget*>()) widget->updatePreview();
  }
}

int PrintWindow::ExportPdf(const QString& filePath) const { return RenderTableToPdf(table_, filePath); }

void PrintWindow::PaintPages(QPrinter* printer) {
  // The print dialog's "print to file" writes a PDF through Qt's writer: its
  // text layer needs the same repair as the exported one. The preview paints
  // through its own engine and writes no file.
  const bool toPdfFile = printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty() &&
                         printer->paintEngine() && printer->paintEngine()->type() == QPaintEngine::Pdf;
  DrawnText drawn;
  const int pages = RenderTable(table_, *printer, toPdfFile ? &drawn : nullptr);
  if (toPdfFile && pages > 0) RepairPdfTextLayer(printer->outputFileName(), drawn);
}

void PrintWindow::ExportPdfFromPreview() {
  const QString path = dialogs().SaveFile(preview_, QStringLiteral("导出PDF"), QStringLiteral("PDF文件|*.pdf"),
                                          QStringLiteral("pdf"), QString());
  if (path.isEmpty()) return;
  if (ExportPdf(path) == 0) {
    dialogs().Message(preview_, QStringLiteral("无法写入文件：") + path, QStringLiteral("失败"), MsgIcon::Stop);
  }
}

// The preview opens over most of the screen it appears on, centred, with the
// page as wide as the window: at Qt's default size and whole-page zoom the
// sheet's 3 mm text was too small to read.
void FitPreviewToScreen(QPrintPreviewDialog* preview_, QWidget* previewParent) {
  QScreen* screen = previewParent ? previewParent->screen() : nullptr;
  if (!screen) screen = QGuiApplication::screenAt(QCursor::pos());
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (screen) {
    const QRect available = screen->availableGeometry();
    QRect geometry(0, 0, qRound(available.width() * PrintWindow::kPreviewShareOfScreen),
                   qRound(available.height() * PrintWindow::kPreviewShareOfScreen));
    geometry.moveCenter(available.center());
    preview_->setGeometry(geometry);
  }
  // Through the dialog's own "等宽" action, so that its tool button shows the mode.
  for (QAction* a : preview_->findChildren<QAction*>()) {
    if (a->text() == QStringLiteral("等宽") && a->isCheckable()) {
      a->trigger();
      return;
    }
  }
  if (auto* widget = preview_->findChild<QPrintPreviewWidget*>()) {
    widget->setZoomMode(QPrintPreviewWidget::FitToWidth);
  }
}

// Gives the preview's tool buttons the captions operators know and adds
// "导出PDF" and "退出".
void TranslatePreviewActions(QPrintPreviewDialog* preview_) {
  static const QHash<QString, QString> captions{
      {QStringLiteral("Print"), QStringLiteral("打印")},
      {QStringLiteral("Page setup"), QStringLiteral("打印设置")},
      {QStringLiteral("Previous page"), QStringLiteral("上页")},
      {QStringLiteral("Next page"), QStringLiteral("下页")},
      {QStringLiteral("First page"), QStringLiteral("首页")},
      {QStringLiteral("Last page"), QStringLiteral("末页")},
      {QStringLiteral("Zoom in"), QStringLiteral("放大")},
      {QStringLiteral("Zoom out"), QStringLiteral("缩小")},
      {QStringLiteral("Fit width"), QStringLiteral("等宽")},
      {QStringLiteral("Fit page"), QStringLiteral("等高")},
      {QStringLiteral("Portrait"), QStringLiteral("纵向")},
      {QStringLiteral("Landscape"), QStringLiteral("横向")},
      {QStringLiteral("Show single page"), QStringLiteral("单页")},
      {QStringLiteral("Show facing pages"), QStringLiteral("双页")},
      {QStringLiteral("Show overview of all pages"), QStringLiteral("全部页")},
  };
  // The dialog's texts are Qt's own, translated when Qt's Chinese translation
  // is loaded: match them in the language the dialog speaks.
  QHash<QString, QString> byShownText;
  for (auto it = captions.cbegin(); it != captions.cend(); ++it) {
    byShownText.insert(it.key(), it.value());
    byShownText.insert(QCoreApplication::translate("QPrintPreviewDialog", it.key().toUtf8().constData()), it.value());
  }
  const QList<QAction*> actions = preview_->findChildren<QAction*>();
  for (QAction* a : actions) {
    const QString caption = byShownText.value(a->text());
    if (!caption.isEmpty()) {
      a->setText(caption);
      a->setToolTip(caption);
    }
  }
}

void PrintWindow::AdaptPreviewActions() {
  TranslatePreviewActions(preview_);
  QToolBar* bar = preview_->findChild<QToolBar*>();
  auto* pdf = new QAction(QStringLiteral("导出PDF"), preview_);
  pdf->setObjectName(QStringLiteral("导出PDF"));
  connect(pdf, &QAction::triggered, this, &PrintWindow::ExportPdfFromPreview);
  auto* quit = new QAction(QStringLiteral("退出"), preview_);
  quit->setObjectName(QStringLiteral("退出"));
  connect(quit, &QAction::triggered, preview_, &QDialog::reject);
  if (bar && paperChoice_) {
    bar->addSeparator();
    auto* paper = new QComboBox(bar);
    paper->setObjectName(QStringLiteral("纸张"));
    paper->setAccessibleName(QStringLiteral("纸张"));
    paper->setToolTip(QStringLiteral("纸张"));
    paper->addItems(paperChoice_->names);
    paper->setCurrentIndex(paperChoice_->current);
    connect(paper, &QComboBox::activated, this, &PrintWindow::ChoosePaper);
    bar->addWidget(paper);
  }
  if (bar) {
    bar->addSeparator();
    bar->addAction(pdf);
    bar->addAction(quit);
  } else {
    preview_->addAction(pdf);
    preview_->addAction(quit);
  }
}

}  // namespace jxc
