#include "app/secret_store.h"

#include <qt6keychain/keychain.h>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

namespace jxc {
namespace {

// Starts the job and waits for it. On time-out the job is left to finish and
// delete itself; nothing refers to this call's locals any more by then.
bool RunJob(QKeychain::Job* job, int timeoutMs) {
  job->setAutoDelete(false);
  job->setInsecureFallback(false);
  bool finished = false;
  QEventLoop loop;
  QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
    finished = true;
    loop.quit();
  });
  QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
  job->start();
  if (!finished) loop.exec(QEventLoop::ExcludeUserInputEvents);
  if (!finished) {
    QObject::disconnect(job, nullptr, &loop, nullptr);
    job->setAutoDelete(true);
  }
  return finished;
}

QString TimeoutText() { return QStringLiteral("密钥环没有应答"); }

int readsStarted = 0;

SecretStore::ReadResult ReadAnswer(const QKeychain::ReadPasswordJob& job) {
  SecretStore::ReadResult result;
  switch (job.error()) {
    case QKeychain::NoError:
      result.available = true;
      result.found = true;
      result.secret = job.textData();
      break;
    case QKeychain::EntryNotFound:
      result.available = true;
      break;
    default:
      result.error = job.errorString();
      break;
  }
  return result;
}

// The desktop services QtKeychain talks to on Linux: the Secret Service
// (gnome-keyring, KeePassXC …) and KWallet.
const char* const kKeyringServices[] = {"org.freedesktop.secrets", "org.kde.kwalletd6", "org.kde.kwalletd5"};

}  // namespace

bool SecretStore::KeyringPresent() {
  // Asked before any job: a job without a service behind it answers with the
  // library's English error text, or may have the desktop ask the operator.
  const QDBusConnection bus = QDBusConnection::sessionBus();
  QDBusConnectionInterface* dbus = bus.isConnected() ? bus.interface() : nullptr;
  if (!dbus) return false;
  const QStringList activatable = dbus->activatableServiceNames().value();
  for (const char* service : kKeyringServices) {
    const QString name = QString::fromLatin1(service);
    if (dbus->isServiceRegistered(name).value() || activatable.contains(name)) return true;
  }
  return false;
}

SecretStore::SecretStore(QString service, int timeoutMs) : service_(std::move(service)), timeoutMs_(timeoutMs) {}

SecretStore::ReadResult SecretStore::Read(const QString& key) const {
  if (!KeyringPresent()) return ReadResult{};
  ++readsStarted;
  auto* job = new QKeychain::ReadPasswordJob(service_);
  job->setKey(key);
  if (!RunJob(job, timeoutMs_)) {
    ReadResult result;
    result.error = TimeoutText();
    return result;
  }
  const ReadResult result = ReadAnswer(*job);
  delete job;
  return result;
}

void SecretStore::ReadLater(const QString& key, QObject* context, std::function<void(const ReadResult&)> done) const {
  if (!KeyringPresent()) {
    // No store on this PC: answered "not available" from the event loop, as a store would.
    QMetaObject::invokeMethod(
        context, [done = std::move(done)] { done(ReadResult{}); }, Qt::QueuedConnection);
    return;
  }
  ++readsStarted;
  auto* job = new QKeychain::ReadPasswordJob(service_);
  job->setKey(key);
  job->setInsecureFallback(false);
  job->setAutoDelete(true);  // also when `context` goes first
  // Answered from the event loop, once the job is done with: the store runs
  // one job at a time, so a job started from inside `finished` would wait
  // for this one.
  QObject::connect(job, &QKeychain::Job::finished, context, [job, context, done = std::move(done)] {
    QMetaObject::invokeMethod(
        context, [done, answer = ReadAnswer(*job)] { done(answer); }, Qt::QueuedConnection);
  });
  job->start();
}

int SecretStore::ReadsStarted() { return readsStarted; }

bool SecretStore::Write(const QString& key, const QString& secret, QString* error) const {
  auto* job = new QKeychain::WritePasswordJob(service_);
  job->setKey(key);
  job->setTextData(secret);
  if (!RunJob(job, timeoutMs_)) {
    if (error) *error = TimeoutText();
    return false;
  }
  const bool ok = job->error() == QKeychain::NoError;
  if (!ok && error) *error = job->errorString();
  delete job;
  return ok;
}

bool SecretStore::Remove(const QString& key, QString* error) const {
  auto* job = new QKeychain::DeletePasswordJob(service_);
  job->setKey(key);
  if (!RunJob(job, timeoutMs_)) {
    if (error) *error = TimeoutText();
    return false;
  }
  const bool ok = job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound;
  if (!ok && error) *error = job->errorString();
  delete job;
  return ok;
}

QString LoginSecretService(const QString& configPath) {
  return QStringLiteral("澜岳进销存系统 ") + QFileInfo(configPath).absoluteFilePath();
}

}  // namespace jxc
