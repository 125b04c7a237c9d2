// The yardsticks of the start-up benchmark: an empty Qt Widgets application
// of the login window's size that reports its first painted frame exactly as
// the client does (app/first_frame.h), and the same showing one line of
// Chinese text.
#include <QApplication>
#include <QLabel>
#include <QWidget>

#include "app/first_frame.h"

#ifdef JXC_LINK_CLIENT_LIBRARIES
// One reference into the client's libraries so that the linker keeps them.
#include "ledger/accounts/rights.h"
#endif

int main(int argc, char** argv) {
  QApplication app(argc, argv);
#ifdef JXC_LINK_CLIENT_LIBRARIES
  if (argc > 99) return jxc::RightsByIdRule(argc).mayIssue ? 1 : 2;
#endif
  QWidget window;
  window.resize(380, 194);
#ifdef JXC_SHOW_ONE_TEXT
  // The login window's title, nothing else.
  auto* text = new QLabel(QStringLiteral("进销存管理系统"), &window);
  text->setGeometry(34, 80, 150, 24);
#endif
  jxc::ReportFirstFrame(&window);
  window.show();
  return app.exec();
}
