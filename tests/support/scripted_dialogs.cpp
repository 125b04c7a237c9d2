/*
 * Implements the test Dialogs seam by passing itself to InstallDialogs when constructed and
 * nullptr when destroyed. Each override does two things in order. It first appends what the client
 * would have shown to one of the public record vectors. It then takes the next queued answer from
 * the front of the matching deque, or uses a fixed fallback when that deque is empty. ClearShown
 * empties the records but leaves the queued answers, so a test can reset what it checks partway
 * through a script.
 */
#include "support/scripted_dialogs.h"

#include <QAction>
#include <QMenu>
#include <QStringList>
#include <cstdlib>

namespace jxc::test {

ScriptedDialogs::ScriptedDialogs() { InstallDialogs(this); }
ScriptedDialogs::~ScriptedDialogs() { InstallDialogs(nullptr); }

QStringList ScriptedDialogs::MessageTexts() const {
  QStringList out;
  for (const auto& m : messages) out << m.text;
  return out;
}

const ShownMessage& ScriptedDialogs::LastMessage() const {
  // A function-local static that is built once, so LastMessage can return a reference even when
  // nothing was shown; its strings are empty and its enums are value-initialized.
  static const ShownMessage none{};
  return messages.empty() ? none : messages.back();
}

void ScriptedDialogs::ClearShown() {
  messages.clear();
  inputs.clear();
  saves.clear();
  modalShown.clear();
  openedUrls.clear();
  previews.clear();
  progressLabels.clear();
  popupsShown.clear();
  popupPositions.clear();
}

MsgAnswer ScriptedDialogs::Message(QWidget*, const QString& text, const QString& title, MsgIcon icon,
                                   MsgButtons buttons) {
  messages.push_back({text, title.isEmpty() ? kDefaultMessageTitle : title, icon, buttons});
  // OK boxes answer without touching yesNoAnswers, so a queue scripted only for confirmations
  // stays in step even when plain messages appear between them.
  if (buttons == MsgButtons::Ok) return MsgAnswer::Ok;
  if (yesNoAnswers.empty()) return defaultYesNo;
  const MsgAnswer a = yesNoAnswers.front();
  yesNoAnswers.pop_front();
  return a;
}

std::optional<QString> ScriptedDialogs::Input(QWidget*, const QString& prompt, const QString& title, bool integerMode,
                                              const QString&) {
  inputs.push_back({prompt, title.isEmpty() ? kDefaultInputTitle : title, integerMode});
  // An empty queue means the user cancelled; a queued std::nullopt also cancels, and it consumes
  // its place in the queue.
  if (inputAnswers.empty()) return std::nullopt;
  auto a = inputAnswers.front();
  inputAnswers.pop_front();
  // The real integer-mode box accepts digits and '-' only.
  if (a && integerMode) {
    QString kept;
    for (QChar c : *a)
      if (c.isDigit() || c == QLatin1Char('-')) kept += c;
    a = kept;
  }
  return a;
}

QString ScriptedDialogs::SaveFile(QWidget*, const QString& title, const QString& filter, const QString& defaultSuffix,
                                  const QString& initialPath) {
  saves.push_back({title, filter, defaultSuffix, initialPath});
  if (saveAnswers.empty()) return QString();
  const QString a = saveAnswers.front();
  saveAnswers.pop_front();
  return a;
}

int ScriptedDialogs::ExecModal(QDialog* dialog) {
  // A picker without an objectName is recorded by its class name, so tests can still tell which
  // dialog class came up.
  modalShown.push_back(dialog->objectName().isEmpty() ? QString::fromLatin1(dialog->metaObject()->className())
                                                      : dialog->objectName());
  if (modalScripts.empty()) return QDialog::Rejected;
  // The script is moved out before pop_front destroys the front element, and it is then run on the
  // dialog, whose result code is returned unchanged.
  auto script = std::move(modalScripts.front());
  modalScripts.pop_front();
  return script(dialog);
}

bool ScriptedDialogs::OpenUrl(const QUrl& url) {
  openedUrls.push_back(url);
  return openUrlResult;
}

void ScriptedDialogs::ShowPreview(QDialog* preview) {
  previews.push_back(preview);
  if (onPreview) onPreview(preview);
}

namespace {
class ScriptedProgress : public ProgressSink {
 public:
  explicit ScriptedProgress(int cancelAt) : cancelAt_(cancelAt) {}
  // cancelAt_ of -1 (the default) never cancels; with 5, Update(4) returns true and Update(5)
  // returns false, which the caller reads as cancel.
  bool Update(int value) override { return cancelAt_ < 0 || value < cancelAt_; }

 private:
  int cancelAt_;
};
}  // namespace

std::unique_ptr<ProgressSink> ScriptedDialogs::Progress(QWidget*, const QString& label, int) {
  progressLabels.push_back(label);
  return std::make_unique<ScriptedProgress>(cancelProgressAt);
}

QAction* ScriptedDialogs::PopupMenu(QMenu* menu, const QPoint& pointer) {
  QStringList texts;
  for (QAction* a : menu->actions()) texts << a->text();
  popupsShown.push_back(texts);
  popupPositions.push_back(pointer);
  // A choice is consumed even when no action carries that text (including ""), and then nullptr is
  // returned; with duplicate texts the first action in menu order wins.
  if (popupChoices.empty()) return nullptr;
  const QString wanted = popupChoices.front();
  popupChoices.pop_front();
  for (QAction* a : menu->actions())
    if (a->text() == wanted) return a;
  return nullptr;
}

}  // namespace jxc::test
