#pragma once
// A loopback TCP forwarder standing between the client and a database server,
// so that a test can take "the server" away and bring it back on the same
// port without touching the real server other tests use at the same time.
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "db/db_access.h"

namespace jxc::test {

class TcpProxy {
 public:
  explicit TcpProxy(int targetPort);
  ~TcpProxy();
  TcpProxy(const TcpProxy&) = delete;
  TcpProxy& operator=(const TcpProxy&) = delete;

  int Port() const { return port_; }
  // Down: every forwarded connection is cut and new ones are refused (the port
  // stops listening). Up: listening again on the same port.
  void Down();
  void Up();

 private:
  void Listen();
  void AcceptLoop(int listenFd);
  static void Pump(int from, int to);

  int targetPort_;
  int port_ = 0;
  std::mutex mutex_;
  int listenFd_ = -1;
  std::thread acceptor_;
  std::vector<int> open_;  // client and server sockets of live connections
  std::vector<std::thread> pumps_;
};

// Takes the proxy down right after the given number of statements were sent
// (through any connection), while it lives.
class CutAfter : public StatementObserver {
 public:
  CutAfter(TcpProxy& proxy, int statements) : proxy_(proxy), left_(statements) { AddStatementObserver(this); }
  ~CutAfter() override { RemoveStatementObserver(this); }
  void StatementSent(const QString&, const SqlStatement&, bool) override {
    if (--left_ == 0) proxy_.Down();
  }

 private:
  TcpProxy& proxy_;
  int left_;
};

}  // namespace jxc::test
