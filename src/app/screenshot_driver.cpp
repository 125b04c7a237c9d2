/*
 * Drives a live session through timed steps and saves PNG pictures of the program's windows into
 * one directory. StartScreenshotRun saves the login window and clicks the login button while a
 * repeating timer answers modal message boxes. It then walks the main window through a chain of
 * nested single-shot timers: each step fills or shows a page, waits a few hundred milliseconds for
 * it to paint, saves it and starts the next. Each step holds the windows through QPointer and
 * stops once its window is gone. The chain ends in ShootReports and then ShootEveryPage, which
 * closes the main window after its last picture.
 */
#include "app/screenshot_driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <iterator>
#include <memory>

#include "app/login_window.h"
#include "ui/common/result_list.h"
#include "ui/common/scan_field.h"
#include "ui/documents/documents_page.h"
#include "ui/main/main_window.h"
#include "ui/main/navigation_bar.h"
#include "ui/main/navigation_table.h"
#include "ui/operators/operators_page.h"
#include "ui/projects/projects_page.h"
#include "ui/queries/ledger_query_page.h"
#include "ui/stock/stock_overview_page.h"
#include "ui/stockcheck/stock_check_page.h"
#include "ui/stockin/stock_in_page.h"
#include "ui/stockout/stock_out_page.h"
#include "ui/stocktake/stocktake_model.h"
#include "ui/stocktake/stocktake_page.h"
#include "ui/transfer/transfer_page.h"
// Reports.
#include <QDateTimeEdit>

#include "ui/reports/reports_page.h"
#include "ui/reports/stock_card_page.h"

namespace jxc {
namespace {

// Maps a page id to the main window's accessor for that page. It returns nullptr for an id outside
// those listed or when the accessor has no page, and callers skip such a page.
QWidget* PageOf(MainWindow* main, PageId page) {
  switch (page) {
    case PageId::StockOut:
      return main->StockOut();
    case PageId::OutLedger:
      return main->OutLedger();
    case PageId::StockIn:
      return main->StockIn();
    case PageId::InLedger:
      return main->InLedger();
    case PageId::Projects:
      return main->Projects();
    case PageId::StockOverview:
      return main->StockPage();
    case PageId::Documents:
      return main->Documents();
    case PageId::Operators:
      return main->Operators();
    case PageId::Stocktake:
      return main->Stocktake();
    case PageId::StockCard:
      return main->StockCard();
    case PageId::Reports:
      return main->Reports();
    case PageId::Transfer:
      return main->Transfer();
    case PageId::StockCheck:
      return main->StockCheck();
  }
  return nullptr;
}

// Grabs the widget as it is painted now and saves it under `directory`, with the image format
// chosen from the file's suffix; each outcome is reported on its own line.
void Save(QWidget* window, const QString& directory, const QString& name) {
  const QString file = QDir(directory).filePath(name);
  if (!window->grab().save(file))
    std::fprintf(stderr, "cannot save %s\n", qPrintable(file));
  else
    std::fprintf(stdout, "saved %s\n", qPrintable(file));
  // Flushed so that each report shows up at once when stdout goes to a pipe.
  std::fflush(stdout);
}

// Answers message boxes as they come up: OK, or Yes to a question (the
// close question at the end).
void StartAnswering() {
  // Parented to the application and never stopped, so it keeps checking every 400 ms until the
  // program ends.
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, qApp, [] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    // Yes is preferred, then OK, then whichever button the box lists first; a box without buttons
    // is left open.
    QAbstractButton* answer = box->button(QMessageBox::Yes);
    if (!answer) answer = box->button(QMessageBox::Ok);
    if (!answer && !box->buttons().isEmpty()) answer = box->buttons().first();
    if (answer) answer->click();
  });
  timer->start(400);
}

