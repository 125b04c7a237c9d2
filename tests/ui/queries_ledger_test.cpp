// The two ledger-query pages: controls, criteria, statements, totals,
// messages, the storeroom rule and the date presets.
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimeZone>
#include <functional>
#include <map>

#include "queries_fixture.h"
#include "support/pc_time_zone.h"
#include "ui/common/result_list.h"
#include "ui/queries/ledger_query_page.h"

namespace jxc::test {
namespace {

struct Control {
  const char* name;
  QRect geometry;
  const char* caption;  // nullptr: not checked
  bool enabled;
};

// Each entry is looked up by object name anywhere under the page but must be a direct child of it,
// with exact geometry and enabled state. A failed lookup ASSERT returns from this helper only, so
// the later entries go unchecked while the test goes on.
void CheckControls(QWidget& page, const std::vector<Control>& controls) {
  for (const Control& c : controls) {
    auto* w = page.findChild<QWidget*>(QString::fromUtf8(c.name));
    ASSERT_NE(w, nullptr) << c.name;
    EXPECT_EQ(w->parentWidget(), &page) << c.name;
    EXPECT_EQ(w->geometry(), c.geometry) << c.name;
    EXPECT_EQ(w->isEnabled(), c.enabled) << c.name;
    // A null caption skips the text check, which is how edits, pickers and the list are listed.
    if (!c.caption) continue;
    QString caption;
    // QAbstractButton covers both the radio buttons and the push buttons. Any other widget type
    // leaves the caption empty, so a non-null caption on it fails.
    if (auto* b = qobject_cast<QAbstractButton*>(w))
      caption = b->text();
    else if (auto* l = qobject_cast<QLabel*>(w))
      caption = l->text();
    EXPECT_EQ(caption, QString::fromUtf8(c.caption)) << c.name;
  }
}

// The column count must match exactly; then each column's title and width are compared. Only the
// horizontal alignment bits are checked: column 0 is left-aligned and every other column is
// centred.
void CheckColumns(ResultList* list, const std::vector<std::pair<const char*, int>>& columns) {
  ASSERT_NE(list, nullptr);
  // This is an ASSERT, not an EXPECT, so that `columns[j]` in the loop never reads past the
  // expected list.
  ASSERT_EQ(list->ColumnCount(), int(columns.size()));
  for (int j = 0; j < list->ColumnCount(); ++j) {
    EXPECT_EQ(list->ColumnTitle(j), QString::fromUtf8(columns[j].first)) << j;
    EXPECT_EQ(list->ColumnWidth(j), columns[j].second) << j;
    EXPECT_EQ(list->ColumnAlignment(j) & Qt::AlignHorizontal_Mask, j == 0 ? Qt::AlignLeft : Qt::AlignHCenter) << j;
  }
}

// Two ledger-query pages on the same context: `out` is built for the Issue book and `in` for the
// Receipt book. Their clock is driven by the `now` field.
class LedgerPages : public PageFixture {
 protected:
  // The base SetUp creates `ctx` first. The clock is then installed before the pages exist, so
  // anything a page reads from the clock while it is being built already sees `now`.
  void SetUp() override {
    PageFixture::SetUp();
    // `now` is Beijing time: the PC clock reads that instant.
    InstallClock([this] { return QDateTime(now.date(), now.time(), QTimeZone(kBeijingOffsetSeconds)); });
    MakePages();
  }
  // Called from SetUp and again from LogIn. Assigning new pages destroys the old ones, which were
  // bound to the old context.
  void MakePages() override {
    out = std::make_unique<LedgerQueryPage>(*ctx, LedgerBook::Issue, nullptr);
    in = std::make_unique<LedgerQueryPage>(*ctx, LedgerBook::Receipt, nullptr);
  }
  // The pages are reset here, before the base TearDown clears the installed clock.
  void TearDown() override {
    out.reset();
    in.reset();
    PageFixture::TearDown();
  }

  // Builds an Issue row in chu_ku with the brand fixed to 博世. `project` fills the log column,
  // which the project criterion searches. `quantity` is stored as given text, so values like "abc"
  // or "-2" can be planted. Per the Row expectation below, `unit` shows under 型号 and `specs` under
  // 单位.
  void AddOut(const QString& num, const QString& name, const QString& quantity, const QString& time,
              const QString& place, const QString& project, const QString& unit = "M6", const QString& specs = "个") {
    ws.Exec(QStringLiteral("INSERT INTO chu_ku (num, name, brand, unit, specs, quantity, time, place, log) "
                           "VALUES ('%1','%2','博世','%3','%4','%5','%6','%7','%8')")
                .arg(num, name, unit, specs, quantity, time, place, project));
  }
  // Builds a Receipt row in ru_ku with brand, unit and specs fixed to B, X1 and 台. The receipt
  // list shows these in every row.
  void AddIn(const QString& num, const QString& name, const QString& quantity, const QString& time,
             const QString& place) {
    ws.Exec(QStringLiteral("INSERT INTO ru_ku (num, name, brand, unit, specs, quantity, time, place) "
                           "VALUES ('%1','%2','B','X1','台','%3','%4','%5')")
                .arg(num, name, quantity, time, place));
  }

