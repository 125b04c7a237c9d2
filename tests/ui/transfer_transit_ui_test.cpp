// Transfers that travel, through the windows: 北京 dispatches on 库存调拨 and
// is told that the goods wait for 宁波; 宁波 sees "待签收", scans the sheet's
// number into 单据查询 and signs for the goods in the 签收 dialog by
// keyboard; a part received, the sender takes the rest back. The buttons
// follow the workspace's refusals, the 方向 filter splits outgoing from
// incoming. On the embedded database and on PostgreSQL.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>

#include "ledger/workspace.h"
#include "support/scripted_dialogs.h"
#include "support/test_workspace.h"
#include "ui/common/result_list.h"
#include "ui/documents/documents_page.h"
#include "ui/documents/transit_dialog.h"
#include "ui/main/main_window.h"
#include "ui/transfer/transfer_page.h"

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace jxc::test {
namespace {

constexpr int kStateColumn = 8;

class TransitWindowsTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam()) {
      if (!ws.UsePostgres()) GTEST_SKIP() << "no PostgreSQL test server (JXC_TEST_PG_PORT unset)";
    } else {
      ws.CreateEmptyDatabase();
    }
    Exec(
        "INSERT INTO user_tab (id, username, password, address) VALUES "
        "(1, 'admin', 'x', '总库房'), (5, 'bj', 'x', '北京'), (6, 'nb', 'x', '宁波'), (7, 'sh', 'x', '上海')");
    Exec(
        "INSERT INTO tab_total (num,name,brand,unit,specs,quantity,time,place) VALUES "
        "('P1','螺丝刀','世达','M-P1','把',25,'2024-01-02 08:00:00','北京'),"
        "('P2','扳手','世达','M-P2','把',10,'2024-01-02 08:00:00','北京'),"
        "('P1','螺丝刀','世达','M-P1','把',7,'2024-01-02 08:00:00','宁波')");
    LogIn(5, QStringLiteral("北京"));
  }
  void TearDown() override {
    documents.reset();
    transfer.reset();
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) windows << w;
    for (const QPointer<QWidget>& w : windows)
      if (w && w->objectName() == QStringLiteral("打印预览")) delete w.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  void Exec(const char* sql) { GetParam() ? ws.ServerExec(QString::fromUtf8(sql)) : ws.Exec(QString::fromUtf8(sql)); }
  QStringList Column(const QString& sql) { return GetParam() ? ws.ServerColumn(sql) : ws.Column(sql); }
  QString Stock(const char* num, const char* place) {
    return Column(QStringLiteral("SELECT quantity FROM tab_total WHERE num = '%1' AND place = '%2'")
                      .arg(QString::fromUtf8(num), QString::fromUtf8(place)))
        .join(',');
  }
  QStringList Documents(const char* kind) {
    return Column(QStringLiteral("SELECT doc_no FROM danju WHERE kind = '%1' ORDER BY doc_no").arg(kind));
  }

  // An operator signs in: his workspace and both pages.
  void LogIn(int id, const QString& storeroom) {
    documents.reset();
    transfer.reset();
    workspace = ws.SignIn(id, storeroom, QStringLiteral("u%1").arg(id));
    ctx = std::make_unique<MainContext>(MainContext{*workspace, nullptr});
    if (workspace->MyRights().mayIssue) transfer = std::make_unique<TransferPage>(*ctx);
    documents = std::make_unique<DocumentsPage>(*ctx);
  }

  // 北京 sends P1 × 5 and P2 × 4 to 宁波 on 库存调拨; the new DB number.
  QString Dispatch() {
    transfer->show();
    transfer->targetBox()->setCurrentText(QStringLiteral("宁波"));
    for (const auto& [num, typed] : {std::pair{"P1", "5"}, std::pair{"P2", "4"}}) {
      transfer->nameBox()->clear();
      transfer->SearchStock();
      transfer->resultList()->SelectRow(transfer->resultList()->FindRow(1, QString::fromUtf8(num)));
      dialogs.inputAnswers.push_back(QString::fromUtf8(typed));
      transfer->AddLine();
    }
    EXPECT_TRUE(transfer->ConfirmTransfer());
    const QStringList numbers = Documents("DB");
    return numbers.value(numbers.size() - 1);
  }

  QPushButton* Button(const char* name) {
    auto* b = documents->findChild<QPushButton*>(QString::fromUtf8(name));
    EXPECT_NE(b, nullptr) << name;
    return b;
  }
  // Lists the documents with the 方向 filter at `direction` (全部, 调出, 调入).
  QStringList Listed(const char* direction) {
    auto* filter = documents->findChild<QComboBox*>(QStringLiteral("组合框_单据方向"));
    EXPECT_NE(filter, nullptr);
    if (!filter) return {};
    documents->findChild<QCheckBox*>(QStringLiteral("选择框_按日期查询"))->setChecked(false);
    filter->setCurrentText(QString::fromUtf8(direction));
    EXPECT_EQ(filter->currentText(), QString::fromUtf8(direction));
    documents->RunQuery();
    QStringList numbers;
    for (const DocumentSummary& s : documents->Listed()) numbers << s.number;
    return numbers;
  }
  void Select(const QString& number) {
    ResultList* list = documents->List();
    const int row = list->FindRow(0, number);
    ASSERT_GE(row, 0) << number.toStdString();
    list->SelectRow(row);
  }
  QString StateOf(const QString& number) {
    ResultList* list = documents->List();
    return list->Cell(list->FindRow(0, number), kStateColumn);
  }
  // Works in the dialog shown and active: `keys` types into it.
  void ScriptDialog(TransitDialog::Mode mode, const std::function<void(TransitDialog*)>& keys) {
    dialogs.modalScripts.push_back([mode, keys](QDialog* d) {
      auto* dialog = qobject_cast<TransitDialog*>(d);
      EXPECT_NE(dialog, nullptr);
      if (!dialog) return int(QDialog::Rejected);
      EXPECT_EQ(dialog->mode(), mode);
      dialog->show();
      dialog->activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
      keys(dialog);
      return dialog->result();
    });
  }
  // The cells of a dialog row up to 在途.
  static QStringList RowOf(TransitDialog* d, int row) {
    QStringList cells;
    for (int c = 0; c < 9; ++c) cells << d->Lines()->item(row, c)->text();
    return cells;
  }

  TestWorkspace ws;
  ScriptedDialogs dialogs;
  std::unique_ptr<Workspace> workspace;
  std::unique_ptr<MainContext> ctx;
  std::unique_ptr<TransferPage> transfer;
  std::unique_ptr<DocumentsPage> documents;
};

