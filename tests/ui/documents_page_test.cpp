// Page "单据查询": the filters and the storeroom rule, the lines of a
// document, the reprint of a stock-out's sheet with its number, the reversal
// and the return with their messages, and the database afterwards. The races
// with a second client run on the embedded database and on PostgreSQL.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <QRegularExpression>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimeZone>
#include <functional>

#include "core/date_time.h"
#include "print/print_window.h"
#include "print/table_renderer.h"
#include "support/scripted_dialogs.h"
#include "support/statement_recorder.h"
#include "support/test_workspace.h"
#include "ui/common/result_list.h"
#include "ui/documents/document_lines_dialog.h"
#include "ui/documents/documents_page.h"
#include "ui/documents/return_dialog.h"
#include "ui/documents/reversal_dialog.h"
#include "ui/stockout/issue_sheet.h"
#include "ui/stockout/stock_out_page.h"

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace jxc::test {
namespace {

// The expected numbers pin how documents are numbered: CK for stock-outs and RK for receipts, then
// the booking day and a four-digit sequence. SetUp asserts each one, so the 宁波 stock-out on day 5
// getting 0002 after 北京's 0001 shows the daily sequence runs across storerooms.
const QString kIssue5 = QStringLiteral("CK20240305-0001");    // 北京: P1 5, P2 3 for 国贸大厦
const QString kReceipt6 = QStringLiteral("RK20240306-0001");  // 北京: P2 4
const QString kIssue7 = QStringLiteral("CK20240307-0001");    // 北京: P1 2 for 首都机场
const QString kNingbo5 = QStringLiteral("CK20240305-0002");   // 宁波: P1 1 for 宁波港

// Every booking of a test happens at 14:07:09 on the given day of the month. This is why the
// headings expect "14时7分9秒" and why the date filters can split the documents by day alone.
BookingStamp StampOn(int day) { return BookingClock::StampFor(QDateTime(QDate(2024, 3, day), QTime(14, 7, 9)), false); }

// Builds one stock-out line: brand, unit and a model of "M-" plus the part number are fixed, and
// the remark copies the place. stockBefore is the caller's figure for the stock before this line,
// so SetUp passes 25, 10 and then 20 (25 − 5) for P1 to match tab_total as it changes.
IssueLine Out(const char* num, const char* name, qint64 quantity, qint64 stockBefore, const char* place,
              const char* project) {
  IssueLine l;
  l.num = QString::fromUtf8(num);
  l.name = QString::fromUtf8(name);
  l.brand = QStringLiteral("世达");
  l.model = QStringLiteral("M-") + l.num;
  l.unitOfMeasure = QStringLiteral("把");
  l.quantity = quantity;
  l.stockBefore = stockBefore;
  l.place = QString::fromUtf8(place);
  l.project = QString::fromUtf8(project);
  l.remark = l.place;
  return l;
}

// The print engine's window behind a preview.
PrintWindow* WindowOf(QDialog* preview) {
  // Scans the top-level windows for the PrintWindow that owns this preview dialog, and returns
  // nullptr when none does, so callers must assert on the result.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* pw = qobject_cast<PrintWindow*>(w); pw && pw->Preview() == preview) return pw;
  return nullptr;
}

// The page of an ordinary operator of 北京 ("bj", id 5) over three documents
// of 北京 and one of 宁波, on the engine of the parameter (true: PostgreSQL).
class DocumentsPageTest : public ::testing::TestWithParam<bool> {
 protected:
  // On PostgreSQL the test is skipped when the workspace finds no server. The embedded engine
  // starts from an empty database, so every row the tests see comes from the inserts and bookings
  // below.
  void SetUp() override {
    if (GetParam()) {
      if (!ws.UsePostgres()) GTEST_SKIP() << "no PostgreSQL test server (JXC_TEST_PG_PORT unset)";
    } else {
      ws.CreateEmptyDatabase();
    }
    // Users 1, 5 and 6 are the super administrator of 总库房 and the operators of 北京 and 宁波; LogIn
    // and the race test sign in by these ids.
    Exec(
        "INSERT INTO user_tab (id, username, password, address) VALUES "
        "(1, 'admin', 'x', '总库房'), (5, 'bj', 'x', '北京'), (6, 'nb', 'x', '宁波')");
    // Opening stock: 北京 has P1 25 and P2 10, 宁波 has P1 7. After the three 北京 bookings below, P1 is
    // 25 − 5 − 2 = 18 and P2 is 10 − 3 + 4 = 11, the base figures every later Stock check starts
    // from.
    Exec(
        "INSERT INTO tab_total (num,name,brand,unit,specs,quantity,time,place) VALUES "
        "('P1','螺丝刀','世达','M-P1','把',25,'2024-01-02 08:00:00','北京'),"
        "('P2','扳手','世达','M-P2','把',10,'2024-01-02 08:00:00','北京'),"
        "('P1','螺丝刀','世达','M-P1','把',7,'2024-01-02 08:00:00','宁波')");
    // The documents are booked through the workspace rather than by SQL, so they carry the same
    // header, lines and numbers the page reads.
    workspace = ws.SignIn(5, QStringLiteral("北京"), QStringLiteral("bj"));
    ASSERT_EQ(
        workspace
            ->BookIssue({Out("P1", "螺丝刀", 5, 25, "北京", "国贸大厦"), Out("P2", "扳手", 3, 10, "北京", "国贸大厦")},
                        StampOn(5))
            .documentNumber,
        kIssue5);
    // The last figure, 7, equals P2's stock in 北京 at that point (10 − 3), the same way Out's
    // stockBefore tracks the stock.
    ReceiptLine in{"P2", "扳手", "世达", "M-P2", "把", 4, "北京", false, 7};
    ASSERT_EQ(workspace->BookReceipt({in}, StampOn(6)).documentNumber, kReceipt6);
    ASSERT_EQ(workspace->BookIssue({Out("P1", "螺丝刀", 2, 20, "北京", "首都机场")}, StampOn(7)).documentNumber,
              kIssue7);
    // The 宁波 document is booked by the 宁波 operator on the same day as kIssue5. The filter tests
    // use it to prove the 北京 operator never sees it, even when its number matches a filter.
    ASSERT_EQ(ws.SignIn(6, QStringLiteral("宁波"), QStringLiteral("nb"))
                  ->BookIssue({Out("P1", "螺丝刀", 1, 7, "宁波", "宁波港")}, StampOn(5))
                  .documentNumber,
              kNingbo5);
    // The context holds a reference to *workspace and the page holds the context, so they are
    // built in this order and must be torn down page first.
    ctx = std::make_unique<MainContext>(MainContext{*workspace, nullptr});
    page = std::make_unique<DocumentsPage>(*ctx);
  }
  void TearDown() override {
    // The page goes first, before its context and workspace, and before the preview windows it may
    // have opened are closed below.
    page.reset();
    // The reprints left their previews open, as for the operator.
    QList<QPointer<QWidget>> windows;
    // The top-level list is copied into guarded pointers before anything is deleted. Deleting one
    // window can destroy others it owns, and a QPointer then reads null instead of dangling.
    for (QWidget* w : QApplication::topLevelWidgets()) windows << w;
    for (const QPointer<QWidget>& w : windows)
      if (w && w->objectName() == QStringLiteral("打印预览")) delete w.data();
    // Flushes deleteLater calls made by the closed windows so no deferred deletion outlives the
    // test. The clock hook is then reset so a fixed clock from one test cannot leak into the next.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    InstallClock(nullptr);
  }

  // Runs the statement on the PostgreSQL test server or on the embedded database, according to the
  // suite parameter, so each check reads the engine the page wrote to.
  void Exec(const char* sql) { GetParam() ? ws.ServerExec(QString::fromUtf8(sql)) : ws.Exec(QString::fromUtf8(sql)); }
  QStringList Column(const QString& sql) { return GetParam() ? ws.ServerColumn(sql) : ws.Column(sql); }
  // Returns the 北京 stock of a part as text, or an empty string when no row matches, since value(0)
  // of an empty list is a default QString.
  QString Stock(const char* num) {
    return Column(QStringLiteral("SELECT quantity FROM tab_total WHERE place = '北京' AND num = '%1'").arg(num))
        .value(0);
  }
  // Lists the numbers of one kind of document in ascending order. The tests use kind 'HC' for
  // reversals and 'TK' for returns, as the page's success messages confirm.
  QStringList Documents(const char* kind) {
    return Column(QStringLiteral("SELECT doc_no FROM danju WHERE kind = '%1' ORDER BY doc_no").arg(kind));
  }

  // Another operator signs in: a new workspace and page.
  void LogIn(int id, const QString& storeroom) {
    // The old page is destroyed before the workspace it reaches through ctx is replaced; the
    // reverse order would leave the page with a dangling reference.
    page.reset();
    workspace = ws.SignIn(id, storeroom);
    ctx = std::make_unique<MainContext>(MainContext{*workspace, nullptr});
    page = std::make_unique<DocumentsPage>(*ctx);
  }

  // Uses EXPECT rather than ASSERT because ASSERT cannot return a value. A missing widget is
  // reported with its object name, and the caller then dereferences nullptr, which ends the test
  // loudly.
  template <typename T>
  T* Find(const char* name) {
    T* w = page->findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  // Finds a button by its visible caption, not its object name, so the tests follow what the
  // operator reads on the page.
  QPushButton* Button(const char* caption) {
    for (QPushButton* b : page->findChildren<QPushButton*>())
      if (b->text() == QString::fromUtf8(caption)) return b;
    ADD_FAILURE() << "no button " << caption;
    return nullptr;
  }
  void Click(const char* caption) {
    QPushButton* b = Button(caption);
    // These ASSERTs return only from Click, so a missing or greyed button records a failure and
    // skips the click, while the test itself goes on.
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isEnabled()) << caption;
    b->click();
  }
  // Every filter emptied, the date range off.
  void ClearFilters() {
    // Index 0 of the kind box is "全部", so ClearFilters leaves only the page's own storeroom rule
    // in force.
    Find<QCheckBox>("选择框_按日期查询")->setChecked(false);
    Find<QComboBox>("组合框_单据类型")->setCurrentIndex(0);
    for (const char* edit : {"编辑框_单据项目", "编辑框_单据操作员", "编辑框_单据单号"}) Find<QLineEdit>(edit)->clear();
  }
  void SetRange(QDate from, QDate to) {
    // Turning the checkbox on is what makes the page apply the two dates; without it the dates are
    // ignored.
    Find<QCheckBox>("选择框_按日期查询")->setChecked(true);
    Find<QDateTimeEdit>("日期框_单据开始日期")->setDate(from);
    Find<QDateTimeEdit>("日期框_单据结束日期")->setDate(to);
  }
  QStringList Numbers() {
    QStringList numbers;
    // Column 0 holds the document number, so Numbers reads the list in its shown order.
    for (int r = 0; r < page->List()->RowCount(); ++r) numbers << page->List()->Cell(r, 0);
    return numbers;
  }
  // Column 8 is "状态" in the title list checked by the first test. The row is looked up by number
  // because re-listing can reorder the rows.
  QString StateOf(const QString& number) { return page->List()->Cell(page->List()->FindRow(0, number), 8); }
  void Select(const QString& number) {
    // FindRow returns a negative row when the number is not listed, which the assert turns into a
    // failure naming the missing number.
    const int row = page->List()->FindRow(0, number);
    ASSERT_GE(row, 0) << number.toStdString();
    page->List()->SelectRow(row);
  }
  // Every document of the operator's storeroom, listed.
  void ListAll() {
    ClearFilters();
    Click("查询");
  }
  void ExpectMessage(const QString& text, MsgIcon icon) {
    // Checks the newest message only, so earlier messages in the same test do not matter. Every
    // result message of the page is expected under the title "提示".
    ASSERT_FALSE(dialogs.messages.empty());
    EXPECT_EQ(dialogs.LastMessage().text, text);
    EXPECT_EQ(dialogs.LastMessage().title, QStringLiteral("提示"));
    EXPECT_EQ(dialogs.LastMessage().icon, icon);
  }
  // Reverses the selected document: `set` works in the reason dialog (which
  // is then confirmed with "确定"), then the question is answered `answer`.
  void ReverseWith(const std::function<void(ReversalDialog*)>& set, MsgAnswer answer = MsgAnswer::Yes) {
    // Scripts are queued before the click and run in order when a modal dialog opens, so the
    // reason dialog must be the next modal this click shows.
    dialogs.modalScripts.push_back([set](QDialog* d) {
      auto* dialog = qobject_cast<ReversalDialog*>(d);
      EXPECT_NE(dialog, nullptr);
      if (!dialog) return int(QDialog::Rejected);
      set(dialog);
      // Clicks "确定" only when `set` left the dialog unresolved, so a script that already cancelled
      // or accepted is not overridden. The returned result is what exec() reports to the page.
      if (dialog->result() == QDialog::Rejected) dialog->findChild<QPushButton*>(QStringLiteral("按钮_确定"))->click();
      return dialog->result();
    });
    // The yes/no answer is queued for the confirmation question the page asks after the reason is
    // accepted.
    dialogs.yesNoAnswers.push_back(answer);
    Click("冲销");
  }
  // Reverses the selected document with `reason`, confirmed.
  void ReverseSelected(const QString& reason) {
    ReverseWith([reason](ReversalDialog* d) { d->ReasonEdit()->setText(reason); });
  }
  // Returns the selected stock-out: `set` types into the dialog, then "确定".
  void ReturnSelected(const std::function<void(ReturnDialog*)>& set) {
    // Unlike ReverseWith, "确定" is always clicked, so a script that enters nothing still submits an
    // empty return; AReturnOfNothingIsTheDomainsRefusal relies on this.
    dialogs.modalScripts.push_back([set](QDialog* d) {
      auto* dialog = qobject_cast<ReturnDialog*>(d);
      EXPECT_NE(dialog, nullptr);
      if (!dialog) return int(QDialog::Rejected);
      set(dialog);
      dialog->findChild<QPushButton*>(QStringLiteral("按钮_确定"))->click();
      return dialog->result();
    });
    Click("退库");
  }

  // The fixture owns the database (ws) and the dialog script queue (dialogs). Members are
  // destroyed in reverse order, so page, ctx and workspace go before ws, on top of the explicit
  // order in TearDown.
  TestWorkspace ws;
  ScriptedDialogs dialogs;
  std::unique_ptr<Workspace> workspace;
  std::unique_ptr<MainContext> ctx;
  std::unique_ptr<DocumentsPage> page;
};

// The cases that need no second engine.
class DocumentsPageSqliteTest : public DocumentsPageTest {};
// Another client acting between the page's list and its action.
class DocumentsPageRaceTest : public DocumentsPageTest {};

TEST_P(DocumentsPageSqliteTest, ColumnsCaptionsAndAccessibleNames) {
  ResultList* list = page->List();
  QStringList titles;
  // Expected captions follow the documented column order; Numbers uses column 0 and StateOf uses
  // column 8 from this list.
  for (int c = 0; c < list->ColumnCount(); ++c) titles << list->ColumnTitle(c);
  EXPECT_EQ(titles, (QStringList{"单号", "类型", "日期", "库房", "项目", "操作员", "行数", "数量合计", "状态"}));
  auto* kind = Find<QComboBox>("组合框_单据类型");
  QStringList kinds;
  for (int i = 0; i < kind->count(); ++i) kinds << kind->itemText(i);
  // Index positions in this list are what the filter cases use: 1 for 出库, 2 for 入库 and 3 for 冲销.
  EXPECT_EQ(kinds, (QStringList{"全部", "出库", "入库", "冲销", "退库", "调拨", "盘点", "调拨签收", "调拨退回"}));
  auto* direction = Find<QComboBox>("组合框_单据方向");
  QStringList directions;
  for (int i = 0; i < direction->count(); ++i) directions << direction->itemText(i);
  EXPECT_EQ(directions, (QStringList{"全部", "调出", "调入"}));

  // Each input once under its caption, for screen readers and the accessibility bus.
  const std::pair<const char*, const char*> inputs[] = {
      {"开始日期", "QDateTimeEdit"}, {"结束日期", "QDateTimeEdit"}, {"类型", "QComboBox"}, {"方向", "QComboBox"},
      {"项目", "QLineEdit"},         {"操作员", "QLineEdit"},       {"单号", "QLineEdit"}};
  // Each caption must name exactly one widget, so a label and its input sharing an accessible name
  // would fail here just as a missing name would.
  for (const auto& [caption, type] : inputs) {
    QList<QWidget*> named;
    for (QWidget* w : page->findChildren<QWidget*>())
      if (w->accessibleName() == QString::fromUtf8(caption)) named << w;
    ASSERT_EQ(named.size(), 1) << caption;
    EXPECT_TRUE(named[0]->inherits(type)) << caption;
  }
  // Nothing listed, nothing selected: only the search.
  for (const char* caption : {"查看", "重打", "冲销", "退库", "签收", "退回", "导出"})
    EXPECT_FALSE(Button(caption)->isEnabled()) << caption;
  EXPECT_TRUE(Button("查询")->isEnabled());
}

TEST_P(DocumentsPageSqliteTest, EachFilterNarrowsTheListOfTheOwnStoreroom) {
  // All three 北京 documents are listed; 宁波's never is, since the operator's storeroom limits the
  // search.
  ListAll();
  // Newest first; 宁波's document is not his.
  EXPECT_EQ(Numbers(), (QStringList{kIssue7, kReceipt6, kIssue5}));
  // The oldest document is last: 2 lines and a quantity total of 8 (P1 5 + P2 3), booked by "bj"
  // in 北京 for 国贸大厦, state 正常.
  EXPECT_EQ(page->List()->Row(2),
            (QStringList{kIssue5, "出库单", "2024-03-05 14:07:09", "北京", "国贸大厦", "bj", "2", "8", "正常"}));
  EXPECT_EQ(page->List()->Row(1).mid(1, 2), (QStringList{"入库单", "2024-03-06 14:07:09"}));
  EXPECT_EQ(Find<QLabel>("标签_单据合计")->text(), QStringLiteral("共 3 张单据"));
  // Export becomes available once something is listed, unlike in the empty start state checked
  // above.
  EXPECT_TRUE(Button("导出")->isEnabled());

  const struct {
    const char* label;
    std::function<void()> set;
    QStringList expected;
  } cases[] = {
      {"one day",
       [&] {
         SetRange({2024, 3, 6}, {2024, 3, 6});
       },
       {kReceipt6}},
      {"two days",
       [&] {
         SetRange({2024, 3, 5}, {2024, 3, 6});
       },
       {kReceipt6, kIssue5}},
      {"kind 出库", [&] { Find<QComboBox>("组合框_单据类型")->setCurrentIndex(1); }, {kIssue7, kIssue5}},
      {"kind 入库", [&] { Find<QComboBox>("组合框_单据类型")->setCurrentIndex(2); }, {kReceipt6}},
      {"kind 冲销", [&] { Find<QComboBox>("组合框_单据类型")->setCurrentIndex(3); }, {}},
      {"project contains", [&] { Find<QLineEdit>("编辑框_单据项目")->setText("机场"); }, {kIssue7}},
      {"operator", [&] { Find<QLineEdit>("编辑框_单据操作员")->setText("bj"); }, {kIssue7, kReceipt6, kIssue5}},
      {"another operator", [&] { Find<QLineEdit>("编辑框_单据操作员")->setText("nb"); }, {}},
      {"number contains", [&] { Find<QLineEdit>("编辑框_单据单号")->setText("0305"); }, {kIssue5}},
  };
  // Each case starts from cleared filters, so exactly one filter is active per case. The count
  // label must agree with the list length, including "共 0 张单据" for the empty results.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // "0305" also appears in kNingbo5, so the "number contains" case shows the storeroom rule
    // still applies under a number filter.
    ClearFilters();
    c.set();
    Click("查询");
    EXPECT_EQ(Numbers(), c.expected);
    EXPECT_EQ(Find<QLabel>("标签_单据合计")->text(), QStringLiteral("共 %1 张单据").arg(c.expected.size()));
  }
  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.MessageTexts().join('|').toStdString();
  EXPECT_TRUE(dialogs.modalShown.empty());  // an ordinary operator is not asked for a storeroom

  // An end before the start is refused, as on the ledger pages.
  SetRange({2024, 3, 7}, {2024, 3, 5});
  Click("查询");
  EXPECT_EQ(dialogs.LastMessage().text, QStringLiteral("当前选择的日期不正确."));
  EXPECT_EQ(dialogs.LastMessage().icon, MsgIcon::Stop);
}

// What may be done with a listed document is the workspace's answer for its
// kind and state: a count is listed under its kind and neither reversed nor
// returned, a transfer is printed again.
TEST_P(DocumentsPageSqliteTest, EveryKindIsListedAndItsActionsComeFromTheWorkspace) {
  const StocktakeOutcome started = workspace->StartStocktake(QStringLiteral("北京"), QString(), StampOn(8));
  ASSERT_TRUE(started.Done()) << started.message.toStdString();
  ASSERT_TRUE(workspace->SaveStocktakeCounts(started.count.header.id, {{1, 21}}).Done());
  const StocktakeOutcome posted = workspace->PostStocktake(started.count.header.id, StampOn(8));
  ASSERT_TRUE(posted.Done()) << posted.message.toStdString();
  ASSERT_FALSE(posted.documentNumber.isEmpty());
  // A transfer of 2 × P2 from 北京 to 宁波; 11 equals P2's 北京 stock at this point, as in SetUp.
  const TransferOutcome moved = workspace->BookTransfer(QStringLiteral("北京"), QStringLiteral("宁波"),
                                                        {{"P2", "扳手", "世达", "M-P2", "把", 2, 11}}, StampOn(9));
  ASSERT_TRUE(moved.Booked()) << moved.message.toStdString();

  ClearFilters();
  auto* kind = Find<QComboBox>("组合框_单据类型");
  kind->setCurrentIndex(kind->findText(QStringLiteral("盘点")));
  Click("查询");
  // Filtering by kind 盘点 must find the posted count alone and label it 盘点单.
  ASSERT_EQ(Numbers(), QStringList{posted.documentNumber});
  EXPECT_EQ(page->List()->Row(0).mid(1, 1), QStringList{"盘点单"});
  Select(posted.documentNumber);
  const struct {
    QString number;
    bool reprint;
    QString reversal, ret;
  } cases[] = {
      {posted.documentNumber, false, QStringLiteral("盘点单不能冲销."), QStringLiteral("只能对出库单办理退库.")},
      {moved.number, true, QStringLiteral("调拨单不能冲销."), QStringLiteral("只能对出库单办理退库.")},
      {kIssue5, true, QString(), QString()},
      {kReceipt6, false, QString(), QStringLiteral("只能对出库单办理退库.")},
  };
  ListAll();
  // For each kind, the buttons must follow the workspace's refusal text: enabled exactly when the
  // text is empty, with that text as the tooltip. The case table also pins that only stock-outs
  // and transfers can be printed again.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number.toStdString());
    Select(c.number);
    // Listed() is indexed by list row, so the summary used here is the one the page holds for the
    // selected row.
    const DocumentSummary& summary = page->Listed()[page->List()->FindRow(0, c.number)];
    EXPECT_EQ(workspace->ReversalRefusal(summary), c.reversal);
    EXPECT_EQ(workspace->ReturnRefusal(summary), c.ret);
    EXPECT_EQ(Button("冲销")->isEnabled(), c.reversal.isEmpty());
    EXPECT_EQ(Button("退库")->isEnabled(), c.ret.isEmpty());
    // A greyed action says why on hover.
    EXPECT_EQ(Button("冲销")->toolTip(), c.reversal);
    EXPECT_EQ(Button("退库")->toolTip(), c.ret);
    EXPECT_EQ(Button("重打")->isEnabled(), c.reprint);
  }
}

