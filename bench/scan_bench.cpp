// One scan on the stock-out page, on a storeroom of 100 000 products that all
// have a code, with 200 lines on the out-list:
//   1. the scan as the operator sees it — the code and Enter in "扫码" until
//      the out-list has painted the changed line — against one frame at 60 Hz
//      (16 ms; goal: at or below it, median and max);
//   2. the same scan against its bare work: the two look-ups sent bare on the
//      page's own connection (the code's owner, the product's stock row), the
//      same cell set in the list and the same paint (goal: ratio <= 1.5).
// Every scan adds 1 to one of the 200 lines (a new line each round would
// soon reach the stock). A and B alternate; 51 rounds, medians.
#include <sqlite3.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_result.h"
#include "db/schema.h"
#include "settings/app_config.h"
#include "settings/ini_file.h"
#include "signed_in.h"
#include "ui/common/main_context.h"
#include "ui/common/result_list.h"
#include "ui/common/scan_field.h"
#include "ui/stockout/stock_out_page.h"

using namespace jxc;

namespace {

constexpr int kProducts = 100000;
constexpr int kLines = 200;
constexpr int kRounds = 51;
constexpr double kFrameMs = 16;

QString Num(int i) { return QStringLiteral("N%1").arg(i, 6, 10, QLatin1Char('0')); }
QString Code(int i) { return QStringLiteral("69%1").arg(i, 11, 10, QLatin1Char('0')); }

void CreateDatabase(const QString& file) {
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
                       "VALUES (?,?,'品牌','型号','个',100000,'2024-01-01 08:00:00','北京')"));
    QSqlQuery c(s);
    c.prepare(QStringLiteral("INSERT INTO product_code (code, num, name) VALUES (?, ?, ?)"));
    for (int i = 0; i < kProducts; ++i) {
      const QString name = QStringLiteral("产品%1").arg(i);
      q.addBindValue(Num(i));
      q.addBindValue(name);
      q.exec();
      c.addBindValue(Code(i));
      c.addBindValue(Num(i));
      c.addBindValue(name);
      c.exec();
    }
    QSqlQuery(s).exec(QStringLiteral("INSERT INTO xiangmu_mc (ming_cheng, di_dian) VALUES ('一号工程', '北京')"));
    s.commit();
    QSqlQuery(s).exec(QStringLiteral("ANALYZE"));
    s.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("setup"));
}

// Seen when the widget's paint event starts; processEvents returns once it is done.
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

void WaitForPaint(QWidget* viewport) {
  PaintSeen seen(viewport);
  QElapsedTimer waited;
  waited.start();
  while (!seen.painted && waited.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  if (!seen.painted) {
    std::fprintf(stderr, "the out-list did not paint\n");
    std::exit(1);
  }
}

// One bare SELECT prepared, bound, stepped through and finalized.
void BareSelect(sqlite3* db, const char* sql, const QStringList& values) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
    std::exit(1);
  }
  for (int i = 0; i < values.size(); ++i) {
    const QByteArray t = values[i].toUtf8();
    sqlite3_bind_text(st, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
  }
  int rows = 0;
  while (sqlite3_step(st) == SQLITE_ROW) ++rows;
  sqlite3_finalize(st);
  if (rows != 1) {
    std::fprintf(stderr, "%s: %d rows\n", sql, rows);
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("scan.sqlite"));
  CreateDatabase(file);
  const QString ini = dir.filePath(QStringLiteral("config.ini"));
  SetConfigPath(ini);
  WriteIni(ini, QStringLiteral("database"), QStringLiteral("backend"), QStringLiteral("sqlite"));
  WriteIni(ini, QStringLiteral("database"), QStringLiteral("sqlite_file"), file);

  std::unique_ptr<Workspace> workspace = bench::SignedIn(AppConfig::Load(), 3, QStringLiteral("北京"));
  if (!workspace) return 1;
  MainContext ctx{*workspace, nullptr};
  StockOutPage page(ctx);
  page.resize(1400, 900);
  page.show();
  page.scanProjectBox()->setText(QStringLiteral("一号工程"));
  QLineEdit* field = page.scanField()->Field();
  auto scan = [&](const QString& code) {
    field->setText(code);
    emit field->returnPressed();
  };
  // The 200 lines, spread over the storeroom.
  for (int l = 0; l < kLines; ++l) scan(Code(l * (kProducts / kLines)));
  if (page.OutLines().size() != size_t(kLines)) {
    std::fprintf(stderr, "%zu lines on the out-list\n", page.OutLines().size());
    return 1;
  }
  ResultList* list = page.outList();
  QWidget* viewport = list->viewport();
  // The scanned lines in view: the paint the operator sees covers them.
  QCoreApplication::processEvents();
  sqlite3* db = workspace->SqliteHandle();

  std::vector<double> a, b, frame;
  for (int round = 0; round < kRounds; ++round) {
    // Lines near the end of the list, so that the changed row is the one in view.
    const int line = kLines - 1 - (round % 10);
    const int product = line * (kProducts / kLines);
    list->scrollToBottom();
    QCoreApplication::processEvents();

    QElapsedTimer t;
    t.start();
    scan(Code(product));
    WaitForPaint(viewport);
    a.push_back(double(t.nsecsElapsed()) / 1e6);
    frame.push_back(kFrameMs);

    const qint64 shown = page.OutLines()[size_t(line)].quantity;
    t.restart();
    BareSelect(db, "select num, name from product_code where code = ?", {Code(product)});
    BareSelect(db,
               "select num, name, brand, unit, specs, quantity from tab_total where num = ? and name = ? and place = ?",
               {Num(product), QStringLiteral("产品%1").arg(product), QStringLiteral("北京")});
    list->SetCell(line, kOutQuantity, QString::number(shown + 1));
    WaitForPaint(viewport);
    b.push_back(double(t.nsecsElapsed()) / 1e6);
    list->SetCell(line, kOutQuantity, QString::number(shown));
  }
  const double aMed = bench::MedianOf(a);
  const double aMax = *std::max_element(a.begin(), a.end());
  std::printf("scan on 100 000 products, 200 lines: median %.2f ms, max %.2f ms (one frame: %.0f ms)\n", aMed, aMax,
              kFrameMs);
  bench::PrintResult("scan vs one frame (16 ms)", aMed, kFrameMs, bench::PerRound(a, frame), 1.0);
  bench::PrintResult("scan vs bare look-ups + cell + paint", aMed, bench::MedianOf(b), bench::PerRound(a, b), 1.5);
  return 0;
}
