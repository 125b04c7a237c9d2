/*
 * Drives one storeroom's open stock count through the workspace: opening, starting, saving counts,
 * printing the sheet, posting and voiding. Each outcome goes through Show, which loads
 * StocktakeModel into CountGrid and resets the button state. Grid edits and scans both go through
 * the model's setData. Each edit that leaves changes pending restarts a single-shot timer that
 * calls SaveCounts. Continuing, posting and hiding the page also save first. A failed save queues
 * its counts again. UpdateState enables the buttons from whether a count is open and from the
 * workspace's refusal texts for the storeroom.
 */
#include "ui/stocktake/stocktake_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "ledger/documents/document_kinds.h"
#include "ledger/posting/quantity.h"
#include "ledger/workspace.h"
#include "print/print_table.h"
#include "print/table_source.h"
#include "ui/common/column_fit.h"
#include "ui/common/dialogs.h"
#include "ui/common/elastic_layout.h"
#include "ui/common/statement_error.h"
#include "ui/common/window_geometry.h"
#include "ui/stockout/stock_out_page.h"
#include "ui/stocktake/stocktake_model.h"
#include "ui/storeroom/storeroom_box.h"

namespace jxc {
namespace {

const QString kNotice = QStringLiteral("提示");
// At most this many lines of each kind are named in one message.
constexpr int kListedLines = 30;

// For example: "第 3 行 螺丝(编号 A01)".
QString LineText(const StocktakeLine& l) {
  return QStringLiteral("第 %1 行 %2(编号 %3)").arg(l.lineNo).arg(l.name, l.num);
}

// The rows named one per line, the rest counted.
QString Listed(const StocktakeModel& model, const std::vector<int>& rows, bool withEntry) {
  // With 45 rows, the first 30 are named and a final line says "……共 45 行".
  QStringList out;
  for (size_t i = 0; i < rows.size() && int(i) < kListedLines; ++i) {
    const int row = rows[i];
    QString text = QStringLiteral("  ") + LineText(model.Line(row));
    if (withEntry)
      text += QStringLiteral(": \"%1\"").arg(model.data(model.index(row, StocktakeModel::kCounted)).toString());
    out << text;
  }
  if (int(rows.size()) > kListedLines) out << QStringLiteral("  ……共 %1 行").arg(rows.size());
  return out.join(QLatin1Char('\n'));
}

}  // namespace

namespace {
// Tells Enter in an editor apart from leaving it any other way (a click
// elsewhere closes it with the same hint).
class CountDelegate : public QStyledItemDelegate {
 public:
  CountDelegate(QObject* parent, std::function<void()> enter) : QStyledItemDelegate(parent), enter_(std::move(enter)) {}

 protected:
  // On Enter, the edit is committed before the editor closes, so setData runs first. enter_ is
  // called only after the close, so the next editor opens once this one is gone. Returning true
  // keeps the base delegate from handling the same key again.
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        auto* editor = qobject_cast<QWidget*>(object);
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        enter_();
        return true;
      }
    }
    return QStyledItemDelegate::eventFilter(object, event);
  }

 private:
  std::function<void()> enter_;
};
}  // namespace

CountGrid::CountGrid(QWidget* parent) : QTableView(parent) {
  setItemDelegate(new CountDelegate(this, [this] { EditNextLine(); }));
}

// On the last row the next index is invalid and nothing moves. With no current cell, the column is
// -1, so the index is invalid as well.
void CountGrid::EditNextLine() {
  const QModelIndex at = currentIndex();
  const QModelIndex next = model()->index(at.row() + 1, at.column());
  if (!next.isValid()) return;
  setCurrentIndex(next);
  edit(next);
}