TEST_P(DocumentsPageSqliteTest, PresetsFillTheRangeInBeijingTime) {
  // The fixed clock reads 10:30 in Beijing time on day 20 of the month, so "本月" must run from the
  // 1st to the 20th whatever zone the test machine uses.
  InstallClock([] { return QDateTime(QDate(2024, 3, 20), QTime(10, 30), QTimeZone(kBeijingOffsetSeconds)); });
  ClearFilters();
  Find<QPushButton>("按钮_单据本月")->click();
  EXPECT_TRUE(Find<QCheckBox>("选择框_按日期查询")->isChecked());
  EXPECT_EQ(Find<QDateTimeEdit>("日期框_单据开始日期")->date(), QDate(2024, 3, 1));
  EXPECT_EQ(Find<QDateTimeEdit>("日期框_单据结束日期")->date(), QDate(2024, 3, 20));
  Click("查询");
  EXPECT_EQ(Numbers(), (QStringList{kIssue7, kReceipt6, kIssue5}));
  // All documents are booked in the clock's month, so "上月" lists none.
  Find<QPushButton>("按钮_单据上月")->click();
  Click("查询");
  EXPECT_EQ(Numbers(), QStringList());
}

TEST_P(DocumentsPageSqliteTest, SuperAdministratorPicksTheStoreroom) {
  // The super administrator is asked for a storeroom each time he searches; the first script picks
  // 宁波 and lists only kNingbo5.
  LogIn(1, QStringLiteral("总库房"));
  dialogs.modalScripts.push_back([](QDialog* d) {
    auto* places = d->findChild<QComboBox*>();
    places->setCurrentIndex(places->findText(QStringLiteral("宁波")));
    for (QPushButton* b : d->findChildren<QPushButton*>())
      if (b->text().contains(QStringLiteral("确定"))) b->click();
    return d->result();
  });
  ListAll();
  EXPECT_EQ(Numbers(), QStringList{kNingbo5});
  // No storeroom chosen: every storeroom.
  ListAll();
  // The second search has no script for the storeroom picker. The list is then every storeroom's
  // documents, newest first, and two pickers were shown in all.
  EXPECT_EQ(Numbers(), (QStringList{kIssue7, kReceipt6, kNingbo5, kIssue5}));
  EXPECT_EQ(dialogs.modalShown.size(), 2u);
  // He reverses receipts of every storeroom, but issues nothing.
  Select(kReceipt6);
  EXPECT_TRUE(Button("冲销")->isEnabled());
  Select(kIssue5);
  EXPECT_FALSE(Button("冲销")->isEnabled());
  EXPECT_FALSE(Button("退库")->isEnabled());
  EXPECT_TRUE(Button("重打")->isEnabled());
}

