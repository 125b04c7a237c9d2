#include "web/web_request.h"

#include <curl/curl.h>

#include <QUrl>
#include <algorithm>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/shared_library.h"
#include "core/text_rules.h"
#include "web/web_text.h"

namespace jxc {

namespace {

// libcurl is loaded on first use: linked in, it and its many dependencies
// (TLS, Kerberos, LDAP, SSH...) would be mapped at every program start,
// most of which never sends a web request.
constexpr char kCurlLibrary[] = "libcurl.so.4";

struct CurlApi {
  decltype(&::curl_global_init) global_init;
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_easy_reset) easy_reset;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_perform) easy_perform;
  decltype(&::curl_easy_getinfo) easy_getinfo;
  decltype(&::curl_easy_strerror) easy_strerror;
  decltype(&::curl_slist_append) slist_append;
  decltype(&::curl_slist_free_all) slist_free_all;
};

struct CurlLoad {
  CurlApi api{};
  QString error;  // "" when every function is there
};

CurlLoad BindCurl(const char* soname) {
  CurlLoad load;
  const SharedLibrary lib(soname);
  if (!lib.Loaded()) {
    load.error = QStringLiteral("无法加载 %1").arg(QString::fromUtf8(soname));
    return load;
  }
  QStringList missing;
  auto bind = [&](auto& fn, const char* name) {
    if (!lib.Bind(fn, name)) missing << QString::fromLatin1(name);
  };
  CurlApi& t = load.api;
  bind(t.global_init, "curl_global_init");
  bind(t.easy_init, "curl_easy_init");
  bind(t.easy_cleanup, "curl_easy_cleanup");
  bind(t.easy_reset, "curl_easy_reset");
  bind(t.easy_setopt, "curl_easy_setopt");
  bind(t.easy_perform, "curl_easy_perform");
  bind(t.easy_getinfo, "curl_easy_getinfo");
  bind(t.easy_strerror, "curl_easy_strerror");
  bind(t.slist_append, "curl_slist_append");
  bind(t.slist_free_all, "curl_slist_free_all");
  if (!missing.isEmpty()) {
    load.error =
        QStringLiteral("无法加载 %1：缺少 %2").arg(QString::fromUtf8(soname), missing.join(QStringLiteral(", ")));
  }
  return load;
}

// The library of the process, loaded and initialised once.
const CurlLoad& LoadedCurl() {
  static const CurlLoad load = [] {
    CurlLoad l = BindCurl(kCurlLibrary);
    if (l.error.isEmpty()) {
      const CURLcode init = l.api.global_init(CURL_GLOBAL_DEFAULT);
      if (init != CURLE_OK) {
        l.error = QStringLiteral("无法初始化 %1：%2")
                      .arg(QString::fromLatin1(kCurlLibrary), QString::fromUtf8(l.api.easy_strerror(init)));
      }
    }
    return l;
  }();
  return load;
}

// Only reached with a valid session, which implies the library is loaded.
const CurlApi& Curl() { return LoadedCurl().api; }

}  // namespace

QString HttpLayerError() { return LoadedCurl().error; }

QString HttpLibraryError(const char* soname) { return BindCurl(soname).error; }

struct WebSessionAccess {
  static CURL* Handle(const WebSession& s) { return static_cast<CURL*>(s.handle_); }
};

WebSession::WebSession() {
  const CurlLoad& curl = LoadedCurl();
  if (!curl.error.isEmpty()) {
    error_ = curl.error;
    return;
  }
  handle_ = curl.api.easy_init();
  if (!handle_) error_ = QStringLiteral("无法创建 HTTP 会话");
}

WebSession::~WebSession() {
  if (handle_) Curl().easy_cleanup(static_cast<CURL*>(handle_));
}

namespace {

const QString kLineEnd = QStringLiteral("\r\n");
const char* const kMethodNames[] = {"GET", "POST", "HEAD", "PUT", "OPTIONS", "DELETE", "TRACE", "CONNECT"};
enum Method { kGet = 0, kPost = 1, kHead = 2, kPut = 3 };

// RFC 7230 token characters: what a header name may consist of.
bool IsTokenChar(QChar c) {
  const char16_t u = c.unicode();
  if (u >= 0x80) return false;
  if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')) return true;
  return QByteArrayView("!#$%&'*+-.^_`|~").contains(char(u));
}

// The request headers as the request object holds them: setting a name again
// replaces its value in place, an empty value removes it, and a header the
// HTTP layer cannot send (bad name, line breaks in the value) is refused.
class RequestHeaders {
 public:
  void Set(const QString& name, const QString& value) {
    if (name.isEmpty() || !std::all_of(name.begin(), name.end(), IsTokenChar)) return;
    if (value.contains(u'\r') || value.contains(u'\n') || value.contains(QChar(0))) return;
    const auto it = Find(name);
    if (it != items_.end()) {
      if (value.isEmpty())
        items_.erase(it);
      else
        it->second = value;
    } else if (!value.isEmpty()) {
      items_.emplace_back(name, value);
    }
  }

