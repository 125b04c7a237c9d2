#pragma once
// Builds the printable table of a print request: argument checks, title
// block, page-header line, column titles, data rows, subtotal, footer and
// spacer lines, and the page settings.
#include <QByteArray>
#include <QString>
#include <optional>

#include "print/print_request.h"
#include "print/report_table.h"

namespace jxc {

// A message box the engine shows when it refuses a request.
struct PrintMessage {
  enum class Icon { Stop, Question };
  QString text;
  QString title;
  Icon icon = Icon::Stop;
};

// The first failing argument check, in the engine's order; nullopt when the
// arguments are acceptable.
std::optional<PrintMessage> CheckPrintRequest(const PrintRequest& request);

// Number of data rows of the request's source (grid: its rows minus the title row).
int SourceRowCount(const PrintRequest& request);

// The message shown when the template cannot be loaded.
PrintMessage TemplateFailureMessage();

enum class PrintOutcome {
  Ready,           // the table is filled
  Refused,         // an argument check failed (message set)
  NothingToPrint,  // no source rows; no message
  TemplateFailed,  // the template bytes could not be loaded (message set)
};

struct PreparedPrint {
  PrintOutcome outcome = PrintOutcome::NothingToPrint;
  std::optional<PrintMessage> message;
  ReportTable table;
};

// Checks the request and fills a table from `templateBytes` (normally the
// built-in empty template).
PreparedPrint PreparePrintTable(const PrintRequest& request, const QByteArray& templateBytes = BuiltInTemplate());

}  // namespace jxc