TEST_P(DocumentsPageSqliteTest, ViewAndDoubleClickShowTheLines) {
  ListAll();
  QString heading;
  QList<QStringList> lines;
  // One script reads the heading and rows of the lines dialog and accepts it; it is queued once
  // per opening, since each opening consumes one script.
  const auto read = [&](QDialog* d) {
    auto* dialog = qobject_cast<DocumentLinesDialog*>(d);
    EXPECT_NE(dialog, nullptr);
    if (!dialog) return int(QDialog::Rejected);
    heading = dialog->Heading();
    lines.clear();
    for (int r = 0; r < dialog->Lines()->RowCount(); ++r) lines << dialog->Lines()->Row(r);
    return int(QDialog::Accepted);
  };
  dialogs.modalScripts.push_back(read);
  Select(kIssue5);
  Click("查看");
  EXPECT_TRUE(heading.contains(QStringLiteral("单号: ") + kIssue5)) << heading.toStdString();
  EXPECT_TRUE(heading.contains(QStringLiteral("项目: 国贸大厦"))) << heading.toStdString();
  // Each row is line number, part, name, brand, model, unit, quantity, project, and the quantity
  // already returned, which is 0 here.
  EXPECT_EQ(lines, (QList<QStringList>{{"1", "P1", "螺丝刀", "世达", "M-P1", "把", "5", "国贸大厦", "0"},
                                       {"2", "P2", "扳手", "世达", "M-P2", "把", "3", "国贸大厦", "0"}}));

  dialogs.modalScripts.push_back(read);
  // A double-click on a row opens the same dialog as "查看", for the receipt this time.
  emit page->List()->RowDoubleClicked(page->List()->FindRow(0, kReceipt6));
  EXPECT_TRUE(heading.contains(QStringLiteral("单号: ") + kReceipt6));
  ASSERT_EQ(lines.size(), 1);
  EXPECT_EQ(lines[0].mid(1, 2), (QStringList{"P2", "扳手"}));
  EXPECT_EQ(lines[0][6], "4");
  // Below the rows: nothing.
  emit page->List()->RowDoubleClicked(-1);
  EXPECT_EQ(dialogs.modalShown.size(), 2u);
}