  // findChild searches recursively by object name and yields nullptr when nothing matches.
  template <typename T>
  T* Out(const char* name) {
    return out->findChild<T*>(QString::fromUtf8(name));
  }
  template <typename T>
  T* In(const char* name) {
    return in->findChild<T*>(QString::fromUtf8(name));
  }
  // click() emits the button's signals synchronously, so whatever the button starts has finished
  // before Click returns.
  void Click(QWidget& page, const char* name) {
    auto* b = page.findChild<QAbstractButton*>(QString::fromUtf8(name));
    ASSERT_NE(b, nullptr) << name;
    b->click();
  }
  // Text and bound values of each SELECT sent.
  QStringList Selects() const { return recorder.DescribedStartingWith("select"); }

  // Beijing wall time read through the clock; each test starts at 2024-03-20 10:30:00.
  QDateTime now{QDate(2024, 3, 20), QTime(10, 30, 0)};
  std::unique_ptr<LedgerQueryPage> out;
  std::unique_ptr<LedgerQueryPage> in;
};

// At start, every edit box and date picker is disabled, export is disabled and the total label is
// empty.
TEST_F(LedgerPages, OutPageControls) {
  CheckControls(*out, {
                          {"单选框_产品名称查询", {8, 46, 112, 16}, "按产品名称查询:", true},
                          {"编辑框_产品名称查询", {30, 67, 120, 20}, nullptr, false},
                          {"单选框_产品编号查询", {8, 101, 112, 16}, "按产品编号查询:", true},
                          {"编辑框_产品编号查询", {30, 119, 120, 20}, nullptr, false},
                          {"单选框_项目名称查询", {8, 154, 112, 16}, "按项目查询:", true},
                          {"编辑框_项目名称查询", {30, 175, 120, 20}, nullptr, false},
                          {"单选框_时间范围查询", {8, 214, 112, 16}, "按时间范围查询:", true},
                          {"日期框_起始日期1", {7, 239, 164, 21}, nullptr, false},
                          {"日期框_结束日期1", {7, 287, 164, 21}, nullptr, false},
                          {"透明标签3", {78, 266, 9, 16}, "‖", true},
                          {"按钮_今日", {7, 324, 38, 25}, "今 日", true},
                          {"按钮_昨日", {47, 324, 38, 25}, "昨 日", true},
                          {"按钮_本月", {87, 324, 38, 25}, "本 月", true},
                          {"按钮_上月", {128, 324, 38, 25}, "上 月", true},
                          {"按钮_查询", {24, 373, 129, 45}, "查询", true},
                          {"按钮_导出", {24, 440, 129, 45}, "导出", false},
                          {"透明标签19", {16, 522, 64, 24}, "总出库合计:", true},
                          {"透明标签_出库合计", {93, 522, 57, 24}, "", true},
                          {"超级列表框3", {172, 21, 737, 563}, nullptr, true},
                      });
  // The issue list has nine columns, ending with 项目名称; the receipt list below has eight.
  CheckColumns(Out<ResultList>("超级列表框3"), {{"序号", 40},
                                                {"商品编号", 65},
                                                {"商品名称", 115},
                                                {"品牌", 80},
                                                {"型号", 95},
                                                {"单位", 45},
                                                {"出库时间", 140},
                                                {"出库数量", 60},
                                                {"项目名称", 80}});
  EXPECT_EQ(out->objectName(), "出库查询");
  // No criterion is chosen at first, so 查询 before any radio click only shows the prompt checked in
  // MessagesThatStopTheQuery.
  for (auto* r : out->findChildren<QRadioButton*>()) EXPECT_FALSE(r->isChecked());
}

// The receipt page has no project criterion, and its object names carry their own suffixes.
TEST_F(LedgerPages, InPageControls) {
  CheckControls(*in, {
                         {"单选框_产品名称查询1", {8, 46, 110, 19}, "按产品名称查询:", true},
                         {"编辑框_产品名称2", {30, 75, 120, 20}, nullptr, false},
                         {"单选框_产品编号查询1", {8, 120, 110, 19}, "按产品编号查询:", true},
                         {"编辑框_产品编号2", {30, 153, 120, 20}, nullptr, false},
                         {"单选框_时间范围查询1", {8, 200, 110, 19}, "按时间范围查询:", true},
                         {"日期框_起始日期", {7, 234, 164, 21}, nullptr, false},
                         {"日期框_结束日期", {7, 282, 164, 21}, nullptr, false},
                         {"透明标签15", {80, 259, 9, 16}, "‖", true},
                         {"按钮_今日1", {11, 316, 38, 25}, "今 日", true},
                         {"按钮_昨日1", {51, 316, 38, 25}, "昨 日", true},
                         {"按钮_本月1", {91, 316, 38, 25}, "本 月", true},
                         {"按钮_上月1", {132, 316, 38, 25}, "上 月", true},
                         {"按钮_查询1", {25, 378, 129, 45}, "查询", true},
                         {"按钮_导出1", {25, 447, 129, 45}, "导出", false},
                         {"透明标签18", {16, 522, 64, 24}, "总入库合计:", true},
                         {"透明标签_入库合计", {93, 522, 57, 24}, "", true},
                         {"超级列表框5", {172, 21, 737, 563}, nullptr, true},
                     });
  CheckColumns(In<ResultList>("超级列表框5"), {{"序号", 40},
                                               {"商品编号", 70},
                                               {"商品名称", 130},
                                               {"品牌", 100},
                                               {"型号", 130},
                                               {"单位", 55},
                                               {"入库时间", 140},
                                               {"入库数量", 60}});
  EXPECT_EQ(in->objectName(), "入库查询");
}

// Radio button → (enabled controls); every other criterion control is
// disabled and every other edit box emptied — whether the radio button is
// clicked, checked with Space or checked from code (as assistive tools do).
TEST_F(LedgerPages, RadioButtonsEnableOneCriterion) {
  // setChecked from code emits toggled but not clicked. The third way therefore passes only if the
  // page reacts to the toggle itself, not to the click.
  const std::function<void(QRadioButton*)> ways[] = {
      [](QRadioButton* r) { r->click(); },
      [](QRadioButton* r) { QTest::keyClick(r, Qt::Key_Space); },
      [](QRadioButton* r) { r->setChecked(true); },
  };
  // Every way runs all cases on the same two pages, so each way starts from the radios the
  // previous way left checked.
  for (const auto& check : ways) {
    struct Case {
      QWidget* page;
      const char* radio;
      std::vector<const char*> enabled;
    };
    // Every criterion control of the issue page; each case checks all of them, not only the ones
    // it expects enabled.
    const std::vector<const char*> outControls = {"编辑框_产品名称查询", "编辑框_产品编号查询", "编辑框_项目名称查询",
                                                  "日期框_起始日期1", "日期框_结束日期1"};
    const std::vector<const char*> inControls = {"编辑框_产品名称2", "编辑框_产品编号2", "日期框_起始日期",
                                                 "日期框_结束日期"};
    const Case cases[] = {
        {out.get(), "单选框_产品名称查询", {"编辑框_产品名称查询"}},
        {out.get(), "单选框_产品编号查询", {"编辑框_产品编号查询"}},
        {out.get(), "单选框_项目名称查询", {"编辑框_项目名称查询"}},
        {out.get(), "单选框_时间范围查询", {"日期框_起始日期1", "日期框_结束日期1"}},
        {in.get(), "单选框_产品名称查询1", {"编辑框_产品名称2"}},
        {in.get(), "单选框_产品编号查询1", {"编辑框_产品编号2"}},
        {in.get(), "单选框_时间范围查询1", {"日期框_起始日期", "日期框_结束日期"}},
    };
    // Before each check, every control is enabled and each edit given "typed". What the page
    // disables and empties afterwards is then visible.
    for (const Case& c : cases) {
      const auto& all = c.page == out.get() ? outControls : inControls;
      for (const char* name : all) {
        QWidget* w = c.page->findChild<QWidget*>(QString::fromUtf8(name));
        w->setEnabled(true);
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText("typed");
      }
      auto* radio = c.page->findChild<QRadioButton*>(QString::fromUtf8(c.radio));
      check(radio);
      ASSERT_TRUE(radio->isChecked()) << c.radio;
      for (const char* name : all) {
        QWidget* w = c.page->findChild<QWidget*>(QString::fromUtf8(name));
        // The names are compared as strings so that the result does not depend on whether equal
        // literals share one address.
        const bool shouldEnable = std::find_if(c.enabled.begin(), c.enabled.end(), [&](const char* e) {
                                    return QString::fromUtf8(e) == QString::fromUtf8(name);
                                  }) != c.enabled.end();
        EXPECT_EQ(w->isEnabled(), shouldEnable) << c.radio << " → " << name;
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
          // An edit that stays enabled keeps "typed"; every disabled one must come back empty.
          EXPECT_EQ(e->text(), shouldEnable ? "typed" : "") << c.radio << " → " << name;
        }
      }
    }
    // The pages do not touch each other.
    EXPECT_TRUE(Out<QRadioButton>("单选框_时间范围查询")->isChecked());
    // Each page's last case checked its time-range radio. Running the receipt cases after the
    // issue cases did not uncheck the issue page's radio.
    EXPECT_TRUE(In<QRadioButton>("单选框_时间范围查询1")->isChecked());
  }
}

// The name criterion should pick 000123, 000124 and 000125. 000126 is at 宁波, not the signed-in 北京,
// and 000127's name lacks 螺丝.
TEST_F(LedgerPages, ProductNameQueryListsRowsAndTotals) {
  AddOut("000123", "螺丝M6", "3", "2024-03-05 14:07:09", "北京", "工程A", "型X", "盒");
  AddOut("000124", "大螺丝", "2.5", "2024-03-06 08:00:00", "北京", "工程B");
  AddOut("000125", "螺丝刀", "abc", "2024-03-07 09:00:00", "北京", "工程C");
  AddOut("000126", "螺丝", "100", "2024-03-07 09:00:00", "宁波", "工程D");
  AddOut("000127", "垫片", "100", "2024-03-07 09:00:00", "北京", "工程E");

  Click(*out, "单选框_产品名称查询");
  Out<QLineEdit>("编辑框_产品名称查询")->setText("螺丝");
  Click(*out, "按钮_查询");

  // One statement with two bound values: the typed text wrapped in % for LIKE, and the signed-in
  // storeroom.
  EXPECT_EQ(Selects(), QStringList{"select * from chu_ku where name like ? and place = ? | '%螺丝%' '北京'"});
  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.MessageTexts().join('|').toStdString();
  auto* list = Out<ResultList>("超级列表框3");
  ASSERT_EQ(list->RowCount(), 3);
  // Row layout is: sequence number, num, name, brand, unit, specs, time, quantity, then log as the
  // project name.
  EXPECT_EQ(list->Row(0),
            (QStringList{"1", "000123", "螺丝M6", "博世", "型X", "盒", "2024-03-05 14:07:09", "3", "工程A"}));
  // Sequence numbers count from 1 in list order.
  EXPECT_EQ(list->Cell(1, 0), "2");
  EXPECT_EQ(list->Cell(2, 0), "3");
  EXPECT_EQ(list->Cell(2, 8), "工程C");
  EXPECT_EQ(Out<QLabel>("透明标签_出库合计")->text(), "5");  // 3 + 2 + 0
  // Export becomes enabled once a query has listed rows.
  EXPECT_TRUE(Out<QPushButton>("按钮_导出")->isEnabled());

  // A second query starts the numbering again and replaces the rows.
  Out<QLineEdit>("编辑框_产品名称查询")->setText("刀");
  // Only 000125 contains 刀.
  Click(*out, "按钮_查询");
  ASSERT_EQ(list->RowCount(), 1);
  EXPECT_EQ(list->Row(0).mid(0, 3), (QStringList{"1", "000125", "螺丝刀"}));
  // The single row's quantity is "abc", so the total is 0.
  EXPECT_EQ(Out<QLabel>("透明标签_出库合计")->text(), "0");
}

// Reversals and returns are red-ink rows: listed with their sign, netted in the total.
TEST_F(LedgerPages, RedInkRowsShowTheirSignAndTotalsNetThem) {
  AddOut("P1", "螺丝", "5", "2024-03-05 14:07:09", "北京", "工程A");
  AddOut("P1", "螺丝", "-2", "2024-03-06 09:00:00", "北京", "工程A");
  AddIn("P1", "螺丝", "10", "2024-03-04 08:00:00", "北京");
  AddIn("P1", "螺丝", "-4", "2024-03-06 09:00:00", "北京");
  // Both pages run the same steps, each through its own object names.
  for (LedgerQueryPage* page : {out.get(), in.get()}) {
    const bool issue = page == out.get();
    SCOPED_TRACE(issue ? "出库查询" : "入库查询");
    Click(*page, issue ? "单选框_产品名称查询" : "单选框_产品名称查询1");
    page->findChild<QLineEdit*>(issue ? QStringLiteral("编辑框_产品名称查询") : QStringLiteral("编辑框_产品名称2"))
        ->setText("螺丝");
    Click(*page, issue ? "按钮_查询" : "按钮_查询1");
    auto* list = page->findChild<ResultList*>(issue ? QStringLiteral("超级列表框3") : QStringLiteral("超级列表框5"));
    ASSERT_EQ(list->RowCount(), 2);
    // The negative row is listed with its minus sign as stored.
    EXPECT_EQ(list->Cell(1, 7), issue ? "-2" : "-4");
    // The totals are net: 5 - 2 = 3 issued and 10 - 4 = 6 received.
    EXPECT_EQ(
        page->findChild<QLabel*>(issue ? QStringLiteral("透明标签_出库合计") : QStringLiteral("透明标签_入库合计"))
            ->text(),
        issue ? "3" : "6");
  }
  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.MessageTexts().join('|').toStdString();
}

// "A10" matches A100 but not B200, and "地铁" matches the log 地铁工程. The two statements differ only
// in the column searched (num, then log).
TEST_F(LedgerPages, NumberAndProjectCriteria) {
  AddOut("A100", "螺丝", "4", "2024-03-05 14:07:09", "北京", "地铁工程");
  AddOut("B200", "螺母", "6", "2024-03-05 14:07:09", "北京", "桥梁");
  Click(*out, "单选框_产品编号查询");
  Out<QLineEdit>("编辑框_产品编号查询")->setText("A10");
  Click(*out, "按钮_查询");
  Click(*out, "单选框_项目名称查询");
  Out<QLineEdit>("编辑框_项目名称查询")->setText("地铁");
  Click(*out, "按钮_查询");
  EXPECT_EQ(Selects(), (QStringList{"select * from chu_ku where num like ? and place = ? | '%A10%' '北京'",
                                    "select * from chu_ku where log like ? and place = ? | '%地铁%' '北京'"}));
  EXPECT_EQ(Out<ResultList>("超级列表框3")->Cell(0, 1), "A100");

  // Same operator id, now at 宁波. The pages are rebuilt, so the bound place changes. The recorder
  // keeps earlier statements, hence `.last()` below.
  LogIn(5, "宁波");
  // The three 宁波 rows all contain A10 somewhere in num. The 北京 row with the same num is left out
  // by place.
  AddIn("A10", "螺丝", "10", "2024-03-01 08:00:00", "宁波");
  AddIn("XA10Y", "螺母", "7", "2024-03-02 08:00:00", "宁波");
  AddIn("A10-2", "垫片", "12abc", "2024-03-03 08:00:00", "宁波");
  AddIn("A10", "螺丝", "99", "2024-03-01 08:00:00", "北京");
  Click(*in, "单选框_产品编号查询1");
  In<QLineEdit>("编辑框_产品编号2")->setText("A10");
  Click(*in, "按钮_查询1");
  EXPECT_EQ(Selects().last(), "select * from ru_ku where num like ? and place = ? | '%A10%' '宁波'");
  auto* list = In<ResultList>("超级列表框5");
  ASSERT_EQ(list->RowCount(), 3);
  EXPECT_EQ(list->Row(0), (QStringList{"1", "A10", "螺丝", "B", "X1", "台", "2024-03-01 08:00:00", "10"}));
  // 10 + 7 + 12 = 29, so the quantity "12abc" counts as 12.
  EXPECT_EQ(In<QLabel>("透明标签_入库合计")->text(), "29");
  EXPECT_TRUE(In<QPushButton>("按钮_导出1")->isEnabled());

  // Switching criterion reuses the same place binding and searches name instead of num.
  Click(*in, "单选框_产品名称查询1");
  In<QLineEdit>("编辑框_产品名称2")->setText("螺");
  Click(*in, "按钮_查询1");
  EXPECT_EQ(Selects().last(), "select * from ru_ku where name like ? and place = ? | '%螺%' '宁波'");
}

// The times on the pickers are ignored. The start bound is the start date, and the end bound is
// the day after the end date: 03-01 and 03-06 here. Row 1 falls before the start bound and row 4,
// at 03-06 00:00:01, after the end bound. The total is 2 + 3 = 5.
TEST_F(LedgerPages, DateRangeRunsToTheDayAfterTheEnd) {
  AddOut("1", "a", "1", "2024-02-29 23:59:59", "北京", "p");
  AddOut("2", "b", "2", "2024-03-01 00:00:00", "北京", "p");
  AddOut("3", "c", "3", "2024-03-05 23:59:59", "北京", "p");
  AddOut("4", "d", "4", "2024-03-06 00:00:01", "北京", "p");
  Click(*out, "单选框_时间范围查询");
  Out<QDateTimeEdit>("日期框_起始日期1")->setDateTime(QDateTime(QDate(2024, 3, 1), QTime(15, 0)));
  Out<QDateTimeEdit>("日期框_结束日期1")->setDateTime(QDateTime(QDate(2024, 3, 5), QTime(1, 0)));
  Click(*out, "按钮_查询");
  EXPECT_EQ(Selects(), QStringList{"select * from chu_ku where time>= ? and time<=? and place =? "
                                   "| '2024-03-01' '2024-03-06' '北京'"});
  auto* list = Out<ResultList>("超级列表框3");
  ASSERT_EQ(list->RowCount(), 2);
  EXPECT_EQ(list->Cell(0, 1), "2");
  EXPECT_EQ(list->Cell(1, 1), "3");
  EXPECT_EQ(Out<QLabel>("透明标签_出库合计")->text(), "5");
}

// An end date before the start date is refused with a stop icon, and no SELECT is sent.
TEST_F(LedgerPages, EndBeforeStartIsRefused) {
  AddIn("1", "a", "1", "2024-03-05 10:00:00", "北京");
  Click(*in, "单选框_时间范围查询1");
  auto* start = In<QDateTimeEdit>("日期框_起始日期");
  auto* end = In<QDateTimeEdit>("日期框_结束日期");
  start->setDate(QDate(2024, 3, 5));
  end->setDate(QDate(2024, 3, 3));
  Click(*in, "按钮_查询1");
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.LastMessage().text, "当前选择的日期不正确.");
  EXPECT_EQ(dialogs.LastMessage().title, "错误");
  EXPECT_EQ(dialogs.LastMessage().icon, MsgIcon::Stop);
  EXPECT_TRUE(Selects().isEmpty());

