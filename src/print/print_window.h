#pragma once
// PrintWindow: the print engine's hidden helper window. It holds the filled
// table and the printer, owns the modeless preview "打印预览" and destroys
// itself once the preview has closed.
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QWidget>
#include <memory>

#include "print/report_table.h"

class QPrinter;

namespace jxc {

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
  QPrintPreviewDialog* Preview() const { return preview_; }

  // Writes the table to a PDF file; the number of pages, 0 on failure.
  int ExportPdf(const QString& filePath) const;

 private:
  void PaintPages(QPrinter* printer);
  void ExportPdfFromPreview();
  void AdaptPreviewActions();
  void FitPreviewToScreen(QWidget* previewParent);

  ReportTable table_;
  std::unique_ptr<QPrinter> printer_;
  QPointer<QPrintPreviewDialog> preview_;
};

}  // namespace jxc
