#pragma once
// The time server's clock, learned in the background so that no confirmation
// waits on the network: each fetch yields an offset from the monotonic clock,
// and the network time of any later moment is that clock plus the offset.
#include <QDateTime>
#include <QString>
#include <chrono>
#include <optional>

namespace jxc {

class NetworkClock {
 public:
  // The process-wide clock (its fetches run on their own threads).
  static NetworkClock& Instance();

  // Starts a fetch from the time server at `url` unless one is running.
  void Refresh(const QString& url);

  // Beijing time now, when a fetch from `url` succeeded within `maxAge`.
  std::optional<QDateTime> Now(const QString& url,
                               std::chrono::seconds maxAge = std::chrono::minutes(30)) const;

  // Now(url), starting a fetch when none is fresh and waiting for it at most
  // `wait` while the window's events go on (it keeps painting).
  std::optional<QDateTime> NowOrWait(const QString& url, std::chrono::milliseconds wait);

  // Forgets what was learned (tests).
  void Reset();

  // A fetch takes at most this long before it gives up (connect, stall).
  static constexpr int kFetchPhaseSeconds = 5;

 private:
  NetworkClock() = default;
  struct State;
  State& state() const;
};

}  // namespace jxc