  // One day earlier still passes: its end bound equals the start bound.
  end->setDate(QDate(2024, 3, 4));
  // The bounds become 03-05 and 03-05. The only row, at 03-05 10:00:00, lies after that end bound,
  // so the not-found message follows.
  Click(*in, "按钮_查询1");
  EXPECT_EQ(Selects(), QStringList{"select * from ru_ku where time>= ? and time<=? and place =? "
                                   "| '2024-03-05' '2024-03-05' '北京'"});
  EXPECT_EQ(dialogs.LastMessage().text, "未查询到相关产品");
}

// Pickers left untouched after the radio click hold the clock's date, 2024-03-20, which gives the
// bounds 03-20 and 03-21.
TEST_F(LedgerPages, UntouchedPickersAreUsedAsTheyStand) {
  AddOut("1", "a", "1", "2024-03-20 08:00:00", "北京", "p");
  Click(*out, "单选框_时间范围查询");
  Click(*out, "按钮_查询");
  EXPECT_EQ(Selects(), QStringList{"select * from chu_ku where time>= ? and time<=? and place =? "
                                   "| '2024-03-20' '2024-03-21' '北京'"});
  EXPECT_EQ(Out<ResultList>("超级列表框3")->RowCount(), 1);
}

TEST_F(LedgerPages, MessagesThatStopTheQuery) {
  AddOut("1", "螺丝", "1", "2024-03-20 08:00:00", "北京", "p");
  auto* total = Out<QLabel>("透明标签_出库合计");
  auto* exportButton = Out<QPushButton>("按钮_导出");

  // With no criterion, nothing at all is recorded — not even a non-SELECT statement.
  Click(*out, "按钮_查询");  // no criterion
  EXPECT_EQ(dialogs.LastMessage().text, "请选择查询条件");
  EXPECT_EQ(dialogs.LastMessage().title, "提示");
  EXPECT_EQ(dialogs.LastMessage().icon, MsgIcon::Information);
  EXPECT_TRUE(recorder.statements.isEmpty());

  Click(*out, "单选框_产品名称查询");
  Click(*out, "按钮_查询");  // nothing typed
  EXPECT_EQ(dialogs.LastMessage().text, "请输入要查询的内容.");
  EXPECT_EQ(dialogs.LastMessage().title, "提示");
  EXPECT_TRUE(recorder.statements.isEmpty());

  Out<QLineEdit>("编辑框_产品名称查询")->setText("螺丝");
  Click(*out, "按钮_查询");
  EXPECT_EQ(total->text(), "1");
  Out<QLineEdit>("编辑框_产品名称查询")->setText("没有");
  // A query with no rows clears the list and leaves the total empty.
  Click(*out, "按钮_查询");
  EXPECT_EQ(dialogs.LastMessage().text, "未查询到相关产品");
  EXPECT_EQ(dialogs.LastMessage().title, "错误");
  EXPECT_EQ(dialogs.LastMessage().icon, MsgIcon::Exclamation);
  EXPECT_EQ(total->text(), "");  // emptied by the button before the query
  EXPECT_EQ(Out<ResultList>("超级列表框3")->RowCount(), 0);
  EXPECT_TRUE(exportButton->isEnabled());  // stays as the earlier query left it

  // A wildcard acts as one; an apostrophe is taken literally.
  Out<QLineEdit>("编辑框_产品名称查询")->setText("%");
  Click(*out, "按钮_查询");
  EXPECT_EQ(Out<ResultList>("超级列表框3")->RowCount(), 1);
  // Clears the recorded messages so that MessageTexts below holds only what the apostrophe query
  // shows.
  dialogs.ClearShown();
  Out<QLineEdit>("编辑框_产品名称查询")->setText("O'Brien");
  Click(*out, "按钮_查询");
  EXPECT_EQ(Selects().last(), "select * from chu_ku where name like ? and place = ? | '%O'Brien%' '北京'");
  // No statement failed: the apostrophe travels as a bound value. The not-found message comes from
  // having no matching rows.
  EXPECT_TRUE(recorder.failed.isEmpty());
  EXPECT_EQ(dialogs.MessageTexts(), QStringList{"未查询到相关产品"});
}

