// Page "采购入库": the product fields, the lookup, the in-list and its booking.
#include "ui/stockin/stock_in_page.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <optional>

#include "core/text_rules.h"
#include "ledger/documents/document_kinds.h"
#include "ledger/posting/quantity.h"
#include "ledger/receipt/receipt_draft.h"
#include "ledger/workspace.h"
#include "ui/common/dialogs.h"
#include "ui/common/elastic_layout.h"
#include "ui/common/result_list.h"
#include "ui/common/statement_error.h"
#include "ui/common/window_geometry.h"
#include "ui/stockin/product_picker.h"
#include "ui/storeroom/store_picker.h"

namespace jxc {
namespace {

// Shared by the typed path, the scan path and the refusal messages.
const QString kNoStoreroomText = QStringLiteral("没有选择要入库的位置.请关闭本窗口后,重新选择.");
const QString kBadQuantityText = QStringLiteral("请正确填写入库数量.");

// "产品"名"(编号:N)在库房" — how the refusals name a line.
QString ProductIn(const QString& name, const QString& num, const QString& place) {
  // Message prefix naming a product in a storeroom: with name A, number 7 and place B it reads
  // 产品"A"(编号:7)在B.
  return QStringLiteral("产品\"%1\"(编号:%2)在%3").arg(name, num, place);
}

}  // namespace

StockInPage::StockInPage(MainContext& context, QWidget* parent)
    : QWidget(parent), ScanController(context.workspace), ctx_(context) {
  setObjectName(QStringLiteral("采购入库"));
  // Must run first, because the scan field and the ElasticLayout below refer to the widgets it
  // creates.
  BuildLayout();
  // Under the in-list, left of the booking button.
  MakeScanField(this, {228, 532, 32, 20}, {262, 528, 170, 26}, {440, 520, 364, 42},
                ctx_.workspace.MyRights().mayReceive);
  // A document number clicked in the scan strip is passed on as DocumentWanted.
  OnDocumentLink([this](const QString& number) { emit DocumentWanted(number); });
  // In a larger window the in-list takes the room; the fields stay, the
  // booking button stays in the bottom-right corner, the scan strip under the list.
  auto* fit = new ElasticLayout(this, kPageDesignSize);
  fit->Add(inList_, kGrow);
  fit->Add(confirmButton_, kToBottomRight);
  FollowBottomEdge(*fit);
}

// Message boxes belong to the main window when there is one, otherwise to this page.
QWidget* StockInPage::Owner() { return ctx_.window ? ctx_.window : this; }

QLineEdit* StockInPage::AddField(const QString& name, const QString& label, int top, int labelTop) {
  auto* caption = new QLabel(label, this);
  caption->setGeometry(4, labelTop, 55, 24);  // wide enough for "产品编号:"
  caption->setAttribute(Qt::WA_TranslucentBackground);
  auto* edit = new QLineEdit(this);
  edit->setObjectName(name);
  // Screen readers name the field after its label, without the colon and the
  // blanks that only align the captions ("单    位:" → "单位").
  QString spoken = label;
  // For example "单    位:" loses its colon and then its blanks, becoming "单位".
  if (spoken.endsWith(u':')) spoken.chop(1);
  edit->setAccessibleName(spoken.remove(u' '));
  caption->setBuddy(edit);
  // Up to the list, for 13-digit codes and long models; the name keeps the
  // form's width, its query button stands beside it.
  edit->setGeometry(60, top, name == QStringLiteral("编辑框_入库_产品名称") ? 97 : 158, 21);
  return edit;
}

void StockInPage::BuildLayout() {
  number_ = AddField(QStringLiteral("编辑框_入库_产品编号"), QStringLiteral("产品编号:"), 55, 53);
  name_ = AddField(QStringLiteral("编辑框_入库_产品名称"), QStringLiteral("产品名称:"), 104, 102);
  brand_ = AddField(QStringLiteral("编辑框_入库_产品品牌"), QStringLiteral("产品品牌:"), 153, 151);
  model_ = AddField(QStringLiteral("编辑框_入库_产品型号"), QStringLiteral("产品型号:"), 202, 200);
  unit_ = AddField(QStringLiteral("编辑框_入库_单位"), QStringLiteral("单    位:"), 251, 249);
  quantity_ = AddField(QStringLiteral("编辑框_入库_入库数量"), QStringLiteral("入库数量:"), 303, 301);
  // At first only the name field is usable; a lookup unlocks the quantity, and declaring a new
  // product unlocks the rest.
  for (QLineEdit* e : {number_, brand_, model_, unit_, quantity_}) e->setEnabled(false);

  queryButton_ = Placed(new QPushButton(QStringLiteral("查询"), this), "按钮_入库_名称查询", 163, 102, 58, 24);

  addButton_ = Placed(new QPushButton(QStringLiteral("确定"), this), "按钮_入库_确定", 31, 350, 56, 32);

  clearButton_ = Placed(new QPushButton(QStringLiteral("清空"), this), "按钮_入库_清空1", 107, 350, 56, 32);

  confirmButton_ = Placed(new QPushButton(QStringLiteral("确认入库"), this), "按钮_确定入库", 810, 525, 96, 52);

  auto* help1 =
      new QLabel(QStringLiteral("操作步骤:先查询-后入库.①按产品编号:输入产品编号后,点击查询按钮,如果库里有此产品."
                                "会弹出选择框,再选择框内选择相应产品即可.无,则提示新增.\n"
                                "②按产品名称:与按产品编号操作一致.两种操作方式,只能选其一."),
                 this);
  help1->setObjectName(QStringLiteral("透明标签12"));
  help1->setGeometry(13, 390, 206, 120);  // the whole text, below the buttons
  help1->setWordWrap(true);
  help1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  help1->setAttribute(Qt::WA_TranslucentBackground);

  auto* help2 = new QLabel(
      QStringLiteral("注:表格内产品必须点击确认按钮后,才能真正入库.如需删减.请再产品上点击右键-删除."), this);
  help2->setObjectName(QStringLiteral("透明标签13"));
  help2->setGeometry(13, 512, 206, 56);
  help2->setWordWrap(true);
  help2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  help2->setAttribute(Qt::WA_TranslucentBackground);

  inList_ = Placed(new ResultList(this), "超级列表框4", 224, 26, 682, 488);
  const Qt::Alignment centred = Qt::AlignCenter;
  inList_->AddColumn(QStringLiteral("序号"), 50, Qt::AlignLeft | Qt::AlignVCenter);
  inList_->AddColumn(QStringLiteral("产品编号"), 110, centred);
  inList_->AddColumn(QStringLiteral("产品名称"), 130, centred);
  inList_->AddColumn(QStringLiteral("产品品牌"), 120, centred);
  inList_->AddColumn(QStringLiteral("产品型号"), 120, centred);
  inList_->AddColumn(QStringLiteral("单位"), 50, centred);
  inList_->AddColumn(QStringLiteral("入库数量"), 90, centred);
  inList_->SetSerialColumn(kColSerial);

  inListMenu_ = new QMenu(this);
  inListMenu_->setObjectName(QStringLiteral("右键_入库"));
  deleteAction_ = inListMenu_->addAction(QStringLiteral("删除选项"));
  clearAllAction_ = inListMenu_->addAction(QStringLiteral("全部清空"));

  connect(queryButton_, &QPushButton::clicked, this, &StockInPage::QueryClicked);
  connect(addButton_, &QPushButton::clicked, this, &StockInPage::AddInListRow);
  connect(clearButton_, &QPushButton::clicked, this, &StockInPage::ClearFields);
  connect(confirmButton_, &QPushButton::clicked, this, &StockInPage::ConfirmStockIn);
  // The keyboard: Enter in the name searches as "查询", Enter in the quantity adds as "确定".
  connect(name_, &QLineEdit::returnPressed, this, &StockInPage::QueryClicked);
  connect(quantity_, &QLineEdit::returnPressed, this, &StockInPage::AddInListRow);
  connect(inList_, &ResultList::ContextMenuWanted, this,
          [this](int, const QPoint& pointer) { InListMenuWanted(pointer); });
}

// --- lookup ------------------------------------------------------------------

void StockInPage::QueryClicked() {
  const QString typed = name_->text();
  if (typed.isEmpty()) {
    dialogs().Message(Owner(), QStringLiteral("请输入要查询的产品名称"), QStringLiteral("错误"), MsgIcon::Stop);
    return;
  }
  queryName_ = Trim(typed);
  // The quantity stays locked until the lookup ends with a taken product or a new one.
  quantity_->setEnabled(false);
  LookUpStockInProduct();
}

void StockInPage::LookUpStockInProduct() {
  // The previous lookup's state is reset first, so a cancelled lookup leaves nothing behind that
  // AddInListRow could use.
  newProduct_ = false;
  pendingCode_.clear();
  takenStock_.clear();
  lookupPlace_.clear();
  for (QLineEdit* e : {number_, brand_, model_, unit_, quantity_}) e->clear();

  const QString place = ChooseStoreroom(ctx_.workspace, ctx_.window);
  // A cancelled storeroom pick leaves lookupPlace_ empty, which CheckReceiptDraft refuses as
  // NoStoreroom.
  if (place.isEmpty()) {
    dialogs().Message(Owner(), kNoStoreroomText, QStringLiteral("提示"));
    return;
  }
  lookupPlace_ = place;

  // A failed query is reported rather than taken for a result: an empty
  // picker would invite declaring an existing product new.
  QString error;
  const std::optional<std::vector<StockProduct>> found = ctx_.workspace.FindReceiptProducts(queryName_, place, &error);
  if (!found) {
    ReportStatementError(Owner(), QStringLiteral("查询入库产品时"), error);
    return;
  }
  // When products are found, the picker decides; a choice of None changes nothing further.
  if (!found->empty()) {
    ProductPickerWindow picker(*found, Owner());
    dialogs().ExecModal(&picker);
    const ProductChoice choice = picker.Choice();
    if (choice.kind == ProductChoice::Kind::Taken) TakeProduct(choice.product);
    if (choice.kind == ProductChoice::Kind::NewProduct) UnlockNewProduct();
    return;
  }
  // With no hits at all, the operator may declare the product new.
  if (dialogs().Message(Owner(), QStringLiteral("没有查到该产品,是否需要添加?"), QStringLiteral("提示"), MsgIcon::None,
                        MsgButtons::YesNo) == MsgAnswer::Yes)
    UnlockNewProduct();
}

void StockInPage::TakeProduct(const StockProduct& product) {
  number_->setText(product.num);
  name_->setText(product.name);
  brand_->setText(product.brand);
  model_->setText(product.model);
  unit_->setText(product.unitOfMeasure);
  // Kept as the stock figure that CheckReceiptDraft validates and the booking compares against.
  takenStock_ = product.quantity;
  // A stock product's details are the stored ones: fields an earlier new
  // product left unlocked are locked again, only the quantity is typed.
  for (QLineEdit* e : {number_, brand_, model_, unit_}) e->setEnabled(false);
  quantity_->setEnabled(true);
  quantity_->setFocus(Qt::OtherFocusReason);
}

void StockInPage::UnlockNewProduct() {
  // Unlike TakeProduct, this unlocks the number and name as well, and marks the next line as a new
  // product.
  for (QLineEdit* e : {number_, name_, brand_, model_, unit_, quantity_}) e->setEnabled(true);
  newProduct_ = true;
}

void StockInPage::ClearFields() {
  // lookupPlace_ and newProduct_ are kept, so the storeroom chosen by the last lookup still
  // applies.
  for (QLineEdit* e : {name_, brand_, model_, unit_, quantity_, number_}) e->clear();
  takenStock_.clear();
  pendingCode_.clear();
  quantity_->setEnabled(false);
}

// --- in-list -----------------------------------------------------------------

void StockInPage::AddInListRow() {
  // A new product without a number could never be told apart, scanned or
  // labelled: it is not listed until it has one.
  if (newProduct_ && number_->isEnabled() && Trim(number_->text()).isEmpty()) {
    dialogs().Message(Owner(), QStringLiteral("请填写产品编号."), QStringLiteral("提示"));
    number_->setFocus();
    return;
  }
  const ReceiptDraft draft{number_->text(),   name_->text(), brand_->text(), model_->text(), unit_->text(),
                           quantity_->text(), takenStock_,   lookupPlace_,   newProduct_};
  // Checked against the lines already listed, which is how duplicates are found.
  const DraftCheck check = CheckReceiptDraft(draft, lines_);
  switch (check.refusal) {
    case DraftRefusal::None:
      break;
    case DraftRefusal::BadQuantity:
      dialogs().Message(Owner(), kBadQuantityText, QStringLiteral("提示"));
      return;
    case DraftRefusal::AlreadyListed:
      dialogs().Message(Owner(), QStringLiteral("表格内已有相同产品!"), QStringLiteral("提示"), MsgIcon::Information);
      return;
    case DraftRefusal::NoStoreroom:
      dialogs().Message(Owner(), kNoStoreroomText, QStringLiteral("提示"));
      return;
    case DraftRefusal::BadStockFigure:
      ShowBadStockFigure(check.line, takenStock_);
      return;
  }

  const ReceiptLine& line = check.line;
  // A product declared after an unknown scan keeps that code (its own
  // number needs none: numbers work as codes).
  const QString code = newProduct_ && pendingCode_ != line.num ? pendingCode_ : QString();
  // Read before pendingCode_ is cleared; it decides where the focus goes afterwards.
  const bool scanned = !pendingCode_.isEmpty();
  AppendLine(line, Trim(quantity_->text()), code);
  pendingCode_.clear();

  for (QLineEdit* e : {name_, brand_, model_, unit_, quantity_, number_}) e->clear();
  takenStock_.clear();
  for (QLineEdit* e : {brand_, model_, unit_, number_, quantity_}) e->setEnabled(false);
  if (scanned)
    scanField()->TakeFocus();
  else
    name_->setFocus();
}

// inList_, lines_ and lineCodes_ grow together, so one row index addresses all three.
void StockInPage::AppendLine(const ReceiptLine& line, const QString& quantityText, const QString& code) {
  const int row =
      inList_->AppendRow({QString(), line.num, line.name, line.brand, line.model, line.unitOfMeasure, quantityText});
  inList_->SetCell(row, kColSerial, QString::number(inList_->RowCount()));
  lines_.push_back(line);
  lineCodes_.push_back(code);
}

// Erased from all three at the same index. The scanner is told so its remembered line indexes stay
// correct, and its status is cleared when the list empties.
void StockInPage::RemoveLine(int row) {
  inList_->DeleteRow(row);
  lines_.erase(lines_.begin() + row);
  lineCodes_.erase(lineCodes_.begin() + row);
  ScannedLineRemoved(row);
  if (lines_.empty()) ClearScanStatus();
  inList_->Renumber();
}

void StockInPage::InListMenuWanted(const QPoint& pointer) {
  QAction* chosen = dialogs().PopupMenu(inListMenu_, pointer);
  if (chosen == deleteAction_) {
    const int row = inList_->SelectedRow();
    // A selected row without a matching line is ignored.
    if (row < 0 || row >= int(lines_.size())) return;
    RemoveLine(row);
  } else if (chosen == clearAllAction_) {
    // Clears the list, lines_, lineCodes_ and the scan memory together, keeping them in step.
    inList_->DeleteAllRows();
    lines_.clear();
    lineCodes_.clear();
    ForgetScanned();
    ClearScanStatus();
  }
}

// --- booking -----------------------------------------------------------------

void StockInPage::ConfirmStockIn() {
  Workspace& ws = ctx_.workspace;
  // A refused receipt stops everything, even before the time is fetched.
  if (const QString refusal = ws.ReceiptRefusal(); !refusal.isEmpty()) {
    dialogs().Message(Owner(), refusal, QStringLiteral("提示"));
    return;
  }
  // The time is fetched first, as every confirmation does, even for an empty list.
  const std::optional<BookingStamp> now = ws.BookingTime();
  if (lines_.empty()) {
    dialogs().Message(Owner(), QStringLiteral("没有要入库的产品."), QStringLiteral("错误"));
    return;
  }
  // One stamp for every line, never a made-up one.
  if (!now || now->ledgerText.isEmpty()) {
    dialogs().Message(Owner(),
                      QStringLiteral("无法取得网络时间,也无法取得数据库服务器的时间.\n"
                                     "本次入库没有执行,请稍后重试."),
                      QStringLiteral("错误"), MsgIcon::Stop);
    return;
  }
  // The codes are passed with the lines and follow them index by index.
  const ReceiptOutcome outcome = ws.BookReceipt(lines_, *now, lineCodes_);
  if (!outcome.Booked()) {
    ShowRefusal(outcome);
    return;
  }
  // Booked is emitted before the page clears its state; after that, the list, lines, codes and
  // scan memory are emptied.
  emit Booked();
  inList_->DeleteAllRows();
  lines_.clear();
  lineCodes_.clear();
  ForgetScanned();
  ShowBooked(doc::kReceipt, outcome.documentNumber);
  // The receipt is booked (the status line tells so first): the codes can
  // still be given on the stock overview.
  if (!outcome.note.isEmpty())
    scanField()->Show(
        ScanReply::Refused(scanField()->StatusLine()->text() + QStringLiteral("<br>") + outcome.note.toHtmlEscaped()));
  dialogs().Message(Owner(), QStringLiteral("入库成功!"), QStringLiteral("提示"));
}

void StockInPage::ShowBadStockFigure(const ReceiptLine& line, const QString& figure) {
  dialogs().Message(
      Owner(),
      ProductIn(line.name, line.num, line.place) + QStringLiteral("的库存数量\"%1\"不是有效的整数,不能入库.\n"
                                                                  "请先更正该库存数量,再重新查询.")
                                                       .arg(Trim(figure)),
      QStringLiteral("提示"), MsgIcon::Exclamation);
}

void StockInPage::ShowRefusal(const ReceiptOutcome& outcome) {
  using Kind = ReceiptOutcome::Kind;
  // When the outcome names no valid line, an empty ReceiptLine is used, so the message shows blank
  // product details.
  const ReceiptLine line =
      outcome.line >= 0 && outcome.line < int(lines_.size()) ? lines_[size_t(outcome.line)] : ReceiptLine{};
  const QString product = ProductIn(line.name, line.num, line.place);
  const QString title = QStringLiteral("提示");
  const QString error = QStringLiteral("错误");
  // Reports the one-based line, with a generic text when the database gave no error.
  auto statementFailed = [&](const QString& why) {
    dialogs().Message(Owner(),
                      QStringLiteral("入库失败(第%1行 产品\"%2\"):%3\n本次入库没有执行,表格内的产品保持不变,可以重试.")
                          .arg(outcome.line + 1)
                          .arg(line.name, why.isEmpty() ? QStringLiteral("数据库没有执行该语句") : why),
                      error, MsgIcon::Stop);
  };
  // Each outcome kind has its own message; Booked returns silently because it never reaches here
  // from ConfirmStockIn.
  switch (outcome.kind) {
    case Kind::Booked:
      return;
    case Kind::NotPermitted:
      dialogs().Message(Owner(), outcome.error, title);
      return;
    case Kind::QuantityOutOfRange:
      dialogs().Message(Owner(), kBadQuantityText, title);
      return;
    case Kind::NoStoreroom:
      statementFailed(QStringLiteral("没有入库的库房"));
      return;
    case Kind::StatementFailed:
      statementFailed(outcome.error);
      return;
    case Kind::StockChanged:
      dialogs().Message(Owner(),
                        product + QStringLiteral("的库存已被其他操作改动或已不存在.\n"
                                                 "本次入库没有执行,请删除该产品后重新查询,再入库."),
                        title, MsgIcon::Exclamation);
      return;
    case Kind::AlreadyInStock:
      dialogs().Message(Owner(),
                        product + QStringLiteral("已有库存,不能再新增.\n"
                                                 "本次入库没有执行,请删除该产品后重新查询,"
                                                 "在选择框中选择已有的这个产品,再入库."),
                        title, MsgIcon::Exclamation);
      return;
    case Kind::BadStockFigure:
      ShowBadStockFigure(line, outcome.error);
      return;
    case Kind::DuplicateStock:
      dialogs().Message(Owner(),
                        product + QStringLiteral("有多条相同的库存记录.\n"
                                                 "本次入库没有执行,请管理员合并这些库存记录后再入库."),
                        title, MsgIcon::Exclamation);
      return;
    case Kind::BeginFailed:
      dialogs().Message(
          Owner(), QStringLiteral("入库失败:无法开始数据库事务(%1).\n本次入库没有执行,可以重试.").arg(outcome.error),
          error, MsgIcon::Stop);
      return;
    case Kind::CodeRefused:
      dialogs().Message(Owner(),
                        QStringLiteral("入库失败(第%1行 产品\"%2\"):%3\n"
                                       "本次入库没有执行,请删除该产品后重新输入,再入库.")
                            .arg(outcome.line + 1)
                            .arg(line.name, outcome.error),
                        title, MsgIcon::Exclamation);
      return;
    case Kind::CommitFailed:
      dialogs().Message(Owner(),
                        QStringLiteral("入库失败:数据库没有接受本次入库(%1).\n"
                                       "本次入库没有执行,表格内的产品保持不变,可以重试.")
                            .arg(outcome.error),
                        error, MsgIcon::Stop);
      return;
  }
}

// --- scanning ------------------------------------------------------------------

void StockInPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Called each time the page is shown, and the scan field then takes the focus.
  RecheckUnknownCode();
  TakeScanFocus();
}

