// The yardstick of the start-up benchmark: an empty Qt Widgets application
// that reports, the same way the client does, once its window is shown.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <cstdio>

#ifdef JXC_LINK_CLIENT_LIBRARIES
// One reference into the client's libraries so that the linker keeps them.
#include "settings/session.h"
#endif

int main(int argc, char** argv) {
  QApplication app(argc, argv);
#ifdef JXC_LINK_CLIENT_LIBRARIES
  if (argc > 99) jxc::session().Clear();
#endif
  QWidget window;
  window.resize(380, 194);
#ifdef JXC_SHOW_ONE_TEXT
  // The login window's title, nothing else.
  auto* text = new QLabel(QStringLiteral("进销存管理系统"), &window);
  text->setGeometry(34, 80, 150, 24);
#endif
  window.show();
  QTimer::singleShot(0, &app, [&] {
    std::fputs("shown\n", stdout);
    std::fflush(stdout);
    window.close();
  });
  return app.exec();
}