TEST_P(DocumentsPageSqliteTest, ReprintPrintsTheIssueSheetWithItsNumber) {
  ListAll();
  Select(kReceipt6);
  EXPECT_FALSE(Button("重打")->isEnabled());  // the issue sheet is a stock-out's
  Select(kIssue5);
  QString heading, title, footer;
  QStringList first;
  // The preview hook reads the table through the print window. Cells are 1-based: row 1 holds the
  // title, row 2 the heading, and the lines start after HeadRows().
  dialogs.onPreview = [&](QDialog* preview) {
    PrintWindow* window = WindowOf(preview);
    ASSERT_NE(window, nullptr);
    title = window->Table().CellText(1, 1);
    heading = window->Table().CellText(2, 1);
    for (int c = 1; c <= window->Table().ColumnCount(); ++c)
      first << window->Table().CellText(window->Table().HeadRows() + 1, c);
    // HeadRows() + 3 is the first row after the two document lines.
    footer = window->Table().CellText(window->Table().HeadRows() + 3, 1);  // below the document's two lines
  };
  Click("重打");
  ASSERT_EQ(dialogs.previews.size(), 1u);
  // The title carries the booking time of the document (14:07:09 on the 5th), not the time of the
  // reprint.
  EXPECT_EQ(title, QStringLiteral("北京澜岳科技发展有限责任公司\r\n2024年3月5日14时7分9秒库房出库明细"));
  // As booked (备注 was empty on the out-list, it stays empty), with where, who
  // and how much, and marked as a copy with the time it was printed again.
  EXPECT_TRUE(heading.endsWith(QStringLiteral("\r\n2024年3月5日14时7分9秒    单号: ") + kIssue5))
      << heading.toStdString();
  // The heading starts with "补打" and the reprint time. The hour, minute and second parts may each
  // be missing, so the pattern does not depend on the current time having non-zero fields.
  EXPECT_TRUE(QRegularExpression(
                  QStringLiteral("^补打 \\d{4}年\\d{1,2}月\\d{1,2}日(\\d{1,2}时(\\d{1,2}分(\\d{1,2}秒)?)?)?\r\n"))
                  .match(heading)
                  .hasMatch())
      << heading.toStdString();
  EXPECT_TRUE(footer.startsWith(QStringLiteral("库房: 北京    经办人: bj    合计数量: 8\r\n"))) << footer.toStdString();
  EXPECT_EQ(first, (QStringList{"1", "P1", "螺丝刀", "世达", "M-P1", "把", "5", "", "国贸大厦"}));
  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.MessageTexts().join('|').toStdString();

  // The preview's paper box: 241 × 140 mm fills the sheet again for that
  // paper, and this PC keeps the choice for the next sheet.
  QPointer<QDialog> preview = dialogs.previews.front();
  PrintWindow* window = WindowOf(preview);
  ASSERT_NE(window, nullptr);
  auto* paper = preview->findChild<QComboBox*>(QStringLiteral("纸张"));
  ASSERT_NE(paper, nullptr);
  // Before any choice, the preview shows the 8-line form and the workspace has no stored paper.
  EXPECT_EQ(paper->currentIndex(), int(IssuePaper::Form8Lines));
  EXPECT_EQ(workspace->IssuePaper(), QString());
  // Choosing the continuous 241 × 140 paper re-lays the same rows on that paper and stores
  // "241x140" in the workspace at once, before the preview is closed.
  emit paper->activated(int(IssuePaper::Continuous241x140));
  EXPECT_EQ(window->Table().GetPrintSettings().paper, kPaperContinuous241x140);
  EXPECT_EQ(window->Table().CellText(window->Table().HeadRows() + 1, 2), QStringLiteral("P1"));  // the rows kept
  EXPECT_EQ(workspace->IssuePaper(), QStringLiteral("241x140"));
  preview->reject();
  // The rejected preview is deleted later; flushing here ensures WindowOf finds only the next
  // preview.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  int shownPaper = -1;
  dialogs.onPreview = [&](QDialog* next) {
    // The second reprint must open on the stored paper, both in the print settings and in the
    // paper box.
    shownPaper = WindowOf(next)->Table().GetPrintSettings().paper;
    EXPECT_EQ(next->findChild<QComboBox*>(QStringLiteral("纸张"))->currentIndex(), int(IssuePaper::Continuous241x140));
  };
  Click("重打");
  EXPECT_EQ(shownPaper, kPaperContinuous241x140);
}

