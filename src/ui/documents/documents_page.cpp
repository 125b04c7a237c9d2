/*
 * Builds the 单据查询 page and drives it: the filter widgets feed a DocumentQuery, the workspace
 * answers with a DocumentListing, and Show fills both the list and listed_, whose order matches
 * the list rows so a row index finds its summary. Each change of selection runs UpdateActions,
 * which asks the workspace why each action is refused and, for a transfer, reads its transit state
 * into transfer_. The actions read the selected document, run their dialog, confirm, and book
 * through Book, which takes one booking stamp, reports the outcome, repeats the last search and
 * adds the new document to the count line.
 */
#include "ui/documents/documents_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <string>

#include "ledger/workspace.h"
#include "ui/common/dialogs.h"
#include "ui/common/elastic_layout.h"
#include "ui/common/result_list.h"
#include "ui/common/statement_error.h"
#include "ui/documents/document_lines_dialog.h"
#include "ui/documents/reprint.h"
#include "ui/documents/return_dialog.h"
#include "ui/documents/return_print.h"
#include "ui/documents/reversal_dialog.h"
#include "ui/documents/transit_dialog.h"
#include "ui/queries/date_range.h"
#include "ui/queries/list_export.h"
#include "ui/stockout/issue_sheet.h"
#include "ui/stockout/stock_out_page.h"
#include "ui/storeroom/scan_controller.h"
#include "ui/storeroom/store_picker.h"
#include "ui/transfer/transfer_sheet.h"

