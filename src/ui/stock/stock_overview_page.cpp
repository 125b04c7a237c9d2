/*
 * Builds the stock page and its query flow. RunQuery gathers the keyword, the low-only flag and
 * the storeroom into a StockOverviewQuery. Load streams the matching rows straight into the list
 * and records in rows_ each row's minimum and whether it is low, with rows_ kept index-aligned
 * with the list's rows. The totals come from the overview result; afterwards EditMinimum keeps
 * them current as it saves one row's minimum and redraws only that row. The last query and the
 * booking count let showEvent reload after a booking. Codes and labels act on the selected rows.
 */
#include "ui/stock/stock_overview_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <array>

#include "ledger/posting/quantity.h"
#include "ledger/workspace.h"
#include "ui/common/dialogs.h"
#include "ui/common/elastic_layout.h"
#include "ui/common/result_list.h"
#include "ui/common/statement_error.h"
#include "ui/common/window_geometry.h"
#include "ui/queries/list_export.h"
#include "ui/stock/product_codes_dialog.h"
#include "ui/storeroom/storeroom_box.h"

namespace jxc {

const QColor StockOverviewPage::kLowBackground = QColor(0xff, 0xd6, 0xd6);

namespace {
const QString kNotice = QStringLiteral("提示");
const QString kError = QStringLiteral("错误");

// Columns of the list that editing reads back.
constexpr int kNumColumn = 1;
constexpr int kNameColumn = 2;
constexpr int kModelColumn = 4;
constexpr int kUnitColumn = 5;
constexpr int kQuantityColumn = 6;
// These list indexes count the serial column 0, so each is one more than the matching streamed
// cell index. kMinimumColumn (7) sits between 库存 and 库房.
constexpr int kPlaceColumn = 8;
}  // namespace

StockOverviewPage::StockOverviewPage(MainContext& context, QWidget* parent)
    : QWidget(parent), workspace_(context.workspace), window_(context.window) {
  setObjectName(QStringLiteral("库存查询"));
  resize(kPageDesignSize);

  Placed(new QLabel(QStringLiteral("产品名称或编号:"), this), "标签_库存关键字", 16, 40, 140, 18);
  keyword_ = Placed(new QLineEdit(this), "编辑框_库存关键字", 16, 60, 140, 22);
  Placed(new QLabel(QStringLiteral("库房:"), this), "标签_库存库房", 16, 100, 140, 18);
  place_ = Placed(new QComboBox(this), "组合框_库存库房", 16, 120, 140, 22);
  // Screen readers and acceptance tools find the fields by their labels.
  keyword_->setAccessibleName(QStringLiteral("产品名称或编号"));
  place_->setAccessibleName(QStringLiteral("库房"));
  lowOnly_ = Placed(new QCheckBox(QStringLiteral("只看低于最低库存"), this), "选择框_只看低库存", 16, 160, 150, 20);
  auto* query = Placed(new QPushButton(QStringLiteral("查询"), this), "按钮_库存查询", 24, 373, 129, 45);
  exportButton_ = Placed(new QPushButton(QStringLiteral("导出"), this), "按钮_库存导出", 24, 440, 129, 45);
  // Off until Load has listed at least one row.
  exportButton_->setEnabled(false);

  list_ = Placed(new ResultList(this), "超级列表框_库存", 172, 21, 737, 533);
  list_->AddColumn(QStringLiteral("序号"), 40, Qt::AlignLeft);
  const std::pair<const char*, int> columns[] = {{"商品编号", 70}, {"商品名称", 130}, {"品牌", 80},     {"型号", 95},
                                                 {"单位", 45},     {"库存", 60},      {"最低库存", 65}, {"库房", 80}};
  for (const auto& [title, width] : columns) list_->AddColumn(QString::fromUtf8(title), width, Qt::AlignCenter);
  // Column 0 is numbered by the list itself; Load leaves cells[0] empty for it.
  list_->SetSerialColumn(0);
  totals_ = Placed(new QLabel(this), "标签_库存合计", 176, 560, 729, 22);
  // In a larger window the list takes the room and its totals stay under it.
  auto* fit = new ElasticLayout(this, kPageDesignSize);
  fit->Add(list_, kGrow);
  fit->Add(totals_, kToBottomGrowRight);

  // Ordinary operators see their own storeroom only; the super
  // administrator's list is read when the page is first shown.
  InitStoreroomBox(place_, workspace_);

  connect(query, &QPushButton::clicked, this, &StockOverviewPage::RunQuery);
  // Enter in the keyword field queries as 查询 does.
  connect(keyword_, &QLineEdit::returnPressed, this, &StockOverviewPage::RunQuery);
  connect(exportButton_, &QPushButton::clicked, this, [this] { ExportResultList(window_, *list_); });
  // Codes and labels of the selected rows, in the room between the filters and "查询".
  codesButton_ = Placed(new QPushButton(QStringLiteral("条码"), this), "按钮_库存条码", 24, 196, 129, 30);
  labelsButton_ = Placed(new QPushButton(QStringLiteral("打印标签"), this), "按钮_打印标签", 24, 236, 129, 30);
  labelFormat_ = Placed(new QComboBox(this), "组合框_标签规格", 16, 276, 140, 22);
  labelFormat_->addItems(LabelFormatNames());
  labelFormat_->setAccessibleName(QStringLiteral("标签规格"));
  labelQr_ = Placed(new QCheckBox(QStringLiteral("加印二维码"), this), "选择框_标签二维码", 16, 306, 150, 20);
  // Extended selection lets several rows be picked for labels. EditCodes still acts on the single
  // row SelectedRow gives.
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  connect(codesButton_, &QPushButton::clicked, this, &StockOverviewPage::EditCodes);
  connect(labelsButton_, &QPushButton::clicked, this, &StockOverviewPage::PrintLabels);
  connect(list_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& at) {
    // Only a double-click in the 最低库存 column edits; a double-click in any other column does
    // nothing here.
    if (at.column() == kMinimumColumn) EditMinimum(at.row());
  });
}

void StockOverviewPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // LoadStorerooms sets storeroomsLoaded_, so the list is read once, even when ShowLowStock has
  // already read it.
  if (!storeroomsLoaded_ && workspace_.MyRights().seesEveryStoreroom) LoadStorerooms();
  // A booking of this login since the query: the figures shown are old.
  if (shown_ && seenBookings_ != workspace_.BookingsMade()) Load(*shown_);
}

void StockOverviewPage::LoadStorerooms() {
  storeroomsLoaded_ = true;
  // Qualified so that the free function is called, not this member of the same name.
  jxc::LoadStorerooms(place_, workspace_, window_);
}

void StockOverviewPage::RunQuery() {
  StockOverviewQuery query;
  query.keyword = keyword_->text().trimmed();
  query.lowOnly = lowOnly_->isChecked();
  query.place = ChosenStoreroom(place_, workspace_);
  Load(query);
}

void StockOverviewPage::Load(const StockOverviewQuery& query) {
  // Recorded before reading, so showEvent repeats this query after a later booking, even if this
  // read failed.
  shown_ = query;
  seenBookings_ = workspace_.BookingsMade();
  list_->DeleteAllRows();
  rows_.clear();
  totals_->clear();
  exportButton_->setEnabled(false);
  // The rows go from the statement straight into the list; the low ones are
  // coloured together afterwards.
  StockOverview overview;
  std::vector<int> lowRows;
  list_->AppendStreamed([&](const ResultList::RowSink& append) {
    std::array<QString, kStockOverviewCellCount + 1> cells;  // the line number is the list's own
    overview = workspace_.StreamStockOverview(query, [&](QString* given, std::optional<qint64> minimum, bool low) {
      // Swapped: the texts are copied into the list, the buffers go back for the next row.
      for (int c = 0; c < kStockOverviewCellCount; ++c) cells[size_t(c) + 1].swap(given[c]);
      // rows_.size() before the push is the index of the row this call appends, for example 0 for
      // the first streamed row. lowRows therefore lists the right list rows.
      if (low) lowRows.push_back(int(rows_.size()));
      rows_.push_back({minimum, low});
      append(cells.data(), int(cells.size()));
    });
  });
  // On failure, the rows already streamed are removed from both the list and rows_, which leaves
  // the two empty and aligned.
  if (!overview.ok) {
    list_->DeleteAllRows();
    rows_.clear();
    ReportStatementError(window_, QStringLiteral("查询库存时"), overview.error);
    return;
  }
  // The low rows are coloured in one call after streaming, not while rows are being appended.
  list_->SetRowBackgrounds(lowRows, kLowBackground);
  minimumsAvailable_ = overview.minimumsAvailable;
  totalQuantity_ = overview.totalQuantity;
  lowCount_ = overview.lowCount;
  ShowTotals();
  exportButton_->setEnabled(!rows_.empty());
}

