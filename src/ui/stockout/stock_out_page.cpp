/*
 * Builds the stock-out page: a keyword search fills the result list in batches, a double-click or
 * Enter on a result asks for a project and a quantity and adds a line, and confirmation books the
 * out-list under one booking time, prints the issue sheet and clears both lists. stockRows_ and
 * lines_ hold the values behind result row i and out-list row i, so adding or deleting a line
 * changes lines_ and outList_ together. resultGeneration_ rises each time the results are emptied,
 * which stops a fill that event processing interrupted. Scanning adds lines through the
 * ScanController overrides, for the project in the project box.
 */
#include "ui/stockout/stock_out_page.h"

#include <QAction>
#include <QCompleter>
#include <QCoreApplication>
#include <QFont>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringListModel>
#include <algorithm>
#include <utility>

#include "core/text_rules.h"
#include "ledger/documents/document_kinds.h"
#include "ledger/posting/quantity.h"
#include "ledger/workspace.h"
#include "print/print_table.h"
#include "print/result_list_source.h"
#include "ui/common/dialogs.h"
#include "ui/common/elastic_layout.h"
#include "ui/common/result_list.h"
#include "ui/common/statement_error.h"
#include "ui/common/window_geometry.h"
#include "ui/stockout/issue_sheet.h"
#include "ui/stockout/project_picker.h"
#include "ui/storeroom/stock_quantity.h"
#include "ui/storeroom/store_picker.h"

namespace jxc {

// Shown by ConfirmStockOut when BookingTime gives no stamp or one with empty ledger text; at that
// point nothing has been written.
QString NoBookingTimeText() {
  return QStringLiteral(
      "无法取得网络时间,也无法读取数据库服务器的时间,本次出库没有记账.\n"
      "请检查网络连接后重新确认出库.");
}
namespace {

// Rows appended between two looks at pending window events while a long
// result fills the list: the window stays responsive without paying for an
// event round per row.
constexpr int kFillBatch = 500;

// Places a label at its design rectangle under the given object name and lets the page show
// through it; the label is returned so a caller can restyle it, as the bold note does.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h) {
  auto* label = Placed(new QLabel(text, parent), name, x, y, w, h);
  label->setAttribute(Qt::WA_TranslucentBackground);
  return label;
}

// The operator's message for a booking that did not go through.
QString NotBookedText(const IssueOutcome& o) {
  using Kind = IssueOutcome::Kind;
  using Step = IssueOutcome::Step;
  QString text = QStringLiteral("出库失败,本次出库没有记账.\n");
  const QString product = ProductText(o.num, o.name);
  // Kinds with their own meaning return here; Failed and Booked fall through to the step switch,
  // which names the write that failed. NotPermitted returns the error alone, without the
  // not-booked prefix.
  switch (o.kind) {
    case Kind::Conflict:
      return text + product +
             QStringLiteral(
                 " 的库存已被其他操作员改动,或该产品已不在本库房.\n"
                 "请重新查询库存,删除出库栏内的该产品后重新添加.");
    case Kind::DuplicateStock:
      return text + product +
             QStringLiteral(
                 " 在本库房有多条相同的库存记录.\n"
                 "请管理员合并这些库存记录后再出库.");
    case Kind::UnreadableStock:
      return text + UnreadableStockText(o.num, o.name, o.stockText);
    case Kind::Refused:
      return text + product + QStringLiteral(": ") + AboveStockText();
    case Kind::NotPermitted:
      return o.error;
    case Kind::Failed:
    case Kind::Booked:
      break;
  }
  switch (o.step) {
    case Step::Begin:
      return text + QStringLiteral("无法开始数据库事务: ") + o.error;
    case Step::Stock:
      return text + product + QStringLiteral(" 的库存没能写入: ") + o.error;
    case Step::Ledger:
      return text + product + QStringLiteral(" 的出库记录没能写入: ") + o.error;
    case Step::Commit:
      return text + QStringLiteral("数据库未能提交: ") + o.error;
    case Step::None:
      break;
  }
  // Step::None: only the prefix and the error text.
  return text + o.error;
}

// Cells in ResultColumn order, serial first; no cell is given for kResRemark.
QStringList ResultCells(const StockRow& row, int serial) {
  return {QString::number(serial), row.num,       row.name, row.brand, row.model,
          row.unitOfMeasure,       row.stockText, row.place};
}

}  // namespace