namespace jxc {
namespace {
const QString kNotice = QStringLiteral("提示");
const QString kError = QStringLiteral("错误");

// Object names and positions DateRange uses to place its two date boxes and four preset buttons on
// this page.
const DateRangeLayout kRange = {
    "日期框_单据开始日期",
    {16, 48},
    "日期框_单据结束日期",
    {16, 92},
    {"按钮_单据今日", "按钮_单据昨日", "按钮_单据本月", "按钮_单据上月"},
    {7, 47, 87, 128},
    120,
};

// Names the widget from a UTF-8 literal and sets its geometry, returning it so creation, naming
// and placing fit one expression.
template <typename W>
W* Named(W* widget, const char* name, int x, int y, int w, int h) {
  widget->setObjectName(QString::fromUtf8(name));
  widget->setGeometry(x, y, w, h);
  return widget;
}

// A caption over its input, which screen readers announce by it.
template <typename W>
W* Captioned(QWidget* page, W* input, const char* name, const char* caption, int y) {
  // The label shows the caption with a colon and the input is announced by the bare caption; the
  // label is named after the input plus "_标签" and sits at y, the input 18 pixels below, e.g. y 154
  // puts the type combo at 172.
  const QString spoken = QString::fromUtf8(caption);
  Named(new QLabel(spoken + QLatin1Char(':'), page), (std::string(name) + "_标签").c_str(), 16, y, 140, 16);
  input->setAccessibleName(spoken);
  return Named(input, name, 16, y + 18, 140, 22);
}

// Why the operator cannot receive (or take back) the transfer now; "" when
// he can. An unreadable transfer says why first: its storerooms are unknown.
QString TransitRefusal(const Workspace& workspace, const TransferState& transfer, bool receive) {
  if (transfer.status != TransferState::Status::Ok) return transfer.error;
  if (const QString refusal = receive ? workspace.ReceiveRefusal(transfer) : workspace.TakeBackRefusal(transfer);
      !refusal.isEmpty())
    return refusal;
  // Only after the workspace raises no refusal for this direction is the transit itself checked: a
  // one-step or closed transfer is refused because nothing is left on the way.
  if (!transfer.twoStep || transfer.Closed()) return QStringLiteral("该调拨已没有在途的产品.");
  return QString();
}

}  // namespace

DocumentsPage::DocumentsPage(MainContext& context, QWidget* parent)
    : QWidget(parent), workspace_(context.workspace), window_(context.window) {
  setObjectName(QStringLiteral("单据查询"));
  resize(kPageDesignSize);

  byDate_ = Named(new QCheckBox(QStringLiteral("按日期查询"), this), "选择框_按日期查询", 8, 8, 150, 18);
  byDate_->setChecked(true);
  Named(new QLabel(QStringLiteral("开始日期:"), this), "标签_单据开始日期", 16, 30, 140, 16);
  Named(new QLabel(QStringLiteral("结束日期:"), this), "标签_单据结束日期", 16, 74, 140, 16);
  // A preset means a search by date.
  range_ = std::make_unique<DateRange>(this, kRange, workspace_, QStringLiteral("开始日期"), QStringLiteral("结束日期"),
                                       [this] { byDate_->setChecked(true); });
  // Unchecking disables the range, and RunQuery then sets no date bounds at all.
  connect(byDate_, &QCheckBox::toggled, this, [this](bool on) { range_->SetEnabled(on); });

  kind_ = Captioned(this, new QComboBox(this), "组合框_单据类型", "类型", 154);
  // The first entry carries an empty string as data; each kind's entry carries its code, which
  // RunQuery copies into query.kind.
  kind_->addItem(QStringLiteral("全部"), QString());
  for (const DocumentKind& kind : DocumentKinds()) kind_->addItem(kind.filterCaption, kind.code);
  project_ = Captioned(this, new QLineEdit(this), "编辑框_单据项目", "项目", 202);
  account_ = Captioned(this, new QLineEdit(this), "编辑框_单据操作员", "操作员", 250);
  number_ = Captioned(this, new QLineEdit(this), "编辑框_单据单号", "单号", 298);

  auto* query = Named(new QPushButton(QStringLiteral("查询"), this), "按钮_单据查询", 24, 352, 129, 30);
  view_ = Named(new QPushButton(QStringLiteral("查看"), this), "按钮_单据查看", 24, 388, 129, 30);
  reprint_ = Named(new QPushButton(QStringLiteral("重打"), this), "按钮_单据重打", 24, 424, 129, 30);
  reverse_ = Named(new QPushButton(QStringLiteral("冲销"), this), "按钮_单据冲销", 24, 460, 129, 30);
  return_ = Named(new QPushButton(QStringLiteral("退库"), this), "按钮_单据退库", 24, 496, 129, 30);
  export_ = Named(new QPushButton(QStringLiteral("导出"), this), "按钮_单据导出", 24, 532, 129, 30);

  list_ = Named(new ResultList(this), "超级列表框_单据", 172, 21, 737, 533);
  const std::pair<const char*, int> columns[] = {{"单号", 130}, {"类型", 55},     {"日期", 140},
                                                 {"库房", 50},  {"项目", 100},    {"操作员", 75},
                                                 {"行数", 40},  {"数量合计", 65}, {"状态", 70}};
  for (const auto& [title, width] : columns) list_->AddColumn(QString::fromUtf8(title), width, Qt::AlignCenter);
  count_ = Named(new QLabel(this), "标签_单据合计", 176, 560, 729, 22);

  // Over the list: which way the documents went (a transfer is the source's
  // outgoing and the target's incoming document), and what the target and
  // the sender do with a transfer in transit.
  Named(new QLabel(QStringLiteral("方向:"), this), "标签_单据方向", 176, 2, 34, 16);
  direction_ = Named(new QComboBox(this), "组合框_单据方向", 212, 0, 76, 20);
  direction_->setAccessibleName(QStringLiteral("方向"));
  direction_->addItem(QStringLiteral("全部"), int(DocumentDirection::All));
  direction_->addItem(QStringLiteral("调出"), int(DocumentDirection::Outgoing));
  direction_->addItem(QStringLiteral("调入"), int(DocumentDirection::Incoming));
  // The direction combo sits over the list but is reached by Tab right after the type filter, then
  // the project field.
  setTabOrder(kind_, direction_);
  setTabOrder(direction_, project_);
  receive_ = Named(new QPushButton(QStringLiteral("签收"), this), "按钮_单据签收", 773, 0, 66, 20);
  takeBack_ = Named(new QPushButton(QStringLiteral("退回"), this), "按钮_单据退回", 843, 0, 66, 20);
  // Focused after a scanned transfer sheet, Enter opens the 签收.
  receive_->setAutoDefault(true);
  takeBack_->setAutoDefault(true);

  // In a larger window the list takes the room and its count stays under it.
  auto* fit = new ElasticLayout(this, kPageDesignSize);
  fit->Add(list_, kGrow);
  fit->Add(count_, kToBottomGrowRight);
  for (QPushButton* b : {receive_, takeBack_}) fit->Add(b, Follow{1, 0, 1, 0});

  connect(query, &QPushButton::clicked, this, &DocumentsPage::RunQuery);
  // Enter in the project or operator field runs the full query; Enter in the number field goes to
  // OpenNumber instead.
  for (QLineEdit* edit : {project_, account_}) connect(edit, &QLineEdit::returnPressed, this, &DocumentsPage::RunQuery);
  connect(number_, &QLineEdit::returnPressed, this, &DocumentsPage::OpenNumber);
  // ShowLines returns at once for a row outside listed_, so nothing opens without a listed
  // selection.
  connect(view_, &QPushButton::clicked, this, [this] { ShowLines(list_->SelectedRow()); });
  connect(list_, &ResultList::RowDoubleClicked, this, &DocumentsPage::ShowLines);
  connect(reprint_, &QPushButton::clicked, this, &DocumentsPage::Reprint);
  connect(reverse_, &QPushButton::clicked, this, &DocumentsPage::Reverse);
  connect(return_, &QPushButton::clicked, this, &DocumentsPage::Return);
  connect(receive_, &QPushButton::clicked, this, &DocumentsPage::Receive);
  connect(takeBack_, &QPushButton::clicked, this, &DocumentsPage::TakeBack);
  connect(export_, &QPushButton::clicked, this, [this] { ExportResultList(window_, *list_); });
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &DocumentsPage::UpdateActions);
  // After 冲销/退库 the count line tells the new document, with "查看" on it.
  count_->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  // Links are handled here instead of opened outside: LinkedDocument turns the link into a
  // document number and OpenDocument lists and selects it; a link giving no number does nothing.
  count_->setOpenExternalLinks(false);
  connect(count_, &QLabel::linkActivated, this, [this](const QString& link) {
    if (const QString number = LinkedDocument(link); !number.isEmpty()) OpenDocument(number);
  });
  // With nothing listed or selected yet, this greys every action but 查询.
  UpdateActions();
}