void StockOverviewPage::ShowLowStock() {
  keyword_->clear();
  lowOnly_->setChecked(true);
  if (workspace_.MyRights().seesEveryStoreroom) {
    if (!storeroomsLoaded_) LoadStorerooms();
    // A match at index 0 or no match at all both leave index 0 chosen.
    const int own = place_->findText(workspace_.Me().storeroom, Qt::MatchExactly);
    place_->setCurrentIndex(own > 0 ? own : 0);
  }
  RunQuery();
}

void StockOverviewPage::ShowTotals() {
  totals_->setText(QStringLiteral("共 %1 行    库存合计: %2    低于最低库存: %3 行")
                       .arg(rows_.size())
                       .arg(totalQuantity_)
                       .arg(lowCount_));
}

void StockOverviewPage::ShowRow(int r) {
  const ListedRow& row = rows_[size_t(r)];
  // A row with no minimum shows an empty cell. A row that is not low gets QColor() as its
  // background.
  list_->SetCell(r, kMinimumColumn, row.minimum ? QString::number(*row.minimum) : QString());
  list_->SetRowBackground(r, row.low ? kLowBackground : QColor());
}

void StockOverviewPage::EditMinimum(int r) {
  // Rows outside rows_ are ignored, for example a double-click after a failed load emptied the
  // list.
  if (r < 0 || r >= int(rows_.size())) return;
  ListedRow& row = rows_[size_t(r)];
  const QString place = list_->Cell(r, kPlaceColumn);
  // Permission is checked for the row's own storeroom, and before the table's presence is checked.
  if (const QString refusal = workspace_.MinimumRefusal(place); !refusal.isEmpty()) {
    dialogs().Message(window_, refusal, kNotice, MsgIcon::Information);
    return;
  }
  const QString upgrade = QStringLiteral("数据库中还没有最低库存表,请管理员执行升级脚本后再设置最低库存.");
  if (!minimumsAvailable_) {
    dialogs().Message(window_, upgrade, kNotice, MsgIcon::Exclamation);
    return;
  }
  const std::optional<QString> typed =
      dialogs().Input(window_, QStringLiteral("请输入最低库存(留空则取消最低库存):"), QStringLiteral("最低库存"), false,
                      row.minimum ? QString::number(*row.minimum) : QString());
  // Cancel keeps the minimum as it was. A blank answer leaves `minimum` empty, and saving that
  // removes the minimum.
  if (!typed) return;
  std::optional<qint64> minimum;
  if (!typed->trimmed().isEmpty()) {
    // Text TypedQuantity rejects gives no value, and the message below states the accepted range.
    minimum = TypedQuantity(*typed);
    if (!minimum) {
      dialogs().Message(window_, QStringLiteral("最低库存必须是0到2147483647之间的整数."), kError, MsgIcon::Stop);
      return;
    }
  }
  const MinimumWriteResult written =
      workspace_.SetMinimum(list_->Cell(r, kNumColumn), list_->Cell(r, kNameColumn), place, minimum);
  if (written.outcome == MinimumWrite::NotPermitted) {
    dialogs().Message(window_, written.error, kNotice, MsgIcon::Information);
    return;
  }
  if (written.outcome == MinimumWrite::TableMissing) {
    // Remembered, so later edits are refused before a value is asked for, until the next Load
    // reads the flag again.
    minimumsAvailable_ = false;
    dialogs().Message(window_, upgrade, kNotice, MsgIcon::Exclamation);
    return;
  }
  if (written.outcome == MinimumWrite::Failed) {
    ReportStatementError(window_, QStringLiteral("保存最低库存时"), written.error);
    return;
  }
  // Lowness is worked out here from the listed quantity and is not read again. lowCount_ moves by
  // the change: a row going from low to not low takes one off, and a row staying low leaves it as
  // it is.
  const bool low = BelowMinimum(list_->Cell(r, kQuantityColumn), minimum);
  lowCount_ += (low ? 1 : 0) - (row.low ? 1 : 0);
  row.minimum = minimum;
  row.low = low;
  ShowRow(r);
  ShowTotals();
  emit MinimumChanged();
}

