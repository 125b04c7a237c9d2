// Network time: HTTP date parsing, the conversion to Beijing time with its
// clamping, and AppTools asking a local web server (the settings point there).
#include <gtest/gtest.h>

#include "core/text_rules.h"
#include "settings/ini_file.h"
#include "support/test_workspace.h"
#include "web/app_tools.h"
#include "web/http_date.h"
#include "web_test_server.h"

// Readable QString values in failure messages.
static void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace jxc {
namespace {

using test::CannedResponse;
using test::LocalHttpServer;
using test::RawHttpServer;

const QString kNoTime = QStringLiteral("100年1月1日8时");

// Each row pairs a raw Date value with the text DateTimeText prints for it. That text drops
// trailing zero parts, so midnight prints the date alone and 01:30:00 has no seconds. For example,
// 17:30 GMT on 31 Dec 2023 plus eight hours gives 01:30 on 1 Jan 2024.
TEST(WebTimeTest, DateHeaderToBeijingTimeAddsEightHoursWithCarries) {
  struct Case {
    QString date, beijing;
  };
  const Case cases[] = {
      {" Tue, 05 Mar 2024 06:07:09 GMT", "2024年3月5日14时7分9秒"},
      {" Sun, 31 Dec 2023 17:30:00 GMT", "2024年1月1日1时30分"},  // into the next year
      {" Mon, 01 Jan 2024 16:00:00 GMT", "2024年1月2日"},         // midnight: no time part
      {"Thu, 29 Feb 2024 20:00:00 GMT", "2024年3月1日4时"},       // leap day carries into March
      {"Wed, 28 Feb 2023 16:00:00 GMT", "2023年3月1日"},
      // Wall-clock times that a PC zone with daylight saving skips or repeats.
      {"Sun, 31 Mar 2024 02:30:00 GMT", "2024年3月31日10时30分"},
      {"Sun, 27 Oct 2024 02:30:00 GMT", "2024年10月27日10时30分"},
      {"Sun, 10 Mar 2024 02:30:00 GMT", "2024年3月10日10时30分"},
      {"   Tue,  5 Mar 2024 06:07:09 gmt  ", "2024年3月5日14时7分9秒"},
      {"Tuesday, 05-Mar-24 06:07:09 GMT", "2024年3月5日14时7分9秒"},  // RFC 850
      {"Tue Mar  5 06:07:09 2024", "2024年3月5日14时7分9秒"},         // asctime
      // Accepted but out of the calendar: clamped field by field.
      {"Sat, 31 Feb 2024 10:00:00 GMT", "2024年2月29日18时"},
      {"Tue, 05 Mar 0000 06:07:09 GMT", "100年3月5日14时7分9秒"},
      {"Tue, 05 Mar 2024 06:07:60 GMT", "2024年3月5日14时7分59秒"},
      {"Fri, 31 Dec 9999 23:59:59 GMT", "10000年1月1日7时59分59秒"},
      // Not a date: every field 0, clamped to 0100-01-01 00:00:00 UTC.
      {"", kNoTime},
      {" ", kNoTime},
      {"garbage", kNoTime},
      {"Tue, 05 Mar 2024 24:00:00 GMT", kNoTime},
      {"Tue, 32 Mar 2024 06:07:09 GMT", kNoTime},
      {"Tue, 05 Foo 2024 06:07:09 GMT", kNoTime},
      {"Xyz, 05 Mar 2024 06:07:09 GMT", kNoTime},
      {"Tue, 05 Mar 2024 06:07:09 +0800", kNoTime},
      {"Tue, 05 Mar 2024 06:07:09", kNoTime},
      {"Tue, 05 Mar 20244 06:07:09 GMT", kNoTime},
      {"Tue, 05 Mar 2024 06:07:09 GMT\r\nX: y", kNoTime},
      {QStringLiteral("Tue, ０５ Mar 2024 06:07:09 GMT"), kNoTime},  // full-width digits
  };
  // Every value, clamped or not, must carry a +8 hour offset. ParseHttpDate must succeed exactly
  // for the rows whose expected text is not kNoTime. So kNoTime separates rejected input from
  // input that was accepted and then clamped, such as year 0000 printing as year 100.
  for (const Case& c : cases) {
    const QDateTime value = DateHeaderToBeijingTime(c.date);
    EXPECT_EQ(DateTimeText(value), c.beijing) << c.date.toStdString();
    EXPECT_EQ(value.offsetFromUtc(), 8 * 3600);
    EXPECT_EQ(ParseHttpDate(c.date).has_value(), c.beijing != kNoTime) << c.date.toStdString();
  }
}

TEST(WebTimeTest, BeijingTimeIsTheSameInstantWhateverThePcZone) {
  // QDateTime equality compares instants, so the result equals 06:07:09 UTC. Because the value
  // holds a fixed +8 offset, date() and time() give the Beijing wall clock 14:07:09 whatever zone
  // the PC uses.
  const QDateTime value = AppTools::DateHeaderToBeijingTime(" Tue, 05 Mar 2024 06:07:09 GMT");
  EXPECT_EQ(value, QDateTime(QDate(2024, 3, 5), QTime(6, 7, 9), Qt::UTC));
  EXPECT_EQ(value.date(), QDate(2024, 3, 5));
  EXPECT_EQ(value.time(), QTime(14, 7, 9));
}

TEST(WebTimeTest, QueryServerDateSendsOneHeadAndReadsTheDateHeader) {
  LocalHttpServer server;
  server.Http().Get("/", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Date", "Tue, 05 Mar 2024 06:07:09 GMT");
    res.set_content("page", "text/html");
  });
  server.Start();

  // 06:07:09 GMT plus eight hours prints as 14时7分9秒.
  EXPECT_EQ(DateTimeText(AppTools::QueryServerDate(server.Url())), "2024年3月5日14时7分9秒");
  // Seen is read before TryQueryServerDate runs, so it holds only QueryServerDate's request. That
  // must be a single HEAD with Accept-Language zh-cn and no Cookie header.
  const auto seen = server.Seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "HEAD");
  EXPECT_EQ(seen[0].Header("Accept-Language"), "zh-cn");
  EXPECT_EQ(seen[0].HeaderCount("Cookie"), 0u);
  // The Try form returns the same instant as an optional value, with the offset spelled out as +8
  // hours.
  EXPECT_EQ(AppTools::TryQueryServerDate(server.Url()),
            QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::OffsetFromUTC, 8 * 3600));
}