ScanController::ScanPlace StockInPage::WhereToScan() {
  Workspace& ws = ctx_.workspace;
  if (const QString refusal = ws.ReceiptRefusal(); !refusal.isEmpty()) return NoScan(refusal);
  // The super administrator picks the storeroom once for a run of scans.
  QString place = ws.Me().storeroom;
  if (ws.MyRights().seesEveryStoreroom) {
    // Chosen once and reused for later scans; a cancelled pick leaves it empty, so the next scan
    // asks again and this one is refused.
    if (scanPlace_.isEmpty()) scanPlace_ = ChooseStoreroom(ws, ctx_.window);
    place = scanPlace_;
  }
  if (place.isEmpty()) return NoScan(kNoStoreroomText);
  return ScanIn(place);
}

ScanReply StockInPage::UnknownCode(const QString& code, const QString& place) {
  // The scan is refused at once; the follow-up action asks whether to declare the product new.
  ScanReply reply = ScanReply::Refused(UnknownCodeText(code));
  reply.then = [this, code, place] {
    if (dialogs().Message(Owner(), UnknownCodeText(code) + QStringLiteral("\n是否作为新产品添加?"),
                          QStringLiteral("提示"), MsgIcon::Question, MsgButtons::YesNo) != MsgAnswer::Yes)
      return;
    // The new-product flow, with the code as the number until the operator changes it.
    ClearFields();
    lookupPlace_ = place;
    UnlockNewProduct();
    number_->setText(code);
    pendingCode_ = code;
    name_->setFocus();
  };
  return reply;
}

