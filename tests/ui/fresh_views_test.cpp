// The pages of one main window after a booking: what shows stock is read
// again when shown, stale status lines go, "查看" leads to the document.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTextDocument>

#include "stockout_fixture.h"
#include "ui/common/scan_field.h"
#include "ui/documents/documents_page.h"
#include "ui/documents/reversal_dialog.h"
#include "ui/main/main_window.h"
#include "ui/reports/stock_card_page.h"
#include "ui/stock/stock_overview_page.h"
#include "ui/transfer/transfer_page.h"

namespace jxc::test {
namespace {

// Column index into the 库存查询 list; the test reads P1's stock there before the transfer (25), after
// it (23) and after the issue (0).
constexpr int kOverviewStock = 6;  // 库存 in 库存查询's list

// Labels here may hold rich text with a 查看 link, so the text is parsed as HTML and compared as
// plain text: the anchor's markup drops and only the word 查看 stays.
QString Shown(const QLabel* label) {
  QTextDocument doc;
  doc.setHtml(label->text());
  return doc.toPlainText();
}

// Every test starts from a fresh database with the fixture rows and projects, two logins (3 at 北京,
// 4 at 宁波) and a shown main window signed in as user 3 at 北京.
class FreshViewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ws.CreateEmptyDatabase();
    ws.Exec(kFixtureRows);
    ws.Exec(kFixtureProjects);
    ws.Exec(
        QStringLiteral("INSERT INTO user_tab (id, username, password, address, state) VALUES "
                       "(3, 'bj', 'x', '北京', 0), (4, 'nb', 'x', '宁波', 0)"));
    // A QPointer, so TearDown's delete sees null if the window is already gone.
    w = new MainWindow(ws.SignIn(3, QStringLiteral("北京"), QStringLiteral("bj")));
    w->show();
  }
  void TearDown() override {
    // Queued before the window is deleted, so a yes/no question asked while it closes is answered
    // Yes by the script.
    dialogs.yesNoAnswers.push_back(MsgAnswer::Yes);
    delete w.data();
    // Top-level widgets are gathered as QPointers first: deleting one preview can take others with
    // it, and their pointers then read null and are skipped.
    QList<QPointer<QWidget>> windows;
    for (QWidget* top : QApplication::topLevelWidgets()) windows << top;
    for (const QPointer<QWidget>& top : windows)
      if (top && top->objectName() == QStringLiteral("打印预览")) delete top.data();
    // Runs the deleteLater calls still queued, so no widget from this test lives into the next.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Goes through the window's own ShowPage with the page's stack index, so whatever the window
  // does when a page is shown also runs here.
  void Open(QWidget* page) { w->ShowPage(w->Pages()->indexOf(page), QStringLiteral(" x ")); }
  // 2 of P1 from 北京 to 宁波 on 库存调拨.
  void TransferTwoOfP1() {
    TransferPage* transfer = w->Transfer();
    Open(transfer);
    transfer->targetBox()->setCurrentText(QStringLiteral("宁波"));
    transfer->nameBox()->setText(QStringLiteral("螺丝刀"));
    transfer->SearchStock();
    transfer->resultList()->SelectRow(0);
    // Answers the quantity prompt that AddLine raises for the selected row.
    dialogs.inputAnswers.push_back(QStringLiteral("2"));
    transfer->AddLine();
    ASSERT_TRUE(transfer->ConfirmTransfer());
  }

  TestWorkspace ws;
  ScriptedDialogs dialogs;
  QPointer<MainWindow> w;
};

TEST_F(FreshViewsTest, PagesShowingStockReadItAgainAfterABookingOfThisLogin) {
  StockOverviewPage* overview = w->StockPage();
  Open(overview);
  overview->RunQuery();
  const int p1 = overview->List()->FindRow(1, QStringLiteral("P1"));
  ASSERT_EQ(overview->List()->Cell(p1, kOverviewStock), QStringLiteral("25"));
  StockOutPage* out = w->StockOut();
  Open(out);
  out->SearchStockForIssue();
  const int outP1 = out->resultList()->FindRow(kResNum, QStringLiteral("P1"));
  ASSERT_EQ(out->resultList()->Cell(outP1, kResStock), QStringLiteral("25"));
  // 商品明细账 of P1: opening and closing only, no movement yet.
  StockCardPage* card = w->StockCard();
  Open(card);
  card->findChild<QLineEdit*>(QStringLiteral("编辑框_明细账商品名称"))->setText(QStringLiteral("螺丝刀"));
  card->FindProducts();
  card->RunQuery();
  ResultList* cardList = card->findChild<ResultList*>();
  // Two rows, opening and closing, since P1 has had no movement yet.
  ASSERT_EQ(cardList->RowCount(), 2);

  TransferTwoOfP1();
  // The transfer is the only 'DB' document, so its number is the one the status line must name.
  const QStringList transfers = ws.Column(QStringLiteral("SELECT doc_no FROM danju WHERE kind = 'DB'"));
  ASSERT_EQ(transfers.size(), 1);
  EXPECT_EQ(Shown(w->Transfer()->findChild<QLabel*>(QStringLiteral("标签_扫码状态"))),
            QStringLiteral("调拨单 %1 已发出,等待宁波签收. 查看").arg(transfers[0]));
  // A page shown again without a booking in between reads nothing.
  Open(overview);
  // 25 less the 2 transferred.
  EXPECT_EQ(overview->List()->Cell(p1, kOverviewStock), QStringLiteral("23"));
  Open(out);
  EXPECT_EQ(out->resultList()->Cell(outP1, kResStock), QStringLiteral("23"));
  Open(card);
  // Opening, the transfer and closing.
  EXPECT_EQ(cardList->RowCount(), 3) << "the transfer's row";

  // The line taken at the new figure books.
  out->resultList()->SelectRow(outP1);
  dialogs.modalScripts.push_back(PickProject(QStringLiteral("一号工程")));
  // All 23 left, so stock at 北京 reaches 0 both in the list and in tab_total.
  dialogs.inputAnswers.push_back(QStringLiteral("23"));
  out->AddOutListRow();
  ASSERT_TRUE(out->ConfirmStockOut());
  Open(overview);
  EXPECT_EQ(overview->List()->Cell(p1, kOverviewStock), QStringLiteral("0"));
  EXPECT_EQ(ws.Column(QStringLiteral("SELECT quantity FROM tab_total WHERE num='P1' AND place='北京'")),
            QStringList{"0"});
}

TEST_F(FreshViewsTest, TheLinkOfABookingOpensItsDocumentIn单据查询) {
  StockOutPage* out = w->StockOut();
  Open(out);
  out->SearchStockForIssue();
  out->resultList()->SelectRow(out->resultList()->FindRow(kResNum, QStringLiteral("P2")));
  dialogs.modalScripts.push_back(PickProject(QStringLiteral("一号工程")));
  dialogs.inputAnswers.push_back(QStringLiteral("3"));
  out->AddOutListRow();
  ASSERT_TRUE(out->ConfirmStockOut());
  const QStringList numbers = ws.Column(QStringLiteral("SELECT doc_no FROM danju WHERE kind = 'CK'"));
  ASSERT_EQ(numbers.size(), 1);
  QLabel* status = out->scanField()->StatusLine();
  EXPECT_EQ(Shown(status), QStringLiteral("出库单 %1 已记账 查看").arg(numbers[0]));

  // Emitting the signal stands in for clicking the link; its target is "document:" and the number.
  emit status->linkActivated(QStringLiteral("document:") + numbers[0]);
  DocumentsPage* documents = w->Documents();
  EXPECT_EQ(w->Pages()->currentWidget(), documents);
  // The caption is wrapped in spaces, as ShowPage was given it.
  EXPECT_EQ(w->LocationCaption(), QStringLiteral(" 单据查询 "));
  // The page lists that one document alone, already selected.
  ASSERT_EQ(documents->Listed().size(), 1);
  EXPECT_EQ(documents->List()->SelectedRow(), 0);
  EXPECT_EQ(documents->Listed()[0].number, numbers[0]);

  // 冲销 there tells the reversal on the page, its link selecting it.
  dialogs.modalScripts.push_back([](QDialog* d) {
    // The script fills the reason, presses 确定 and returns the dialog's own result, so Reverse sees
    // Accepted only if the dialog really accepted.
    auto* dialog = qobject_cast<ReversalDialog*>(d);
    EXPECT_NE(dialog, nullptr);
    if (!dialog) return int(QDialog::Rejected);
    dialog->ReasonEdit()->setText(QStringLiteral("录错"));
    dialog->findChild<QPushButton*>(QStringLiteral("按钮_确定"))->click();
    return dialog->result();
  });
  // Answers the confirmation asked before the reversal is booked.
  dialogs.yesNoAnswers.push_back(MsgAnswer::Yes);
  documents->Reverse();
  const QStringList reversals = ws.Column(QStringLiteral("SELECT doc_no FROM danju WHERE kind = 'HC'"));
  ASSERT_EQ(reversals.size(), 1);
  QLabel* count = documents->findChild<QLabel*>(QStringLiteral("标签_单据合计"));
  // The count line keeps 共 1 张单据 and adds the reversal's number with its link.
  EXPECT_EQ(Shown(count), QStringLiteral("共 1 张单据 冲销单 %1 已记账 查看").arg(reversals[0]));
  emit count->linkActivated(QStringLiteral("document:") + reversals[0]);
  // Following the reversal's link replaces the list with the reversal alone.
  ASSERT_EQ(documents->Listed().size(), 1);
  EXPECT_EQ(documents->Listed()[0].number, reversals[0]);
  EXPECT_EQ(documents->List()->SelectedRow(), 0);
}

TEST_F(FreshViewsTest, StaleScanStatusesAreCleared) {
  StockOutPage* out = w->StockOut();
  Open(out);
  out->scanProjectBox()->setText(QStringLiteral("一号工程"));
  QLineEdit* field = out->scanField()->Field();
  QLabel* status = out->scanField()->StatusLine();
  const auto scan = [&](const QString& code) {
    field->setText(code);
    QTest::keyClick(field, Qt::Key_Return);
  };

  // An unknown code, declared meanwhile elsewhere: gone when the page is shown again.
  scan(QStringLiteral("6900000000017"));
  EXPECT_EQ(status->text(), QStringLiteral("未知条码: 6900000000017"));
  Open(w->StockPage());
  Open(out);
  EXPECT_EQ(status->text(), QStringLiteral("未知条码: 6900000000017")) << "still unknown";
  // The code is declared straight in the database, as another client would, not through this
  // window.
  ws.Exec(QStringLiteral("INSERT INTO product_code (code, num, name) VALUES ('6900000000017','P2','扳手')"));
  Open(w->StockPage());
  Open(out);
  // Only after the code is known does showing the page again drop the message.
  EXPECT_EQ(status->text(), QString());

  // What a scan told of the list goes with the list.
  scan(QStringLiteral("P1"));
  // A second scan of the same code counts up on one line rather than adding another.
  scan(QStringLiteral("P1"));
  EXPECT_EQ(status->text(), QStringLiteral("螺丝刀 × 2"));
  out->ClearOutList();
  // Clearing the list takes its status line with it.
  EXPECT_EQ(status->text(), QString());
}

}  // namespace
}  // namespace jxc::test
