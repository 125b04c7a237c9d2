// "确认入库": statements, one transaction, conflicts, time sources.
#include "stockin_fixture.h"

#include <sqlite3.h>

#include <QRegularExpression>

namespace jxc::test {
namespace {

const QString kStampPattern = QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$");

class StockInConfirmTest : public StockInFixture {
 protected:
  void Confirm() {
    dialogs.ClearShown();
    recorder.Clear();
    Click("按钮_确定入库");
  }
  QString StockOf(const QString& num, const QString& place = QStringLiteral("北京")) {
    return ws.Column(QStringLiteral("SELECT quantity FROM tab_total WHERE num='%1' AND place='%2'")
                         .arg(num, place))
        .join(QLatin1Char(','));
  }
};

TEST_F(StockInConfirmTest, BooksNewAndStockProductsWithOneTimestamp) {
  SeedStock("P1", "螺丝", "好牌", "M3", "个", 25, "北京");
  AddNewLine("N9", "垫片", "B", "X1", "台", "007");
  AddStockLine("螺丝", "10");
  ASSERT_EQ(InList()->RowCount(), 2);

  const QDateTime beijingBefore = QDateTime::currentDateTimeUtc().addSecs(8 * 3600);
  Confirm();
  ASSERT_EQ(dialogs.MessageTexts(), (QStringList{"入库成功!"}));
  EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("提示"));
  EXPECT_EQ(InList()->RowCount(), 0);

  const QStringList times = ws.Column(QStringLiteral("SELECT DISTINCT time FROM ru_ku"));
  ASSERT_EQ(times.size(), 1) << "one common timestamp";
  const QString t = times[0];
  ASSERT_TRUE(QRegularExpression(kStampPattern).match(t).hasMatch()) << t.toStdString();
  // The time server is unreachable in tests: the database clock (Beijing time) stamps the rows.
  const QDateTime stamped(QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd")),
                         QTime::fromString(t.mid(11), QStringLiteral("HH:mm:ss")), Qt::UTC);
  EXPECT_LE(std::abs(stamped.secsTo(beijingBefore)), 120) << t.toStdString();

  EXPECT_EQ(BookingStatements(),
            (QStringList{
                "select * from tab_total where num = 'N9' and name = '垫片' and place = '北京'",
                "INSERT INTO tab_total (num,name,brand,unit,specs,quantity,time,place) VALUES "
                "('N9','垫片','B','X1','台','7','" + t + "','北京')",
                "INSERT INTO ru_ku (num,name,brand,unit,specs,quantity,time,place) VALUES "
                "('N9','垫片','B','X1','台','7','" + t + "','北京')",
                "update tab_total set quantity='35',time='" + t +
                    "'  where num ='P1' and name = '螺丝'and place = '北京' and quantity = '25'",
                "INSERT INTO ru_ku (num,name,brand,unit,specs,quantity,time,place) VALUES "
                "('P1','螺丝','好牌','M3','个','10','" + t + "','北京')",
            }));
  EXPECT_EQ(StockOf("P1"), QStringLiteral("35"));
  EXPECT_EQ(StockOf("N9"), QStringLiteral("7"));
  EXPECT_EQ(ws.Column("SELECT quantity FROM ru_ku ORDER BY rowid"), (QStringList{"7", "10"}));
}

TEST_F(StockInConfirmTest, TypedQuantitiesAreBookedAsTheirIntegers) {
  SeedStock("P1", "螺丝", "好牌", "M3", "个", 25, "北京");
  AddStockLine("螺丝", "12abc");
  AddNewLine("N9", "垫片", "B", "X1", "台", "１２件");
  Confirm();
  ASSERT_EQ(dialogs.MessageTexts(), (QStringList{"入库成功!"}));
  EXPECT_EQ(StockOf("P1"), QStringLiteral("37"));
  EXPECT_EQ(StockOf("N9"), QStringLiteral("12"));
  EXPECT_EQ(ws.Column("SELECT quantity FROM ru_ku ORDER BY rowid"), (QStringList{"12", "12"}));
  EXPECT_EQ(ws.Column("SELECT typeof(quantity) FROM ru_ku"), (QStringList{"integer", "integer"}));
}

TEST_F(StockInConfirmTest, ModelAndUnitKeepTheirColumnsThroughAReceiveCycle) {
  AddNewLine("N9", "电机", "B", "X1", "台", "3");
  Confirm();
  ASSERT_EQ(dialogs.MessageTexts(), (QStringList{"入库成功!"}));
  EXPECT_EQ(ws.Column("SELECT unit||'/'||specs FROM tab_total"), (QStringList{"X1/台"}));
  EXPECT_EQ(ws.Column("SELECT unit||'/'||specs FROM ru_ku"), (QStringList{"X1/台"}));

  QStringList shown;
  dialogs.modalScripts.push_back([&](QDialog* d) {
    auto* list = d->findChild<ResultList*>(QStringLiteral("超级列表框1"));
    shown << list->ColumnTitle(3) + "=" + list->Cell(0, 3) << list->ColumnTitle(4) + "=" + list->Cell(0, 4);
    list->SelectRow(0);
    Q_EMIT list->RowDoubleClicked(0);
    return d->result();
  });
  Lookup(QStringLiteral("电机"));
  EXPECT_EQ(shown, (QStringList{"型号=X1", "单位=台"}));
  EXPECT_EQ(Field("编辑框_入库_产品型号")->text(), QStringLiteral("X1"));
  EXPECT_EQ(Field("编辑框_入库_单位")->text(), QStringLiteral("台"));
  Field("编辑框_入库_入库数量")->setText(QStringLiteral("2"));
  Click("按钮_入库_确定");
  EXPECT_EQ(InList()->Cell(0, StockInPage::kColModel), QStringLiteral("X1"));
  EXPECT_EQ(InList()->Cell(0, StockInPage::kColUnit), QStringLiteral("台"));
  Confirm();
  EXPECT_EQ(StockOf("N9"), QStringLiteral("5"));
  EXPECT_EQ(ws.Column("SELECT unit||'/'||specs FROM ru_ku"), (QStringList{"X1/台", "X1/台"}));
}

TEST_F(StockInConfirmTest, EmptyInListIsRefusedAfterTheTimeIsFetched) {
  Confirm();
  EXPECT_EQ(dialogs.MessageTexts(), (QStringList{"没有要入库的产品."}));
  EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("错误"));
  EXPECT_TRUE(BookingStatements().isEmpty());
  EXPECT_FALSE(recorder.statements.isEmpty()) << "the database clock was asked (no time server)";
}

