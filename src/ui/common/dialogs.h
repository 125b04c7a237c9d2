#pragma once
// The one seam for every modal interaction. Production shows the real Qt
// dialogs; tests install a scripted implementation that answers and records.
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

class QWidget;
class QDialog;
class QMenu;
class QAction;
class QPoint;

namespace jxc {

enum class MsgIcon { None, Information, Exclamation, Question, Stop };
enum class MsgButtons { Ok, YesNo };
enum class MsgAnswer { Ok, Yes, No };

// A title left empty shows "信息：".
inline const QString kDefaultMessageTitle = QStringLiteral("信息：");
// An input box without a title shows "请输入：".
inline const QString kDefaultInputTitle = QStringLiteral("请输入：");

class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  // Reports progress; false once the operator cancelled.
  virtual bool Update(int value) = 0;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;

  virtual MsgAnswer Message(QWidget* parent, const QString& text, const QString& title = QString(),
                            MsgIcon icon = MsgIcon::None, MsgButtons buttons = MsgButtons::Ok) = 0;
  // nullopt when cancelled. In integer mode only digits and '-' are accepted.
  virtual std::optional<QString> Input(QWidget* parent, const QString& prompt, const QString& title = QString(),
                                       bool integerMode = false, const QString& initial = QString()) = 0;
  // filter in the form "Excel文件|*.xlsx"; "" when cancelled.
  virtual QString SaveFile(QWidget* parent, const QString& title, const QString& filter, const QString& defaultSuffix,
                           const QString& initialPath) = 0;
  // Runs a picker window modally; returns QDialog's result code.
  virtual int ExecModal(QDialog* dialog) = 0;
  virtual bool OpenUrl(const QUrl& url) = 0;
  // Shows a (modeless) print preview window.
  virtual void ShowPreview(QDialog* preview) = 0;
  // A cancellable progress indicator for long work.
  virtual std::unique_ptr<ProgressSink> Progress(QWidget* parent, const QString& label, int maximum) = 0;
  // Pops a context menu up 3 px right of and below the pointer position given;
  // returns the chosen action or nullptr.
  virtual QAction* PopupMenu(QMenu* menu, const QPoint& pointer) = 0;
};

// The implementation in use (the real dialogs unless a test installed another).
Dialogs& dialogs();
// Installs an implementation (nullptr restores the real dialogs). Not owned.
void InstallDialogs(Dialogs* implementation);

// The real Qt dialogs.
class QtDialogs : public Dialogs {
 public:
  MsgAnswer Message(QWidget* parent, const QString& text, const QString& title, MsgIcon icon,
                    MsgButtons buttons) override;
  std::optional<QString> Input(QWidget* parent, const QString& prompt, const QString& title, bool integerMode,
                               const QString& initial) override;
  QString SaveFile(QWidget* parent, const QString& title, const QString& filter, const QString& defaultSuffix,
                   const QString& initialPath) override;
  int ExecModal(QDialog* dialog) override;
  bool OpenUrl(const QUrl& url) override;
  void ShowPreview(QDialog* preview) override;
  std::unique_ptr<ProgressSink> Progress(QWidget* parent, const QString& label, int maximum) override;
  QAction* PopupMenu(QMenu* menu, const QPoint& pointer) override;
};

}  // namespace jxc