  bool Has(const QString& name) const { return Find(name) != items_.end(); }

  // The list for the transfer. Defaults the HTTP layer would add on its own
  // and the caller did not ask for are switched off ("Name:" with no value).
  curl_slist* ToList() const {
    curl_slist* list = nullptr;
    for (const auto& [name, value] : items_) {
      const QByteArray line = ToGbk(name) + ": " + ToGbk(value);
      list = Curl().slist_append(list, line.constData());
    }
    for (const char* name : {"Accept", "Content-Type", "Expect"}) {
      if (!Has(QString::fromLatin1(name))) list = Curl().slist_append(list, (QByteArray(name) + ':').constData());
    }
    return list;
  }

 private:
  using Items = std::vector<std::pair<QString, QString>>;
  Items::const_iterator Find(const QString& name) const {
    return std::find_if(items_.begin(), items_.end(), [&](const auto& item) {
      return item.first.size() == name.size() && IndexOfAsciiCi(item.first, name) == 0;
    });
  }
  Items::iterator Find(const QString& name) {
    return std::find_if(items_.begin(), items_.end(), [&](const auto& item) {
      return item.first.size() == name.size() && IndexOfAsciiCi(item.first, name) == 0;
    });
  }
  Items items_;
};

struct SlistDeleter {
  void operator()(curl_slist* list) const { Curl().slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

struct Received {
  QByteArray body;
  QByteArray headerBlock;
};

// Callbacks must not let an exception (allocation failure) unwind through the
// C library: they answer 0 instead, which aborts the transfer.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
  try {
    static_cast<Received*>(user)->body.append(data, qsizetype(size * count));
    return size * count;
  } catch (...) {
    return 0;
  }
}

// Keeps the header lines of the last response only (after redirects, interim
// 1xx answers and proxy tunnels), each ended by "\r\n" whatever the server used.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  try {
    auto* received = static_cast<Received*>(user);
    QByteArrayView line(data, qsizetype(size * count));
    while (!line.isEmpty() && (line.back() == '\n' || line.back() == '\r')) line.chop(1);
    if (line.startsWith("HTTP/")) {
      received->headerBlock.clear();
    } else if (!line.isEmpty()) {
      received->headerBlock.append(line);
      received->headerBlock.append("\r\n");
    }
    return size * count;
  } catch (...) {
    return 0;
  }
}

// The URL as it goes on the wire (non-ASCII percent-encoded as UTF-8); empty
// unless it is a full http or https URL. Without this check libcurl would
// guess a scheme for a bare name and go looking for that host.
QByteArray EncodedUrl(const QString& url) {
  const QUrl parsed(url, QUrl::TolerantMode);
  if (!parsed.isValid() || parsed.host().isEmpty()) return {};
  const QString scheme = parsed.scheme().toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return {};
  return parsed.toEncoded();
}

long ClampLong(qint64 value) { return long(std::clamp<qint64>(value, 0, std::numeric_limits<long>::max() / 4)); }

// Sets transfer options and keeps the first refusal: an option the library
// does not take would otherwise send a request other than the one asked for.
class Options {
 public:
  explicit Options(CURL* curl) : curl_(curl) {}
  template <typename T>
  void Set(CURLoption option, T value) {
    if (result_ == CURLE_OK) result_ = Curl().easy_setopt(curl_, option, value);
  }
  CURLcode Result() const { return result_; }

 private:
  CURL* curl_;
  CURLcode result_ = CURLE_OK;
};

void ApplyTimeouts(Options& options, const WebTimeouts& t) {
  // libcurl knows no separate send and receive limits: a transfer that moves
  // less than one byte per second for that long is a stalled one, and the sum
  // of all four bounds the whole request.
  options.Set(CURLOPT_CONNECTTIMEOUT_MS, ClampLong(t.resolveMs + t.connectMs));
  const qint64 stallMs = std::max(t.sendMs, t.receiveMs);
  options.Set(CURLOPT_LOW_SPEED_LIMIT, 1L);
  options.Set(CURLOPT_LOW_SPEED_TIME, std::max(1L, ClampLong((stallMs + 999) / 1000)));
  options.Set(CURLOPT_TIMEOUT_MS, ClampLong(t.resolveMs + t.connectMs + t.sendMs + t.receiveMs));
}

}  // namespace

