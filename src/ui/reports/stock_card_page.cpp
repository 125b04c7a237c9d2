/*
 * Builds the stock-card page and runs its query. The operator types part of a product name, takes
 * a suggestion or presses Enter, and FindProducts fills the product box. RunQuery then turns the
 * chosen product, storeroom and date range into a StockCardQuery and hands it to Load. Load reads
 * the card, lists an opening row, one row per receipt or issue and a closing row, and writes the
 * totals and any stock mismatch into the status line. It keeps the query, its date texts and the
 * booking count in shown_ and seenBookings_, so showEvent can read the card again once this login
 * has booked.
 */
#include "ui/reports/stock_card_page.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>

#include "ledger/accounts/storerooms.h"
#include "ledger/workspace.h"
#include "print/print_table.h"
#include "print/result_list_source.h"
#include "ui/common/dialogs.h"
#include "ui/common/elastic_layout.h"
#include "ui/common/result_list.h"
#include "ui/common/statement_error.h"
#include "ui/common/window_geometry.h"
#include "ui/queries/date_range.h"
#include "ui/queries/list_export.h"
#include "ui/storeroom/storeroom_box.h"

namespace jxc {

// Set only by Load, and only on the closing row, when the card is checked against stock and the
// two differ.
const QColor StockCardPage::kMismatchBackground = QColor(0xff, 0xd6, 0xd6);

namespace {
const QString kNotice = QStringLiteral("提示");
const QString kError = QStringLiteral("错误");

// Object names and positions handed to DateRange: the start box, the end box, then four preset
// buttons whose names pair one-to-one with the four x positions that follow.
const DateRangeLayout kRange = {
    "日期框_明细账开始日期",
    {16, 186},
    "日期框_明细账结束日期",
    {16, 228},
    {"按钮_明细账今日", "按钮_明细账昨日", "按钮_明细账本月", "按钮_明细账上月"},
    {7, 47, 87, 128},
    256,
};

QString Number(qint64 value) { return QString::number(value); }
}  // namespace

StockCardPage::StockCardPage(MainContext& context, QWidget* parent)
    : QWidget(parent), workspace_(context.workspace), window_(context.window) {
  setObjectName(QStringLiteral("商品明细账"));
  resize(kPageDesignSize);

  Placed(new QLabel(QStringLiteral("商品名称:"), this), "标签_明细账商品名称", 16, 8, 140, 16);
  name_ = Placed(new QLineEdit(this), "编辑框_明细账商品名称", 16, 26, 140, 22);
  name_->setAccessibleName(QStringLiteral("商品名称"));
  Placed(new QLabel(QStringLiteral("商品:"), this), "标签_明细账商品", 16, 56, 140, 16);
  // As wide as the date boxes below: "编号 名称 型号" reads whole.
  product_ = Placed(new QComboBox(this), "组合框_明细账商品", 5, 74, 164, 22);
  product_->setAccessibleName(QStringLiteral("商品"));
  Placed(new QLabel(QStringLiteral("库房:"), this), "标签_明细账库房", 16, 108, 140, 16);
  place_ = Placed(new QComboBox(this), "组合框_明细账库房", 16, 126, 140, 22);
  place_->setAccessibleName(QStringLiteral("库房"));
  // Only the box is set up here; the full storeroom list is read later by showEvent, and only for
  // a login that sees every storeroom.
  InitStoreroomBox(place_, workspace_);
  Placed(new QLabel(QStringLiteral("开始日期:"), this), "标签_明细账开始日期", 16, 168, 140, 16);
  Placed(new QLabel(QStringLiteral("结束日期:"), this), "标签_明细账结束日期", 16, 210, 140, 16);
  range_ =
      std::make_unique<DateRange>(this, kRange, workspace_, QStringLiteral("开始日期"), QStringLiteral("结束日期"));
  // The page opens on this month's range, so a first 查询 needs no date picked.
  range_->Apply(DatePreset::ThisMonth);

  auto* query = Placed(new QPushButton(QStringLiteral("查询"), this), "按钮_明细账查询", 24, 300, 129, 36);
  exportButton_ = Placed(new QPushButton(QStringLiteral("导出"), this), "按钮_明细账导出", 24, 346, 129, 36);
  printButton_ = Placed(new QPushButton(QStringLiteral("打印"), this), "按钮_明细账打印", 24, 392, 129, 36);
  // Both stay off until Load has listed a card. Load also turns them off at its start, so a failed
  // read leaves nothing to export or print.
  exportButton_->setEnabled(false);
  printButton_->setEnabled(false);

  list_ = Placed(new ResultList(this), "超级列表框_明细账", 172, 21, 737, 533);
  const std::pair<const char*, int> columns[] = {{"日期", 140},    {"单号", 130},    {"摘要", 160},
                                                 {"入库数量", 80}, {"出库数量", 80}, {"结存", 80}};
  // Load fills each row in this column order, and Print prints all six columns.
  for (const auto& [title, width] : columns) list_->AddColumn(QString::fromUtf8(title), width, Qt::AlignCenter);
  status_ = Placed(new QLabel(this), "标签_明细账结存", 176, 560, 729, 22);
  // Only the list and the status line are registered to follow the window's size; every other
  // control keeps its designed place.
  auto* fit = new ElasticLayout(this, kPageDesignSize);
  fit->Add(list_, kGrow);
  fit->Add(status_, kToBottomGrowRight);

  // The name's suggestions, as on the stock-out page; placed over the
  // controls below the name box while shown.
  suggestionModel_ = new QStringListModel(this);
  suggestions_ = Placed(new QListView(this), "列表框_明细账候选", 16, 50, 140, 119);
  suggestions_->setAccessibleName(QStringLiteral("商品名称候选"));
  suggestions_->setModel(suggestionModel_);
  suggestions_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Hidden until RefreshSuggestions has names to show.
  suggestions_->hide();

  // Qt emits textEdited for typing but not for setText, so filling the name in TakeSuggestion does
  // not reopen the list.
  connect(name_, &QLineEdit::textEdited, this, [this] { RefreshSuggestions(); });
  connect(name_, &QLineEdit::returnPressed, this, [this] {
    suggestions_->hide();
    FindProducts();
  });
  connect(suggestions_, &QListView::clicked, this, [this] { TakeSuggestion(); });
  // Both a mouse click and keyboard activation take the suggestion; TakeSuggestion reads the item
  // from currentIndex, not from the signal's index.
  connect(suggestions_, &QListView::activated, this, [this] { TakeSuggestion(); });
  connect(query, &QPushButton::clicked, this, &StockCardPage::RunQuery);
  connect(exportButton_, &QPushButton::clicked, this, [this] { ExportResultList(window_, *list_); });
  connect(printButton_, &QPushButton::clicked, this, &StockCardPage::Print);
}

StockCardPage::~StockCardPage() = default;

void StockCardPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // storeroomsLoaded_ is set before the read, so the list is read on the first showing only and is
  // not tried again on later showings.
  if (!storeroomsLoaded_ && workspace_.MyRights().seesEveryStoreroom) {
    storeroomsLoaded_ = true;
    LoadStorerooms(place_, workspace_, window_);
  }
  // A booking of this login since the card was read: its balances are old.
  if (shown_ && seenBookings_ != workspace_.BookingsMade()) Load(shown_->query, shown_->first, shown_->last);
}

