// Stock-out page against the bare database work it stands for, on a
// storeroom of 100 000 products:
//   1. "确认出库" of 100 out-list lines as the operator gets it: the whole
//      handler (time stamp, booking, message, issue sheet laid out, its
//      preview window shown and painted, page emptied) against a fixed limit
//      of 50 ms (goal: at or below it), and against the booking transaction
//      alone (for information);
//   2. the booking transaction alone vs the same 200 statements and its
//      document (last serial, document row, lines) sent bare in one transaction (goal: ratio <= 1.2). B goes through
//      the very connection the page uses (opened by the client, so with its flags and its page cache), starts its
//      transaction the way the booking does (BEGIN IMMEDIATE) and binds the same values to statements prepared once and
//      kept, as the client keeps its own;
//   3. one suggestion refresh on 100 000 stock rows vs the same SELECT bare on
//      the page's own connection (goal: ratio <= 1.2), for a keyword matching
//      many names and one matching a few.
// The preview is shown the way the client shows it and the handler's clock
// runs until its first paint is done (the paint the operator sees, none
// forced on top); closing it is the operator's later act and is not timed.
// Embedded database, 31 rounds, medians.
#include <sqlite3.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bare_sqlite.h"
#include "db/db_access.h"
#include "db/schema.h"
#include "ledger/documents/documents.h"
#include "ledger/issue/issue_booking.h"
#include "ledger/issue/issue_statements.h"
#include "ledger/posting/booking_clock.h"
#include "settings/app_config.h"
#include "settings/ini_file.h"
#include "signed_in.h"
#include "ui/common/dialogs.h"
#include "ui/common/main_context.h"
#include "ui/stockout/stock_out_page.h"

using namespace jxc;

namespace {

// Answers every box at once. A preview is shown as the client shows it, and
// events are processed until its page view has been painted once; the
// preview stays open until Close(), after the clock.
class SilentDialogs : public Dialogs {
 public:
  MsgAnswer Message(QWidget*, const QString&, const QString&, MsgIcon, MsgButtons) override { return MsgAnswer::Ok; }
  std::optional<QString> Input(QWidget*, const QString&, const QString&, bool, const QString&) override {
    return std::nullopt;
  }
  QString SaveFile(QWidget*, const QString&, const QString&, const QString&, const QString&) override { return {}; }
  int ExecModal(QDialog*) override { return QDialog::Rejected; }
  bool OpenUrl(const QUrl&) override { return false; }
  void ShowPreview(QDialog* preview) override {
    auto* view = preview->findChild<QGraphicsView*>();
    if (!view) std::exit(1);
    PaintSeen seen(view->viewport());
    preview->setModal(false);
    preview->show();
    // The paint event is seen as it starts; processEvents returns once it is done.
    QElapsedTimer waited;
    waited.start();
    while (!seen.painted && waited.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!seen.painted) std::exit(1);
    shown_ = preview;
  }
  // Closes the preview shown last and lets it go.
  void Close() {
    if (shown_) shown_->close();
    shown_ = nullptr;
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  std::unique_ptr<ProgressSink> Progress(QWidget*, const QString&, int) override { return {}; }
  QAction* PopupMenu(QMenu*, const QPoint&) override { return nullptr; }

 private:
  struct PaintSeen : QObject {
    explicit PaintSeen(QWidget* w) : widget(w) { w->installEventFilter(this); }
    ~PaintSeen() override {
      if (widget) widget->removeEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) painted = true;
      return false;
    }
    QPointer<QWidget> widget;
    bool painted = false;
  };
  QPointer<QDialog> shown_;
};

constexpr int kLines = 100;
constexpr int kStockRows = 100000;
constexpr int kStoreroomRows = kStockRows;
constexpr double kHandlerLimitMs = 50;
constexpr int kRounds = 31;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

template <typename F>
double TimeMs(F&& body) {
  QElapsedTimer t;
  t.start();
  body();
  return double(t.nsecsElapsed()) / 1e6;
}

void Run(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", sql, error ? error : "?");
    std::exit(1);
  }
}

// One statement, prepared once and kept (as the client keeps its own), its
// values bound (texts as text, numbers as 64-bit integers), stepped and reset.
void RunBound(sqlite3* db, bench::KeptStatements& kept, const SqlStatement& s, qint64* first = nullptr) {
  const QByteArray text = s.text.toUtf8();
  sqlite3_stmt* st = kept.Get(text);
  if (!st) std::exit(1);
  for (int i = 0; i < s.values.size(); ++i) {
    const QVariant& v = s.values[i];
    if (v.typeId() == QMetaType::QString) {
      const QByteArray t = v.toString().toUtf8();
      sqlite3_bind_text(st, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    } else {
      sqlite3_bind_int64(st, i + 1, v.toLongLong());
    }
  }
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW)
    if (first) *first = sqlite3_column_int64(st, 0);
  sqlite3_reset(st);
  if (rc != SQLITE_DONE) {
    std::fprintf(stderr, "%s: %s\n", text.constData(), sqlite3_errmsg(db));
    std::exit(1);
  }
}

