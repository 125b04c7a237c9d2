#include "ui/reports/reports_page.h"

#include <QComboBox>
#include <QCursor>
#include <QDate>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QHorizontalBarSeries>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>

#include "ledger/workspace.h"
#include "ui/common/dialogs.h"
#include "ui/common/elastic_layout.h"
#include "ui/common/result_list.h"
#include "ui/common/statement_error.h"
#include "ui/common/window_geometry.h"
#include "ui/queries/date_range.h"
#include "ui/queries/list_export.h"
#include "ui/storeroom/storeroom_box.h"

namespace jxc {

const QColor ReportsPage::kTotalBackground = QColor(0xe8, 0xf0, 0xff);

namespace {
const QString kNotice = QStringLiteral("提示");
const QString kError = QStringLiteral("错误");

const DateRangeLayout kRange = {
    "日期框_报表开始日期",
    {16, 234},
    "日期框_报表结束日期",
    {16, 276},
    {"按钮_报表今日", "按钮_报表昨日", "按钮_报表本月", "按钮_报表上月"},
    {7, 47, 87, 128},
    304,
};

// A caption over its input, which screen readers announce by it.
template <typename W>
W* Captioned(QWidget* page, W* input, const char* name, const char* caption, int y) {
  const QString spoken = QString::fromUtf8(caption);
  Placed(new QLabel(spoken + QLatin1Char(':'), page), (std::string(name) + "_标签").c_str(), 16, y, 140, 16);
  input->setAccessibleName(spoken);
  return Placed(input, name, 16, y + 18, 140, 22);
}

// The chart's fonts: CJK families first, so the labels never fall back to boxes.
QFont ChartFont(int pointSize) {
  QFont font;
  font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans SC"),
                    QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Microsoft YaHei"),
                    QStringLiteral("SimSun")});
  font.setPointSize(pointSize);
  return font;
}

// Bars of many categories stay readable: the first ones drawn, the chart says so.
constexpr int kChartBars = 20;

// The names beside the bars, at most `width` pixels each: a long project name
// is cut with "…" (the full one shows when the pointer is over its bar), and
// names that come out alike get their place in the list, as the category
// axis holds each text once.
QStringList BarLabels(const QStringList& names, const QFont& font, int width) {
  const QFontMetrics metrics(font);
  QStringList labels;
  for (int i = 0; i < names.size(); ++i) {
    QString label = metrics.elidedText(names[i].isEmpty() ? QStringLiteral("(空)") : names[i], Qt::ElideRight, width);
    if (labels.contains(label))
      label = metrics.elidedText(QStringLiteral("%1. %2").arg(i + 1).arg(names[i]), Qt::ElideRight, width);
    labels << label;
  }
  return labels;
}

// The room Qt gives the names beside the bars is about a third of the
// chart's width: a name cut to a fixed width was cut again to a character or
// two at the page's size, and wasted the room of a maximised window.
int BarLabelWidth(double chartWidth) { return std::clamp(int(chartWidth / 3) - 12, 60, 300); }

// The names, bottom first as the axis counts, for a chart `chartWidth` wide.
QStringList BarAxisLabels(const QStringList& full, const QFont& font, double chartWidth) {
  QStringList labels = BarLabels(full, font, BarLabelWidth(chartWidth));
  std::reverse(labels.begin(), labels.end());
  return labels;
}

// One colour per series, none twice: the theme's five repeat from the sixth
// line on, and a line of the eighth project looked like the third's.
const QList<QColor>& SeriesColours() {
  static const QList<QColor> colours{QColor(0x1f, 0x77, 0xb4), QColor(0xff, 0x7f, 0x0e), QColor(0x2c, 0xa0, 0x2c),
                                     QColor(0xd6, 0x27, 0x28), QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b),
                                     QColor(0xe3, 0x77, 0xc2), QColor(0x17, 0xbe, 0xcf), QColor(0xbc, 0xbd, 0x22),
                                     QColor(0x7f, 0x7f, 0x7f)};
  return colours;
}

// The months ("2026-03") as the axis shows them: within one year "3月" with
// the year as the axis title, else "26年3月". Qt elides a category label
// wider than its share of the axis, and four "2026-0…" told nothing apart.
QStringList MonthLabels(const QStringList& months, QString* title) {
  QSet<QString> years;
  for (const QString& m : months) years.insert(m.left(4));
  QStringList labels;
  for (const QString& m : months) {
    const QDate d = QDate::fromString(m + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) {
      labels << m;
    } else if (years.size() == 1) {
      labels << QStringLiteral("%1月").arg(d.month());
    } else {
      labels << QStringLiteral("%1年%2月").arg(d.year() % 100, 2, 10, QLatin1Char('0')).arg(d.month());
    }
  }
  if (years.size() == 1 && !months.isEmpty() && labels.first() != months.first())
    *title = QStringLiteral("%1年").arg(*years.begin());
  return labels;
}

