// WebRequest against real servers on 127.0.0.1: what goes on the wire (method,
// headers and their order, body, cookies, proxy), what comes back (body, raw
// header block, status, cookies), time-outs, TLS and broken servers.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <algorithm>
#include <string>
#include <vector>

#include "core/text_rules.h"
#include "web/web_request.h"
#include "web/web_text.h"
#include "web_test_server.h"

// Readable QString values in failure messages.
static void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace jxc {
namespace {

using test::CannedResponse;
using test::LocalHttpServer;
using test::RawHttpServer;

// A 200 reply whose body is "ok", for tests that only inspect what was sent; each RawHttpServer
// here is given one canned reply per request it is expected to serve.
const std::string kOk = CannedResponse("HTTP/1.1 200 OK", "", "ok");
// The User-Agent line header completion adds when the caller gave none, compared byte for byte
// with what arrives.
const char kUserAgent[] = "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

// The header lines after the request line and Host, which are the HTTP layer's own.
std::vector<std::string> CallerHeaders(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (size_t i = 1; i < lines.size(); ++i) {
    // rfind with a start position of 0 only matches at the front, so this is a prefix test.
    if (lines[i].rfind("Host: ", 0) == 0) continue;
    out.push_back(lines[i]);
  }
  return out;
}

// Whole-line, case-sensitive match, so a header with a different case or extra spaces does not
// count.
bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Counts lines that start with the prefix, ignoring ASCII case, so "Content-Type:" also finds
// "CONTENT-TYPE: text/plain". Lines shorter than the prefix are skipped before std::equal reads
// them.
size_t CountPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
  return size_t(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
    return l.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), l.begin(),
                                                   [](char a, char b) { return std::tolower(a) == std::tolower(b); });
  }));
}

// With only a URL and method 2, completion sends Accept, Referer (the request's own URL),
// Accept-Language and User-Agent, in that order. A call with no timeout leaves 15000 in each of
// the session's four timeouts.
TEST(WebRequestTest, OnlyUrlAndHeadSendsTheFourDefaultHeadersInTableOrder) {
  RawHttpServer server({CannedResponse("HTTP/1.1 200 OK", "Date: Tue, 05 Mar 2024 06:07:09 GMT\r\n", "")});
  WebSession session;
  const QString url = server.Url("/");
  WebRequest({.url = url, .method = 2, .requestObject = &session});

  const auto lines = server.Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "HEAD / HTTP/1.1");
  EXPECT_EQ(lines[1], "Host: " + server.HostPort());
  const std::vector<std::string> expected = {"Accept: */*", "Referer: " + url.toStdString(), "Accept-Language: zh-cn",
                                             kUserAgent};
  EXPECT_EQ(CallerHeaders(lines), expected);
  EXPECT_EQ(session.Timeouts(), (WebTimeouts{15000, 15000, 15000, 15000}));
}

// Indexes 0 to 7 pick a method from the table. 8, 9, -3 and an absent method all send GET. Each
// case gets a new server because each server answers one request.
TEST(WebRequestTest, MethodTableWithGetForAnythingOutOfRange) {
  struct Case {
    std::optional<int> method;
    std::string name;
  };
  const Case cases[] = {{0, "GET"},   {1, "POST"},    {2, "HEAD"}, {3, "PUT"}, {4, "OPTIONS"}, {5, "DELETE"},
                        {6, "TRACE"}, {7, "CONNECT"}, {8, "GET"},  {9, "GET"}, {-3, "GET"},    {std::nullopt, "GET"}};
  for (const Case& c : cases) {
    RawHttpServer server({kOk});
    int status = -1;
    WebRequest({.url = server.Url("/m"), .method = c.method, .status = &status});
    const auto lines = server.Lines();
    ASSERT_FALSE(lines.empty()) << c.name;
    EXPECT_EQ(lines[0], c.name + " /m HTTP/1.1");
    EXPECT_EQ(status, 200) << c.name;
  }
}

