// Page "库存调拨" offscreen: the source and target storerooms, lines picked
// with the stock-out's checks and messages, the confirmation, the outcome
// with the document's number, the transfer sheet naming both storerooms, a
// refusal told as the domain words it, and the reprint from 单据查询.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "ledger/workspace.h"
#include "print/print_window.h"
#include "support/scripted_dialogs.h"
#include "support/test_workspace.h"
#include "ui/common/result_list.h"
#include "ui/common/scan_field.h"
#include "ui/documents/documents_page.h"
#include "ui/transfer/transfer_page.h"

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace jxc::test {
namespace {

PrintWindow* WindowOf(QDialog* preview) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* pw = qobject_cast<PrintWindow*>(w); pw && pw->Preview() == preview) return pw;
  return nullptr;
}

// What a preview of the transfer sheet shows: its heading line, column
// titles, first row and every cell (the footer among them).
struct Sheet {
  QString title, heading;
  QStringList titles, first, cells;
};

class TransferPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ws.CreateEmptyDatabase();
    ws.Exec(
        "INSERT INTO user_tab (id, username, password, address, state) VALUES "
        "(1, 'admin', 'x', '总库房', 0), (5, 'bj', 'x', '北京', 0), (6, 'sh', 'x', '上海', 0)");
    ws.Exec(
        "INSERT INTO tab_total (num,name,brand,unit,specs,quantity,time,place) VALUES "
        "('P1','螺丝刀','世达','M-P1','把',25,'2024-01-02 08:00:00','北京'),"
        "('P2','扳手','世达','M-P2','把',10,'2024-01-02 08:00:00','北京'),"
        "('P1','螺丝刀','世达','M-P1','把',3,'2024-01-02 08:00:00','上海')");
    workspace = ws.SignIn(5, QStringLiteral("北京"), QStringLiteral("bj"));
    ctx = std::make_unique<MainContext>(MainContext{*workspace, nullptr});
    page = std::make_unique<TransferPage>(*ctx);
    page->show();  // the target list is read when the page is shown
    dialogs.onPreview = [this](QDialog* preview) {
      PrintWindow* window = WindowOf(preview);
      ASSERT_NE(window, nullptr);
      const ReportTable& t = window->Table();
      sheet.title = t.CellText(1, 1);
      sheet.heading = t.CellText(2, 1);
      sheet.titles.clear();
      sheet.first.clear();
      sheet.cells.clear();
      for (int c = 1; c <= t.ColumnCount(); ++c) {
        sheet.titles << t.CellText(t.HeadRows(), c);
        sheet.first << t.CellText(t.HeadRows() + 1, c);
      }
      for (int r = 1; r <= t.RowCount(); ++r)
        for (int c = 1; c <= t.ColumnCount(); ++c) sheet.cells << t.CellText(r, c);
    };
  }
  void TearDown() override {
    page.reset();
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) windows << w;
    for (const QPointer<QWidget>& w : windows)
      if (w && w->objectName() == QStringLiteral("打印预览")) delete w.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  QString Stock(const char* num, const char* place) {
    return ws
        .Column(QStringLiteral("SELECT quantity FROM tab_total WHERE num = '%1' AND place = '%2'")
                    .arg(QString::fromUtf8(num), QString::fromUtf8(place)))
        .join(',');
  }
  // Searches the name, selects the product's row and types the quantity.
  void Add(const QString& name, const QString& num, const QString& typed) {
    page->nameBox()->setText(name);
    page->SearchStock();
    page->resultList()->SelectRow(page->resultList()->FindRow(1, num));
    dialogs.inputAnswers.push_back(typed);
    page->AddLine();
  }

  TestWorkspace ws;
  ScriptedDialogs dialogs;
  std::unique_ptr<Workspace> workspace;
  std::unique_ptr<MainContext> ctx;
  std::unique_ptr<TransferPage> page;
  Sheet sheet;
};