// The build steps come before FitToPage, which looks up labels and widgets they created,
// scanProject_ among them.
StockOutPage::StockOutPage(MainContext& context, QWidget* parent)
    : QWidget(parent), ScanController(context.workspace), ctx_(context) {
  setObjectName(QStringLiteral("产品出库"));
  resize(kPageDesignSize);
  BuildSearchControls();
  BuildOutListControls();
  BuildScanControls();
  FitToPage();
  // An operator who may not issue goods may still look at the stock.
  if (!ctx_.workspace.MyRights().mayIssue) {
    confirmButton_->setEnabled(false);
    clearButton_->setEnabled(false);
    for (QPushButton* b : {confirmButton_, clearButton_}) b->setToolTip(MissingRightText(&Rights::mayIssue));
  }
}

StockOutPage::~StockOutPage() = default;

void StockOutPage::BuildSearchControls() {
  MakeLabel(this, "透明标签1", QStringLiteral("产品名称(输入关键字):"), 14, 24, 128, 16);

  nameBox_ = Placed(new QLineEdit(this), "编辑框_商品名称", 152, 20, 134, 25);
  nameBox_->setAccessibleName(QStringLiteral("产品名称(输入关键字)"));
  // Each edit refreshes the suggestions; SetNameText blocks this signal and refreshes itself, so a
  // set from the program refreshes once.
  connect(nameBox_, &QLineEdit::textChanged, this, [this] { RefreshNameSuggestions(); });
  connect(nameBox_, &QLineEdit::returnPressed, this, [this] { SearchFromNameBox(); });
  // Filtered for arrow keys and Escape while the suggestions are shown; see eventFilter.
  nameBox_->installEventFilter(this);

  searchButton_ = Placed(new QPushButton(QStringLiteral("查询"), this), "按钮_出库查询", 294, 20, 66, 25);
  connect(searchButton_, &QPushButton::clicked, this, [this] { SearchStockForIssue(); });

  MakeLabel(this, "透明标签2", QStringLiteral("步骤:输入产品名称或关键字,查询到产品后,双击输入出库数量,添加到出库栏."),
            390, 17, 562, 15);
  MakeLabel(this, "透明标签14", QStringLiteral("如不输入关键字.为查询所有库存."), 391, 34, 185, 15);

  results_ = Placed(new ResultList(this), "超级列表框1", 8, 52, 901, 265);
  results_->AddColumn(QStringLiteral("序号"), 40, Qt::AlignLeft);
  results_->AddColumn(QStringLiteral("商品编号"), 100, Qt::AlignCenter);
  results_->AddColumn(QStringLiteral("商品名称"), 160, Qt::AlignCenter);
  results_->AddColumn(QStringLiteral("品牌"), 75, Qt::AlignCenter);
  results_->AddColumn(QStringLiteral("型号"), 125, Qt::AlignCenter);
  results_->AddColumn(QStringLiteral("单位"), 50, Qt::AlignCenter);
  results_->AddColumn(QStringLiteral("库存数量"), 70, Qt::AlignCenter);
  results_->AddColumn(QStringLiteral("库房位置"), 100, Qt::AlignCenter);
  results_->AddColumn(QStringLiteral("备注"), 150, Qt::AlignCenter);
  results_->SetSerialColumn(kResSerial);
  connect(results_, &ResultList::RowDoubleClicked, this, [this] { AddOutListRow(); });
  // Filtered so that Enter on a selected row adds it like a double-click.
  results_->installEventFilter(this);

  // The drop-down of the name box lies over the top of the result list.
  // A plain string model: a refresh may bring thousands of names per keystroke.
  suggestionModel_ = new QStringListModel(this);
  suggestions_ = Placed(new QListView(this), "列表框1", 152, 46, 134, 119);
  suggestions_->setAccessibleName(QStringLiteral("产品名称候选"));
  suggestions_->setModel(suggestionModel_);
  suggestions_->setUniformItemSizes(true);
  suggestions_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  suggestions_->setSelectionMode(QAbstractItemView::SingleSelection);
  suggestions_->hide();
  suggestions_->raise();
  connect(suggestions_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    // Keyboard walking only highlights; a mouse choice takes the name at once, and tookByClick_
    // tells the button release to search.
    if (walkingSuggestions_ || !suggestions_->selectionModel()->hasSelection()) return;
    TakeSuggestion();
    if (clickingSuggestion_) tookByClick_ = true;
  });
  // A suggestion clicked is searched once the button is released.
  suggestions_->viewport()->installEventFilter(this);

  // Shown over the middle of the result list while a search runs.
  waitBanner_ = Placed(new QLabel(QStringLiteral("正在查询库存,请稍候……"), this), "图片框2", 283, 208, 346, 92);
  waitBanner_->setAlignment(Qt::AlignCenter);
  waitBanner_->setFrameShape(QFrame::Box);
  waitBanner_->setAutoFillBackground(true);
  QFont bannerFont = waitBanner_->font();
  bannerFont.setPointSize(14);
  bannerFont.setBold(true);
  waitBanner_->setFont(bannerFont);
  waitBanner_->setStyleSheet(
      QStringLiteral("QLabel { background: #fff8dc; color: #8b4513; border: 2px solid #daa520; }"));
  waitBanner_->hide();
  waitBanner_->raise();
}

