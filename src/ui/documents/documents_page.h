#pragma once
// Page "单据查询" of MainWindow: the documents of the bookings by date range,
// kind, project, operator and number, with their lines, the reprint of a
// stock-out's issue sheet, the reversal (冲销) and the return (退库), and for
// a transfer in transit its 签收 by the target and 退回 by the sender. The
// domain decides; the page asks, confirms and shows what it answers.
#include <QList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "ledger/documents/documents.h"
#include "ledger/transfer/transfers.h"
#include "ui/common/main_context.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace jxc {

class DateRange;
class ResultList;
class Workspace;

class DocumentsPage : public QWidget {
  Q_OBJECT
 public:
  explicit DocumentsPage(MainContext& context, QWidget* parent = nullptr);
  ~DocumentsPage() override;

  // "查询": the storeroom rule, the filters, the list.
  void RunQuery();
  // Enter in the number field (a scanned issue sheet): the documents whose
  // number contains the text are listed, whatever the other filters say, and
  // the one of exactly that number opens. An empty field searches as "查询".
  void OpenNumber();
  // "查看" or a double-click: the lines of the document in `row`.
  void ShowLines(int row);
  // "重打": the sheet of the selected document again (stock-out, transfer,
  // return), with its number.
  void Reprint();
  // "冲销" and "退库" on the selected document.
  void Reverse();
  void Return();
  // "签收" and "退回" on the selected transfer.
  void Receive();
  void TakeBack();
  // Lists the transfers to the operator's storeroom (the super
  // administrator: to every storeroom) that are still in transit: where
  // "待签收" of 库存调拨 leads.
  void ShowIncomingInTransit();
  // Lists the document of exactly that number (every storeroom the operator
  // may read) and selects it: where "查看" beside a booking leads.
  void OpenDocument(const QString& number);

  ResultList* List() const { return list_; }
  // The documents listed, in list order.
  const QList<DocumentSummary>& Listed() const { return listed_; }

 Q_SIGNALS:
  // A reversal or a return was booked: the stock changed.
  void Booked();

 private:
  // The last search again, with the same filters and storeroom.
  void Refresh();
  void Show(const DocumentListing& listing);
  // Enables the actions the selected document allows.
  void UpdateActions();
  const DocumentSummary* Selected() const;
  // The selected document read in full; nullopt (the operator told) when it cannot be.
  std::optional<Document> ReadSelected();
  // 签收 or 退回 of the selected transfer through the dialog.
  void MoveTransit(bool receive);
  // Books through `book` with one stamp and shows the outcome; the list is read again.
  // `kindCode` names what it books in the status line.
  DocumentOutcome Book(const std::function<DocumentOutcome(const BookingStamp&)>& book, const QString& done,
                       const QString& kindCode);

  Workspace& workspace_;
  QWidget* window_;  // parent of the message boxes
  std::unique_ptr<DateRange> range_;
  QCheckBox* byDate_ = nullptr;
  QComboBox* kind_ = nullptr;
  QComboBox* direction_ = nullptr;
  QLineEdit* project_ = nullptr;
  QLineEdit* account_ = nullptr;
  QLineEdit* number_ = nullptr;
  QPushButton* view_ = nullptr;
  QPushButton* reprint_ = nullptr;
  QPushButton* reverse_ = nullptr;
  QPushButton* return_ = nullptr;
  QPushButton* receive_ = nullptr;
  QPushButton* takeBack_ = nullptr;
  QPushButton* export_ = nullptr;
  ResultList* list_ = nullptr;
  QLabel* count_ = nullptr;
  DocumentQuery lastQuery_;
  bool searched_ = false;
  // The listing keeps only transfers with something in transit (待签收).
  bool inTransitOnly_ = false;
  QList<DocumentSummary> listed_;
  // The selected transfer as last read, for 签收 / 退回.
  std::optional<TransferState> transfer_;
};

}  // namespace jxc
