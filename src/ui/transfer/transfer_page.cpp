/*
 * Moves goods from one storeroom to another. The source is the operator's own storeroom or one the
 * super administrator picks, and the target box lists the other storerooms. A stock search of the
 * source fills the result list, and a double-click or a scan puts a product and its quantity into
 * the transfer list. lines_ follows the rows of lineList_, and stockRows_ follows the rows of
 * results_; changing the source empties both. Confirming books the whole list under one time
 * stamp, prints the transfer sheet and clears the page.
 */
#include "ui/transfer/transfer_page.h"

#include <QComboBox>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringListModel>
#include <algorithm>
#include <functional>
#include <vector>

#include "core/date_time.h"
#include "ledger/documents/document_kinds.h"
#include "ledger/issue/issue_booking.h"
#include "ledger/posting/quantity.h"
#include "ledger/workspace.h"
#include "print/print_table.h"
#include "ui/common/dialogs.h"
#include "ui/common/elastic_layout.h"
#include "ui/common/result_list.h"
#include "ui/common/statement_error.h"
#include "ui/common/window_geometry.h"
#include "ui/storeroom/stock_quantity.h"
#include "ui/storeroom/store_picker.h"
#include "ui/transfer/transfer_sheet.h"

namespace jxc {
namespace {

// Page captions are 16 pixels high and let the page's background show through.
QLabel* Caption(QWidget* parent, const char* name, const QString& text, int x, int y, int w) {
  auto* label = Placed(new QLabel(text, parent), name, x, y, w, 16);
  label->setAttribute(Qt::WA_TranslucentBackground);
  return label;
}

// Shown when no booking time can be had; nothing has been written at that point.
QString NoTransferTimeText() {
  return QStringLiteral(
      "无法取得网络时间,也无法读取数据库服务器的时间,本次调拨没有记账.\n"
      "请检查网络连接后重新确认调拨.");
}

// The column of the transfer list that shows the quantity.
constexpr int kQuantityColumn = 6;

}  // namespace

// Builds the widgets at their design positions, then the elastic layouts, then applies the
// operator's rights. SetSource comes last, so a super administrator starts with no source until
// one is picked.
TransferPage::TransferPage(MainContext& context, QWidget* parent)
    : QWidget(parent), ScanController(context.workspace), ctx_(context) {
  setObjectName(QStringLiteral("库存调拨"));
  resize(kPageDesignSize);
  Workspace& ws = ctx_.workspace;

  Caption(this, "标签_调出库房", QStringLiteral("调出库房:"), 14, 18, 60);
  sourceBox_ = Placed(new QLineEdit(this), "编辑框_调出库房", 76, 14, 120, 25);
  sourceBox_->setReadOnly(true);
  sourceBox_->setAccessibleName(QStringLiteral("调出库房"));
  pickSource_ = Placed(new QPushButton(QStringLiteral("选择库房"), this), "按钮_选择调出库房", 202, 14, 72, 25);
  connect(pickSource_, &QPushButton::clicked, this, [this] { PickSource(); });
  Caption(this, "标签_调入库房", QStringLiteral("调入库房:"), 300, 18, 60);
  target_ = Placed(new QComboBox(this), "组合框_调入库房", 362, 14, 140, 25);
  target_->setAccessibleName(QStringLiteral("调入库房"));
  // Read when the page is shown: opening the main window sends no statement for it.
  pending_ = Placed(new QPushButton(this), "按钮_待签收", 520, 14, 96, 25);
  pending_->setAccessibleName(QStringLiteral("待签收"));
  pending_->hide();
  connect(pending_, &QPushButton::clicked, this, [this] { emit PendingWanted(); });

  Caption(this, "标签_调拨产品名称", QStringLiteral("产品名称(输入关键字):"), 14, 54, 128);
  nameBox_ = Placed(new QLineEdit(this), "编辑框_调拨商品名称", 152, 50, 134, 25);
  nameBox_->setAccessibleName(QStringLiteral("产品名称(输入关键字)"));
  connect(nameBox_, &QLineEdit::textChanged, this, [this] { RefreshNameSuggestions(); });
  connect(nameBox_, &QLineEdit::returnPressed, this, [this] { SearchStock(); });
  searchButton_ = Placed(new QPushButton(QStringLiteral("查询"), this), "按钮_调拨查询", 294, 50, 66, 25);
  connect(searchButton_, &QPushButton::clicked, this, [this] { SearchStock(); });
  Caption(this, "标签_调拨步骤",
          QStringLiteral("步骤:查询调出库房的产品,双击输入调拨数量,添加到调拨栏,选择调入库房后确认调拨."), 390, 54,
          520);

  // Row i of this list shows stockRows_[i]; column 0 holds the serial number.
  results_ = Placed(new ResultList(this), "列表_调拨库存", 8, 82, 901, 220);
  results_->AddColumn(QStringLiteral("序号"), 40, Qt::AlignLeft);
  results_->AddColumn(QStringLiteral("商品编号"), 100, Qt::AlignCenter);
  results_->AddColumn(QStringLiteral("商品名称"), 160, Qt::AlignCenter);
  results_->AddColumn(QStringLiteral("品牌"), 75, Qt::AlignCenter);
  results_->AddColumn(QStringLiteral("型号"), 125, Qt::AlignCenter);
  results_->AddColumn(QStringLiteral("单位"), 50, Qt::AlignCenter);
  results_->AddColumn(QStringLiteral("库存数量"), 70, Qt::AlignCenter);
  results_->SetSerialColumn(0);
  connect(results_, &ResultList::RowDoubleClicked, this, [this] { AddLine(); });

  // Over the top of the result list, as on the stock-out page.
  suggestionModel_ = new QStringListModel(this);
  suggestions_ = Placed(new QListView(this), "列表框_调拨候选", 152, 76, 134, 119);
  suggestions_->setAccessibleName(QStringLiteral("产品名称候选"));
  suggestions_->setModel(suggestionModel_);
  suggestions_->setUniformItemSizes(true);
  suggestions_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  suggestions_->setSelectionMode(QAbstractItemView::SingleSelection);
  suggestions_->hide();
  // Only an existing selection copies its name into the box; a change that leaves nothing selected
  // does nothing.
  connect(suggestions_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (suggestions_->selectionModel()->hasSelection()) TakeSuggestion();
  });

