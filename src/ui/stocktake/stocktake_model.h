#pragma once
// The grid of a count: one row per line, the counted quantity editable, the
// difference and the totals kept up to date line by line. An edit changes one
// row and adjusts the totals by what that row gave before and gives now, so a
// count of thousands of lines costs the same per keystroke as one of ten.
#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QStringList>
#include <vector>

#include "ledger/stocktake/stocktake.h"

namespace jxc {

class StocktakeModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column { kNum, kName, kModel, kUnit, kBook, kCounted, kDifference, kColumnCount };
  // The background of a counted cell that holds no whole number >= 0.
  static const QColor kInvalidBackground;
  static QString InvalidCountText();

  struct Totals {
    int lines = 0;
    int counted = 0;                   // lines with a valid count
    int differing = 0;                 // counted lines whose count differs from the book
    int invalid = 0;                   // lines whose typed count is no whole number >= 0
    qint64 surplus = 0, shortage = 0;  // sums of the differences above and below the book (shortage positive)
    bool operator==(const Totals&) const = default;
  };

  explicit StocktakeModel(QObject* parent = nullptr);

  // One reset for the whole count; nothing is marked changed.
  void Load(std::vector<StocktakeLine> lines);
  void SetEditable(bool editable);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // The counted cell takes the text as typed: blank clears the count, a whole
  // number >= 0 (full-width digits too) counts, anything else is marked.
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  const Totals& totals() const { return totals_; }
  const StocktakeLine& Line(int row) const { return rows_[size_t(row)].line; }
  bool IsInvalid(int row) const { return rows_[size_t(row)].invalid; }
  // The row of product `num`; -1 when the count does not hold it.
  int RowOf(const QString& num) const { return rowOf_.value(num, -1); }
  // The valid counts (and cleared ones) typed since the last call, to be
  // saved; an invalid entry waits until it is corrected.
  std::vector<StocktakeCount> TakeChanges();
  // Marks them changed again (their saving failed).
  void Restore(const std::vector<StocktakeCount>& changes);
  bool HasChanges() const { return !changed_.empty(); }
  // The rows with an invalid entry and those not counted, in line order.
  std::vector<int> InvalidRows() const;
  std::vector<int> UncountedRows() const;

 Q_SIGNALS:
  void TotalsChanged();

 private:
  struct Row {
    StocktakeLine line;
    QString entry;  // the text as typed (an invalid one is kept to be corrected)
    bool invalid = false;
    bool changed = false;
  };
  void Account(const Row& row, int sign);
  void MarkChanged(int row);

  std::vector<Row> rows_;
  QHash<QString, int> rowOf_;  // num → row, so a scan finds its line at once in thousands
  std::vector<int> changed_;   // rows, each once (Row::changed)
  Totals totals_;
  bool editable_ = true;
};

}  // namespace jxc