void StockOutPage::BuildOutListControls() {
  outGroup_ = Placed(new QGroupBox(QStringLiteral("出库栏"), this), "分组框1", 7, 322, 904, 225);

  outList_ = Placed(new ResultList(outGroup_), "超级列表框2", 4, 16, 896, 205);
  outList_->AddColumn(QStringLiteral("序号"), 40, Qt::AlignLeft);
  outList_->AddColumn(QStringLiteral("商品编号"), 100, Qt::AlignCenter);
  outList_->AddColumn(QStringLiteral("商品名称"), 165, Qt::AlignCenter);
  outList_->AddColumn(QStringLiteral("品牌"), 100, Qt::AlignCenter);
  outList_->AddColumn(QStringLiteral("型号"), 135, Qt::AlignCenter);
  outList_->AddColumn(QStringLiteral("单位"), 45, Qt::AlignCenter);
  outList_->AddColumn(QStringLiteral("出库数量"), 65, Qt::AlignCenter);
  outList_->AddColumn(QStringLiteral("备注"), 80, Qt::AlignCenter);
  outList_->AddColumn(QStringLiteral("指定项目"), 150, Qt::AlignCenter);
  outList_->SetSerialColumn(kOutSerial);
  connect(outList_, &ResultList::ContextMenuWanted, this,
          [this](int, const QPoint& pointer) { ShowOutListMenu(pointer); });

  menu_ = new QMenu(this);
  menu_->setObjectName(QStringLiteral("右键"));
  deleteAction_ = menu_->addAction(QStringLiteral("删除项目"));

  clearButton_ = Placed(new QPushButton(QStringLiteral("清空"), this), "按钮_清空", 732, 549, 72, 34);
  connect(clearButton_, &QPushButton::clicked, this, [this] { ClearOutList(); });

  QLabel* note = MakeLabel(this, "透明标签4", QStringLiteral("注意:清空按钮将删除出库栏内所有产品"), 469, 555, 245, 22);
  QFont bold = note->font();
  bold.setBold(true);
  note->setFont(bold);

  confirmButton_ = Placed(new QPushButton(QStringLiteral("确认出库"), this), "按钮_确认出库", 828, 549, 72, 34);
  connect(confirmButton_, &QPushButton::clicked, this, [this] { ConfirmStockOut(); });
}