TEST_F(StockInConfirmTest, EachLineIsBookedToTheStoreroomOfItsLookup) {
  SeedStock("P1", "螺丝", "好牌", "M3", "个", 25, "北京");
  SeedStock("P1", "螺丝", "好牌", "M3", "个", 8, "宁波");
  AddStockLine("螺丝", "10");
  session().OperatorStoreroom = QStringLiteral("宁波");  // e.g. another operator's turn on this PC
  AddNewLine("N9", "垫片", "B", "X1", "台", "3");
  session().ChosenPlace = QString();  // another page emptied it meanwhile
  Confirm();
  ASSERT_EQ(dialogs.MessageTexts(), (QStringList{"入库成功!"}));
  EXPECT_EQ(StockOf("P1", "北京"), QStringLiteral("35"));
  EXPECT_EQ(StockOf("P1", "宁波"), QStringLiteral("8"));
  EXPECT_EQ(StockOf("N9", "宁波"), QStringLiteral("3"));
  EXPECT_EQ(ws.Column("SELECT num||'@'||place FROM ru_ku ORDER BY rowid"), (QStringList{"P1@北京", "N9@宁波"}));
}

TEST_F(StockInConfirmTest, FailingStatementRollsEverythingBackAndKeepsTheList) {
  SeedStock("P1", "螺丝", "好牌", "M3", "个", 25, "北京");
  SeedStock("P3", "螺母", "好牌", "M3", "个", 6, "北京");
  ws.Exec("CREATE TRIGGER refuse_n2 BEFORE INSERT ON ru_ku WHEN NEW.num = 'N2' "
          "BEGIN SELECT RAISE(ABORT, 'ledger refused N2'); END");
  AddStockLine("螺丝", "10");
  AddNewLine("N2", "垫片", "B", "X1", "台", "5");
  AddStockLine("螺母", "1");
  const QList<QStringList> listBefore = InListRows();
  const QStringList stockBefore = Dump("tab_total");

  Confirm();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("入库失败"))) << dialogs.messages[0].text.toStdString();
  EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("ledger refused N2")));
  EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("垫片")));
  EXPECT_EQ(dialogs.messages[0].icon, MsgIcon::Stop);
  // The first line's update and ledger row and the second's stock row were sent, then undone.
  EXPECT_EQ(BookingStatements().size(), 5);
  EXPECT_EQ(Dump("tab_total"), stockBefore);
  EXPECT_TRUE(Dump("ru_ku").isEmpty());
  EXPECT_EQ(InListRows(), listBefore);

  // The operator retries once the cause is gone.
  ws.Exec("DROP TRIGGER refuse_n2");
  Confirm();
  ASSERT_EQ(dialogs.MessageTexts(), (QStringList{"入库成功!"}));
  EXPECT_EQ(StockOf("P1"), QStringLiteral("35"));
  EXPECT_EQ(StockOf("N2"), QStringLiteral("5"));
  EXPECT_EQ(StockOf("P3"), QStringLiteral("7"));
  EXPECT_EQ(Dump("ru_ku").size(), 3);
}

