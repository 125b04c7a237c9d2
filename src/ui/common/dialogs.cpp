/*
 * Routes every modal interaction through a replaceable Dialogs object: dialogs() returns the one
 * InstallDialogs set, otherwise a function-local QtDialogs. QtDialogs maps the app's icon, button
 * and filter conventions onto QMessageBox, QInputDialog and QFileDialog, and wraps QProgressDialog
 * behind ProgressSink. The installed pointer is not owned, so that object has to outlive every
 * call made while it is installed.
 */
#include "ui/common/dialogs.h"

#include "ui/common/window_geometry.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QRegularExpressionValidator>

namespace jxc {
namespace {
// Null until InstallDialogs sets it; returned by reference so the same slot is both read and
// written.
Dialogs*& Installed() {
  static Dialogs* d = nullptr;
  return d;
}

QMessageBox::Icon ToQt(MsgIcon icon) {
  switch (icon) {
    case MsgIcon::Information:
      return QMessageBox::Information;
    case MsgIcon::Exclamation:
      return QMessageBox::Warning;
    case MsgIcon::Question:
      return QMessageBox::Question;
    case MsgIcon::Stop:
      return QMessageBox::Critical;
    // None leaves the switch and ends up as NoIcon.
    case MsgIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

// "描述|*.ext|描述2|*.ext2" to Qt's "描述 (*.ext);;描述2 (*.ext2)".
QString ToQtFilter(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList out;
  // Parts are taken in pairs, so an odd trailing description without a pattern is dropped;
  // semicolons in a pattern become spaces, e.g. "图片|*.png;*.jpg" gives "图片 (*.png *.jpg)".
  for (int i = 0; i + 1 < parts.size(); i += 2)
    out << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) +
               QLatin1Char(')');
  return out.join(QStringLiteral(";;"));
}

class QtProgress : public ProgressSink {
 public:
  QtProgress(QWidget* parent, const QString& label, int maximum)
      : dialog_(label, QStringLiteral("取消"), 0, maximum, parent) {
    // Blocks only the parent window; the box appears only when the work runs past about 300 ms.
    dialog_.setWindowModality(Qt::WindowModal);
    dialog_.setMinimumDuration(300);
  }
  bool Update(int value) override {
    dialog_.setValue(value);
    // Returns false from the first update after the cancel button was pressed.
    return !dialog_.wasCanceled();
  }

 private:
  QProgressDialog dialog_;
};
}  // namespace

Dialogs& dialogs() {
  static QtDialogs real;
  // An installed implementation wins; nullptr falls back to the real one, created on the first
  // call.
  return Installed() ? *Installed() : real;
}

void InstallDialogs(Dialogs* implementation) { Installed() = implementation; }

MsgAnswer QtDialogs::Message(QWidget* parent, const QString& text, const QString& title, MsgIcon icon,
                             MsgButtons buttons) {
  QMessageBox box(ToQt(icon), title.isEmpty() ? kDefaultMessageTitle : title, text,
                  buttons == MsgButtons::YesNo ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok, parent);
  const int r = box.exec();
  // With Ok only the exec result is ignored; in YesNo mode anything but Yes, closing the box
  // included, counts as No.
  if (buttons == MsgButtons::Ok) return MsgAnswer::Ok;
  return r == QMessageBox::Yes ? MsgAnswer::Yes : MsgAnswer::No;
}

std::optional<QString> QtDialogs::Input(QWidget* parent, const QString& prompt, const QString& title, bool integerMode,
                                        const QString& initial) {
  QInputDialog dlg(parent);
  dlg.setWindowTitle(title.isEmpty() ? kDefaultInputTitle : title);
  dlg.setLabelText(prompt);
  dlg.setTextValue(initial);
  dlg.setOkButtonText(QStringLiteral("确定"));
  dlg.setCancelButtonText(QStringLiteral("取消"));
  FitTitle(&dlg);  // a title naming a document shows its whole number
  // The prompt, minus a trailing ASCII or full-width colon, names the edit for screen readers.
  if (auto* edit = dlg.findChild<QLineEdit*>()) {
    QString spoken = prompt.trimmed();
    if (spoken.endsWith(u':') || spoken.endsWith(u'：')) spoken.chop(1);
    edit->setAccessibleName(spoken);
  }
  if (integerMode) {
    if (auto* edit = dlg.findChild<QLineEdit*>()) {
      // Accepts any sequence of digits and minus signs, including an empty one, so the caller
      // still parses the number.
      edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9-]*")), edit));
    }
  }
  if (dlg.exec() != QDialog::Accepted) return std::nullopt;
  return dlg.textValue();
}

QString QtDialogs::SaveFile(QWidget* parent, const QString& title, const QString& filter, const QString& defaultSuffix,
                            const QString& initialPath) {
  QFileDialog dlg(parent, title, initialPath, ToQtFilter(filter));
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  dlg.setDefaultSuffix(defaultSuffix);
  dlg.setOption(QFileDialog::DontConfirmOverwrite, false);
  // Cancel, or an accept with no file selected, gives an empty string.
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return QString();
  return dlg.selectedFiles().first();
}

int QtDialogs::ExecModal(QDialog* dialog) { return dialog->exec(); }

bool QtDialogs::OpenUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

void QtDialogs::ShowPreview(QDialog* preview) {
  // Non-modal, so the call returns at once while the preview stays open.
  preview->setModal(false);
  preview->show();
}

std::unique_ptr<ProgressSink> QtDialogs::Progress(QWidget* parent, const QString& label, int maximum) {
  return std::make_unique<QtProgress>(parent, label, maximum);
}

// exec blocks until an entry is chosen or the menu is dismissed, which gives nullptr.
QAction* QtDialogs::PopupMenu(QMenu* menu, const QPoint& pointer) { return menu->exec(pointer + QPoint(3, 3)); }

}  // namespace jxc