QStringList StockCardPage::Suggestions() const { return suggestionModel_->stringList(); }

void StockCardPage::RefreshSuggestions() {
  // Empty text clears and hides the list instead of asking the workspace for names.
  const QStringList names = name_->text().isEmpty() ? QStringList() : workspace_.NameSuggestions(name_->text());
  suggestionModel_->setStringList(names);
  suggestions_->setVisible(!names.isEmpty());
  // raise puts the list above the product and storeroom controls it covers.
  if (!names.isEmpty()) suggestions_->raise();
}

void StockCardPage::TakeSuggestion() {
  const QModelIndex at = suggestions_->currentIndex();
  // With no current item the typed text is kept, and products are still searched for it.
  if (at.isValid()) name_->setText(at.data().toString());
  suggestions_->hide();
  FindProducts();
}

void StockCardPage::FindProducts() {
  // Cleared first, so after a failed search the box is empty, and RunQuery will search again.
  product_->clear();
  QString error;
  const auto found = workspace_.FindCardProducts(name_->text().trimmed(), &error);
  if (!found) {
    ReportStatementError(window_, QStringLiteral("查找商品时"), error);
    return;
  }
  // Each item shows the number, name and model, trimmed when the last parts are empty; for example
  // "A01 螺栓 " becomes "A01 螺栓". Its data is the two-element list {num, name} that RunQuery reads
  // back.
  for (const CardProduct& p : *found)
    product_->addItem(QStringLiteral("%1 %2 %3").arg(p.num, p.name, p.model).trimmed(), QStringList{p.num, p.name});
}

void StockCardPage::RunQuery() {
  // An empty box means no search has run yet or the last one found nothing, so a search is made
  // from the typed name before the choice is read.
  if (product_->count() == 0) FindProducts();
  const QStringList product = product_->currentData().toStringList();
  // Any data other than the two-element list FindProducts stores means no product is chosen. An
  // example is the invalid data of an empty box.
  if (product.size() != 2) {
    dialogs().Message(window_, QStringLiteral("请先选择商品."), kNotice, MsgIcon::Information);
    return;
  }
  StockCardQuery query;
  query.num = product[0];
  query.name = product[1];
  // Bounds fills from and to; a false result stops the query before anything is cleared or read.
  if (!range_->Bounds(&query.from, &query.to)) {
    dialogs().Message(window_, QStringLiteral("当前选择的日期不正确."), kError, MsgIcon::Stop);
    return;
  }
  query.place = ChosenStoreroom(place_, workspace_);
  // The stock rows hold the balance of now: a range that reaches today ends there.
  query.comparesWithStock = range_->End()->date() >= workspace_.BeijingNow().date();
  // The date texts are fixed now and kept with the query, so a reload from showEvent lists the
  // same range even if the date boxes have changed since.
  Load(query, range_->Start()->date().toString(QStringLiteral("yyyy-MM-dd")),
       range_->End()->date().toString(QStringLiteral("yyyy-MM-dd")));
}