  lineGroup_ = Placed(new QGroupBox(QStringLiteral("调拨栏"), this), "分组框_调拨栏", 7, 308, 904, 236);
  // Row i shows lines_[i], and column 6 holds the quantity that ShowLineQuantity rewrites after
  // scans.
  lineList_ = Placed(new ResultList(lineGroup_), "列表_调拨栏", 4, 16, 896, 216);
  lineList_->AddColumn(QStringLiteral("序号"), 40, Qt::AlignLeft);
  lineList_->AddColumn(QStringLiteral("商品编号"), 100, Qt::AlignCenter);
  lineList_->AddColumn(QStringLiteral("商品名称"), 180, Qt::AlignCenter);
  lineList_->AddColumn(QStringLiteral("品牌"), 100, Qt::AlignCenter);
  lineList_->AddColumn(QStringLiteral("型号"), 140, Qt::AlignCenter);
  lineList_->AddColumn(QStringLiteral("单位"), 50, Qt::AlignCenter);
  lineList_->AddColumn(QStringLiteral("数量"), 70, Qt::AlignCenter);
  lineList_->SetSerialColumn(0);

  // The selected lines go, so that a line can be added again with another
  // quantity (what the duplicate message asks for).
  lineList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  deleteButton_ = Placed(new QPushButton(QStringLiteral("删除"), this), "按钮_调拨删除", 652, 549, 72, 34);
  connect(deleteButton_, &QPushButton::clicked, this, [this] { DeleteSelectedLines(); });
  connect(lineList_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateDelete(); });
  clearButton_ = Placed(new QPushButton(QStringLiteral("清空"), this), "按钮_调拨清空", 732, 549, 72, 34);
  connect(clearButton_, &QPushButton::clicked, this, [this] { ClearLines(); });
  confirmButton_ = Placed(new QPushButton(QStringLiteral("确认调拨"), this), "按钮_确认调拨", 828, 549, 72, 34);
  connect(confirmButton_, &QPushButton::clicked, this, [this] { ConfirmTransfer(); });

  // The free strip under the transfer list, left of the buttons.
  MakeScanField(this, {8, 556, 30, 20}, {38, 553, 160, 26}, {206, 549, 440, 36}, ws.MyRights().mayIssue);
  OnDocumentLink([this](const QString& number) { emit DocumentWanted(number); });

  // As the page grows, the result list takes the top half and the transfer group the bottom half;
  // the buttons keep to the bottom-right corner.
  auto* page = new ElasticLayout(this, kPageDesignSize);
  page->Add(results_, {0, 0, 1, 0.5});
  page->Add(lineGroup_, {0, 0.5, 1, 1});
  page->Add(deleteButton_, kToBottomRight);
  page->Add(clearButton_, kToBottomRight);
  page->Add(confirmButton_, kToBottomRight);
  FollowBottomEdge(*page);
  auto* group = new ElasticLayout(lineGroup_, lineGroup_->size());
  group->Add(lineList_, kGrow);

  const Rights& rights = ws.MyRights();
  // Only the super administrator can change the source; everyone else keeps their own storeroom.
  pickSource_->setVisible(rights.seesEveryStoreroom);
  confirmButton_->setEnabled(rights.mayIssue);
  clearButton_->setEnabled(rights.mayIssue);
  // Without the right to issue, all three buttons stay disabled and explain why on hover.
  if (!rights.mayIssue)
    for (QPushButton* b : {deleteButton_, confirmButton_, clearButton_})
      b->setToolTip(MissingRightText(&Rights::mayIssue));
  UpdateDelete();
  // During construction the page is not visible yet, so the target list waits for the first
  // showEvent.
  SetSource(rights.seesEveryStoreroom ? QString() : ws.Me().storeroom);
}

