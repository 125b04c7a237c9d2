/*
 * Writes a TextTable to an .xlsx file through libxlsxwriter functions bound at run time on the
 * first export. WriteTextWorkbook checks the target folder and then writes a hidden temporary file
 * beside the target: a header row first, then each table row cell by cell. The progress callback
 * runs after every kExportProgressStep rows and once more at the end. Cells in numberColumns that
 * read as whole numbers become numeric cells, all others text cells in the "@" format. Only once
 * workbook_close succeeds is the temporary given the target's permissions and renamed over the
 * target, and the failure paths after writing starts remove it.
 */
#include "core/xlsx_export.h"

#include <sys/stat.h>
#include <xlsxwriter.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/shared_library.h"

namespace jxc {
namespace {

// libxlsxwriter, and the crypto library it brings along, are opened on the
// first export rather than mapped at every start of the program.
struct XlsxWriter {
  decltype(&::workbook_new_opt) workbook_new_opt = nullptr;
  decltype(&::workbook_add_worksheet) workbook_add_worksheet = nullptr;
  decltype(&::workbook_add_format) workbook_add_format = nullptr;
  decltype(&::format_set_num_format) format_set_num_format = nullptr;
  decltype(&::worksheet_write_string) worksheet_write_string = nullptr;
  decltype(&::worksheet_write_number) worksheet_write_number = nullptr;
  decltype(&::workbook_close) workbook_close = nullptr;
  decltype(&::lxw_workbook_free) lxw_workbook_free = nullptr;
  decltype(&::lxw_strerror) lxw_strerror = nullptr;
  bool usable = false;
};

constexpr char kXlsxWriterLibrary[] = "libxlsxwriter.so.4";

const XlsxWriter& Library() {
  // Runs once per process: a library or symbol missing on the first export stays missing for every
  // later export.
  static const XlsxWriter lib = [] {
    static const SharedLibrary so(kXlsxWriterLibrary);
    XlsxWriter x;
    // usable is true only when all nine symbols bind; the && chain stops at the first missing one
    // and leaves the later pointers null.
    x.usable = so.Bind(x.workbook_new_opt, "workbook_new_opt") &&
               so.Bind(x.workbook_add_worksheet, "workbook_add_worksheet") &&
               so.Bind(x.workbook_add_format, "workbook_add_format") &&
               so.Bind(x.format_set_num_format, "format_set_num_format") &&
               so.Bind(x.worksheet_write_string, "worksheet_write_string") &&
               so.Bind(x.worksheet_write_number, "worksheet_write_number") &&
               so.Bind(x.workbook_close, "workbook_close") && so.Bind(x.lxw_workbook_free, "lxw_workbook_free") &&
               so.Bind(x.lxw_strerror, "lxw_strerror");
    return x;
  }();
  return lib;
}

// Only reached after Library() was found usable, so lxw_strerror is bound.
QString LibraryError(lxw_error error) { return QString::fromUtf8(Library().lxw_strerror(error)); }

// Permissions the finished file gets: those of the file it replaces, or what
// a newly created file would get under the process umask.
QFile::Permissions TargetPermissions(const QFileInfo& target) {
  if (target.exists()) return QFile::permissions(target.absoluteFilePath());
  // The umask can only be read by setting it, so the old mask is put straight back; with the
  // common mask 022 the mode is 0644, owner read-write and everyone else read.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  const mode_t mode = 0666 & ~mask;
  QFile::Permissions p;
  if (mode & S_IRUSR) p |= QFile::ReadOwner | QFile::ReadUser;
  if (mode & S_IWUSR) p |= QFile::WriteOwner | QFile::WriteUser;
  if (mode & S_IRGRP) p |= QFile::ReadGroup;
  if (mode & S_IWGRP) p |= QFile::WriteGroup;
  if (mode & S_IROTH) p |= QFile::ReadOther;
  if (mode & S_IWOTH) p |= QFile::WriteOther;
  return p;
}

}  // namespace

WorkbookResult WriteTextWorkbook(const QString& path, const TextTable& table, const ExportProgress& progress) {
  WorkbookResult result;
  const QFileInfo target(path);
  if (path.isEmpty() || !target.absoluteDir().exists()) {
    result.error = QStringLiteral("文件夹不存在: ") + target.absolutePath();
    return result;
  }
  if (target.isDir()) {
    result.error = QStringLiteral("目标是一个文件夹: ") + target.absoluteFilePath();
    return result;
  }
  // Beside the target so that the final rename stays on one file system.
  const QString temporary =
      target.absoluteDir().filePath(QStringLiteral(".") + target.fileName() + QLatin1Char('.') +
                                    QUuid::createUuid().toString(QUuid::Id128).left(12) + QStringLiteral(".tmp"));
  // For report.xlsx the temporary is the hidden .report.xlsx.<12 hex digits>.tmp, taken from a
  // fresh UUID so that two exports to one target get different files.
  const QByteArray temporaryName = QFile::encodeName(temporary);

  const XlsxWriter& lxw = Library();
  if (!lxw.usable) {
    result.error = QStringLiteral("无法加载 ") + QLatin1String(kXlsxWriterLibrary);
    return result;
  }
  lxw_workbook_options options{};
  // In constant-memory mode rows go to disk as they are finished, so rows must be written in
  // ascending order, as the loops below do.
  options.constant_memory = LXW_TRUE;
  lxw_workbook* workbook = lxw.workbook_new_opt(temporaryName.constData(), &options);
  if (!workbook) {
    result.error = QStringLiteral("无法创建工作簿");
    return result;
  }
  lxw_worksheet* sheet = lxw.workbook_add_worksheet(workbook, nullptr);
  lxw_format* text = lxw.workbook_add_format(workbook);
  if (!sheet || !text) {
    // Freed without closing, so nothing is written out.
    lxw.lxw_workbook_free(workbook);
    result.error = QStringLiteral("无法创建工作表");
    return result;
  }
  // Numeric cells are written with no format (nullptr), so they keep the default number format.
  lxw.format_set_num_format(text, "@");

  const int columns = int(table.titles.size());
  // Shared exit for a write error: frees the workbook without writing it, deletes the partial
  // temporary and returns the library's error text.
  auto fail = [&](lxw_error error) {
    lxw.lxw_workbook_free(workbook);
    QFile::remove(temporary);
    result.error = LibraryError(error);
    return result;
  };

  for (int j = 0; j < columns; ++j) {
    const QByteArray utf8 = table.titles.at(j).toUtf8();
    const lxw_error e = lxw.worksheet_write_string(sheet, 0, lxw_col_t(j), utf8.constData(), text);
    if (e != LXW_NO_ERROR) return fail(e);
  }
  QByteArray utf8;
  // Table row i lands on worksheet row i + 1, below the header row 0.
  for (int i = 0; i < table.rowCount; ++i) {
    for (int j = 0; j < columns; ++j) {
      const QString value = table.cell(i, j);
      bool whole = false;
      // "-42" gives a numeric cell; "1.5" or an empty cell leaves whole false and is written as
      // text.
      const qint64 number = table.numberColumns.contains(j) ? value.toLongLong(&whole) : 0;
      lxw_error e;
      if (whole) {
        e = lxw.worksheet_write_number(sheet, lxw_row_t(i + 1), lxw_col_t(j), double(number), nullptr);
      } else {
        // utf8 lives outside the loops so that its buffer is reused from cell to cell.
        utf8 = value.toUtf8();
        e = lxw.worksheet_write_string(sheet, lxw_row_t(i + 1), lxw_col_t(j), utf8.constData(), text);
      }
      if (e != LXW_NO_ERROR) return fail(e);
    }
    // With 1200 rows and a step of 500, calls come at 500 and 1000; a false answer frees the
    // workbook unwritten and removes the temporary.
    if (progress && ((i + 1) % kExportProgressStep == 0) && !progress(i + 1)) {
      lxw.lxw_workbook_free(workbook);
      QFile::remove(temporary);
      result.cancelled = true;
      return result;
    }
  }
  // The final call always reports the full count, even when the last step already did (1000 rows:
  // 500, 1000, 1000).
  if (progress && !progress(table.rowCount)) {
    lxw.lxw_workbook_free(workbook);
    QFile::remove(temporary);
    result.cancelled = true;
    return result;
  }

  const lxw_error closed = lxw.workbook_close(workbook);  // writes the file and frees the workbook
  if (closed != LXW_NO_ERROR) {
    QFile::remove(temporary);
    result.error = LibraryError(closed);
    return result;
  }
  // Set before the rename, so the file appears at the target with its final permissions.
  QFile::setPermissions(temporary, TargetPermissions(target));
  // rename(2) replaces an existing target in one step.
  if (std::rename(temporaryName.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
    // errno is read straight after rename, before QFile::remove can overwrite it.
    const QString reason = QString::fromLocal8Bit(std::strerror(errno));
    QFile::remove(temporary);
    result.error = reason;
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace jxc