// With ru_ku dropped, the SELECT fails. The driver's error text is shown under a database-error
// title instead of the not-found message.
TEST_F(LedgerPages, FailedStatementIsReportedNotShownAsEmpty) {
  ws.Exec("DROP TABLE ru_ku");
  Click(*in, "单选框_产品名称查询1");
  In<QLineEdit>("编辑框_产品名称2")->setText("螺丝");
  Click(*in, "按钮_查询1");
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_TRUE(dialogs.LastMessage().text.startsWith("查询入库记录时数据库操作失败："));
  EXPECT_TRUE(dialogs.LastMessage().text.contains("no such table")) << dialogs.LastMessage().text.toStdString();
  EXPECT_EQ(dialogs.LastMessage().title, "数据库错误");
  EXPECT_EQ(dialogs.LastMessage().icon, MsgIcon::Stop);
  // Export stays disabled and the total stays empty after the failure.
  EXPECT_FALSE(In<QPushButton>("按钮_导出1")->isEnabled());
  EXPECT_EQ(In<QLabel>("透明标签_入库合计")->text(), "");
}

// User 1 at 总库房 is asked for a storeroom on each query through the picker dialog.
TEST_F(LedgerPages, SuperAdministratorPicksTheStoreroom) {
  LogIn(1, "总库房");
  AddOut("1", "螺丝", "3", "2024-03-20 08:00:00", "宁波", "p");
  Click(*out, "单选框_产品名称查询");
  Out<QLineEdit>("编辑框_产品名称查询")->setText("螺丝");

  // No script is queued, so the picker closes without a choice. The bound place is then empty and
  // no row matches.
  Click(*out, "按钮_查询");  // picker closed without a choice
  EXPECT_EQ(dialogs.modalShown.size(), 1u);
  EXPECT_EQ(Selects().last(), "select * from chu_ku where name like ? and place = ? | '%螺丝%' ''");
  EXPECT_EQ(dialogs.LastMessage().text, "未查询到相关产品");

  // The queued script selects 宁波 in the picker's combo box and clicks the 确定 button.
  dialogs.modalScripts.push_back(PickStoreroom("宁波"));
  Click(*out, "按钮_查询");
  EXPECT_EQ(Selects().last(), "select * from chu_ku where name like ? and place = ? | '%螺丝%' '宁波'");
  EXPECT_EQ(Out<ResultList>("超级列表框3")->RowCount(), 1);
}