TEST_P(DocumentsPageSqliteTest, ReversalNeedsAReasonAndAYes) {
  ListAll();
  Select(kIssue5);
  ASSERT_TRUE(Button("冲销")->isEnabled());

  // Cancelled: nothing.
  Click("冲销");
  // No script was queued, so the reason dialog closes unconfirmed; only the dialog's title "冲销" is
  // recorded and no question is asked.
  ASSERT_EQ(dialogs.modalShown, std::vector<QString>{QStringLiteral("冲销")});
  EXPECT_TRUE(dialogs.messages.empty());
  // Empty: the dialog stays open and says so in red; nothing asked or booked.
  bool checked = false;
  dialogs.modalScripts.push_back([&](QDialog* d) {
    auto* dialog = qobject_cast<ReversalDialog*>(d);
    EXPECT_NE(dialog, nullptr);
    if (!dialog) return int(QDialog::Rejected);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("冲销单据 ") + kIssue5);
    // The whole title fits in the frame.
    EXPECT_GE(dialog->width(), QFontMetrics(dialog->font()).horizontalAdvance(dialog->windowTitle()) + 100);
    EXPECT_EQ(dialog->ReasonEdit()->accessibleName(), QStringLiteral("原因"));
    EXPECT_TRUE(dialog->Warning()->text().isEmpty());
    // A reason of spaces alone counts as empty: "确定" keeps the dialog open and shows a red warning
    // instead of closing.
    dialog->ReasonEdit()->setText(QStringLiteral("  "));
    auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("按钮_确定"));
    ok->click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);  // still open
    EXPECT_EQ(dialog->Warning()->text(), QStringLiteral("请填写冲销原因."));
    EXPECT_EQ(dialog->Warning()->styleSheet(), QStringLiteral("color: #cc0000;"));
    EXPECT_TRUE(dialogs.messages.empty());
    checked = true;
    dialog->findChild<QPushButton*>(QStringLiteral("按钮_取消"))->click();
    return dialog->result();
  });
  Click("冲销");
  EXPECT_TRUE(checked);
  EXPECT_TRUE(dialogs.messages.empty());
  // No to the question: nothing booked.
  ReverseWith([](ReversalDialog* d) { d->ReasonEdit()->setText(QStringLiteral(" 领错了 ")); }, MsgAnswer::No);
  // The question shows the reason trimmed of its spaces. Answering No books nothing, so P1 stays
  // at 18.
  EXPECT_EQ(dialogs.LastMessage().text, QStringLiteral("确定冲销单据 %1 吗?\n原因: 领错了").arg(kIssue5));
  EXPECT_EQ(dialogs.LastMessage().title, QStringLiteral("冲销"));
  EXPECT_EQ(dialogs.LastMessage().icon, MsgIcon::Question);
  EXPECT_EQ(dialogs.LastMessage().buttons, MsgButtons::YesNo);
  EXPECT_TRUE(Documents("HC").isEmpty());
  EXPECT_EQ(Stock("P1"), "18");

  int booked = 0;
  // Counts the page's Booked signal, which fires once for the confirmed reversal below.
  QObject::connect(page.get(), &DocumentsPage::Booked, [&] { ++booked; });
  ReverseSelected(QStringLiteral("领错了"));
  const QStringList reversals = Documents("HC");
  ASSERT_EQ(reversals.size(), 1);
  ExpectMessage(QStringLiteral("冲销成功,冲销单号: ") + reversals[0], MsgIcon::Information);
  EXPECT_EQ(booked, 1);
  // The reversal puts back what kIssue5 took: P1 18 + 5 = 23, P2 11 + 3 = 14.
  EXPECT_EQ(Stock("P1"), "23");
  EXPECT_EQ(Stock("P2"), "14");
  EXPECT_EQ(Column(QStringLiteral("SELECT reason || '|' || ref_no FROM danju WHERE kind = 'HC'")),
            QStringList{QStringLiteral("领错了|") + kIssue5});
  // The reversal writes negative stock-out rows of −5 and −3, ordered by part number P1 then P2.
  EXPECT_EQ(Column("SELECT quantity FROM chu_ku WHERE quantity < 0 ORDER BY num"), (QStringList{"-5", "-3"}));
  // The list was read again: the original reversed, the reversal listed.
  EXPECT_EQ(StateOf(kIssue5), QStringLiteral("已冲销"));
  EXPECT_EQ(StateOf(reversals[0]), QStringLiteral("冲销记录"));
  // Neither the reversed document nor the reversal itself can be reversed or returned again.
  for (const QString& number : {kIssue5, reversals[0]}) {
    Select(number);
    EXPECT_FALSE(Button("冲销")->isEnabled()) << number.toStdString();
    EXPECT_FALSE(Button("退库")->isEnabled()) << number.toStdString();
  }
}

