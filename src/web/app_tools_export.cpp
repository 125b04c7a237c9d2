/*
 * Forwards the export to WriteTextWorkbook unchanged, so its result and progress reports are that
 * function's.
 */
#include "web/app_tools.h"

namespace jxc {

WorkbookResult AppTools::ExportListToSpreadsheet(const QString& path, const TextTable& table,
                                                 const ExportProgress& progress) {
  return WriteTextWorkbook(path, table, progress);
}

}  // namespace jxc
