#include "app/login_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QUrl>

#include "jxc_version.h"
#include "ledger/workspace.h"
#include "settings/app_config.h"
#include "settings/ini_file.h"
#include "ui/common/dialogs.h"
#include "ui/common/window_geometry.h"
#include "ui/main/artwork.h"
#include "ui/main/main_window.h"

namespace jxc {
namespace {

const QString kUserSection = QStringLiteral("user");
const QString kAccountKey = QStringLiteral("账号");
const QString kPasswordKey = QStringLiteral("密码");
const QString kTextSection = QStringLiteral("text");
const QString kRememberKey = QStringLiteral("选择框1选择");
const QString kTicked = QStringLiteral(" 真");
const QString kUnticked = QStringLiteral(" 假");

// The key probed when no account is remembered yet: only the store's answer counts.
const QString kProbeKey = QStringLiteral("-");

// The logo as drawn at build time (raw premultiplied ARGB32 pixels): drawing
// it here would cost a CJK font look-up and glyph rendering at every start.
QPixmap LoginLogo(int width, int height) {
  QFile file(QStringLiteral(":/app/login_logo.argb"));
  if (file.open(QIODevice::ReadOnly)) {
    const QByteArray pixels = file.readAll();
    if (pixels.size() == qsizetype(width) * height * 4) {
      const QImage image(reinterpret_cast<const uchar*>(pixels.constData()), width, height, width * 4,
                         QImage::Format_ARGB32_Premultiplied);
      return QPixmap::fromImage(image.copy());
    }
  }
  return LogoPixmap(width, height);
}

// Lays out the window's captions once before any control exists, so that
// the faces they need (a CJK face, regular and bold) are loaded while the
// session bus is still being connected on a worker (main.cpp) rather than in
// the first paint. The texts are the captions below; a caption missing here
// costs time, not function.
void LoadCaptionFaces(const QFont& font) {
  QFontMetrics(font).horizontalAdvance(QStringLiteral("用户名密  码记住密码登陆版本号:" JXC_VERSION));
  QFont bold = font;
  bold.setBold(true);
  QFontMetrics(bold).horizontalAdvance(QStringLiteral("进销存管理系统"));
}

template <typename T>
T* Place(T* widget, const char* name, int x, int y, int w, int h) {
  widget->setObjectName(QString::fromUtf8(name));
  widget->setGeometry(x, y, w, h);
  return widget;
}

}  // namespace

LoginWindow::LoginWindow(QWidget* parent)
    : QWidget(parent),
      workspace_(std::make_unique<Workspace>(AppConfig::Load())),
      store_(LoginSecretService(ConfigPath())) {
  setObjectName(QStringLiteral("LoginWindow"));
  setWindowTitle(QStringLiteral("进销存管理系统"));
  setAttribute(Qt::WA_DeleteOnClose);
  LoadCaptionFaces(font());
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  SetOuterSize(this, QSize(380, 194), true);
  CenterOnScreen(this);

  logo_ = Place(new QLabel(this), "图片框1", 16, 16, 147, 67);
  logo_->setPixmap(LoginLogo(147, 67));
  title_ = Place(new QLabel(QStringLiteral("进销存管理系统"), this), "透明标签3", 34, 80, 150, 24);
  QFont bold = title_->font();
  bold.setBold(true);
  title_->setFont(bold);
  userLabel_ = Place(new QLabel(QStringLiteral("用户名"), this), "透明标签1", 190, 23, 40, 24);
  user_ = Place(new QLineEdit(this), "编辑框_用户名", 238, 25, 120, 21);
  user_->setAccessibleName(userLabel_->text());
  userLabel_->setBuddy(user_);
  passwordLabel_ = Place(new QLabel(QStringLiteral("密  码"), this), "透明标签2", 190, 65, 40, 24);
  password_ = Place(new QLineEdit(this), "编辑框_密码", 238, 67, 120, 21);
  password_->setAccessibleName(passwordLabel_->text());
  passwordLabel_->setBuddy(password_);
  password_->setEchoMode(QLineEdit::Password);
  password_->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));  // '*'
  remember_ = Place(new QCheckBox(QStringLiteral("记住密码"), this), "选择框_记住密码", 288, 99, 69, 16);
  login_ = Place(new QPushButton(QStringLiteral("登陆"), this), "按钮_登陆", 286, 126, 72, 32);
  login_->setAutoDefault(false);
  versionCaption_ = Place(new QLabel(QStringLiteral("版本号:"), this), "透明标签_取时间", 9, 139, 47, 24);
  version_ = Place(new QLabel(QStringLiteral(JXC_VERSION), this), "透明标签_版本号", 56, 139, 47, 24);

  connect(login_, &QPushButton::clicked, this, &LoginWindow::AttemptLogin);
  // Enter logs in from the password field only; in the user-name field it does nothing.
  connect(password_, &QLineEdit::returnPressed, this, &LoginWindow::AttemptLogin);

  // Created handler; the database is opened once the window is on the
  // screen (FinishStart).
  LoadLoginFields();
  // Ticking the box (by mouse, Space or an assistive tool) asks whether the
  // store can keep the password, so that its tooltip can say so.
  connect(remember_, &QCheckBox::toggled, this, [this](bool ticked) {
    if (ticked && shown_) AskSecretStore();
  });
}

void LoginWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  shown_ = true;
}

void LoginWindow::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  if (finishQueued_) return;
  finishQueued_ = true;
  // Runs on the next turn of the event loop, when this first frame has been
  // handed to the display.
  QMetaObject::invokeMethod(this, &LoginWindow::FinishStart, Qt::QueuedConnection);
}

void LoginWindow::FinishStart() {
  if (started_) return;
  started_ = true;
  // The keyring may take long (locked, slow) to answer: the remembered
  // password follows when the answer comes.
  if (remember_->isChecked()) AskSecretStore();
  // A login attempted before this has connected, or said why not, already.
  if (connectTried_) return;
  if (!EnsureConnected()) ReportConnectionFailure();
}

MainWindow* LoginWindow::OpenedMainWindow() const { return mainWindow_.data(); }

LoginWindow::~LoginWindow() {
  // Being destroyed: the fields are saved whatever ended the window.
  if (!fieldsSaved_) SaveLoginFields();
}

void LoginWindow::closeEvent(QCloseEvent* event) {
  if (!fieldsSaved_) SaveLoginFields();
  event->accept();
}

void LoginWindow::ReportConnectionFailure() {
  // What failed (a missing database file and its path, the server's answer)
  // on a line of its own below the message.
  QString text = QStringLiteral("数据库连接失败.");
  if (const QString why = Work().ConnectionError(); !why.isEmpty()) text += QLatin1Char('\n') + why;
  dialogs().Message(this, text, QStringLiteral("连接错误"), MsgIcon::Information, MsgButtons::Ok);
}

void LoginWindow::LoadLoginFields() {
  const QString account = ReadIni(ConfigPath(), kUserSection, kAccountKey);
  const QString legacyPassword = ReadIni(ConfigPath(), kUserSection, kPasswordKey);
  const bool ticked = ReadIni(ConfigPath(), kTextSection, kRememberKey) == QStringLiteral("真");
  user_->setText(account);
  remember_->setChecked(ticked);
  rememberedAccount_ = ticked ? account : QString();

  if (!legacyPassword.isEmpty()) {
    // An older client kept the password in clear text: use it this once; the
    // file never holds it again, the store takes it once it has answered.
    password_->setText(legacyPassword);
    if (ticked && !account.isEmpty()) legacyPassword_ = legacyPassword;
    WriteIni(ConfigPath(), kUserSection, kPasswordKey, QString());
  }
}

void LoginWindow::AskSecretStore() {
  if (storeAsked_) return;
  storeAsked_ = true;
  const QString account = rememberedAccount_;
  store_.ReadLater(account.isEmpty() ? kProbeKey : account, this,
                   [this](const SecretStore::ReadResult& answer) { TakeStoreAnswer(answer); });
}

void LoginWindow::TakeStoreAnswer(const SecretStore::ReadResult& answer) {
  storeAvailable_ = answer.available;
  const QString& account = rememberedAccount_;
  if (answer.available && !account.isEmpty()) {
    if (!legacyPassword_.isEmpty()) {
      store_.Write(account, legacyPassword_);
    } else if (answer.found && password_->text().isEmpty() && user_->text() == account) {
      // Only into an untouched form: what the operator typed meanwhile stays.
      password_->setText(answer.secret);
    }
  }
  legacyPassword_.clear();

  if (answer.available) {
    remember_->setToolTip(QStringLiteral("密码保存在系统的密钥环中，不写入 config.ini。"));
  } else {
    // In the operator's language only: the store's own reason is English.
    remember_->setToolTip(QStringLiteral("这台电脑没有可用的密钥环，密码不能在这里记住，只记住用户名。"));
  }
}

