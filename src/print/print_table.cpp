/*
 * Drives one print. A hidden PrintWindow is created and the wait cursor is shown while
 * PreparePrintTable checks and fills the request. A refused request shows its message and deletes
 * the window. Otherwise the table moves into the window, which opens its preview and later deletes
 * itself.
 */
#include "print/print_table.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>

#include "print/print_window.h"
#include "print/table_filler.h"
#include "ui/common/dialogs.h"

namespace jxc {

namespace {

// The wait cursor for the time of the fill; Qt keeps an override cursor until
// it is restored, so every way out restores it.
class WaitCursor {
 public:
  WaitCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
  ~WaitCursor() { Restore(); }
  void Restore() {
    if (active_) QGuiApplication::restoreOverrideCursor();
    active_ = false;
  }

 private:
  bool active_ = true;
};

}  // namespace

bool PrintTable(const PrintRequest& request) { return PrintTable(request, PaperChoice{}); }

bool PrintTable(const PrintRequest& request, PaperChoice choice) {
  auto* window = new PrintWindow();
  if (!choice.names.isEmpty()) window->SetPaperChoice(std::move(choice));
  WaitCursor wait;
  // Lets the wait cursor appear before the fill keeps the event loop busy.
  QCoreApplication::processEvents();

  PreparedPrint prepared = PreparePrintTable(request);
  if (prepared.outcome != PrintOutcome::Ready) {
    // Restores the cursor before the message box opens.
    wait.Restore();
    if (prepared.message) {
      const PrintMessage& m = *prepared.message;
      dialogs().Message(QApplication::activeWindow(), m.text, m.title,
                        m.icon == PrintMessage::Icon::Question ? MsgIcon::Question : MsgIcon::Stop, MsgButtons::Ok);
    }
    delete window;
    return false;
  }
  window->SetTable(std::move(prepared.table));
  window->OpenPrintPreview(QApplication::activeWindow());
  return true;
}

}  // namespace jxc