TransferPage::~TransferPage() = default;

// Dialogs centre over the main window when the context has one, else over this page's top-level
// window.
QWidget* TransferPage::DialogParent() { return ctx_.window ? ctx_.window : window(); }

QStringList TransferPage::Suggestions() const { return suggestionModel_->stringList(); }

// Each time the page appears, it refreshes what other work may have changed: the target list if it
// is marked stale, the pending count, the stock figures and an unknown-code refusal.
void TransferPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (targetsStale_) FillTargets();
  // Transfers arrive by other clients' bookings too: counted whenever shown.
  RefreshPending();
  // A booking of this login since the search: the figures shown are old.
  if (searched_ && seenBookings_ != ctx_.workspace.BookingsMade()) FillResults(searchedKeyword_);
  RecheckUnknownCode();
  // The scanner types into "扫码"; without the right to issue, the search does.
  if (!TakeScanFocus()) nameBox_->setFocus(Qt::OtherFocusReason);
}

void TransferPage::SetSource(const QString& source) {
  // Any call, even with the same source, empties the lines, the results and the last scanned line.
  source_ = source;
  sourceBox_->setText(source);
  // Lines and stock figures of another storeroom do not hold here.
  ClearLines();
  results_->DeleteAllRows();
  stockRows_.clear();
  searched_ = false;
  // The target list is read when the page is shown, not at login: opening
  // the main window sends no statement for a page nobody opened yet.
  targetsStale_ = true;
  if (isVisible()) FillTargets();
}

