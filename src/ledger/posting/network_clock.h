#pragma once
// The time server's clock. Every confirmation asks the server and stamps its
// answer. Each answer is also remembered together with the moment it came, on
// a clock that goes on counting while the PC is suspended, so that a
// confirmation whose request goes unanswered can still use a time the server
// gave a few minutes before, and the status bar can show the server's time.
#include <QDateTime>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace jxc {

// Time since the PC started, suspended time included (CLOCK_BOOTTIME). The
// steady clock (CLOCK_MONOTONIC) stops while the PC sleeps: a time carried
// forward on it would come out of a suspend as old as the evening before.
using BootClock = std::function<std::chrono::nanoseconds()>;

class NetworkClock {
 public:
  // The process-wide clock (its fetches run on their own threads).
  static NetworkClock& Instance();

  // Starts a fetch from the time server at `url` in the background unless
  // such a fetch is running (start-up: the status bar shows the server's time).
  void Refresh(const QString& url);

  // The last answer of the server at `url`, carried forward on the boot
  // clock, when it came at most `maxAge` ago.
  std::optional<QDateTime> Now(const QString& url, std::chrono::seconds maxAge = kShowMaxAge) const;

  // Asks the server at `url` for its time and waits at most `wait` for the
  // answer while the window's events go on (it keeps painting). Gives that
  // answer as it is; when none came in time, the last answer carried forward
  // if it came at most kRecallMaxAge ago; else nullopt.
  std::optional<QDateTime> Ask(const QString& url, std::chrono::milliseconds wait);

  // Forgets what was learned (tests, benchmarks).
  void Reset();

  // Replaces the boot clock (tests simulate a suspend); nullptr restores CLOCK_BOOTTIME.
  static void SetBootClock(BootClock clock);

  // Five minutes: long enough to ride out a time server that misses a
  // request or two, short enough that the carried-forward time cannot part
  // from the server's (a PC's oscillator errs by well under a second in five
  // minutes) and that the database server's clock takes over soon when the
  // time server is gone for good.
  static constexpr std::chrono::minutes kRecallMaxAge{5};
  // The status bar goes back to the PC clock when the server has not answered
  // for this long.
  static constexpr std::chrono::minutes kShowMaxAge{30};

  // A fetch takes at most this long before it gives up (connect, stall).
  static constexpr int kFetchPhaseSeconds = 5;

 private:
  NetworkClock() = default;
  struct State;
  struct Pending;
  State& state() const;
  void StartFetch(const QString& url, std::shared_ptr<Pending> pending);
};

// Beijing time now for what the operator sees (the status-bar clock, the
// date presets): the time server's clock when known (Now(url)), else the PC
// clock at UTC+8 (jxc::Now()). Its date() and time() are Beijing's whatever
// the PC's own time zone.
QDateTime BeijingNow(const QString& timeServerUrl);

}  // namespace jxc
