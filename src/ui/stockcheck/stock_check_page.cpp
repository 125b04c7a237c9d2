/*
 * Builds the stock-check page: a storeroom box, a day count and two result lists, placed at fixed
 * design coordinates and stretched by an ElasticLayout. RunCheck streams rows from
 * Workspace::CheckStock into the differences list and keeps each row in rows_, so list row i and
 * rows_[i] stay paired; it then lists the ledger rows without documents for the chosen number of
 * days. CorrectByBook reads the selection against rows_, so it depends on a prior successful
 * RunCheck. It starts one book correction for a single storeroom and emits CountWanted for whoever
 * continues the count. Storerooms are loaded on first show, and only for operators who see every
 * storeroom.
 */
#include "ui/stockcheck/stock_check_page.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <algorithm>
#include <array>

#include "ledger/workspace.h"
#include "ui/common/dialogs.h"
#include "ui/common/elastic_layout.h"
#include "ui/common/result_list.h"
#include "ui/common/statement_error.h"
#include "ui/common/window_geometry.h"
#include "ui/stockout/stock_out_page.h"
#include "ui/storeroom/storeroom_box.h"

namespace jxc {
namespace {
// Title shared by every message box that CorrectByBook shows.
const QString kNotice = QStringLiteral("提示");
// The spinner's range of 1 to 366 bounds the day count that ListUndocumentedRows receives.
constexpr int kDefaultDays = 7;
}  // namespace

StockCheckPage::StockCheckPage(MainContext& context, QWidget* parent)
    : QWidget(parent), workspace_(context.workspace), window_(context.window) {
  setObjectName(QStringLiteral("库存核对"));
  resize(kPageDesignSize);

  Placed(new QLabel(QStringLiteral("库房:"), this), "标签_核对库房", 16, 40, 140, 18);
  place_ = Placed(new QComboBox(this), "组合框_核对库房", 16, 60, 140, 22);
  place_->setAccessibleName(QStringLiteral("库房"));
  Placed(new QLabel(QStringLiteral("无单据记录的天数:"), this), "标签_核对天数", 16, 100, 140, 18);
  days_ = Placed(new QSpinBox(this), "数值框_核对天数", 16, 120, 140, 22);
  days_->setRange(1, 366);
  days_->setValue(kDefaultDays);
  days_->setAccessibleName(QStringLiteral("无单据记录的天数"));
  check_ = Placed(new QPushButton(QStringLiteral("核对"), this), "按钮_库存核对", 24, 373, 129, 45);
  correct_ = Placed(new QPushButton(QStringLiteral("按账面修正"), this), "按钮_按账面修正", 24, 440, 129, 45);
  // Enabled only after a check lists at least one difference; RunCheck disables it again at the
  // start of each run, so a stale rows_ cannot be corrected.
  correct_->setEnabled(false);
  correct_->setToolTip(QStringLiteral("为选中的商品(未选中时为全部商品)新建盘点,实盘数量预填账面数量"));

  differences_ = Placed(new ResultList(this), "超级列表框_核对差异", 172, 21, 737, 280);
  differences_->setAccessibleName(QStringLiteral("库存与账面不符的商品"));
  differences_->AddColumn(QStringLiteral("序号"), 40, Qt::AlignLeft);
  // After the serial column, RunCheck fills these from StockCheckCells in order, so the titles
  // follow that function's cell order.
  const std::pair<const char*, int> columns[] = {{"库房", 70}, {"商品编号", 70}, {"商品名称", 110}, {"品牌", 60},
                                                 {"型号", 70}, {"单位", 40},     {"库存", 55},      {"账面", 55},
                                                 {"差异", 55}, {"说明", 110}};
  for (const auto& [title, width] : columns) differences_->AddColumn(QString::fromUtf8(title), width, Qt::AlignCenter);
  differences_->SetSerialColumn(0);
  // Several rows may be selected, and CorrectByBook takes all of them.
  differences_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  differenceText_ = Placed(new QLabel(this), "标签_核对结果", 176, 305, 729, 22);

  undocumentedTitle_ = Placed(new QLabel(this), "标签_无单据记录", 176, 331, 729, 18);
  undocumented_ = Placed(new ResultList(this), "超级列表框_无单据记录", 172, 352, 737, 202);
  undocumented_->setAccessibleName(QStringLiteral("没有单据的出入库记录"));
  undocumented_->AddColumn(QStringLiteral("序号"), 40, Qt::AlignLeft);
  const std::pair<const char*, int> rowColumns[] = {{"时间", 140},     {"库房", 80}, {"类别", 50}, {"商品编号", 80},
                                                    {"商品名称", 130}, {"数量", 60}, {"项目", 120}};
  for (const auto& [title, width] : rowColumns)
    undocumented_->AddColumn(QString::fromUtf8(title), width, Qt::AlignCenter);
  undocumented_->SetSerialColumn(0);
  undocumentedText_ = Placed(new QLabel(this), "标签_无单据结果", 176, 560, 729, 22);

  // The lists share the room of a larger window; their lines move along.
  auto* fit = new ElasticLayout(this, kPageDesignSize);
  fit->Add(differences_, {0, 0, 1, 0.5});
  fit->Add(differenceText_, {0, 0.5, 1, 0.5});
  fit->Add(undocumentedTitle_, {0, 0.5, 1, 0.5});
  fit->Add(undocumented_, {0, 0.5, 1, 1});
  fit->Add(undocumentedText_, kToBottomGrowRight);

  InitStoreroomBox(place_, workspace_);
  // Set here with the default value so the title is right before the first check; RunCheck
  // rewrites it with the value it actually queries.
  undocumentedTitle_->setText(QStringLiteral("最近 %1 天没有单据的出入库记录(旧版客户端的记账):").arg(days_->value()));
  connect(check_, &QPushButton::clicked, this, &StockCheckPage::RunCheck);
  connect(correct_, &QPushButton::clicked, this, &StockCheckPage::CorrectByBook);
}

void StockCheckPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The flag is set before loading, so later shows never reload, even if this load fails.
  if (!storeroomsLoaded_ && workspace_.MyRights().seesEveryStoreroom) {
    storeroomsLoaded_ = true;
    LoadStorerooms(place_, workspace_, window_);
  }
}

