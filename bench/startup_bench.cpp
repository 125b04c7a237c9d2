// Start-up time: from process start until LoginWindow is shown, against an
// empty Qt Widgets application, alternating runs in one go. Goal: ratio <= 1.5.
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
  if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")) && !env.contains(QStringLiteral("DISPLAY")))
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  const QString client = QStringLiteral(JXC_CLIENT_PATH);
  const QString empty = QStringLiteral(JXC_EMPTY_APP_PATH);
  const QString linked = QStringLiteral(JXC_LINKED_APP_PATH);
  const QStringList clientArgs = {QStringLiteral("--config"), config, QStringLiteral("--exit-when-shown")};

  // Warm-up: creates the demo database and fills the file cache for both.
  if (TimeToShown(client, clientArgs, env) < 0 || TimeToShown(empty, {}, env) < 0) {
    std::fprintf(stderr, "a program did not report being shown\n");
    return 1;
  }
  std::vector<double> a, b, c;
  for (int i = 0; i < runs; ++i) {
    b.push_back(TimeToShown(empty, {}, env));
    a.push_back(TimeToShown(client, clientArgs, env));
    c.push_back(TimeToShown(linked, {}, env));
  }
  auto failed = [](const std::vector<double>& v) { return std::find(v.begin(), v.end(), -1.0) != v.end(); };
  if (failed(a) || failed(b) || failed(c)) {
    std::fprintf(stderr, "a run failed\n");
    return 1;
  }
  const double ma = Median(a), mb = Median(b), mc = Median(c);
  const double ratio = ma / mb;
  std::printf("platform: %s, secret store session bus: %s, %d runs each (median)\n",
              qPrintable(env.value(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"))),
              env.contains(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")) ? "yes" : "no", runs);
  std::printf("start until LoginWindow shown: %.1f ms\n", ma);
  std::printf("empty Qt Widgets application:  %.1f ms\n", mb);
  std::printf("  the same, linked with the client's libraries: %.1f ms (%.2f of the empty one)\n", mc, mc / mb);
  std::printf("ratio %.2f (goal <= 1.5): %s\n", ratio, ratio <= 1.5 ? "met" : "NOT met");
  return 0;
}