StocktakePage::StocktakePage(MainContext& context, QWidget* parent)
    : QWidget(parent), ScanController(context.workspace), workspace_(context.workspace), window_(context.window) {
  setObjectName(QStringLiteral("库存盘点"));
  resize(kPageDesignSize);

  Placed(new QLabel(QStringLiteral("库房:"), this), "标签_盘点库房", 16, 20, 140, 18);
  place_ = Placed(new QComboBox(this), "组合框_盘点库房", 16, 40, 140, 22);
  Placed(new QLabel(QStringLiteral("关键字(可选):"), this), "标签_盘点关键字", 16, 72, 140, 18);
  keyword_ = Placed(new QLineEdit(this), "编辑框_盘点关键字", 16, 92, 140, 22);
  place_->setAccessibleName(QStringLiteral("库房"));
  keyword_->setAccessibleName(QStringLiteral("关键字(可选)"));
  keyword_->setToolTip(QStringLiteral("只盘点名称或编号含有关键字的商品;留空盘点全部商品"));
  start_ = Placed(new QPushButton(QStringLiteral("新建盘点"), this), "按钮_新建盘点", 24, 124, 129, 30);
  continue_ = Placed(new QPushButton(QStringLiteral("继续"), this), "按钮_继续盘点", 24, 160, 129, 30);
  save_ = Placed(new QPushButton(QStringLiteral("保存"), this), "按钮_保存盘点", 24, 196, 129, 30);
  withBook_ = Placed(new QCheckBox(QStringLiteral("打印账面数量"), this), "选择框_打印账面数量", 16, 244, 150, 20);
  withBook_->setAccessibleName(QStringLiteral("打印账面数量"));
  print_ = Placed(new QPushButton(QStringLiteral("打印盘点表"), this), "按钮_打印盘点表", 24, 268, 129, 30);
  post_ = Placed(new QPushButton(QStringLiteral("过账"), this), "按钮_盘点过账", 24, 420, 129, 30);
  void_ = Placed(new QPushButton(QStringLiteral("作废"), this), "按钮_盘点作废", 24, 460, 129, 30);

  header_ = Placed(new QLabel(this), "标签_盘点信息", 176, 21, 729, 20);
  model_ = new StocktakeModel(this);
  grid_ = Placed(new CountGrid(this), "表格_盘点", 172, 44, 737, 510);
  grid_->setAccessibleName(QStringLiteral("盘点明细"));
  grid_->setModel(model_);
  grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Any key press starts editing, so a number typed over a selected cell replaces it without a
  // double click.
  grid_->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                         QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  grid_->verticalHeader()->setDefaultSectionSize(22);
  // Fixed sizes: the view never measures the rows' texts (thousands of lines).
  grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  static constexpr int kWidths[] = {90, 170, 110, 50, 80, 80, 70};
  for (int c = 0; c < StocktakeModel::kColumnCount; ++c) grid_->setColumnWidth(c, kWidths[c]);
  // Columns fall back to the same design widths that are set above; a column outside the seven
  // gets 0.
  new ColumnFit(grid_, [](int c) { return c >= 0 && c < StocktakeModel::kColumnCount ? kWidths[c] : 0; });
  totals_ = Placed(new QLabel(this), "标签_盘点合计", 176, 560, 729, 22);
  // The free stretch of the left column between the print and post buttons.
  MakeScanField(this, {16, 306, 140, 18}, {16, 326, 140, 24}, {16, 352, 140, 62});
  OnDocumentLink([this](const QString& number) { emit DocumentWanted(number); });

  // The header only widens, the grid grows both ways, and the totals keep to the bottom and widen.
  auto* fit = new ElasticLayout(this, kPageDesignSize);
  fit->Add(header_, Follow{0, 0, 1, 0});  // widens with the grid
  fit->Add(grid_, kGrow);
  fit->Add(totals_, kToBottomGrowRight);

  // Without the right to see every storeroom, the box holds only the operator's own storeroom and
  // cannot be changed.
  const bool everyStoreroom = workspace_.MyRights().seesEveryStoreroom;
  if (!everyStoreroom) place_->addItem(workspace_.Me().storeroom);
  place_->setEnabled(everyStoreroom);

  // Every edit that leaves changes pending restarts the timer. A run of edits is therefore saved
  // once, kSaveDelayMs after the last of them.
  saveTimer_ = new QTimer(this);
  saveTimer_->setSingleShot(true);
  saveTimer_->setInterval(kSaveDelayMs);
  connect(saveTimer_, &QTimer::timeout, this, [this] { SaveCounts(); });
  connect(model_, &StocktakeModel::TotalsChanged, this, &StocktakePage::ShowTotals);
  connect(model_, &QAbstractItemModel::dataChanged, this, [this] {
    if (model_->HasChanges()) saveTimer_->start();
  });
  connect(start_, &QPushButton::clicked, this, &StocktakePage::StartCount);
  connect(continue_, &QPushButton::clicked, this, &StocktakePage::ContinueCount);
  connect(save_, &QPushButton::clicked, this, [this] { SaveCounts(); });
  connect(print_, &QPushButton::clicked, this, &StocktakePage::PrintSheet);
  connect(post_, &QPushButton::clicked, this, &StocktakePage::Post);
  connect(void_, &QPushButton::clicked, this, &StocktakePage::Void);
  // Storeroom changes before the page is first entered, such as the box being filled, read no
  // count.
  connect(place_, &QComboBox::currentTextChanged, this, [this] {
    if (entered_) ContinueCount();
  });
  ShowTotals();
  UpdateState();
}