void TransferPage::FillTargets() {
  targetsStale_ = false;
  const QString kept = target_->currentText();
  target_->clear();
  QString error;
  const std::optional<QStringList> places = ctx_.workspace.Storerooms(&error);
  // A failed read leaves the target box empty.
  if (!places) return;
  for (const QString& place : *places)
    if (!place.isEmpty() && place != source_) target_->addItem(place);
  // Example: a kept target still listed at index 2 stays selected; if it is gone, findText gives
  // -1 and the first entry is taken.
  target_->setCurrentIndex(std::max(0, target_->findText(kept)));
}

void TransferPage::RefreshPending() {
  QString error;
  const std::optional<int> pending = ctx_.workspace.PendingTransfers(&error);
  // Unknown (the statement failed): nothing to show or to lead to.
  pending_->setVisible(pending.has_value());
  if (!pending) return;
  pending_->setText(QStringLiteral("待签收 %1").arg(*pending));
  pending_->setEnabled(*pending > 0);
}

void TransferPage::PickSource() {
  // A cancelled picker (nullopt) or an empty choice keeps the current source and its lists.
  if (const std::optional<QString> chosen = PickStoreroom(ctx_.workspace, DialogParent()); chosen && !chosen->isEmpty())
    SetSource(*chosen);
}

void TransferPage::RefreshNameSuggestions() {
  // Recomputed on every edit of the name box; the list is raised so it covers the result list
  // beneath it.
  const QStringList names = ctx_.workspace.NameSuggestions(nameBox_->text());
  suggestionModel_->setStringList(names);
  suggestions_->setVisible(!names.isEmpty());
  if (!names.isEmpty()) suggestions_->raise();
}

void TransferPage::TakeSuggestion() {
  const QModelIndexList selected = suggestions_->selectionModel()->selectedIndexes();
  {
    // Blocked so that setting the text does not run RefreshNameSuggestions and show the list
    // again.
    const QSignalBlocker blocker(nameBox_);
    nameBox_->setText(selected.isEmpty() ? QString() : selected.first().data().toString());
  }
  suggestions_->hide();
}

void TransferPage::SearchStock() {
  suggestions_->hide();
  // Cleared before the source check, so a refused search leaves no old figures behind.
  results_->DeleteAllRows();
  stockRows_.clear();
  if (source_.isEmpty()) {
    dialogs().Message(DialogParent(), QStringLiteral("请先选择调出库房."), QStringLiteral("提示"));
    return;
  }
  FillResults(nameBox_->text());
}

void TransferPage::FillResults(const QString& keyword) {
  // The keyword and booking count are recorded for the re-search in showEvent. Rows that came back
  // are listed even when the search also reports an error.
  results_->DeleteAllRows();
  searched_ = true;
  searchedKeyword_ = keyword;
  seenBookings_ = ctx_.workspace.BookingsMade();
  StockSearchResult found = ctx_.workspace.SearchStock(keyword, source_);
  stockRows_ = std::move(found.rows);
  QList<QStringList> rows;
  rows.reserve(qsizetype(stockRows_.size()));
  for (size_t i = 0; i < stockRows_.size(); ++i) {
    const StockRow& r = stockRows_[i];
    rows << QStringList{QString::number(i + 1), r.num, r.name, r.brand, r.model, r.unitOfMeasure, r.stockText};
  }
  results_->AppendRows(std::move(rows));
  if (!found.ok) ReportStatementError(DialogParent(), QStringLiteral("查询库存时"), found.error);
}

