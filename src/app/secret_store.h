#pragma once
// The desktop's secret store (Secret Service / KWallet, through QtKeychain).
// Read, Write and Remove wait for their job in a local event loop that leaves
// user input queued; ReadLater answers through a callback instead, for
// windows that must not wait for a slow or locked keyring.
#include <QString>
#include <functional>

class QObject;

namespace jxc {

class SecretStore {
 public:
  struct ReadResult {
    bool available = false;  // a store answered (found or not)
    bool found = false;
    QString secret;
    QString error;  // why the store is not available
  };

  // `service` groups the entries of one installation.
  explicit SecretStore(QString service, int timeoutMs = 30000);

  ReadResult Read(const QString& key) const;
  // Starts a read and returns at once; `done` runs from the event loop when
  // the store answers, unless `context` is gone by then.
  void ReadLater(const QString& key, QObject* context, std::function<void(const ReadResult&)> done) const;
  // Reads started by this process so far (both kinds): lets tests see that a
  // start-up did not touch the store.
  static int ReadsStarted();
  // Whether the PC runs a keyring service (or can start one) on its session
  // bus; without one no read is started.
  static bool KeyringPresent();
  bool Write(const QString& key, const QString& secret, QString* error = nullptr) const;
  // A missing entry counts as removed.
  bool Remove(const QString& key, QString* error = nullptr) const;

  const QString& Service() const { return service_; }

 private:
  QString service_;
  int timeoutMs_;
};

// The service under which the remembered login of the installation whose
// settings file is `configPath` is kept (two installations on one PC keep
// their own).
QString LoginSecretService(const QString& configPath);

}  // namespace jxc