QString Num(int i) { return QStringLiteral("N%1").arg(i, 6, 10, QLatin1Char('0')); }
// 20 000 distinct names; products sharing a name differ in brand and model.
QString Name(int i) { return QStringLiteral("产品%1").arg(i % 20000, 5, 10, QLatin1Char('0')); }
QString Brand(int i) { return QStringLiteral("品牌%1").arg(i % 7); }
QString Model(int i) { return QStringLiteral("型号%1").arg(i % 13); }

// A database file of `rows` stock rows in 北京, 1000 pieces each.
void CreateDatabase(const QString& file, int rows) {
  {
    QSqlDatabase s = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("setup"));
    s.setDatabaseName(file);
    s.open();
    QString error;
    if (!CreateSqliteSchema(s, &error)) {
      std::fprintf(stderr, "schema: %s\n", qPrintable(error));
      std::exit(1);
    }
    s.transaction();
    QSqlQuery q(s);
    q.prepare(
        QStringLiteral("INSERT INTO tab_total (num,name,brand,unit,specs,quantity,time,place) "
                       "VALUES (?,?,?,?,'个',1000,'2024-01-01 08:00:00','北京')"));
    for (int i = 0; i < rows; ++i) {
      q.addBindValue(Num(i));
      q.addBindValue(Name(i));
      q.addBindValue(Brand(i));
      q.addBindValue(Model(i));
      q.exec();
    }
    s.commit();
    s.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("setup"));
}

// One page on its own workspace on the database of config.ini, an ordinary
// operator of 北京 signed in.
struct Client {
  static std::unique_ptr<Workspace> SignIn() {
    std::unique_ptr<Workspace> signedIn = bench::SignedIn(AppConfig::Load(), 3, QStringLiteral("北京"));
    if (!signedIn) std::exit(1);
    return signedIn;
  }
  std::unique_ptr<Workspace> workspace = SignIn();
  MainContext ctx{*workspace, nullptr};
  StockOutPage page{ctx};
};

void UseDatabase(const QTemporaryDir& dir, const QString& fileName) {
  const QString ini = dir.filePath(QStringLiteral("config.ini"));
  SetConfigPath(ini);
  WriteIni(ini, QStringLiteral("database"), QStringLiteral("backend"), QStringLiteral("sqlite"));
  WriteIni(ini, QStringLiteral("database"), QStringLiteral("sqlite_file"), fileName);
  // No time server: the database clock stamps the rows, as when offline.
  WriteIni(ini, QStringLiteral("web"), QStringLiteral("time_url"), QStringLiteral("http://127.0.0.1:9"));
}

