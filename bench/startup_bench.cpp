// Start-up time: from process start until LoginWindow is shown, against an
// empty Qt Widgets application, alternating runs in one go, on a real X
// server: the one in DISPLAY, else an Xvfb the benchmark starts on a free
// display (never the offscreen platform). Goal: ratio <= 1.3.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "settings/ini_file.h"
#include "bench_result.h"

#include <QFileInfo>
#include <QThread>

namespace {

// Milliseconds until the program prints "shown"; -1 on failure.
double TimeToShown(const QString& program, const QStringList& args, const QProcessEnvironment& env) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::SeparateChannels);
  QElapsedTimer clock;
  clock.start();
  p.start(program, args);
  if (!p.waitForStarted(10000)) return -1;
  QByteArray out;
  while (!out.contains("shown")) {
    if (!p.waitForReadyRead(20000)) break;
    out += p.readAllStandardOutput();
  }
  const double ms = double(clock.nsecsElapsed()) / 1e6;
  p.waitForFinished(20000);
  return out.contains("shown") ? ms : -1;
}

// Starts Xvfb on the first free display from :90 on; "" when none came up.
QString StartXvfb(QProcess& xvfb) {
  for (int n = 90; n < 130; ++n) {
    if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) ||
        QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
      continue;
    const QString display = QStringLiteral(":%1").arg(n);
    xvfb.start(QStringLiteral("Xvfb"), {display, QStringLiteral("-screen"), QStringLiteral("0"),
                                        QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                                        QStringLiteral("tcp")});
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
  const int runs = argc > 1 ? std::max(3, atoi(argv[1])) : 15;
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
  const QString client = QStringLiteral(JXC_CLIENT_PATH);
  const QString empty = QStringLiteral(JXC_EMPTY_APP_PATH);
  const QString linked = QStringLiteral(JXC_LINKED_APP_PATH);
  const QString text = QStringLiteral(JXC_TEXT_APP_PATH);
  const QStringList clientArgs = {QStringLiteral("--config"), config, QStringLiteral("--exit-when-shown")};

  // Warm-up: creates the demo database and fills the file cache for both.
  if (TimeToShown(client, clientArgs, env) < 0 || TimeToShown(empty, {}, env) < 0) {
    std::fprintf(stderr, "a program did not report being shown\n");
    return 1;
  }
  std::vector<double> a, b, c, t;
  for (int i = 0; i < runs; ++i) {
    // Which program goes first changes every round.
    for (int k = 0; k < 4; ++k) {
      switch ((i + k) % 4) {
        case 0: a.push_back(TimeToShown(client, clientArgs, env)); break;
        case 1: b.push_back(TimeToShown(empty, {}, env)); break;
        case 2: c.push_back(TimeToShown(linked, {}, env)); break;
        case 3: t.push_back(TimeToShown(text, {}, env)); break;
      }
    }
  }
  auto failed = [](const std::vector<double>& v) { return std::find(v.begin(), v.end(), -1.0) != v.end(); };
  if (failed(a) || failed(b) || failed(c) || failed(t)) {
    std::fprintf(stderr, "a run failed\n");
    return 1;
  }
  const double ma = Median(a), mb = Median(b), mc = Median(c), mt = Median(t);
  std::printf("platform: xcb on %s%s, secret store session bus: %s, %d runs each\n",
              qPrintable(env.value(QStringLiteral("DISPLAY"))), xvfb.state() == QProcess::Running ? " (Xvfb)" : "",
              env.contains(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")) ? "yes" : "no", runs);
  std::printf("  A start until LoginWindow shown: %.1f ms (median)\n", ma);
  std::printf("  B empty Qt Widgets application:  %.1f ms\n", mb);
  std::printf("    the same, linked with the client's libraries: %.1f ms (%.2f of the empty one)\n", mc, mc / mb);
  std::printf("    the same, showing one line of Chinese text:    %.1f ms (%.2f of the empty one)\n", mt, mt / mb);
  bench::PrintResult("startup", ma, mb, bench::PerRound(a, b), 1.3);
  return 0;
}
