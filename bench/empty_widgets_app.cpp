// The yardstick of the start-up benchmark: an empty Qt Widgets application
// that reports, the same way the client does, once its window is shown.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.resize(380, 194);
  window.show();
  QTimer::singleShot(0, &app, [&] {
    std::fputs("shown\n", stdout);
    std::fflush(stdout);
    window.close();
  });
  return app.exec();
}