TEST_P(DocumentsPageSqliteTest, PartialReturnsUpToWhatWasIssued) {
  ListAll();
  Select(kReceipt6);
  EXPECT_FALSE(Button("退库")->isEnabled());  // returns are booked against stock-outs
  Select(kIssue5);

  // "取消" books nothing.
  dialogs.modalScripts.push_back([](QDialog* d) {
    d->findChild<QPushButton*>(QStringLiteral("按钮_取消"))->click();
    return d->result();
  });
  Click("退库");
  EXPECT_TRUE(Documents("TK").isEmpty());
  EXPECT_TRUE(dialogs.messages.empty());

  ReturnSelected([](ReturnDialog* d) {
    QTableWidget* lines = d->Lines();
    ASSERT_EQ(lines->rowCount(), 2);
    EXPECT_EQ(lines->item(0, 1)->text(), QStringLiteral("螺丝刀"));
    // Column 5 is the issued quantity and column 6 what has already been returned. Each spin box's
    // maximum is issued minus returned: 5 for P1, 3 for P2.
    EXPECT_EQ(lines->item(0, 5)->text(), QStringLiteral("5"));
    EXPECT_EQ(lines->item(0, 6)->text(), QStringLiteral("0"));
    EXPECT_EQ(d->QuantityBox(0)->accessibleName(), QStringLiteral("退回数量"));
    EXPECT_EQ(d->QuantityBox(0)->maximum(), 5);
    EXPECT_EQ(d->QuantityBox(1)->maximum(), 3);
    d->QuantityBox(0)->setValue(2);
  });
  QStringList returns = Documents("TK");
  ASSERT_EQ(returns.size(), 1);
  ExpectMessage(QStringLiteral("退库成功,退库单号: ") + returns[0], MsgIcon::Information);
  // Returning 2 × P1 raises P1 from 18 to 20, while P2 stays 11. The issue lines record 2 and 0 as
  // returned.
  EXPECT_EQ(Stock("P1"), "20");
  EXPECT_EQ(Stock("P2"), "11");
  EXPECT_EQ(Column(QStringLiteral("SELECT returned FROM danju_mx WHERE doc_no = '%1' ORDER BY line_no").arg(kIssue5)),
            (QStringList{"2", "0"}));
  // The negative stock-out row carries the document's project in its log column.
  EXPECT_EQ(Column("SELECT quantity || '|' || log FROM chu_ku WHERE quantity < 0"), QStringList{"-2|国贸大厦"});
  EXPECT_EQ(StateOf(kIssue5), QStringLiteral("部分退库"));
  EXPECT_EQ(StateOf(returns[0]), QStringLiteral("退库记录"));

  // The rest comes back: what is left is the limit, then nothing is.
  Select(kIssue5);
  // After 2 of 5 are back, P1's limit drops to 3. Returning 3 × P1 and 3 × P2 brings the stock to
  // 23 and 14 and marks the issue 已退库.
  ReturnSelected([](ReturnDialog* d) {
    EXPECT_EQ(d->Lines()->item(0, 6)->text(), QStringLiteral("2"));
    EXPECT_EQ(d->QuantityBox(0)->maximum(), 3);
    d->QuantityBox(0)->setValue(3);
    d->QuantityBox(1)->setValue(3);
  });
  EXPECT_EQ(Documents("TK").size(), 2);
  EXPECT_EQ(Stock("P1"), "23");
  EXPECT_EQ(Stock("P2"), "14");
  EXPECT_EQ(StateOf(kIssue5), QStringLiteral("已退库"));
  Select(kIssue5);
  EXPECT_FALSE(Button("退库")->isEnabled());
}

