/*
 * Implements one query page for both ledgers from a table: kIssueLayout and kReceiptLayout hold
 * every name, caption, position and list column, and the constructor picks one by LedgerBook. A
 * criterion radio button enables its edit box or the DateRange. DateRange's preset buttons call
 * SelectTimeRange before filling the pickers. RunQuery turns the checked criterion, the range
 * bounds and the chosen storeroom into a LedgerQuery, and Workspace streams the matching rows
 * straight into the result list, returning the row count and quantity total. Statement errors are
 * reported and leave the list empty.
 */
#include "ui/queries/ledger_query_page.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "ledger/workspace.h"
#include "ui/common/dialogs.h"
#include "ui/common/elastic_layout.h"
#include "ui/common/result_list.h"
#include "ui/common/statement_error.h"
#include "ui/common/window_geometry.h"
#include "ui/queries/date_range.h"
#include "ui/queries/list_export.h"
#include "ui/storeroom/store_picker.h"

namespace jxc {
namespace {
const QString kNotice = QStringLiteral("提示");
const QString kError = QStringLiteral("错误");

// The object name and rectangle of a widget placed through Placed.
struct Place {
  const char* name;
  QRect rect;
};

// Everything in which the two pages differ: names, captions, geometry and
// columns. The radio buttons all share one width and height.
struct PageLayout {
  const char* pageName;
  int radioWidth, radioHeight;
  // One text criterion: the LedgerCriterion it queries, its radio button at x 8 and radioY, and
  // its edit box at x 30 and editY.
  struct Criterion {
    LedgerCriterion criterion;
    const char* radioName;
    const char* caption;
    int radioY;
    const char* editName;
    int editY;
  };
  std::vector<Criterion> textCriteria;
  const char* timeRadioName;
  int timeRadioY;
  DateRangeLayout range;
  Place separator;
  Place query, exportButton;
  const char* totalCaptionName;
  const char* totalCaption;
  const char* totalName;
  const char* listName;
  // Title and width of each column; the page puts "序号" at width 40 in front of them.
  std::vector<std::pair<const char*, int>> columns;  // after "序号"
};

// The issue page has three text criteria, the third for projects, and eight columns after the
// serial number.
const PageLayout kIssueLayout = {
    "出库查询",
    112,
    16,
    {{LedgerCriterion::ProductName, "单选框_产品名称查询", "按产品名称查询:", 46, "编辑框_产品名称查询", 67},
     {LedgerCriterion::ProductNumber, "单选框_产品编号查询", "按产品编号查询:", 101, "编辑框_产品编号查询", 119},
     {LedgerCriterion::Project, "单选框_项目名称查询", "按项目查询:", 154, "编辑框_项目名称查询", 175}},
    "单选框_时间范围查询",
    214,
    {"日期框_起始日期1",
     {18, 239},
     "日期框_结束日期1",
     {18, 287},
     {"按钮_今日", "按钮_昨日", "按钮_本月", "按钮_上月"},
     {7, 47, 87, 128},
     324},
    {"透明标签3", {78, 266, 9, 16}},
    {"按钮_查询", {24, 373, 129, 45}},
    {"按钮_导出", {24, 440, 129, 45}},
    "透明标签19",
    "总出库合计:",
    "透明标签_出库合计",
    "超级列表框3",
    {{"商品编号", 65},
     {"商品名称", 115},
     {"品牌", 80},
     {"型号", 95},
     {"单位", 45},
     {"出库时间", 140},
     {"出库数量", 60},
     {"项目名称", 80}},
};

// The receipt page has two text criteria and seven columns after the serial number.
const PageLayout kReceiptLayout = {
    "入库查询",
    110,
    19,
    {{LedgerCriterion::ProductName, "单选框_产品名称查询1", "按产品名称查询:", 46, "编辑框_产品名称2", 75},
     {LedgerCriterion::ProductNumber, "单选框_产品编号查询1", "按产品编号查询:", 120, "编辑框_产品编号2", 153}},
    "单选框_时间范围查询1",
    200,
    {"日期框_起始日期",
     {18, 234},
     "日期框_结束日期",
     {18, 282},
     {"按钮_今日1", "按钮_昨日1", "按钮_本月1", "按钮_上月1"},
     {11, 51, 91, 132},
     316},
    {"透明标签15", {80, 259, 9, 16}},
    {"按钮_查询1", {25, 378, 129, 45}},
    {"按钮_导出1", {25, 447, 129, 45}},
    "透明标签18",
    "总入库合计:",
    "透明标签_入库合计",
    "超级列表框5",
    {{"商品编号", 70},
     {"商品名称", 130},
     {"品牌", 100},
     {"型号", 130},
     {"单位", 55},
     {"入库时间", 140},
     {"入库数量", 60}},
};

QRadioButton* MakeRadio(QWidget* page, const char* name, const char* caption, const QRect& r) {
  return Placed(new QRadioButton(QString::fromUtf8(caption), page), name, r);
}

// Created disabled: a criterion box is enabled by its radio button.
// Named for screen readers after its radio button's caption, without the colon.
QLineEdit* MakeCriterionEdit(QWidget* page, const char* name, const char* caption, int y) {
  auto* edit = Placed(new QLineEdit(page), name, {30, y, 120, 20});
  QString spoken = QString::fromUtf8(caption);
  // The caption "按产品名称查询:" is announced as "按产品名称查询".
  if (spoken.endsWith(u':')) spoken.chop(1);
  edit->setAccessibleName(spoken);
  edit->setEnabled(false);
  return edit;
}

QPushButton* MakeButton(QWidget* page, const Place& at, const QString& caption) {
  return Placed(new QPushButton(caption, page), at.name, at.rect);
}

QLabel* MakeLabel(QWidget* page, const char* name, const QString& caption, const QRect& r) {
  return Placed(new QLabel(caption, page), name, r);
}
}  // namespace

LedgerQueryPage::LedgerQueryPage(MainContext& context, LedgerBook book, QWidget* parent)
    : QWidget(parent), workspace_(context.workspace), window_(context.window), book_(book) {
  // Any book other than Issue gets the receipt layout.
  const PageLayout& l = book == LedgerBook::Issue ? kIssueLayout : kReceiptLayout;
  setObjectName(QString::fromUtf8(l.pageName));
  resize(kPageDesignSize);

  std::vector<QRadioButton*> radios;
  for (const PageLayout::Criterion& c : l.textCriteria) {
    auto* radio = MakeRadio(this, c.radioName, c.caption, {8, c.radioY, l.radioWidth, l.radioHeight});
    // textCriteria_ keeps the table's order, with each entry's criterion, radio button and edit
    // box together.
    textCriteria_.push_back({c.criterion, radio, MakeCriterionEdit(this, c.editName, c.caption, c.editY)});
    radios.push_back(radio);
  }
  // The time radio button shares the x position and size of the text radio buttons.
  timeRadio_ = MakeRadio(this, l.timeRadioName, "按时间范围查询:", {8, l.timeRadioY, l.radioWidth, l.radioHeight});
  radios.push_back(timeRadio_);

  // The pickers are enabled with the time criterion; a preset selects it.
  range_ = std::make_unique<DateRange>(this, l.range, workspace_, QStringLiteral("起始日期"),
                                       QStringLiteral("结束日期"), [this] { SelectTimeRange(); });
  // Disabled until the time radio button or a preset selects the time range.
  range_->SetEnabled(false);
  MakeLabel(this, l.separator.name, QStringLiteral("‖"), l.separator.rect);

  QPushButton* query = MakeButton(this, l.query, QStringLiteral("查询"));
  exportButton_ = MakeButton(this, l.exportButton, QStringLiteral("导出"));
  exportButton_->setEnabled(false);
  // The total caption and value sit at the same place on both pages.
  MakeLabel(this, l.totalCaptionName, QString::fromUtf8(l.totalCaption), {16, 522, 64, 24});
  total_ = MakeLabel(this, l.totalName, QString(), {93, 522, 57, 24});

  list_ = Placed(new ResultList(this), l.listName, {172, 21, 737, 563});
  list_->AddColumn(QStringLiteral("序号"), 40, Qt::AlignLeft);
  for (const auto& [title, width] : l.columns) list_->AddColumn(QString::fromUtf8(title), width, Qt::AlignCenter);
  list_->SetSerialColumn(0);
  // In a larger window the result list takes the room; the criteria stay.
  (new ElasticLayout(this, kPageDesignSize))->Add(list_, kGrow);

  // On the state change, not on a click: Space and assistive tools check a
  // radio button without clicking it.
  for (QRadioButton* radio : radios)
    connect(radio, &QRadioButton::toggled, this, [this, radio](bool on) {
      // Unchecking also emits toggled(false); only the newly checked button updates the criteria.
      if (on) SelectCriterion(radio);
    });
  connect(query, &QPushButton::clicked, this, [this] {
    // Cleared before the run so every early return leaves the total blank.
    total_->clear();
    RunQuery();
  });
  connect(exportButton_, &QPushButton::clicked, this, [this] { ExportResultList(window_, *list_); });
}

LedgerQueryPage::~LedgerQueryPage() = default;

void LedgerQueryPage::SelectCriterion(QRadioButton* clicked) {
  // This also runs when SelectTimeRange checks the time radio button programmatically, because
  // toggled fires for that too.
  range_->SetEnabled(clicked == timeRadio_);
  for (const TextCriterion& c : textCriteria_) {
    const bool chosen = c.radio == clicked;
    c.edit->setEnabled(chosen);
    if (!chosen) c.edit->clear();
  }
}

void LedgerQueryPage::SelectTimeRange() {
  // Checking timeRadio_ emits toggled, which already calls SelectCriterion when the button was
  // unchecked; the steps below set the same state explicitly.
  timeRadio_->setChecked(true);  // the page's radio buttons exclude each other
  for (const TextCriterion& c : textCriteria_) c.radio->setChecked(false);
  range_->SetEnabled(true);
  for (const TextCriterion& c : textCriteria_) {
    c.edit->clear();
    c.edit->setEnabled(false);
  }
}

void LedgerQueryPage::RunQuery() {
  const TextCriterion* chosen = nullptr;
  for (const TextCriterion& c : textCriteria_)
    if (c.radio->isChecked()) chosen = &c;
  if (!chosen && !timeRadio_->isChecked()) {
    dialogs().Message(window_, QStringLiteral("请选择查询条件"), kNotice, MsgIcon::Information);
    return;
  }

  // The list is emptied before validation, so a refused query still removes earlier results; the
  // export button keeps its state.
  list_->DeleteAllRows();

  LedgerQuery query;
  query.book = book_;
  // The bounds are computed for every query, but only the time criterion consults rangeValid.
  const bool rangeValid = range_->Bounds(&query.from, &query.to);
  // The storeroom is chosen before the keyword is checked, so the empty-keyword message comes
  // after the picker.
  query.place = ChooseStoreroom(workspace_, window_);

  if (chosen) {
    query.criterion = chosen->criterion;
    query.keyword = chosen->edit->text();
    // Only a fully empty keyword is refused; spaces pass through to the query.
    if (query.keyword.isEmpty()) {
      dialogs().Message(window_, QStringLiteral("请输入要查询的内容."), kNotice, MsgIcon::Information);
      return;
    }
  } else {
    query.criterion = LedgerCriterion::TimeRange;
    if (!rangeValid) {
      dialogs().Message(window_, QStringLiteral("当前选择的日期不正确."), kError, MsgIcon::Stop);
      return;
    }
  }

  // Rows go from the statement straight into the list.
  LedgerListing listing;
  // AppendStreamed supplies the row sink, and the lambda keeps the workspace's summary; rows reach
  // the list while the statement is read.
  list_->AppendStreamed([&](const ResultList::RowSink& row) { listing = workspace_.StreamLedger(query, row); });
  if (!listing.ok) {
    // A rejected statement or a lost connection is not an empty result.
    list_->DeleteAllRows();
    ReportStatementError(
        window_, book_ == LedgerBook::Issue ? QStringLiteral("查询出库记录时") : QStringLiteral("查询入库记录时"),
        listing.error);
    return;
  }
  // With no rows the total stays blank and the export button keeps its previous state.
  if (listing.rowCount == 0) {
    dialogs().Message(window_, QStringLiteral("未查询到相关产品"), kError, MsgIcon::Exclamation);
    return;
  }
  // The total comes from the workspace's summary, not from the list cells.
  total_->setText(QString::number(listing.total));
  exportButton_->setEnabled(true);
}

}  // namespace jxc