void BenchConfirmation(const QTemporaryDir& dir, SilentDialogs& silent) {
  const QString file = dir.filePath(QStringLiteral("storeroom.sqlite"));
  CreateDatabase(file, kStoreroomRows);
  UseDatabase(dir, QStringLiteral("storeroom.sqlite"));
  Client client;
  StockOutPage& page = client.page;
  // The bare statements go through the very connection the page uses, so both
  // find the same page cache.
  sqlite3* bare = client.workspace->SqliteHandle();
  bench::KeptStatements kept(bare);

  auto reset = [&] {
    Run(bare, "DELETE FROM chu_ku");
    Run(bare, "UPDATE tab_total SET quantity = 1000 WHERE quantity <> 1000");
    // Every run starts from an empty write-ahead log, so no run pays for a
    // checkpoint the one before it left.
    Run(bare, "PRAGMA wal_checkpoint(TRUNCATE)");
  };
  // The out-list as AddOutListRow leaves it: 3 of 1000 issued, 997 left.
  auto fillOutList = [&] {
    page.ClearOutList();
    for (int i = 0; i < kLines; ++i) {
      const int n = i * 17;
      IssueLine line;
      line.num = Num(n);
      line.name = Name(n);
      line.brand = Brand(n);
      line.model = Model(n);
      line.unitOfMeasure = QStringLiteral("个");
      line.quantity = 3;
      line.stockBefore = 1000;
      line.place = QStringLiteral("北京");
      line.project = QStringLiteral("一号工程");
      page.AppendOutLine(std::move(line));
    }
  };
  // The same statements as data: sent bare through SQLite's C interface with
  // their values bound.
  std::vector<SqlStatement> statements;
  for (int i = 0; i < kLines; ++i) {
    const int n = i * 17;
    const QString place = QStringLiteral("北京");
    statements.push_back(stockout::UpdateStockStatement(997, Num(n), Name(n), place, 1000));
    statements.push_back(stockout::InsertIssueStatement(Num(n), Name(n), Brand(n), Model(n), QStringLiteral("个"), 3,
                                                        QStringLiteral("2024-03-05 14:07:09"), place,
                                                        QStringLiteral("一号工程")));
  }
  // And the booking's document: the day's last serial, the document, its lines.
  DocumentDraft draft;
  draft.kind = doc::kIssue;
  draft.place = QStringLiteral("北京");
  draft.project = QStringLiteral("一号工程");
  draft.account = QStringLiteral("bench");
  for (int i = 0; i < kLines; ++i) {
    const int n = i * 17;
    draft.lines.push_back(
        {i + 1, Num(n), Name(n), Brand(n), Model(n), QStringLiteral("个"), 3, QStringLiteral("一号工程"), 0, 0});
  }
  const QDate day(2024, 3, 5);
  auto sendBare = [&] {
    Run(bare, "BEGIN IMMEDIATE");
    for (const SqlStatement& s : statements) RunBound(bare, kept, s);
    qint64 last = 0;
    RunBound(bare, kept, LastSerialStatement(doc::kIssue, day), &last);
    const QString number = DocumentNumber(doc::kIssue, day, int(last) + 1);
    RunBound(bare, kept, InsertDocumentStatement(number, int(last) + 1, draft, QStringLiteral("2024-03-05 14:07:09")));
    RunBound(bare, kept, InsertDocumentLinesStatement(number, draft.lines, 0));
    Run(bare, "COMMIT");
  };

  // Per round: the whole handler, the time plus the booking transaction, the
  // booking transaction alone and the bare statements, in an order that
  // rotates so that no variant always runs on a warm or a cold log.
  enum { kHandler, kTimed, kBooking, kBare, kVariants };
  std::vector<double> ms[kVariants];
  std::vector<double> ratio[kVariants];
  const BookingStamp stamp = BookingClock::StampFor(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), false);
  for (int round = 0; round < kRounds; ++round) {
    double took[kVariants] = {};
    for (int k = 0; k < kVariants; ++k) {
      const int v = (round + k) % kVariants;
      reset();
      fillOutList();
      switch (v) {
        case kHandler:
          took[v] = TimeMs([&] {
            if (!page.ConfirmStockOut()) std::exit(1);
          });
          silent.Close();
          break;
        case kTimed:
          took[v] = TimeMs([&] {
            const auto time = client.workspace->BookingTime();
            if (!time || !client.workspace->BookIssue(page.OutLines(), *time).Booked()) std::exit(1);
          });
          break;
        case kBooking:
          took[v] = TimeMs([&] {
            if (!client.workspace->BookIssue(page.OutLines(), stamp).Booked()) std::exit(1);
          });
          break;
        case kBare:
          took[v] = TimeMs(sendBare);
          break;
      }
    }
    for (int v = 0; v < kVariants; ++v) {
      ms[v].push_back(took[v]);
      ratio[v].push_back(took[v] / took[kBare]);
    }
  }
  std::printf(
      "confirmation of %d lines (storeroom of %d products); bare 200 statements in one "
      "transaction %.2f ms (medians; ratios per round against the bare run):\n",
      kLines, kStoreroomRows, Median(ms[kBare]));
  std::printf("  booking transaction %.2f ms, ratio %.2f (goal <= 1.2)\n", Median(ms[kBooking]),
              Median(ratio[kBooking]));
  std::printf("  booking time (time server down: database clock) + transaction %.2f ms, ratio %.2f\n",
              Median(ms[kTimed]), Median(ratio[kTimed]));
  std::printf(
      "  whole handler (also message, issue-sheet preview shown and painted, emptied page) %.2f ms "
      "(min %.2f, max %.2f), ratio %.2f; goal <= %.0f ms: %s\n",
      Median(ms[kHandler]), *std::min_element(ms[kHandler].begin(), ms[kHandler].end()),
      *std::max_element(ms[kHandler].begin(), ms[kHandler].end()), Median(ratio[kHandler]), kHandlerLimitMs,
      Median(ms[kHandler]) <= kHandlerLimitMs ? "met" : "MISSED");
  std::vector<double> handlerVsBooking;
  for (size_t i = 0; i < ms[kHandler].size(); ++i) handlerVsBooking.push_back(ms[kHandler][i] / ms[kBooking][i]);
  std::printf("  whole handler against the booking transaction alone: ratio %.2f\n", Median(handlerVsBooking));
  // The limit here is a fixed time: A is the handler against 50 ms.
  std::printf("RESULT|stockout confirmation with preview vs 50 ms|%.2f|%.2f|%.2f|%.2f|%.2f|1.00\n",
              Median(ms[kHandler]), kHandlerLimitMs, Median(ms[kHandler]) / kHandlerLimitMs,
              *std::min_element(ms[kHandler].begin(), ms[kHandler].end()) / kHandlerLimitMs,
              *std::max_element(ms[kHandler].begin(), ms[kHandler].end()) / kHandlerLimitMs);
  std::printf("RESULT|stockout whole handler, preview shown (vs booking)|%.2f|%.2f|%.2f|%.2f|%.2f|-\n",
              Median(ms[kHandler]), Median(ms[kBooking]), Median(handlerVsBooking),
              *std::min_element(handlerVsBooking.begin(), handlerVsBooking.end()),
              *std::max_element(handlerVsBooking.begin(), handlerVsBooking.end()));
  std::printf("RESULT|stockout booking transaction|%.2f|%.2f|%.2f|%.2f|%.2f|1.20\n", Median(ms[kBooking]),
              Median(ms[kBare]), Median(ratio[kBooking]),
              *std::min_element(ratio[kBooking].begin(), ratio[kBooking].end()),
              *std::max_element(ratio[kBooking].begin(), ratio[kBooking].end()));
}

