/*
 * Asks a web server for its clock and turns the reply's Date header into Beijing time.
 * ServerDateText sends the request and cuts out the header text, and the Query and Get methods
 * parse that text through the http_date functions. The plain forms carry on with default fields
 * when parsing fails, while the Try forms return nullopt and a reason.
 */
#include "web/app_tools.h"

#include "core/text_rules.h"
#include "web/http_date.h"
#include "web/web_request.h"
#include "web/web_text.h"

namespace jxc {
namespace {

// The raw text of the server's Date header, with the blank after the colon.
QString ServerDateText(const QString& url, QString* error = nullptr) {
  QString headers;
  WebRequest({.url = url, .method = 2, .responseHeaders = &headers, .error = error});
  // The cut keeps the blank after "Date:", which ParseHttpDate's leading [ \t]* accepts; with no
  // such header the text cut out is empty and fails to parse.
  return TextBetween(headers, QStringLiteral("Date:"), QStringLiteral("\r\n"));
}

}  // namespace

QString AppTools::GetNetworkTime(const QString& timeUrl) { return DateTimeText(QueryServerDate(timeUrl)); }

const QString AppTools::kNoDateHeader = QStringLiteral("时间服务器的回答没有有效的 Date 头");

std::optional<QDateTime> AppTools::TryGetNetworkTime(const QString& timeUrl, QString* error) {
  return TryQueryServerDate(timeUrl, error);
}

QDateTime AppTools::QueryServerDate(const QString& url) { return jxc::DateHeaderToBeijingTime(ServerDateText(url)); }

std::optional<QDateTime> AppTools::TryQueryServerDate(const QString& url, QString* error) {
  QString requestError;
  const std::optional<HttpDateFields> fields = ParseHttpDate(ServerDateText(url, &requestError));
  // With a date the error is cleared. Without one, the request's own error wins, and kNoDateHeader
  // is given only when the request reported none, such as a reply that arrived without a usable
  // Date.
  if (error) *error = fields ? QString() : requestError.isEmpty() ? kNoDateHeader : requestError;
  if (!fields) return std::nullopt;
  return BeijingTimeFromUtcFields(*fields);
}

QDateTime AppTools::DateHeaderToBeijingTime(const QString& dateText) { return jxc::DateHeaderToBeijingTime(dateText); }

}  // namespace jxc