void StockCheckPage::keyPressEvent(QKeyEvent* event) {
  // Enter anywhere on the page runs the check.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    RunCheck();
    return;
  }
  QWidget::keyPressEvent(event);
}

QString StockCheckPage::DifferenceText() const { return differenceText_->text(); }
QString StockCheckPage::UndocumentedText() const { return undocumentedText_->text(); }

void StockCheckPage::RunCheck() {
  const QString place = ChosenStoreroom(place_, workspace_);
  // Everything from the previous run is cleared first, rows_ included, so a failed check leaves no
  // stale rows for CorrectByBook to act on.
  differences_->DeleteAllRows();
  undocumented_->DeleteAllRows();
  rows_.clear();
  differenceText_->clear();
  undocumentedText_->clear();
  correct_->setEnabled(false);

  // Assigned inside the streaming callback and declared out here, so its ok and error can be read
  // after the list is filled.
  StockCheck check;
  differences_->AppendStreamed([&](const ResultList::RowSink& append) {
    std::array<QString, kStockCheckCellCount + 1> cells;  // the line number is the list's own
    check = workspace_.CheckStock(place, [&](StockCheckRow& row) {
      const QStringList texts = StockCheckCells(row);
      // The texts shift by one: cell 0 stays empty for the list's serial number, and cell c+1 gets
      // text c.
      for (int c = 0; c < kStockCheckCellCount; ++c) cells[size_t(c) + 1] = texts[c];
      append(cells.data(), int(cells.size()));
      // Moved only after its cells are appended, so rows_ grows in list order; row is not read
      // after the move.
      rows_.push_back(std::move(row));
    });
  });
  // On failure the rows streamed so far are dropped from both the list and rows_ so they stay
  // paired, and the undocumented query is skipped.
  if (!check.ok) {
    differences_->DeleteAllRows();
    rows_.clear();
    ReportStatementError(window_, QStringLiteral("核对库存时"), check.error);
    return;
  }
  // With 3 differences, for example, this reads "共 3 种商品库存与账面不符".
  differenceText_->setText(rows_.empty() ? QStringLiteral("库存与账面一致")
                                         : QStringLiteral("共 %1 种商品库存与账面不符").arg(rows_.size()));
  correct_->setEnabled(!rows_.empty());

  // The title is rewritten with this value so it names the days the query used, even if the
  // spinner changes later.
  const int days = days_->value();
  undocumentedTitle_->setText(QStringLiteral("最近 %1 天没有单据的出入库记录(旧版客户端的记账):").arg(days));
  const UndocumentedRows found = workspace_.ListUndocumentedRows(place, days);
  // A failure here leaves the differences already shown and the correction button enabled.
  if (!found.ok) {
    ReportStatementError(window_, QStringLiteral("查询没有单据的出入库记录时"), found.error);
    return;
  }
  // Without a document table every ledger row would look undocumented, so nothing is listed.
  if (found.documentsMissing) {
    undocumentedText_->setText(
        QStringLiteral("数据库中还没有单据表,每条出入库记录都没有单据,不能区分旧版客户端的记账,因此不列出."));
    return;
  }
  QList<QStringList> rows;
  rows.reserve(qsizetype(found.rows.size()));
  for (const UndocumentedRow& r : found.rows)
    rows << QStringList{QString(),
                        r.time,
                        r.place,
                        r.issue ? QStringLiteral("出库") : QStringLiteral("入库"),
                        r.num,
                        r.name,
                        QString::number(r.quantity),
                        r.log};
  undocumented_->AppendRows(std::move(rows));
  undocumentedText_->setText(found.rows.empty() ? QStringLiteral("没有无单据的出入库记录")
                                                : QStringLiteral("共 %1 条无单据的出入库记录").arg(found.rows.size()));
}