// One preset press: which page, which button, the clock reading at the press, and the dates both
// pickers must then show.
struct PresetCase {
  bool outPage;
  const char* button;
  QDateTime now;
  QDate start, end;
};

TEST_F(LedgerPages, PresetsFillThePickersAndSelectTheTimeRange) {
  // Builds a clock reading at h:34:56 on the given day, noon unless another hour is given.
  const auto at = [](int y, int mo, int d, int h = 12) { return QDateTime(QDate(y, mo, d), QTime(h, 34, 56)); };
  // Worked cases: yesterday from 2024-03-01 is 2024-02-29, a leap day. This month on 03-01 runs
  // only to that day, while on 03-31 it reaches 03-31. Last month from 2024-01-15 is the whole of
  // December 2023.
  const PresetCase cases[] = {
      {true, "按钮_今日", at(2024, 3, 5), {2024, 3, 5}, {2024, 3, 5}},
      {true, "按钮_昨日", at(2024, 3, 1), {2024, 2, 29}, {2024, 2, 29}},
      {true, "按钮_本月", at(2024, 3, 1, 23), {2024, 3, 1}, {2024, 3, 1}},
      {true, "按钮_上月", at(2024, 1, 15), {2023, 12, 1}, {2023, 12, 31}},
      {false, "按钮_今日1", at(2024, 12, 31), {2024, 12, 31}, {2024, 12, 31}},
      {false, "按钮_昨日1", at(2024, 1, 1, 0), {2023, 12, 31}, {2023, 12, 31}},
      {false, "按钮_本月1", at(2024, 3, 31), {2024, 3, 1}, {2024, 3, 31}},
      {false, "按钮_上月1", at(2024, 3, 31), {2024, 2, 1}, {2024, 2, 29}},
  };
  for (const PresetCase& c : cases) {
    // Set before the press, so the clock read by the preset returns this case's time.
    now = c.now;
    QWidget& page = c.outPage ? static_cast<QWidget&>(*out) : *in;
    QWidget& other = c.outPage ? static_cast<QWidget&>(*in) : *out;
    for (auto* e : page.findChildren<QLineEdit*>()) {
      // QDateTimeEdit has line edits of its own; only the page's direct children are the criterion
      // edits.
      if (e->parent() != &page) continue;  // the pickers' own line edits
      e->setEnabled(true);
      e->setText("typed");
    }
    for (auto* e : other.findChildren<QLineEdit*>())
      if (e->parent() == &other) e->setText("other");
    const QString otherRadio = c.outPage ? "单选框_产品名称查询1" : "单选框_产品名称查询";
    // The other page gets a checked name criterion and filled edits, to show that the preset
    // leaves them alone.
    other.findChild<QRadioButton*>(otherRadio)->click();

    Click(page, c.button);

    // After a preset, only the time-range radio is checked, and every criterion edit is disabled
    // and emptied.
    for (auto* r : page.findChildren<QRadioButton*>())
      EXPECT_EQ(r->isChecked(), r->objectName().startsWith("单选框_时间范围查询")) << c.button;
    for (auto* e : page.findChildren<QLineEdit*>()) {
      if (e->parent() != &page) continue;
      EXPECT_FALSE(e->isEnabled()) << c.button;
      EXPECT_EQ(e->text(), "") << c.button;
    }
    auto pickers = page.findChildren<QDateTimeEdit*>();
    // Sorted by height: the start picker sits above the end picker, so [0] is the start.
    std::sort(pickers.begin(), pickers.end(), [](auto* a, auto* b) { return a->y() < b->y(); });
    ASSERT_EQ(pickers.size(), 2);
    EXPECT_TRUE(pickers[0]->isEnabled() && pickers[1]->isEnabled());
    EXPECT_EQ(pickers[0]->date(), c.start) << c.button;
    EXPECT_EQ(pickers[1]->date(), c.end) << c.button;
    // The display formats carry fixed times, so the shown text always ends in 00:00:00 or 23:59:59
    // whatever the picker's time.
    EXPECT_EQ(pickers[0]->displayFormat(), "yyyy-MM-dd 00:00:00");
    EXPECT_EQ(pickers[1]->displayFormat(), "yyyy-MM-dd 23:59:59");
    EXPECT_EQ(pickers[0]->text(), c.start.toString("yyyy-MM-dd") + " 00:00:00");
    EXPECT_EQ(pickers[1]->text(), c.end.toString("yyyy-MM-dd") + " 23:59:59");

    // The other page is left alone.
    EXPECT_TRUE(other.findChild<QRadioButton*>(otherRadio)->isChecked());
    for (auto* e : other.findChildren<QLineEdit*>()) {
      // Only enabled edits are checked: clicking the name radio already disabled and emptied the
      // rest.
      if (e->parent() == &other && e->isEnabled()) {
        EXPECT_EQ(e->text(), "other");
      }
    }
  }
}

