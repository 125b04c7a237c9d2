// "确认出库": the booking in one transaction, its faults, its time and the issue sheet.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>

#include "core/text_rules.h"
#include "print/print_table.h"
#include "print/print_window.h"
#include "print/table_source.h"
#include "stockout_fixture.h"
#include "ui/stockout/issue_sheet.h"

namespace jxc::test {
namespace {

// The two statements each out-list line books. The match is case-sensitive, so only an update
// written in lower case and an insert written in upper case count; the clock read and the document
// statements are left out.
const QString kUpdate = QStringLiteral("update tab_total");
const QString kInsert = QStringLiteral("INSERT INTO chu_ku");

class StockOutConfirmTest : public StockOutTest {
 protected:
  // Keeps the order in which the recorder saw the statements, so a test can check that each line's
  // update comes before its insert.
  QStringList Bookings() const {
    QStringList out;
    for (const QString& s : recorder.described)
      if (s.startsWith(kUpdate) || s.startsWith(kInsert)) out << s;
    return out;
  }
  QString Stock(const QString& num) {
    const QStringList v =
        ws.Column(QStringLiteral("SELECT quantity FROM tab_total WHERE place='北京' AND num='%1'").arg(num));
    return v.isEmpty() ? QStringLiteral("<none>") : v.first();
  }
  // Three lines: P1 25 - 10, P2 10 - 3, P3 5 - 5.
  void AddThreeLines() {
    // Clearing dialogs and recorder last leaves only what the confirmation itself shows and sends.
    // An ASSERT failing here returns from this helper only, not from the test.
    SearchAll();
    AddLine(QStringLiteral("P1"), QStringLiteral("10"), QStringLiteral("一号工程"));
    AddLine(QStringLiteral("P2"), QStringLiteral("3"), QStringLiteral("二号工程"));
    AddLine(QStringLiteral("P3"), QStringLiteral("5"), QStringLiteral("一号工程"));
    ASSERT_EQ(page->outList()->RowCount(), 3);
    dialogs.ClearShown();
    recorder.Clear();
  }
  // Asserts that nothing was booked and the page still holds its lists.
  void ExpectNothingBooked(const QStringList& before, const QList<QStringList>& outBefore, int resultRows) {
    // A refused confirmation must leave the database, the out-list rows and the result list
    // exactly as they were, with no success message and no preview.
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(client->OutRows(), outBefore);
    EXPECT_EQ(page->resultList()->RowCount(), resultRows);
    EXPECT_FALSE(dialogs.MessageTexts().contains(QStringLiteral("出库成功")));
    EXPECT_TRUE(dialogs.previews.empty());
  }
};

// Beijing time now, as the database clock gives it.
QDateTime BeijingNow() {
  // Adds eight hours to UTC and then relabels the value as local time without converting it, so
  // its fields read as Beijing wall-clock time on any machine. For example, 06:00 UTC becomes
  // 14:00 marked as local, comparable with a stamp parsed from the database.
  QDateTime t = QDateTime::currentDateTimeUtc().addSecs(8 * 3600);
  t.setTimeSpec(Qt::LocalTime);
  return t;
}

TEST_F(StockOutConfirmTest, ThreeLinesAreBookedUpdateThenInsertWithOneTime) {
  AddThreeLines();
  ASSERT_TRUE(page->ConfirmStockOut());

  // The time server of the workspace is down: the database clock stamped the rows.
  const QStringList times = ws.Column(QStringLiteral("SELECT DISTINCT time FROM chu_ku"));
  // One distinct time means all three inserts share a single stamp.
  ASSERT_EQ(times.size(), 1);
  const QString d = times.first();
  ASSERT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$")).match(d).hasMatch())
      << d.toStdString();
  // Allows two minutes between the database clock and this machine's clock.
  EXPECT_LE(std::llabs(QDateTime::fromString(d, QStringLiteral("yyyy-MM-dd HH:mm:ss")).secsTo(BeijingNow())), 120)
      << d.toStdString();
  // The clock is read exactly once for the whole confirmation.
  EXPECT_EQ(recorder.StartingWith(QStringLiteral("SELECT strftime")).size(), 1);

  // A statement is recorded as its text, " | ", then its bound values, with text quoted and
  // numbers bare. %1 is the new quantity and %4 the quantity read at search time, so P1 (25 on
  // hand, 10 out) becomes "15 ... 25". The update also needs exactly one row for num, name and
  // place.
  const QString upd = QStringLiteral(
      "update tab_total set quantity=?  where num =? and name = ? and place = ? and quantity = ? and (select count(*) "
      "from tab_total where num = ? and name = ? and place = ?) = 1 | %1 '%2' '%3' '北京' %4 '%2' '%3' '北京'");
  const QString ins = QStringLiteral(
      "INSERT INTO chu_ku (num,name,brand,unit,specs,quantity,time,place,log) VALUES (?,?,?,?,?,?,?,?,?) | '%1' '%2' "
      "'%3' '%4' '%5' %6 '%7' '北京' '%8'");
  // Quantities go as numbers, everything else as text.
  EXPECT_EQ(Bookings(), (QStringList{
                            upd.arg("15", "P1", "螺丝刀", "25"),
                            ins.arg("P1", "螺丝刀", "世达", "X1", "把", "10", d, "一号工程"),
                            upd.arg("7", "P2", "扳手", "10"),
                            ins.arg("P2", "扳手", "世达", "W2", "把", "3", d, "二号工程"),
                            upd.arg("0", "P3", "电钻", "5"),
                            ins.arg("P3", "电钻", "博世", "GSB", "台", "5", d, "一号工程"),
                        }));
  EXPECT_TRUE(recorder.failed.isEmpty());
  EXPECT_EQ(Stock("P1"), "15");
  EXPECT_EQ(Stock("P2"), "7");
  EXPECT_EQ(Stock("P3"), "0");
  // The other storeroom's row of the same product is untouched.
  EXPECT_EQ(ws.Column(QStringLiteral("SELECT quantity FROM tab_total WHERE place='宁波' AND num='P1'")),
            QStringList{"7"});
  // Rowid order follows insertion order, so the issue rows are booked in out-list order.
  EXPECT_EQ(ws.Column(QStringLiteral("SELECT num||'/'||quantity||'/'||place||'/'||log FROM chu_ku ORDER BY rowid")),
            (QStringList{"P1/10/北京/一号工程", "P2/3/北京/二号工程", "P3/5/北京/一号工程"}));

  // Only the success message is shown, and one preview is opened.
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("出库成功"));
  EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("信息："));
  EXPECT_EQ(dialogs.messages[0].icon, MsgIcon::None);
  EXPECT_EQ(dialogs.previews.size(), 1u);
  EXPECT_EQ(page->outList()->RowCount(), 0);
  EXPECT_EQ(page->resultList()->RowCount(), 0);
  EXPECT_TRUE(page->nameBox()->text().isEmpty());
  EXPECT_TRUE(page->suggestionList()->isHidden());
  // Emptying the name box reads no suggestions: the booking's last statement,
  // the lines of its document, is the last one sent.
  EXPECT_TRUE(recorder.described.last().startsWith(QStringLiteral("insert into danju_mx")))
      << recorder.described.last().toStdString();
}