void StocktakePage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The storeroom list is loaded once, on the first showing for an operator who sees every
  // storeroom.
  if (!storeroomsLoaded_ && workspace_.MyRights().seesEveryStoreroom) LoadStorerooms();
  // Entering the page continues the storeroom's open count.
  if (!entered_) {
    entered_ = true;
    ContinueCount();
  }
  RecheckUnknownCode();
  if (count_) TakeScanFocus();
}

void StocktakePage::hideEvent(QHideEvent* event) {
  // Leaving the page keeps what was typed.
  if (count_ && model_->HasChanges()) SaveCounts();
  QWidget::hideEvent(event);
}

void StocktakePage::LoadStorerooms() {
  storeroomsLoaded_ = true;
  jxc::LoadStorerooms(place_, workspace_, window_);
}

QString StocktakePage::Place() const { return place_->currentText(); }

// Stopping the timer keeps a pending save from running after another count has been loaded into
// the model.
void StocktakePage::Show(const std::optional<Stocktake>& count) {
  saveTimer_->stop();
  ForgetScanned();
  if (count) {
    count_ = count->header;
    model_->Load(count->lines);
  } else {
    count_.reset();
    model_->Load({});
  }
  UpdateState();
}

// The storeroom is the open count's own, or else the one chosen in the box. With no storeroom, no
// refusal is asked for and nothing that edits is enabled.
void StocktakePage::UpdateState() {
  const bool open = count_.has_value();
  const QString place = open ? count_->place : Place();
  const QString refusal = place.isEmpty() ? QString() : workspace_.StocktakeRefusal(place);
  const QString postRefusal = place.isEmpty() ? QString() : workspace_.StocktakePostRefusal(place);
  const bool mayCount = !place.isEmpty() && refusal.isEmpty();
  model_->SetEditable(open && mayCount);
  // Only an open count can be continued: without one there is nothing to read again.
  continue_->setEnabled(open);
  start_->setEnabled(!open && mayCount);
  save_->setEnabled(open && mayCount);
  void_->setEnabled(open && mayCount);
  print_->setEnabled(open);
  // Posting depends only on an open count and the post refusal, not on the right to count.
  post_->setEnabled(open && postRefusal.isEmpty());
  // What greys a button for want of a right says so on hover.
  for (QPushButton* b : {start_, save_, void_}) b->setToolTip(refusal);
  post_->setToolTip(postRefusal);
  keyword_->setEnabled(!open);
  // With no open count the header is left alone; ContinueCount and Post write it themselves.
  if (open) {
    const QString range = count_->keyword.isEmpty() ? QStringLiteral("全部商品")
                          : count_->keyword == kBookCorrectionKeyword
                              ? kBookCorrectionKeyword
                              : QStringLiteral("名称或编号含\"%1\"").arg(count_->keyword);
    header_->setText(QStringLiteral("盘点库房: %1    开始时间: %2    开始人: %3    范围: %4")
                         .arg(count_->place, count_->started, count_->account, range));
  }
}

QString StocktakePage::TotalsText() const {
  const StocktakeModel::Totals& t = model_->totals();
  QString text = QStringLiteral("共 %1 行    已盘 %2 行    有差异 %3 行    盘盈合计 %4    盘亏合计 %5")
                     .arg(t.lines)
                     .arg(t.counted)
                     .arg(t.differing)
                     .arg(t.surplus)
                     .arg(t.shortage);
  // The invalid part appears only when some entry is invalid.
  if (t.invalid > 0) text += QStringLiteral("    无效 %1 行").arg(t.invalid);
  return text;
}

