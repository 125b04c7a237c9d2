#pragma once
// Test implementation of the modal-interaction seam: answers from queues and
// records what the client showed. Installed for its lifetime.
#include <QDialog>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "ui/common/dialogs.h"

namespace jxc::test {

struct ShownMessage {
  QString text;
  QString title;  // as shown (the default title filled in)
  MsgIcon icon;
  MsgButtons buttons;
};

struct ShownInput {
  QString prompt;
  QString title;  // as shown
  bool integerMode;
};

struct ShownSave {
  QString title, filter, defaultSuffix, initialPath;
};

class ScriptedDialogs : public Dialogs {
 public:
  ScriptedDialogs();
  ~ScriptedDialogs() override;

  // Answers, taken in order. A Yes/No box with no queued answer gets
  // defaultYesNo; an OK box always answers Ok (and consumes nothing).
  std::deque<MsgAnswer> yesNoAnswers;
  MsgAnswer defaultYesNo = MsgAnswer::Yes;
  std::deque<std::optional<QString>> inputAnswers;  // empty queue: cancelled
  std::deque<QString> saveAnswers;                  // empty queue: cancelled
  // Each modal picker is handed to the next script (which may click in it and
  // must return the result code); with no script it is rejected.
  std::deque<std::function<int(QDialog*)>> modalScripts;
  bool openUrlResult = true;
  std::function<void(QDialog*)> onPreview;  // called for each preview shown
  int cancelProgressAt = -1;                // Update(value >= this) reports cancel
  // Popup menus: the text of the action to choose ("" or empty queue: none).
  std::deque<QString> popupChoices;

  // What was shown.
  std::vector<ShownMessage> messages;
  std::vector<ShownInput> inputs;
  std::vector<ShownSave> saves;
  std::vector<QString> modalShown;  // objectName (or class name) of each picker
  std::vector<QUrl> openedUrls;
  std::vector<QDialog*> previews;
  std::vector<QString> progressLabels;
  std::vector<QStringList> popupsShown;  // action texts of each menu shown
  std::vector<QPoint> popupPositions;    // pointer position given

  // The texts of the messages shown, in order.
  QStringList MessageTexts() const;
  const ShownMessage& LastMessage() const;
  void ClearShown();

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

}  // namespace jxc::test
