#pragma once
// PrintWindow: the print engine's hidden helper window. It holds the filled
// table and the printer, owns the modeless preview "打印预览" and destroys
// itself once the preview has closed.
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "print/report_table.h"

class QPrinter;

namespace jxc {

// Papers the preview offers in its box "纸张": choosing one fills the table
// again for it (nullopt keeps the one shown).
struct PaperChoice {
  QStringList names;
  int current = 0;
  std::function<std::optional<ReportTable>(int)> choose;
};

class PrintWindow : public QWidget {
  Q_OBJECT
 public:
  // Width and height of the preview as shares of the screen's available area.
  static constexpr double kPreviewShareOfScreen = 0.9;

  explicit PrintWindow(QWidget* parent = nullptr);
  ~PrintWindow() override;

  // Takes the filled table and applies its paper, orientation and margins to the printer.
  void SetTable(ReportTable table);
  const ReportTable& Table() const { return table_; }
  QPrinter& Printer() { return *printer_; }

  // Opens the modeless preview (titled "打印预览") through the dialogs seam, or
  // raises it when it is already open. It covers kPreviewShareOfScreen of the
  // screen it opens on, centred, its page zoomed to the window's width. The window deletes itself after the
  // preview has closed.
  void OpenPrintPreview(QWidget* previewParent = nullptr);
  // Set before OpenPrintPreview.
  void SetPaperChoice(PaperChoice choice) { paperChoice_ = std::move(choice); }
  // Fills the table again for paper `index` of the choice and repaints the preview.
  void ChoosePaper(int index);
  QPrintPreviewDialog* Preview() const { return preview_; }

  // Writes the table to a PDF file; the number of pages, 0 on failure.
  int ExportPdf(const QString& filePath) const;

 private:
  void PaintPages(QPrinter* printer);
  void ExportPdfFromPreview();
  void AdaptPreviewActions();

  ReportTable table_;
  std::optional<PaperChoice> paperChoice_;
  std::unique_ptr<QPrinter> printer_;
  QPointer<QPrintPreviewDialog> preview_;
};

// What every preview of the program does: its tool buttons get the captions
// operators know ("打印", "上页", "等宽" …), and it opens over
// PrintWindow::kPreviewShareOfScreen of the screen, centred, the page as wide
// as the window (at Qt's default size and whole-page zoom small print could
// not be read).
void TranslatePreviewActions(QPrintPreviewDialog* preview);
void FitPreviewToScreen(QPrintPreviewDialog* preview, QWidget* previewParent);

}  // namespace jxc
