/*
 * Saves a ResultList as a spreadsheet and runs the export button's dialogs. ExportResultList asks
 * for a path, remembers it and refuses an empty list. It then calls ExportListToSpreadsheet, which
 * turns the list into a TextTable and passes it to AppTools, adding a cancellable progress dialog
 * above the row threshold.
 */
#include "ui/queries/list_export.h"

#include <QFileInfo>
#include <memory>

#include "ui/common/dialogs.h"
#include "ui/common/result_list.h"
#include "web/app_tools.h"

namespace jxc {
namespace {
// One path for every caller, built on first use and kept for the program's lifetime; the setter
// overwrites it without checks.
QString& RememberedPath() {
  static QString path;
  return path;
}
}  // namespace

QString LastExportPath() { return RememberedPath(); }
void SetLastExportPath(const QString& path) { RememberedPath() = path; }

WorkbookResult ExportListToSpreadsheet(const QString& path, const ResultList& list, QWidget* parent) {
  TextTable table;
  for (int j = 0; j < list.ColumnCount(); ++j) table.titles << list.ColumnTitle(j);
  table.rowCount = list.RowCount();
  table.cell = [&list](int row, int column) { return list.Cell(row, column); };

  std::unique_ptr<ProgressSink> sink;
  ExportProgress progress;
  // At or below the threshold no dialog is made and progress stays empty: 10000 rows get none,
  // 10001 get one.
  if (table.rowCount > kExportProgressThreshold) {
    sink = dialogs().Progress(parent, QStringLiteral("正在导出..."), table.rowCount);
    progress = [&sink](int rows) { return sink->Update(rows); };
  }
  AppTools tools;  // the export is one of the application's utility operations
  return tools.ExportListToSpreadsheet(path, table, progress);
}

void ExportResultList(QWidget* parent, const ResultList& list) {
  QString path = dialogs().SaveFile(parent, QString(), kExportFilter, kExportSuffix, LastExportPath());
  if (path.isEmpty()) return;
  // The dialog adds the extension to a bare name; so does a name typed elsewhere.
  if (QFileInfo(path).suffix().isEmpty()) path += QLatin1Char('.') + kExportSuffix;
  // Stored before the empty-list check, so even a refused export offers this path next time.
  SetLastExportPath(path);

  const QString title = QStringLiteral("提示");
  if (list.RowCount() == 0) {
    dialogs().Message(parent, QStringLiteral("导出失败"), title, MsgIcon::Information);
    return;
  }
  const WorkbookResult result = ExportListToSpreadsheet(path, list, parent);
  // Cancelling from the progress dialog ends quietly, with no message.
  if (result.cancelled) return;
  if (result.ok) {
    dialogs().Message(parent, QStringLiteral("导出成功"), title, MsgIcon::Information);
  } else {
    dialogs().Message(parent, QStringLiteral("导出失败\n") + result.error, title, MsgIcon::Information);
  }
}

}  // namespace jxc
