#pragma once
// The start window: operator login, remembered login and the release check.
#include <QPointer>
#include <QString>
#include <QWidget>

#include "app/secret_store.h"
#include "db/db_access.h"
#include "settings/app_config.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace jxc {

class MainWindow;

class LoginWindow : public QWidget {
  Q_OBJECT
 public:
  explicit LoginWindow(QWidget* parent = nullptr);
  ~LoginWindow() override;

  // The login routine shared by "登陆" and Enter in the password field.
  void AttemptLogin();
  // 1 when banben's version differs from ClientVersion, else 0. Waits 200 ms
  // with the event loop running afterwards: the window may be closed, and
  // destroyed, before it returns.
  int CheckForNewVersion();
  // Waits `milliseconds` while the event loop keeps running; returns true.
  static bool WaitProcessingEvents(int milliseconds);

  // Whether the desktop's secret store can keep the remembered password.
  bool SecretStoreAvailable() const { return storeAvailable_; }
  // The main window opened by the last successful login, if any.
  MainWindow* OpenedMainWindow() const;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void LoadLoginFields();
  void SaveLoginFields();
  bool EnsureConnected();
  void ReportConnectionFailure();

  DbConnection db_{AppConfig::Load()};  // 数据库连接1
  RecordSet rs_;     // 记录集1
  SecretStore store_;
  bool storeAvailable_ = false;
  QString rememberedAccount_;  // the account config.ini named at start

  QLabel* logo_;
  QLabel* title_;
  QLabel* userLabel_;
  QLineEdit* user_;
  QLabel* passwordLabel_;
  QLineEdit* password_;
  QCheckBox* remember_;
  QPushButton* login_;
  QLabel* versionCaption_;
  QLabel* version_;

  QPointer<MainWindow> mainWindow_;
  bool attempting_ = false;
  bool fieldsSaved_ = false;
};

// Passwords compared byte for byte (letter case counts), in a time that does
// not depend on where the first difference lies.
bool SamePassword(const QString& stored, const QString& typed);

}  // namespace jxc