TEST_P(DocumentsPageSqliteTest, AReturnSaysItsLimitAtTheLineKeepsItsReasonAndPrintsItsSheet) {
  ListAll();
  Select(kIssue5);
  QStringList cells;
  dialogs.onPreview = [&](QDialog* preview) {
    PrintWindow* window = WindowOf(preview);
    ASSERT_NE(window, nullptr);
    for (int r = 1; r <= window->Table().RowCount(); ++r)
      for (int c = 1; c <= window->Table().ColumnCount(); ++c) cells << window->Table().CellText(r, c);
  };
  ReturnSelected([](ReturnDialog* d) {
    // Column 8 of the return lines is the note column, captioned "提示".
    EXPECT_EQ(d->Lines()->horizontalHeaderItem(8)->text(), QStringLiteral("提示"));
    // A figure above what may come back is refused at the line, which says why.
    QSpinBox* box = d->QuantityBox(1);
    box->setFocus();
    box->selectAll();
    // Typed input above the box's maximum of 3 is not taken, so the value stays 0 and the line's
    // note gives the limit.
    QTest::keyClicks(box, QStringLiteral("9"));
    EXPECT_EQ(box->value(), 0);
    EXPECT_EQ(d->LineNote(1), QStringLiteral("最多还能退库 3."));
    EXPECT_EQ(d->LineNote(0), QString());
    box->setValue(1);
    EXPECT_EQ(d->LineNote(1), QString());  // a figure within the limit takes the note away
    d->QuantityBox(0)->setValue(2);
    d->ReasonEdit()->setText(QStringLiteral(" 多领了 "));
  });
  // The reason is stored trimmed, and one return records both lines (2 × P1 and 1 × P2), so the
  // sheet totals 3.
  const QStringList returns = Documents("TK");
  ASSERT_EQ(returns.size(), 1);
  EXPECT_EQ(Column(QStringLiteral("SELECT reason || '|' || ref_no FROM danju WHERE kind = 'TK'")),
            QStringList{QStringLiteral("多领了|") + kIssue5});
  ExpectMessage(QStringLiteral("退库成功,退库单号: ") + returns[0], MsgIcon::Information);
  // The sheet of the return, after the booking.
  ASSERT_EQ(dialogs.previews.size(), 1u);
  ASSERT_FALSE(cells.isEmpty());
  EXPECT_EQ(cells[0], QStringLiteral("北京澜岳科技发展有限责任公司\r\n退库单"));
  EXPECT_TRUE(cells.filter(QStringLiteral("单号: ") + returns[0]).size() == 1) << cells.join('|').toStdString();
  EXPECT_EQ(cells.filter(QStringLiteral("出库单: ") + kIssue5).size(), 1);
  EXPECT_EQ(cells.filter(QStringLiteral("库房: 北京    项目: 国贸大厦    操作员: bj")).size(), 1);
  EXPECT_EQ(cells.filter(QStringLiteral("合计数量: 3    退库原因: 多领了")).size(), 1);
  // Each line is found by its part number; the six cells after it, with the line number one cell
  // before it, must read as expected, which is why the part must not be in the first cell.
  for (const QStringList& line : {QStringList{"1", "P1", "螺丝刀", "世达", "M-P1", "把", "2"},
                                  QStringList{"2", "P2", "扳手", "世达", "M-P2", "把", "1"}}) {
    const qsizetype at = cells.indexOf(line[1]);
    ASSERT_GE(at, 1) << line.join(' ').toStdString();
    EXPECT_EQ(cells.mid(at - 1, 7), line);
  }
  // Printed again from the list, as the other sheets are: the same sheet,
  // its heading marked "补打" with the time of the reprint.
  QStringList printed = cells;
  cells.clear();
  Select(returns[0]);
  Click("重打");
  ASSERT_EQ(dialogs.previews.size(), 2u);
  // The heading cell is located in the first printing by its "单号:" text, so the reprint is
  // compared cell by cell at the same position.
  const qsizetype heading = printed.indexOf(printed.filter(QStringLiteral("单号: ") + returns[0]).value(0));
  ASSERT_GE(heading, 0);
  ASSERT_EQ(cells.size(), printed.size());
  EXPECT_TRUE(cells[heading].startsWith(QStringLiteral("补打 "))) << cells[heading].toStdString();
  EXPECT_TRUE(cells[heading].endsWith(printed[heading])) << cells[heading].toStdString();
  // Only the heading may differ between the two printings; once it is restored, every other cell
  // must match.
  cells[heading] = printed[heading];
  EXPECT_EQ(cells, printed);
}