// A POST body gets the form Content-Type unless the extra headers already have one, matched
// without regard to case. With completion off, no Content-Type is sent at all.
TEST(WebRequestTest, PostAddsFormContentTypeUnlessTheCallerNamedOne) {
  struct Case {
    std::optional<QString> extra;
    std::optional<bool> complete;
    std::vector<std::string> contentTypes;  // the Content-Type lines sent
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, {"Content-Type: application/x-www-form-urlencoded"}},
      {QStringLiteral("content-type: text/xml"), std::nullopt, {"Content-Type: text/xml"}},
      // Only first letters rise, so the name keeps its capitals.
      {QStringLiteral("X-A: 1\r\nCONTENT-TYPE: text/plain"), std::nullopt, {"CONTENT-TYPE: text/plain"}},
      // Without completion nothing is added, not even by the HTTP layer.
      {std::nullopt, false, {}},
  };
  for (const Case& c : cases) {
    RawHttpServer server({kOk});
    WebRequest({.url = server.Url("/post"),
                .method = 1,
                .body = QStringLiteral("a=1&b=2"),
                .extraHeaders = c.extra,
                .completeHeaders = c.complete});
    const auto lines = server.Lines();
    std::vector<std::string> types;
    for (const auto& l : lines)
      if (CountPrefix({l}, "Content-Type:")) types.push_back(l);
    EXPECT_EQ(types, c.contentTypes);
    // "a=1&b=2" is 7 bytes. No Expect header is sent, so the body goes out with the request and is
    // not held back for a 100 reply.
    EXPECT_TRUE(HasLine(lines, "Content-Length: 7"));
    EXPECT_EQ(CountPrefix(lines, "Expect:"), 0u);
    EXPECT_EQ(server.Body(), "a=1&b=2");
  }
  // A GET never gets a Content-Type.
  RawHttpServer server({kOk});
  WebRequest({.url = server.Url("/")});
  EXPECT_EQ(CountPrefix(server.Lines(), "Content-Type:"), 0u);
}

// The caller's headers come before the four completed ones. Only the first letter of each
// dash-separated part is raised: "x-REQUESTED-with" becomes "X-REQUESTED-With". "Connection:
// keep-alive" is dropped, and text after the blank line is not sent.
TEST(WebRequestTest, ExtraHeadersAreCapitalisedKeptInOrderAndKeepAliveIsSkipped) {
  {
    RawHttpServer server({kOk});
    const QString url = server.Url("/h");
    WebRequest({.url = url,
                .extraHeaders = QStringLiteral("x-REQUESTED-with: XMLHttpRequest\r\n"
                                               "Connection: keep-alive\r\nx-two: 2\r\n\r\nnot a header")});
    const std::vector<std::string> expected = {
        "X-REQUESTED-With: XMLHttpRequest", "X-Two: 2", "Accept: */*", "Referer: " + url.toStdString(),
        "Accept-Language: zh-cn",           kUserAgent};
    EXPECT_EQ(CallerHeaders(server.Lines()), expected);
  }
  {
    RawHttpServer server({kOk});
    // Only keep-alive is skipped; any other Connection value goes out as given.
    WebRequest({.url = server.Url("/h"), .extraHeaders = QStringLiteral("Connection: close")});
    EXPECT_TRUE(HasLine(server.Lines(), "Connection: close"));
  }
  {
    // Names keep their case when capitalisation is off; the caller's own
    // defaults stop the completion (searched case-insensitively).
    RawHttpServer server({kOk});
    WebRequest({.url = server.Url("/h"),
                .extraHeaders = QStringLiteral("x-REQUESTED-with: a\r\naccept: text/html\r\n"
                                               "user-agent: jxc\r\nreferer: r\r\naccept-language: en"),
                .capitaliseHeaderNames = false});
    // With completion on, a default the caller already named is not added again, even in another
    // case. So this list holds only the caller's five lines.
    const std::vector<std::string> expected = {"x-REQUESTED-with: a", "accept: text/html", "user-agent: jxc",
                                               "referer: r", "accept-language: en"};
    EXPECT_EQ(CallerHeaders(server.Lines()), expected);
  }
  {
    // A single line without any line end is still sent as one header.
    RawHttpServer server({kOk});
    WebRequest({.url = server.Url("/h"), .extraHeaders = QStringLiteral("x-solo: 1"), .completeHeaders = false});
    EXPECT_EQ(CallerHeaders(server.Lines()), std::vector<std::string>{"X-Solo: 1"});
  }
  {
    // No headers at all: the attempt to set a nameless header is refused and
    // the request still goes out.
    RawHttpServer server({kOk});
    int status = 0;
    // No extra headers and completion off: only the HTTP layer's own lines follow the request
    // line.
    WebRequest({.url = server.Url("/h"), .status = &status, .completeHeaders = false});
    EXPECT_EQ(status, 200);
    EXPECT_TRUE(CallerHeaders(server.Lines()).empty());
  }
}