QString CollectSetCookies(const QString& responseHeaders) {
  static const QString kName = QStringLiteral("Set-Cookie");
  static const QString kMarker = QStringLiteral("Set-Cookie:");
  QString cookies;
  for (const QString& line : SplitText(responseHeaders, kLineEnd)) {
    if (TextBefore(line, QStringLiteral(": ")) != kName) continue;
    const QString value = line.contains(u';') ? Trim(TextBetween(line, kMarker, QStringLiteral(";")))
                                              : Trim(RemoveAllAsciiCi(line, kMarker));
    cookies += value;
    cookies += QStringLiteral("; ");
  }
  if (cookies.endsWith(QStringLiteral("; "))) cookies.chop(2);
  return cookies;
}

namespace {

struct Outcome {
  QByteArray body;
  QString headers;
  long status = 0;
  QString error;  // "" when a response came back
};

// One transfer on a valid session.
Outcome Transfer(WebSession* session, const WebRequestArgs& args) {
  CURL* curl = WebSessionAccess::Handle(*session);
  // Forget the previous request's options; the open connection stays.
  Curl().easy_reset(curl);
  Options options(curl);

  int method = args.method.value_or(kGet);
  if (method < 0 || method > 7) method = kGet;

  const int timeout = args.timeout.value_or(0);
  if (timeout != -1) {
    const qint64 ms = timeout >= 1 ? qint64(timeout) * 1000 : 15000;
    session->SetTimeouts({ms, ms, ms, ms});
  }
  ApplyTimeouts(options, session->Timeouts());

  // Only the proxy named here: no proxy or bypass list from the environment.
  const QString proxy = args.proxy.value_or(QString());
  options.Set(CURLOPT_PROXY, ToGbk(proxy).constData());
  options.Set(CURLOPT_NOPROXY, "");

  const QByteArray url = EncodedUrl(args.url);
  options.Set(CURLOPT_URL, url.constData());
  options.Set(CURLOPT_PROTOCOLS_STR, "http,https");
  options.Set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // HTTP/1.1 keeps the header block in its classic form ("Date:", not "date:").
  options.Set(CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
  options.Set(CURLOPT_NOSIGNAL, 1L);
  options.Set(CURLOPT_FOLLOWLOCATION, args.noRedirect.value_or(false) ? 0L : 1L);
  options.Set(CURLOPT_MAXREDIRS, 10L);
  if (args.ignoreCertificateErrors) {
    options.Set(CURLOPT_SSL_VERIFYPEER, 0L);
    options.Set(CURLOPT_SSL_VERIFYHOST, 0L);
  }

  QString headerText = args.extraHeaders.value_or(QString());
  if (args.completeHeaders.value_or(true)) {
    auto complete = [&](const char* name, const QString& line) {
      if (IndexOfAsciiCi(headerText, QString::fromLatin1(name)) < 0) headerText += line;
    };
    complete("Accept:", QStringLiteral("\r\nAccept: */*"));
    complete("Referer:", QStringLiteral("\r\nReferer: ") + args.url);
    complete("Accept-Language:", QStringLiteral("\r\nAccept-Language: zh-cn"));
    complete("User-Agent:", QStringLiteral("\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)"));
    if (method == kPost)
      complete("Content-Type:", QStringLiteral("\r\nContent-Type: application/x-www-form-urlencoded"));
  }
  if (args.capitaliseHeaderNames.value_or(true)) headerText = CapitaliseHeaderNames(headerText);

  // Proxy credentials go to the proxy only (its Basic header is sent on the
  // first request and on every tunnel); server credentials answer the
  // server's challenge. Any other target is refused, as the credentials call would.
  const QString proxyUser = args.proxyUser.value_or(QString());
  const QByteArray user = ToGbk(proxyUser);
  const QByteArray password = ToGbk(args.proxyPassword.value_or(QString()));
  if (!proxy.isEmpty() && !proxyUser.isEmpty()) {
    const int target = args.credentialTarget.value_or(1);
    if (target == 1) {
      options.Set(CURLOPT_PROXYUSERNAME, user.constData());
      options.Set(CURLOPT_PROXYPASSWORD, password.constData());
      options.Set(CURLOPT_PROXYAUTH, long(CURLAUTH_BASIC));
    } else if (target == 0) {
      options.Set(CURLOPT_USERNAME, user.constData());
      options.Set(CURLOPT_PASSWORD, password.constData());
      options.Set(CURLOPT_HTTPAUTH, long(CURLAUTH_ANY));
    }
  }

  RequestHeaders headers;
  if (args.cookies) {
    static const QString kCookieMarker = QStringLiteral("Cookie:");
    if (!args.cookies->isEmpty() && IndexOfAsciiCi(*args.cookies, kCookieMarker) >= 0)
      *args.cookies = RemoveAllAsciiCi(*args.cookies, kCookieMarker);
    headers.Set(QStringLiteral("Cookie"), *args.cookies);
  }
  if (headerText.contains(kLineEnd)) {
    for (const QString& line : SplitText(headerText, kLineEnd)) {
      if (line.isEmpty()) continue;
      const QString name = HeaderName(line);
      const QString value = HeaderValue(line);
      if (name == QLatin1String("Connection") && value == QLatin1String("keep-alive")) continue;
      headers.Set(name, value);
    }
  } else {
    headers.Set(HeaderName(headerText), HeaderValue(headerText));
  }
  // Request headers for the server only; the proxy gets its own (credentials).
  const Slist headerList(headers.ToList());
  options.Set(CURLOPT_HTTPHEADER, headerList.get());
  options.Set(CURLOPT_HEADEROPT, long(CURLHEADER_SEPARATE));
  options.Set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);

  const QByteArray payload =
      (args.byteBody && !args.byteBody->isEmpty()) ? *args.byteBody : ToGbk(args.body.value_or(QString()));
  auto attachPayload = [&] {
    options.Set(CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(payload.size()));
    options.Set(CURLOPT_POSTFIELDS, payload.constData());
  };
  switch (method) {
    case kHead:
      options.Set(CURLOPT_NOBODY, 1L);
      break;
    case kPost:
      options.Set(CURLOPT_POST, 1L);
      attachPayload();
      break;
    case kPut:  // always with a length, even an empty one
      attachPayload();
      options.Set(CURLOPT_CUSTOMREQUEST, kMethodNames[method]);
      break;
    default:
      if (!payload.isEmpty()) attachPayload();
      if (method == kGet && payload.isEmpty())
        options.Set(CURLOPT_HTTPGET, 1L);
      else
        options.Set(CURLOPT_CUSTOMREQUEST, kMethodNames[method]);
      break;
  }

  Received received;
  options.Set(CURLOPT_WRITEFUNCTION, OnBody);
  options.Set(CURLOPT_WRITEDATA, &received);
  options.Set(CURLOPT_HEADERFUNCTION, OnHeader);
  options.Set(CURLOPT_HEADERDATA, &received);

  // A refused option fails the request before anything is sent.
  CURLcode result = options.Result();
  if (result == CURLE_OK) result = url.isEmpty() ? CURLE_URL_MALFORMAT : Curl().easy_perform(curl);
  Outcome outcome;
  if (result == CURLE_OK) {
    Curl().easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &outcome.status);
    outcome.body = std::move(received.body);
    outcome.headers = FromGbk(received.headerBlock);
  } else {
    outcome.error = QString::fromUtf8(Curl().easy_strerror(result));
  }
  // The handle must not keep pointers to this call's buffers and lists.
  Curl().easy_reset(curl);
  return outcome;
}

}  // namespace

QByteArray WebRequest(const WebRequestArgs& args) {
  std::unique_ptr<WebSession> ownSession;
  WebSession* session = args.requestObject;
  if (!session) {
    ownSession = std::make_unique<WebSession>();
    session = ownSession.get();
  }
  Outcome outcome;
  if (session->IsValid())
    outcome = Transfer(session, args);
  else
    outcome.error = session->Error();

  if (args.responseHeaders) *args.responseHeaders = outcome.headers;
  if (args.status) *args.status = int(outcome.status);
  if (args.error) *args.error = outcome.error;

  QString responseCookies = CollectSetCookies(outcome.headers);
  if (args.mergeCookies.value_or(true) && args.cookies) responseCookies = MergeCookies(*args.cookies, responseCookies);
  if (args.responseCookies) *args.responseCookies = responseCookies;
  return outcome.body;
}

}  // namespace jxc