// On 2024-03-14, 上月 selects 02-01 to 02-29, and the query runs to the day after, 03-01. Rows at
// 02-01 00:00:00 and 02-29 23:59:59 are included. The ones at 03-01 00:00:01 and 01-31 are not, so
// the total is 5 + 6 = 11.
TEST_F(LedgerPages, LastMonthPresetQueriesTheWholeMonth) {
  LogIn(5, "宁波");
  // Assigned after LogIn; the installed clock reads `now` on every call, so the rebuilt pages
  // still see it.
  now = QDateTime(QDate(2024, 3, 14), QTime(9, 0));
  AddIn("1", "a", "5", "2024-02-01 00:00:00", "宁波");
  AddIn("2", "b", "6", "2024-02-29 23:59:59", "宁波");
  AddIn("3", "c", "7", "2024-03-01 00:00:01", "宁波");
  AddIn("4", "d", "8", "2024-01-31 23:59:59", "宁波");
  // The preset checks the time-range radio itself, so no radio is clicked first.
  Click(*in, "按钮_上月1");
  Click(*in, "按钮_查询1");
  EXPECT_EQ(Selects(), QStringList{"select * from ru_ku where time>= ? and time<=? and place =? "
                                   "| '2024-02-01' '2024-03-01' '宁波'"});
  EXPECT_EQ(In<ResultList>("超级列表框5")->RowCount(), 2);
  EXPECT_EQ(In<QLabel>("透明标签_入库合计")->text(), "11");
}