ScanReply StockInPage::KnownCode(const QString&, const ScannedProduct& found, const QString& place) {
  // The line of this product in this storeroom, if listed: a scan adds 1 to it.
  int at = -1;
  // If several lines match, the last one is the one used.
  for (size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i].num == found.num && lines_[i].name == found.name && lines_[i].place == place) at = int(i);
  // A scan is one piece, and a product without stock is treated as new.
  ReceiptDraft draft{found.num,           found.name,      found.brand, found.model,   found.unitOfMeasure,
                     QStringLiteral("1"), found.stockText, place,       !found.stocked};
  std::vector<ReceiptLine> others = lines_;
  // An already-listed line is raised by one (4 becomes "5") and is left out of the duplicate check
  // so it does not clash with itself.
  if (at >= 0) {
    draft.quantity = QString::number(lines_[size_t(at)].quantity + 1);
    others.erase(others.begin() + at);
  }
  // The checks of "确定", as when typed.
  const DraftCheck check = CheckReceiptDraft(draft, others);
  switch (check.refusal) {
    case DraftRefusal::None:
      break;
    case DraftRefusal::BadQuantity:
      return ScanReply::Refused(kBadQuantityText);
    case DraftRefusal::AlreadyListed:
      return ScanReply::Refused(QStringLiteral("表格内已有相同产品!"));
    case DraftRefusal::NoStoreroom:
      return ScanReply::Refused(kNoStoreroomText);
    case DraftRefusal::BadStockFigure:
      return ScanReply::Refused(ProductIn(found.name, found.num, place) +
                                QStringLiteral("的库存数量\"%1\"不是有效的整数,不能入库.").arg(Trim(found.stockText)));
  }
  // A listed line is updated in place; otherwise the product is appended with an empty code.
  if (at >= 0) {
    lines_[size_t(at)].quantity = check.line.quantity;
    inList_->SetCell(at, kColQuantity, draft.quantity);
  } else {
    AppendLine(check.line, draft.quantity, QString());
    at = int(lines_.size()) - 1;
  }
  // Records which line the scan touched, for typed quantities and removals later.
  Scanned(at);
  return PiecesReply(found.name, lines_[size_t(at)].quantity);
}

ScanReply StockInPage::TypedForLine(int at, const QString& typed) {
  const ReceiptLine& line = lines_[size_t(at)];
  // The draft is rebuilt from the stored line, with only the quantity replaced by the typed text.
  const ReceiptDraft draft{line.num,
                           line.name,
                           line.brand,
                           line.model,
                           line.unitOfMeasure,
                           typed,
                           line.stockBefore ? QString::number(*line.stockBefore) : QString(),
                           line.place,
                           line.newProduct};
  std::vector<ReceiptLine> others = lines_;
  others.erase(others.begin() + at);
  const DraftCheck check = CheckReceiptDraft(draft, others);
  if (check.refusal == DraftRefusal::BadQuantity) return ScanReply::Refused(kBadQuantityText);
  // Any other refusal is reported as a duplicate line.
  if (check.refusal != DraftRefusal::None) return ScanReply::Refused(QStringLiteral("表格内已有相同产品!"));
  lines_[size_t(at)].quantity = check.line.quantity;
  // The list shows the trimmed typed text, while lines_ keeps the checked quantity.
  inList_->SetCell(at, kColQuantity, Trim(typed));
  return PiecesReply(line.name, check.line.quantity);
}

}  // namespace jxc