void StockOutPage::FitToPage() {
  // In a larger window the result list takes the upper half of the new room
  // and the out-list the lower half; the buttons stay in the bottom-right corner.
  auto* page = new ElasticLayout(this, kPageDesignSize);
  page->Add(results_, {0, 0, 1, 0.5});
  page->Add(outGroup_, {0, 0.5, 1, 1});
  page->Add(waitBanner_, {0.5, 0.25, 0.5, 0.25});  // over the middle of the result list
  page->Add(clearButton_, kToBottomRight);
  // The note label is not kept as a member, so it is found by its object name among direct
  // children; BuildOutListControls must have created it.
  page->Add(findChild<QLabel*>(QStringLiteral("透明标签4"), Qt::FindDirectChildrenOnly), kToBottomRight);
  page->Add(confirmButton_, kToBottomRight);
  // The scan strip stays in the bottom-left corner; its status line takes the room that grows.
  FollowBottomEdge(*page);
  // Found by name the same way; BuildScanControls created it.
  page->Add(findChild<QLabel*>(QStringLiteral("标签_指定项目"), Qt::FindDirectChildrenOnly), kToBottomLeft);
  page->Add(scanProject_, kToBottomLeft);
  // The group's own layout starts from the group's current size, so the out-list grows with the
  // group.
  auto* group = new ElasticLayout(outGroup_, outGroup_->size());
  group->Add(outList_, kGrow);
}

void StockOutPage::SetNameText(const QString& text) {
  {
    // The blocker ends before the refresh, so textChanged does not add a second one.
    const QSignalBlocker blocker(nameBox_);
    nameBox_->setText(text);
  }
  RefreshNameSuggestions();
}

QStringList StockOutPage::Suggestions() const { return suggestionModel_->stringList(); }

// The main window from the context when set, else this page's top-level window.
QWidget* StockOutPage::DialogParent() { return ctx_.window ? ctx_.window : window(); }

void StockOutPage::RefreshNameSuggestions() {
  // Emptied first, so a lookup that finds nothing leaves Suggestions() empty as well as the list
  // hidden.
  suggestionModel_->setStringList(QStringList());
  const QStringList names = ctx_.workspace.NameSuggestions(nameBox_->text());
  if (names.isEmpty()) {
    suggestions_->hide();
    return;
  }
  suggestionModel_->setStringList(names);
  suggestions_->show();
  suggestions_->raise();
}

void StockOutPage::TakeSuggestion() {
  const QModelIndexList selected = suggestions_->selectionModel()->selectedIndexes();
  // No selection takes an empty name, which clears the box.
  const QString chosen = selected.isEmpty() ? QString() : selected.first().data().toString();
  SetNameText(chosen);   // refills the suggestions for the chosen name …
  suggestions_->hide();  // … which stay out of the way
}

void StockOutPage::EmptyResults() {
  results_->DeleteAllRows();
  stockRows_.clear();
  // A fill in progress compares this counter after each batch and stops once it has moved.
  ++resultGeneration_;
}

void StockOutPage::SearchStockForIssue() {
  // A click while a long result is still filling the list starts nothing new.
  if (searching_) return;
  searching_ = true;
  const QPointer<StockOutPage> alive(this);

  // Lets pending input and painting run before the blocking search; since that can destroy the
  // page, alive is checked right after.
  QCoreApplication::processEvents();
  if (!alive) return;
  suggestions_->hide();
  EmptyResults();

  Workspace& ws = ctx_.workspace;
  // A refusal is only shown here and the search still runs; the same refusal stops ConfirmStockOut
  // and WhereToScan.
  if (const QString refusal = ws.IssueRefusal(); !refusal.isEmpty()) dialogs().Message(DialogParent(), refusal);
  QString place = ws.Me().storeroom;
  // Who sees every storeroom picks one; closing the picker with no choice ends the search and
  // frees searching_.
  if (ws.MyRights().seesEveryStoreroom) {
    place = ChooseStoreroom(ws, DialogParent(), false);
    if (!alive) return;
    if (place.isEmpty()) {
      searching_ = false;
      return;
    }
  }

  if (!FillResults(nameBox_->text(), place)) return;
  searching_ = false;
  // Empties the name box, which also refreshes the suggestions for the empty text.
  SetNameText(QString());
  // The keyboard goes on in the result: arrows choose the row, Enter adds it.
  if (results_->RowCount() > 0) {
    results_->SelectRow(0);
    results_->setFocus(Qt::OtherFocusReason);
  }
}

