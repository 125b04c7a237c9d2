#include "ui/common/result_list.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "ui/common/column_fit.h"

namespace jxc {
namespace {

// A growable array of plain values in one malloc'ed block. It grows with
// realloc, which moves a large block's pages instead of copying them: a
// million-row listing never holds its cell references twice over, as a
// std::vector does while it copies them into a larger block.
template <typename T>
class GrowableArray {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  GrowableArray() = default;
  ~GrowableArray() { std::free(data_); }
  GrowableArray(const GrowableArray&) = delete;
  GrowableArray& operator=(const GrowableArray&) = delete;

  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }

  void reserve(size_t n) {
    if (n <= capacity_) return;
    T* grown = static_cast<T*>(std::realloc(static_cast<void*>(data_), n * sizeof(T)));
    if (!grown) throw std::bad_alloc();
    data_ = grown;
    capacity_ = n;
  }
  // New elements are value-initialised.
  void resize(size_t n) {
    reserve(n);
    for (size_t i = size_; i < n; ++i) new (data_ + i) T{};
    size_ = n;
  }
  void push_back(const T& value) {
    if (size_ == capacity_) reserve(std::max<size_t>(64, capacity_ * 2));
    new (data_ + size_) T(value);
    ++size_;
  }
  void erase(T* first, T* last) {
    std::memmove(static_cast<void*>(first), last, size_t(end() - last) * sizeof(T));
    size_ -= size_t(last - first);
  }
  void swap(GrowableArray& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }

 private:
  T* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace

// Texts of all cells live in large fixed blocks of UTF-16 code units; each cell
// is one 64-bit reference (block, position, length). A million rows of nine
// columns then cost a few allocations instead of nine million small strings,
// and the view asks only for the cells it paints.
class ResultListModel : public QAbstractTableModel {
 public:
  struct Column {
    QString title;
    int width = 0;
    Qt::Alignment alignment = Qt::AlignLeft;
  };

  explicit ResultListModel(QObject* parent) : QAbstractTableModel(parent) {}