TEST_F(StockOutConfirmTest, QuantitiesAreBookedAsWholeNumbers) {
  // The doubled quotes make a literal num P'5 and name O'Neil, which check that quotes survive
  // binding: stock 30 - 4 = 26.
  ws.Exec(
      QStringLiteral("INSERT INTO tab_total (num,name,brand,unit,specs,quantity,time,place) "
                     "VALUES ('P''5','O''Neil','b','m','个',30,'','北京')"));
  SearchAll();
  // The line is added with "007", but the list shows 7 and 7 is booked, so P1 goes from 25 to 18.
  AddLine(QStringLiteral("P1"), QStringLiteral("007"));
  AddLine(QStringLiteral("P2"), QStringLiteral("3"));
  AddLine(QStringLiteral("P'5"), QStringLiteral("4"), QStringLiteral("二号工程"));
  EXPECT_EQ(page->outList()->Cell(0, kOutQuantity), QStringLiteral("7"));
  recorder.Clear();
  ASSERT_TRUE(page->ConfirmStockOut());
  EXPECT_EQ(ws.Column(QStringLiteral("SELECT num||'/'||name||'/'||quantity FROM chu_ku ORDER BY rowid")),
            (QStringList{"P1/螺丝刀/7", "P2/扳手/3", "P'5/O'Neil/4"}));
  // "integer" on every row shows the quantity was bound as a number, not as the text typed.
  EXPECT_EQ(ws.Column(QStringLiteral("SELECT typeof(quantity) FROM chu_ku")),
            (QStringList{"integer", "integer", "integer"}));
  EXPECT_EQ(Stock("P1"), "18");
  EXPECT_EQ(Stock("P2"), "7");
  EXPECT_EQ(Stock("P''5"), "26");
  EXPECT_TRUE(recorder.failed.isEmpty());
}