bool StockOutPage::FillResults(const QString& keyword, const QString& place) {
  const QPointer<StockOutPage> alive(this);
  EmptyResults();
  // Stored before the search, so showEvent repeats exactly this keyword and place.
  searched_ = true;
  searchedKeyword_ = keyword;
  searchedPlace_ = place;
  seenBookings_ = ctx_.workspace.BookingsMade();
  waitBanner_->show();
  waitBanner_->raise();
  // Repainted at once, since SearchStock blocks before the event loop could paint the banner.
  waitBanner_->repaint();

  // A failed search must not read as "no stock": the operator is told why.
  StockSearchResult found = ctx_.workspace.SearchStock(keyword, place);
  stockRows_ = std::move(found.rows);

  const unsigned generation = resultGeneration_;
  const size_t total = stockRows_.size();
  // Example: 1,200 rows fill as rows 0–499, 500–999 and 1,000–1,199, with events processed before
  // each batch; serials run 1 to 1,200.
  for (size_t from = 0; from < total; from += kFillBatch) {
    QCoreApplication::processEvents();
    // The page went away, or a confirmation emptied the list meanwhile: the
    // rest of this snapshot is stale.
    if (!alive) return false;
    // On a moved generation the loop stops, but the banner is still hidden and true returned,
    // since the page still exists.
    if (generation != resultGeneration_) break;
    const size_t to = std::min(total, from + kFillBatch);
    QList<QStringList> batch;
    batch.reserve(qsizetype(to - from));
    for (size_t i = from; i < to; ++i) batch << ResultCells(stockRows_[i], int(i) + 1);
    results_->AppendRows(std::move(batch));
  }

  waitBanner_->hide();
  // The error is reported after any rows the result carried are listed.
  if (!found.ok) ReportStatementError(DialogParent(), QStringLiteral("查询库存时"), found.error);
  return true;
}

void StockOutPage::SearchFromNameBox() {
  // Only a suggestion the keyboard both walked to and selected replaces the typed text.
  if (suggestions_->isVisible()) {
    const QModelIndex walked = suggestions_->currentIndex();
    if (walked.isValid() && suggestions_->selectionModel()->isSelected(walked)) SetNameText(walked.data().toString());
    suggestions_->hide();
  }
  SearchStockForIssue();
}

// Example with 5 names: row 2 highlighted and step +1 gives 3; row 4 and +1 stays 4 by the clamp;
// no highlight gives row 0 for Down and row 4 for Up.
void StockOutPage::WalkSuggestions(int step) {
  const int count = suggestionModel_->rowCount();
  if (count == 0) return;
  const QModelIndex current = suggestions_->currentIndex();
  const bool highlighted = current.isValid() && suggestions_->selectionModel()->isSelected(current);
  const int row = highlighted ? std::clamp(current.row() + step, 0, count - 1) : (step > 0 ? 0 : count - 1);
  // Set around the move so the selection handler does not take the name yet.
  walkingSuggestions_ = true;
  suggestions_->setCurrentIndex(suggestionModel_->index(row, 0));
  walkingSuggestions_ = false;
}

