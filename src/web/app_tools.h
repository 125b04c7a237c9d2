#pragma once
// The application's utility class. Handlers create one per use; it has no
// data. Further operations (such as the spreadsheet export) are declared
// after GetNetworkTime, in this class, and defined in their own source files.
#include <QDateTime>
#include <QString>
#include <optional>

#include "core/xlsx_export.h"

namespace jxc {

class AppTools {
 public:
  AppTools() = default;
  virtual ~AppTools() = default;

  // The current Beijing time read from the web server at `timeUrl` (the
  // settings' [web] time_url), in the date-time text form (2024年3月5日14时7分9秒).
  // When no time could be read this is the text of 0100-01-01 08:00:00,
  // "100年1月1日8时"; callers that must not use such a time ask
  // TryGetNetworkTime instead.
  virtual QString GetNetworkTime(const QString& timeUrl);

  // Writes a list's titles and texts to an .xlsx workbook (first worksheet,
  // every cell a text cell); see WriteTextWorkbook.
  virtual WorkbookResult ExportListToSpreadsheet(const QString& path, const TextTable& table,
                                                 const ExportProgress& progress = {});

  // The same instant as a value (Beijing time, whole seconds, offset +8 h),
  // or nullopt when the server could not be reached or sent no valid Date
  // header. `error` (when given) says why: "" with a time, the request's
  // error ("无法加载 libcurl.so.4" when the HTTP layer is missing, libcurl's
  // text otherwise), or kNoDateHeader.
  static std::optional<QDateTime> TryGetNetworkTime(const QString& timeUrl, QString* error = nullptr);

  // Asks the web server at `url` for its time: a HEAD request, the text after
  // the first "Date:" (case-sensitive) up to the line end, in Beijing time.
  static QDateTime QueryServerDate(const QString& url);
  // The same, nullopt when no valid date came back (`error` as above).
  static std::optional<QDateTime> TryQueryServerDate(const QString& url, QString* error = nullptr);

  // The reason given when the server answered without a valid Date header.
  static const QString kNoDateHeader;

  // Beijing time of an HTTP date text; see jxc::DateHeaderToBeijingTime.
  static QDateTime DateHeaderToBeijingTime(const QString& dateText);
};

}  // namespace jxc