TEST_F(TransferPageTest, BooksTheLinesAndPrintsTheSheetWithBothStorerooms) {
  EXPECT_EQ(page->sourceBox()->text(), QStringLiteral("北京"));
  EXPECT_TRUE(page->sourceBox()->isReadOnly());
  QStringList targets;
  for (int i = 0; i < page->targetBox()->count(); ++i) targets << page->targetBox()->itemText(i);
  EXPECT_EQ(targets, (QStringList{"总库房", "上海"}));  // every storeroom but the source
  EXPECT_EQ(page->targetBox()->accessibleName(), QStringLiteral("调入库房"));
  page->targetBox()->setCurrentText(QStringLiteral("上海"));

  page->nameBox()->setText(QStringLiteral("螺丝"));
  EXPECT_EQ(page->Suggestions(), QStringList{"螺丝刀"});

  // The stock-out's checks and messages.
  Add(QStringLiteral("螺丝刀"), "P1", "26");
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.LastMessage().text, QStringLiteral("出库数量大于库存,请联系管理员增加库存."));
  EXPECT_EQ(dialogs.inputs.back().prompt, QStringLiteral("请输入要调拨的数量(请确认库存数量):"));
  Add(QStringLiteral("螺丝刀"), "P1", "5");
  Add(QStringLiteral("螺丝刀"), "P1", "2");
  EXPECT_EQ(dialogs.LastMessage().text, QStringLiteral("调拨栏内已有此产品.如需修改数量,请删除后重新添加."));
  Add(QStringLiteral("扳手"), "P2", "10");
  ASSERT_EQ(page->Lines().size(), 2u);

  // No at the confirmation books nothing.
  dialogs.ClearShown();
  dialogs.yesNoAnswers.push_back(MsgAnswer::No);
  EXPECT_FALSE(page->ConfirmTransfer());
  EXPECT_EQ(dialogs.MessageTexts(), QStringList{"确定把调拨栏内的 2 种产品从北京调拨至上海吗?"});
  EXPECT_EQ(Stock("P1", "北京"), QStringLiteral("25"));

  dialogs.ClearShown();
  ASSERT_TRUE(page->ConfirmTransfer());
  const QStringList numbers = ws.Column("SELECT doc_no FROM danju WHERE kind = 'DB'");
  ASSERT_EQ(numbers.size(), 1);
  const QString number = numbers.first();
  EXPECT_TRUE(number.startsWith(QStringLiteral("DB"))) << number.toStdString();
  // Dispatched: the goods left 北京 and wait for 上海's 签收.
  EXPECT_EQ(dialogs.MessageTexts(), (QStringList{"确定把调拨栏内的 2 种产品从北京调拨至上海吗?",
                                                 QStringLiteral("调拨单 %1 已发出,等待上海签收.").arg(number)}));
  EXPECT_EQ(Stock("P1", "北京"), QStringLiteral("20"));
  EXPECT_EQ(Stock("P1", "上海"), QStringLiteral("3"));
  EXPECT_EQ(Stock("P2", "北京"), QStringLiteral("0"));
  EXPECT_EQ(Stock("P2", "上海"), QString());
  EXPECT_TRUE(page->Lines().empty());
  EXPECT_EQ(page->transferList()->RowCount(), 0);

  ASSERT_EQ(dialogs.previews.size(), 1u);
  EXPECT_EQ(sheet.title, QStringLiteral("北京澜岳科技发展有限责任公司\r\n调拨单"));
  EXPECT_TRUE(sheet.heading.contains(QStringLiteral("单号: ") + number)) << sheet.heading.toStdString();
  EXPECT_TRUE(sheet.heading.contains(QStringLiteral("调出库房: 北京    调入库房: 上海")))
      << sheet.heading.toStdString();
  // It travels with the goods: a blank 实收数量 and the receiver's signature and date.
  EXPECT_EQ(sheet.titles, (QStringList{"序号", "商品编号", "商品名称", "品牌", "型号", "单位", "数量", "实收数量"}));
  EXPECT_EQ(sheet.first, (QStringList{"1", "P1", "螺丝刀", "世达", "M-P1", "把", "5", ""}));
  const QStringList footer = sheet.cells.filter(QStringLiteral("签收人:"));
  ASSERT_EQ(footer.size(), 1) << sheet.cells.join('|').toStdString();
  for (const char* field : {"调出人签字:", "调入人签字:", "经办人签字:", "签收日期:"})
    EXPECT_TRUE(footer[0].contains(QString::fromUtf8(field))) << field;

  // 单据查询 lists the transfer and prints its sheet again, with both storerooms.
  Sheet printed = sheet;
  DocumentsPage documents(*ctx);
  documents.findChild<QPushButton*>(QStringLiteral("按钮_单据查询"))->click();
  auto* list = documents.findChild<ResultList*>();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->RowCount(), 1);
  list->SelectRow(0);
  auto* reverse = documents.findChild<QPushButton*>(QStringLiteral("按钮_单据冲销"));
  EXPECT_FALSE(reverse->isEnabled());
  documents.findChild<QPushButton*>(QStringLiteral("按钮_单据重打"))->click();
  ASSERT_EQ(dialogs.previews.size(), 2u);
  EXPECT_EQ(sheet.title, printed.title);
  EXPECT_EQ(sheet.titles, printed.titles);
  EXPECT_EQ(sheet.first, printed.first);
  EXPECT_EQ(sheet.cells.filter(QStringLiteral("签收人:")), footer);
  EXPECT_TRUE(sheet.heading.contains(QStringLiteral("单号: ") + number));
  EXPECT_TRUE(sheet.heading.contains(QStringLiteral("调出库房: 北京    调入库房: 上海")));
}