DocumentsPage::~DocumentsPage() = default;

void DocumentsPage::RunQuery() {
  DocumentQuery query;
  // A bad range stops before anything is recorded, so lastQuery_ and the list keep the previous
  // search.
  if (byDate_->isChecked() && !range_->Bounds(&query.from, &query.to)) {
    dialogs().Message(window_, QStringLiteral("当前选择的日期不正确."), kError, MsgIcon::Stop);
    return;
  }
  query.kind = kind_->currentData().toString();
  query.project = project_->text().trimmed();
  query.account = account_->text().trimmed();
  query.number = number_->text().trimmed();
  query.direction = DocumentDirection(direction_->currentData().toInt());
  // The super administrator picks the storeroom ("" for every one); the
  // workspace keeps everybody else to his own.
  query.place = ChooseStoreroom(workspace_, window_);
  // lastQuery_ and searched_ are what Refresh repeats after a booking; inTransitOnly_ is cleared
  // so Show keeps every row.
  lastQuery_ = query;
  searched_ = true;
  inTransitOnly_ = false;
  Show(workspace_.SearchDocuments(query));
}

void DocumentsPage::OpenNumber() {
  const QString number = number_->text().trimmed();
  if (number.isEmpty()) {
    RunQuery();
    return;
  }
  DocumentQuery query;
  query.number = number;
  query.place = ChooseStoreroom(workspace_, window_);
  lastQuery_ = query;
  searched_ = true;
  inTransitOnly_ = false;
  Show(workspace_.SearchDocuments(query));
  // Only a row of exactly this number is acted on; when the listing has no such row, nothing is
  // selected or opened.
  for (int row = 0; row < listed_.size(); ++row) {
    if (listed_[row].number != number) continue;
    list_->SelectRow(row);
    // A transfer sheet scanned where it arrives: its lines come with the
    // 签收 dialog, which is then one Enter away.
    if (receive_->isEnabled()) {
      receive_->setFocus(Qt::OtherFocusReason);
      return;
    }
    // Otherwise the lines dialog opens, which reads the document again through ReadSelected.
    ShowLines(row);
    return;
  }
}