void TransferPage::AddLine() {
  // A double-click does nothing without the right to issue.
  if (!ctx_.workspace.MyRights().mayIssue) return;
  const int row = results_->SelectedRow();
  // The selected result row gives the stock. With no selection, nullptr is passed, and
  // AskQuantityFromStock checks that as a stock of 0.
  const StockRow* stock = row >= 0 && size_t(row) < stockRows_.size() ? &stockRows_[size_t(row)] : nullptr;
  const std::optional<qint64> quantity =
      AskQuantityFromStock(DialogParent(), QStringLiteral("请输入要调拨的数量(请确认库存数量):"), stock);
  if (!quantity) return;
  // The duplicate check comes after the quantity is asked. A product is listed only once, so a new
  // quantity means deleting its line first.
  if (std::any_of(lines_.begin(), lines_.end(), [&](const TransferLine& l) { return l.num == stock->num; })) {
    dialogs().Message(DialogParent(), QStringLiteral("调拨栏内已有此产品.如需修改数量,请删除后重新添加."),
                      QStringLiteral("友情提示"));
    return;
  }
  // The row's stock figure stays with the line as its stockBefore, the bound that later scans and
  // "*n" are checked against.
  AppendLine({stock->num, stock->name, stock->brand, stock->model, stock->unitOfMeasure, *quantity, *stock->quantity});
}

void TransferPage::AppendLine(TransferLine line) {
  // The serial is the row count before appending plus one. The vector is pushed after the row so
  // that both stay parallel.
  lineList_->AppendRow({QString::number(lineList_->RowCount() + 1), line.num, line.name, line.brand, line.model,
                        line.unitOfMeasure, QString::number(line.quantity)});
  lines_.push_back(std::move(line));
}

void TransferPage::UpdateDelete() {
  // Needs both the right to issue and at least one selected line.
  deleteButton_->setEnabled(ctx_.workspace.MyRights().mayIssue && lineList_->selectionModel()->hasSelection());
}

void TransferPage::DeleteSelectedLines() {
  std::vector<int> rows;
  for (const QModelIndex& index : lineList_->selectionModel()->selectedRows()) rows.push_back(index.row());
  // From the last up, so that the rows still to go keep their places.
  std::sort(rows.begin(), rows.end(), std::greater<>());
  for (const int row : rows) {
    if (row < 0 || size_t(row) >= lines_.size()) continue;
    lineList_->DeleteRow(row);
    lines_.erase(lines_.begin() + row);
    ScannedLineRemoved(row);
  }
  lineList_->Renumber();
  UpdateDelete();
}

void TransferPage::ClearLines() {
  lineList_->DeleteAllRows();
  lines_.clear();
  // With no lines left, "*n" has nothing to set, and earlier scan messages no longer apply.
  ForgetScanned();
  ClearScanStatus();
  UpdateDelete();
}