void StockCardPage::Load(const StockCardQuery& query, const QString& first, const QString& last) {
  // Recorded before the read, so a failed read is also read again by showEvent after the next
  // booking.
  shown_ = Shown{query, first, last};
  seenBookings_ = workspace_.BookingsMade();
  list_->DeleteAllRows();
  status_->clear();
  exportButton_->setEnabled(false);
  printButton_->setEnabled(false);
  const StockCard card = workspace_.ReadStockCard(query);
  if (!card.ok) {
    ReportStatementError(window_, QStringLiteral("查询商品明细账时"), card.error);
    return;
  }
  QList<QStringList> rows;
  // The opening row carries query.from as its date. Its receipt and issue cells are empty, and the
  // opening balance goes in 结存.
  rows << QStringList{query.from, QString(), QStringLiteral("期初"), QString(), QString(), Number(card.opening)};
  for (const StockCardRow& r : card.rows)
    rows << QStringList{r.time,
                        r.documentNo,
                        r.summary,
                        r.fromIssueLedger ? QString() : Number(r.received),
                        r.fromIssueLedger ? Number(r.issued) : QString(),
                        Number(r.balance)};
  // The closing row carries `last` and the period totals in both quantity columns, so its 结存 is
  // the closing balance.
  rows << QStringList{
      last, QString(), QStringLiteral("期末"), Number(card.received), Number(card.issued), Number(card.closing)};
  list_->AppendRows(rows);

  QString status = QStringLiteral("期初 %1    入库 %2    出库 %3    期末 %4")
                       .arg(card.opening)
                       .arg(card.received)
                       .arg(card.issued)
                       .arg(card.closing);
  // Only a range that reaches today is checked, because the stock row holds today's balance.
  if (query.comparesWithStock) {
    if (card.mismatch) {
      // Older clients may have left a stock row off its ledgers: said, not hidden.
      status += QStringLiteral("    与库存不符: 库存 %1, 相差 %2")
                    .arg(card.stock ? Number(*card.stock) : QStringLiteral("无"))
                    .arg(card.closing - card.stock.value_or(0));
      // The closing row, the last in the list, is coloured. With no stock row the stock reads 无
      // and the difference is the whole closing balance: closing 12 gives 相差 12.
      list_->SetRowBackground(list_->RowCount() - 1, kMismatchBackground);
    } else {
      status += QStringLiteral("    与库存一致");
    }
  }
  status_->setText(status);
  // Kept for Print's title and page header. An empty place is shown as the all-storerooms caption.
  heading_ = QStringLiteral("商品: %1 %2    库房: %3    %4 至 %5")
                 .arg(query.num, query.name, query.place.isEmpty() ? kAllStoreroomsCaption : query.place, first, last);
  exportButton_->setEnabled(true);
  printButton_->setEnabled(true);
}

void StockCardPage::Print() {
  // Nothing is printed while the list is empty, for example before the first card or after a
  // failed read.
  if (list_->RowCount() == 0) return;
  const ResultListSource source(*list_);
  const QString song = QStringLiteral("宋体");
  PrintRequest r;
  r.sourceList = &source;
  r.title = QStringLiteral("商品明细账\r\n") + heading_;
  r.pageHeader = QStringLiteral("\r\n") + heading_;
  r.rowsPerPage = 30;
  // All six list columns are printed, and the widths below follow the same order.
  r.columns = {0, 1, 2, 3, 4, 5};
  r.columnWidths = {38, 34, 46, 22, 22, 22};
  r.titleStyle = PrintStyle{QStringLiteral("10"), QStringLiteral("1"), song, QStringLiteral("10")};
  r.pageHeaderStyle = PrintStyle{QStringLiteral("10"), QStringLiteral("0"), song, QStringLiteral("8")};
  r.rowStyle = PrintStyle{QStringLiteral("7"), QStringLiteral("0"), song, QStringLiteral("8")};
  r.columnTitleStyle = PrintStyle{QStringLiteral("8"), QStringLiteral("1"), song, QStringLiteral("8")};
  r.footerMode = 0;
  r.pageNumbers = true;
  r.landscape = false;
  r.paper = 2;
  PrintTable(r);
}

}  // namespace jxc