void StockCheckPage::CorrectByBook() {
  std::vector<int> chosen;
  // Selected rows arrive as list indexes; sorting makes the first listed row decide the storeroom
  // and keeps the corrected rows in list order.
  for (const QModelIndex& at : differences_->selectionModel()->selectedRows()) chosen.push_back(at.row());
  std::sort(chosen.begin(), chosen.end());
  // With no selection, every listed difference is taken.
  if (chosen.empty())
    for (int r = 0; r < int(rows_.size()); ++r) chosen.push_back(r);
  // Still empty only when the last check listed nothing, or no check has run.
  if (chosen.empty()) {
    dialogs().Message(window_, QStringLiteral("没有库存与账面不符的商品,请先核对."), kNotice, MsgIcon::Information);
    return;
  }
  // A count is of one storeroom.
  const QString place = rows_[size_t(chosen.front())].place;
  std::vector<StockCheckRow> rows;
  QStringList withoutStock;
  for (const int r : chosen) {
    const StockCheckRow& row = rows_[size_t(r)];
    // Any chosen row from another storeroom cancels the whole correction before anything is
    // started.
    if (row.place != place) {
      dialogs().Message(window_, QStringLiteral("盘点只针对一个库房,请只选择同一库房的商品."), kNotice,
                        MsgIcon::Exclamation);
      return;
    }
    // A row without a stock record has nothing to count, so it is reported and left out while the
    // others go on.
    if (row.stockRows == 0)
      withoutStock << QStringLiteral("  %1(编号 %2)").arg(row.name, row.num);
    else
      rows.push_back(row);
  }
  if (!withoutStock.isEmpty()) {
    const QString text = QStringLiteral("以下商品在库房%1没有库存记录,不能通过盘点修正:\n").arg(place) +
                         withoutStock.join(QLatin1Char('\n'));
    dialogs().Message(window_, text, kNotice, MsgIcon::Exclamation);
    // When every chosen row lacked stock, nothing remains to count; otherwise the rest is
    // corrected after the message.
    if (rows.empty()) return;
  }
  // A correction needs a booking time; an empty ledgerText is treated the same as no time at all.
  const std::optional<BookingStamp> stamp = workspace_.BookingTime();
  if (!stamp || stamp->ledgerText.isEmpty()) {
    dialogs().Message(window_, NoBookingTimeText(), kNotice, MsgIcon::Exclamation);
    return;
  }
  const StocktakeOutcome o = workspace_.StartBookCorrection(place, rows, *stamp);
  // When a count is already open, no new one is started; the operator can only choose whether to
  // go to it.
  if (o.kind == StocktakeOutcome::Kind::AlreadyOpen) {
    if (dialogs().Message(window_, o.message + QStringLiteral("\n是否转到库存盘点继续该盘点?"), kNotice,
                          MsgIcon::Question, MsgButtons::YesNo) == MsgAnswer::Yes)
      emit CountWanted(place);
    return;
  }
  // Any other outcome that is not Done is shown as a message, and nothing is emitted.
  if (!o.Done()) {
    dialogs().Message(window_, o.message, kNotice, MsgIcon::Exclamation);
    return;
  }
  // The new count is ready, so the listener is asked to show it for this storeroom.
  emit CountWanted(place);
}

}  // namespace jxc