// A name with a space, a value with a bare CR, and a cookie string with a newline are each
// dropped. The other headers and the request itself still go out. With merging off, the tainted
// cookies produce no Cookie line at all.
TEST(WebRequestTest, HeadersThatCannotBeSentAreRefusedNotInjected) {
  RawHttpServer server({kOk});
  int status = 0;
  QString cookies = QStringLiteral("a=1\nX-Injected: yes");
  WebRequest({.url = server.Url("/"),
              .cookies = &cookies,
              .extraHeaders = QStringLiteral("Bad Name: x\r\nX-Ok: 1\r\nX-Cr: a\rb"),
              .status = &status,
              .mergeCookies = false});
  const auto lines = server.Lines();
  EXPECT_EQ(status, 200);
  EXPECT_TRUE(HasLine(lines, "X-Ok: 1"));
  EXPECT_EQ(CountPrefix(lines, "X-Injected"), 0u);
  EXPECT_EQ(CountPrefix(lines, "Cookie"), 0u);
  EXPECT_EQ(CountPrefix(lines, "Bad Name"), 0u);
  EXPECT_EQ(CountPrefix(lines, "X-Cr"), 0u);
}

// Without merging, only the literal "Cookie:" is cut off. The space after it stays in the
// variable, which is written back, and in the sent line ("Cookie:  a=1; b=2"). That line comes
// before the caller's extra headers. Lines(n) reads the n-th request this server got.
TEST(WebRequestTest, CookiesLoseTheirCookiePrefixAndGoFirst) {
  RawHttpServer server({kOk, kOk, kOk});
  QString cookies = QStringLiteral("Cookie: a=1; b=2");
  WebRequest({.url = server.Url("/c"),
              .cookies = &cookies,
              .extraHeaders = QStringLiteral("X-After: 1"),
              .mergeCookies = false});
  EXPECT_EQ(cookies, " a=1; b=2");  // only "Cookie:" is removed, written back
  const auto headers = CallerHeaders(server.Lines(0));
  ASSERT_GE(headers.size(), 2u);
  EXPECT_EQ(headers[0], "Cookie:  a=1; b=2");
  EXPECT_EQ(headers[1], "X-After: 1");

  // With merging (the default) both variables end with the merged, trimmed text.
  QString again = QStringLiteral("cOOKIE: a=1; b=2");
  QString responseCookies = QStringLiteral("stale");
  WebRequest({.url = server.Url("/c"), .cookies = &again, .responseCookies = &responseCookies});
  EXPECT_EQ(again, "a=1; b=2");
  EXPECT_EQ(responseCookies, "a=1; b=2");

  // Given empty, no Cookie header is sent; left out, none either.
  QString none;
  WebRequest({.url = server.Url("/c"), .cookies = &none});
  EXPECT_EQ(CountPrefix(server.Lines(2), "Cookie"), 0u);
  EXPECT_EQ(none, "");
}