  int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : rows_; }
  int columnCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
      QString text = Text(index.row(), index.column());
      if (role == Qt::ToolTipRole && text.isEmpty()) return {};
      return text;
    }
    if (role == Qt::TextAlignmentRole)
      return static_cast<int>(columns_[size_t(index.column())].alignment | Qt::AlignVCenter);
    if (role == Qt::BackgroundRole) {
      const QRgb rgb = Background(index.row());
      if (qAlpha(rgb) != 0) return QColor::fromRgba(rgb);
    }
    return {};
  }

  // --- row backgrounds (alpha 0: the view's own) ---
  QRgb Background(int row) const {
    return row >= 0 && size_t(row) < backgrounds_.size() ? backgrounds_[size_t(row)] : 0;
  }
  void SetBackground(int row, QRgb rgb) {
    if (row < 0 || row >= rows_) return;
    if (backgrounds_.size() < size_t(rows_)) backgrounds_.resize(size_t(rows_), 0);
    backgrounds_[size_t(row)] = rgb;
    emit dataChanged(index(row, 0), index(row, int(columns_.size()) - 1), {Qt::BackgroundRole});
  }

  void SetBackgrounds(const std::vector<int>& rows, QRgb rgb) {
    int first = rows_, last = -1;
    for (const int row : rows) {
      if (row < 0 || row >= rows_) continue;
      if (backgrounds_.size() < size_t(rows_)) backgrounds_.resize(size_t(rows_), 0);
      backgrounds_[size_t(row)] = rgb;
      first = std::min(first, row);
      last = std::max(last, row);
    }
    if (last >= 0 && !columns_.empty())
      emit dataChanged(index(first, 0), index(last, int(columns_.size()) - 1), {Qt::BackgroundRole});
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || section < 0 || section >= int(columns_.size())) return {};
    if (role == Qt::DisplayRole) return columns_[size_t(section)].title;
    if (role == Qt::TextAlignmentRole)
      return static_cast<int>((columns_[size_t(section)].alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    return {};
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return index.isValid() ? (Qt::ItemIsEnabled | Qt::ItemIsSelectable) : Qt::NoItemFlags;
  }

  // --- columns ---
  int AddColumn(const Column& c) {
    const int at = int(columns_.size());
    beginInsertColumns(QModelIndex(), at, at);
    if (rows_ > 0) {
      // Re-lay the cell references with one more (empty) cell per row.
      const size_t oldCols = columns_.size();
      GrowableArray<CellRef> wider;
      wider.resize(size_t(rows_) * (oldCols + 1));
      for (size_t r = 0; r < size_t(rows_); ++r)
        std::copy_n(cells_.begin() + std::ptrdiff_t(r * oldCols), oldCols,
                    wider.begin() + std::ptrdiff_t(r * (oldCols + 1)));
      cells_.swap(wider);
    }
    columns_.push_back(c);
    endInsertColumns();
    return at;
  }
  const std::vector<Column>& Columns() const { return columns_; }

  // --- rows ---
  int Rows() const { return rows_; }

  // Appends `count` rows taken from `source(i)`; one insertion notice for all.
  template <typename Source>
  void Append(int count, Source&& source, int serialColumn) {
    if (count <= 0 || columns_.empty()) {
      if (count > 0 && columns_.empty()) {
        // Rows without columns still count (nothing to store per row).
        beginInsertRows(QModelIndex(), rows_, rows_ + count - 1);
        rows_ += count;
        endInsertRows();
      }
      return;
    }
    const size_t cols = columns_.size();
    beginInsertRows(QModelIndex(), rows_, rows_ + count - 1);
    const size_t needed = cells_.size() + size_t(count) * cols;
    if (needed > cells_.capacity()) cells_.reserve(std::max(needed, cells_.capacity() * 2));
    for (int i = 0; i < count; ++i) {
      const QStringList& row = source(i);
      const size_t given = std::min<size_t>(cols, size_t(row.size()));
      for (size_t c = 0; c < cols; ++c) {
        if (int(c) == serialColumn) {
          cells_.push_back(StoreNumber(rows_ + 1));
        } else {
          cells_.push_back(c < given ? Store(row[qsizetype(c)]) : CellRef{});
        }
      }
      ++rows_;
    }
    endInsertRows();
  }

  // Stores one row beyond the counted ones; PublishPending makes them rows.
  void StagePending(const QString* cells, int count, int serialColumn) {
    const size_t cols = columns_.size();
    if (cols > 0) {
      const int number = rows_ + pending_ + 1;
      const size_t given = std::min<size_t>(cols, size_t(std::max(count, 0)));
      for (size_t c = 0; c < cols; ++c) {
        if (int(c) == serialColumn)
          cells_.push_back(StoreNumber(number));
        else
          cells_.push_back(c < given ? Store(cells[c]) : CellRef{});
      }
    }
    ++pending_;
  }
  void PublishPending() {
    if (pending_ == 0) return;
    beginInsertRows(QModelIndex(), rows_, rows_ + pending_ - 1);
    rows_ += pending_;
    pending_ = 0;
    endInsertRows();
  }

  QString Text(int row, int column) const {
    if (row < 0 || row >= rows_ || column < 0 || column >= int(columns_.size())) return QString();
    const CellRef ref = cells_[size_t(row) * columns_.size() + size_t(column)];
    if (ref.length == 0) return QString();
    return QString(reinterpret_cast<const QChar*>(Chars(ref)), qsizetype(ref.length));
  }

  bool Equals(int row, int column, const QString& text) const {
    const CellRef ref = cells_[size_t(row) * columns_.size() + size_t(column)];
    if (qsizetype(ref.length) != text.size()) return false;
    return ref.length == 0 || std::memcmp(Chars(ref), text.utf16(), size_t(ref.length) * sizeof(char16_t)) == 0;
  }

  void SetText(int row, int column, const QString& text) {
    if (row < 0 || row >= rows_ || column < 0 || column >= int(columns_.size())) return;
    Replace(row, column, text);
    const QModelIndex at = index(row, column);
    emit dataChanged(at, at, {Qt::DisplayRole});
    MaybeCompact();
  }

  // Writes 1 … n into `column` from `firstRow` on, with one change notice.
  void Number(int firstRow, int column) {
    if (column < 0 || column >= int(columns_.size()) || firstRow >= rows_) return;
    firstRow = std::max(0, firstRow);
    for (int r = firstRow; r < rows_; ++r) {
      const QString n = QString::number(r + 1);
      if (!Equals(r, column, n)) Replace(r, column, n);
    }
    emit dataChanged(index(firstRow, column), index(rows_ - 1, column), {Qt::DisplayRole});
    MaybeCompact();
  }

  void RemoveRow(int row) {
    if (row < 0 || row >= rows_) return;
    const size_t cols = columns_.size();
    beginRemoveRows(QModelIndex(), row, row);
    if (cols > 0) {
      const auto first = cells_.begin() + std::ptrdiff_t(size_t(row) * cols);
      for (auto it = first; it != first + std::ptrdiff_t(cols); ++it) Forget(*it);
      cells_.erase(first, first + std::ptrdiff_t(cols));
    }
    if (size_t(row) < backgrounds_.size()) backgrounds_.erase(backgrounds_.begin() + row);
    --rows_;
    endRemoveRows();
    MaybeCompact();
  }

  void RemoveAll() {
    if (rows_ == 0) return;
    beginResetModel();
    rows_ = 0;
    GrowableArray<CellRef>().swap(cells_);
    std::vector<QRgb>().swap(backgrounds_);
    blocks_.clear();
    used_ = kBlockChars;
    garbage_ = 0;
    live_ = 0;
    endResetModel();
  }

 private:
  // 24-bit length (cells are cut at 16 777 215 characters), 24-bit block
  // number, 16-bit position inside an ordinary block.
  struct CellRef {
    quint64 length : 24 = 0;
    quint64 block : 24 = 0;
    quint64 pos : 16 = 0;
  };
  static_assert(sizeof(CellRef) == 8);
  static constexpr size_t kBlockChars = 65536;
  static constexpr size_t kMaxCellChars = (size_t(1) << 24) - 1;

  struct Block {
    std::unique_ptr<char16_t[]> chars;
  };

  void Forget(CellRef ref) {
    garbage_ += ref.length;
    live_ -= ref.length;
  }

  void Replace(int row, int column, const QString& text) {
    CellRef& ref = cells_[size_t(row) * columns_.size() + size_t(column)];
    Forget(ref);
    ref = Store(text);
  }

  const char16_t* Chars(CellRef ref) const { return blocks_[size_t(ref.block)].chars.get() + ref.pos; }

  // A line number's decimal text, without a string of its own.
  CellRef StoreNumber(int number) {
    char16_t digits[12];
    char16_t* end = digits + std::size(digits);
    char16_t* begin = end;
    unsigned n = unsigned(std::max(number, 0));
    do *--begin = char16_t(u'0' + n % 10);
    while ((n /= 10) > 0);
    return Store(begin, size_t(end - begin));
  }

  CellRef Store(const QString& text) {
    return Store(reinterpret_cast<const char16_t*>(text.constData()), size_t(text.size()));
  }

  CellRef Store(const char16_t* text, size_t size) {
    CellRef ref;
    const size_t n = std::min<size_t>(size, kMaxCellChars);
    if (n == 0) return ref;
    live_ += n;
    if (n > kBlockChars) {
      // A long text gets a block of its own.
      Block b{std::make_unique<char16_t[]>(n)};
      std::memcpy(b.chars.get(), text, n * sizeof(char16_t));
      blocks_.push_back(std::move(b));
      ref.block = blocks_.size() - 1;
      ref.pos = 0;
      ref.length = n;
      // openBlock_ and used_ still describe the block being filled.
      return ref;
    }
    if (blocks_.empty() || used_ + n > kBlockChars) {
      blocks_.push_back(Block{std::make_unique_for_overwrite<char16_t[]>(kBlockChars)});
      openBlock_ = blocks_.size() - 1;
      used_ = 0;
    }
    std::memcpy(blocks_[openBlock_].chars.get() + used_, text, n * sizeof(char16_t));
    ref.block = openBlock_;
    ref.pos = used_;
    ref.length = n;
    used_ += n;
    return ref;
  }

  // Rewrites, deletions and renumbering leave dead texts behind; once they
  // outweigh the live ones the live texts are copied into fresh blocks.
  void MaybeCompact() {
    if (garbage_ < (size_t(1) << 20) || garbage_ < live_) return;
    std::vector<Block> old;
    old.swap(blocks_);
    used_ = kBlockChars;
    openBlock_ = 0;
    garbage_ = 0;
    live_ = 0;
    for (CellRef& c : cells_) {
      if (c.length == 0) continue;
      const char16_t* src = old[size_t(c.block)].chars.get() + c.pos;
      c = Store(src, size_t(c.length));
    }
  }

  std::vector<Column> columns_;
  GrowableArray<CellRef> cells_;  // row-major, rows_ × columns
  std::vector<Block> blocks_;
  size_t openBlock_ = 0;
  size_t used_ = kBlockChars;  // characters used in the open block
  size_t garbage_ = 0;         // characters no cell refers to any more
  size_t live_ = 0;            // characters the cells refer to
  int rows_ = 0;
  std::vector<QRgb> backgrounds_;  // only as long as the last coloured row
  int pending_ = 0;                // rows stored but not yet announced (AppendStreamed)
};