void StocktakePage::ShowTotals() { totals_->setText(TotalsText()); }

void StocktakePage::ContinueCount() {
  // Pending counts are saved before another read; when that save fails, the current count stays on
  // screen.
  if (count_ && model_->HasChanges() && !SaveCounts()) return;
  const QString place = Place();
  if (place.isEmpty()) {
    Show(std::nullopt);
    header_->setText(QStringLiteral("请选择要盘点的库房."));
    return;
  }
  const StocktakeOutcome o = workspace_.OpenStocktake(place);
  if (o.Done()) {
    Show(o.count);
    return;
  }
  Show(std::nullopt);
  switch (o.kind) {
    case StocktakeOutcome::Kind::NoTables:
      // The rest of the client works: the page says so instead of a box.
      header_->setText(o.message.section(QLatin1Char('\n'), 0, 0));
      start_->setEnabled(false);
      break;
    case StocktakeOutcome::Kind::NoOpenCount:
      header_->setText(QStringLiteral("库房%1没有未完成的盘点,点击\"新建盘点\"开始.").arg(place));
      break;
    default:
      header_->setText(QString());
      dialogs().Message(window_, o.message, kNotice, MsgIcon::Stop);
      break;
  }
}

// The box is set with its signals blocked, because its text change would otherwise call
// ContinueCount a second time. A storeroom missing from the list is added first. For an operator
// limited to one storeroom, the box already holds it and place is not used.
void StocktakePage::ContinueCountIn(const QString& place) {
  if (workspace_.MyRights().seesEveryStoreroom) {
    if (!storeroomsLoaded_) LoadStorerooms();
    if (place_->findText(place, Qt::MatchExactly) < 0) place_->addItem(place);
    const QSignalBlocker quiet(place_);
    place_->setCurrentIndex(place_->findText(place, Qt::MatchExactly));
  }
  entered_ = true;
  ContinueCount();
}

void StocktakePage::StartCount() {
  const QString place = Place();
  // A count can start only when there is a booking time with ledger text.
  const std::optional<BookingStamp> stamp = workspace_.BookingTime();
  if (!stamp || stamp->ledgerText.isEmpty()) {
    dialogs().Message(window_, NoBookingTimeText(), kNotice, MsgIcon::Exclamation);
    return;
  }
  const StocktakeOutcome o = workspace_.StartStocktake(place, keyword_->text(), *stamp);
  if (!o.Done()) {
    dialogs().Message(window_, o.message, kNotice, MsgIcon::Exclamation);
    // When a count is already open in the storeroom, that count is read and shown instead.
    if (o.kind == StocktakeOutcome::Kind::AlreadyOpen) ContinueCount();
    return;
  }
  if (o.count.lines.empty()) {
    dialogs().Message(window_, QStringLiteral("没有符合条件的商品,盘点中没有商品行."), kNotice, MsgIcon::Information);
  }
  Show(o.count);
  grid_->setFocus();
  // Typing can start at once in the first line's counted cell. With no lines, the index is
  // invalid.
  grid_->setCurrentIndex(model_->index(0, StocktakeModel::kCounted));
}

// Returns false only when the workspace refuses the save. The changes are then queued again so the
// next save retries them.
bool StocktakePage::SaveCounts() {
  saveTimer_->stop();
  if (!count_) return true;
  const std::vector<StocktakeCount> changes = model_->TakeChanges();
  if (changes.empty()) return true;
  const StocktakeOutcome o = workspace_.SaveStocktakeCounts(count_->id, changes);
  if (o.Done()) return true;
  model_->Restore(changes);
  dialogs().Message(window_, o.message, kNotice, MsgIcon::Stop);
  if (o.kind == StocktakeOutcome::Kind::Closed) {
    // Emptying the model before reading the storeroom again clears its queue. Without this,
    // ContinueCount would try to save the refused counts once more.
    Show(std::nullopt);
    ContinueCount();
  }
  return false;
}