// Set-Cookie values lose everything after their first ';' and are joined with "; ". For example,
// "sid=abc; path=/" and "lang=zh" give "sid=abc; lang=zh".
TEST(WebRequestTest, SetCookieLinesAreCollectedAndMerged) {
  LocalHttpServer server;
  server.Http().Get("/login", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Set-Cookie", "sid=abc; path=/");
    res.set_header("Set-Cookie", "lang=zh");
    res.set_content("in", "text/plain");
  });
  server.Http().Get("/renew", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Set-Cookie", "sid=new; HttpOnly");
    res.set_header("Set-Cookie", "x=deleted; expires=Thu, 01 Jan 1970 00:00:00 GMT");
    res.set_content("renewed", "text/plain");
  });
  server.Start();

  QString responseCookies;
  QString headers;
  WebRequest({.url = server.Url("/login"), .responseCookies = &responseCookies, .responseHeaders = &headers});
  EXPECT_EQ(responseCookies, "sid=abc; lang=zh");
  EXPECT_TRUE(headers.contains("Set-Cookie: sid=abc; path=/\r\n"));

  QString cookies = QStringLiteral("sid=old; x=1");
  // Merging replaces sid=old with sid=new. It removes x, which the reply sets with an expiry in
  // the past, so both variables read "sid=new". The server still saw the cookies as they were
  // sent.
  WebRequest({.url = server.Url("/renew"), .cookies = &cookies, .responseCookies = &responseCookies});
  EXPECT_EQ(responseCookies, "sid=new");
  EXPECT_EQ(cookies, "sid=new");
  EXPECT_EQ(server.Seen().back().Header("Cookie"), "sid=old; x=1");

  // Without merging, the response cookies list every Set-Cookie name=value as received, expired
  // ones included, and the caller's variable is left untouched.
  QString kept = QStringLiteral("sid=old; x=1");
  WebRequest(
      {.url = server.Url("/renew"), .cookies = &kept, .responseCookies = &responseCookies, .mergeCookies = false});
  EXPECT_EQ(responseCookies, "sid=new; x=deleted");
  EXPECT_EQ(kept, "sid=old; x=1");
}

// Through a proxy, the request line carries the whole absolute URL. The .invalid host cannot
// resolve, so only the proxy could have answered.
TEST(WebRequestTest, ProxyGetsTheAbsoluteUrlAndBasicCredentials) {
  const std::string proxied = CannedResponse("HTTP/1.1 200 OK", "Via: test-proxy\r\n", "from proxy");
  const QString target = QStringLiteral("http://jxc-proxy-test.invalid/path?q=1");
  {
    RawHttpServer proxy({proxied});
    QString cookies = QStringLiteral("k=v");
    const QByteArray body = WebRequest({.url = target,
                                        .cookies = &cookies,
                                        .proxy = QString::fromStdString(proxy.HostPort()),
                                        .proxyUser = QStringLiteral("用户"),
                                        .proxyPassword = QStringLiteral("p:w")});
    EXPECT_EQ(body, "from proxy");
    const auto lines = proxy.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "GET http://jxc-proxy-test.invalid/path?q=1 HTTP/1.1");
    // Basic credentials are built from the GBK bytes of user, colon and password. The colon inside
    // the password is kept as it is.
    const std::string expected =
        "Proxy-Authorization: Basic " + Base64Encode(ToGbk(QStringLiteral("用户:p:w"))).toStdString();
    const auto headers = CallerHeaders(lines);
    const auto auth = std::find(headers.begin(), headers.end(), expected);
    const auto cookie = std::find(headers.begin(), headers.end(), "Cookie: k=v");
    ASSERT_NE(auth, headers.end());
    ASSERT_NE(cookie, headers.end());
    EXPECT_LT(auth, cookie);  // credentials before the cookies before the rest
    EXPECT_EQ(CountPrefix(lines, "Proxy-Authorization"), 1u);
  }
  {
    // No user name: no credentials, even with a password.
    RawHttpServer proxy({proxied});
    const QByteArray body = WebRequest({.url = target,
                                        .proxy = QString::fromStdString(proxy.HostPort()),
                                        .proxyUser = QString(),
                                        .proxyPassword = QStringLiteral("pw")});
    EXPECT_EQ(body, "from proxy");
    EXPECT_EQ(CountPrefix(proxy.Lines(), "Proxy-Authorization"), 0u);
    EXPECT_EQ(CountPrefix(proxy.Lines(), "Authorization"), 0u);
  }
  {
    // Credentials for the server (target 0) answer its challenge and never
    // reach the proxy as proxy credentials.
    RawHttpServer proxy(
        {CannedResponse("HTTP/1.1 401 Unauthorized", "WWW-Authenticate: Basic realm=\"jxc\"\r\n", ""), proxied});
    int status = 0;
    WebRequest({.url = target,
                .status = &status,
                .proxy = QString::fromStdString(proxy.HostPort()),
                .proxyUser = QStringLiteral("u"),
                .proxyPassword = QStringLiteral("pw"),
                .credentialTarget = 0});
    EXPECT_EQ(status, 200);
    ASSERT_EQ(proxy.Requests().size(), 2u);
    EXPECT_EQ(CountPrefix(proxy.Lines(0), "Authorization"), 0u);
    // base64 of "u:pw", the user and password joined by one colon.
    EXPECT_TRUE(HasLine(proxy.Lines(1), "Authorization: Basic " + Base64Encode("u:pw").toStdString()));
    EXPECT_EQ(CountPrefix(proxy.Lines(1), "Proxy-Authorization"), 0u);
  }
  {
    // Without a proxy the credentials are not used at all.
    RawHttpServer server({kOk});
    WebRequest({.url = server.Url("/"), .proxyUser = QStringLiteral("u"), .proxyPassword = QStringLiteral("pw")});
    EXPECT_EQ(CountPrefix(server.Lines(), "Proxy-Authorization"), 0u);
    EXPECT_EQ(CountPrefix(server.Lines(), "Authorization"), 0u);
  }
}

