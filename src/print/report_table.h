#pragma once
// The printable table the print engine fills: cells with text and per-cell
// format, row heights and column widths, merged ranges, head rows that repeat
// on every page, and the print settings. All lengths are in tenths of a
// millimetre; rows and columns are numbered from 1 in the operations. A row or
// column count reaching beyond the table is cut to the table; a start row or
// column outside the table makes the call do nothing.
#include <QByteArray>
#include <QList>
#include <QString>
#include <vector>

namespace jxc {

// Font style bits.
enum FontStyleBits : int { kFontBold = 1, kFontItalic = 2, kFontUnderline = 4, kFontStrikeOut = 8 };

// Border flags of SetBorders.
enum BorderFlags : int {
  kBorderLeft = 0x01,
  kBorderTop = 0x02,
  kBorderRight = 0x04,
  kBorderBottom = 0x08,
  kBorderInnerHorizontal = 0x10,
  kBorderInnerVertical = 0x20,
  kBorderGrid = 0x3F,
};

// Edges a single cell carries (what SetBorders leaves per cell).
enum CellEdge : int { kEdgeLeft = 1, kEdgeTop = 2, kEdgeRight = 4, kEdgeBottom = 8 };

// Page-number positions.
enum PageNumberPosition : int {
  kPageNumberNone = 0,
  kPageNumberTopLeft = 1,
  kPageNumberTopCentre = 2,
  kPageNumberTopRight = 3,
  kPageNumberBottomLeft = 4,
  kPageNumberBottomCentre = 5,
  kPageNumberBottomRight = 6,
};

// Paper codes: 0 printer default, 1 A3, 2 A4, 3 A5, 4 B4, 5 B5, 6 Quarto, 7 16K,
// 8 32K, 9 Letter, 10 Legal, 11 Executive, 12 Statement, 13 Tabloid, 14 Note,
// 15 Ledger, 16 Folio; 1000 and above: Windows paper size number (code - 999).
inline constexpr int kPaperPrinterDefault = 0;
inline constexpr int kPaperA4 = 2;

struct PrintSettings {
  int paper = kPaperPrinterDefault;
  bool landscape = false;
  int marginLeft = 230;
  int marginTop = 230;
  int marginRight = 230;
  int marginBottom = 230;
  int rowsPerPage = 0;  // body rows per page below the head rows; 0: as many as fit
  int pageNumberPosition = kPageNumberNone;
  int zoom = 100;  // percent
  bool operator==(const PrintSettings&) const = default;
};

struct CellFormat {
  QString fontName;  // face name as given (resolved to an installed family when painting)
  int fontHeight = 40;
  int fontStyle = 0;
  int alignment = 0;  // 1..9; 0 = never set (drawn top-left)
  int edges = 0;      // CellEdge bits
  bool operator==(const CellFormat&) const = default;
};

struct CellRange {
  int row = 0;  // 1-based top-left
  int column = 0;
  int rows = 1;
  int columns = 1;
  int LastRow() const { return row + rows - 1; }
  int LastColumn() const { return column + columns - 1; }
  bool Contains(int r, int c) const { return r >= row && r <= LastRow() && c >= column && c <= LastColumn(); }
  bool Intersects(const CellRange& o) const {
    return row <= o.LastRow() && o.row <= LastRow() && column <= o.LastColumn() && o.column <= LastColumn();
  }
  bool operator==(const CellRange&) const = default;
};

class ReportTable {
 public:
  // The built-in empty template: one row, one column, default font height 40,
  // all page margins 230, zoom 100 %, no page numbers, paper code 0.
  ReportTable();

  // Replaces the whole table with the one stored in the bytes (SaveTemplate's
  // form). Returns false and leaves the table unchanged on unreadable bytes.
  bool LoadTemplate(const QByteArray& bytes);
  QByteArray SaveTemplate() const;

  int RowCount() const { return static_cast<int>(rows_.size()); }
  int ColumnCount() const { return static_cast<int>(widths_.size()); }

  void AppendRows(int count = 1);
  // Inserts empty columns before `position`; ColumnCount() + 1 appends.
  void InsertColumns(int position, int count);
  // Merges the range into one cell showing the top-left text; merged ranges it
  // overlaps are dissolved first.
  void MergeCells(int row, int column, int rows, int columns);

  void SetCellText(int row, int column, const QString& text);
  void SetRowHeight(int firstRow, int rows, int height);
  void SetColumnWidth(int firstColumn, int columns, int width);
  void SetFontName(int row, int column, int rows, int columns, const QString& face);
  void SetFontHeight(int row, int column, int rows, int columns, int height);
  void SetFontStyle(int row, int column, int rows, int columns, int styleBits);
  void SetAlignment(int row, int column, int rows, int columns, int code);
  // Adds the flagged edges and inner lines of the range (never removes lines).
  void SetBorders(int row, int column, int rows, int columns, int flags);
  // Extends the count downward while the next row still belongs to a
  // vertically merged cell that starts inside the head rows.
  void SetHeadRows(int count);
  int HeadRows() const { return headRows_; }

  PrintSettings GetPrintSettings() const { return settings_; }
  void SetPrintSettings(const PrintSettings& settings) { settings_ = settings; }
  // Printed as Code 128 in the top-right corner of every page ("" : none);
  // not part of the template.
  void SetPageBarcode(const QString& data) { pageBarcode_ = data; }
  const QString& PageBarcode() const { return pageBarcode_; }

  // Reading back ("" / defaults outside the table).
  QString CellText(int row, int column) const;
  CellFormat Format(int row, int column) const;
  int RowHeight(int row) const;
  int ColumnWidth(int column) const;
  int DefaultFontHeight() const { return defaultFont_.fontHeight; }
  // The format new cells start with (face "宋体", height 40).
  const CellFormat& DefaultFormat() const { return defaultFont_; }
  const QList<CellRange>& MergedRanges() const { return merges_; }
  // The merged range covering the cell, or a 1×1 range of the cell itself.
  CellRange RangeAt(int row, int column) const;
  // Sum of all column widths.
  int TotalWidth() const;

 private:
  struct Cell {
    QString text;
    CellFormat format;
  };
  struct Row {
    int height;
    std::vector<Cell> cells;
  };
  // Cuts a range to the table; false when its start lies outside.
  bool Clip(int& row, int& column, int& rows, int& columns) const;
  Cell* At(int row, int column);
  const Cell* At(int row, int column) const;
  template <typename F>
  void ForRange(int row, int column, int rows, int columns, F&& apply);

  std::vector<Row> rows_;
  std::vector<int> widths_;
  QList<CellRange> merges_;
  CellFormat defaultFont_;
  int defaultRowHeight_ = 60;
  int defaultColumnWidth_ = 200;
  int headRows_ = 0;
  PrintSettings settings_;
  QString pageBarcode_;
};

// The bytes of the built-in empty template.
const QByteArray& BuiltInTemplate();

}  // namespace jxc