// Every page the operator has, at the window's default size and then at a
// maximised one (1920 × 1040, a full-HD screen less its task bar): pictures
// page-<name>.png and page-<name>-max.png. The ledger pages show the last
// month, the project list is read; the other pages keep what the shots
// before left on them. Closes the window after.
void ShootEveryPage(QPointer<MainWindow> main, const QString& directory) {
  // Pairs a page with the stem of its file name; the order of kShots is the order of the pictures.
  struct Shot {
    PageId page;
    const char* file;
  };
  static const Shot kShots[] = {
      {PageId::StockOut, "stock-out"},     {PageId::OutLedger, "out-ledger"}, {PageId::StockIn, "stock-in"},
      {PageId::InLedger, "in-ledger"},     {PageId::Projects, "projects"},    {PageId::StockOverview, "stock-overview"},
      {PageId::Documents, "documents"},    {PageId::Operators, "operators"},  {PageId::Stocktake, "stocktake"},
      {PageId::StockCard, "stock-card"},   {PageId::Reports, "reports"},      {PageId::Transfer, "transfer"},
      {PageId::StockCheck, "stock-check"},
  };
  // Fills the pages before any shot. A ledger page gets its 上 月 button clicked and its query run,
  // the project list is loaded and the stock check is run.
  for (const Shot& shot : kShots) {
    QWidget* page = PageOf(main, shot.page);
    if (!page) continue;
    if (auto* ledger = qobject_cast<LedgerQueryPage*>(page)) {
      for (QPushButton* b : ledger->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("上 月")) b->click();
      ledger->RunQuery();
    }
    if (auto* projects = qobject_cast<ProjectsPage*>(page)) projects->LoadProjectList();
    if (auto* check = qobject_cast<StockCheckPage*>(page)) check->RunCheck();
  }
  // The step function reaches itself through the shared pointer it captures, which keeps it alive
  // between the timer callbacks that call it. Its arguments are the index of the next shot and
  // whether the maximised pass is running.
  auto shootAll = std::make_shared<std::function<void(size_t, bool)>>();
  *shootAll = [main, directory, shootAll](size_t i, bool maximised) {
    if (!main) return;
    while (i < std::size(kShots) && !PageOf(main, kShots[i].page)) ++i;
    // Past the last shot: the first pass resizes the window and restarts at 0 in maximised mode
    // after 400 ms, and the second pass closes the window.
    if (i == std::size(kShots)) {
      if (maximised) {
        main->close();
        return;
      }
      // Subtracts the frame so that the outer size, frame included, is 1920 × 1040; with a frame
      // that adds 16 × 39, the window's own size becomes 1904 × 1001.
      main->resize(QSize(1920, 1040) - (main->frameGeometry().size() - main->size()));
      QTimer::singleShot(400, qApp, [shootAll] { (*shootAll)(0, true); });
      return;
    }
    const NavigationEntry& entry = NavigationEntryOf(kShots[i].page);
    main->ShowPage(main->Pages()->indexOf(PageOf(main, kShots[i].page)), QString::fromUtf8(entry.caption));
    // The 300 ms wait lets the page lay out and paint before the grab. The next shot starts only
    // from inside this callback, so at most one step is pending at a time.
    QTimer::singleShot(300, qApp, [main, directory, shootAll, i, maximised] {
      if (!main) return;
      Save(main, directory,
           QStringLiteral("page-%1%2.png").arg(QString::fromUtf8(kShots[i].file), maximised ? "-max" : ""));
      (*shootAll)(i + 1, maximised);
    });
  };
  (*shootAll)(0, false);
}

// Reports: the stock card of the first product over the demo's 90 days, then
// the consumption per project with its chart; then every page.
void ShootReports(QPointer<MainWindow> main, const QString& directory) {
  main->Navigation()->setCurrentIndex(1);
  StockCardPage* card = main->StockCard();
  main->ShowPage(main->Pages()->indexOf(card), QStringLiteral(" 商品明细账 "));
  card->FindProducts();
  const QDate today = QDate::currentDate();
  // The stock card query runs from 30 days before today, after FindProducts.
  card->findChild<QDateTimeEdit*>(QStringLiteral("日期框_明细账开始日期"))->setDate(today.addDays(-30));
  card->RunQuery();
  QTimer::singleShot(400, qApp, [main, directory, today] {
    if (!main) return;
    Save(main, directory, QStringLiteral("stock-card.png"));
    ReportsPage* reports = main->Reports();
    main->ShowPage(main->Pages()->indexOf(reports), QStringLiteral(" 统计报表 "));
    reports->findChild<QDateTimeEdit*>(QStringLiteral("日期框_报表开始日期"))->setDate(today.addDays(-90));
    reports->RunQuery();
    // The reports page gets a longer wait, 600 ms, before it is saved; ShootEveryPage then takes
    // over the chain.
    QTimer::singleShot(600, qApp, [main, directory] {
      if (!main) return;
      Save(main, directory, QStringLiteral("reports.png"));
      ShootEveryPage(main, directory);
    });
  });
}

}  // namespace