void DocumentsPage::ShowIncomingInTransit() {
  // The filters say what is listed: transfers coming in, of any date.
  byDate_->setChecked(false);
  // findData gives -1 for a missing entry; std::max falls back to index 0, which is 全部 in both
  // combos.
  kind_->setCurrentIndex(std::max(0, kind_->findData(doc::kTransfer)));
  direction_->setCurrentIndex(std::max(0, direction_->findData(int(DocumentDirection::Incoming))));
  for (QLineEdit* edit : {project_, account_, number_}) edit->clear();
  // The query is built here, not from the widgets: no date bounds, no place, and only kind and
  // direction set.
  DocumentQuery query;
  query.kind = doc::kTransfer;
  query.direction = DocumentDirection::Incoming;
  lastQuery_ = query;
  searched_ = true;
  // Show then drops transfers whose transit is zero or less, on every Refresh too, until another
  // search clears the flag.
  inTransitOnly_ = true;
  Show(workspace_.SearchDocuments(query));
  if (listed_.isEmpty()) return;
  list_->SelectRow(0);
  list_->setFocus(Qt::OtherFocusReason);
}

void DocumentsPage::OpenDocument(const QString& number) {
  number_->setText(number);
  // Unlike OpenNumber, ChooseStoreroom is not called here; query.place is left as DocumentQuery
  // starts it.
  DocumentQuery query;
  query.number = number;
  lastQuery_ = query;
  searched_ = true;
  inTransitOnly_ = false;
  Show(workspace_.SearchDocuments(query));
  for (int row = 0; row < listed_.size(); ++row) {
    if (listed_[row].number != number) continue;
    list_->SelectRow(row);
    list_->scrollTo(list_->model()->index(row, 0));
    list_->setFocus(Qt::OtherFocusReason);
    return;
  }
}

void DocumentsPage::Refresh() {
  // Before the first search there is nothing to repeat.
  if (searched_) Show(workspace_.SearchDocuments(lastQuery_));
}

void DocumentsPage::Show(const DocumentListing& listing) {
  // The list, listed_ and the count are emptied first, so an empty or failed search never leaves
  // old rows that listed_ no longer matches.
  list_->DeleteAllRows();
  listed_.clear();
  count_->clear();
  if (listing.status == DocumentStatus::NoDocuments) {
    dialogs().Message(window_, NoDocumentsText(), kNotice, MsgIcon::Exclamation);
  } else if (listing.status != DocumentStatus::Ok) {
    ReportStatementError(window_, QStringLiteral("查询单据时"), listing.error);
  } else {
    QList<QStringList> rows;
    for (const DocumentSummary& s : listing.rows) {
      // A dropped row is left out of listed_ as well, keeping list row i and listed_[i] the same
      // document; the count tells only the kept rows.
      if (inTransitOnly_ && s.transit <= 0) continue;
      listed_ << s;
      rows << QStringList{s.number,
                          s.KindName(),
                          s.time,
                          s.place,
                          s.project,
                          s.account,
                          QString::number(s.lineCount),
                          QString::number(s.total),
                          s.StateText()};
    }
    list_->AppendRows(rows);
    count_->setText(QStringLiteral("共 %1 张单据").arg(listed_.size()));
  }
  // Runs in every outcome, since the rows and listed_ have just changed.
  UpdateActions();
}

const DocumentSummary* DocumentsPage::Selected() const {
  const int row = list_->SelectedRow();
  // Null when nothing is selected or the row lies beyond listed_.
  return row >= 0 && row < listed_.size() ? &listed_[row] : nullptr;
}