// The legend as a list under the plot, one series a line, each name whole:
// laid out by the chart in one row beside each other, the names of many
// series were cut to nothing and only the colour squares were left.
void PlaceLegend(QChart* chart) {
  QLegend* legend = chart->legend();
  if (!legend->isVisible() || legend->isAttachedToChart()) return;
  const QRectF area = chart->geometry();
  const double line = QFontMetricsF(legend->font()).height() + 6;
  const double height = std::min(area.height() / 2, line * double(legend->markers().size()) + 12);
  const QMargins margins = chart->margins();
  chart->setMargins(QMargins(margins.left(), margins.top(), margins.right(), int(height)));
  legend->setGeometry(QRectF(area.left() + 8, area.bottom() - height, area.width() - 16, height));
  legend->update();
}
}  // namespace

ReportsPage::ReportsPage(MainContext& context, QWidget* parent)
    : QWidget(parent), workspace_(context.workspace), window_(context.window) {
  setObjectName(QStringLiteral("统计报表"));
  resize(kPageDesignSize);

  kind_ = Captioned(this, new QComboBox(this), "组合框_报表类型", "报表", 8);
  const std::pair<const char*, ReportKind> kinds[] = {{"项目用量", ReportKind::ConsumptionByProject},
                                                      {"月度出库(按项目)", ReportKind::IssuesByMonthProject},
                                                      {"月度出库(按商品)", ReportKind::IssuesByMonthProduct},
                                                      {"月度入库", ReportKind::ReceiptsByMonth},
                                                      {"补货清单", ReportKind::Reorder}};
  for (const auto& [caption, kind] : kinds) kind_->addItem(QString::fromUtf8(caption), int(kind));
  place_ = Captioned(this, new QComboBox(this), "组合框_报表库房", "库房", 56);
  InitStoreroomBox(place_, workspace_);
  project_ = Captioned(this, new QLineEdit(this), "编辑框_报表项目", "项目", 104);
  keyword_ = Captioned(this, new QLineEdit(this), "编辑框_报表关键字", "商品名称或编号", 152);
  Placed(new QLabel(QStringLiteral("开始日期:"), this), "标签_报表开始日期", 16, 216, 140, 16);
  Placed(new QLabel(QStringLiteral("结束日期:"), this), "标签_报表结束日期", 16, 258, 140, 16);
  range_ =
      std::make_unique<DateRange>(this, kRange, workspace_, QStringLiteral("开始日期"), QStringLiteral("结束日期"));
  range_->Apply(DatePreset::ThisMonth);

  auto* query = Placed(new QPushButton(QStringLiteral("查询"), this), "按钮_报表查询", 24, 346, 129, 36);
  exportButton_ = Placed(new QPushButton(QStringLiteral("导出"), this), "按钮_报表导出", 24, 392, 129, 36);
  chartButton_ = Placed(new QPushButton(QStringLiteral("导出图片"), this), "按钮_报表导出图片", 24, 438, 129, 36);
  exportButton_->setEnabled(false);
  chartButton_->setEnabled(false);

  // The list's columns follow the report: each query gets a list of its own
  // in this holder.
  // Wider than the form's 400: a report of six columns reads without
  // scrolling sideways; the chart gives the room.
  listHolder_ = Placed(new QWidget(this), "报表列表区", 172, 21, 470, 533);
  auto* holderLayout = new QVBoxLayout(listHolder_);
  holderLayout->setContentsMargins(0, 0, 0, 0);
  NewList({});
  chart_ = Placed(new QChartView(this), "图表_报表", 648, 21, 261, 533);
  chart_->setAccessibleName(QStringLiteral("图表"));
  chart_->setRenderHint(QPainter::Antialiasing);
  chart_->chart()->setTitleFont(ChartFont(10));
  count_ = Placed(new QLabel(this), "标签_报表合计", 176, 560, 729, 22);
  // The table and the chart share the room a larger window gives.
  auto* fit = new ElasticLayout(this, kPageDesignSize);
  fit->Add(listHolder_, Follow{0, 0, 0.5, 1});
  fit->Add(chart_, Follow{0.5, 0, 1, 1});
  fit->Add(count_, kToBottomGrowRight);

  // The project filters the issue reports only.
  const auto kindChanged = [this] {
    const auto kind = ReportKind(kind_->currentData().toInt());
    project_->setEnabled(kind == ReportKind::ConsumptionByProject || kind == ReportKind::IssuesByMonthProject ||
                         kind == ReportKind::IssuesByMonthProduct);
    range_->SetEnabled(kind != ReportKind::Reorder);
  };
  connect(kind_, &QComboBox::currentIndexChanged, this, kindChanged);
  connect(query, &QPushButton::clicked, this, &ReportsPage::RunQuery);
  for (QLineEdit* edit : {project_, keyword_}) connect(edit, &QLineEdit::returnPressed, this, &ReportsPage::RunQuery);
  connect(exportButton_, &QPushButton::clicked, this, &ReportsPage::ExportTable);
  connect(chartButton_, &QPushButton::clicked, this, &ReportsPage::ExportChart);
}

