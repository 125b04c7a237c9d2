// "导出" on the ledger pages: the save dialog, the remembered path shared by
// both pages, the messages, and the large-list progress with cancel.
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include "queries_fixture.h"
#include "ui/common/result_list.h"
#include "ui/queries/ledger_query_page.h"
#include "ui/queries/list_export.h"

namespace jxc::test {
namespace {

// A file that cannot be opened gives an empty array, so it compares the same as an empty file.
QByteArray Content(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// First-sheet cells A1 and the given cell, read back by openpyxl.
QStringList ReadCells(const QString& path, const QString& cell) {
  // The script prints four lines: max_row, max_column, A1 and the requested cell; a cell with no
  // value prints None, and empty lines are dropped. /usr/bin/python3 is preferred when it exists,
  // otherwise python3 on the PATH, which needs openpyxl.
  QProcess p;
  p.start(QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3",
          {"-c",
           "import sys, openpyxl\n"
           "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
           "print(ws.max_row); print(ws.max_column); print(ws['A1'].value); print(ws[sys.argv[2]].value)\n",
           path, cell});
  // This waits at most 60 seconds; a script that fails or times out gives fewer lines, or none,
  // and the comparison fails.
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

class LedgerExport : public PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    // The remembered path is shared by every export, so it is cleared here; this is why the first
    // save dialog opens with an empty initial path.
    SetLastExportPath(QString());
    MakePages();
  }
  void MakePages() override {
    out = std::make_unique<LedgerQueryPage>(*ctx, LedgerBook::Issue, nullptr);
    in = std::make_unique<LedgerQueryPage>(*ctx, LedgerBook::Receipt, nullptr);
  }
  void TearDown() override {
    out.reset();
    in.reset();
    PageFixture::TearDown();
  }
  void QueryOut(const QString& name) {
    out->findChild<QRadioButton*>("单选框_产品名称查询")->click();
    out->findChild<QLineEdit*>("编辑框_产品名称查询")->setText(name);
    out->findChild<QPushButton*>("按钮_查询")->click();
  }
  // Every target lies in a temporary folder that is removed with the fixture.
  QString Target(const QString& name) const { return QDir(folder.path()).filePath(name); }

  QTemporaryDir folder;
  std::unique_ptr<LedgerQueryPage> out;
  std::unique_ptr<LedgerQueryPage> in;
};

TEST_F(LedgerExport, ExportsTheListAndRemembersThePathForBothPages) {
  ws.Exec("INSERT INTO chu_ku VALUES ('000123','螺丝','B','M6','个','3','2024-03-05 14:07:09','北京','工程A')");
  ws.Exec("INSERT INTO chu_ku VALUES ('000124','螺丝','B','M8','个','4','2024-03-06 14:07:09','北京','工程B')");
  ws.Exec("INSERT INTO ru_ku VALUES ('9','螺丝','B','M6','个','3','2024-03-05 14:07:09','北京')");
  QueryOut("螺丝");
  const QString path = Target("出库");
  dialogs.saveAnswers.push_back(path);  // typed without extension
  out->findChild<QPushButton*>("按钮_导出")->click();

  ASSERT_EQ(dialogs.saves.size(), 1u);
  EXPECT_EQ(dialogs.saves[0].filter, "Excel文件|*.xlsx");
  // The default suffix makes the dialog add .xlsx, so a path typed as "出库" is written as
  // "出库.xlsx".
  EXPECT_EQ(dialogs.saves[0].defaultSuffix, "xlsx");
  EXPECT_EQ(dialogs.saves[0].initialPath, "");
  EXPECT_EQ(dialogs.LastMessage().text, "导出成功");
  EXPECT_EQ(dialogs.LastMessage().title, "提示");
  EXPECT_EQ(dialogs.LastMessage().icon, MsgIcon::Information);
  // One header row plus the two issue rows gives max_row 3; A1 is the 序号 header, and B3 holds
  // 000124 from the second row.
  EXPECT_EQ(ReadCells(path + ".xlsx", "B3"), (QStringList{"3", "9", "序号", "000124"}));

  // The receipt page offers the same path; confirming it replaces the file.
  in->findChild<QRadioButton*>("单选框_产品名称查询1")->click();
  in->findChild<QLineEdit*>("编辑框_产品名称2")->setText("螺丝");
  in->findChild<QPushButton*>("按钮_查询1")->click();
  dialogs.saveAnswers.push_back(path + ".xlsx");
  in->findChild<QPushButton*>("按钮_导出1")->click();
  ASSERT_EQ(dialogs.saves.size(), 2u);
  EXPECT_EQ(dialogs.saves[1].initialPath, path + ".xlsx");
  EXPECT_EQ(dialogs.LastMessage().text, "导出成功");
  // The receipt sheet has one header row plus one row, 8 columns, with 入库数量 in H1.
  EXPECT_EQ(ReadCells(path + ".xlsx", "H1"), (QStringList{"2", "8", "序号", "入库数量"}));
  // Hidden files are listed too, so a temporary file left behind by the replacement would show up
  // here.
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"出库.xlsx"});
}