void BenchSuggestions(const QTemporaryDir& dir) {
  const QString file = dir.filePath(QStringLiteral("large.sqlite"));
  CreateDatabase(file, kStockRows);
  UseDatabase(dir, QStringLiteral("large.sqlite"));
  Client client;
  sqlite3* bare = client.workspace->SqliteHandle();
  bench::KeptStatements kept(bare);

  struct Keyword {
    QString text;
    const char* what;
  };
  const Keyword keywords[] = {
      {QStringLiteral("产品1"), "half of the names"},
      {QStringLiteral("产品123"), "a few names"},
  };
  for (const Keyword& k : keywords) {
    const SqlStatement select = stockout::SuggestionStatement(k.text, false, QStringLiteral("北京"));
    const QByteArray text = select.text.toUtf8();
    std::vector<QByteArray> values;
    for (const QVariant& v : select.values) values.push_back(v.toString().toUtf8());
    std::vector<double> refresh, plain;
    int names = 0;
    for (int round = 0; round < kRounds; ++round) {
      client.page.SetNameText(QString());
      refresh.push_back(TimeMs([&] { client.page.nameBox()->setText(k.text); }));
      plain.push_back(TimeMs([&] {
        sqlite3_stmt* st = kept.Get(text);
        for (size_t i = 0; i < values.size(); ++i)
          sqlite3_bind_text(st, int(i) + 1, values[i].constData(), int(values[i].size()), SQLITE_STATIC);
        int rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) rows += sqlite3_column_text(st, 0) ? 1 : 0;
        sqlite3_reset(st);
        names = rows;
      }));
    }
    const double r = Median(refresh), p = Median(plain);
    std::printf(
        "suggestion refresh on %d stock rows, \"%s\" (%s: %d): page %.2f ms, bare %.2f ms, "
        "ratio %.2f (goal <= 1.2)\n",
        kStockRows, k.text.toUtf8().constData(), k.what, names, r, p, r / p);
    std::vector<double> per;
    for (size_t i = 0; i < refresh.size(); ++i) per.push_back(refresh[i] / plain[i]);
    std::printf("RESULT|stockout suggestions (%s)|%.2f|%.2f|%.2f|%.2f|%.2f|1.20\n", k.what, r, p, r / p,
                *std::min_element(per.begin(), per.end()), *std::max_element(per.begin(), per.end()));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The offscreen platform warns on every shown dialog that it cannot pass size hints on.
  static const QtMessageHandler previous = qInstallMessageHandler(nullptr);
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (!text.contains(QLatin1String("propagateSizeHints"))) previous(type, context, text);
  });
  QApplication app(argc, argv);
  QTemporaryDir dir;
  SilentDialogs silent;
  InstallDialogs(&silent);

  BenchConfirmation(dir, silent);
  BenchSuggestions(dir);
  InstallDialogs(nullptr);
  return 0;
}