// A booking stamped in Beijing time a moment ago is in 今 日 and 本 月 on a
// PC set to any zone: the pickers take Beijing's date, not the PC's.
TEST_F(LedgerPages, TodayAndThisMonthFindTheBookingJustMadeWhateverThePcZone) {
  // The first instant is 02-29 in UTC but 03-01 in Beijing. A PC west of UTC sees 02-29, and
  // pickers filled from the PC's date would miss the row.
  const struct {
    QDateTime instant;
    const char* stamp;  // its Beijing time, as the confirmation wrote it
  } bookings[] = {
      {QDateTime(QDate(2024, 2, 29), QTime(20, 30), Qt::UTC), "2024-03-01 04:30:00"},
      {QDateTime(QDate(2024, 3, 31), QTime(13, 0), Qt::UTC), "2024-03-31 21:00:00"},
  };
  // Each zone from kPcZones is set on the PC for this iteration. The ASSERT confirms the zone took
  // effect before any clock reading.
  for (const PcZone& zone : kPcZones) {
    PcTimeZone pc(zone.name);
    ASSERT_EQ(PcTimeZone::JanuaryOffsetSeconds(), zone.januaryOffsetHours * 3600) << zone.name;
    for (const auto& b : bookings) {
      SCOPED_TRACE(std::string(zone.name) + " " + b.stamp);
      // Unlike the fixture clock, this one returns the instant in the PC's own zone.
      InstallClock([&] { return b.instant.toLocalTime(); });  // the PC clock's reading
      // Emptied each round, so exactly one booking is present when the presets run.
      ws.Exec("DELETE FROM chu_ku");
      AddOut("1", "a", "3", b.stamp, "北京", "p");
      for (const char* preset : {"按钮_今日", "按钮_本月"}) {
        Click(*out, preset);
        Click(*out, "按钮_查询");
        EXPECT_EQ(Out<ResultList>("超级列表框3")->RowCount(), 1) << preset << " " << Selects().last().toStdString();
      }
    }
  }
}

}  // namespace
}  // namespace jxc::test