// Following the 302 returns the last response's body and status. The header block holds only that
// response's headers, so Location and any status line are absent. With noRedirect, the 302 itself
// comes back and /to is never requested.
TEST(WebRequestTest, RedirectsAreFollowedUnlessTurnedOff) {
  LocalHttpServer server;
  server.Http().Get("/from", [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("/to", 302);
    res.set_header("X-Step", "first");
    res.set_content("moved", "text/plain");
  });
  server.Http().Get("/to", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("X-Step", "final");
    res.set_content("arrived", "text/plain");
  });
  server.Start();

  QString headers;
  int status = 0;
  QByteArray body = WebRequest({.url = server.Url("/from"), .responseHeaders = &headers, .status = &status});
  EXPECT_EQ(body, "arrived");
  EXPECT_EQ(status, 200);
  EXPECT_TRUE(headers.contains("X-Step: final\r\n"));
  EXPECT_FALSE(headers.contains("Location:"));  // only the last response's headers
  EXPECT_FALSE(headers.startsWith("HTTP/"));

  body = WebRequest({.url = server.Url("/from"), .responseHeaders = &headers, .status = &status, .noRedirect = true});
  EXPECT_EQ(body, "moved");
  EXPECT_EQ(status, 302);
  EXPECT_TRUE(headers.contains("Location: /to\r\n"));
  EXPECT_EQ(server.Seen().back().path, "/from");
}

// A non-empty byte body is sent unchanged and the text body is ignored. An empty byte body falls
// back to the text, encoded as GBK. Method 3 sends PUT.
TEST(WebRequestTest, ByteBodyWinsOverTheTextBodyWhichIsSentAsGbk) {
  LocalHttpServer server;
  server.Http().Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(req.body, "application/octet-stream");
  });
  server.Http().Put("/echo", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(req.body, "application/octet-stream");
  });
  server.Start();

  // The length is given explicitly because the bytes start with a NUL, which would otherwise end
  // the literal.
  const QByteArray bytes("\x00\xff\r\nbin\x80", 7);
  EXPECT_EQ(WebRequest({.url = server.Url("/echo"), .method = 1, .body = QStringLiteral("ignored"), .byteBody = bytes}),
            bytes);
  EXPECT_EQ(server.Seen().back().body, bytes.toStdString());

  EXPECT_EQ(
      WebRequest({.url = server.Url("/echo"), .method = 3, .body = QStringLiteral("中文"), .byteBody = QByteArray()}),
      ToGbk(QStringLiteral("中文")));
  EXPECT_EQ(server.Seen().back().method, "PUT");
}

