#pragma once
// Page "商品明细账" of MainWindow: the stock card of one product in one
// storeroom (the super administrator: any or all) over a date range: the
// opening balance, every receipt and issue with its document and the running
// balance, and the closing balance, which is checked against the stock row
// when the range reaches today.
#include <QWidget>
#include <memory>
#include <optional>

#include "ledger/reports/reports.h"
#include "ui/common/main_context.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStringListModel;

namespace jxc {

class DateRange;
class ResultList;
class Workspace;

class StockCardPage : public QWidget {
  Q_OBJECT
 public:
  // The background of the closing row when it differs from the stock.
  static const QColor kMismatchBackground;

  explicit StockCardPage(MainContext& context, QWidget* parent = nullptr);
  ~StockCardPage() override;

  // The products whose name contains the typed text, into the product box.
  void FindProducts();
  // "查询": the card of the chosen product.
  void RunQuery();
  void Print();
  QStringList Suggestions() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void RefreshSuggestions();
  void TakeSuggestion();
  // Lists the card `query` reads over the dates `first` to `last` ("yyyy-MM-dd").
  void Load(const StockCardQuery& query, const QString& first, const QString& last);

  Workspace& workspace_;
  QWidget* window_;
  QLineEdit* name_ = nullptr;
  QListView* suggestions_ = nullptr;
  QStringListModel* suggestionModel_ = nullptr;
  QComboBox* product_ = nullptr;
  QComboBox* place_ = nullptr;
  std::unique_ptr<DateRange> range_;
  ResultList* list_ = nullptr;
  QLabel* status_ = nullptr;
  QPushButton* exportButton_ = nullptr;
  QPushButton* printButton_ = nullptr;
  QString heading_;  // product, storeroom and range of the card listed
  bool storeroomsLoaded_ = false;
  // The card listed, read again on showing the page once a booking of this
  // login changed the stock.
  struct Shown {
    StockCardQuery query;
    QString first, last;
  };
  std::optional<Shown> shown_;
  int seenBookings_ = 0;
};

}  // namespace jxc