// A database not yet upgraded for transfers in transit books them in one
// step, as before: told as booked, the target's stock raised at once, and
// nothing to sign for.
TEST_F(TransferPageTest, WithoutTheTransitTableATransferIsBookedInOneStep) {
  page.reset();
  workspace = ws.SignIn(5, QStringLiteral("北京"), QStringLiteral("bj"));
  // Gone behind the new login's back, before it asked for it (the embedded
  // database gets it back at sign-in).
  ws.Exec("DROP TABLE diaobo_zt");
  ctx = std::make_unique<MainContext>(MainContext{*workspace, nullptr});
  page = std::make_unique<TransferPage>(*ctx);
  page->show();
  EXPECT_EQ(page->pendingButton()->text(), QStringLiteral("待签收 0"));
  page->targetBox()->setCurrentText(QStringLiteral("上海"));
  Add(QStringLiteral("螺丝刀"), "P1", "5");
  dialogs.ClearShown();
  ASSERT_TRUE(page->ConfirmTransfer());
  const QString number = ws.Column("SELECT doc_no FROM danju WHERE kind = 'DB'").value(0);
  EXPECT_EQ(dialogs.MessageTexts().value(1), QStringLiteral("调拨成功,单号: ") + number);
  EXPECT_EQ(Stock("P1", "北京"), QStringLiteral("20"));
  EXPECT_EQ(Stock("P1", "上海"), QStringLiteral("8"));
  EXPECT_TRUE(page->scanField()->StatusLine()->text().startsWith(QStringLiteral("调拨单 %1 已记账 ").arg(number)));

  DocumentsPage documents(*ctx);
  documents.OpenDocument(number);
  auto* receive = documents.findChild<QPushButton*>(QStringLiteral("按钮_单据签收"));
  auto* takeBack = documents.findChild<QPushButton*>(QStringLiteral("按钮_单据退回"));
  ASSERT_TRUE(receive && takeBack);
  EXPECT_FALSE(receive->isEnabled());
  EXPECT_FALSE(takeBack->isEnabled());
  EXPECT_EQ(takeBack->toolTip(), NoTransitText());
  EXPECT_EQ(receive->toolTip(), NoTransitText());
}

