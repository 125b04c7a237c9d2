#pragma once
// Shared set-up of the login, main window and storeroom picker tests: a small
// embedded database, scripted dialogs, the statement recorder, and clean-up
// of the windows a test leaves behind.
#include <gtest/gtest.h>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <ostream>

#include "app/login_window.h"
#include "core/text_rules.h"
#include "ledger/workspace.h"
#include "settings/ini_file.h"
#include "support/scripted_dialogs.h"
#include "support/statement_recorder.h"
#include "support/test_workspace.h"
#include "ui/main/main_window.h"

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace jxc::test {

// Operators of the fixture: 1 super administrator, 2 without stock-in, others
// ordinary; "   " is a user whose name and password are three blanks.
inline const QString kShellUsers = QStringLiteral(
    "INSERT INTO user_tab (id, username, password, address, state) VALUES "
    "(1, 'admin', 'admin888', '总库房', 0),"
    "(2, 'liming', '123456', '北京', 0),"
    "(3, 'wangfang', 'Secret', '宁波', 0),"
    "(4, '   ', '   ', '空白', 0),"
    "(6, 'zhou', 'pw', '', 0)");

// Deletes the windows closed so far (deferred deletes) and, with `all`, every
// login and main window still open.
inline void FlushWindows(bool all = false) {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  if (!all) return;
  QList<QPointer<QWidget>> open;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<LoginWindow*>(w) || qobject_cast<MainWindow*>(w)) open << w;
  for (const QPointer<QWidget>& w : open) delete w.data();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Runs the event loop until `done` holds; false when that took longer than
// `ms` (also when something blocked the loop meanwhile): for answers that come
// asynchronously, such as the secret store's.
template <typename Done>
bool WaitUntil(Done done, int ms = 10000) {
  QDeadlineTimer deadline(ms);
  while (!done() && !deadline.hasExpired()) QTest::qWait(5);
  return !deadline.hasExpired();
}

inline QList<MainWindow*> MainWindows() {
  QList<MainWindow*> out;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* m = qobject_cast<MainWindow*>(w)) out << m;
  return out;
}

// The operator the only open main window works for (id 0 when none is open).
inline SignedInOperator OpenedOperator() {
  const QList<MainWindow*> open = MainWindows();
  return open.size() == 1 ? open.first()->Work().Me() : SignedInOperator{};
}

// The raw text of config.ini (GBK on disk), to see values with their blanks.
inline QString ConfigText(const TestWorkspace& ws) {
  QFile f(ws.ConfigFile());
  if (!f.open(QIODevice::ReadOnly)) return QString();
  return FromGbk(f.readAll());
}

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ws.CreateEmptyDatabase();
    ws.Exec(kShellUsers);
    ws.Exec(QStringLiteral("INSERT INTO banben (version) VALUES ('2.9')"));
    WriteIni(ws.ConfigFile(), QStringLiteral("web"), QStringLiteral("download_url"),
             QStringLiteral("http://updates.example.test/login.jsp"));
  }
  void TearDown() override { FlushWindows(true); }

  QString Ini(const char* section, const char* key) const {
    return ReadIni(ws.ConfigFile(), QString::fromUtf8(section), QString::fromUtf8(key));
  }
  void SetIni(const char* section, const char* key, const QString& value) {
    WriteIni(ws.ConfigFile(), QString::fromUtf8(section), QString::fromUtf8(key), value);
  }

  TestWorkspace ws;
  ScriptedDialogs dialogs;
  StatementRecorder recorder;
};

}  // namespace jxc::test