TEST_P(TransitWindowsTest, DispatchedThenReceivedInFullByKeyboardAtTheTarget) {
  const QString number = Dispatch();
  ASSERT_TRUE(number.startsWith(QStringLiteral("DB"))) << number.toStdString();
  const QString dispatched = QStringLiteral("调拨单 %1 已发出,等待宁波签收.").arg(number);
  EXPECT_EQ(dialogs.LastMessage().text, dispatched);
  auto* status = transfer->findChild<QLabel*>(QStringLiteral("标签_扫码状态"));
  ASSERT_NE(status, nullptr);
  EXPECT_TRUE(status->text().startsWith(dispatched)) << status->text().toStdString();
  EXPECT_TRUE(status->text().contains(QStringLiteral(">查看</a>"))) << status->text().toStdString();
  // In nobody's stock while it travels.
  EXPECT_EQ(Stock("P1", "北京"), QStringLiteral("20"));
  EXPECT_EQ(Stock("P2", "北京"), QStringLiteral("6"));
  EXPECT_EQ(Stock("P1", "宁波"), QStringLiteral("7"));
  EXPECT_EQ(Stock("P2", "宁波"), QString());
  // The sender's own count: nothing comes to 北京.
  EXPECT_EQ(transfer->pendingButton()->text(), QStringLiteral("待签收 0"));
  EXPECT_FALSE(transfer->pendingButton()->isEnabled());

  // At 宁波 "待签收 1" leads from 库存调拨 to 单据查询 listing the transfer.
  {
    const std::unique_ptr<MainWindow> w(new MainWindow(ws.SignIn(6, QStringLiteral("宁波"), QStringLiteral("u6"))));
    w->show();
    TransferPage* page = w->Transfer();
    ASSERT_NE(page, nullptr);
    w->ShowPage(w->Pages()->indexOf(page), QStringLiteral(" 库存调拨 "));
    ASSERT_TRUE(page->pendingButton()->isVisible());
    EXPECT_EQ(page->pendingButton()->text(), QStringLiteral("待签收 1"));
    ASSERT_TRUE(page->pendingButton()->isEnabled());
    page->pendingButton()->click();
    EXPECT_EQ(w->CurrentPage(), w->Pages()->indexOf(w->Documents()));
    ASSERT_EQ(w->Documents()->Listed().size(), 1);
    EXPECT_EQ(w->Documents()->Listed()[0].number, number);
  }
  LogIn(6, QStringLiteral("宁波"));

  // The sheet's barcode scanned into the number field: 签收 then takes Enter.
  documents->show();
  documents->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(documents.get()));
  auto* field = documents->findChild<QLineEdit*>(QStringLiteral("编辑框_单据单号"));
  field->setFocus();
  QTest::keyClicks(field, number);
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_TRUE(dialogs.modalShown.empty()) << "the lines come with the 签收 dialog";
  QPushButton* receive = Button("按钮_单据签收");
  ASSERT_TRUE(receive->hasFocus());
  EXPECT_EQ(StateOf(number), QStringLiteral("在途"));
  EXPECT_FALSE(Button("按钮_单据退回")->isEnabled());

  QStringList heading, first, second;
  ScriptDialog(TransitDialog::Mode::Receive, [&](TransitDialog* d) {
    EXPECT_EQ(d->windowTitle(), QStringLiteral("签收"));
    QStringList titles;
    for (int c = 0; c < d->Lines()->columnCount(); ++c) titles << d->Lines()->horizontalHeaderItem(c)->text();
    heading = titles;
    first = RowOf(d, 0);
    second = RowOf(d, 1);
    // Everything in transit unless typed otherwise: Enter signs for all.
    EXPECT_EQ(QApplication::focusWidget(), d->QuantityBox(0));
    EXPECT_EQ(d->QuantityBox(0)->value(), 5);
    EXPECT_EQ(d->QuantityBox(1)->value(), 4);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  });
  QTest::keyClick(receive, Qt::Key_Return);
  ASSERT_EQ(dialogs.modalShown.size(), 1u);
  EXPECT_EQ(heading, (QStringList{"商品编号", "商品名称", "品牌", "型号", "单位", "发出", "已签收", "已退回", "在途",
                                  "本次签收", "提示"}));
  EXPECT_EQ(first, (QStringList{"P1", "螺丝刀", "世达", "M-P1", "把", "5", "0", "0", "5"}));
  EXPECT_EQ(second, (QStringList{"P2", "扳手", "世达", "M-P2", "把", "4", "0", "0", "4"}));

  const QStringList receipts = Documents("DR");
  ASSERT_EQ(receipts.size(), 1);
  EXPECT_EQ(dialogs.LastMessage().text, QStringLiteral("签收成功,签收单号: ") + receipts[0]);
  EXPECT_EQ(Stock("P1", "宁波"), QStringLiteral("12"));
  EXPECT_EQ(Stock("P2", "宁波"), QStringLiteral("4"));
  EXPECT_EQ(Stock("P1", "北京"), QStringLiteral("20"));
  // The list read again: closed, nothing more to sign for; the count line names the receipt.
  EXPECT_EQ(StateOf(number), QStringLiteral("已签收"));
  Select(number);
  EXPECT_FALSE(receive->isEnabled());
  auto* count = documents->findChild<QLabel*>(QStringLiteral("标签_单据合计"));
  EXPECT_TRUE(count->text().contains(receipts[0] + QStringLiteral(" 已记账 <a"))) << count->text().toStdString();

  transfer->show();
  EXPECT_EQ(transfer->pendingButton()->text(), QStringLiteral("待签收 0"));
}