TEST_F(TransferPageTest, ARefusalIsShownAsTheDomainWordsItAndBooksNothing) {
  page->targetBox()->setCurrentText(QStringLiteral("上海"));
  Add(QStringLiteral("螺丝刀"), "P1", "5");
  // Another client took stock meanwhile.
  ws.Exec("UPDATE tab_total SET quantity = 2 WHERE num = 'P1' AND place = '北京'");
  dialogs.ClearShown();
  EXPECT_FALSE(page->ConfirmTransfer());
  ASSERT_EQ(dialogs.messages.size(), 2u);
  EXPECT_EQ(
      dialogs.LastMessage().text,
      QStringLiteral("调拨失败,本次调拨没有记账.\n商品编号 P1(螺丝刀) 的库存已被其他操作员改动,或该产品已不在北京.\n"
                     "请重新查询库存,删除调拨栏内的该产品后重新添加."));
  EXPECT_EQ(dialogs.LastMessage().icon, MsgIcon::Stop);
  EXPECT_EQ(Stock("P1", "上海"), QStringLiteral("3"));
  EXPECT_EQ(ws.Column("SELECT count(*) FROM chu_ku"), QStringList{"0"});
  EXPECT_EQ(page->Lines().size(), 1u);  // kept for the operator to mend
}

TEST_F(TransferPageTest, DeleteTakesTheSelectedLinesSoALineCanBeAddedAgain) {
  auto* remove = page->findChild<QPushButton*>(QStringLiteral("按钮_调拨删除"));
  ASSERT_NE(remove, nullptr);
  EXPECT_EQ(remove->text(), QStringLiteral("删除"));
  EXPECT_FALSE(remove->isEnabled());  // no line selected
  Add(QStringLiteral("螺丝刀"), "P1", "5");
  Add(QStringLiteral("扳手"), "P2", "4");
  Add(QStringLiteral("螺丝刀"), "P1", "6");  // already listed: told to delete it first
  ASSERT_EQ(page->Lines().size(), 2u);
  ResultList* lines = page->findChild<ResultList*>(QStringLiteral("列表_调拨栏"));
  ASSERT_NE(lines, nullptr);
  lines->SelectRow(0);
  ASSERT_TRUE(remove->isEnabled());
  remove->click();
  ASSERT_EQ(page->Lines().size(), 1u);
  EXPECT_EQ(page->Lines()[0].num, "P2");
  EXPECT_EQ(lines->Row(0).mid(0, 2), (QStringList{"1", "P2"}));  // numbered again
  EXPECT_FALSE(remove->isEnabled());
  dialogs.ClearShown();
  Add(QStringLiteral("螺丝刀"), "P1", "6");
  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.MessageTexts().join('|').toStdString();
  ASSERT_EQ(page->Lines().size(), 2u);
  EXPECT_EQ(page->Lines()[1].quantity, 6);
  // Several lines at once.
  lines->selectAll();
  remove->click();
  EXPECT_TRUE(page->Lines().empty());
  EXPECT_EQ(lines->RowCount(), 0);
}

TEST_F(TransferPageTest, WithoutTheIssueRightNothingCanBeConfirmed) {
  page.reset();
  workspace = ws.SignIn(1, QStringLiteral("总库房"), QStringLiteral("admin"));
  ctx = std::make_unique<MainContext>(MainContext{*workspace, nullptr});
  page = std::make_unique<TransferPage>(*ctx);
  page->show();
  // Greyed, and on hover saying why.
  for (const char* name : {"按钮_确认调拨", "按钮_调拨清空", "按钮_调拨删除"}) {
    auto* b = page->findChild<QPushButton*>(QString::fromUtf8(name));
    ASSERT_NE(b, nullptr) << name;
    EXPECT_FALSE(b->isEnabled()) << name;
    EXPECT_EQ(b->toolTip(), QStringLiteral("无出库权限")) << name;
  }
  EXPECT_TRUE(page->sourceBox()->text().isEmpty());  // he picks the source
  EXPECT_FALSE(page->findChild<QPushButton*>(QStringLiteral("按钮_选择调出库房"))->isHidden());
  EXPECT_FALSE(page->ConfirmTransfer());
  EXPECT_EQ(dialogs.LastMessage().text, QStringLiteral("当前登陆ID为超级管理员,只能进行库存查询"));
}

}  // namespace
}  // namespace jxc::test
