// The embedded database shared with other processes while the client's own
// windows open and close its files (the save dialog sniffs the types of the
// files it lists): a committed write of the client is never lost.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QProcess>

#include "db/db_access.h"
#include "support/test_workspace.h"

namespace jxc::test {
namespace {

// Runs Python's sqlite3 module on the file as another program would (a second
// client, a backup script): it reads, or writes when `sql` is an insert.
QString OtherProcess(const QString& file, const QString& sql) {
  QProcess p;
  p.start(QStringLiteral("python3"), {QStringLiteral("-c"),
                                      QStringLiteral("import sqlite3, sys\n"
                                                     "c = sqlite3.connect(sys.argv[1], timeout=10)\n"
                                                     "r = c.execute(sys.argv[2]).fetchall()\n"
                                                     "c.commit(); c.close()\n"
                                                     "print(r)\n"),
                                      file, sql});
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed() + QString::fromUtf8(p.readAllStandardError()).trimmed();
}

void Spin(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

TEST(EmbeddedLockTest, AFileDialogOnTheDatabaseFolderLosesNoWrite) {
  TestWorkspace ws;
  ws.CreateEmptyDatabase();
  const QString file = ws.SqliteFile();
  {
    DbConnection client(ws.Config());
    ASSERT_TRUE(client.ConnectDefault());
    ASSERT_TRUE(client.Execute(SqlStatement("insert into xiangmu_mc (ming_cheng, di_dian) values (?, ?)",
                                            {QStringLiteral("before"), QStringLiteral("北京")})));
    ASSERT_TRUE(QFile::exists(file + "-wal"));

    // The operator opens "导出" and looks at the folder of the database, then cancels.
    {
      QFileDialog dialog(nullptr, QStringLiteral("导出"), QFileInfo(file).absolutePath());
      dialog.setOption(QFileDialog::DontUseNativeDialog);
      dialog.show();
      Spin(1500);  // the dialog's model lists the folder and guesses each file's type
      dialog.reject();
    }
    Spin(200);

    // Another program reads the database meanwhile …
    EXPECT_EQ(OtherProcess(file, "select count(*) from xiangmu_mc"), "[(1,)]");
    // … and the client goes on booking, told it succeeded.
    ASSERT_TRUE(client.Execute(SqlStatement("insert into xiangmu_mc (ming_cheng, di_dian) values (?, ?)",
                                            {QStringLiteral("after"), QStringLiteral("北京")})));
    // A second writer also sees the client's work.
    EXPECT_EQ(OtherProcess(file, "select ming_cheng from xiangmu_mc order by ming_cheng"), "[('after',), ('before',)]");
  }
  // The client has exited: both bookings are in the file.
  EXPECT_EQ(OtherProcess(file, "select ming_cheng from xiangmu_mc order by ming_cheng"), "[('after',), ('before',)]");
}

}  // namespace
}  // namespace jxc::test
