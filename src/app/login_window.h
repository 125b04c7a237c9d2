#pragma once
// The start window: operator login, remembered login and the release check.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include "app/secret_store.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace jxc {

class MainWindow;
class Workspace;

class LoginWindow : public QWidget {
  Q_OBJECT
 public:
  explicit LoginWindow(QWidget* parent = nullptr);
  ~LoginWindow() override;

  // The login routine shared by "登陆" and Enter in the password field.
  void AttemptLogin();
  // 1 when banben's version differs from the client's own, else 0 (the database
  // is opened first if it has not been yet). Waits 200 ms
  // with the event loop running afterwards: the window may be closed, and
  // destroyed, before it returns.
  int CheckForNewVersion();
  // Waits `milliseconds` while the event loop keeps running; returns true.
  static bool WaitProcessingEvents(int milliseconds);
  // What the window does once it is on the screen (run on the event-loop
  // turn after its first paint): asks the secret store for a remembered
  // password, then opens the database, reporting a failure as the login
  // does. At most once; a login attempted before has opened the database.
  void FinishStart();
  bool StartFinished() const { return started_; }

  // Whether the desktop's secret store can keep the remembered password;
  // false until it has answered. It is asked after the window is shown, and
  // only when a login is remembered or the box gets ticked.
  bool SecretStoreAvailable() const { return storeAvailable_.value_or(false); }
  bool SecretStoreAnswered() const { return storeAvailable_.has_value(); }
  // The main window opened by the last successful login, if any.
  MainWindow* OpenedMainWindow() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void LoadLoginFields();
  void SaveLoginFields();
  void AskSecretStore();
  void TakeStoreAnswer(const SecretStore::ReadResult& answer);
  bool EnsureConnected();
  void ReportConnectionFailure();
  Workspace& Work();

  // 数据库连接1: the login's workspace, handed to the main window it opens.
  std::unique_ptr<Workspace> workspace_;
  SecretStore store_;
  std::optional<bool> storeAvailable_;  // unknown until the store answers
  bool storeAsked_ = false;
  bool shown_ = false;
  bool finishQueued_ = false;
  bool started_ = false;       // FinishStart has run
  bool connectTried_ = false;  // the database has been opened, or tried, since the window was made
  QString rememberedAccount_;  // the account config.ini named at start
  QString legacyPassword_;     // a clear-text password of an older config, to move into the store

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

}  // namespace jxc