TEST_P(DocumentsPageSqliteTest, WithoutATrustedTimeNothingIsBooked) {
  ListAll();
  Select(kIssue5);
  // The time server is unreachable in tests; the database clock made to fail too.
  ASSERT_EQ(sqlite3_create_function(
                workspace->SqliteHandle(), "strftime", -1, SQLITE_UTF8, nullptr,
                [](sqlite3_context* c, int, sqlite3_value**) { sqlite3_result_error(c, "clock unavailable", -1); },
                nullptr, nullptr),
            SQLITE_OK);
  ReverseSelected(QStringLiteral("领错了"));
  ExpectMessage(NoBookingTimeText(), MsgIcon::Exclamation);
  ReturnSelected([](ReturnDialog* d) { d->QuantityBox(0)->setValue(1); });
  ExpectMessage(NoBookingTimeText(), MsgIcon::Exclamation);
  EXPECT_TRUE(Documents("HC").isEmpty());
  EXPECT_TRUE(Documents("TK").isEmpty());
  // Both attempts must show the no-time message and leave the stock untouched at P1 18.
  EXPECT_EQ(Stock("P1"), "18");
}

TEST_P(DocumentsPageRaceTest, RefusalsAreShownAsTheDomainGivesThem) {
  ListAll();
  // A second client in the same storeroom changes the data while the page still shows its old
  // list.
  std::unique_ptr<Workspace> other = ws.SignIn(3, QStringLiteral("北京"), QStringLiteral("wangfang"));

  // Reversed by another client after the page listed it.
  Select(kIssue5);
  const DocumentOutcome first = other->ReverseDocument(kIssue5, QStringLiteral("重复领用"), StampOn(8));
  ASSERT_TRUE(first.Booked()) << first.message.toStdString();
  // The page's list is stale, so the button is still enabled; the refusal must come from the
  // domain when booking.
  ASSERT_TRUE(Button("冲销")->isEnabled());
  ReverseSelected(QStringLiteral("领错了"));
  ExpectMessage(QStringLiteral("该单据已被冲销(冲销单 %1).").arg(first.number), MsgIcon::Stop);
  EXPECT_EQ(Documents("HC"), QStringList{first.number});
  // After the refusal the page lists again, so the state shows the other client's reversal.
  EXPECT_EQ(StateOf(kIssue5), QStringLiteral("已冲销"));  // read again

  // Returned in full by another client while the dialog was open.
  Select(kIssue7);
  dialogs.ClearShown();
  QString otherReturn;
  ReturnSelected([&](ReturnDialog* d) {
    // Inside the dialog the other client returns both units of kIssue7's only line, so the page's
    // 1 more is over the limit when submitted.
    const DocumentOutcome o = other->ReturnGoods(kIssue7, {{1, 2}}, StampOn(8));
    EXPECT_TRUE(o.Booked()) << o.message.toStdString();
    otherReturn = o.number;
    d->QuantityBox(0)->setValue(1);
  });
  // The same over-return is attempted again from the other client only to obtain the domain's
  // text, which the page must have shown unchanged.
  const DocumentOutcome again = other->ReturnGoods(kIssue7, {{1, 1}}, StampOn(8));
  ASSERT_EQ(again.kind, DocumentOutcome::Kind::OverReturn);
  ExpectMessage(again.message, MsgIcon::Stop);
  EXPECT_EQ(Documents("TK"), QStringList{otherReturn});

  // A receipt whose goods are partly issued meanwhile.
  ASSERT_TRUE(other->BookIssue({Out("P2", "扳手", 12, 14, "北京", "国贸大厦")}, StampOn(8)).Booked());
  Select(kReceipt6);
  ReverseSelected(QStringLiteral("入错了"));
  // As above, the repeated attempt gives the domain's StockShort text for comparison; neither
  // attempt books, so 'HC' still holds only the first reversal.
  const DocumentOutcome shortOf = other->ReverseDocument(kReceipt6, QStringLiteral("入错了"), StampOn(8));
  ASSERT_EQ(shortOf.kind, DocumentOutcome::Kind::StockShort);
  ExpectMessage(shortOf.message, MsgIcon::Stop);

  // Returned in full: no return is offered any more.
  ListAll();
  Select(kIssue7);
  EXPECT_FALSE(Button("退库")->isEnabled());  // returned in full
  EXPECT_EQ(Stock("P2"), "2");
  EXPECT_EQ(Documents("HC"), QStringList{first.number});
}

TEST_P(DocumentsPageSqliteTest, AReturnOfNothingIsTheDomainsRefusal) {
  ListAll();
  Select(kIssue5);
  // Nothing is entered, so the dialog submits zero for every line and the refusal comes back as
  // the domain's message.
  ReturnSelected([](ReturnDialog*) {});
  ExpectMessage(QStringLiteral("请填写退库数量."), MsgIcon::Stop);
  EXPECT_TRUE(Documents("TK").isEmpty());
}

// The plain page cases run on the embedded database alone. The race cases run on both engines,
// named "Sqlite" and "Postgres" in the test names.
INSTANTIATE_TEST_SUITE_P(Sqlite, DocumentsPageSqliteTest, ::testing::Values(false));
INSTANTIATE_TEST_SUITE_P(Engines, DocumentsPageRaceTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Postgres" : "Sqlite");
                         });

}  // namespace
}  // namespace jxc::test