TEST_F(StockOutConfirmTest, OnlyAWholeNumberIsAQuantityAndTheListCellBooksNothingElse) {
  // The box takes digits and '-' only; "1-2" is not 1 (nor "3-" 3): refused
  // before the list, nothing added.
  SearchAll();
  // Each bad figure is refused with the same message and adds no row, so the list is still empty
  // on every pass.
  for (const char* typed : {"1-2", "3-", "--4"}) {
    dialogs.ClearShown();
    AddLine(QStringLiteral("P1"), QString::fromUtf8(typed));
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{"请正确填写出库数量."}) << typed;
    EXPECT_EQ(page->outList()->RowCount(), 0) << typed;
  }
  // Full-width digits are accepted and shown as 12.
  AddLine(QStringLiteral("P1"), QStringLiteral("１２"));
  EXPECT_EQ(page->outList()->Cell(0, kOutQuantity), QStringLiteral("12"));
  // The cell is changed to 20, yet 12 is booked and stock falls from 25 to 13, so the confirmation
  // does not take the quantity from the cell text.
  page->outList()->SetCell(0, kOutQuantity, QStringLiteral("20"));
  ASSERT_TRUE(page->ConfirmStockOut());
  EXPECT_EQ(ws.Column(QStringLiteral("SELECT quantity FROM chu_ku")), QStringList{"12"});
  EXPECT_EQ(Stock("P1"), "13");
}

