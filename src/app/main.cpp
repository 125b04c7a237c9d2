// Program start: exit clean-up, the login window, and the event loop until no
// window of the program is left.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

#include "settings/app_config.h"
#include "app/login_window.h"
#include "app/screenshot_driver.h"
#include "settings/session.h"
#include "ui/stockin/stock_in_state.h"

namespace {

// Releases the process-wide texts when the program ends.
void ReleaseProcessTexts() {
  jxc::session().Clear();
  jxc::stockInState() = jxc::StockInState();
}

QString OptionValue(const QStringList& args, const QString& name) {
  const int at = args.indexOf(name);
  return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  // --config PATH: the settings file to use instead of the one beside the program.
  const QString config = OptionValue(args, QStringLiteral("--config"));
  if (!config.isEmpty()) jxc::SetConfigPath(config);

  jxc::session();
  jxc::stockInState();
  qAddPostRoutine(ReleaseProcessTexts);

  auto* login = new jxc::LoginWindow;
  login->show();

  // --exit-when-shown: reports once the login window is up and ends (start-up benchmark).
  if (args.contains(QStringLiteral("--exit-when-shown"))) {
    QTimer::singleShot(0, &app, [login] {
      std::fputs("shown\n", stdout);
      std::fflush(stdout);
      login->close();
    });
  }
  // --screenshots DIR: the pictures of the documentation (scripts/screenshots.sh).
  const QString shots = OptionValue(args, QStringLiteral("--screenshots"));
  if (!shots.isEmpty()) jxc::StartScreenshotRun(login, shots);

  app.exec();
  // Windows closed by the last events are deleted here (their being-destroyed
  // handlers save settings and close connections).
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return 0;
}
