#pragma once
// HTTP servers on 127.0.0.1 for the web tests: a cpp-httplib server with
// handlers (optionally TLS with a throw-away self-signed certificate), and a
// raw socket server that records every request byte for byte and answers with
// canned bytes, or not at all.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

namespace jxc::test {

// What the httplib server saw of one request.
struct SeenRequest {
  std::string method;
  std::string path;
  std::string body;
  httplib::Headers headers;
  int remotePort = 0;

  std::string Header(const std::string& name) const {
    const auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
  }
  size_t HeaderCount(const std::string& name) const { return headers.count(name); }
};

// A self-signed certificate for 127.0.0.1, made for one test run.
struct SelfSignedCertificate {
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;

  SelfSignedCertificate() {
    key = EVP_EC_gen("P-256");
    cert = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    X509_set_issuer_name(cert, name);
    X509_sign(cert, key, EVP_sha256());
  }
  ~SelfSignedCertificate() {
    X509_free(cert);
    EVP_PKEY_free(key);
  }
};

// cpp-httplib server: register handlers on Http(), then Start().
class LocalHttpServer {
 public:
  explicit LocalHttpServer(bool tls = false) {
    if (tls) {
      certificate_ = std::make_unique<SelfSignedCertificate>();
      server_ = std::make_unique<httplib::SSLServer>(certificate_->cert, certificate_->key);
    } else {
      server_ = std::make_unique<httplib::Server>();
    }
    // Recorded after the handler, before the answer leaves: once the client
    // has its response, the request is on the list.
    server_->set_post_routing_handler([this](const httplib::Request& req, httplib::Response&) {
      std::lock_guard<std::mutex> lock(mutex_);
      seen_.push_back({req.method, req.path, req.body, req.headers, req.remote_port});
    });
  }
  ~LocalHttpServer() {
    server_->stop();
    if (thread_.joinable()) thread_.join();
  }

  httplib::Server& Http() { return *server_; }

  void Start() {
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  QString Url(const std::string& path = "/") const {
    return QString::fromStdString((certificate_ ? "https" : "http") + std::string("://127.0.0.1:") +
                                  std::to_string(port_) + path);
  }

  std::vector<SeenRequest> Seen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
  }

 private:
  std::unique_ptr<SelfSignedCertificate> certificate_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::vector<SeenRequest> seen_;
};

// A full canned HTTP/1.1 response that closes its connection.
inline std::string CannedResponse(const std::string& statusLine, const std::string& headers, const std::string& body) {
  return statusLine + "\r\n" + headers + "Content-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

// Answers the n-th request with replies[n] (the last one repeats). An empty
// reply means: read the request, then stay silent until the client gives up.
class RawHttpServer {
 public:
  explicit RawHttpServer(std::vector<std::string> replies) : replies_(std::move(replies)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listener_, 16);
    socklen_t len = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  ~RawHttpServer() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
  }

  int Port() const { return port_; }
  QString Url(const std::string& path = "/") const {
    return QString::fromStdString("http://127.0.0.1:" + std::to_string(port_) + path);
  }
  std::string HostPort() const { return "127.0.0.1:" + std::to_string(port_); }

  std::vector<std::string> Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }
  // The header lines of request n (request line first), without line ends.
  std::vector<std::string> Lines(size_t n = 0) const {
    std::vector<std::string> lines;
    const auto all = Requests();
    if (n >= all.size()) return lines;
    const std::string& text = all[n];
    const size_t end = text.find("\r\n\r\n");
    size_t start = 0;
    while (start < end) {
      const size_t next = text.find("\r\n", start);
      lines.push_back(text.substr(start, next - start));
      start = next + 2;
    }
    return lines;
  }
  std::string Body(size_t n = 0) const {
    const auto all = Requests();
    if (n >= all.size()) return {};
    return all[n].substr(all[n].find("\r\n\r\n") + 4);
  }

 private:
  bool WaitReadable(int fd) {
    while (!stop_) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20) > 0) return true;
    }
    return false;
  }

  void Run() {
    while (WaitReadable(listener_)) {
      const int fd = ::accept(listener_, nullptr, nullptr);
      if (fd < 0) continue;
      Serve(fd);
      ::close(fd);
    }
  }

  void Serve(int fd) {
    std::string request;
    size_t headerEnd = std::string::npos;
    size_t wanted = 0;
    char buffer[65536];
    for (;;) {
      if (headerEnd != std::string::npos && request.size() >= headerEnd + 4 + wanted) break;
      if (!WaitReadable(fd)) return;
      const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
      if (got <= 0) return;
      request.append(buffer, size_t(got));
      if (headerEnd == std::string::npos) {
        headerEnd = request.find("\r\n\r\n");
        if (headerEnd != std::string::npos) wanted = ContentLength(request.substr(0, headerEnd));
      }
    }
    size_t index;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back(request);
      index = requests_.size() - 1;
    }
    const std::string& reply = replies_[std::min(index, replies_.size() - 1)];
    if (reply.empty()) {
      // Silent: hold the connection until the client closes it or the test ends.
      while (WaitReadable(fd)) {
        if (::recv(fd, buffer, sizeof buffer, 0) <= 0) return;
      }
      return;
    }
    size_t sent = 0;
    while (sent < reply.size()) {
      const ssize_t n = ::send(fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += size_t(n);
    }
    ::shutdown(fd, SHUT_WR);
  }

  static size_t ContentLength(const std::string& head) {
    std::string lower = head;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    const size_t at = lower.find("\r\ncontent-length:");
    if (at == std::string::npos) return 0;
    return size_t(std::strtoul(head.c_str() + at + 17, nullptr, 10));
  }

  std::vector<std::string> replies_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
};

// A port on 127.0.0.1 where nothing listens.
inline int ClosedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

}  // namespace jxc::test
