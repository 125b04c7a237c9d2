#include "ledger/posting/network_clock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <atomic>
#include <ctime>
#include <mutex>
#include <thread>

#include "core/date_time.h"
#include "web/http_date.h"
#include "web/web_request.h"
#include "web/web_text.h"

namespace jxc {
namespace {

std::chrono::nanoseconds SystemBootTime() {
  timespec ts{};
#ifdef CLOCK_BOOTTIME
  ::clock_gettime(CLOCK_BOOTTIME, &ts);
#else
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
#endif
  return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

}  // namespace

// One confirmation's request: its answer, or none when the fetch failed.
struct NetworkClock::Pending {
  bool done = false;
  std::optional<QDateTime> answer;
};

struct NetworkClock::State {
  mutable std::mutex mutex;
  BootClock bootClock;                                 // empty: CLOCK_BOOTTIME
  QString url;                                         // the server the last answer came from
  std::optional<std::chrono::nanoseconds> answeredAt;  // on the boot clock
  QDateTime lastAnswer;                                // Beijing time, as the server gave it
  bool refreshing = false;
  unsigned generation = 0;  // bumped by Reset: a late answer is dropped
  // Set when the application object goes: a fetch finishing after that must
  // not touch anything the program's end is tearing down.
  std::atomic<bool> ending{false};

  // Under `mutex`.
  std::chrono::nanoseconds BootNow() const { return bootClock ? bootClock() : SystemBootTime(); }
};

NetworkClock& NetworkClock::Instance() {
  static NetworkClock clock;
  return clock;
}

NetworkClock::State& NetworkClock::state() const {
  // Shared with fetch threads that may outlive a caller; never destroyed.
  static State* s = [] {
    auto* created = new State;
    if (QCoreApplication::instance()) qAddPostRoutine([] { Instance().state().ending = true; });
    return created;
  }();
  return *s;
}

void NetworkClock::SetBootClock(BootClock clock) {
  State& s = Instance().state();
  std::lock_guard lock(s.mutex);
  s.bootClock = std::move(clock);
}

void NetworkClock::Reset() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.answeredAt.reset();
  s.url.clear();
  s.refreshing = false;
  ++s.generation;
}

void NetworkClock::StartFetch(const QString& url, std::shared_ptr<Pending> pending) {
  State& s = state();
  unsigned generation;
  {
    std::lock_guard lock(s.mutex);
    generation = s.generation;
  }
  // A detached thread: a server that never answers must not hold up the
  // window, nor the program's end.
  std::thread([&s, url, generation, pending = std::move(pending)] {
    QString headers;
    WebRequestArgs args;
    args.url = url;
    args.method = 2;  // HEAD: the Date header is all that is needed
    args.timeout = kFetchPhaseSeconds;
    args.responseHeaders = &headers;
    WebRequest(args);
    if (s.ending) return;
    const std::optional<HttpDateFields> fields =
        ParseHttpDate(TextBetween(headers, QStringLiteral("Date:"), QStringLiteral("\r\n")));
    std::lock_guard lock(s.mutex);
    if (generation != s.generation) {
      if (pending) pending->done = true;
      return;
    }
    if (!pending) s.refreshing = false;
    if (fields) {
      s.url = url;
      s.answeredAt = s.BootNow();
      s.lastAnswer = BeijingTimeFromUtcFields(*fields);
    }
    if (pending) {
      if (fields) pending->answer = s.lastAnswer;
      pending->done = true;
    }
  }).detach();
}

void NetworkClock::Refresh(const QString& url) {
  State& s = state();
  {
    std::lock_guard lock(s.mutex);
    if (s.refreshing) return;
    s.refreshing = true;
  }
  StartFetch(url, nullptr);
}

std::optional<QDateTime> NetworkClock::Now(const QString& url, std::chrono::seconds maxAge) const {
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (!s.answeredAt || s.url != url) return std::nullopt;
  const std::chrono::nanoseconds age = s.BootNow() - *s.answeredAt;
  if (age < std::chrono::nanoseconds::zero() || age > maxAge) return std::nullopt;
  return s.lastAnswer.addSecs(std::chrono::duration_cast<std::chrono::seconds>(age).count());
}

std::optional<QDateTime> NetworkClock::Ask(const QString& url, std::chrono::milliseconds wait) {
  // Every confirmation asks anew: the server's answer is the stamp, never a
  // time carried forward from an earlier answer while the server can be heard.
  auto pending = std::make_shared<Pending>();
  StartFetch(url, pending);
  State& s = state();
  const auto until = std::chrono::steady_clock::now() + wait;
  for (;;) {
    {
      std::lock_guard lock(s.mutex);
      if (pending->done) {
        if (pending->answer) return pending->answer;
        break;  // the fetch ended without a time
      }
    }
    if (std::chrono::steady_clock::now() >= until) break;
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return Now(url, kRecallMaxAge);
}

QDateTime BeijingNow(const QString& timeServerUrl) {
  if (std::optional<QDateTime> network = NetworkClock::Instance().Now(timeServerUrl)) return *network;
  return Now();
}

}  // namespace jxc