void DocumentsPage::UpdateActions() {
  const DocumentSummary* s = Selected();
  const DocumentKind* kind = s ? FindDocumentKind(s->kind) : nullptr;
  view_->setEnabled(s);
  // Reprint depends only on the kind having a sheet; a kind FindDocumentKind does not know leaves
  // it disabled.
  reprint_->setEnabled(kind && kind->sheet != DocumentSheet::None);
  // The workspace decides what may be done with the document (its kind, its
  // state, the operator's rights); the page only shows it.
  // A greyed action tells on hover why.
  const QString reversal = s ? workspace_.ReversalRefusal(*s) : QString();
  const QString ret = s ? workspace_.ReturnRefusal(*s) : QString();
  reverse_->setEnabled(s && reversal.isEmpty());
  reverse_->setToolTip(reversal);
  return_->setEnabled(s && ret.isEmpty());
  return_->setToolTip(ret);
  // A transfer is read with its transit: who may receive or take back, and
  // whether anything is still on the way.
  transfer_.reset();
  QString receive, takeBack;
  if (s && s->kind == doc::kTransfer) {
    transfer_ = workspace_.ReadTransfer(s->number);
    receive = TransitRefusal(workspace_, *transfer_, true);
    takeBack = TransitRefusal(workspace_, *transfer_, false);
  }
  // Both transit buttons need a read transfer; one read with an error still sets transfer_, and
  // TransitRefusal then shows that error as the tooltip.
  receive_->setEnabled(transfer_ && receive.isEmpty());
  receive_->setToolTip(receive);
  takeBack_->setEnabled(transfer_ && takeBack.isEmpty());
  takeBack_->setToolTip(takeBack);
  export_->setEnabled(!listed_.isEmpty());
}

std::optional<Document> DocumentsPage::ReadSelected() {
  const DocumentSummary* s = Selected();
  if (!s) {
    dialogs().Message(window_, QStringLiteral("请先选择一张单据."), kNotice, MsgIcon::Information);
    return std::nullopt;
  }
  // The summary is re-read by number, so callers work from the stored document, not the listed
  // figures.
  const DocumentRead read = workspace_.ReadDocument(s->number);
  switch (read.status) {
    case DocumentStatus::Ok:
      return read.document;
    case DocumentStatus::NoDocuments:
      dialogs().Message(window_, NoDocumentsText(), kNotice, MsgIcon::Exclamation);
      break;
    case DocumentStatus::NotFound:
      dialogs().Message(window_, QStringLiteral("单据 %1 不存在.").arg(s->number), kNotice, MsgIcon::Exclamation);
      break;
    case DocumentStatus::Failed:
      ReportStatementError(window_, QStringLiteral("读取单据时"), read.error);
      break;
  }
  return std::nullopt;
}

void DocumentsPage::ShowLines(int row) {
  if (row < 0 || row >= listed_.size()) return;
  // Selecting the row first makes ReadSelected read this row's document, also for a double-click
  // that has not yet changed the selection.
  list_->SelectRow(row);
  const std::optional<Document> document = ReadSelected();
  if (!document) return;
  DocumentLinesDialog dialog(*document, window_);
  dialogs().ExecModal(&dialog);
}

void DocumentsPage::Reprint() {
  const std::optional<Document> document = ReadSelected();
  if (!document) return;
  ReprintDocument(workspace_, *document);
}

DocumentOutcome DocumentsPage::Book(const std::function<DocumentOutcome(const BookingStamp&)>& book,
                                    const QString& done, const QString& kindCode) {
  // One stamp, as a confirmation takes it, before anything is written.
  const std::optional<BookingStamp> stamp = workspace_.BookingTime();
  // A missing stamp, or one with empty ledger text, stops before `book` runs, so nothing is
  // written and the caller gets a Failed outcome.
  if (!stamp || stamp->ledgerText.isEmpty()) {
    dialogs().Message(window_, NoBookingTimeText(), kNotice, MsgIcon::Exclamation);
    DocumentOutcome none;
    none.kind = DocumentOutcome::Kind::Failed;
    return none;
  }
  const DocumentOutcome outcome = book(*stamp);
  if (outcome.Booked()) {
    emit Booked();
    dialogs().Message(window_, done.arg(outcome.number), kNotice, MsgIcon::Information);
  } else {
    dialogs().Message(window_, outcome.message, kNotice, MsgIcon::Stop);
  }
  // Booked or refused, the list shows the documents as they are now.
  Refresh();
  if (outcome.Booked()) {
    // Refresh has just rewritten the count line, so the booked document's text is appended after
    // it, or stands alone when the count is empty.
    const QString booked = BookedStatusText(kindCode, outcome.number);
    count_->setText(count_->text().isEmpty() ? booked : count_->text() + QStringLiteral("  ") + booked);
  }
  return outcome;
}