void StocktakePage::PrintSheet() {
  if (!count_) return;
  const bool withBook = withBook_->isChecked();
  MemoryTableSource source({QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("型号"),
                            QStringLiteral("单位"), QStringLiteral("账面数量"), QStringLiteral("实盘数量")},
                           {});
  // The sheet is built from the lines as loaded, not from the counts typed so far.
  for (int row = 0; row < model_->rowCount(); ++row) {
    const StocktakeLine& l = model_->Line(row);
    // 实盘数量 stays empty: it is filled in by hand on the floor.
    source.AppendRow({l.num, l.name, l.model, l.unitOfMeasure, QString::number(l.book), QString()});
  }
  const QString song = QStringLiteral("宋体");
  PrintRequest r;
  r.sourceList = &source;
  r.title = QStringLiteral("库存盘点表\r\n库房: %1    开始时间: %2").arg(count_->place, count_->started);
  r.pageHeader = QStringLiteral("\r\n库房: %1    开始时间: %2").arg(count_->place, count_->started);
  r.pageFooter = QStringLiteral("\r\n盘点人签字:                    复核人签字:                    库管员签字:");
  r.rowsPerPage = 25;
  // The indexes refer to the six source columns. Without the book quantity, column 4 is skipped
  // and the widths are spread over five columns.
  r.columns = withBook ? QList<int>{0, 1, 2, 3, 4, 5} : QList<int>{0, 1, 2, 3, 5};
  r.columnWidths = withBook ? QList<int>{28, 52, 34, 14, 22, 24} : QList<int>{30, 62, 38, 16, 28};
  r.titleStyle = PrintStyle{QStringLiteral("10"), QStringLiteral("1"), song, QStringLiteral("10")};
  r.pageHeaderStyle = PrintStyle{QStringLiteral("10"), QStringLiteral("0"), song, QStringLiteral("8")};
  r.pageFooterStyle = PrintStyle{QStringLiteral("17"), QStringLiteral("0"), song, QStringLiteral("8")};
  r.rowStyle = PrintStyle{QStringLiteral("8"), QStringLiteral("0"), song, QStringLiteral("8")};
  r.columnTitleStyle = PrintStyle{QStringLiteral("8"), QStringLiteral("1"), song, QStringLiteral("8")};
  r.footerMode = 0;
  r.pageNumbers = true;
  r.landscape = false;
  r.paper = 2;
  r.serialColumn = true;
  PrintTable(r);
}

void StocktakePage::Post() {
  if (!count_) return;
  // Posting works on saved counts, so a failed save stops it here.
  if (!SaveCounts()) return;
  const std::vector<int> invalid = model_->InvalidRows();
  const std::vector<int> uncounted = model_->UncountedRows();
  const StocktakeModel::Totals& t = model_->totals();
  // Every problem in one message, before anything is asked or booked.
  if (!invalid.empty()) {
    QString text =
        QStringLiteral("以下 %1 行的实盘数量无效(须为不小于 0 的整数),请改正后再过账:\n").arg(invalid.size()) +
        Listed(*model_, invalid, true);
    if (!uncounted.empty())
      text += QStringLiteral("\n\n以下 %1 行还没有盘点:\n").arg(uncounted.size()) + Listed(*model_, uncounted, false);
    dialogs().Message(window_, text, kNotice, MsgIcon::Exclamation);
    // The first wrong count is selected and takes typing at once.
    TypeInto(invalid.front());
    return;
  }
  QString question;
  if (!uncounted.empty())
    question = QStringLiteral("以下 %1 行还没有盘点,过账时这些商品的库存不作改动:\n").arg(uncounted.size()) +
               Listed(*model_, uncounted, false) + QStringLiteral("\n\n");
  question += QStringLiteral("确定过账吗?有差异 %1 行,盘盈合计 %2,盘亏合计 %3.")
                  .arg(t.differing)
                  .arg(t.surplus)
                  .arg(t.shortage);
  if (dialogs().Message(window_, question, kNotice, MsgIcon::Question, MsgButtons::YesNo) != MsgAnswer::Yes) {
    // Back to counting: the first uncounted line, or where he was.
    TypeInto(uncounted.empty() ? std::max(grid_->currentIndex().row(), 0) : uncounted.front());
    return;
  }
  // The booking time is checked only after the operator confirms.
  const std::optional<BookingStamp> stamp = workspace_.BookingTime();
  if (!stamp || stamp->ledgerText.isEmpty()) {
    dialogs().Message(window_, NoBookingTimeText(), kNotice, MsgIcon::Exclamation);
    return;
  }
  const StocktakeOutcome o = workspace_.PostStocktake(count_->id, *stamp);
  if (!o.Done()) {
    dialogs().Message(window_, o.message, kNotice, MsgIcon::Stop);
    if (o.kind == StocktakeOutcome::Kind::Closed) ContinueCount();
    return;
  }
  Show(std::nullopt);
  header_->setText(QString());
  ShowBooked(doc::kStocktake, o.documentNumber);
  emit Booked();
  dialogs().Message(window_,
                    o.documentNumber.isEmpty() ? QStringLiteral("过账成功.")
                                               : QStringLiteral("过账成功,盘点单号 %1.").arg(o.documentNumber),
                    kNotice, MsgIcon::Information);
  // Reading the storeroom again after the posting.
  ContinueCount();
}