void StockOverviewPage::EditCodes() {
  const int r = list_->SelectedRow();
  if (r < 0) {
    dialogs().Message(window_, QStringLiteral("请先在列表中选择一个产品."), kNotice, MsgIcon::Information);
    return;
  }
  ProductCodesDialog dialog(workspace_, list_->Cell(r, kNumColumn), list_->Cell(r, kNameColumn), window_);
  dialogs().ExecModal(&dialog);
}

std::vector<LabelItem> StockOverviewPage::SelectedLabels() const {
  std::vector<int> rows;
  for (const QModelIndex& at : list_->selectionModel()->selectedRows()) rows.push_back(at.row());
  // selectedRows comes in selection order; sorting makes the labels follow list order.
  std::sort(rows.begin(), rows.end());
  // With nothing selected, every listed row is labelled.
  if (rows.empty())
    for (int r = 0; r < list_->RowCount(); ++r) rows.push_back(r);
  std::vector<LabelItem> labels;
  labels.reserve(rows.size());
  for (const int r : rows)
    labels.push_back({list_->Cell(r, kNumColumn), list_->Cell(r, kNameColumn), list_->Cell(r, kModelColumn),
                      list_->Cell(r, kUnitColumn)});
  return labels;
}

LabelOptions StockOverviewPage::ChosenLabelOptions() const {
  // The index is clamped to 0..2, so an empty box (index -1) still gives format 0.
  return {LabelFormat(std::clamp(labelFormat_->currentIndex(), 0, 2)), labelQr_->isChecked()};
}

void StockOverviewPage::PrintLabels() {
  const std::vector<LabelItem> labels = SelectedLabels();
  if (labels.empty()) {
    dialogs().Message(window_, QStringLiteral("列表中没有产品,请先查询."), kNotice, MsgIcon::Information);
    return;
  }
  // A label is its number's barcode: a product without a number gets none
  // (it would print a label nobody can scan), and the operator is told which.
  std::vector<LabelItem> numbered;
  QStringList unnumbered;
  for (const LabelItem& l : labels) {
    // A number of spaces only counts as no number.
    if (l.num.trimmed().isEmpty())
      unnumbered << QStringLiteral("  %1(型号 %2)").arg(l.name, l.model);
    else
      numbered.push_back(l);
  }
  if (!unnumbered.isEmpty()) {
    const QString text = numbered.empty() ? QStringLiteral("以下产品没有产品编号,不能打印标签:\n")
                                          : QStringLiteral("以下产品没有产品编号,不打印它们的标签:\n");
    dialogs().Message(window_, text + unnumbered.join(QLatin1Char('\n')), kNotice, MsgIcon::Exclamation);
    // When no product has a number, the message is the only result. Otherwise the preview goes on
    // with the numbered products.
    if (numbered.empty()) return;
  }
  PreviewLabels(numbered, ChosenLabelOptions(), window_);
}

}  // namespace jxc
