// Program start: settings location, then the first window and the event loop.
#include <QApplication>
#include <QLabel>

#include "app/app_config.h"
#include "db/db_access.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  const int at = args.indexOf(QStringLiteral("--config"));
  if (at >= 0 && at + 1 < args.size()) jxc::SetConfigPath(args.at(at + 1));

  jxc::DbConnection db;
  jxc::RecordSet rs;
  QString text;
  if (db.ConnectDefault() && rs.AttachConnection(db) &&
      rs.OpenStatement(QStringLiteral("select * from user_tab"))) {
    text = QStringLiteral("%1\n%2 operators").arg(db.config().UsesSqlite() ? db.config().SqlitePath()
                                                                              : db.config().server)
               .arg(rs.RecordCount());
  } else {
    text = QStringLiteral("数据库连接失败.\n") + db.LastError();
  }
  rs.Close();
  db.Close();
  QLabel label(text);
  label.setMinimumSize(380, 120);
  label.show();
  if (args.contains(QStringLiteral("--quit"))) return 0;
  return app.exec();
}