ReportsPage::~ReportsPage() = default;

void ReportsPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!storeroomsLoaded_ && workspace_.MyRights().seesEveryStoreroom) {
    storeroomsLoaded_ = true;
    LoadStorerooms(place_, workspace_, window_);
  }
}

void ReportsPage::RunQuery() {
  ReportQuery query;
  query.kind = ReportKind(kind_->currentData().toInt());
  if (query.kind != ReportKind::Reorder && !range_->Bounds(&query.from, &query.to)) {
    dialogs().Message(window_, QStringLiteral("当前选择的日期不正确."), kError, MsgIcon::Stop);
    return;
  }
  query.place = ChosenStoreroom(place_, workspace_);
  if (project_->isEnabled()) query.project = project_->text().trimmed();
  query.keyword = keyword_->text().trimmed();

  list_->DeleteAllRows();
  count_->clear();
  exportButton_->setEnabled(false);
  chartButton_->setEnabled(false);
  table_ = workspace_.RunReport(query);
  if (!table_.ok) {
    if (table_.minimumsMissing) {
      dialogs().Message(window_, QStringLiteral("数据库中还没有最低库存表,请管理员执行升级脚本后再查看补货清单."),
                        kNotice, MsgIcon::Exclamation);
    } else {
      ReportStatementError(window_, QStringLiteral("查询统计报表时"), table_.error);
    }
    table_ = ReportResult{};
    ShowChart();
    return;
  }
  NewList(table_);
  list_->AppendRows(table_.rows);
  list_->SetRowBackgrounds(std::vector<int>(table_.totalRows.begin(), table_.totalRows.end()), kTotalBackground);
  count_->setText(QStringLiteral("共 %1 行").arg(table_.rows.size() - table_.totalRows.size()));
  ShowChart();
  exportButton_->setEnabled(!table_.rows.isEmpty());
  chartButton_->setEnabled(!table_.rows.isEmpty());
}

void ReportsPage::NewList(const ReportResult& table) {
  auto* list = new ResultList(listHolder_);
  list->setObjectName(QStringLiteral("超级列表框_报表"));
  list->setAccessibleName(QStringLiteral("报表"));
  // Numbers are right-aligned.
  for (int c = 0; c < table.titles.size(); ++c)
    list->AddColumn(table.titles[c], table.numberColumns.contains(c) ? 70 : 95,
                    table.numberColumns.contains(c) ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignCenter);
  listHolder_->layout()->addWidget(list);
  if (list_) {
    listHolder_->layout()->removeWidget(list_);
    list_->deleteLater();
  }
  list_ = list;
}

