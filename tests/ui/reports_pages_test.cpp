// Pages "商品明细账" and "统计报表" offscreen on SQLite and PostgreSQL: the
// card's rows and its check against the stock row, the report table with its
// chart, the exports (numbers as numbers) and the chart as PNG; and where
// MainWindow shows them.
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QGraphicsTextItem>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QChartView>
#include <QtCharts/QHorizontalBarSeries>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>

#include "core/db_engines.h"
#include "ledger/workspace.h"
#include "support/scripted_dialogs.h"
#include "ui/common/result_list.h"
#include "ui/main/main_window.h"
#include "ui/main/navigation_bar.h"
#include "ui/reports/reports_page.h"
#include "ui/reports/stock_card_page.h"

namespace jxc::test {
namespace {

// Each cell of the first sheet as "type:value" (openpyxl: s text, n number).
QList<QStringList> ReadWorkbook(const QString& path) {
  // Runs Python with openpyxl on the workbook. It prints one JSON array per row, each cell as its
  // openpyxl data type and value joined by ':'.
  QProcess p;
  // The distribution's interpreter carries python3-openpyxl.
  p.start(QFile::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3"),
          {QStringLiteral("-c"),
           QStringLiteral("import json, sys, openpyxl\n"
                          "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                          "print(json.dumps([[c.data_type + ':' + str(c.value) for c in r] "
                          "for r in ws.iter_rows()]))"),
           path});
  // Waits up to 60 s. If the script fails or prints nothing, the JSON parse yields an empty array,
  // so callers get no rows and their size ASSERTs fail.
  p.waitForFinished(60000);
  QList<QStringList> rows;
  for (const auto& r : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
    QStringList cells;
    for (const auto& c : r.toArray()) cells << c.toString();
    rows << cells;
  }
  return rows;
}

// Runs on each database engine and skips its own setup when the engine test is skipped or has
// already failed.
class ReportsPagesTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (IsSkipped() || HasFailure()) return;
    Exec(
        "INSERT INTO user_tab (id, username, password, address, state) VALUES "
        "(1, 'admin', 'admin888', '总库房', 0), (3, 'wangfang', 'pw', '北京', 0)");
    Exec("INSERT INTO banben (version) VALUES ('2.9')");
    workspace = ws.SignIn(3, "北京");
    // The rows below are dated relative to Beijing's today, so ranges set with SetRange cover them
    // on any run date.
    today = workspace->BeijingNow().date();
    const auto at = [this](int daysAgo) {
      return "'" + today.addDays(-daysAgo).toString("yyyy-MM-dd").toStdString() + " 09:00:00'";
    };
    // Receipts at 北京: 7 twenty days ago and 100 three days ago.
    Exec(
        QString::fromStdString("INSERT INTO ru_ku (num, name, brand, unit, specs, quantity, time, place) VALUES "
                               "('A1', '螺丝', 'B', 'M6', '个', 7, " +
                               at(20) +
                               ", '北京'), "
                               "('A1', '螺丝', 'B', 'M6', '个', 100, " +
                               at(3) + ", '北京')"));
    // Issues: 10 to P1 and 4 to the transfer log at 北京, plus 50 at 宁波. The stock row's 93 equals 7
    // + 100 - 10 - 4.
    Exec(QString::fromStdString(
        "INSERT INTO chu_ku (num, name, brand, unit, specs, quantity, time, place, log) VALUES "
        "('A1', '螺丝', 'B', 'M6', '个', 10, " +
        at(2) +
        ", '北京', 'P1'), "
        "('A1', '螺丝', 'B', 'M6', '个', 4, " +
        at(1) + ", '北京', '调拨至宁波'), ('A1', '螺丝', 'B', 'M6', '个', 50, " + at(1) + ", '宁波', 'P9')"));
    Exec(
        "INSERT INTO tab_total (num, name, brand, unit, specs, quantity, time, place) VALUES "
        "('A1', '螺丝', 'B', 'M6', '个', 93, '2024-01-01 00:00:00', '北京')");
    Connect();
  }

  // Sets both pickers relative to today; an `endDaysAgo` of 0 ends the range today.
  void SetRange(QWidget& page, const char* start, const char* end, int daysAgo, int endDaysAgo = 0) {
    page.findChild<QDateTimeEdit*>(start)->setDate(today.addDays(-daysAgo));
    page.findChild<QDateTimeEdit*>(end)->setDate(today.addDays(-endDaysAgo));
  }
  // A negative argument gives a future day: Day(-1) is tomorrow.
  QString Day(int daysAgo) const { return today.addDays(-daysAgo).toString("yyyy-MM-dd"); }
  static QList<QStringList> Rows(const ResultList& list) {
    QList<QStringList> rows;
    for (int r = 0; r < list.RowCount(); ++r) rows << list.Row(r);
    return rows;
  }

  std::unique_ptr<Workspace> workspace;
  QDate today;
  ScriptedDialogs dialogs;
  // Export files go into this temporary folder, which QTemporaryDir removes when the fixture is
  // destroyed.
  QTemporaryDir dir;
};

TEST_P(ReportsPagesTest, StockCardListsTheMovementsAndChecksTheStockRow) {
  MainContext ctx{*workspace, nullptr};
  StockCardPage page(ctx);
  // The storeroom box shows the operator's own storeroom and is disabled for him.
  auto* place = page.findChild<QComboBox*>("组合框_明细账库房");
  EXPECT_EQ(place->currentText(), "北京");
  EXPECT_FALSE(place->isEnabled());
  auto* name = page.findChild<QLineEdit*>("编辑框_明细账商品名称");
  name->setText("螺");
  page.FindProducts();
  auto* product = page.findChild<QComboBox*>("组合框_明细账商品");
  ASSERT_EQ(product->count(), 1);
  EXPECT_EQ(product->currentText(), "A1 螺丝 M6");

  // The range starts 10 days ago, so the receipt of 7 twenty days ago becomes the opening balance.
  SetRange(page, "日期框_明细账开始日期", "日期框_明细账结束日期", 10);
  page.RunQuery();
  ASSERT_TRUE(dialogs.messages.empty()) << dialogs.MessageTexts().join('|').toStdString();
  const auto* list = page.findChild<ResultList*>("超级列表框_明细账");
  // The running balance is 7 + 100 = 107, then -10 = 97 and -4 = 93. The 宁波 issue of 50 is not
  // listed. The closing row sums 100 in and 14 out.
  EXPECT_EQ(Rows(*list), (QList<QStringList>{{Day(10), "", "期初", "", "", "7"},
                                             {Day(3) + " 09:00:00", "", "入库", "100", "", "107"},
                                             {Day(2) + " 09:00:00", "", "出库(P1)", "", "10", "97"},
                                             {Day(1) + " 09:00:00", "", "调拨至宁波", "", "4", "93"},
                                             {Day(0), "", "期末", "100", "14", "93"}}));
  auto* status = page.findChild<QLabel*>("标签_明细账结存");
  EXPECT_EQ(status->text(), "期初 7    入库 100    出库 14    期末 93    与库存一致");

  // A stock row that is not the sum of its ledgers is shown, not smoothed over.
  Exec("UPDATE tab_total SET quantity = 90");
  page.RunQuery();
  EXPECT_EQ(status->text(), "期初 7    入库 100    出库 14    期末 93    与库存不符: 库存 90, 相差 3");
  EXPECT_EQ(list->RowBackground(list->RowCount() - 1), StockCardPage::kMismatchBackground);

  // A range that ends before today is not compared with today's stock.
  SetRange(page, "日期框_明细账开始日期", "日期框_明细账结束日期", 10, 2);
  page.RunQuery();
  EXPECT_EQ(status->text(), "期初 7    入库 100    出库 10    期末 97");
  EXPECT_FALSE(list->RowBackground(list->RowCount() - 1).isValid());

  // The export keeps the list's texts.
  const QString path = dir.filePath("card.xlsx");
  dialogs.saveAnswers.push_back(path);
  page.findChild<QPushButton*>("按钮_明细账导出")->click();
  EXPECT_EQ(dialogs.LastMessage().text, "导出成功");
  const QList<QStringList> sheet = ReadWorkbook(path);
  // The range is still the shortened one: a header plus four rows. Figures are kept as text, with
  // type s, unlike the report export's numbers.
  ASSERT_EQ(sheet.size(), 5);
  EXPECT_EQ(sheet[0], (QStringList{"s:日期", "s:单号", "s:摘要", "s:入库数量", "s:出库数量", "s:结存"}));
  EXPECT_EQ(sheet[1].last(), "s:7");
}

// The query asks for 宁波, yet the result shows 北京's project P1 and 北京's closing 93.
TEST_P(ReportsPagesTest, AnOperatorReadsHisOwnStoreroomWhateverTheQuerySays) {
  ReportQuery report;
  report.from = Day(10);
  report.to = Day(-1);
  report.place = "宁波";
  EXPECT_EQ(workspace->RunReport(report).categories, QStringList{"P1"});
  const StockCard card = workspace->ReadStockCard({"A1", "螺丝", QString(), Day(10), Day(-1), true});
  EXPECT_EQ(card.closing, 93);
  EXPECT_FALSE(card.mismatch);
}

TEST_P(ReportsPagesTest, StockCardAsksForAProductFirst) {
  MainContext ctx{*workspace, nullptr};
  StockCardPage page(ctx);
  page.findChild<QLineEdit*>("编辑框_明细账商品名称")->setText("没有的商品");
  page.RunQuery();
  // A typed name with no product chosen stops the query with this one message.
  EXPECT_EQ(dialogs.MessageTexts(), QStringList{"请先选择商品."});
}

TEST_P(ReportsPagesTest, ConsumptionTableChartAndExports) {
  MainContext ctx{*workspace, nullptr};
  ReportsPage page(ctx);
  SetRange(page, "日期框_报表开始日期", "日期框_报表结束日期", 10);
  page.RunQuery();
  ASSERT_TRUE(dialogs.messages.empty()) << dialogs.MessageTexts().join('|').toStdString();
  // The transfer is no consumption.
  EXPECT_EQ(Rows(page.List()),
            (QList<QStringList>{{"P1", "A1", "螺丝", "M6", "个", "10"}, {"P1", "", "项目合计", "", "", "10"}}));
  EXPECT_EQ(page.findChild<QLabel*>("标签_报表合计")->text(), "共 1 行");
  QChart* chart = page.findChild<QChartView*>("图表_报表")->chart();
  ASSERT_EQ(chart->series().size(), 1);
  auto* bars = qobject_cast<QHorizontalBarSeries*>(chart->series().first());
  ASSERT_TRUE(bars);
  ASSERT_EQ(bars->barSets().size(), 1);
  // A single bar set holding P1's 10.
  EXPECT_EQ(bars->barSets().first()->at(0), 10.0);
  EXPECT_EQ(chart->title(), "项目用量");
  auto* names = qobject_cast<QBarCategoryAxis*>(chart->axes(Qt::Vertical).value(0));
  ASSERT_TRUE(names);
  EXPECT_EQ(names->categories(), QStringList{"P1"});

  // The table with its figures as numbers.
  const QString xlsx = dir.filePath("report.xlsx");
  dialogs.saveAnswers.push_back(xlsx);
  page.findChild<QPushButton*>("按钮_报表导出")->click();
  EXPECT_EQ(dialogs.LastMessage().text, "导出成功");
  const QList<QStringList> sheet = ReadWorkbook(xlsx);
  // A header, the item row and the project total row.
  ASSERT_EQ(sheet.size(), 3);
  // The figure comes out as a number, n:10, while the other cells are text.
  EXPECT_EQ(sheet[1], (QStringList{"s:P1", "s:A1", "s:螺丝", "s:M6", "s:个", "n:10"}));

  // The chart as PNG, at the size shown.
  const QString png = dir.filePath("chart.png");
  dialogs.saveAnswers.push_back(png);
  page.findChild<QPushButton*>("按钮_报表导出图片")->click();
  EXPECT_EQ(dialogs.LastMessage().text, "导出成功");
  const QImage image(png);
  ASSERT_FALSE(image.isNull());
  // The PNG's width equals the chart view's width.
  EXPECT_EQ(image.width(), page.findChild<QChartView*>("图表_报表")->width());

  // The monthly view draws lines, one per project.
  auto* kind = page.findChild<QComboBox*>("组合框_报表类型");
  kind->setCurrentText("月度出库(按项目)");
  page.RunQuery();
  chart = page.findChild<QChartView*>("图表_报表")->chart();
  ASSERT_EQ(chart->series().size(), 1);
  // A single line series; the first column becomes 月份.
  EXPECT_TRUE(qobject_cast<QLineSeries*>(chart->series().first()));
  EXPECT_EQ(page.List().ColumnTitle(0), "月份");
}

// The texts the chart view shows: legend entries and axis labels as laid out
// (Qt elides them to the room they get).
QStringList ShownTexts(QChartView& view) {
  // Only visible text items count, so a label Qt has hidden or replaced is not taken as shown.
  QStringList texts;
  for (QGraphicsItem* item : view.scene()->items())
    if (auto* text = dynamic_cast<QGraphicsTextItem*>(item); text && text->isVisible()) texts << text->toPlainText();
  return texts;
}

TEST_P(ReportsPagesTest, LongProjectNamesStayReadableAndApartBesideTheBars) {
  const QString a = "中关村办公楼综合布线一期工程";
  const QString b = "中关村办公楼综合布线二期工程";
  const QString day = "'" + Day(2) + " 10:00:00'";
  Exec(
      "INSERT INTO chu_ku (num, name, brand, unit, specs, quantity, time, place, log) VALUES "
      "('A1', '螺丝', 'B', 'M6', '个', 3, " +
      day + ", '北京', '" + a +
      "'), "
      "('A1', '螺丝', 'B', 'M6', '个', 5, " +
      day + ", '北京', '" + b + "')");
  MainContext ctx{*workspace, nullptr};
  ReportsPage page(ctx);
  SetRange(page, "日期框_报表开始日期", "日期框_报表结束日期", 10);
  page.RunQuery();
  ASSERT_TRUE(dialogs.messages.empty()) << dialogs.MessageTexts().join('|').toStdString();
  // P1 (10) and the two long names (3 and 5) are the categories in this order.
  ASSERT_EQ(page.Current().categories, (QStringList{"P1", a, b}));
  QChart* chart = page.findChild<QChartView*>("图表_报表")->chart();
  auto* names = qobject_cast<QBarCategoryAxis*>(chart->axes(Qt::Vertical).value(0));
  ASSERT_TRUE(names);
  // One label per bar, the first project at the top (the axis counts from the bottom).
  const QStringList labels = names->categories();
  ASSERT_EQ(labels.size(), 3);
  // The axis lists categories bottom-up, so P1, first in the report, sits at the top as the last
  // label.
  EXPECT_EQ(labels.last(), "P1");
  // The two long names differ only in their middle character; their shortened labels must still
  // differ.
  EXPECT_NE(labels[0], labels[1]);
  const QFontMetrics metrics(names->labelsFont());
  for (const QString& label : labels) {
    SCOPED_TRACE(label.toStdString());
    // Every label fits within 110 pixels in the axis font.
    EXPECT_LE(metrics.horizontalAdvance(label), 110);
    EXPECT_TRUE(label.startsWith("中关村") || label == "P1" || label.contains(". 中关村"));
  }
  // The bars line up with their names: P1's 10 on top.
  auto* bars = qobject_cast<QHorizontalBarSeries*>(chart->series().first());
  ASSERT_TRUE(bars);
  // Index 2 is the top bar, and it holds P1's 10, matching the reversed label order.
  EXPECT_EQ(bars->barSets().first()->at(2), 10.0);
  // Shown as given, at the page's size and at a maximised window's (Qt cuts
  // a label to the room its axis gets).
  auto* view = page.findChild<QChartView*>("图表_报表");
  page.show();
  for (const QSize size : {view->size(), QSize(1111, 662)}) {
    SCOPED_TRACE(size.width());
    view->resize(size);
    QCoreApplication::processEvents();
    const QStringList shown = ShownTexts(*view);
    const QStringList fitted = names->categories();
    // At 1111 pixels wide there is room for b's full name. b is fitted[0], the bottom label.
    if (size.width() > 1000) {
      EXPECT_EQ(fitted[0], b);  // room for the whole name
    }
    for (const QString& label : fitted)
      EXPECT_TRUE(shown.contains(label)) << label.toStdString() << " in " << shown.join('|').toStdString();
  }
}

// Nine projects over four months: every line in a colour of its own, named
// in full under the chart, the months told apart, at the page's size and at
// a maximised window's.
TEST_P(ReportsPagesTest, MonthlyChartNamesEverySeriesAndMonthInFull) {
  // Project p has quantity 100 - 10p + month in each month. Project 1 is therefore largest (101 to
  // 104) and project 9 smallest (21 to 24).
  QStringList values;
  QStringList projects;
  for (int p = 0; p < 9; ++p) {
    projects << QStringLiteral("中关村办公楼综合布线%1期工程").arg(p + 1);
    for (int month = 1; month <= 4; ++month)
      values << QStringLiteral("('A1', '螺丝', 'B', 'M6', '个', %1, '2025-0%2-15 10:00:00', '北京', '%3')")
                    .arg(100 - p * 10 + month)
                    .arg(month)
                    .arg(projects.last());
  }
  // Thirty-six rows: nine projects in each of four months of 2025.
  Exec("INSERT INTO chu_ku (num, name, brand, unit, specs, quantity, time, place, log) VALUES " + values.join(','));
  MainContext ctx{*workspace, nullptr};
  ReportsPage page(ctx);
  page.findChild<QComboBox*>("组合框_报表类型")->setCurrentText("月度出库(按项目)");
  page.findChild<QDateTimeEdit*>("日期框_报表开始日期")->setDate(QDate(2025, 1, 1));
  page.findChild<QDateTimeEdit*>("日期框_报表结束日期")->setDate(QDate(2025, 4, 30));
  page.show();
  page.RunQuery();
  ASSERT_TRUE(dialogs.messages.empty()) << dialogs.MessageTexts().join('|').toStdString();
  auto* view = page.findChild<QChartView*>("图表_报表");
  QChart* chart = view->chart();
  // The eight largest get series of their own, and project 9 goes into 其他.
  ASSERT_EQ(chart->series().size(), 9);  // the eight largest and 其他
  QStringList names;
  QSet<QRgb> colours;
  for (QAbstractSeries* series : chart->series()) {
    names << series->name();
    colours.insert(qobject_cast<QLineSeries*>(series)->color().rgb());
  }
  // Every line's colour is distinct.
  EXPECT_EQ(colours.size(), 9);
  EXPECT_EQ(names, projects.mid(0, 8) + QStringList{"其他"});
  QStringList legend;
  for (QLegendMarker* marker : chart->legend()->markers()) legend << marker->label();
  // The legend lists the series in the same order with the same full names.
  EXPECT_EQ(legend, names);
  auto* months = qobject_cast<QBarCategoryAxis*>(chart->axes(Qt::Horizontal).value(0));
  ASSERT_TRUE(months);
  EXPECT_EQ(months->categories(), (QStringList{"1月", "2月", "3月", "4月"}));
  EXPECT_EQ(months->titleText(), "2025年");

  for (const QSize size : {view->size(), QSize(1111, 662)}) {
    SCOPED_TRACE(QStringLiteral("%1 × %2").arg(size.width()).arg(size.height()).toStdString());
    view->resize(size);
    QCoreApplication::processEvents();
    const QStringList shown = ShownTexts(*view);
    for (const QString& text : names + months->categories())
      EXPECT_TRUE(shown.contains(text)) << text.toStdString() << " in " << shown.join('|').toStdString();
    // The exported picture has every line's colour in it.
    const QString png = dir.filePath(QStringLiteral("monthly%1.png").arg(size.width()));
    // SaveChart writes the chart at the view's current size.
    ASSERT_TRUE(page.SaveChart(png));
    const QImage image = QImage(png).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(image.size(), size);
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) seen.insert(image.pixel(x, y) & 0xffffff);
    for (const QRgb colour : colours) EXPECT_TRUE(seen.contains(colour & 0xffffff)) << std::hex << colour;
  }
}

TEST_P(ReportsPagesTest, ReorderListNamesTheMissingUpgrade) {
  // Only the embedded database's min_stock table is dropped; the PostgreSQL run skips this test.
  if (OnPostgres()) GTEST_SKIP() << "the table is dropped on the embedded file";
  Exec("DROP TABLE min_stock");
  MainContext ctx{*workspace, nullptr};
  ReportsPage page(ctx);
  page.findChild<QComboBox*>("组合框_报表类型")->setCurrentText("补货清单");
  page.RunQuery();
  // Without min_stock, the reorder report shows this message instead of a table.
  EXPECT_EQ(dialogs.MessageTexts(), QStringList{"数据库中还没有最低库存表,请管理员执行升级脚本后再查看补货清单."});
}

TEST_P(ReportsPagesTest, MainWindowShowsBothPagesUnderTheLedgerQueries) {
  // The window takes the signed-in workspace and is deleted by hand at the end.
  auto* w = new MainWindow(ws.SignIn(3, "北京", "wangfang"));
  w->show();
  NavigationBar* nav = w->Navigation();
  const struct {
    const char* item;
    const char* caption;
    QWidget* page;
  } items[] = {{"商品明细账", " 商品明细账 ", w->StockCard()}, {"统计报表", " 统计报表 ", w->Reports()}};
  for (const auto& [item, caption, page] : items) {
    int at = -1;
    // Items in group 1 of the navigation bar are found by their text; each must be present.
    for (int i = 0; i < nav->ItemCount(1); ++i)
      if (nav->ItemText(1, i) == item) at = i;
    ASSERT_GE(at, 0) << item;
    QTest::mouseClick(nav->ItemButton(1, at), Qt::LeftButton);
    // The location caption shows the item's text padded with a space on each side.
    EXPECT_EQ(w->LocationCaption(), caption);
    EXPECT_EQ(w->Pages()->currentWidget(), page);
  }
  w->close();
  delete w;
}

// Instantiates each TEST_P of this fixture on the engines the file's header names.
JXC_ON_BOTH_ENGINES(ReportsPagesTest);

}  // namespace
}  // namespace jxc::test