TEST(WebTimeTest, DateHeaderIsFoundCaseSensitivelyOnly) {
  const struct {
    std::string headers;
    QString beijing;
  } cases[] = {
      {"date: Tue, 05 Mar 2024 06:07:09 GMT\r\n", kNoTime},
      {"DATE: Tue, 05 Mar 2024 06:07:09 GMT\r\n", kNoTime},
      {"Date: Sun, 31 Dec 2023 17:30:00 GMT\r\n", "2024年1月1日1时30分"},
      {"Date: not a date\r\n", kNoTime},
      {"Date:\r\n", kNoTime},
  };
  for (const auto& c : cases) {
    // The raw server sends the header names byte for byte. A lowercase or uppercase "date:"
    // therefore reaches the client unchanged and is treated as no Date header, which yields
    // kNoTime.
    RawHttpServer server({CannedResponse("HTTP/1.1 200 OK", c.headers, "")});
    EXPECT_EQ(DateTimeText(AppTools::QueryServerDate(server.Url())), c.beijing) << c.headers;
    // The Try variant gets its own server built from the same canned response. It must have a
    // value exactly when the plain query printed a real time.
    RawHttpServer again({CannedResponse("HTTP/1.1 200 OK", c.headers, "")});
    EXPECT_EQ(AppTools::TryQueryServerDate(again.Url()).has_value(), c.beijing != kNoTime);
  }
}

TEST(WebTimeTest, GetNetworkTimeAsksTheGivenServer) {
  LocalHttpServer server;
  server.Http().Get("/", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Date", "Mon, 01 Jan 2024 16:00:00 GMT");
  });
  server.Start();

  AppTools tools;
  // 16:00 GMT plus eight hours is 00:00 on 2 January, so the text has no time part.
  EXPECT_EQ(tools.GetNetworkTime(server.Url()), "2024年1月2日");
  const std::optional<QDateTime> value = AppTools::TryGetNetworkTime(server.Url());
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(DateTimeText(*value), "2024年1月2日");
  EXPECT_EQ(server.Seen().size(), 2u);  // no cache: one request per call
}

TEST(WebTimeTest, UnreachableTimeServerGivesTheFallbackTextAndNoValue) {
  const QString url = QStringLiteral("http://127.0.0.1:%1").arg(test::ClosedPort());
  AppTools tools;
  // A failed connection prints the same kNoTime as an unparsable date. Only the Try form, through
  // its error out-parameter, tells the two apart, and that message is compared verbatim.
  EXPECT_EQ(tools.GetNetworkTime(url), kNoTime);
  QString error;
  EXPECT_FALSE(AppTools::TryGetNetworkTime(url, &error).has_value());
  EXPECT_EQ(error, "Couldn't connect to server");
}

TEST(WebTimeTest, TheReasonForNoTimeTellsAnAnswerWithoutDateFromNoAnswer) {
  RawHttpServer dateless({CannedResponse("HTTP/1.1 200 OK", "date: Tue, 05 Mar 2024 06:07:09 GMT\r\n", "")});
  QString error;
  EXPECT_FALSE(AppTools::TryGetNetworkTime(dateless.Url(), &error).has_value());
  // A server that answers but sends no exact "Date" header reports kNoDateHeader rather than a
  // connection error.
  EXPECT_EQ(error, AppTools::kNoDateHeader);

  RawHttpServer dated({CannedResponse("HTTP/1.1 200 OK", "Date: Tue, 05 Mar 2024 06:07:09 GMT\r\n", "")});
  EXPECT_TRUE(AppTools::TryGetNetworkTime(dated.Url(), &error).has_value());
  // The same error variable is reused, so a successful call must clear it to empty.
  EXPECT_EQ(error, "");
}

}  // namespace
}  // namespace jxc