TEST_P(TransitWindowsTest, PartReceivedThenTheSenderTakesTheRestBack) {
  const QString number = Dispatch();
  LogIn(6, QStringLiteral("宁波"));
  ASSERT_EQ(Listed("全部").count(number), 1);
  Select(number);
  // P1: 3 of 5, typed over the figure; P2: none of 4.
  ScriptDialog(TransitDialog::Mode::Receive, [](TransitDialog* d) {
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("3"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), d->QuantityBox(1));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("0"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  });
  Button("按钮_单据签收")->click();
  ASSERT_EQ(Documents("DR").size(), 1);
  EXPECT_EQ(Stock("P1", "宁波"), QStringLiteral("10"));
  EXPECT_EQ(Stock("P2", "宁波"), QString());
  EXPECT_EQ(StateOf(number), QStringLiteral("部分签收"));

  // The sender sees what is left and takes it back; his 退回 starts at nothing.
  LogIn(5, QStringLiteral("北京"));
  ASSERT_EQ(Listed("全部").count(number), 1);
  Select(number);
  EXPECT_FALSE(Button("按钮_单据签收")->isEnabled());
  ASSERT_TRUE(Button("按钮_单据退回")->isEnabled());
  QStringList first, second;
  ScriptDialog(TransitDialog::Mode::TakeBack, [&](TransitDialog* d) {
    EXPECT_EQ(d->windowTitle(), QStringLiteral("退回"));
    EXPECT_EQ(d->Lines()->horizontalHeaderItem(9)->text(), QStringLiteral("本次退回"));
    first = RowOf(d, 0);
    second = RowOf(d, 1);
    EXPECT_EQ(d->QuantityBox(0)->value(), 0);
    EXPECT_EQ(d->QuantityBox(1)->value(), 0);
    // More than in transit is refused at the line, which says how much may go.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("9"));
    EXPECT_EQ(d->QuantityBox(0)->value(), 0);
    EXPECT_EQ(d->LineNote(0), QStringLiteral("最多还能退回 2."));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2"));
    EXPECT_EQ(d->LineNote(0), QString());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("4"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  });
  Button("按钮_单据退回")->click();
  EXPECT_EQ(first, (QStringList{"P1", "螺丝刀", "世达", "M-P1", "把", "5", "3", "0", "2"}));
  EXPECT_EQ(second, (QStringList{"P2", "扳手", "世达", "M-P2", "把", "4", "0", "0", "4"}));
  const QStringList takenBack = Documents("DT");
  ASSERT_EQ(takenBack.size(), 1);
  EXPECT_EQ(dialogs.LastMessage().text, QStringLiteral("退回成功,退回单号: ") + takenBack[0]);
  EXPECT_EQ(Stock("P1", "北京"), QStringLiteral("22"));
  EXPECT_EQ(Stock("P2", "北京"), QStringLiteral("10"));
  EXPECT_EQ(Stock("P1", "宁波"), QStringLiteral("10"));
  EXPECT_EQ(StateOf(number), QStringLiteral("已签收"));  // nothing in transit any more
  Select(number);
  EXPECT_FALSE(Button("按钮_单据退回")->isEnabled());
  EXPECT_FALSE(Button("按钮_单据签收")->isEnabled());
}

TEST_P(TransitWindowsTest, AnotherReceiverFirstIsToldAsTheDomainWordsItAndBooksNothing) {
  const QString number = Dispatch();
  LogIn(6, QStringLiteral("宁波"));
  ASSERT_EQ(Listed("调入"), QStringList{number});
  Select(number);
  // A second client of 宁波 signs for 3 of P1 while the dialog is open.
  ScriptDialog(TransitDialog::Mode::Receive, [&](TransitDialog* d) {
    const std::unique_ptr<Workspace> other = ws.SignIn(6, QStringLiteral("宁波"), QStringLiteral("nb"));
    const std::optional<BookingStamp> stamp = other->BookingTime();
    ASSERT_TRUE(stamp.has_value());
    ASSERT_TRUE(other->ReceiveTransfer(number, {{1, 3}}, *stamp).Booked());
    EXPECT_EQ(d->QuantityBox(0)->value(), 5);  // as read when it opened
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  });
  Button("按钮_单据签收")->click();
  ASSERT_FALSE(dialogs.messages.empty());
  EXPECT_EQ(dialogs.LastMessage().text, QStringLiteral("螺丝刀(编号 P1)在途只有 2,最多还能签收 2."));
  EXPECT_EQ(dialogs.LastMessage().icon, MsgIcon::Stop);
  EXPECT_EQ(Documents("DR").size(), 1);  // the other client's only
  EXPECT_EQ(Stock("P1", "宁波"), QStringLiteral("10"));
  EXPECT_EQ(Stock("P2", "宁波"), QString());
  // The list shows what the other client left.
  EXPECT_EQ(StateOf(number), QStringLiteral("部分签收"));
}

TEST_P(TransitWindowsTest, TheDirectionFilterAndTheRefusalsOfWhoMayNotAct) {
  Exec("INSERT INTO user_tab (id, username, password, address) VALUES (2, 'nb2', 'x', '宁波')");
  const QString number = Dispatch();
  // 北京's transfer is outgoing there and incoming at 宁波 only.
  EXPECT_EQ(Listed("调入"), QStringList());
  EXPECT_EQ(Listed("调出"), QStringList{number});
  EXPECT_EQ(Listed("全部"), QStringList{number});

  // Greyed, each saying on hover why.
  const struct {
    int id;
    const char* storeroom;
    const char* direction;  // where the operator finds it
    const char* receive;    // "" enabled
    const char* takeBack;
  } cases[] = {
      {5, "北京", "调出", "只能签收调入本库房的调拨.", ""},
      {6, "宁波", "调入", "", "只能退回本库房调出的调拨."},
      {2, "宁波", "调入", "当前登陆ID没有入库权限,不能签收调拨.", "只能退回本库房调出的调拨."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    LogIn(c.id, QString::fromUtf8(c.storeroom));
    ASSERT_EQ(Listed(c.direction), QStringList{number});
    Select(number);
    QPushButton* receive = Button("按钮_单据签收");
    QPushButton* takeBack = Button("按钮_单据退回");
    EXPECT_EQ(receive->isEnabled(), !*c.receive);
    EXPECT_EQ(receive->toolTip(), QString::fromUtf8(c.receive));
    EXPECT_EQ(takeBack->isEnabled(), !*c.takeBack);
    EXPECT_EQ(takeBack->toolTip(), QString::fromUtf8(c.takeBack));
  }
  // 宁波 does not list it among its outgoing documents.
  EXPECT_EQ(Listed("调出"), QStringList());

  // 上海 neither sends nor receives it: it does not list it, nor open it by number.
  LogIn(7, QStringLiteral("上海"));
  EXPECT_EQ(Listed("全部"), QStringList());
  documents->OpenDocument(number);
  EXPECT_TRUE(documents->Listed().isEmpty());
  EXPECT_FALSE(Button("按钮_单据签收")->isEnabled());

  // "待签收" of the super administrator leads to the transfers in transit to every storeroom.
  LogIn(1, QStringLiteral("总库房"));
  documents->ShowIncomingInTransit();
  QStringList listed;
  for (const DocumentSummary& s : documents->Listed()) listed << s.number;
  EXPECT_EQ(listed, QStringList{number});
  EXPECT_EQ(documents->findChild<QComboBox*>(QStringLiteral("组合框_单据方向"))->currentText(), QStringLiteral("调入"));
}

INSTANTIATE_TEST_SUITE_P(Engines, TransitWindowsTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "PostgreSQL" : "Sqlite");
                         });

}  // namespace
}  // namespace jxc::test
