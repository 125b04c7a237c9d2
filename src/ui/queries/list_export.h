#pragma once
// "导出" of the ledger-query pages: a result list saved as an .xlsx workbook.
#include <QString>

#include "core/xlsx_export.h"

class QWidget;

namespace jxc {

class ResultList;

inline const QString kExportFilter = QStringLiteral("Excel文件|*.xlsx");
inline const QString kExportSuffix = QStringLiteral("xlsx");
// Lists with more rows than this show a progress dialog that can cancel.
inline constexpr int kExportProgressThreshold = 10000;

// The path the save dialog confirmed last, offered again next time on either
// page ("" until the first export).
QString LastExportPath();
void SetLastExportPath(const QString& path);

// Writes the list (titles of every column, hidden ones included, then every
// row) to path. Large lists report progress through the dialogs seam and can
// be cancelled; an existing file is only replaced by a complete workbook.
WorkbookResult ExportListToSpreadsheet(const QString& path, const ResultList& list, QWidget* parent);

// The export button: asks for the file, writes it and tells the operator
// ("导出成功", or "导出失败" for an empty list or a write that failed).
void ExportResultList(QWidget* parent, const ResultList& list);

}  // namespace jxc