bool StockOutPage::eventFilter(QObject* watched, QEvent* event) {
  // Consumed keys return true so the line edit does not act on them; all other events go to the
  // base filter.
  if (watched == nameBox_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (suggestions_->isVisible() && (key == Qt::Key_Down || key == Qt::Key_Up)) {
      WalkSuggestions(key == Qt::Key_Down ? 1 : -1);
      return true;
    }
    if (suggestions_->isVisible() && key == Qt::Key_Escape) {
      suggestions_->hide();
      return true;
    }
  }
  if (watched == results_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && results_->SelectedRow() >= 0) {
      AddOutListRow();
      return true;
    }
  }
  // A press resets tookByClick_; the release searches only if the selection handler took a
  // suggestion during that click, and std::exchange clears the flag for the next one.
  if (watched == suggestions_->viewport()) {
    if (event->type() == QEvent::MouseButtonPress) {
      clickingSuggestion_ = true;
      tookByClick_ = false;
    } else if (event->type() == QEvent::MouseButtonRelease && clickingSuggestion_) {
      clickingSuggestion_ = false;
      if (std::exchange(tookByClick_, false)) SearchStockForIssue();
    }
  }
  return QWidget::eventFilter(watched, event);
}

void StockOutPage::AddOutListRow() {
  Workspace& ws = ctx_.workspace;
  // The super administrator may look at every storeroom but issues nothing.
  if (!ws.MyRights().mayIssue) return;

  // Closed without a choice: the project of the previous line stays. The
  // picker opens on it, so that Enter takes it again.
  if (const std::optional<QString> chosen = PickProject(ws, ws.Me().storeroom, DialogParent(), lastProject_))
    lastProject_ = *chosen;

  // No row selected: the stock reads as 0.
  const int row = results_->SelectedRow();
  // Null when no row is selected or the index lies outside stockRows_; AskQuantityWithinStock gets
  // the pointer as it is.
  const StockRow* stock = row >= 0 && size_t(row) < stockRows_.size() ? &stockRows_[size_t(row)] : nullptr;
  // Above the stock, the status line tells what is there and the box asks again.
  const std::optional<qint64> asked = AskQuantityWithinStock(
      DialogParent(), QStringLiteral("请输入要出库的数量(请确认库存数量):"), stock,
      [this](const StockRow& r) { scanField()->Show(ScanReply::Refused(StockAvailableText(r))); });
  if (!asked) return;
  const qint64 quantity = *asked;

  // One line per product number; the quantity cannot be raised here, only by deleting and adding
  // again.
  const bool listed =
      std::any_of(lines_.begin(), lines_.end(), [&](const IssueLine& l) { return l.num == stock->num; });
  if (listed) {
    dialogs().Message(DialogParent(), QStringLiteral("出库清单内已有此产品.如需修改数量,请删除后重新添加."),
                      QStringLiteral("友情提示"));
    return;
  }

  IssueLine line;
  line.num = stock->num;
  line.name = stock->name;
  line.brand = stock->brand;
  line.model = stock->model;
  line.unitOfMeasure = stock->unitOfMeasure;
  line.quantity = quantity;
  line.stockBefore = *stock->quantity;
  // place is the operator's storeroom; the stock row's own place goes into the remark column.
  line.place = ws.Me().storeroom;
  line.project = lastProject_;
  line.remark = stock->place;
  AppendOutLine(std::move(line));
  // The next product is typed right away.
  nameBox_->setFocus(Qt::OtherFocusReason);
}

// The serial is the row count before appending plus one; the list row and the lines_ entry are
// added together, keeping row i on lines_[i].
void StockOutPage::AppendOutLine(IssueLine line) {
  outList_->AppendRow({QString::number(outList_->RowCount() + 1), line.num, line.name, line.brand, line.model,
                       line.unitOfMeasure, QString::number(line.quantity), line.remark, line.project});
  lines_.push_back(std::move(line));
}

void StockOutPage::ShowOutListMenu(const QPoint& globalPointer) {
  QAction* chosen = dialogs().PopupMenu(menu_, globalPointer);
  if (chosen == deleteAction_) DeleteSelectedOutListRow();
}

