#include "web/app_tools.h"

#include "core/text_rules.h"
#include "web/http_date.h"
#include "web/web_request.h"
#include "web/web_text.h"

namespace jxc {
namespace {

// The raw text of the server's Date header, with the blank after the colon.
QString ServerDateText(const QString& url) {
  QString headers;
  WebRequest({.url = url, .method = 2, .responseHeaders = &headers});
  return TextBetween(headers, QStringLiteral("Date:"), QStringLiteral("\r\n"));
}

}  // namespace

QString AppTools::GetNetworkTime(const QString& timeUrl) {
  return DateTimeText(QueryServerDate(timeUrl));
}

std::optional<QDateTime> AppTools::TryGetNetworkTime(const QString& timeUrl) {
  return TryQueryServerDate(timeUrl);
}

QDateTime AppTools::QueryServerDate(const QString& url) {
  return jxc::DateHeaderToBeijingTime(ServerDateText(url));
}

std::optional<QDateTime> AppTools::TryQueryServerDate(const QString& url) {
  const std::optional<HttpDateFields> fields = ParseHttpDate(ServerDateText(url));
  if (!fields) return std::nullopt;
  return BeijingTimeFromUtcFields(*fields);
}

QDateTime AppTools::DateHeaderToBeijingTime(const QString& dateText) {
  return jxc::DateHeaderToBeijingTime(dateText);
}

}  // namespace jxc