// Header lines ending in a bare LF come back with CRLF ends. The status line is left out and the
// previous contents of the variable are replaced.
TEST(WebRequestTest, ResponseHeaderBlockHasCrLfLineEndsAndNoStatusLine) {
  // A sloppy server ending its lines with a bare LF.
  RawHttpServer server(
      {"HTTP/1.1 203 Fine\nDate: Tue, 05 Mar 2024 06:07:09 GMT\nX-A: 1\n"
       "Content-Length: 4\nConnection: close\n\nbody"});
  QString headers = QStringLiteral("old");
  int status = 0;
  const QByteArray body = WebRequest({.url = server.Url("/"), .responseHeaders = &headers, .status = &status});
  EXPECT_EQ(body, "body");
  EXPECT_EQ(status, 203);
  EXPECT_EQ(headers, "Date: Tue, 05 Mar 2024 06:07:09 GMT\r\nX-A: 1\r\nContent-Length: 4\r\nConnection: close\r\n");
}

// Three requests on one session reach the server from the same client port, so a single connection
// carried all of them.
TEST(WebRequestTest, OneSessionKeepsOneConnection) {
  LocalHttpServer server;
  server.Http().Get("/k", [](const httplib::Request&, httplib::Response& res) { res.set_content("k", "text/plain"); });
  server.Start();
  WebSession session;
  ASSERT_TRUE(session.IsValid());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(WebRequest({.url = server.Url("/k"), .requestObject = &session}), "k");
  const auto seen = server.Seen();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].remotePort, seen[1].remotePort);
  EXPECT_EQ(seen[1].remotePort, seen[2].remotePort);
}

// QElapsedTimer counts milliseconds; the tests compare whole seconds with loose upper bounds.
double SecondsOf(const QElapsedTimer& timer) { return double(timer.elapsed()) / 1000.0; }

// A server that accepts but never answers. Timeout 3 sets all four session timeouts to 3000 ms,
// and the failed call resets the outputs: empty body, empty headers, status 0, whatever they held
// before.
TEST(WebRequestTest, SilentServerReturnsEmptyWithinThreeSecondTimeout) {
  RawHttpServer server({""});
  QString headers = QStringLiteral("x");
  int status = 7;
  WebSession session;
  QElapsedTimer timer;
  timer.start();
  const QByteArray body = WebRequest({.url = server.Url("/"),
                                      .responseHeaders = &headers,
                                      .status = &status,
                                      .timeout = 3,
                                      .requestObject = &session});
  const double seconds = SecondsOf(timer);
  EXPECT_GE(seconds, 2.5);
  EXPECT_LT(seconds, 9.0);
  EXPECT_TRUE(body.isEmpty());
  EXPECT_EQ(headers, "");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(session.Timeouts(), (WebTimeouts{3000, 3000, 3000, 3000}));
}

