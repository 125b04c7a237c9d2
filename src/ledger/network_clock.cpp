#include "ledger/network_clock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimeZone>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "web/http_date.h"
#include "web/web_request.h"
#include "web/web_text.h"

namespace jxc {

using Monotonic = std::chrono::steady_clock;

struct NetworkClock::State {
  mutable std::mutex mutex;
  QString url;                          // the server the offset belongs to
  std::optional<Monotonic::time_point> learnedAt;
  QDateTime beijingAtLearn;             // the server's Beijing time at learnedAt
  bool fetching = false;
  unsigned generation = 0;              // bumped by Reset: a late fetch is dropped
  // Set when the application object goes: a fetch finishing after that must
  // not touch anything the program's end is tearing down.
  std::atomic<bool> ending{false};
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

void NetworkClock::Reset() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.learnedAt.reset();
  s.url.clear();
  s.fetching = false;
  ++s.generation;
}

void NetworkClock::Refresh(const QString& url) {
  State& s = state();
  unsigned generation;
  {
    std::lock_guard lock(s.mutex);
    if (s.fetching) return;
    s.fetching = true;
    generation = s.generation;
  }
  // A detached thread: a server that never answers must not hold up the
  // window, nor the program's end.
  std::thread([&s, url, generation] {
    QString headers;
    WebRequestArgs args;
    args.url = url;
    args.method = 2;  // HEAD: the Date header is all that is needed
    args.timeout = kFetchPhaseSeconds;
    args.responseHeaders = &headers;
    WebRequest(args);
    if (s.ending) return;
    const Monotonic::time_point at = Monotonic::now();
    const std::optional<HttpDateFields> fields =
        ParseHttpDate(TextBetween(headers, QStringLiteral("Date:"), QStringLiteral("\r\n")));
    std::lock_guard lock(s.mutex);
    if (generation != s.generation) return;
    s.fetching = false;
    if (!fields) return;
    s.url = url;
    s.learnedAt = at;
    s.beijingAtLearn = BeijingTimeFromUtcFields(*fields);
  }).detach();
}

std::optional<QDateTime> NetworkClock::Now(const QString& url, std::chrono::seconds maxAge) const {
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (!s.learnedAt || s.url != url) return std::nullopt;
  const auto age = Monotonic::now() - *s.learnedAt;
  if (age > maxAge) return std::nullopt;
  const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(age).count();
  return s.beijingAtLearn.addSecs(seconds);
}

std::optional<QDateTime> NetworkClock::NowOrWait(const QString& url, std::chrono::milliseconds wait) {
  if (auto now = Now(url)) {
    // Keep the offset fresh for the next confirmation.
    if (!Now(url, std::chrono::minutes(5))) Refresh(url);
    return now;
  }
  Refresh(url);
  const Monotonic::time_point until = Monotonic::now() + wait;
  while (Monotonic::now() < until) {
    if (auto now = Now(url)) return now;
    {
      State& s = state();
      std::lock_guard lock(s.mutex);
      if (!s.fetching) break;  // the fetch ended without a time
    }
    if (QCoreApplication::instance())
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return Now(url);
}

}  // namespace jxc
