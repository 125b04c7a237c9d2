// The .xlsx writer, read back with a real reader (openpyxl): header row, text
// cells with format "@", leading zeros, columns past Z, and that a failed or
// cancelled export leaves an existing file alone.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "core/xlsx_export.h"

namespace jxc {
namespace {

// Tests WriteTextWorkbook by writing tables and reading them back with openpyxl in a Python child
// process. ReadBack runs an inline script that prints the first sheet as JSON, and the result is
// parsed into a Sheet holding one SheetCell per cell. TableOf adapts lists of string rows into the
// TextTable the writer pulls cells from, by row and column index. Each test gets a fresh temporary
// folder and inspects its listing to confirm that no temporary file survives a write, a failure or
// a cancel.
struct SheetCell {
  QString value;  // "<None>" for an empty cell
  QString type;   // openpyxl data type: s (string), n (number) …
  QString format;
};

struct Sheet {
  QStringList sheetNames;
  int maxRow = 0, maxColumn = 0;
  std::vector<std::vector<SheetCell>> rows;
  QString error;
  // Row and column are 1-based like the sheet itself, with row 1 the header; at() throws when a
  // position is out of range, so a sheet that is too small fails the test instead of reading past
  // the end.
  const SheetCell& At(int row, int column) const { return rows.at(row - 1).at(column - 1); }
};

// Falls back to python3 on PATH when the fixed path is absent.
QString Python() {
  // The distribution's interpreter carries python3-openpyxl.
  return QFile::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
}

// The script lists every cell of the max_row by max_col rectangle, so empty cells appear as
// "<None>" instead of being skipped.
Sheet ReadBack(const QString& path) {
  static const char* script = R"(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
rows = []
for row in ws.iter_rows(min_row=1, max_row=ws.max_row, max_col=ws.max_column):
    rows.append([{"v": "<None>" if c.value is None else str(c.value), "t": c.data_type,
                  "f": c.number_format} for c in row])
print(json.dumps({"sheets": wb.sheetnames, "max_row": ws.max_row, "max_col": ws.max_column,
                  "rows": rows}))
)";
  Sheet sheet;
  QProcess p;
  p.start(Python(), {QStringLiteral("-c"), QString::fromUtf8(script), path});
  // A timeout after 60 s, a missing openpyxl or an unreadable file all end here with stderr in
  // error; callers check error before touching rows.
  if (!p.waitForFinished(60000) || p.exitCode() != 0) {
    sheet.error = QString::fromUtf8(p.readAllStandardError());
    return sheet;
  }
  // Output that is not JSON gives an empty object, and so a Sheet with no rows and zero sizes, not
  // an error.
  const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
  for (const auto& n : o["sheets"].toArray()) sheet.sheetNames << n.toString();
  sheet.maxRow = o["max_row"].toInt();
  sheet.maxColumn = o["max_col"].toInt();
  for (const auto& r : o["rows"].toArray()) {
    std::vector<SheetCell> row;
    for (const auto& c : r.toArray()) {
      const QJsonObject cell = c.toObject();
      row.push_back({cell["v"].toString(), cell["t"].toString(), cell["f"].toString()});
    }
    sheet.rows.push_back(std::move(row));
  }
  return sheet;
}

TextTable TableOf(const QStringList& titles, const std::vector<QStringList>& rows) {
  TextTable t;
  t.titles = titles;
  t.rowCount = int(rows.size());
  // rows is copied into the lambda so it outlives the caller's vector; value(c) gives an empty
  // string for a column past a short row's end.
  t.cell = [rows](int r, int c) { return rows.at(r).value(c); };
  return t;
}

const QStringList kOutTitles = {"序号", "商品编号", "商品名称", "品牌",    "型号",
                                "单位", "出库时间", "出库数量", "项目名称"};

class ExportWorkbook : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QString Path(const QString& name) const { return QDir(dir.path()).filePath(name); }
  QStringList Entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
};

TEST_F(ExportWorkbook, HeaderAndRowsAsTextCells) {
  // The values look like numbers, zero-padded codes, decimals, scientific notation, markup
  // characters and a formula, and each must still come back as plain text.
  const std::vector<QStringList> rows = {
      {"1", "000123", "螺丝 M6", "博世", "X1", "台", "2024-03-05 14:07:09", "12", "工程A"},
      {"2", "1e5", "<垫片> & \"圈\"", "", "0.50", "个", "2024-03-06 08:00:00", "2.5", "=SUM(A1)"},
      {"3", "-7", "螺母", "B", "Y", "袋", "2024-03-07 09:01:02", "abc", "工程B"},
  };
  const QString path = Path("out.xlsx");
  const WorkbookResult r = WriteTextWorkbook(path, TableOf(kOutTitles, rows));
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  const Sheet s = ReadBack(path);
  ASSERT_TRUE(s.error.isEmpty()) << s.error.toStdString();
  EXPECT_EQ(s.sheetNames.size(), 1);
  EXPECT_EQ(s.maxRow, 4);
  EXPECT_EQ(s.maxColumn, 9);  // A … I
  for (int j = 0; j < 9; ++j) {
    EXPECT_EQ(s.At(1, j + 1).value, kOutTitles[j]);
    EXPECT_EQ(s.At(1, j + 1).type, "s");
    EXPECT_EQ(s.At(1, j + 1).format, "@");
  }
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 9; ++j) {
      const SheetCell& cell = s.At(i + 2, j + 1);
      EXPECT_EQ(cell.format, "@") << i << "," << j;
      // An empty string is written as an empty cell, which openpyxl reports as None.
      if (rows[i][j].isEmpty()) {
        EXPECT_EQ(cell.value, "<None>");
      } else {
        EXPECT_EQ(cell.value, rows[i][j]) << i << "," << j;
        EXPECT_EQ(cell.type, "s") << i << "," << j;  // never a number, date or formula
      }
    }
  }
  EXPECT_EQ(s.At(2, 2).value, "000123");
  EXPECT_EQ(Entries(), QStringList{"out.xlsx"});  // no temporary left behind
}