void LoginWindow::SaveLoginFields() {
  fieldsSaved_ = true;
  const QString name = user_->text();
  const QString password = password_->text();
  // The settings path is looked up again for each write.
  if (remember_->isChecked()) {
    WriteIni(ConfigPath(), kUserSection, kAccountKey, name);
    // config.ini keeps its key, always empty: the password lives in the secret store.
    WriteIni(ConfigPath(), kUserSection, kPasswordKey, QString());
    WriteIni(ConfigPath(), kTextSection, kRememberKey, kTicked);
    // Not answered yet: the operator asked to remember, so try.
    if (!storeAvailable_.value_or(true)) return;
    if (!rememberedAccount_.isEmpty() && rememberedAccount_ != name) store_.Remove(rememberedAccount_);
    if (name.isEmpty()) return;
    if (password.isEmpty()) {
      store_.Remove(name);
    } else {
      store_.Write(name, password);
    }
  } else {
    WriteIni(ConfigPath(), kTextSection, kRememberKey, kUnticked);
    WriteIni(ConfigPath(), kUserSection, kAccountKey, QString());
    WriteIni(ConfigPath(), kUserSection, kPasswordKey, QString());
    // Not answered yet and nothing remembered at start: nothing of ours is
    // in the store, so it is not woken up.
    if (!storeAvailable_.value_or(!rememberedAccount_.isEmpty())) return;
    if (!rememberedAccount_.isEmpty()) store_.Remove(rememberedAccount_);
    if (!name.isEmpty() && name != rememberedAccount_) store_.Remove(name);
  }
}

Workspace& LoginWindow::Work() {
  // Handed over by a login that went through: a later call starts afresh.
  if (!workspace_) workspace_ = std::make_unique<Workspace>(AppConfig::Load());
  return *workspace_;
}

bool LoginWindow::EnsureConnected() {
  connectTried_ = true;
  // The database was out of reach so far: try again before judging the login.
  return Work().Connect();
}

void LoginWindow::AttemptLogin() {
  // The release check waits with the event loop running; a second click or
  // Enter meanwhile must not start a second login.
  if (attempting_) return;
  attempting_ = true;
  // Closing the window during that wait destroys it there: from then on
  // nothing of it may be touched.
  const QPointer<LoginWindow> alive(this);
  struct Reset {
    QPointer<LoginWindow> window;
    ~Reset() {
      if (window) window->attempting_ = false;
    }
  } reset{alive};

  const QString name = user_->text();
  const QString typed = password_->text();
  if (name.isEmpty() || typed.isEmpty()) {
    dialogs().Message(this, QStringLiteral("请输入完整账号密码"));
    return;
  }
  if (!EnsureConnected()) {
    ReportConnectionFailure();
    return;
  }
  switch (Work().LogIn(name, typed)) {
    case Workspace::LoginResult::ConnectionLost:
      ReportConnectionFailure();
      return;
    case Workspace::LoginResult::Refused:
      dialogs().Message(this, QStringLiteral("用户名或密码错误"), QStringLiteral("错误"));
      return;
    case Workspace::LoginResult::Disabled:
      dialogs().Message(this, DisabledLoginText(), QStringLiteral("错误"));
      return;
    case Workspace::LoginResult::SignedIn:
      break;
  }
  dialogs().Message(this, QStringLiteral("登陆成功"));

  const int newVersion = CheckForNewVersion();
  if (!alive) return;  // closed during the check: the operator gave up the login
  if (newVersion == 1) {
    if (dialogs().Message(this, QStringLiteral("有新版本.是否更新?"), QStringLiteral("提示"), MsgIcon::None,
                          MsgButtons::YesNo) == MsgAnswer::Yes) {
      dialogs().OpenUrl(QUrl(AppConfig::Load().downloadUrl));
    }
  } else {
    mainWindow_ = new MainWindow(std::move(workspace_));
    mainWindow_->show();
  }
  // The window is destroyed once this routine has returned (deferred delete).
  close();
}

int LoginWindow::CheckForNewVersion() {
  EnsureConnected();  // not yet opened when asked before the first paint
  const bool differs = Work().ReleasedVersion() != QStringLiteral(JXC_VERSION);
  // Nothing of the window is used after the wait, which may have destroyed it.
  WaitProcessingEvents(200);
  return differs ? 1 : 0;
}

bool LoginWindow::WaitProcessingEvents(int milliseconds) {
  QEventLoop loop;
  QTimer timer;
  timer.setSingleShot(true);
  timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
  timer.start(std::max(0, milliseconds));
  loop.exec();
  return true;
}

}  // namespace jxc
