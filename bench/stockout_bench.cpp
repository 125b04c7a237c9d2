// Stock-out page against the bare database work it stands for:
//   1. "确认出库" of 100 out-list lines vs the same 200 statements sent bare in
//      one transaction (goal: ratio <= 1.2);
//   2. one suggestion refresh on 100 000 stock rows vs the same SELECT bare
//      (goal: ratio <= 1.2).
// Prints the median times and the ratios.
#include <sqlite3.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "app/app_config.h"
#include "app/ini_file.h"
#include "app/session.h"
#include "db/db_access.h"
#include "db/schema.h"
#include "ui/common/dialogs.h"
#include "ui/common/main_context.h"
#include "ui/common/result_list.h"
#include "ui/stockout/stock_out_page.h"
#include "ui/stockout/stock_out_statements.h"
#include "db/booking_time.h"
#include "print/print_table.h"
#include "print/result_list_source.h"
#include "ui/stockout/issue_sheet.h"

using namespace jxc;

namespace {

// Answers every box at once; previews are closed right away.
class SilentDialogs : public Dialogs {
 public:
  MsgAnswer Message(QWidget*, const QString&, const QString&, MsgIcon, MsgButtons) override {
    return MsgAnswer::Ok;
  }
  std::optional<QString> Input(QWidget*, const QString&, const QString&, bool,
                               const QString&) override {
    return std::nullopt;
  }
  QString SaveFile(QWidget*, const QString&, const QString&, const QString&,
                   const QString&) override {
    return {};
  }
  int ExecModal(QDialog*) override { return QDialog::Rejected; }
  bool OpenUrl(const QUrl&) override { return false; }
  void ShowPreview(QDialog* preview) override { preview->close(); }
  std::unique_ptr<ProgressSink> Progress(QWidget*, const QString&, int) override { return {}; }
  QAction* PopupMenu(QMenu*, const QPoint&) override { return nullptr; }
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

template <typename F>
double TimeMs(F&& body) {
  QElapsedTimer t;
  t.start();
  body();
  return t.nsecsElapsed() / 1e6;
}

void Run(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", sql, error ? error : "?");
    sqlite3_free(error);
    std::exit(1);
  }
}

constexpr int kLines = 100;
constexpr int kStockRows = 100000;
constexpr int kRounds = 15;

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dir;
  const QString ini = dir.filePath(QStringLiteral("config.ini"));
  SetConfigPath(ini);
  WriteIni(ini, QStringLiteral("database"), QStringLiteral("backend"), QStringLiteral("sqlite"));
  WriteIni(ini, QStringLiteral("database"), QStringLiteral("sqlite_file"), QStringLiteral("bench.sqlite"));
  // No time server: the database clock stamps the rows, as offline.
  WriteIni(ini, QStringLiteral("web"), QStringLiteral("time_url"), QStringLiteral("http://127.0.0.1:9"));
  const QString file = dir.filePath(QStringLiteral("bench.sqlite"));
  {
    QSqlDatabase s = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("setup"));
    s.setDatabaseName(file);
    s.open();
    QString error;
    if (!CreateSqliteSchema(s, &error)) {
      std::fprintf(stderr, "schema: %s\n", qPrintable(error));
      return 1;
    }
    s.transaction();
    QSqlQuery q(s);
    q.prepare(QStringLiteral(
        "INSERT INTO tab_total (num,name,brand,unit,specs,quantity,time,place) VALUES (?,?,?,?,?,?,?,?)"));
    for (int i = 0; i < kStockRows; ++i) {
      q.addBindValue(QStringLiteral("N%1").arg(i, 6, 10, QLatin1Char('0')));
      // 20 000 distinct names, five rows each (brands / models differ).
      q.addBindValue(QStringLiteral("产品%1").arg(i % 20000, 5, 10, QLatin1Char('0')));
      q.addBindValue(QStringLiteral("品牌%1").arg(i % 7));
      q.addBindValue(QStringLiteral("型号%1").arg(i % 13));
      q.addBindValue(QStringLiteral("个"));
      q.addBindValue(1000);
      q.addBindValue(QStringLiteral("2024-01-01 08:00:00"));
      q.addBindValue(QStringLiteral("北京"));
      q.exec();
    }
    s.commit();
    s.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("setup"));

  SilentDialogs silent;
  InstallDialogs(&silent);
  session().OperatorName = QStringLiteral("bench");
  session().OperatorId = 3;
  session().OperatorStoreroom = QStringLiteral("北京");

  DbConnection db;
  if (!db.ConnectDefault()) {
    std::fprintf(stderr, "connect: %s\n", qPrintable(db.LastError()));
    return 1;
  }
  RecordSet rs;
  rs.AttachConnection(db);
  MainContext ctx{db, rs, nullptr};
  StockOutPage page(ctx);

  sqlite3* bare = nullptr;
  sqlite3_open(file.toUtf8().constData(), &bare);
  sqlite3_busy_timeout(bare, 5000);

  auto reset = [&] {
    Run(bare, "DELETE FROM chu_ku");
    Run(bare, "UPDATE tab_total SET quantity = 1000 WHERE quantity <> 1000");
  };
  // The out-list as AddOutListRow leaves it: product i, 3 issued, 997 left.
  auto fillOutList = [&] {
    ResultList* out = page.outList();
    out->DeleteAllRows();
    for (int i = 0; i < kLines; ++i) {
      const int n = i * 37;
      out->AppendRow({QString::number(i + 1), QStringLiteral("N%1").arg(n, 6, 10, QLatin1Char('0')),
                      QStringLiteral("产品%1").arg(n % 20000, 5, 10, QLatin1Char('0')),
                      QStringLiteral("品牌%1").arg(n % 7), QStringLiteral("型号%1").arg(n % 13),
                      QStringLiteral("个"), QStringLiteral("3"), QString(), QStringLiteral("一号工程"),
                      QStringLiteral("997")});
    }
  };
  // The 200 statements of such a confirmation.
  std::vector<QByteArray> statements;
  for (int i = 0; i < kLines; ++i) {
    const int n = i * 37;
    const QString num = QStringLiteral("N%1").arg(n, 6, 10, QLatin1Char('0'));
    const QString name = QStringLiteral("产品%1").arg(n % 20000, 5, 10, QLatin1Char('0'));
    statements.push_back(stockout::UpdateStockStatement(QStringLiteral("997"), num, name,
                                                        QStringLiteral("北京"), QStringLiteral("1000"))
                             .toUtf8());
    statements.push_back(stockout::InsertIssueStatement(
                             num, name, QStringLiteral("品牌%1").arg(n % 7),
                             QStringLiteral("型号%1").arg(n % 13), QStringLiteral("个"),
                             QStringLiteral("3"), QStringLiteral("2024-03-05 14:07:09"),
                             QStringLiteral("北京"), QStringLiteral("一号工程"))
                             .toUtf8());
  }

  std::vector<double> page_ms, bare_ms;
  for (int round = 0; round < kRounds; ++round) {
    reset();
    fillOutList();
    page_ms.push_back(TimeMs([&] {
      if (!page.ConfirmStockOut()) {
        std::fprintf(stderr, "confirmation failed\n");
        std::exit(1);
      }
      QCoreApplication::processEvents();  // lets the closed preview go
    }));
    reset();
    bare_ms.push_back(TimeMs([&] {
      Run(bare, "BEGIN");
      for (const QByteArray& s : statements) Run(bare, s.constData());
      Run(bare, "COMMIT");
    }));
  }
  if (qEnvironmentVariableIsSet("PROBE")) {
    std::vector<double> t1, t2, t3;
    for (int i = 0; i < 5; ++i) {
      t1.push_back(TimeMs([&] { ObtainBookingTime(db, rs); }));
      fillOutList();
      t2.push_back(TimeMs([&] { ResultListSource src(*page.outList()); PrintTable(IssueSheetRequest(src, QStringLiteral("2024年3月5日14时7分9秒"))); QCoreApplication::processEvents(); }));
      t3.push_back(TimeMs([&] { page.SetNameText(QString()); }));
    }
    std::printf("time %.2f print %.2f refresh-empty %.2f\n", Median(t1), Median(t2), Median(t3));
  }
  const double confirmPage = Median(page_ms), confirmBare = Median(bare_ms);
  std::printf("confirmation of %d lines: page %.2f ms, bare %.2f ms, ratio %.2f (goal <= 1.2)\n",
              kLines, confirmPage, confirmBare, confirmPage / confirmBare);

  // One suggestion refresh: the keyword matches 1 111 of the 20 000 names (5 555 rows).
  const QString keyword = QStringLiteral("产品1");
  const QByteArray select =
      stockout::SuggestionStatement(keyword, false, QStringLiteral("北京")).toUtf8();
  std::vector<double> refresh_ms, select_ms;
  int items = 0;
  for (int round = 0; round < kRounds; ++round) {
    page.SetNameText(QString());
    refresh_ms.push_back(TimeMs([&] { page.nameBox()->setText(keyword); }));
    select_ms.push_back(TimeMs([&] {
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(bare, select.constData(), int(select.size()), &st, nullptr);
      int rows = 0;
      while (sqlite3_step(st) == SQLITE_ROW) {
        const auto* text = sqlite3_column_text(st, 0);
        rows += text ? 1 : 0;
      }
      sqlite3_finalize(st);
      items = rows;
    }));
  }
  const double refresh = Median(refresh_ms), bareSelect = Median(select_ms);
  std::printf("suggestion refresh on %d stock rows (%d names): page %.2f ms, bare %.2f ms, "
              "ratio %.2f (goal <= 1.2)\n",
              kStockRows, items, refresh, bareSelect, refresh / bareSelect);
  sqlite3_close(bare);
  InstallDialogs(nullptr);
  return 0;
}