ResultList::ResultList(QWidget* parent) : QTableView(parent), model_(new ResultListModel(this)) {
  setModel(model_);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setWordWrap(false);
  setTextElideMode(Qt::ElideRight);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setContextMenuPolicy(Qt::DefaultContextMenu);
  // Report mode: no row header; every row the same height so that a huge list
  // scrolls without measuring rows.
  verticalHeader()->setVisible(false);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setStretchLastSection(false);
  fit_ = new ColumnFit(this, [this](int column) { return ColumnWidth(column); });
}

ResultList::~ResultList() = default;

int ResultList::AddColumn(const QString& title, int width, Qt::Alignment alignment) {
  const int column = model_->AddColumn({title, std::max(0, width), alignment});
  if (width <= 0) {
    setColumnHidden(column, true);
  } else {
    setColumnWidth(column, width);
  }
  fit_->Schedule();
  return column;
}

int ResultList::ColumnCount() const { return int(model_->Columns().size()); }

QString ResultList::ColumnTitle(int column) const {
  if (column < 0 || column >= ColumnCount()) return QString();
  return model_->Columns()[size_t(column)].title;
}

int ResultList::ColumnWidth(int column) const {
  if (column < 0 || column >= ColumnCount()) return 0;
  return model_->Columns()[size_t(column)].width;
}