void ReportsPage::ShowChart() {
  auto* chart = new QChart;
  chart->setTitleFont(ChartFont(10));
  chart->legend()->setFont(ChartFont(8));
  chart->setTitle(kind_->currentText());
  const int categories = int(std::min<qsizetype>(table_.categories.size(), table_.lines ? 1000 : kChartBars));
  if (!table_.lines && table_.categories.size() > categories)
    chart->setTitle(kind_->currentText() + QStringLiteral(" (前 %1 项)").arg(categories));
  // A month or project with more returned than issued goes below zero.
  qint64 top = 0, bottom = 0;
  auto* names = new QBarCategoryAxis;
  names->setLabelsFont(ChartFont(8));
  auto* values = new QValueAxis;
  values->setLabelFormat(QStringLiteral("%d"));
  values->setLabelsFont(ChartFont(8));
  if (table_.lines) {
    for (const ReportSeries& s : table_.series) {
      auto* line = new QLineSeries;
      line->setName(s.name);
      QPen pen(SeriesColours()[int(chart->series().size()) % SeriesColours().size()]);
      pen.setWidthF(2);
      line->setPen(pen);
      line->setPointsVisible(true);
      for (int i = 0; i < categories; ++i) {
        line->append(i, double(s.values[i]));
        top = std::max(top, s.values[i]);
        bottom = std::min(bottom, s.values[i]);
      }
      chart->addSeries(line);
    }
    QString year;
    const QStringList months = MonthLabels(table_.categories.mid(0, categories), &year);
    names->append(months);
    if (!year.isEmpty()) {
      names->setTitleText(year);
      names->setTitleFont(ChartFont(8));
    }
    // Turned only when they would not fit side by side.
    const QFontMetrics metrics(names->labelsFont());
    int widest = 0;
    for (const QString& m : months) widest = std::max(widest, metrics.horizontalAdvance(m));
    const auto turn = [names, categories, widest](double chartWidth) {
      const int angle = (widest + 12) * categories > chartWidth - 80 ? -60 : 0;
      if (names->labelsAngle() != angle) names->setLabelsAngle(angle);
    };
    turn(chart_->width());
    connect(chart, &QGraphicsWidget::geometryChanged, names, [chart, turn] { turn(chart->size().width()); });
    chart->addAxis(names, Qt::AlignBottom);
    chart->addAxis(values, Qt::AlignLeft);
  } else {
    // Bars lying down, the names beside them read across: project names are
    // long and Chinese, turned labels under upright bars would be cut to a
    // character or two. The first category stands at the top.
    const QStringList full = table_.categories.mid(0, categories);
    const QStringList labels = BarAxisLabels(full, names->labelsFont(), chart_->width());
    auto* bars = new QHorizontalBarSeries;
    for (const ReportSeries& s : table_.series) {
      auto* set = new QBarSet(s.name);
      set->setColor(SeriesColours()[int(bars->count()) % SeriesColours().size()]);
      for (int i = categories - 1; i >= 0; --i) {
        *set << double(s.values[i]);
        top = std::max(top, s.values[i]);
        bottom = std::min(bottom, s.values[i]);
      }
      connect(set, &QBarSet::hovered, chart, [full, categories](bool over, int index) {
        if (over && index >= 0 && index < categories)
          QToolTip::showText(QCursor::pos(), full[categories - 1 - index]);
        else
          QToolTip::hideText();
      });
      bars->append(set);
    }
    chart->addSeries(bars);
    names->append(labels);
    chart->addAxis(names, Qt::AlignLeft);
    connect(chart, &QGraphicsWidget::geometryChanged, names, [chart, names, full] {
      const QStringList fitting = BarAxisLabels(full, names->labelsFont(), chart->size().width());
      if (fitting != names->categories()) names->setCategories(fitting);
    });
    chart->addAxis(values, Qt::AlignBottom);
  }
  values->setRange(double(bottom) * 1.1, double(std::max<qint64>(top, 1)) * 1.1);
  values->applyNiceNumbers();  // ticks at round figures
  for (QAbstractSeries* s : chart->series()) {
    s->attachAxis(names);
    s->attachAxis(values);
  }
  chart->legend()->setVisible(table_.series.size() > 1);
  QChart* old = chart_->chart();
  chart_->setChart(chart);
  delete old;
  if (chart->legend()->isVisible()) {
    chart->legend()->detachFromChart();
    chart->legend()->setAlignment(Qt::AlignLeft);  // a column of names
    chart->legend()->setBackgroundVisible(false);
    connect(chart, &QGraphicsWidget::geometryChanged, chart, [chart] { PlaceLegend(chart); });
    PlaceLegend(chart);
  }
}

void ReportsPage::ExportTable() {
  QString path = dialogs().SaveFile(window_, QString(), kExportFilter, kExportSuffix, LastExportPath());
  if (path.isEmpty()) return;
  if (QFileInfo(path).suffix().isEmpty()) path += QLatin1Char('.') + kExportSuffix;
  SetLastExportPath(path);
  TextTable table;
  table.titles = table_.titles;
  table.rowCount = int(table_.rows.size());
  table.cell = [this](int row, int column) { return table_.rows[row].value(column); };
  table.numberColumns = table_.numberColumns;
  const WorkbookResult result = WriteTextWorkbook(path, table);
  dialogs().Message(window_, result.ok ? QStringLiteral("导出成功") : QStringLiteral("导出失败\n") + result.error,
                    kNotice, MsgIcon::Information);
}

bool ReportsPage::SaveChart(const QString& path) const { return chart_->grab().save(path, "PNG"); }

void ReportsPage::ExportChart() {
  QString path =
      dialogs().SaveFile(window_, QString(), QStringLiteral("PNG图片|*.png"), QStringLiteral("png"), QString());
  if (path.isEmpty()) return;
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".png");
  dialogs().Message(window_, SaveChart(path) ? QStringLiteral("导出成功") : QStringLiteral("导出失败"), kNotice,
                    MsgIcon::Information);
}

}  // namespace jxc
