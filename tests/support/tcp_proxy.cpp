/*
 * Listen binds a loopback listening socket and starts the acceptor thread. AcceptLoop opens a
 * fresh connection to the target for each accepted client and starts two Pump threads, one for
 * each direction. Down stops the listener and shuts every forwarded socket so that blocked calls
 * return, then joins the threads and closes the descriptors. mutex_ guards listenFd_, acceptor_,
 * open_ and pumps_, which the acceptor thread and the caller both touch.
 */
#include "support/tcp_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace jxc::test {
namespace {

sockaddr_in Loopback(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

}  // namespace

TcpProxy::TcpProxy(int targetPort) : targetPort_(targetPort) { Listen(); }

TcpProxy::~TcpProxy() {
  Down();
  for (std::thread& t : pumps_)
    if (t.joinable()) t.join();
}

void TcpProxy::Listen() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  // On the first call port_ is 0, so the kernel picks a free port; later calls through Up reuse
  // the recorded one.
  sockaddr_in a = Loopback(port_);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 16) != 0) {
    ::close(fd);
    throw std::runtime_error("proxy: cannot listen");
  }
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  port_ = ntohs(a.sin_port);
  std::lock_guard lock(mutex_);
  listenFd_ = fd;
  acceptor_ = std::thread([this, fd] { AcceptLoop(fd); });
}

void TcpProxy::AcceptLoop(int listenFd) {
  for (;;) {
    const int client = ::accept(listenFd, nullptr, nullptr);
    // accept fails once Down has shut down and closed the listener, and that failure ends the
    // thread.
    if (client < 0) return;  // shut down
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = Loopback(targetPort_);
    // If the target refuses, the client socket is closed at once, so the client sees its
    // connection drop rather than hang.
    if (::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      ::close(server);
      ::close(client);
      continue;
    }
    std::lock_guard lock(mutex_);
    open_.push_back(client);
    open_.push_back(server);
    pumps_.emplace_back(Pump, client, server);
    pumps_.emplace_back(Pump, server, client);
  }
}

void TcpProxy::Pump(int from, int to) {
  char buf[16384];
  for (;;) {
    const ssize_t n = ::recv(from, buf, sizeof buf, 0);
    // 0 means the peer closed and a negative value means an error or shutdown; either way the loop
    // ends, and shutting down the other side then wakes the opposite pump.
    if (n <= 0) break;
    for (ssize_t sent = 0; sent < n;) {
      const ssize_t w = ::send(to, buf + sent, size_t(n - sent), MSG_NOSIGNAL);
      if (w <= 0) return;
      sent += w;
    }
  }
  ::shutdown(to, SHUT_RDWR);
}

void TcpProxy::Down() {
  // The acceptor is moved out so it can be joined without holding mutex_, because AcceptLoop takes
  // mutex_ after each accept and would otherwise deadlock.
  std::thread acceptor;
  {
    std::lock_guard lock(mutex_);
    if (listenFd_ >= 0) {
      ::shutdown(listenFd_, SHUT_RDWR);
      ::close(listenFd_);
      listenFd_ = -1;
    }
    // shutdown rather than close wakes pumps blocked in recv, while the descriptor numbers stay
    // valid until the pumps are joined.
    for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
    acceptor = std::move(acceptor_);
  }
  if (acceptor.joinable()) acceptor.join();
  // By this point the acceptor has finished, so no new pumps can be added while this loop joins
  // them.
  std::lock_guard lock(mutex_);
  for (std::thread& t : pumps_)
    if (t.joinable()) t.join();
  pumps_.clear();
  for (int fd : open_) ::close(fd);
  open_.clear();
}

void TcpProxy::Up() { Listen(); }

}  // namespace jxc::test