Qt::Alignment ResultList::ColumnAlignment(int column) const {
  if (column < 0 || column >= ColumnCount()) return Qt::AlignLeft;
  return model_->Columns()[size_t(column)].alignment;
}

int ResultList::AppendRow(const QStringList& cells) {
  model_->Append(
      1, [&](int) -> const QStringList& { return cells; }, serialColumn_);
  return model_->Rows() - 1;
}

void ResultList::AppendStreamed(const std::function<void(const RowSink&)>& fill) {
  // The view learns of the rows only once they are all stored.
  const RowSink sink = [this](const QString* cells, int count) { model_->StagePending(cells, count, serialColumn_); };
  fill(sink);
  model_->PublishPending();
}

void ResultList::AppendRows(QList<QStringList> rows) {
  model_->Append(
      int(rows.size()), [&](int i) -> const QStringList& { return rows[i]; }, serialColumn_);
}

int ResultList::RowCount() const { return model_->Rows(); }

QString ResultList::Cell(int row, int column) const { return model_->Text(row, column); }

void ResultList::SetCell(int row, int column, const QString& text) { model_->SetText(row, column, text); }

QStringList ResultList::Row(int row) const {
  QStringList out;
  if (row < 0 || row >= RowCount()) return out;
  for (int c = 0; c < ColumnCount(); ++c) out << model_->Text(row, c);
  return out;
}