// -1 leaves the session's timeouts alone. A fresh session keeps WebTimeouts{}, and a session set
// to 2 seconds earlier still gives up after about 2 seconds.
TEST(WebRequestTest, TimeoutMinusOneKeepsTheSessionsTimeouts) {
  WebSession fresh;
  RawHttpServer fast({kOk});
  WebRequest({.url = fast.Url("/"), .timeout = -1, .requestObject = &fresh});
  EXPECT_EQ(fresh.Timeouts(), WebTimeouts{});  // the HTTP layer's own, untouched

  WebSession session;
  WebRequest({.url = fast.Url("/"), .timeout = 2, .requestObject = &session});
  RawHttpServer silent({""});
  QElapsedTimer timer;
  timer.start();
  int status = 5;
  WebRequest({.url = silent.Url("/"), .status = &status, .timeout = -1, .requestObject = &session});
  const double seconds = SecondsOf(timer);
  EXPECT_GE(seconds, 1.5);
  EXPECT_LT(seconds, 8.0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(session.Timeouts(), (WebTimeouts{2000, 2000, 2000, 2000}));
}

// Negative values other than -1 are treated as the 15-second default, so this call takes at least
// 13 seconds.
TEST(WebRequestTest, NegativeTimeoutMeansFifteenSeconds) {
  RawHttpServer server({""});
  WebSession session;
  QElapsedTimer timer;
  timer.start();
  int status = 5;
  WebRequest({.url = server.Url("/"), .status = &status, .timeout = -7, .requestObject = &session});
  const double seconds = SecondsOf(timer);
  EXPECT_EQ(session.Timeouts(), (WebTimeouts{15000, 15000, 15000, 15000}));
  EXPECT_GE(seconds, 13.0);
  EXPECT_LT(seconds, 25.0);
  EXPECT_EQ(status, 0);
}

// A closed port fails fast with the layer's error text, and the outputs are emptied. The request
// cookies are still cleaned of their "Cookie:" prefix and written into both cookie variables.
TEST(WebRequestTest, UnreachableServerEmptiesTheOutputs) {
  const QString url = QStringLiteral("http://127.0.0.1:%1/").arg(test::ClosedPort());
  QString headers = QStringLiteral("old");
  QString responseCookies = QStringLiteral("old");
  QString cookies = QStringLiteral("Cookie: a=1");
  int status = 99;
  QElapsedTimer timer;
  timer.start();
  QString error;
  const QByteArray body = WebRequest({.url = url,
                                      .cookies = &cookies,
                                      .responseCookies = &responseCookies,
                                      .responseHeaders = &headers,
                                      .status = &status,
                                      .error = &error});
  EXPECT_LT(SecondsOf(timer), 5.0);
  EXPECT_EQ(error, "Couldn't connect to server");
  EXPECT_TRUE(body.isEmpty());
  EXPECT_EQ(headers, "");
  EXPECT_EQ(status, 0);
  // Nothing came back to merge: the caller's cookies stay, cleaned.
  EXPECT_EQ(responseCookies, "a=1");
  EXPECT_EQ(cookies, "a=1");
}

// file, ftp, empty and unparsable URLs are all refused with the same error, and the outputs are
// reset.
TEST(WebRequestTest, OnlyHttpAndHttpsUrlsAreFetched) {
  for (const QString& url : {QStringLiteral("file:///etc/hostname"), QStringLiteral("ftp://127.0.0.1/"),
                             QStringLiteral(""), QStringLiteral("not a url")}) {
    int status = 3;
    QString headers = QStringLiteral("x");
    QString error;
    EXPECT_TRUE(WebRequest({.url = url, .responseHeaders = &headers, .status = &status, .error = &error}).isEmpty());
    EXPECT_EQ(status, 0) << url.toStdString();
    EXPECT_EQ(headers, "");
    EXPECT_EQ(error, "URL using bad/illegal format or missing URL");
  }
  // A URL without its scheme is not guessed at.
  RawHttpServer server({kOk});
  int status = 3;
  WebRequest({.url = QString::fromStdString(server.HostPort() + "/"), .status = &status});
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(server.Requests().empty());
}

// The 9,000,000-character proxy is over the layer's 8 MB option limit, so setting it fails and
// nothing is sent. The next ordinary request succeeds and sets the error back to empty.
TEST(WebRequestTest, AnOptionTheHttpLayerRefusesFailsTheRequestUnsent) {
  // libcurl refuses option strings beyond 8 MB; the proxy is the first such
  // option set from the caller's arguments.
  RawHttpServer server({kOk});
  int status = 3;
  QString headers = QStringLiteral("x");
  QString error;
  const QByteArray body = WebRequest({.url = server.Url("/"),
                                      .responseHeaders = &headers,
                                      .status = &status,
                                      .proxy = QString(9'000'000, u'p'),
                                      .error = &error});
  EXPECT_TRUE(body.isEmpty());
  EXPECT_EQ(status, 0);
  EXPECT_EQ(headers, "");
  EXPECT_EQ(error, "A libcurl function was given a bad argument");
  EXPECT_TRUE(server.Requests().empty());

  // The same session sends the next, ordinary request and clears the error.
  RawHttpServer next({kOk});
  EXPECT_EQ(WebRequest({.url = next.Url("/"), .status = &status, .error = &error}), "ok");
  EXPECT_EQ(status, 200);
  EXPECT_EQ(error, "");
}

// HttpLibraryError names a library that cannot be loaded. For one that loads but lacks the needed
// functions, it lists the missing names. libm has none of them, so the list starts with
// curl_global_init and ends with curl_slist_free_all.
TEST(WebRequestTest, AMissingOrIncompleteLibraryIsNamedAsSuch) {
  EXPECT_EQ(HttpLayerError(), "");  // libcurl.so.4 is installed where the tests run
  EXPECT_EQ(HttpLibraryError("libjxc-no-such-library.so.4"), "无法加载 libjxc-no-such-library.so.4");
  // A library without the functions is no HTTP layer either.
  const QString incomplete = HttpLibraryError("libm.so.6");
  EXPECT_TRUE(incomplete.startsWith("无法加载 libm.so.6：缺少 curl_global_init, curl_easy_init"))
      << incomplete.toStdString();
  EXPECT_TRUE(incomplete.endsWith("curl_slist_free_all")) << incomplete.toStdString();
  EXPECT_EQ(HttpLibraryError("libcurl.so.4"), "");
}

TEST(WebRequestTest, BrokenResponsesNeverCrashAndFollowTheRules) {
  std::string hugeHeaders;
  while (hugeHeaders.size() < 1024 * 1024) hugeHeaders += "X-Filler: " + std::string(100, 'f') + "\r\n";
  std::string garbage;
  // 7919 is odd, so every run of 256 bytes takes each byte value once; the result is not HTTP.
  for (int i = 0; i < 4096; ++i) garbage += char((i * 7919) & 0xff);
  const std::string noLineEnd(100000, 'H');

  // In order: a huge header block, random bytes, 100000 bytes with no line end, a header value
  // with control and high bytes, a body 95 bytes short of its Content-Length, and empty or
  // nameless Set-Cookie lines.
  const std::vector<std::string> replies = {
      CannedResponse("HTTP/1.1 200 OK", hugeHeaders + "X-Last: end\r\n", "big"),
      garbage,
      noLineEnd,
      "HTTP/1.1 200 OK\r\nX-Bin: \x01\x7f\xff\xfe\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok",
      "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\nshort",
      CannedResponse("HTTP/1.1 200 OK", "Set-Cookie: \r\nSet-Cookie: ;path=/\r\nSet-Cookie: a=1\r\n", ""),
  };
  for (size_t i = 0; i < replies.size(); ++i) {
    RawHttpServer server({replies[i]});
    QString headers;
    QString responseCookies;
    int status = -1;
    const QByteArray body = WebRequest({.url = server.Url("/"),
                                        .responseCookies = &responseCookies,
                                        .responseHeaders = &headers,
                                        .status = &status,
                                        .timeout = 5});
    SCOPED_TRACE(i);
    // Either the layer accepted the answer, or everything reads as a failure.
    if (status == 0) {
      EXPECT_TRUE(body.isEmpty());
      EXPECT_EQ(headers, "");
      EXPECT_EQ(responseCookies, "");
    } else {
      EXPECT_EQ(status, 200);
      EXPECT_TRUE(headers.endsWith("\r\n"));
    }
    if (i == 0 && status != 0) {
      EXPECT_TRUE(headers.contains("X-Last: end\r\n"));
    }
    if (i == 1 || i == 2 || i == 4) {
      EXPECT_EQ(status, 0);  // not HTTP, or cut short
    }
    if (i == 5) {
      EXPECT_EQ(status, 200);
      // The empty and ";path=/" cookies each leave an empty entry in the join, so three entries
      // give "; ; a=1".
      EXPECT_EQ(responseCookies, "; ; a=1");
    }
  }
}

// The local TLS server's certificate fails verification by default, so the call reads as a failure
// with empty outputs. With ignoreCertificateErrors set, the same URL returns its body.
TEST(WebRequestTest, TlsCertificatesAreVerifiedUnlessTheCallerOptsOut) {
  LocalHttpServer server(/*tls=*/true);
  server.Http().Get("/s",
                    [](const httplib::Request&, httplib::Response& res) { res.set_content("secure", "text/plain"); });
  server.Start();

  int status = -1;
  QString headers = QStringLiteral("x");
  EXPECT_TRUE(WebRequest({.url = server.Url("/s"), .responseHeaders = &headers, .status = &status}).isEmpty());
  EXPECT_EQ(status, 0);
  EXPECT_EQ(headers, "");

  EXPECT_EQ(WebRequest({.url = server.Url("/s"), .status = &status, .ignoreCertificateErrors = true}), "secure");
  EXPECT_EQ(status, 200);
}

}  // namespace
}  // namespace jxc
