/*
 * Keeps each count line as a row holding the line, the text as typed, and flags for whether that
 * text is invalid and whether the row waits to be saved. Load rebuilds the rows, the
 * product-number index and the totals in one model reset. setData parses an edit, and Account
 * takes the row's old share out of the totals before adding its new share back. MarkChanged queues
 * an edited row for TakeChanges, which hands the valid rows to the caller for saving; Restore
 * queues a batch again when its saving fails. TotalsChanged follows every load and every accepted
 * edit.
 */
#include "ui/stocktake/stocktake_model.h"

#include "ledger/posting/quantity.h"

namespace jxc {

const QColor StocktakeModel::kInvalidBackground = QColor(0xff, 0xb3, 0xb3);

QString StocktakeModel::InvalidCountText() { return QStringLiteral("实盘数量必须是不小于 0 的整数"); }

StocktakeModel::StocktakeModel(QObject* parent) : QAbstractTableModel(parent) {}

void StocktakeModel::Load(std::vector<StocktakeLine> lines) {
  beginResetModel();
  rows_.clear();
  rows_.reserve(lines.size());
  rowOf_.clear();
  rowOf_.reserve(qsizetype(lines.size()));
  changed_.clear();
  totals_ = Totals{};
  totals_.lines = int(lines.size());
  for (StocktakeLine& l : lines) {
    Row r;
    // A saved count is shown as its number, so retyping that same number later is treated as no
    // change.
    if (l.counted) r.entry = QString::number(*l.counted);
    r.line = std::move(l);
    // QHash::insert replaces an existing key, so when two lines share a product number, RowOf
    // answers with the later row.
    rowOf_.insert(r.line.num, int(rows_.size()));
    Account(r, 1);
    rows_.push_back(std::move(r));
  }
  endResetModel();
  emit TotalsChanged();
}

void StocktakeModel::SetEditable(bool editable) { editable_ = editable; }

int StocktakeModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int StocktakeModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QVariant StocktakeModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= int(rows_.size())) return {};
  const Row& r = rows_[size_t(index.row())];
  const int column = index.column();
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      switch (column) {
        case kNum:
          return r.line.num;
        case kName:
          return r.line.name;
        case kModel:
          return r.line.model;
        case kUnit:
          return r.line.unitOfMeasure;
        case kBook:
          return QString::number(r.line.book);
        case kCounted:
          return r.entry;
        case kDifference: {
          // Blank for an invalid or uncounted row. Otherwise a positive difference gets a plus
          // sign: 3 shows "+3", -2 shows "-2", 0 shows "0".
          if (r.invalid || !r.line.counted) return QString();
          const qint64 d = r.line.Difference();
          return d > 0 ? QStringLiteral("+%1").arg(d) : QString::number(d);
        }
        default:
          return {};
      }
    case Qt::TextAlignmentRole:
      // Every column from kBook on holds a number and is aligned right.
      return column >= kBook ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
      if (r.invalid && column == kCounted) return kInvalidBackground;
      return {};
    case Qt::ToolTipRole:
      if (r.invalid && column == kCounted) return InvalidCountText();
      return {};
    default:
      return {};
  }
}

QVariant StocktakeModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  // Rows are numbered from 1 in the vertical header.
  if (orientation == Qt::Vertical) return QString::number(section + 1);
  static const QStringList titles = {QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("型号"),
                                     QStringLiteral("单位"),     QStringLiteral("账面数量"), QStringLiteral("实盘数量"),
                                     QStringLiteral("差异")};
  // QStringList::value gives an empty title for a section outside the seven.
  return titles.value(section);
}

Qt::ItemFlags StocktakeModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  if (editable_ && index.column() == kCounted) f |= Qt::ItemIsEditable;
  return f;
}

bool StocktakeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid() || index.column() != kCounted || index.row() >= int(rows_.size()))
    return false;
  Row& r = rows_[size_t(index.row())];
  // Trimming makes " 5 " the same entry as "5".
  const QString text = value.toString().trimmed();
  const std::optional<qint64> before = r.line.counted;
  const bool wasInvalid = r.invalid;
  // An unchanged entry is accepted without emitting a signal, so the page's save timer is not
  // restarted.
  if (text == r.entry) return true;
  // The row's share is removed before the change and added back after it, so the totals change
  // only by this row's difference. For example, a Difference of -2 first takes 2 off shortage and
  // 1 off counted and differing. If the row becomes +3, it then adds 3 to surplus.
  Account(r, -1);
  r.entry = text;
  if (text.isEmpty()) {
    r.invalid = false;
    r.line.counted.reset();
  } else if (const std::optional<qint64> n = TypedQuantity(text)) {
    r.invalid = false;
    r.line.counted = n;
  } else {
    // The last valid count stays saved until this one is corrected.
    r.invalid = true;
  }
  Account(r, 1);
  // The row is queued only for a valid count that moved, or for one that was invalid before. For
  // example, 5, then "abc", then 5 again queues the row; "abc" alone queues nothing.
  if (!r.invalid && (r.line.counted != before || wasInvalid)) MarkChanged(index.row());
  // The difference column depends on the count, so both cells are refreshed.
  emit dataChanged(this->index(index.row(), kCounted), this->index(index.row(), kDifference));
  emit TotalsChanged();
  return true;
}

// An invalid row adds to the invalid total only. A valid row without a count adds nothing at all.
void StocktakeModel::Account(const Row& r, int sign) {
  if (r.invalid) {
    totals_.invalid += sign;
    return;
  }
  if (!r.line.counted) return;
  totals_.counted += sign;
  const qint64 d = r.line.Difference();
  if (d != 0) totals_.differing += sign;
  if (d > 0) totals_.surplus += sign * d;
  if (d < 0) totals_.shortage += sign * -d;
}

void StocktakeModel::MarkChanged(int row) {
  Row& r = rows_[size_t(row)];
  if (r.changed) return;
  r.changed = true;
  changed_.push_back(row);
}

// A queued row that became invalid stays queued, with its changed flag still set, and is handed
// out once corrected. A cleared count goes out with an empty value.
std::vector<StocktakeCount> StocktakeModel::TakeChanges() {
  std::vector<StocktakeCount> out;
  std::vector<int> waiting;
  for (const int row : changed_) {
    Row& r = rows_[size_t(row)];
    if (r.invalid) {
      waiting.push_back(row);
      continue;
    }
    r.changed = false;
    out.push_back({r.line.lineNo, r.line.counted});
  }
  changed_ = std::move(waiting);
  return out;
}

// Line numbers are taken as row plus one; any number outside the rows is skipped. A row already
// queued is not added twice.
void StocktakeModel::Restore(const std::vector<StocktakeCount>& changes) {
  for (const StocktakeCount& c : changes)
    if (c.lineNo >= 1 && c.lineNo <= int(rows_.size())) MarkChanged(c.lineNo - 1);
}

std::vector<int> StocktakeModel::InvalidRows() const {
  std::vector<int> out;
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].invalid) out.push_back(int(i));
  return out;
}

std::vector<int> StocktakeModel::UncountedRows() const {
  std::vector<int> out;
  for (size_t i = 0; i < rows_.size(); ++i)
    if (!rows_[i].invalid && !rows_[i].line.counted) out.push_back(int(i));
  return out;
}

}  // namespace jxc