// Each step waits on a single-shot timer parented to the application and captures the windows as
// QPointer, so a window closed meanwhile ends the chain quietly at the next step.
void StartScreenshotRun(LoginWindow* login, const QString& directory) {
  QDir().mkpath(directory);
  QPointer<LoginWindow> window = login;
  // The first picture waits 800 ms so that the login window is shown and painted.
  QTimer::singleShot(800, qApp, [window, directory] {
    if (!window) return;
    Save(window, directory, QStringLiteral("login.png"));
    // Must be running before the click, because boxes that come up during login are answered only
    // by this timer.
    StartAnswering();
    QPointer<MainWindow> main;
    // AttemptLogin returns once the main window is up (the boxes are answered meanwhile).
    window->findChild<QPushButton*>(QStringLiteral("按钮_登陆"))->click();
    // The login window may have been deleted during the click, hence the second check.
    main = window ? window->OpenedMainWindow() : nullptr;
    if (!main) {
      std::fprintf(stderr, "login did not open the main window\n");
      // Without a main window the run gives up and closes every window after 1500 ms, which lets
      // the program end.
      QTimer::singleShot(1500, qApp, [] { QApplication::closeAllWindows(); });
      return;
    }
    QTimer::singleShot(1600, qApp, [main, directory] {
      if (!main) return;
      Save(main, directory, QStringLiteral("main.png"));
      // Pages are chosen here by their index in the page stack, each with the title given to
      // ShowPage.
      main->ShowPage(2, QStringLiteral(" 出库查询 "));
      QTimer::singleShot(400, qApp, [main, directory] {
        if (!main) return;
        Save(main, directory, QStringLiteral("main-page2.png"));
        main->ShowPage(6, QStringLiteral(" 库存查询 "));
        main->StockPage()->RunQuery();
        QTimer::singleShot(400, qApp, [main, directory] {
          if (!main) return;
          Save(main, directory, QStringLiteral("stock-overview.png"));
          // Every document of the operator's storeroom, whatever its day.
          main->Navigation()->setCurrentIndex(1);  // the group that holds the page
          main->ShowPage(7, QStringLiteral(" 单据查询 "));
          DocumentsPage* documents = main->Documents();
          documents->findChild<QCheckBox*>(QStringLiteral("选择框_按日期查询"))->setChecked(false);
          documents->RunQuery();
          // Selecting row 1, the second row, after the query puts a highlighted line in the
          // picture.
          documents->List()->SelectRow(1);
          QTimer::singleShot(400, qApp, [main, directory] {
            if (!main) return;
            Save(main, directory, QStringLiteral("documents.png"));
            // A count of 北京 with a few lines counted, one of them mistyped.
            main->Navigation()->setCurrentIndex(0);
            StocktakePage* stocktake = main->Stocktake();
            main->ShowPage(main->Pages()->indexOf(stocktake), QStringLiteral(" 库存盘点 "));
            // StartCount fills the model. The loop below types counts into the first five rows, or
            // into fewer when the model has fewer rows.
            stocktake->StartCount();
            StocktakeModel* model = stocktake->Model();
            const QString counted[] = {QString(), QStringLiteral("-2"), QStringLiteral("+1"), QString(),
                                       QStringLiteral("1O")};
            for (int row = 0; row < 5 && row < model->rowCount(); ++row) {
              const qint64 book = model->Line(row).book;
              const QString& c = counted[row];
              // A leading '-' or '+' is a difference from the book quantity, empty means the book
              // quantity, and any other text is entered as it stands. With a book of 10, "-2"
              // gives "8", "+1" gives "11" and "1O" stays "1O".
              const QString text = c.startsWith(QLatin1Char('-'))   ? QString::number(book - c.mid(1).toLongLong())
                                   : c.startsWith(QLatin1Char('+')) ? QString::number(book + c.mid(1).toLongLong())
                                   : c.isEmpty()                    ? QString::number(book)
                                                                    : c;
              model->setData(model->index(row, StocktakeModel::kCounted), text);
            }
            // Puts the current cell on the counted column of index 5, the row after those filled.
            stocktake->Grid()->setCurrentIndex(model->index(5, StocktakeModel::kCounted));
            QTimer::singleShot(400, qApp, [main, directory] {
              if (!main) return;
              Save(main, directory, QStringLiteral("stocktake.png"));
              // 库存调拨 with the source storeroom's stock listed.
              TransferPage* transfer = main->Transfer();
              // Without a transfer page, the transfer and scan pictures are skipped and the
              // reports come next.
              if (!transfer) {
                ShootReports(main, directory);
                return;
              }
              main->Navigation()->setCurrentIndex(0);
              main->ShowPage(main->Pages()->indexOf(transfer), QStringLiteral(" 库存调拨 "));
              transfer->SearchStock();
              QTimer::singleShot(400, qApp, [main, directory] {
                if (!main) return;
                Save(main, directory, QStringLiteral("transfer.png"));
                // 产品出库 after a run of scans: three of one product, one of another, "*5".
                main->Navigation()->setCurrentIndex(0);
                main->ShowPage(1, QStringLiteral(" 产品出库 "));
                StockOutPage* out = main->StockOut();
                out->scanProjectBox()->setText(QStringLiteral("国贸大厦弱电改造"));
                QLineEdit* scan = out->scanField()->Field();
                // Each code is put in the scan field and returnPressed is emitted, as a scanner
                // ending with Enter would; every scan happens before the 400 ms wait.
                for (const char* code : {"P1001", "P1001", "P1001", "P1007", "*5", "P1012", "6900000000000"}) {
                  scan->setText(QString::fromUtf8(code));
                  emit scan->returnPressed();
                }
                QTimer::singleShot(400, qApp, [main, directory] {
                  if (!main) return;
                  Save(main, directory, QStringLiteral("stock-out-scan.png"));
                  ShootReports(main, directory);
                });
              });
            });
          });
        });
      });
    });
  });
}

}  // namespace jxc