TEST_F(StockInConfirmTest, StockChangedByAnotherClientIsNotOverwritten) {
  SeedStock("P1", "螺丝", "好牌", "M3", "个", 25, "北京");
  SeedStock("P3", "螺母", "好牌", "M3", "个", 6, "北京");
  AddStockLine("螺母", "1");
  AddStockLine("螺丝", "10");
  ws.Exec("UPDATE tab_total SET quantity = 20 WHERE num = 'P1'");  // an issue booked elsewhere

  Confirm();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  const QString text = dialogs.messages[0].text;
  EXPECT_TRUE(text.contains(QStringLiteral("螺丝")) && text.contains(QStringLiteral("P1"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("重新查询"))) << text.toStdString();
  EXPECT_EQ(StockOf("P1"), QStringLiteral("20"));
  EXPECT_EQ(StockOf("P3"), QStringLiteral("6")) << "the first line is rolled back too";
  EXPECT_TRUE(Dump("ru_ku").isEmpty());
  EXPECT_EQ(InList()->RowCount(), 2);

  // A fresh lookup sees 20 and books 30.
  dialogs.popupChoices = {QStringLiteral("删除选项")};
  InList()->SelectRow(1);
  Q_EMIT InList()->ContextMenuWanted(1, QPoint());
  AddStockLine("螺丝", "10");
  Confirm();
  ASSERT_EQ(dialogs.MessageTexts(), (QStringList{"入库成功!"}));
  EXPECT_EQ(StockOf("P1"), QStringLiteral("30"));
  EXPECT_EQ(StockOf("P3"), QStringLiteral("7"));
}

TEST_F(StockInConfirmTest, NewProductAlreadyInStockIsRefused) {
  AddNewLine("N9", "垫片", "B", "X1", "台", "5");
  Confirm();
  ASSERT_EQ(dialogs.MessageTexts(), (QStringList{"入库成功!"}));

  // Found again, but the operator declares it new once more.
  DeclareNewInPicker();
  Lookup(QStringLiteral("垫片"));
  Field("编辑框_入库_产品编号")->setText(QStringLiteral("N9"));
  Field("编辑框_入库_入库数量")->setText(QStringLiteral("4"));
  Click("按钮_入库_确定");
  ASSERT_EQ(InList()->RowCount(), 1);
  Confirm();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("垫片"))) << dialogs.messages[0].text.toStdString();
  EXPECT_EQ(ws.Column("SELECT quantity FROM tab_total WHERE num = 'N9'"), (QStringList{"5"}));
  EXPECT_EQ(Dump("ru_ku").size(), 1);
  EXPECT_EQ(InList()->RowCount(), 1);
}

// SQLite's strftime made to fail on the page's connection: the database clock is gone too.
void FailingStrftime(sqlite3_context* context, int, sqlite3_value**) {
  sqlite3_result_error(context, "clock unavailable", -1);
}

TEST_F(StockInConfirmTest, WithoutNetworkOrDatabaseTimeNothingIsBooked) {
  SeedStock("P1", "螺丝", "好牌", "M3", "个", 25, "北京");
  AddStockLine("螺丝", "10");
  AddNewLine("N9", "垫片", "B", "X1", "台", "5");
  const QList<QStringList> listBefore = InListRows();
  ASSERT_NE(db->SqliteHandle(), nullptr);
  ASSERT_EQ(sqlite3_create_function(db->SqliteHandle(), "strftime", -1, SQLITE_UTF8, nullptr,
                                    &FailingStrftime, nullptr, nullptr),
            SQLITE_OK);

  Confirm();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("时间"))) << dialogs.messages[0].text.toStdString();
  EXPECT_TRUE(BookingStatements().isEmpty());
  EXPECT_EQ(StockOf("P1"), QStringLiteral("25"));
  EXPECT_TRUE(Dump("ru_ku").isEmpty());
  EXPECT_EQ(InListRows(), listBefore);
}

}  // namespace
}  // namespace jxc::test