void StocktakePage::TypeInto(int row) {
  // Rows outside the model are ignored.
  if (row < 0 || row >= model_->rowCount()) return;
  const QModelIndex cell = model_->index(row, StocktakeModel::kCounted);
  grid_->setFocus(Qt::OtherFocusReason);
  grid_->setCurrentIndex(cell);
  grid_->selectionModel()->select(cell, QItemSelectionModel::ClearAndSelect);
  grid_->scrollTo(cell);
}

void StocktakePage::Void() {
  if (!count_) return;
  if (dialogs().Message(window_, QStringLiteral("确定作废该盘点吗?作废后不记账,已录入的实盘数量一并作废."), kNotice,
                        MsgIcon::Question, MsgButtons::YesNo) != MsgAnswer::Yes)
    return;
  // Stopped before voiding, so the timer cannot save into the count being voided. Unsaved entries
  // are dropped by Show.
  saveTimer_->stop();
  const StocktakeOutcome o = workspace_.VoidStocktake(count_->id);
  if (!o.Done()) {
    dialogs().Message(window_, o.message, kNotice, MsgIcon::Stop);
    if (o.kind == StocktakeOutcome::Kind::Closed) ContinueCount();
    return;
  }
  Show(std::nullopt);
  dialogs().Message(window_, QStringLiteral("盘点已作废."), kNotice, MsgIcon::Information);
  ContinueCount();
}

// --- scanning ------------------------------------------------------------------

ScanController::ScanPlace StocktakePage::WhereToScan() {
  if (!count_) return NoScan(QStringLiteral("没有未完成的盘点,请先新建盘点再扫码."));
  if (const QString refusal = workspace_.StocktakeRefusal(count_->place); !refusal.isEmpty()) return NoScan(refusal);
  return ScanIn(count_->place);
}

// The product is looked up by number in the loaded lines. One is added to its last valid count, or
// a first count of 1 is set: a count of 4 becomes 5.
ScanReply StocktakePage::KnownCode(const QString& code, const ScannedProduct& found, const QString&) {
  const int row = model_->RowOf(found.num);
  if (row < 0) return ScanReply::Refused(QStringLiteral("该产品不在本次盘点中: %1").arg(QuotedScan(code)));
  // An invalid entry still holds its last valid count, the one saved.
  const std::optional<qint64> counted = model_->Line(row).counted;
  return Count(row, counted ? *counted + 1 : 1);
}

int StocktakePage::ScanLineCount() const { return count_ ? model_->rowCount() : 0; }

// The line number is used directly as the model row.
ScanReply StocktakePage::TypedForLine(int line, const QString& typed) {
  if (const QString refusal = workspace_.StocktakeRefusal(count_->place); !refusal.isEmpty())
    return ScanReply::Refused(refusal);
  const std::optional<qint64> count = TypedQuantity(typed);
  if (!count) return ScanReply::Refused(StocktakeModel::InvalidCountText() + QLatin1Char('.'));
  return Count(line, *count);
}

// The count goes in as text through setData. When it equals the current entry, setData changes
// nothing and emits nothing.
ScanReply StocktakePage::Count(int row, qint64 count) {
  const QModelIndex cell = model_->index(row, StocktakeModel::kCounted);
  // As typed into the grid: the difference, the totals and the saving follow.
  model_->setData(cell, QString::number(count));
  Scanned(row);
  grid_->setCurrentIndex(cell);
  grid_->scrollTo(cell);
  const StocktakeLine& line = model_->Line(row);
  return ScanReply::Done(QStringLiteral("%1 实盘 %2").arg(line.name).arg(count));
}

}  // namespace jxc