bool TransferPage::ConfirmTransfer() {
  Workspace& ws = ctx_.workspace;
  if (const QString refusal = ws.TransferRefusal(); !refusal.isEmpty()) {
    dialogs().Message(DialogParent(), refusal);
    return false;
  }
  if (lines_.empty()) {
    dialogs().Message(DialogParent(), QStringLiteral("调拨栏内没有产品."), QStringLiteral("提示"));
    return false;
  }
  const QString target = target_->currentText();
  const QString question =
      QStringLiteral("确定把调拨栏内的 %1 种产品从%2调拨至%3吗?").arg(lines_.size()).arg(source_, target);
  if (dialogs().Message(DialogParent(), question, QStringLiteral("确认调拨"), MsgIcon::Question, MsgButtons::YesNo) !=
      MsgAnswer::Yes)
    return false;
  // One time for the whole transfer, taken before anything is written.
  const std::optional<BookingStamp> time = ws.BookingTime();
  if (!time || time->ledgerText.isEmpty()) {
    dialogs().Message(DialogParent(), NoTransferTimeText(), QStringLiteral("提示"), MsgIcon::Exclamation);
    return false;
  }
  const TransferOutcome outcome = ws.BookTransfer(source_, target, lines_, *time);
  // If the booking fails the lines stay, so the operator can confirm again.
  if (!outcome.Booked()) {
    dialogs().Message(DialogParent(), outcome.message, QStringLiteral("提示"), MsgIcon::Stop);
    return false;
  }
  emit Booked();
  // With the transit table the goods are on their way until the target signs for them.
  const bool travels = !outcome.number.isEmpty() && ws.ReadTransfer(outcome.number).twoStep;
  const QString dispatched = QStringLiteral("调拨单 %1 已发出,等待%2签收.").arg(outcome.number, target);
  dialogs().Message(DialogParent(), travels                    ? dispatched
                                    : outcome.number.isEmpty() ? QStringLiteral("调拨成功")
                                                               : QStringLiteral("调拨成功,单号: ") + outcome.number);
  // The sheet's outcome does not change the booking, which is committed.
  QList<QStringList> sheetRows;
  // The sheet is built from the shown rows before ClearLines empties them, so ClearLines must stay
  // after printing.
  for (int row = 0; row < lineList_->RowCount(); ++row) sheetRows << lineList_->Row(row);
  const MemoryTableSource sheetLines = TransferSheetSource(std::move(sheetRows));
  PrintTable(TransferSheetRequest(sheetLines, time->text, outcome.number, source_, target));

  ClearLines();
  results_->DeleteAllRows();
  stockRows_.clear();
  searched_ = false;
  {
    const QSignalBlocker blocker(nameBox_);
    nameBox_->clear();
  }
  // ShowBooked also forgets any unknown code. For a transfer that travels, its text is replaced
  // next.
  ShowBooked(doc::kTransfer, outcome.number);
  if (travels) {
    // The same "查看" link, after what happened to the goods.
    const QString booked = BookedStatusText(doc::kTransfer, outcome.number);
    // The dispatch text is escaped for the rich-text line. Of the booked text, only the part from
    // "<a " onward, the 查看 link, is kept.
    scanField()->Show(ScanReply::Done(dispatched.toHtmlEscaped() + QLatin1Char(' ') +
                                      booked.mid(booked.indexOf(QStringLiteral("<a ")))));
  }
  RefreshPending();
  return true;
}

// --- scanning ------------------------------------------------------------------

void TransferPage::ShowLineQuantity(int i) {
  // Rewrites only the quantity cell of row i from lines_[i] and scrolls to it.
  lineList_->SetCell(i, kQuantityColumn, QString::number(lines_[size_t(i)].quantity));
  lineList_->scrollTo(lineList_->model()->index(i, kQuantityColumn));
}

ScanController::ScanPlace TransferPage::WhereToScan() {
  // Scanning is refused for the same reason as confirming, and it also needs a source storeroom.
  // Codes are looked up in that storeroom.
  if (const QString refusal = ctx_.workspace.TransferRefusal(); !refusal.isEmpty()) return NoScan(refusal);
  if (source_.isEmpty()) return NoScan(QStringLiteral("请先选择调出库房."));
  return ScanIn(source_);
}

ScanReply TransferPage::KnownCode(const QString&, const ScannedProduct& found, const QString&) {
  // A product with no stock in the source is refused before TakePiece. Otherwise TakePiece adds a
  // piece to its line or starts a new line.
  if (!found.stocked)
    return ScanReply::Refused(ProductText(found.num, found.name) + QStringLiteral(" 在调出库房没有库存."));
  return TakePiece(
      lines_, found, [this](int i) { ShowLineQuantity(i); },
      [&](qint64 stock) {
        // The new line holds one piece and keeps the stock figure that TakePiece read; TakePiece
        // then marks this last line as scanned.
        AppendLine({found.num, found.name, found.brand, found.model, found.unitOfMeasure, 1, stock});
        lineList_->scrollToBottom();
      });
}

ScanReply TransferPage::TypedForLine(int line, const QString& typed) {
  // The typed quantity is checked against the line's stockBefore; text that is no number gets the
  // transfer page's own message.
  return SetPieces(lines_, line, typed, QStringLiteral("请正确填写调拨数量."), [this](int i) { ShowLineQuantity(i); });
}

}  // namespace jxc
