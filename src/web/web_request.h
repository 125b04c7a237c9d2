#pragma once
// The client's one general HTTP call: a synchronous request with browser-like
// default headers, optional cookies, proxy and proxy credentials, returning the
// body and, through the caller's variables, the raw response headers, the
// status and the cookies the server set.
#include <QByteArray>
#include <QString>
#include <optional>

namespace jxc {

// Per-phase time-outs of a session in milliseconds. A new session starts with
// the HTTP layer's own values; a request given a time-out of its own replaces
// all four, and a request given -1 leaves them as they are.
struct WebTimeouts {
  qint64 resolveMs = 60000;
  qint64 connectMs = 60000;
  qint64 sendMs = 30000;
  qint64 receiveMs = 30000;
  bool operator==(const WebTimeouts&) const = default;
};

// An HTTP session: one transfer handle kept across requests, so that a caller
// passing the same session to several requests keeps its connection (and the
// time-outs it set). Single-threaded: use a session on one thread at a time.
class WebSession {
 public:
  WebSession();
  ~WebSession();
  WebSession(const WebSession&) = delete;
  WebSession& operator=(const WebSession&) = delete;

  // False when the HTTP layer could not create the handle; Error() says why
  // (the library could not be loaded, or refused the handle).
  bool IsValid() const { return handle_ != nullptr; }
  const QString& Error() const { return error_; }
  const WebTimeouts& Timeouts() const { return timeouts_; }
  void SetTimeouts(const WebTimeouts& timeouts) { timeouts_ = timeouts; }

 private:
  friend struct WebSessionAccess;
  void* handle_ = nullptr;
  QString error_;
  WebTimeouts timeouts_;
};

// The arguments of WebRequest. A left-out argument is an empty optional (or a
// null pointer); one given with an empty or zero value is a filled one. The
// pointers are the caller's variables that WebRequest reads and/or writes.
struct WebRequestArgs {
  QString url{};                          // full URL with the scheme (http or https)
  std::optional<int> method{};            // 0 GET 1 POST 2 HEAD 3 PUT 4 OPTIONS 5 DELETE 6 TRACE
                                          // 7 CONNECT; left out or other values: GET
  std::optional<QString> body{};          // text body, sent as GBK
  QString* cookies = nullptr;             // in/out: cookies to send; "Cookie:" is stripped
                                          // from it, and merged cookies are written back
  QString* responseCookies = nullptr;     // out: cookies the response set (merged ones
                                          // when merging)
  std::optional<QString> extraHeaders{};  // "Name: value" lines separated by "\r\n"
  QString* responseHeaders = nullptr;     // out: the response's header lines, each
                                          // ending in "\r\n"
  int* status = nullptr;                  // out: HTTP status, 0 when the request failed
  std::optional<bool> noRedirect{};       // true: do not follow redirects (false)
  std::optional<QByteArray> byteBody{};   // bytes to send instead of `body` when non-empty
  std::optional<QString> proxy{};         // "host:port" of an HTTP proxy; empty: none
  std::optional<int> timeout{};           // seconds per phase; -1 keeps the session's;
                                          // left out or below 1: 15
  std::optional<QString> proxyUser{};     // credentials, used with a proxy only
  std::optional<QString> proxyPassword{};
  std::optional<int> credentialTarget{};        // 1 (default): the proxy; 0: the web server
  WebSession* requestObject = nullptr;          // a session to reuse instead of a new one
  std::optional<bool> mergeCookies{};           // merge response cookies into `cookies` (true)
  std::optional<bool> completeHeaders{};        // add Accept, Referer, ... when missing (true)
  std::optional<bool> capitaliseHeaderNames{};  // normalise header names (true)
  // TLS certificates and host names are verified. Only a caller that has to
  // talk to a server with a broken certificate turns this on, knowingly.
  bool ignoreCertificateErrors = false;
  QString* error = nullptr;  // out: "" when a response came back (whatever its status);
                             // otherwise why not: "无法加载 libcurl.so.4" when the HTTP
                             // layer is missing, else libcurl's text for the option it
                             // refused or the transfer's failure
};

// Why no request can be sent at all: "" once libcurl.so.4 is loaded (on the
// first call) with every function the requests use; otherwise
// "无法加载 libcurl.so.4", naming the missing functions when the library is
// there but incomplete.
QString HttpLayerError();
// The same check of the named library, looked at afresh (not initialised).
QString HttpLibraryError(const char* soname);

// Sends one request and returns the response body (empty on any failure).
// Never throws; failures leave the outputs empty and the status 0, and say
// why in `error`. Blocks for
// at most the session's time-outs added together.
QByteArray WebRequest(const WebRequestArgs& args);

// The name=value pairs of the response's "Set-Cookie" lines, joined by "; ".
QString CollectSetCookies(const QString& responseHeaders);

}  // namespace jxc