TEST_F(ExportWorkbook, ColumnsBeyondZ) {
  QStringList titles;
  QStringList row;
  // Thirty columns take the names past Z (27 is AA, 30 is AD); values are padded to three digits,
  // so j = 29 gives "030", which also checks the leading zero.
  for (int j = 0; j < 30; ++j) {
    titles << QStringLiteral("列%1").arg(j + 1);
    row << QStringLiteral("%1").arg(j + 1, 3, 10, QLatin1Char('0'));
  }
  const QString path = Path("wide.xlsx");
  ASSERT_TRUE(WriteTextWorkbook(path, TableOf(titles, {row})).ok);
  const Sheet s = ReadBack(path);
  ASSERT_EQ(s.maxColumn, 30);
  EXPECT_EQ(s.At(1, 27).value, "列27");  // AA1
  EXPECT_EQ(s.At(2, 30).value, "030");   // AD2
}

TEST_F(ExportWorkbook, HeaderOnlyForATableWithoutRows) {
  const QString path = Path("empty.xlsx");
  ASSERT_TRUE(WriteTextWorkbook(path, TableOf(kOutTitles, {})).ok);
  const Sheet s = ReadBack(path);
  // An empty table still yields its header, so max_row is 1.
  EXPECT_EQ(s.maxRow, 1);
  EXPECT_EQ(s.At(1, 9).value, "项目名称");
}

TEST_F(ExportWorkbook, ReplacesAnExistingFileOnlyWhenComplete) {
  const QString path = Path("ledger.xlsx");
  ASSERT_TRUE(WriteTextWorkbook(path, TableOf({"A"}, {{"old"}})).ok);
  // The second write replaces the first completely: a header plus two rows gives max_row 3, and
  // nothing of "old" remains.
  ASSERT_TRUE(WriteTextWorkbook(path, TableOf({"A"}, {{"new"}, {"row2"}})).ok);
  Sheet s = ReadBack(path);
  ASSERT_EQ(s.maxRow, 3);
  EXPECT_EQ(s.At(2, 1).value, "new");

  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray before = f.readAll();
  f.close();

  // A cell the format cannot hold makes the write fail half-way.
  const WorkbookResult failed = WriteTextWorkbook(path, TableOf({"A"}, {{"x"}, {QString(40000, QLatin1Char('y'))}}));
  EXPECT_FALSE(failed.ok);
  EXPECT_FALSE(failed.cancelled);
  EXPECT_FALSE(failed.error.isEmpty());

  // A cancel half-way.
  std::vector<QStringList> many(3 * kExportProgressStep, QStringList{"z"});
  int calls = 0;
  const WorkbookResult cancelled = WriteTextWorkbook(path, TableOf({"A"}, many), [&](int rows) {
    ++calls;
    return rows < 2 * kExportProgressStep;
  });
  EXPECT_TRUE(cancelled.cancelled);
  EXPECT_FALSE(cancelled.ok);
  EXPECT_EQ(calls, 2);

  // After both the failed and the cancelled write, the file still holds the bytes of the last
  // complete write, and no temporary sits beside it.
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), before);
  EXPECT_EQ(Entries(), QStringList{"ledger.xlsx"});
}

TEST_F(ExportWorkbook, MissingFolderIsReported) {
  const WorkbookResult r = WriteTextWorkbook(Path("no/such/folder/x.xlsx"), TableOf({"A"}, {{"1"}}));
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.error.isEmpty());
  // A target that is an existing folder fails too, and the folder is left in place.
  const WorkbookResult onFolder = WriteTextWorkbook(dir.path(), TableOf({"A"}, {{"1"}}));
  EXPECT_FALSE(onFolder.ok);
  EXPECT_TRUE(QFileInfo(dir.path()).isDir());
}

TEST_F(ExportWorkbook, ProgressReachesTheRowCount) {
  // 1234 rows; the reports must never go down, and the last one must equal the full count,
  // including the rows written after the last full step.
  std::vector<QStringList> rows(1234, QStringList{"1", "2"});
  int last = 0;
  ASSERT_TRUE(WriteTextWorkbook(Path("p.xlsx"), TableOf({"a", "b"}, rows), [&](int n) {
                EXPECT_GE(n, last);
                last = n;
                return true;
              }).ok);
  EXPECT_EQ(last, 1234);
}

}  // namespace
}  // namespace jxc
