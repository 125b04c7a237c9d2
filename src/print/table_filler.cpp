/*
 * Turns a PrintRequest into a filled ReportTable. PreparePrintTable checks the request, stops on
 * an empty source, loads the template, wraps a grid source in GridAsTable and hands it to Filler.
 * Filler reads the optional fields with defaults and converts each style array into table units.
 * It then appends rows in order: title, optional page-header line, column titles, and data rows
 * with subtotal, footer or spacer lines between them, and finally writes the page settings and
 * head-row count. Table rows and columns count from 1, source rows from 0.
 */
#include "print/table_filler.h"

#include <cmath>
#include <limits>
#include <memory>

#include "print/chinese_amount.h"

namespace jxc {

namespace {

constexpr int kCentred = 5;
constexpr int kFullGrid = 0x3F;
constexpr int kNoTopEdge = 0x3D;
// Same units as the converted request widths, where a request width of 30 becomes 300.
constexpr int kSerialColumnWidth = 120;
// Same units as Style::rowHeight, so this equals a style row height of 8 times 10.
constexpr int kSubtotalRowHeight = 80;

// Used when the request omits a style array or gives fewer than four items; each is built once on
// first use.
const PrintStyle& DefaultPageHeaderStyle() {
  static const PrintStyle s{QStringLiteral("20"), QStringLiteral("0"), QStringLiteral("宋体"), QStringLiteral("8")};
  return s;
}
const PrintStyle& DefaultPageFooterStyle() {
  static const PrintStyle s{QStringLiteral("8"), QStringLiteral("0"), QStringLiteral("幼圆"), QStringLiteral("8")};
  return s;
}
const PrintStyle& DefaultRowStyle() {
  static const PrintStyle s{QStringLiteral("20"), QStringLiteral("0"), QStringLiteral("幼圆"), QStringLiteral("9")};
  return s;
}
const PrintStyle& DefaultColumnTitleStyle() {
  static const PrintStyle s{QStringLiteral("10"), QStringLiteral("1"), QStringLiteral("幼圆"), QStringLiteral("9")};
  return s;
}

// Rounds toward zero (2.9 gives 2, -2.9 gives -2), maps NaN and infinities to 0 and clamps
// out-of-range values, so the cast never overflows.
int Truncated(double v) {
  if (!std::isfinite(v)) return 0;
  if (v >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (v <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

// A style array converted to the table's units.
struct Style {
  int rowHeight = 0;  // tenths of a millimetre
  int fontStyle = 0;
  QString fontName;
  int fontHeight = 0;  // tenths of a millimetre
};

// Items a shorter array lacks are taken from the array's defaults.
Style Convert(const PrintStyle& given, const PrintStyle& defaults) {
  // value(k) rather than at(k), because the title's defaults array is empty and must not be
  // indexed.
  auto item = [&](int k) { return k < given.size() ? given.at(k) : defaults.value(k); };
  Style s;
  // Example: a row height worth 20 becomes 200, and a font size worth 8 becomes 40, since font
  // sizes are multiplied by 5 rather than 10.
  s.rowHeight = Truncated(AmountValue(item(0)) * 10);
  s.fontStyle = Truncated(AmountValue(item(1)));
  s.fontName = item(2);
  s.fontHeight = Truncated(AmountValue(item(3)) * 5);
  return s;
}

// Only an array that is present and longer than four fails; an absent one passes.
bool Over4(const std::optional<PrintStyle>& style) { return style && style->size() > 4; }

PrintMessage Stop(const QString& text) {
  return PrintMessage{text, QStringLiteral("系统提示"), PrintMessage::Icon::Stop};
}

// Fills one table from a checked request.
class Filler {
 public:
  // Keeps references only, so the request, source and table must outlive Run.
  Filler(const PrintRequest& req, const TableSource& source, ReportTable& table) : req_(req), src_(source), t_(table) {}

  void Run() {
    const int n = src_.RowCount();
    // Absent fields default to one row per page, sum column 0 (no subtotals), footer mode 0 and no
    // serial column.
    rowsPerPage_ = req_.rowsPerPage.value_or(1);
    sumColumn_ = req_.sumColumn.value_or(0);
    footerMode_ = req_.footerMode.value_or(0);
    serial_ = req_.serialColumn.value_or(false);
    footer_ = req_.pageFooter.value_or(QString());
    const QString pageHeader = req_.pageHeader.value_or(QString());
    // Dereferenced without a test: PreparePrintTable reaches Filler only after CheckPrintRequest
    // has required exactly four title items, so the empty defaults are never read.
    title_ = Convert(*req_.titleStyle, PrintStyle());
    pageHeaderStyle_ = Convert(req_.pageHeaderStyle.value_or(DefaultPageHeaderStyle()), DefaultPageHeaderStyle());
    footerStyle_ = Convert(req_.pageFooterStyle.value_or(DefaultPageFooterStyle()), DefaultPageFooterStyle());
    rowStyle_ = Convert(req_.rowStyle.value_or(DefaultRowStyle()), DefaultRowStyle());
    columnTitleStyle_ = Convert(req_.columnTitleStyle.value_or(DefaultColumnTitleStyle()), DefaultColumnTitleStyle());
    // The default size 8 gives 40.
    subtotalFontHeight_ = Truncated(req_.subtotalFontSize.value_or(8) * 5.0);
    // Title and column-title rows, plus the page-header line when present; passed to SetHeadRows
    // at the end.
    const int headRows = pageHeader.isEmpty() ? 2 : 3;
    // Example: six request columns with serialColumn gives c_ = 7.
    c_ = static_cast<int>(req_.columns.size()) + (serial_ ? 1 : 0);

    t_.InsertColumns(1, c_ - 1);

    // Title block.
    t_.MergeCells(1, 1, 1, c_);
    t_.SetCellText(1, 1, req_.title);
    t_.SetRowHeight(1, 1, title_.rowHeight);
    t_.SetFontStyle(1, 1, 1, 1, title_.fontStyle);
    t_.SetAlignment(1, 1, 1, c_, kCentred);
    t_.SetFontName(1, 1, 1, c_, title_.fontName);
    t_.SetFontHeight(1, 1, 1, c_, title_.fontHeight);

    // Page-header line (left at the default top-left alignment).
    if (!pageHeader.isEmpty()) {
      const int r = AppendRow();
      t_.MergeCells(r, 1, 1, c_);
      ApplyStyle(r, pageHeaderStyle_);
      t_.SetCellText(r, 1, pageHeader);
    }

    // Column titles.
    {
      const int r = AppendRow();
      t_.SetAlignment(r, 1, 1, c_, kCentred);
      ApplyStyle(r, columnTitleStyle_);
      if (serial_) {
        t_.SetCellText(r, 1, QStringLiteral("序号"));
        t_.SetColumnWidth(1, 1, kSerialColumnWidth);
        for (int k = 2; k <= c_; ++k) {
          // Column 1 is 序号 here, so table column k shows request column k - 2; without it the
          // offset is k - 1.
          t_.SetCellText(r, k, src_.ColumnTitle(req_.columns.at(k - 2)));
          t_.SetColumnWidth(k, 1, Truncated(req_.columnWidths.at(k - 2) * 10.0));
        }
      } else {
        for (int k = 1; k <= c_; ++k) {
          t_.SetCellText(r, k, src_.ColumnTitle(req_.columns.at(k - 1)));
          t_.SetColumnWidth(k, 1, Truncated(req_.columnWidths.at(k - 1) * 10.0));
        }
      }
    }

    // Grand total over all rows, whatever the sum column.
    for (int i = 0; i < n; ++i) grandTotal_ += AmountValue(src_.Text(i, sumColumn_));

    // Regime A needs both a footer text and a sum column. Each block sums only its own rows and
    // the sum is reset after its subtotal; other requests go to the branch below.
    const bool regimeA = !footer_.isEmpty() && sumColumn_ != 0;
    int blockRows = 0;
    double pageSum = 0;
    for (int i = 1; i <= n; ++i) {
      const int r = AppendRow();
      t_.SetAlignment(r, 1, 1, c_, kCentred);
      ApplyStyle(r, rowStyle_);
      t_.SetBorders(headRows, 1, 1, c_, kFullGrid);
      const int row = i - 1;
      if (serial_) {
        t_.SetCellText(r, 1, QString::number(i));
        for (int k = 1; k <= c_ - 1; ++k) {
          t_.SetCellText(r, k + 1, src_.Text(row, req_.columns.at(k - 1)));
          t_.SetBorders(r, 1, 1, k + 1, kNoTopEdge);
        }
      } else {
        for (int k = 1; k <= c_; ++k) {
          t_.SetCellText(r, k, src_.Text(row, req_.columns.at(k - 1)));
          t_.SetBorders(r, 1, 1, k + 1, kNoTopEdge);
        }
      }

      const bool last = i == n;
      if (regimeA) {
        if (rowsPerPage_ != 0) {
          ++blockRows;
          pageSum += AmountValue(src_.Text(row, sumColumn_));
          // rowsPerPage_ - 2 leaves room for the subtotal and the footer or spacer, so a block
          // fills exactly the rowsPerPage_ body rows that Paginate counts. Example: 8 gives
          // subtotals after data rows 6, 12 and the last.
          if (blockRows == rowsPerPage_ - 2 || last) {
            AddSubtotal(pageSum);
            blockRows = 0;
            pageSum = 0;
          }
        }
        // Mode 0 puts a footer after every block; mode 1 puts one only after the last row and a
        // spacer after the other blocks.
        if ((blockRows == 0 && footerMode_ == 0) || last) {
          AddFooter();
        } else if (blockRows == 0 && footerMode_ == 1 && !last) {
          AddSpacer();
        }
      } else {
        // One row per block is left for the subtotal line; pageSum keeps growing, so each subtotal
        // shows the sum of all rows up to that point.
        if (sumColumn_ != 0 && rowsPerPage_ != 0) {
          ++blockRows;
          pageSum += AmountValue(src_.Text(row, sumColumn_));
          if (blockRows == rowsPerPage_ - 1 || last) {
            AddSubtotal(pageSum);  // running sum: not reset
            blockRows = 0;
          }
        }
        // Without a sum column, a mode-0 footer closes every block of rowsPerPage_ - 1 rows and
        // the last row.
        if (sumColumn_ == 0 && !footer_.isEmpty() && footerMode_ == 0) {
          ++blockRows;
          if (blockRows == rowsPerPage_ - 1 || last) {
            AddFooter();
            blockRows = 0;
          }
        }
        if (sumColumn_ == 0 && !footer_.isEmpty() && footerMode_ == 1 && last) AddFooter();
      }
    }

    // Template settings are kept except for these; ApplyPageLayout divides margins by 10, giving 8
    // mm on three sides and 10 mm at the bottom.
    PrintSettings settings = t_.GetPrintSettings();
    settings.paper = req_.paper.value_or(kPaperA4);
    settings.landscape = req_.landscape.value_or(false);
    settings.marginLeft = 80;
    settings.marginTop = 80;
    settings.marginRight = 80;
    settings.marginBottom = 100;
    settings.rowsPerPage = rowsPerPage_;
    // When page numbers are not requested, the template's position is left as it is.
    if (req_.pageNumbers.value_or(false)) settings.pageNumberPosition = kPageNumberBottomCentre;
    t_.SetPrintSettings(settings);
    t_.SetHeadRows(headRows);
    t_.SetPageBarcode(req_.pageBarcode);
  }

 private:
  // Returns the 1-based number of the row just appended.
  int AppendRow() {
    t_.AppendRows(1);
    return t_.RowCount();
  }

  // Sets the height of row r and the font across columns 1..c_; alignment is left to the caller.
  void ApplyStyle(int r, const Style& s) {
    t_.SetRowHeight(r, 1, s.rowHeight);
    t_.SetFontStyle(r, 1, 1, c_, s.fontStyle);
    t_.SetFontName(r, 1, 1, c_, s.fontName);
    t_.SetFontHeight(r, 1, 1, c_, s.fontHeight);
  }

  // One merged row: the block sum and the grand total, each as TwoDecimals text followed by
  // ChineseAmount of that same text in brackets, in the row style's font at the subtotal height.
  void AddSubtotal(double pageSum) {
    const int r = AppendRow();
    t_.MergeCells(r, 1, 1, c_);
    t_.SetRowHeight(r, 1, kSubtotalRowHeight);
    const QString page = TwoDecimals(pageSum);
    const QString total = TwoDecimals(grandTotal_);
    t_.SetCellText(r, 1,
                   QStringLiteral("小计：") + page + QStringLiteral(" （") + ChineseAmount(page) +
                       QStringLiteral("） 合计：") + total + QStringLiteral(" （") + ChineseAmount(total) +
                       QStringLiteral("）"));
    t_.SetFontStyle(r, 1, 1, c_, rowStyle_.fontStyle);
    t_.SetAlignment(r, 1, 1, c_, kCentred);
    t_.SetFontName(r, 1, 1, c_, rowStyle_.fontName);
    t_.SetFontHeight(r, 1, 1, c_, subtotalFontHeight_);
    t_.SetBorders(r, 1, 1, c_, kNoTopEdge);
  }

  void AddFooter() {
    const int r = AppendRow();
    t_.MergeCells(r, 1, 1, c_);
    t_.SetRowHeight(r, 1, footerStyle_.rowHeight);
    t_.SetCellText(r, 1, footer_);
    t_.SetFontStyle(r, 1, 1, c_, footerStyle_.fontStyle);
    t_.SetFontName(r, 1, 1, c_, footerStyle_.fontName);
    t_.SetFontHeight(r, 1, 1, c_, footerStyle_.fontHeight);
  }

  // Takes the footer's height, so a block followed by a spacer uses the same space as one followed
  // by a footer.
  void AddSpacer() {
    const int r = AppendRow();
    t_.MergeCells(r, 1, 1, c_);
    t_.SetRowHeight(r, 1, footerStyle_.rowHeight);
    t_.SetCellText(r, 1, QString());
  }

  const PrintRequest& req_;
  const TableSource& src_;
  ReportTable& t_;
  int rowsPerPage_ = 1;
  int sumColumn_ = 0;
  int footerMode_ = 0;
  bool serial_ = false;
  QString footer_;
  Style title_, pageHeaderStyle_, footerStyle_, rowStyle_, columnTitleStyle_;
  int subtotalFontHeight_ = 40;
  // Table column count, including the serial column.
  int c_ = 1;
  double grandTotal_ = 0;
};

}  // namespace

// Checks run in a fixed order and the first failure is returned: style arrays longer than four, no
// columns, a width count that differs from the column count, then a title array not exactly four
// long. Example: a three-item title array passes Over4 but fails the last check.
std::optional<PrintMessage> CheckPrintRequest(const PrintRequest& r) {
  if (Over4(r.titleStyle)) return Stop(QStringLiteral("表头数组设置错误，该数组不能大于4"));
  if (Over4(r.pageHeaderStyle)) return Stop(QStringLiteral("页眉数组设置错误，该数组不能大于4"));
  if (Over4(r.pageFooterStyle)) return Stop(QStringLiteral("页脚数组设置错误，该数组不能大于4"));
  if (Over4(r.rowStyle)) return Stop(QStringLiteral("列表数组设置错误，该数组不能大于4"));
  if (Over4(r.columnTitleStyle)) {
    return Stop(QStringLiteral("列表标题数组设置错误，该数组不能大于4"));
  }
  if (r.columns.isEmpty()) {
    return Stop(QStringLiteral("当前没有可打印的内容，请选择要打印的列。"));
  }
  if (r.columnWidths.size() != r.columns.size()) {
    return PrintMessage{QStringLiteral("列宽数组与列号数组数量不一样请重新设置"), QStringLiteral("列宽数组设置错误"),
                        PrintMessage::Icon::Question};
  }
  if (!r.titleStyle || r.titleStyle->size() != 4) {
    return PrintMessage{QStringLiteral("表头_行高_字体属性_字体_大小，分别为4个数组"),
                        QStringLiteral("表头数组设置错误"), PrintMessage::Icon::Question};
  }
  return std::nullopt;
}

// A grid's first row holds titles, so a one-row grid gives 0; a grid is used in preference to a
// list when both are set.
int SourceRowCount(const PrintRequest& r) {
  if (r.sourceGrid) return r.sourceGrid->RowCount() - 1;
  if (r.sourceList) return r.sourceList->RowCount();
  return 0;
}

PrintMessage TemplateFailureMessage() {
  return PrintMessage{QStringLiteral("读取打印模板失败。"), QStringLiteral("失败"), PrintMessage::Icon::Stop};
}

// Early outcomes leave the table default-constructed; a refused or empty request never loads the
// template, and NothingToPrint carries no message.
PreparedPrint PreparePrintTable(const PrintRequest& request, const QByteArray& templateBytes) {
  PreparedPrint out;
  if (auto refusal = CheckPrintRequest(request)) {
    out.outcome = PrintOutcome::Refused;
    out.message = refusal;
    return out;
  }
  if (SourceRowCount(request) <= 0) {
    out.outcome = PrintOutcome::NothingToPrint;
    return out;
  }
  if (!out.table.LoadTemplate(templateBytes)) {
    out.outcome = PrintOutcome::TemplateFailed;
    out.message = TemplateFailureMessage();
    return out;
  }
  // source cannot be null here, because a positive row count needs one of the two sources.
  // gridView must stay alive until Run returns, since Filler holds only a reference.
  std::unique_ptr<GridAsTable> gridView;
  const TableSource* source = request.sourceList;
  if (request.sourceGrid) {
    gridView = std::make_unique<GridAsTable>(*request.sourceGrid);
    source = gridView.get();
  }
  Filler(request, *source, out.table).Run();
  out.outcome = PrintOutcome::Ready;
  return out;
}

}  // namespace jxc
