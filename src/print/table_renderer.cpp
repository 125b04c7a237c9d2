#include "print/table_renderer.h"

#include "print/barcode.h"

#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QMarginsF>
#include <QMutex>
#include <QMutexLocker>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSet>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace jxc {

namespace {

// Distance between text lines in a cell, as a multiple of the font height.
constexpr double kLinePitch = 1.15;
// Where the baseline sits in a line's em box (the ideographic em box: 0.88 up, 0.12 down).
constexpr double kBaselineInEm = 0.88;
// Horizontal and vertical padding of text inside its cell (tenths of a millimetre).
constexpr double kPadX = 6;
constexpr double kPadY = 3;
// Border line width (tenths of a millimetre).
constexpr double kLineWidth = 1.5;
// Page number font height and the band it takes (tenths of a millimetre).
constexpr int kPageNumberHeight = 35;
constexpr int kPageNumberBand = 60;
// Text too long for a whole page is set smaller, down to this share of its size.
constexpr double kMinShrink = 0.7;

bool IsSerifFace(const QString& face) {
  static const QStringList serif{QStringLiteral("宋"),       QStringLiteral("仿宋"),  QStringLiteral("楷"),
                                 QStringLiteral("隶"),       QStringLiteral("明"),    QStringLiteral("simsun"),
                                 QStringLiteral("fangsong"), QStringLiteral("kaiti"), QStringLiteral("lisu"),
                                 QStringLiteral("serif"),    QStringLiteral("song"),  QStringLiteral("ming")};
  const QString f = face.toLower();
  if (f.contains(QStringLiteral("sans"))) return false;
  for (const QString& s : serif) {
    if (f.contains(s)) return true;
  }
  return false;
}

QString WindowsAlias(const QString& face) {
  static const QHash<QString, QString> aliases{
      {QStringLiteral("宋体"), QStringLiteral("SimSun")},
      {QStringLiteral("新宋体"), QStringLiteral("NSimSun")},
      {QStringLiteral("黑体"), QStringLiteral("SimHei")},
      {QStringLiteral("幼圆"), QStringLiteral("YouYuan")},
      {QStringLiteral("楷体"), QStringLiteral("KaiTi")},
      {QStringLiteral("楷体_GB2312"), QStringLiteral("KaiTi_GB2312")},
      {QStringLiteral("仿宋"), QStringLiteral("FangSong")},
      {QStringLiteral("仿宋_GB2312"), QStringLiteral("FangSong_GB2312")},
      {QStringLiteral("隶书"), QStringLiteral("LiSu")},
      {QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei")},
  };
  return aliases.value(face.trimmed());
}

// Chinese Windows faces whose blank, Latin letters and digits are exactly
// half an em wide. Print requests line texts up with blanks in these faces
// (the signature line of a footer), so a stand-in must keep those advances.
bool IsHalfWidthFace(const QString& face) {
  static const QStringList faces{QStringLiteral("宋体"),     QStringLiteral("新宋体"), QStringLiteral("仿宋"),
                                 QStringLiteral("楷体"),     QStringLiteral("黑体"),   QStringLiteral("幼圆"),
                                 QStringLiteral("隶书"),     QStringLiteral("simsun"), QStringLiteral("nsimsun"),
                                 QStringLiteral("fangsong"), QStringLiteral("kaiti"),  QStringLiteral("simhei"),
                                 QStringLiteral("youyuan"),  QStringLiteral("lisu")};
  const QString f = face.trimmed().toLower();
  for (const QString& name : faces) {
    // 宋体-方正超大字符集, 仿宋_GB2312, 楷体_GB2312 and the like are variants of the same faces.
    if (f == name || f.startsWith(name + QChar(u'-')) || f.startsWith(name + QChar(u'_'))) {
      return true;
    }
  }
  return false;
}

QStringList ComputeFamilies(const QString& face) {
  const QStringList all = QFontDatabase::families();
  QHash<QString, QString> installed;  // lower-case -> real name
  for (const QString& f : all) installed.insert(f.toLower(), f);

  static const QStringList serif{QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"),
                                 QStringLiteral("Source Han Serif SC"), QStringLiteral("AR PL UMing CN")};
  static const QStringList sans{QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Source Han Sans SC"),
                                QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Microsoft YaHei"),
                                QStringLiteral("SimHei")};
  // Latin letters and digits from a Latin family when the face itself is missing:
  // the CJK families substitute digit glyphs in Latin runs, which leaves them
  // out of the text a PDF reader extracts.
  static const QStringList latinSerif{QStringLiteral("DejaVu Serif"), QStringLiteral("Liberation Serif"),
                                      QStringLiteral("Times New Roman")};
  static const QStringList latinSans{QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"),
                                     QStringLiteral("Arial")};
  const bool serifFace = IsSerifFace(face);
  QStringList out;
  auto take = [&](const QStringList& names, int limit) {
    for (const QString& c : names) {
      if (limit == 0) return;
      const QString real = installed.value(c.toLower());
      if (!c.isEmpty() && !real.isEmpty() && !out.contains(real)) {
        out << real;
        --limit;
      }
    }
  };
  take({face.trimmed(), WindowsAlias(face)}, -1);
  if (out.isEmpty() && IsHalfWidthFace(face)) take({QStringLiteral("Noto Sans Mono CJK SC")}, 1);
  if (out.isEmpty()) take(serifFace ? latinSerif : latinSans, 1);
  take(serifFace ? serif : sans, -1);
  take(serifFace ? sans : serif, -1);
  // Any family that writes Simplified Chinese, as the last resort.
  const QStringList chinese = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
  if (!chinese.isEmpty() && !out.contains(chinese.first())) out << chinese.first();
  if (out.isEmpty()) out << face;
  return out;
}

QString LineBreaksToSeparators(QString text) {
  text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
  text.replace(QChar(u'\n'), QChar::LineSeparator);
  text.replace(QChar(u'\r'), QChar::LineSeparator);
  return text;
}

// Paints one table onto one device. Every text is measured before the pages
// are cut: a text wider than its cell wraps and its row grows to hold the
// lines, so that nothing is clipped and pagination sees the real heights.
class Painter {
 public:
  Painter(const ReportTable& table, QPagedPaintDevice& device, DrawnText* drawn)
      : t_(table), dev_(device), drawn_(drawn) {}

  int Run() {
    QPainter p;
    if (!p.begin(&dev_)) return 0;
    p_ = &p;
    const PrintSettings settings = t_.GetPrintSettings();
    ux_ = dev_.logicalDpiX() / 254.0;
    uy_ = dev_.logicalDpiY() / 254.0;
    const double pageW = dev_.width();
    const double pageH = dev_.height();
    scale_ = (settings.zoom > 0 ? settings.zoom : 100) / 100.0;
    // A table wider than the paper is shrunk to the paper's width rather than cut off.
    const double tableW = t_.TotalWidth() * ux_ * scale_;
    if (tableW > pageW && tableW > 0) scale_ *= pageW / tableW;

    const int pnPos = settings.pageNumberPosition;
    const bool numbers = pnPos >= kPageNumberTopLeft && pnPos <= kPageNumberBottomRight;
    const double band = numbers ? kPageNumberBand * uy_ : 0;
    const double top = (numbers && pnPos <= kPageNumberTopRight) ? band : 0;

    const int rows = t_.RowCount();
    const int cols = t_.ColumnCount();
    colX_.assign(cols + 1, 0.0);
    for (int c = 1; c <= cols; ++c) colX_[c] = colX_[c - 1] + t_.ColumnWidth(c) * ux_ * scale_;
    mergesByRow_.assign(rows + 1, {});
    const QList<CellRange>& merges = t_.MergedRanges();
    for (int i = 0; i < merges.size(); ++i) {
      for (int r = merges[i].row; r <= merges[i].LastRow() && r <= rows; ++r) {
        mergesByRow_[r].push_back(i);
      }
    }
    rowTop_.assign(rows + 2, -1.0);
    height_.assign(rows + 1, 0.0);

    // Head rows may take at most half the page; the body rows what is left.
    const int head = std::min(t_.HeadRows(), rows);
    const double printable = pageH - band;
    head_ = head;
    headLimit_ = printable / 2;
    double headH = 0;
    for (int r = 1; r <= head; ++r) headH += MeasureRow(r);
    const double bodyH = std::max(1.0, printable - headH);
    bodyLimit_ = bodyH;
    for (int r = head + 1; r <= rows; ++r) MeasureRow(r);
    GrowMergedRows();
    const QList<PageSpan> pages = Paginate(t_, height_, bodyH);

    lines_.reserve(static_cast<size_t>(cols) * 64);
    for (int n = 0; n < pages.size(); ++n) {
      if (n > 0 && !dev_.newPage()) break;
      std::vector<int>& shown = shown_;
      shown.clear();
      for (int r = 1; r <= head; ++r) shown.push_back(r);
      for (int r = pages[n].firstRow; r <= pages[n].lastRow; ++r) shown.push_back(r);
      PaintRows(shown, top);
      if (numbers) PaintPageNumber(n + 1, static_cast<int>(pages.size()), pnPos, pageW, pageH);
      if (!t_.PageBarcode().isEmpty()) PaintPageBarcode(pageW);
    }
    p.end();
    return static_cast<int>(pages.size());
  }

 private:
  // A cell text ready to paint: a single line drawn as it is, or a laid-out block.
  struct Measured {
    int font = -1;  // index into fonts_; -1: nothing to paint
    double em = 0;
    double advance = 0;  // single line: its width
    int lines = 0;
    std::shared_ptr<QTextLayout> layout;  // null for a single line
  };

  // The text of the range starting at (r, c) measured for its box. Painting
  // measures again rather than keeping every cell's measure: the widths and
  // layouts are cached, and a table-sized store costs more than the lookups.
  Measured MeasureCell(int r, int c, const CellRange* m) {
    const QString text = t_.CellText(r, c);
    if (text.isEmpty()) return Measured{};
    const int last = m ? m->LastColumn() : c;
    const double width = std::max(1.0, colX_[last] - colX_[c - 1] - 2 * PadX());
    return Measure(text, t_.Format(r, c), width, r <= head_ ? headLimit_ : bodyLimit_, scale_);
  }

  const CellRange* MergeAt(int r, int c) const {
    for (int i : mergesByRow_[r]) {
      const CellRange& m = t_.MergedRanges()[i];
      if (m.Contains(r, c)) return &m;
    }
    return nullptr;
  }

  double PadX() const { return kPadX * ux_ * scale_; }
  double PadY() const { return kPadY * uy_ * scale_; }

  // Measures the texts starting in row r and returns the row's height: its own
  // height, or more when a text of a one-row cell needs more (at most a page).
  double MeasureRow(int r) {
    double h = t_.RowHeight(r) * uy_ * scale_;
    const double limit = r <= head_ ? headLimit_ : bodyLimit_;
    for (int c = 1; c <= t_.ColumnCount(); ++c) {
      const CellRange* m = MergeAt(r, c);
      if (m && (m->row != r || m->column != c)) continue;
      if (m && m->rows > 1) continue;
      const Measured cell = MeasureCell(r, c, m);
      if (cell.font >= 0) h = std::max(h, std::min(limit, Needed(cell)));
    }
    height_[r] = h;
    return h;
  }

  double Needed(const Measured& m) const { return m.lines * m.em * kLinePitch + 2 * PadY(); }

  // A text of a range over several rows that needs more than the rows give
  // lengthens the range's last row.
  void GrowMergedRows() {
    for (const CellRange& m : t_.MergedRanges()) {
      if (m.rows < 2 || m.row > t_.RowCount()) continue;
      const int last = std::min(m.LastRow(), t_.RowCount());
      double have = 0;
      for (int r = m.row; r <= last; ++r) have += height_[r];
      const Measured cell = MeasureCell(m.row, m.column, &m);
      const double need = cell.font >= 0 ? Needed(cell) : 0;
      if (need > have) height_[last] += need - have;
    }
  }

  int FontFor(const CellFormat& f, double emPx) {
    const QString& face = f.fontName.isEmpty() ? t_.DefaultFormat().fontName : f.fontName;
    const int px = std::max(1, static_cast<int>(std::lround(emPx)));
    // Neighbouring cells mostly share their font.
    if (lastFont_ >= 0 && px == lastPx_ && f.fontStyle == lastStyle_ && face == lastFace_) {
      return lastFont_;
    }
    lastFace_ = face;
    lastPx_ = px;
    lastStyle_ = f.fontStyle;
    QString key = face;
    key += QChar(u'|');
    key += QString::number(px);
    key += QChar(u'|');
    key += QString::number(f.fontStyle);
    auto it = fontIndex_.constFind(key);
    if (it != fontIndex_.constEnd()) return lastFont_ = *it;
    QFont font;
    font.setFamilies(FontFamiliesFor(face));
    font.setPixelSize(px);
    font.setBold(f.fontStyle & kFontBold);
    font.setItalic(f.fontStyle & kFontItalic);
    font.setUnderline(f.fontStyle & kFontUnderline);
    font.setStrikeOut(f.fontStyle & kFontStrikeOut);
    font.setHintingPreference(QFont::PreferNoHinting);
    fonts_.push_back(font);
    if (drawn_) drawn_->AddFont(font);
    metrics_.emplace_back(font, &dev_);
    advances_.emplace_back();
    const int index = static_cast<int>(fonts_.size()) - 1;
    fontIndex_.insert(key, index);
    return lastFont_ = index;
  }

  // The width of a one-line text. Sheets repeat most of their texts (units,
  // brands, projects), so the shaping is done once per text and font.
  double Advance(int font, const QString& text) {
    QHash<QString, double>& known = advances_[font];
    if (auto it = known.constFind(text); it != known.constEnd()) return *it;
    const double advance = metrics_[font].horizontalAdvance(text);
    known.insert(text, advance);
    return advance;
  }

  // Lays the text out in lines of `width`, each line in a slot of
  // kLinePitch × em with its em box centred in the slot. Equal texts of equal
  // font and width share one layout.
  std::shared_ptr<QTextLayout> LayOut(const QString& text, int font, double em, double width,
                                      Qt::Alignment horizontal) {
    QString key = text;
    key += QChar(u'\x1f');
    key += QString::number(font);
    key += QChar(u'|');
    key += QString::number(width, 'f', 2);
    key += QChar(u'|');
    key += QString::number(static_cast<int>(horizontal));
    if (auto it = layouts_.constFind(key); it != layouts_.constEnd()) return *it;
    auto layout = std::make_shared<QTextLayout>(LineBreaksToSeparators(text), fonts_[font], &dev_);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(horizontal);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    const double pitch = em * kLinePitch;
    for (int n = 0;; ++n) {
      QTextLine line = layout->createLine();
      if (!line.isValid()) break;
      line.setLineWidth(width);
      const double baseline = n * pitch + (pitch - em) / 2 + em * kBaselineInEm;
      line.setPosition(QPointF(0, baseline - line.ascent()));
    }
    layout->endLayout();
    layouts_.insert(key, layout);
    return layout;
  }

  static Qt::Alignment Horizontal(const CellFormat& f) {
    const int code = (f.alignment >= 1 && f.alignment <= 9) ? f.alignment : 1;
    const int col = (code - 1) % 3;
    return col == 0 ? Qt::AlignLeft : col == 1 ? Qt::AlignHCenter : Qt::AlignRight;
  }

  // Measures a text for a box `width` wide. Text that would need more than
  // `limit` (a whole page) is set smaller, but never below kMinShrink of its size.
  Measured Measure(const QString& text, const CellFormat& f, double width, double limit, double scale) {
    const double em0 = (f.fontHeight > 0 ? f.fontHeight : t_.DefaultFontHeight()) * uy_ * scale;
    Measured m;
    m.em = em0;
    m.font = FontFor(f, em0);
    const bool breaks = text.contains(QChar(u'\n')) || text.contains(QChar(u'\r'));
    if (!breaks) {
      m.advance = Advance(m.font, text);
      if (m.advance <= width) {
        m.lines = 1;
        return m;
      }
    }
    const Qt::Alignment horizontal = Horizontal(f);
    m.layout = LayOut(text, m.font, m.em, width, horizontal);
    m.lines = m.layout->lineCount();
    while (Needed(m) > limit && m.em > em0 * kMinShrink + 1e-9) {
      m.em = std::max(em0 * kMinShrink, m.em * 0.9);
      m.font = FontFor(f, m.em);
      m.layout = LayOut(text, m.font, m.em, width, horizontal);
      m.lines = m.layout->lineCount();
    }
    return m;
  }

  double RowH(int r) const { return height_[r]; }

  void PaintRows(const std::vector<int>& rows, double top) {
    double y = top;
    for (int r : rows) {
      rowTop_[r] = y;
      y += RowH(r);
    }
    lines_.clear();
    for (int r : rows) {
      for (int c = 1; c <= t_.ColumnCount(); ++c) PaintCell(r, c);
    }
    p_->setPen(QPen(Qt::black, std::max(1.0, kLineWidth * ux_ * scale_), Qt::SolidLine, Qt::SquareCap));
    if (!lines_.empty()) p_->drawLines(lines_.data(), static_cast<int>(lines_.size()));
    for (int r : rows) rowTop_[r] = -1.0;
  }

  void PaintCell(int r, int c) {
    const CellRange* m = MergeAt(r, c);
    const CellRange range = m ? *m : CellRange{r, c, 1, 1};
    const int edges = t_.Format(r, c).edges;
    const double x0 = colX_[c - 1], x1 = colX_[c];
    const double y0 = rowTop_[r], y1 = y0 + RowH(r);
    // Lines inside a merged range are not drawn.
    if ((edges & kEdgeLeft) && c == range.column) lines_.emplace_back(x0, y0, x0, y1);
    if ((edges & kEdgeRight) && c == range.LastColumn()) lines_.emplace_back(x1, y0, x1, y1);
    if ((edges & kEdgeTop) && r == range.row) lines_.emplace_back(x0, y0, x1, y0);
    if ((edges & kEdgeBottom) && r == range.LastRow()) lines_.emplace_back(x0, y1, x1, y1);

    // The text of a range is painted once per page, from its first row shown there.
    if (c != range.column) return;
    if (r != range.row && r > range.row && rowTop_[r - 1] >= 0) return;
    const Measured measured = MeasureCell(range.row, range.column, m);
    if (measured.font < 0) return;
    double bottom = y1;
    for (int k = r + 1; k <= range.LastRow() && k < static_cast<int>(rowTop_.size()) && rowTop_[k] >= 0; ++k) {
      bottom = rowTop_[k] + RowH(k);
    }
    const QRectF rect(QPointF(x0, y0), QPointF(colX_[range.LastColumn()], bottom));
    const CellFormat& f = range.row == r && range.column == c ? t_.Format(r, c) : t_.Format(range.row, range.column);
    PaintText(rect, measured, f.alignment, measured.layout ? QString() : t_.CellText(range.row, range.column));
  }

  void PaintText(const QRectF& cell, const Measured& m, int alignment, const QString& line) {
    const int code = (alignment >= 1 && alignment <= 9) ? alignment : 1;
    const int col = (code - 1) % 3;  // 0 left, 1 centre, 2 right
    const int row = (code - 1) / 3;  // 0 top, 1 middle, 2 bottom
    const double padX = PadX() * (scaleOverride_ > 0 ? scaleOverride_ / scale_ : 1.0);
    const double padY = PadY() * (scaleOverride_ > 0 ? scaleOverride_ / scale_ : 1.0);
    const double width = std::max(1.0, cell.width() - 2 * padX);
    const double room = std::max(0.0, cell.height() - 2 * padY);
    const double pitch = m.em * kLinePitch;
    int lines = m.lines;
    // Only whole lines are shown (the first one always) when even the
    // smallest size does not fit the page.
    if (lines * pitch > room + 0.5) lines = std::max(1, static_cast<int>(room / pitch));
    const double block = lines * pitch;
    double top = cell.top() + padY;
    if (block <= room) {
      if (row == 1) top = cell.top() + (cell.height() - block) / 2;
      if (row == 2) top = cell.bottom() - padY - block;
    } else if (row != 0) {
      top = cell.top() + (cell.height() - block) / 2;
    }
    const bool clip = lines < m.lines || block > room + 0.5;
    if (clip) {
      p_->save();
      p_->setClipRect(cell);
    }
    if (!m.layout) {
      double x = cell.left() + padX;
      if (col == 1) x += (width - m.advance) / 2;
      if (col == 2) x += width - m.advance;
      if (m.font != currentFont_) {
        p_->setFont(fonts_[m.font]);
        currentFont_ = m.font;
      }
      p_->drawText(QPointF(x, top + (pitch - m.em) / 2 + m.em * kBaselineInEm), line);
      if (drawn_) drawn_->AddText(line);
    } else {
      const QPointF origin(cell.left() + padX, top);
      if (drawn_) drawn_->AddText(m.layout->text());
      for (int i = 0; i < lines; ++i) m.layout->lineAt(i).draw(p_, origin);
    }
    if (clip) {
      p_->restore();
      currentFont_ = -1;
    }
  }

  // 45 × 8 mm in the top-right corner, beside the centred title: a scanner
  // reads the document's number off the paper.
  void PaintPageBarcode(double pageW) {
    const double width = 450 * ux_;
    const double height = 80 * uy_;
    DrawBarcode(*p_, QRectF(pageW - width, 0, width, height), t_.PageBarcode(), Symbology::Code128);
    currentFont_ = -1;
  }

  void PaintPageNumber(int page, int pages, int pos, double pageW, double pageH) {
    CellFormat f = t_.DefaultFormat();
    f.fontHeight = kPageNumberHeight;
    f.fontStyle = 0;
    // Positions 1..3 / 4..6 -> left, centre, right in the middle of the band.
    f.alignment = 4 + (pos - 1) % 3;
    const double band = kPageNumberBand * uy_;
    const QRectF rect = pos <= kPageNumberTopRight ? QRectF(0, 0, pageW, band) : QRectF(0, pageH - band, pageW, band);
    // Page numbers keep their size whatever the zoom.
    scaleOverride_ = 1.0;
    const QString text = PageNumberText(page, pages);
    const Measured m = Measure(text, f, std::max(1.0, pageW - 2 * kPadX * ux_), band, 1.0);
    PaintText(rect, m, f.alignment, text);
    scaleOverride_ = 0;
  }

  const ReportTable& t_;
  QPagedPaintDevice& dev_;
  DrawnText* drawn_;
  QPainter* p_ = nullptr;
  double ux_ = 1, uy_ = 1, scale_ = 1;
  double scaleOverride_ = 0;  // > 0: paddings at this scale instead of scale_
  std::vector<double> colX_;
  std::vector<double> rowTop_;
  std::vector<double> height_;  // device pixels, by row
  std::vector<std::vector<int>> mergesByRow_;
  int head_ = 0;
  double headLimit_ = 0, bodyLimit_ = 0;  // the most a row may grow to
  std::vector<QLineF> lines_;
  std::vector<int> shown_;
  std::vector<QFont> fonts_;
  std::vector<QFontMetricsF> metrics_;
  std::vector<QHash<QString, double>> advances_;  // by font
  QHash<QString, int> fontIndex_;
  QHash<QString, std::shared_ptr<QTextLayout>> layouts_;
  int currentFont_ = -1;
  QString lastFace_;
  int lastPx_ = 0, lastStyle_ = 0, lastFont_ = -1;
};

}  // namespace

QPageSize PaperSize(int code) {
  switch (code) {
    case 1:
      return QPageSize(QPageSize::A3);
    case 2:
      return QPageSize(QPageSize::A4);
    case 3:
      return QPageSize(QPageSize::A5);
    case 4:
      return QPageSize(QPageSize::JisB4);
    case 5:
      return QPageSize(QPageSize::JisB5);
    case 6:
      return QPageSize(QPageSize::Quarto);
    case 7:
      return QPageSize(QSizeF(184, 260), QPageSize::Millimeter, QStringLiteral("16K"), QPageSize::ExactMatch);
    case 8:
      return QPageSize(QSizeF(130, 184), QPageSize::Millimeter, QStringLiteral("32K"), QPageSize::ExactMatch);
    case 9:
      return QPageSize(QPageSize::Letter);
    case 10:
      return QPageSize(QPageSize::Legal);
    case 11:
      return QPageSize(QPageSize::Executive);
    case 12:
      return QPageSize(QPageSize::Statement);
    case 13:
      return QPageSize(QPageSize::Tabloid);
    case 14:
      return QPageSize(QPageSize::Note);
    case 15:
      return QPageSize(QPageSize::Ledger);
    case 16:
      return QPageSize(QPageSize::Folio);
    case kPaperContinuous241x140:
      return QPageSize(QSizeF(241, 140), QPageSize::Millimeter, QStringLiteral("241x140mm"), QPageSize::ExactMatch);
    default:
      break;
  }
  if (code >= 1000) {
    const QPageSize::PageSizeId id = QPageSize::id(code - 999);
    if (id != QPageSize::Custom) return QPageSize(id);
  }
  return QPageSize();
}

void ApplyPageLayout(const PrintSettings& s, QPagedPaintDevice& device) {
  QPageSize size = PaperSize(s.paper);
  if (!size.isValid()) size = device.pageLayout().pageSize();
  if (!size.isValid()) size = QPageSize(QPageSize::A4);
  const QMarginsF margins(s.marginLeft / 10.0, s.marginTop / 10.0, s.marginRight / 10.0, s.marginBottom / 10.0);
  const QPageLayout layout(size, s.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, margins,
                           QPageLayout::Millimeter);
  if (!device.setPageLayout(layout)) {
    // A printer may refuse margins below its minimum: keep paper and orientation at least.
    device.setPageSize(size);
    device.setPageOrientation(layout.orientation());
    device.setPageMargins(margins, QPageLayout::Millimeter);
  }
}

QList<PageSpan> Paginate(const ReportTable& table, double bodyHeight) {
  std::vector<double> heights(table.RowCount() + 1, 0.0);
  for (int r = 1; r <= table.RowCount(); ++r) heights[r] = table.RowHeight(r);
  return Paginate(table, heights, bodyHeight);
}

QList<PageSpan> Paginate(const ReportTable& table, const std::vector<double>& rowHeights, double bodyHeight) {
  QList<PageSpan> pages;
  const int rowsPerPage = table.GetPrintSettings().rowsPerPage;
  const int last = std::min(table.RowCount(), static_cast<int>(rowHeights.size()) - 1);
  int r = std::min(table.HeadRows(), last) + 1;
  if (r > last) {
    pages.append(PageSpan{r, r - 1});
    return pages;
  }
  while (r <= last) {
    PageSpan span{r, r - 1};
    double used = 0;
    int count = 0;
    while (r <= last && (rowsPerPage <= 0 || count < rowsPerPage)) {
      const double h = rowHeights[r];
      if (count > 0 && used + h > bodyHeight + 1e-6) break;
      used += h;
      ++count;
      span.lastRow = r++;
    }
    pages.append(span);
  }
  return pages;
}

QStringList FontFamiliesFor(const QString& face) {
  static QMutex mutex;
  static QHash<QString, QStringList> cache;
  QMutexLocker lock(&mutex);
  auto it = cache.constFind(face);
  if (it != cache.constEnd()) return *it;
  const QStringList families = ComputeFamilies(face);
  cache.insert(face, families);
  return families;
}

QString PageNumberText(int page, int pages) { return QStringLiteral("第 %1 页 共 %2 页").arg(page).arg(pages); }

int RenderTable(const ReportTable& table, QPagedPaintDevice& device, DrawnText* drawn) {
  return Painter(table, device, drawn).Run();
}

int RenderTableToPdf(const ReportTable& table, const QString& filePath) {
  DrawnText drawn;
  int pages = 0;
  {
    QPdfWriter writer(filePath);
    writer.setResolution(1200);
    writer.setCreator(QStringLiteral("jxc"));
    writer.setTitle(QFileInfo(filePath).completeBaseName());
    ApplyPageLayout(table.GetPrintSettings(), writer);
    pages = RenderTable(table, writer, &drawn);
  }
  // The pages are complete without it; only copying text out would suffer.
  if (pages > 0) RepairPdfTextLayer(filePath, drawn);
  return pages;
}

}  // namespace jxc