int ResultList::SelectedRow() const {
  const QItemSelectionModel* sel = selectionModel();
  if (!sel) return -1;
  const QModelIndexList rows = sel->selectedRows();
  if (!rows.isEmpty()) return rows.first().row();
  // A row counts as selected as long as one of its cells is.
  const QModelIndexList cells = sel->selectedIndexes();
  return cells.isEmpty() ? -1 : cells.first().row();
}

void ResultList::SelectRow(int row) {
  if (row < 0 || row >= RowCount()) {
    clearSelection();
    return;
  }
  selectRow(row);
}

void ResultList::DeleteRow(int row) {
  if (row < 0 || row >= RowCount()) return;
  const bool wasSelected = SelectedRow() == row;
  model_->RemoveRow(row);
  // The view would move the selection to the next row; as in a list view,
  // deleting the selected row leaves none selected.
  if (wasSelected) clearSelection();
  // Only the rows after the deleted one change their number.
  if (serialColumn_ >= 0) model_->Number(row, serialColumn_);
}

void ResultList::DeleteAllRows() { model_->RemoveAll(); }

int ResultList::FindRow(int column, const QString& text, int from) const {
  if (column < 0 || column >= ColumnCount()) return -1;
  for (int r = std::max(0, from); r < RowCount(); ++r)
    if (model_->Equals(r, column, text)) return r;
  return -1;
}

void ResultList::SetRowBackground(int row, const QColor& color) {
  model_->SetBackground(row, color.isValid() ? color.rgba() : 0);
}

void ResultList::SetRowBackgrounds(const std::vector<int>& rows, const QColor& color) {
  model_->SetBackgrounds(rows, color.isValid() ? color.rgba() : 0);
}

QColor ResultList::RowBackground(int row) const {
  const QRgb rgb = model_->Background(row);
  return qAlpha(rgb) != 0 ? QColor::fromRgba(rgb) : QColor();
}

void ResultList::SetSerialColumn(int column) { serialColumn_ = column < 0 ? -1 : column; }

int ResultList::SerialColumn() const { return serialColumn_; }

void ResultList::Renumber() {
  if (serialColumn_ >= 0) model_->Number(0, serialColumn_);
}

void ResultList::mouseDoubleClickEvent(QMouseEvent* event) {
  QTableView::mouseDoubleClickEvent(event);
  if (event->button() != Qt::LeftButton) return;
  const QModelIndex at = indexAt(event->position().toPoint());
  emit RowDoubleClicked(at.isValid() ? at.row() : -1);
}

void ResultList::contextMenuEvent(QContextMenuEvent* event) {
  const QModelIndex at = indexAt(event->pos());
  // As in a report-style list view, the row under the pointer becomes the
  // selected one; a click away from every row selects nothing, so that a menu
  // entry acting on "the selected row" never hits a row nobody pointed at.
  if (at.isValid())
    selectRow(at.row());
  else
    clearSelection();
  emit ContextMenuWanted(at.isValid() ? at.row() : -1, event->globalPos());
  event->accept();
}

}  // namespace jxc
