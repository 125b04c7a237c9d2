#pragma once
// Several clients of the same database at once: each on its own thread with
// its own connection, and a meeting point that holds them at the worst moment.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "db/db_access.h"
#include "settings/app_config.h"

namespace jxc::test {

// Makes every thread that sent a statement starting with `prefix` wait until
// all `parties` did or `patience` ran out: clients meeting at the worst moment.
class Rendezvous : public StatementObserver {
 public:
  Rendezvous(QString prefix, int parties, std::chrono::milliseconds patience)
      : prefix_(std::move(prefix)), parties_(parties), patience_(patience) {
    AddStatementObserver(this);
  }
  ~Rendezvous() override { RemoveStatementObserver(this); }
  void StatementSent(const QString&, const SqlStatement& statement, bool) override {
    if (!statement.text.startsWith(prefix_)) return;
    std::unique_lock lock(mutex_);
    if (++arrived_ >= parties_) {
      met_.notify_all();
      return;
    }
    met_.wait_for(lock, patience_, [&] { return arrived_ >= parties_; });
  }

 private:
  QString prefix_;
  int parties_;
  std::chrono::milliseconds patience_;
  std::mutex mutex_;
  std::condition_variable met_;
  int arrived_ = 0;
};

// Runs each job on its own thread with its own connection of the client.
template <typename Job>
void OnClients(const AppConfig& config, int clients, Job job) {
  std::vector<std::thread> threads;
  for (int i = 0; i < clients; ++i)
    threads.emplace_back([&config, &job, i] {
      DbConnection db(config);
      if (db.ConnectDefault()) job(db, i);
      db.Close();
    });
  for (std::thread& t : threads) t.join();
}

}  // namespace jxc::test
