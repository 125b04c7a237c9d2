#pragma once
// A request to the table print engine. The fields follow the engine's
// argument order; std::nullopt (or a null source) means "left out".
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "print/table_source.h"

namespace jxc {

// Four texts: row height in mm, font attribute bits, font face, font size figure.
using PrintStyle = QStringList;

struct PrintRequest {
  const GridSource* sourceGrid = nullptr;      // 1: used when set; row 0 holds the titles
  const TableSource* sourceList = nullptr;     // 2: used when sourceGrid is left out
  QString title;                               // 3: may hold "\r\n" line breaks
  std::optional<QString> pageHeader;           // 4: empty = no page-header line
  std::optional<QString> pageFooter;           // 5
  std::optional<int> rowsPerPage;              // 6: default 1
  QList<int> columns;                          // 7: 0-based source columns in print order
  QList<int> columnWidths;                     // 8: millimetres, one per column
  std::optional<int> sumColumn;                // 9: 0 / left out = no subtotals
  std::optional<PrintStyle> titleStyle;        // 10: required, exactly four items
  std::optional<PrintStyle> pageHeaderStyle;   // 11: default "20","0","宋体","8"
  std::optional<PrintStyle> pageFooterStyle;   // 12: default "8","0","幼圆","8"
  std::optional<PrintStyle> rowStyle;          // 13: default "20","0","幼圆","9"
  std::optional<PrintStyle> columnTitleStyle;  // 14: default "10","1","幼圆","9"
  std::optional<int> footerMode;               // 15: 0 footer per page, 1 once at the end
  std::optional<bool> pageNumbers;             // 16: default false (bottom centre when true)
  std::optional<int> subtotalFontSize;         // 17: default 8
  std::optional<bool> landscape;               // 18: default false
  std::optional<int> paper;                    // 19: default 2 (A4)
  std::optional<bool> serialColumn;            // 20: default false; adds "序号" in front
  QString pageBarcode;                         // Code 128 in every page's top-right corner; "" for none
};

}  // namespace jxc