TEST_F(LedgerExport, EmptyListCancelledDialogAndWriteFailure) {
  auto* list = out->findChild<ResultList*>("超级列表框3");
  // Cancelled dialog: nothing at all.
  ExportResultList(nullptr, *list);
  // No answer was queued, so the scripted save dialog was shown once and cancelled, and no message
  // followed.
  EXPECT_EQ(dialogs.saves.size(), 1u);
  EXPECT_TRUE(dialogs.messages.empty());

  // Empty list: the dialog, then "导出失败" and no file.
  dialogs.saveAnswers.push_back(Target("empty.xlsx"));
  ExportResultList(nullptr, *list);
  EXPECT_EQ(dialogs.MessageTexts(), QStringList{"导出失败"});
  EXPECT_FALSE(QFile::exists(Target("empty.xlsx")));

  // A file that cannot be written is reported as a failure with its reason.
  list->AppendRows({{"1", "000123"}});
  // ClearShown resets what was shown so far, so the size check below counts only this export's
  // message.
  dialogs.ClearShown();
  dialogs.saveAnswers.push_back(Target("missing/folder/x.xlsx"));
  ExportResultList(nullptr, *list);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_TRUE(dialogs.LastMessage().text.startsWith("导出失败\n")) << dialogs.LastMessage().text.toStdString();
  // The text after "导出失败\n" is not empty, so the reason is included; the path is remembered even
  // though the write failed.
  EXPECT_GT(dialogs.LastMessage().text.size(), QString("导出失败\n").size());
  EXPECT_EQ(LastExportPath(), Target("missing/folder/x.xlsx"));
}

TEST_F(LedgerExport, LargeListShowsProgressAndCancelKeepsTheOldFile) {
  // The recursive CTE inserts 12000 issue rows numbered 000001 to 012000.
  ws.Exec(
      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 12000) "
      "INSERT INTO chu_ku SELECT printf('%06d', x), '螺丝', 'B', 'M6', '个', '1', "
      "'2024-03-05 14:07:09', '北京', 'P' FROM c");
  QueryOut("螺丝");
  ASSERT_EQ(out->findChild<ResultList*>("超级列表框3")->RowCount(), 12000);

  const QString path = Target("big.xlsx");
  QFile old(path);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("previous export");
  old.close();

  // The scripted progress is cancelled at 5000; afterwards the old file keeps its content and no
  // other file, hidden or not, is left in the folder.
  dialogs.cancelProgressAt = 5000;
  dialogs.saveAnswers.push_back(path);
  out->findChild<QPushButton*>("按钮_导出")->click();
  EXPECT_EQ(dialogs.progressLabels.size(), 1u);
  EXPECT_TRUE(dialogs.messages.empty());  // the operator cancelled: nothing to tell
  EXPECT_EQ(Content(path), "previous export");
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"big.xlsx"});

  // -1 turns cancelling off, so the export runs to the end.
  dialogs.cancelProgressAt = -1;
  dialogs.saveAnswers.push_back(path);
  out->findChild<QPushButton*>("按钮_导出")->click();
  EXPECT_EQ(dialogs.LastMessage().text, "导出成功");
  // 12001 rows are one header plus 12000 data rows, and B12001 holds the last number, 012000.
  EXPECT_EQ(ReadCells(path, "B12001"), (QStringList{"12001", "9", "序号", "012000"}));
}

TEST_F(LedgerExport, SmallListsShowNoProgress) {
  auto* list = in->findChild<ResultList*>("超级列表框5");
  // Exactly kExportProgressThreshold rows still show no progress, so a list has to be larger than
  // the threshold to get one.
  list->AppendRows(QList<QStringList>(kExportProgressThreshold, QStringList{"1"}));
  dialogs.saveAnswers.push_back(Target("small.xlsx"));
  ExportResultList(nullptr, *list);
  EXPECT_TRUE(dialogs.progressLabels.empty());
  EXPECT_EQ(dialogs.LastMessage().text, "导出成功");
}

}  // namespace
}  // namespace jxc::test