void StockOutPage::DeleteSelectedOutListRow() {
  const int row = outList_->SelectedRow();
  // Only a row that has a line is removed, from both the list and lines_, and ScanController is
  // told which index went.
  if (row >= 0 && size_t(row) < lines_.size()) {
    outList_->DeleteRow(row);
    lines_.erase(lines_.begin() + row);
    ScannedLineRemoved(row);
    if (lines_.empty()) ClearScanStatus();
  }
  // Renumbering runs even when nothing was deleted.
  outList_->Renumber();
}

void StockOutPage::ClearOutList() {
  outList_->DeleteAllRows();
  lines_.clear();
  // ForgetScanned and ClearScanStatus reset the scan side as well as both lists.
  ForgetScanned();
  ClearScanStatus();
}

// Order: refusal check, one booking time, booking, then message and sheet, and only then the lists
// are cleared; any failure returns false with the page left as it was.
bool StockOutPage::ConfirmStockOut() {
  Workspace& ws = ctx_.workspace;
  if (const QString refusal = ws.IssueRefusal(); !refusal.isEmpty()) {
    dialogs().Message(DialogParent(), refusal);
    return false;
  }
  // One time for the whole out-list, taken before anything is written.
  const std::optional<BookingStamp> time = ws.BookingTime();
  if (!time || time->ledgerText.isEmpty()) {
    dialogs().Message(DialogParent(), NoBookingTimeText(), QStringLiteral("提示"), MsgIcon::Exclamation);
    return false;
  }

  const IssueOutcome outcome = ws.BookIssue(lines_, *time);
  if (!outcome.Booked()) {
    dialogs().Message(DialogParent(), NotBookedText(outcome), QStringLiteral("提示"), MsgIcon::Stop);
    return false;
  }
  // An empty out-list books nothing.
  const std::vector<IssueLine> booked = lines_;
  if (!booked.empty()) emit Booked();

  dialogs().Message(DialogParent(), QStringLiteral("出库成功"));
  // Printed before ClearOutList, because the sheet reads its rows from outList_.
  PrintIssueSheet(time->text, outcome.documentNumber);

  ClearOutList();
  EmptyResults();
  // Without a shown search, showEvent has nothing to repeat.
  searched_ = false;
  SetNameText(QString());
  // An empty out-list books nothing: nothing to tell.
  if (!booked.empty()) ShowBooked(doc::kIssue, outcome.documentNumber);
  return true;
}

void StockOutPage::PrintIssueSheet(const QString& timeText, const QString& documentNumber) {
  // The engine copies the rows before it returns; the sheet's outcome does
  // not change the booking, which is already committed.
  const ResultListSource source(*outList_);
  Workspace& ws = ctx_.workspace;
  IssueSheetInfo info;
  // The storeroom and account of the logged-in operator go into the sheet info.
  info.place = ws.Me().storeroom;
  info.operatorName = ws.Me().account;
  jxc::PrintIssueSheet(ws, source, timeText, documentNumber, info);
}

// --- scanning ------------------------------------------------------------------

void StockOutPage::BuildScanControls() {
  // The right to issue is passed to MakeScanField, and without it the project box is disabled.
  const bool mayIssue = ctx_.workspace.MyRights().mayIssue;
  // The free strip left of the note under the out-list.
  // Wide enough for the placeholder and a long project name; the status line gives way.
  MakeScanField(this, {8, 556, 30, 20}, {38, 553, 140, 26}, {372, 549, 95, 36}, mayIssue);
  MakeLabel(this, "标签_指定项目", QStringLiteral("指定项目:"), 182, 556, 56, 20);
  scanProject_ = Placed(new QLineEdit(this), "编辑框_指定项目", 238, 553, 130, 26);
  scanProject_->setAccessibleName(QStringLiteral("指定项目"));
  projectCompleter_ = new QCompleter(this);
  projectCompleter_->setCaseSensitivity(Qt::CaseInsensitive);
  projectCompleter_->setFilterMode(Qt::MatchContains);
  scanProject_->setCompleter(projectCompleter_);
  FitPopupToTexts(projectCompleter_->popup());
  // Once the project is chosen, the scanner takes over.
  connect(scanProject_, &QLineEdit::returnPressed, this, [this] { scanField()->TakeFocus(); });
  if (!mayIssue) scanProject_->setEnabled(false);
  // Document links in the status line are passed on as DocumentWanted.
  OnDocumentLink([this](const QString& number) { emit DocumentWanted(number); });
}

void StockOutPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A booking of this login since the search: the figures shown are old.
  if (searched_ && !searching_ && seenBookings_ != ctx_.workspace.BookingsMade())
    if (!FillResults(searchedKeyword_, searchedPlace_)) return;
  RecheckUnknownCode();
  // Only an operator who may issue gets the project list reloaded on each showing and the scan
  // field focused.
  if (!ctx_.workspace.MyRights().mayIssue) return;
  LoadScanProjects();
  scanField()->TakeFocus();
}

void StockOutPage::LoadScanProjects() {
  scanProjects_ = ctx_.workspace.ProjectNames(ctx_.workspace.Me().storeroom);
  // A fresh model each time, parented to the completer.
  projectCompleter_->setModel(new QStringListModel(scanProjects_, projectCompleter_));
}

void StockOutPage::ShowLineQuantity(int i) {
  // i indexes lines_ and out-list rows alike; the list is scrolled so the changed quantity is in
  // view.
  outList_->SetCell(i, kOutQuantity, QString::number(lines_[size_t(i)].quantity));
  outList_->scrollTo(outList_->model()->index(i, kOutQuantity));
}

// Example: a project added elsewhere after the page was shown fails the first check, the reload
// finds it and the scan goes on; a name still absent is refused.
ScanController::ScanPlace StockOutPage::WhereToScan() {
  Workspace& ws = ctx_.workspace;
  if (const QString refusal = ws.IssueRefusal(); !refusal.isEmpty()) return NoScan(refusal);
  const QString project = Trim(scanProject_->text());
  if (project.isEmpty()) return NoScan(QStringLiteral("请先在\"指定项目\"中选择项目,再扫码."));
  // A project added meanwhile is read again before the scan is refused.
  if (!scanProjects_.contains(project)) LoadScanProjects();
  if (!scanProjects_.contains(project)) return NoScan(QStringLiteral("本库房没有项目\"%1\".").arg(project));
  return ScanIn(ws.Me().storeroom);
}

// A product without stock in the storeroom is refused, as is one already listed for another
// project; otherwise TakePiece gets one callback that shows a line whose quantity changed and one
// that appends a new line built from the scanned product.
ScanReply StockOutPage::KnownCode(const QString&, const ScannedProduct& found, const QString& storeroom) {
  if (!found.stocked)
    return ScanReply::Refused(ProductText(found.num, found.name) + QStringLiteral(" 在本库房没有库存."));
  // One line per product, as when typed, for the project it was listed for.
  const QString project = Trim(scanProject_->text());
  const auto listed =
      std::find_if(lines_.begin(), lines_.end(), [&](const IssueLine& l) { return l.num == found.num; });
  if (listed != lines_.end() && listed->project != project)
    return ScanReply::Refused(
        QStringLiteral("出库栏内已有此产品(指定项目: %1).如需改项目,请删除后重新添加.").arg(listed->project));
  return TakePiece(
      lines_, found, [this](int i) { ShowLineQuantity(i); },
      [&](qint64 stock) {
        AppendOutLine({found.num, found.name, found.brand, found.model, found.unitOfMeasure, 1, stock, storeroom,
                       project, QString()});
        outList_->scrollToBottom();
      });
}

// Typed quantities for a scanned line go through SetPieces, with the refusal text and
// ShowLineQuantity as its callback.
ScanReply StockOutPage::TypedForLine(int line, const QString& typed) {
  return SetPieces(lines_, line, typed, QStringLiteral("请正确填写出库数量."), [this](int i) { ShowLineQuantity(i); });
}

}  // namespace jxc