void DocumentsPage::Reverse() {
  const DocumentSummary* s = Selected();
  if (!s) {
    dialogs().Message(window_, QStringLiteral("请先选择一张单据."), kNotice, MsgIcon::Information);
    return;
  }
  const QString number = s->number;
  // The dialog keeps itself open until a reason is given.
  ReversalDialog dialog(number, window_);
  if (dialogs().ExecModal(&dialog) != QDialog::Accepted) return;
  const QString reason = dialog.Reason();
  // A second yes/no box repeats the number and the reason; any answer but Yes leaves the document
  // untouched.
  if (dialogs().Message(window_, QStringLiteral("确定冲销单据 %1 吗?\n原因: %2").arg(number, reason),
                        QStringLiteral("冲销"), MsgIcon::Question, MsgButtons::YesNo) != MsgAnswer::Yes)
    return;
  Book([&](const BookingStamp& stamp) { return workspace_.ReverseDocument(number, reason, stamp); },
       QStringLiteral("冲销成功,冲销单号: %1"), doc::kReversal);
}

void DocumentsPage::Return() {
  const std::optional<Document> document = ReadSelected();
  if (!document) return;
  ReturnDialog dialog(*document, window_);
  if (dialogs().ExecModal(&dialog) != QDialog::Accepted) return;
  const std::vector<ReturnQuantity> quantities = dialog.Quantities();
  const QString number = document->header.number;
  const QString reason = dialog.Reason();
  const DocumentOutcome outcome =
      Book([&](const BookingStamp& stamp) { return workspace_.ReturnGoods(number, quantities, stamp, reason); },
           QStringLiteral("退库成功,退库单号: %1"), doc::kReturn);
  if (!outcome.Booked()) return;
  // The return sheet, as every booking prints its sheet, from what was stored.
  const DocumentRead returned = workspace_.ReadDocument(outcome.number);
  if (returned.status == DocumentStatus::Ok)
    PrintReturnSheet(returned.document);
  else
    ReportStatementError(window_, QStringLiteral("读取单据时"), returned.error);
}

void DocumentsPage::Receive() { MoveTransit(true); }

void DocumentsPage::TakeBack() { MoveTransit(false); }

void DocumentsPage::MoveTransit(bool receive) {
  if (!Selected()) {
    dialogs().Message(window_, QStringLiteral("请先选择一张单据."), kNotice, MsgIcon::Information);
    return;
  }
  // As read for the selection: another client may have received since,
  // which the domain finds again under the transfer's lock.
  UpdateActions();
  if (!transfer_) return;
  if (const QString refusal = TransitRefusal(workspace_, *transfer_, receive); !refusal.isEmpty()) {
    dialogs().Message(window_, refusal, kNotice, MsgIcon::Exclamation);
    return;
  }
  // A copy, because Book's Refresh reaches UpdateActions through Show and resets transfer_.
  const TransferState transfer = *transfer_;
  TransitDialog dialog(transfer, receive ? TransitDialog::Mode::Receive : TransitDialog::Mode::TakeBack, window_);
  if (dialogs().ExecModal(&dialog) != QDialog::Accepted) return;
  const std::vector<TransitQuantity> quantities = dialog.Quantities();
  const QString number = transfer.number;
  Book(
      [&](const BookingStamp& stamp) {
        // The transit outcome is mapped onto a DocumentOutcome so Book reports it like a reversal
        // or a return; kindCode picks receipt or take-back for the count line.
        const TransitOutcome moved = receive ? workspace_.ReceiveTransfer(number, quantities, stamp)
                                             : workspace_.TakeBackTransfer(number, quantities, stamp);
        DocumentOutcome outcome;
        outcome.kind = moved.Booked() ? DocumentOutcome::Kind::Booked : DocumentOutcome::Kind::Failed;
        outcome.message = moved.message;
        outcome.number = moved.number;
        return outcome;
      },
      receive ? QStringLiteral("签收成功,签收单号: %1") : QStringLiteral("退回成功,退回单号: %1"),
      receive ? doc::kTransferReceipt : doc::kTransferTakeBack);
}

}  // namespace jxc
