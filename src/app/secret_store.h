#pragma once
// The desktop's secret store (Secret Service / KWallet, through QtKeychain),
// used synchronously: each call waits for its job in a local event loop that
// leaves user input queued.
#include <QString>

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
