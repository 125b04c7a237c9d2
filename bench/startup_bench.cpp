// Start-up time: from process start until the login window's first frame is
// on the X server, against two yardsticks, on a real X server: the one in
// DISPLAY, else an Xvfb the benchmark starts on a free display (never the
// offscreen platform).
//
// "First frame" is the same point in every program (app/first_frame.h): the
// top-level window's first paint has run, its backing store has been flushed
// and the X server has answered one round trip after it. Every program then
// prints "painted" and closes its window; the clock runs from QProcess::start
// until that line is read.
//
//   A   the client (build/jxc, --exit-when-painted) on the embedded demo
//       database, with a config.ini of its own. It opens the database once
//       that frame is out, as it always does, so A holds the settings, the
//       fonts and the login window, not the database.
//   B1  an empty Qt Widgets program, a window of the login window's size:
//       what any Qt Widgets program pays to put a window on the screen.
//       Goal: A <= 1.3 x B1.
//   B2  the same program showing one line of Chinese text (the login
//       window's title in a QLabel): the first text on screen costs any
//       program the font configuration, a CJK font and its glyphs, which the
//       login window cannot do without. Goal: A <= 1.15 x B2.
// For information: the empty program linked with the client's libraries
// (loaded, nothing of them run) shows what library loading alone costs.
//
// The four programs run in turn in each round, the first one changing every
// round; each ratio is the median of the per-round ratios (min and max shown).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench_result.h"
#include "settings/ini_file.h"

namespace {

// Milliseconds until the program prints "painted"; -1 on failure.
double TimeToPainted(const QString& program, const QStringList& args, const QProcessEnvironment& env) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::SeparateChannels);
  QElapsedTimer clock;
  clock.start();
  p.start(program, args);
  if (!p.waitForStarted(10000)) return -1;
  QByteArray out;
  while (!out.contains("painted")) {
    if (!p.waitForReadyRead(20000)) break;
    out += p.readAllStandardOutput();
  }
  const double ms = double(clock.nsecsElapsed()) / 1e6;
  p.waitForFinished(20000);
  return out.contains("painted") ? ms : -1;
}

// Starts Xvfb on the first free display from :90 on; "" when none came up.
QString StartXvfb(QProcess& xvfb) {
  for (int n = 90; n < 130; ++n) {
    if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) ||
        QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
      continue;
    const QString display = QStringLiteral(":%1").arg(n);
    xvfb.start(QStringLiteral("Xvfb"),
               {display, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!xvfb.waitForStarted(5000)) return QString();
    for (int i = 0; i < 100 && xvfb.state() == QProcess::Running; ++i) {
      if (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))) return display;
      QThread::msleep(50);
    }
    xvfb.kill();
    xvfb.waitForFinished(2000);
  }
  return QString();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(3, atoi(argv[1])) : 40;
  QTemporaryDir dir;
  const QString config = QDir(dir.path()).filePath(QStringLiteral("config.ini"));
  jxc::WriteIni(config, QStringLiteral("database"), QStringLiteral("backend"), QStringLiteral("sqlite"));

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  QProcess xvfb;
  if (env.value(QStringLiteral("DISPLAY")).isEmpty()) {
    const QString display = StartXvfb(xvfb);
    if (display.isEmpty()) {
      std::fprintf(stderr, "no DISPLAY and no Xvfb could be started\n");
      return 1;
    }
    env.insert(QStringLiteral("DISPLAY"), display);
  }
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  struct StopXvfb {
    QProcess& p;
    ~StopXvfb() {
      if (p.state() == QProcess::NotRunning) return;
      p.terminate();
      if (!p.waitForFinished(3000)) p.kill();
    }
  } stopXvfb{xvfb};

  struct Program {
    QString path;
    QStringList args;
    std::vector<double> ms;
  };
  Program client{
      QStringLiteral(JXC_CLIENT_PATH), {QStringLiteral("--config"), config, QStringLiteral("--exit-when-painted")}, {}};
  Program empty{QStringLiteral(JXC_EMPTY_APP_PATH), {}, {}};
  Program text{QStringLiteral(JXC_TEXT_APP_PATH), {}, {}};
  Program linked{QStringLiteral(JXC_LINKED_APP_PATH), {}, {}};
  Program* programs[] = {&client, &empty, &text, &linked};

  // Warm-up: creates the demo database and fills the file cache for all.
  for (Program* p : programs) {
    if (TimeToPainted(p->path, p->args, env) < 0) {
      std::fprintf(stderr, "%s did not report its first frame\n", qPrintable(p->path));
      return 1;
    }
  }
  for (int i = 0; i < runs; ++i) {
    // Which program goes first changes every round.
    for (int k = 0; k < 4; ++k) {
      Program& p = *programs[(i + k) % 4];
      const double ms = TimeToPainted(p.path, p.args, env);
      if (ms < 0) {
        std::fprintf(stderr, "a run of %s failed\n", qPrintable(p.path));
        return 1;
      }
      p.ms.push_back(ms);
    }
  }
  const double ma = Median(client.ms), me = Median(empty.ms), mt = Median(text.ms), ml = Median(linked.ms);
  std::printf("platform: xcb on %s%s, secret store session bus: %s, %d rounds\n",
              qPrintable(env.value(QStringLiteral("DISPLAY"))), xvfb.state() == QProcess::Running ? " (Xvfb)" : "",
              env.contains(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")) ? "yes" : "no", runs);
  std::printf("  A  client until the login window's first frame: %.1f ms (median)\n", ma);
  std::printf("  B1 empty Qt Widgets program, first frame:        %.1f ms\n", me);
  std::printf("  B2 the same with one line of Chinese text:       %.1f ms (%.2f of the empty one)\n", mt, mt / me);
  std::printf("     the same linked with the client's libraries:  %.1f ms (%.2f of the empty one)\n", ml, ml / me);
  bench::PrintResult("startup_first_frame_vs_empty", ma, me, bench::PerRound(client.ms, empty.ms), 1.3);
  bench::PrintResult("startup_first_frame_vs_one_text", ma, mt, bench::PerRound(client.ms, text.ms), 1.15);
  return 0;
}