TEST_F(StockOutConfirmTest, AFailingStatementRollsEverythingBack) {
  AddThreeLines();
  // Only the P2 insert is aborted. It is the fourth statement, after update P1, insert P1 and
  // update P2.
  ws.Exec(
      QStringLiteral("CREATE TRIGGER refuse_p2 BEFORE INSERT ON chu_ku WHEN NEW.num = 'P2' "
                     "BEGIN SELECT RAISE(ABORT, 'ledger refuses P2'); END"));
  const QStringList before = Snapshot();
  const QList<QStringList> outBefore = client->OutRows();

  EXPECT_FALSE(page->ConfirmStockOut());
  // It got as far as the failing statement and no further.
  EXPECT_EQ(Bookings().size(), 4);
  EXPECT_EQ(recorder.failed.size(), 1);
  // The result list keeps its three rows after the rollback.
  ExpectNothingBooked(before, outBefore, 3);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  const QString text = dialogs.messages[0].text;
  EXPECT_TRUE(text.contains(QStringLiteral("ledger refuses P2"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("P2"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("没有记账"))) << text.toStdString();
  EXPECT_EQ(dialogs.messages[0].icon, MsgIcon::Stop);

  // Once the cause is gone the same out-list books.
  ws.Exec(QStringLiteral("DROP TRIGGER refuse_p2"));
  dialogs.ClearShown();
  // The first attempt left nothing half-booked, so the same list books in full: P1 goes from 25 to
  // 15.
  ASSERT_TRUE(page->ConfirmStockOut());
  EXPECT_EQ(dialogs.MessageTexts(), QStringList{"出库成功"});
  EXPECT_EQ(ws.Column(QStringLiteral("SELECT count(*) FROM chu_ku")), QStringList{"3"});
  EXPECT_EQ(Stock("P1"), "15");
}

TEST_F(StockOutConfirmTest, StockChangedSinceTheSearchIsNotOverwritten) {
  struct Case {
    const char* name;
    QString change;
  };
  // The first case lowers P2 to 8, so the update's "quantity = 10" condition matches no row. The
  // second removes the row. Both must be refused without any statement failing.
  const Case cases[] = {
      {"booked by another client", QStringLiteral("UPDATE tab_total SET quantity = 8 WHERE num='P2' AND place='北京'")},
      {"product gone", QStringLiteral("DELETE FROM tab_total WHERE num='P2' AND place='北京'")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the fixture stock and an empty out list, so the previous case's lines
    // and stock changes don't carry over.
    ws.Exec(QStringLiteral("DELETE FROM tab_total"));
    ws.Exec(kFixtureRows);
    page->ClearOutList();
    AddThreeLines();
    ws.Exec(c.change);
    const QStringList before = Snapshot();
    const QList<QStringList> outBefore = client->OutRows();
    EXPECT_FALSE(page->ConfirmStockOut());
    ExpectNothingBooked(before, outBefore, 3);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    const QString text = dialogs.messages[0].text;
    EXPECT_TRUE(text.contains(QStringLiteral("P2")) && text.contains(QStringLiteral("扳手"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("重新查询"))) << text.toStdString();
    // The refusal comes from the stock check, not from a database error.
    EXPECT_TRUE(recorder.failed.isEmpty());
  }
}

TEST_F(StockOutConfirmTest, WithoutAnyClockNothingIsBooked) {
  AddThreeLines();
  const QStringList before = Snapshot();
  const QList<QStringList> outBefore = client->OutRows();
  // The time server is down (workspace) and so is the database: the file is
  // replaced by a folder the connection cannot open.
  client->workspace->Disconnect();
  const QString file = ws.SqliteFile();
  // Renaming the file away and putting a folder in its place makes that reopen fail. The result is
  // only stored here, and the file is restored before any EXPECT runs, so the later checks read
  // the real database.
  ASSERT_TRUE(QFile::rename(file, file + QStringLiteral(".away")));
  ASSERT_TRUE(QDir().mkdir(file));
  const bool booked = page->ConfirmStockOut();
  ASSERT_TRUE(QDir().rmdir(file));
  ASSERT_TRUE(QFile::rename(file + QStringLiteral(".away"), file));

  EXPECT_FALSE(booked);
  EXPECT_TRUE(Bookings().isEmpty());
  ExpectNothingBooked(before, outBefore, 3);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("时间"))) << dialogs.messages[0].text.toStdString();
  EXPECT_TRUE(ws.Column(QStringLiteral("SELECT time FROM chu_ku WHERE time LIKE '01%' OR time LIKE '100%'")).isEmpty());
}

// An empty out list still counts as a successful confirmation: no booking statement is sent,
// success is shown, and the name box ("扳") and suggestions are cleared.
TEST_F(StockOutConfirmTest, EmptyOutListBooksNothingAndEmptiesThePage) {
  SearchAll();
  page->SetNameText(QStringLiteral("扳"));
  recorder.Clear();
  dialogs.ClearShown();
  EXPECT_TRUE(page->ConfirmStockOut());
  EXPECT_TRUE(Bookings().isEmpty());
  EXPECT_EQ(dialogs.MessageTexts(), QStringList{"出库成功"});
  EXPECT_TRUE(dialogs.previews.empty());  // the engine finds no rows
  EXPECT_EQ(page->resultList()->RowCount(), 0);
  EXPECT_TRUE(page->nameBox()->text().isEmpty());
  EXPECT_TRUE(page->suggestionList()->isHidden());
}

TEST_F(StockOutConfirmTest, IssueSheetRequestCarriesTheSheetsValues) {
  // Builds the request only, with no database or page involved, so every field can be compared to
  // a constant.
  const MemoryTableSource source;
  const QString t = QStringLiteral("2024年3月5日14时7分9秒");
  const PrintRequest r = IssueSheetRequest(source, t);
  EXPECT_EQ(r.sourceGrid, nullptr);
  EXPECT_EQ(r.sourceList, &source);
  // The title is two lines joined by \r\n: the first line, then the time followed by 库房出库明细.
  EXPECT_EQ(r.title, QStringLiteral("北京澜岳科技发展有限责任公司\r\n2024年3月5日14时7分9秒库房出库明细"));
  EXPECT_EQ(r.pageHeader, QStringLiteral("\r\n2024年3月5日14时7分9秒"));
  // The footer is \r\n, then 77 spaces, then the signature label.
  EXPECT_EQ(r.pageFooter, QStringLiteral("\r\n") + QString(77, QLatin1Char(' ')) + QStringLiteral("领用人签字:"));
  EXPECT_EQ(r.rowsPerPage, 8);
  EXPECT_EQ(r.columns, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(r.columnWidths, (QList<int>{26, 27, 27, 27, 12, 12, 19, 27}));
  EXPECT_FALSE(r.sumColumn.has_value());
  EXPECT_EQ(r.titleStyle, (PrintStyle{"10", "1", "宋体", "8"}));
  EXPECT_EQ(r.pageHeaderStyle, (PrintStyle{"10", "0", "宋体", "8"}));
  EXPECT_EQ(r.pageFooterStyle, (PrintStyle{"17", "0", "宋体", "8"}));
  EXPECT_EQ(r.rowStyle, (PrintStyle{"5", "0", "宋体", "6"}));
  EXPECT_EQ(r.columnTitleStyle, (PrintStyle{"7", "1", "宋体", "7"}));
  EXPECT_EQ(r.footerMode, 0);
  EXPECT_EQ(r.pageNumbers, true);
  EXPECT_EQ(r.subtotalFontSize, 8);
  EXPECT_EQ(r.landscape, false);
  EXPECT_EQ(r.paper, 2);
  EXPECT_EQ(r.serialColumn, true);
  // With the booking's document number: the heading line names it, nothing else changes.
  const PrintRequest numbered = IssueSheetRequest(source, t, QStringLiteral("CK20240305-0007"));
  EXPECT_EQ(numbered.pageHeader, QStringLiteral("\r\n2024年3月5日14时7分9秒    单号: CK20240305-0007"));
  EXPECT_EQ(numbered.title, r.title);
  EXPECT_EQ(numbered.pageFooter, r.pageFooter);
}

// The print engine's window behind a preview.
PrintWindow* WindowOf(QDialog* preview) {
  // Looks through the top-level widgets for the PrintWindow whose Preview() is this dialog, and
  // returns nullptr if none has it.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* pw = qobject_cast<PrintWindow*>(w); pw && pw->Preview() == preview) return pw;
  return nullptr;
}

TEST_F(StockOutConfirmTest, IssueSheetOfAConfirmationReadsBackFromPdf) {
  AddThreeLines();
  const QString pdf = ws.Path(QStringLiteral("sheet.pdf"));
  QStringList titles;
  QString heading;
  // Runs while the preview is shown. Cell (2,1) holds the page header text, which is compared once
  // the number is known.
  dialogs.onPreview = [&](QDialog* preview) {
    PrintWindow* window = WindowOf(preview);
    ASSERT_NE(window, nullptr);
    heading = window->Table().CellText(2, 1);
    // The sheet was built from the out-list as it stood before it was emptied.
    EXPECT_EQ(window->Table().CellText(window->Table().HeadRows() + 3, 3), QStringLiteral("电钻"));
    // Columns count from 1, and the column titles sit on row HeadRows(). 序号 comes first as the
    // serial column.
    for (int c = 1; c <= window->Table().ColumnCount(); ++c)
      titles << window->Table().CellText(window->Table().HeadRows(), c);
    EXPECT_GT(window->ExportPdf(pdf), 0);
  };
  ASSERT_TRUE(page->ConfirmStockOut());
  ASSERT_EQ(dialogs.previews.size(), 1u);
  EXPECT_EQ(titles,
            (QStringList{"序号", "商品编号", "商品名称", "品牌", "型号", "单位", "出库数量", "备注", "指定项目"}));

  // The stamp is read back and formatted with DateTimeText, so it matches the time the sheet
  // printed.
  const QString stamp = ws.Column(QStringLiteral("SELECT time FROM chu_ku LIMIT 1")).value(0);
  const QDateTime when = QDateTime::fromString(stamp, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  ASSERT_TRUE(when.isValid());
  const QString timeText = DateTimeText(when);
  // The booking also wrote a document row of kind 'CK', and its number must appear in the heading.
  const QString number = ws.Column(QStringLiteral("SELECT doc_no FROM danju WHERE kind = 'CK'")).value(0);
  ASSERT_FALSE(number.isEmpty());
  EXPECT_EQ(heading, QStringLiteral("\r\n") + timeText + QStringLiteral("    单号: ") + number);

  QProcess p;
  // Needs pdftotext on the PATH. "-" sends the text to standard output, and the process gets at
  // most 30 seconds.
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
  ASSERT_TRUE(p.waitForFinished(30000));
  // Some CJK fonts map glyphs back to Kangxi radicals (⼿ for 手): NFKC folds them.
  const QString text = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
  // Whitespace is stripped because the extracted text may space or break cell contents anywhere.
  const QString flat = QString(text).remove(QRegularExpression(QStringLiteral("\\s")));
  EXPECT_TRUE(flat.contains(QStringLiteral("北京澜岳科技发展有限责任公司"))) << text.toStdString();
  EXPECT_TRUE(flat.contains(timeText + QStringLiteral("库房出库明细"))) << text.toStdString();
  EXPECT_TRUE(flat.contains(QStringLiteral("单号:") + number)) << text.toStdString();
  EXPECT_TRUE(flat.contains(QStringLiteral("领用人签字:"))) << text.toStdString();
  // Where from and how much: the operator's storeroom and 10 + 3 + 5.
  EXPECT_TRUE(flat.contains(QStringLiteral("库房:北京经办人:"))) << text.toStdString();
  EXPECT_TRUE(flat.contains(QStringLiteral("合计数量:18"))) << text.toStdString();
  for (const char* cell : {"螺丝刀", "扳手", "电钻", "二号工程"})
    EXPECT_TRUE(flat.contains(QString::fromUtf8(cell))) << cell;
  // The sheet has no remaining-stock column.
  EXPECT_FALSE(flat.contains(QStringLiteral("剩余库存")));
}

// A server database the document upgrade has not reached books as before:
// the sheet is printed without a number.
TEST_F(StockOutConfirmTest, WithoutDocumentTablesTheSheetHasNoNumber) {
  // Dropped behind the open connection's back, before it first looked for them.
  ws.Exec(QStringLiteral("DROP TABLE danju_mx"));
  // With both document tables gone the booking still succeeds. The heading is then just \r\n and
  // the time, with no "单号".
  ws.Exec(QStringLiteral("DROP TABLE danju"));
  AddThreeLines();
  QString heading;
  dialogs.onPreview = [&](QDialog* preview) {
    PrintWindow* window = WindowOf(preview);
    ASSERT_NE(window, nullptr);
    heading = window->Table().CellText(2, 1);
  };
  ASSERT_TRUE(page->ConfirmStockOut());
  ASSERT_EQ(dialogs.previews.size(), 1u);
  const QString stamp = ws.Column(QStringLiteral("SELECT time FROM chu_ku LIMIT 1")).value(0);
  const QDateTime when = QDateTime::fromString(stamp, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  // DateTimeText of the stored stamp has to give the same text the sheet used.
  EXPECT_EQ(heading, QStringLiteral("\r\n") + DateTimeText(when));
}

}  // namespace
}  // namespace jxc::test
