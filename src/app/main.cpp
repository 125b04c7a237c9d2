// Program start: the command line, where the settings live, exit clean-up,
// the login window, and the event loop until no window of the program is left.
#include <fontconfig/fontconfig.h>
#include <malloc.h>
#include <QApplication>
#include <QCommandLineParser>
#include <QDBusConnection>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <thread>

#include "app/first_frame.h"
#include "app/login_window.h"
#include "app/screenshot_driver.h"
#include "app/settings_check.h"
#include "core/text_rules.h"
#include "jxc_version.h"
#include "ledger/posting/network_clock.h"
#include "ledger/workspace.h"
#include "settings/app_config.h"
#include "ui/common/qt_translation.h"

namespace {

struct Options {
  QCommandLineOption config{QStringLiteral("config"),
                            QStringLiteral("Settings file to use instead of the default config.ini."),
                            QStringLiteral("file")};
  // Reports once the login window is up and ends (start-up benchmark).
  QCommandLineOption exitWhenShown{QStringLiteral("exit-when-shown"),
                                   QStringLiteral("End once the login window is shown.")};
  // Reports once the login window's first frame is on the display and ends
  // (start-up benchmark, measured as its yardsticks are: app/first_frame.h).
  QCommandLineOption exitWhenPainted{QStringLiteral("exit-when-painted"),
                                     QStringLiteral("End once the login window's first frame is painted.")};
  // The pictures of the documentation (scripts/screenshots.sh).
  QCommandLineOption screenshots{QStringLiteral("screenshots"),
                                 QStringLiteral("Render the documentation's screenshots into a folder."),
                                 QStringLiteral("folder")};

  void AddTo(QCommandLineParser& parser) {
    parser.setApplicationDescription(QStringLiteral("进销存管理系统 - storeroom client"));
    parser.addHelpOption();
    parser.addVersionOption();
    exitWhenShown.setFlags(QCommandLineOption::HiddenFromHelp);
    exitWhenPainted.setFlags(QCommandLineOption::HiddenFromHelp);
    screenshots.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({config, exitWhenShown, exitWhenPainted, screenshots});
  }
};

// --help and --version only print, so they need no display.
bool AsksForTextOnly(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    for (const char* flag : {"-h", "-?", "--help", "--help-all", "-v", "--version"}) {
      if (std::strcmp(argv[i], flag) == 0) return true;
    }
  }
  return false;
}

// Joins a worker when the scope ends, unless it was joined before.
struct JoinAtEnd {
  std::thread& worker;
  ~JoinAtEnd() {
    if (worker.joinable()) worker.join();
  }
};

}  // namespace

int main(int argc, char** argv) {
#ifdef __GLIBC__
  // Printing to PDF frees and reallocates large buffers page after page; keep
  // that memory in the process instead of handing it back to the system and
  // faulting it in again (a long printout runs about 2.5 times faster).
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
  // The user's folders of an installed client are named after the program
  // (~/.config/jxc, ~/.local/share/jxc), not after a renamed executable.
  QCoreApplication::setApplicationName(QStringLiteral("jxc"));
  QCoreApplication::setApplicationVersion(QStringLiteral(JXC_VERSION));
  QGuiApplication::setDesktopFileName(QStringLiteral(JXC_APP_ID));
  jxc::SetInstalledDataFolder(QStringLiteral(JXC_INSTALLED_DATA_FROM_BIN));

  QCommandLineParser parser;
  Options options;
  options.AddTo(parser);
  if (AsksForTextOnly(argc, argv)) {
    QCoreApplication text(argc, argv);
    parser.process(text);  // prints and ends, unless the flag was an option's value
  }

  // While the application connects to the display, a worker reads the font
  // configuration (dozens of XML files and the font caches; Qt finds it
  // loaded when it lays out the first caption), loads the GBK tables that
  // config.ini is read with, and sets SQLite up.
  std::thread prepare([] {
    FcInit();
    jxc::FromGbk(QByteArrayLiteral("\xd5\xcb"));
    jxc::PrepareDatabaseAccess();
  });
  const JoinAtEnd joinPrepare{prepare};

  QApplication app(argc, argv);
  // A wrong command line ends the program here: not while the worker runs.
  if (!parser.parse(QCoreApplication::arguments())) prepare.join();
  parser.process(app);
  const QString config = parser.value(options.config);
  if (!config.isEmpty()) jxc::SetConfigPath(config);
  // config.ini is written when the login window closes; an installed
  // client's folder for it may not exist yet.
  if (jxc::RunsInstalled()) QDir().mkpath(QFileInfo(jxc::ConfigPath()).absolutePath());

  // The accessibility bridge connects to the desktop's session bus when the
  // first caption is set and waits for it (where no bus runs, until
  // dbus-launch has found or started one): the connection is made on a worker
  // meanwhile, while this thread loads the fonts and builds the login window.
  // Only where Qt has such a bridge (not the offscreen platform).
  const QString platform = QGuiApplication::platformName();
  std::thread sessionBus;
  if (platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland")))
    sessionBus = std::thread([] { QDBusConnection::sessionBus(); });
  const JoinAtEnd joinSessionBus{sessionBus};
  // Qt would read the font configuration a second time if the worker were
  // still at it.
  prepare.join();

  // Standard buttons and dialogs speak the operator's language.
  jxc::InstallChineseQtTranslation();

  // Only a missing config.ini means a first start on the embedded demo
  // database; one that cannot be read must not quietly become the defaults.
  if (!jxc::SettingsUsable(jxc::ConfigPath())) return 1;

  auto* login = new jxc::LoginWindow;
  if (parser.isSet(options.exitWhenPainted)) jxc::ReportFirstFrame(login);
  login->show();

  if (parser.isSet(options.exitWhenShown)) {
    QTimer::singleShot(0, &app, [login] {
      // What the window does once on the screen is done first (a first start
      // creates the demo database there).
      login->FinishStart();
      std::fputs("shown\n", stdout);
      std::fflush(stdout);
      login->close();
    });
  }
  // The time server is asked once the window is up, so that the status-bar
  // clock shows its time from the start.
  QTimer::singleShot(500, &app, [] { jxc::NetworkClock::Instance().Refresh(jxc::AppConfig::Load().timeServerUrl); });
  const QString shots = parser.value(options.screenshots);
  if (!shots.isEmpty()) jxc::StartScreenshotRun(login, shots);

  app.exec();
  // Windows closed by the last events are deleted here (their being-destroyed
  // handlers save settings and close connections).
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return 0;
}
