// "确认入库": statements, one transaction, conflicts, time sources.
#include "stockin_fixture.h"

#include <sqlite3.h>

#include <QRegularExpression>

namespace jxc::test {
namespace {

// Matches a whole "yyyy-MM-dd HH:mm:ss" stamp with nothing before or after it. Every booked row's
// time column is checked against this pattern.
const QString kStampPattern = QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$");

// Adds two helpers to the stock-in fixture: one presses the booking button, the other reads the
// stock of one product in one storeroom.
class StockInConfirmTest : public StockInFixture {
 protected:
  // Forgets the dialogs and statements of earlier steps before pressing 确定入库. Checks made after it
  // then see only what this booking produced.
  void Confirm() {
    dialogs.ClearShown();
    recorder.Clear();
    Click("按钮_确定入库");
  }
  // Joins the quantities of the matching tab_total rows with commas. One row gives a plain figure
  // such as "35", two rows would give "25,25", and no row gives an empty string. The values are
  // spliced into the SQL text, so callers pass only fixed test literals.
  QString StockOf(const QString& num, const QString& place = QStringLiteral("北京")) {
    return ws.Column(QStringLiteral("SELECT quantity FROM tab_total WHERE num='%1' AND place='%2'").arg(num, place))
        .join(QLatin1Char(','));
  }
};

TEST_F(StockInConfirmTest, BooksNewAndStockProductsWithOneTimestamp) {
  SeedStock("P1", "螺丝", "好牌", "M3", "个", 25, "北京");
  AddNewLine("N9", "垫片", "B", "X1", "台", "007");
  AddStockLine("螺丝", "10");
  ASSERT_EQ(InList()->RowCount(), 2);

  // Taken before the booking, as UTC plus eight hours. The stamp comes from the database clock in
  // Beijing time, so it must fall within two minutes of this value.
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
  // Both values are Beijing wall-clock times labelled as UTC, so secsTo compares like with like. A
  // gap over 120 seconds means the stamp came from another zone or clock.
  EXPECT_LE(std::abs(stamped.secsTo(beijingBefore)), 120) << t.toStdString();

  // Each recorded description is the SQL text, then " | ", then the bound values separated by
  // spaces, with texts quoted and numbers bare.
  const QString values = QStringLiteral(" VALUES (?,?,?,?,?,?,?,?) | ");
  // Lines are booked in in-list order, and the new line was added first. N9 is checked for an
  // existing stock row, then inserted into tab_total and ru_ku. P1 is then updated from 25 to 35,
  // but only while its quantity is still 25 and exactly one row matches; then it gets its ru_ku
  // row. Every row shares the one stamp t.
  EXPECT_EQ(BookingStatements(),
            (QStringList{
                "select * from tab_total where num = ? and name = ? and place = ? | 'N9' '垫片' '北京'",
                "INSERT INTO tab_total (num,name,brand,unit,specs,quantity,time,place)" + values +
                    "'N9' '垫片' 'B' 'X1' '台' 7 '" + t + "' '北京'",
                "INSERT INTO ru_ku (num,name,brand,unit,specs,quantity,time,place)" + values +
                    "'N9' '垫片' 'B' 'X1' '台' 7 '" + t + "' '北京'",
                "update tab_total set quantity=?,time=?  where num =? and name = ? and place = ? and quantity = ? "
                "and (select count(*) from tab_total where num = ? and name = ? and place = ?) = 1 | "
                "35 '" +
                    t + "' 'P1' '螺丝' '北京' 25 'P1' '螺丝' '北京'",
                "INSERT INTO ru_ku (num,name,brand,unit,specs,quantity,time,place)" + values +
                    "'P1' '螺丝' '好牌' 'M3' '个' 10 '" + t + "' '北京'",
            }));
  // Quantities travel as integers, texts as texts.
  for (const QVariantList& v : recorder.values) {
    // Only the INSERTs bind eight values, and position 5 is the quantity. It must be bound as
    // qint64, not as text, so that SQLite stores an integer.
    if (v.size() == 8) {
      EXPECT_EQ(v[5].typeId(), QMetaType::LongLong);
    }
  }
  // 25 seeded plus 10 received gives 35.
  EXPECT_EQ(StockOf("P1"), QStringLiteral("35"));
  EXPECT_EQ(StockOf("N9"), QStringLiteral("7"));
  // ru_ku in insertion order: the new line's 7, then the stock line's 10.
  EXPECT_EQ(ws.Column("SELECT quantity FROM ru_ku ORDER BY rowid"), (QStringList{"7", "10"}));
}

TEST_F(StockInConfirmTest, TypedQuantitiesAreBookedAsTheirIntegers) {
  SeedStock("P1", "螺丝", "好牌", "M3", "个", 25, "北京");
  // " 12 " is trimmed to 12 before booking.
  AddStockLine("螺丝", " 12 ");
  // The full-width digits "１２" are booked as the integer 12.
  AddNewLine("N9", "垫片", "B", "X1", "台", "１２");
  Confirm();
  ASSERT_EQ(dialogs.MessageTexts(), (QStringList{"入库成功!"}));
  // 25 seeded plus 12 received gives 37.
  EXPECT_EQ(StockOf("P1"), QStringLiteral("37"));
  EXPECT_EQ(StockOf("N9"), QStringLiteral("12"));
  EXPECT_EQ(ws.Column("SELECT quantity FROM ru_ku ORDER BY rowid"), (QStringList{"12", "12"}));
  // Both ledger quantities are stored as integers, not as the texts that were typed.
  EXPECT_EQ(ws.Column("SELECT typeof(quantity) FROM ru_ku"), (QStringList{"integer", "integer"}));
}

TEST_F(StockInConfirmTest, ModelAndUnitKeepTheirColumnsThroughAReceiveCycle) {
  AddNewLine("N9", "电机", "B", "X1", "台", "3");
  Confirm();
  ASSERT_EQ(dialogs.MessageTexts(), (QStringList{"入库成功!"}));
  // The model is written to the unit column and the unit to specs, in both tables; the fixture's
  // SeedStock stores them the same way.
  EXPECT_EQ(ws.Column("SELECT unit||'/'||specs FROM tab_total"), (QStringList{"X1/台"}));
  EXPECT_EQ(ws.Column("SELECT unit||'/'||specs FROM ru_ku"), (QStringList{"X1/台"}));

  QStringList shown;
  // Script for the picker the next lookup opens. It records the titles and row-0 cells of columns
  // 3 and 4, then takes row 0 by double-click.
  dialogs.modalScripts.push_back([&](QDialog* d) {
    auto* list = d->findChild<ResultList*>(QStringLiteral("超级列表框1"));
    shown << list->ColumnTitle(3) + "=" + list->Cell(0, 3) << list->ColumnTitle(4) + "=" + list->Cell(0, 4);
    list->SelectRow(0);
    Q_EMIT list->RowDoubleClicked(0);
    return d->result();
  });
  Lookup(QStringLiteral("电机"));
  // The picker shows the unit column as 型号 and specs as 单位, so the crossover made on writing is
  // undone on reading.
  EXPECT_EQ(shown, (QStringList{"型号=X1", "单位=台"}));
  EXPECT_EQ(Field("编辑框_入库_产品型号")->text(), QStringLiteral("X1"));
  EXPECT_EQ(Field("编辑框_入库_单位")->text(), QStringLiteral("台"));
  Field("编辑框_入库_入库数量")->setText(QStringLiteral("2"));
  Click("按钮_入库_确定");
  EXPECT_EQ(InList()->Cell(0, StockInPage::kColModel), QStringLiteral("X1"));
  EXPECT_EQ(InList()->Cell(0, StockInPage::kColUnit), QStringLiteral("台"));
  Confirm();
  // 3 from the first booking plus 2 gives 5.
  EXPECT_EQ(StockOf("N9"), QStringLiteral("5"));
  EXPECT_EQ(ws.Column("SELECT unit||'/'||specs FROM ru_ku"), (QStringList{"X1/台", "X1/台"}));
}

TEST_F(StockInConfirmTest, EmptyInListIsRefusedAfterTheTimeIsFetched) {
  Confirm();
  EXPECT_EQ(dialogs.MessageTexts(), (QStringList{"没有要入库的产品."}));
  EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("错误"));
  EXPECT_TRUE(BookingStatements().isEmpty());
  // The time is fetched before the list is checked for emptiness, so a statement reaches the
  // database clock even though nothing is booked.
  EXPECT_FALSE(recorder.statements.isEmpty()) << "the database clock was asked (no time server)";
}

// The navigation hides the page from an operator who may not receive goods;
// should the page be reached all the same, the booking is refused.
TEST_F(StockInConfirmTest, OperatorWithoutTheRightToReceiveBooksNothing) {
  SeedStock("P1", "螺丝", "好牌", "M3", "个", 25, "北京");
  // This operator id signs in a fresh workspace and page, so the line below is added on the new
  // page.
  LogIn(kNoStockInOperatorId, QStringLiteral("北京"));
  AddStockLine("螺丝", "10");
  ASSERT_EQ(InList()->RowCount(), 1);
  recorder.Clear();
  Confirm();
  EXPECT_EQ(dialogs.MessageTexts(), QStringList{QStringLiteral("当前登陆ID没有入库权限,不能进行采购入库.")});
  EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("提示"));
  // The refusal comes before the time is fetched, so not even the clock query runs, unlike the
  // empty-list case.
  EXPECT_TRUE(recorder.statements.isEmpty());
  EXPECT_EQ(StockOf("P1", "北京"), QStringLiteral("25"));
  EXPECT_TRUE(Dump("ru_ku").isEmpty());
  // The line stays in the list, so nothing the operator entered is lost.
  EXPECT_EQ(InList()->RowCount(), 1);
}

TEST_F(StockInConfirmTest, EachLineIsBookedToTheStoreroomOfItsLookup) {
  SeedStock("P1", "螺丝", "好牌", "M3", "个", 25, "北京");
  SeedStock("P1", "螺丝", "好牌", "M3", "个", 8, "宁波");
  // The super administrator picks the storeroom of each lookup.
  LogIn(1, QStringLiteral("总库房"));
  // Queued before each lookup, the storeroom picked here becomes the place stored on the line that
  // lookup leads to.
  PickStoreroom(QStringLiteral("北京"));
  AddStockLine("螺丝", "10");
  PickStoreroom(QStringLiteral("宁波"));
  AddNewLine("N9", "垫片", "B", "X1", "台", "3");
  Confirm();
  ASSERT_EQ(dialogs.MessageTexts(), (QStringList{"入库成功!"}));
  EXPECT_EQ(StockOf("P1", "北京"), QStringLiteral("35"));
  // 宁波's P1 row is untouched because the stock line was looked up in 北京.
  EXPECT_EQ(StockOf("P1", "宁波"), QStringLiteral("8"));
  EXPECT_EQ(StockOf("N9", "宁波"), QStringLiteral("3"));
  EXPECT_EQ(ws.Column("SELECT num||'@'||place FROM ru_ku ORDER BY rowid"), (QStringList{"P1@北京", "N9@宁波"}));
}

TEST_F(StockInConfirmTest, FailingStatementRollsEverythingBackAndKeepsTheList) {
  SeedStock("P1", "螺丝", "好牌", "M3", "个", 25, "北京");
  SeedStock("P3", "螺母", "好牌", "M3", "个", 6, "北京");
  // Aborts any ru_ku insert for N2, so the second line fails partway through the booking.
  ws.Exec(
      "CREATE TRIGGER refuse_n2 BEFORE INSERT ON ru_ku WHEN NEW.num = 'N2' "
      "BEGIN SELECT RAISE(ABORT, 'ledger refused N2'); END");
  AddStockLine("螺丝", "10");
  AddNewLine("N2", "垫片", "B", "X1", "台", "5");
  AddStockLine("螺母", "1");
  // Snapshots of the list and of the stock, taken before the failed attempt, for comparison after
  // the rollback.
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
  // The rollback restores tab_total row for row: P1 goes back to 25 and no N2 row remains.
  EXPECT_EQ(Dump("tab_total"), stockBefore);
  EXPECT_TRUE(Dump("ru_ku").isEmpty());
  // The in-list survives the failure, so the operator can retry the same lines.
  EXPECT_EQ(InListRows(), listBefore);

  // The operator retries once the cause is gone.
  ws.Exec("DROP TRIGGER refuse_n2");
  Confirm();
  ASSERT_EQ(dialogs.MessageTexts(), (QStringList{"入库成功!"}));
  EXPECT_EQ(StockOf("P1"), QStringLiteral("35"));
  EXPECT_EQ(StockOf("N2"), QStringLiteral("5"));
  // 6 plus 1 gives 7.
  EXPECT_EQ(StockOf("P3"), QStringLiteral("7"));
  // On the retry all three lines get ledger rows.
  EXPECT_EQ(Dump("ru_ku").size(), 3);
}

TEST_F(StockInConfirmTest, StockChangedByAnotherClientIsNotOverwritten) {
  SeedStock("P1", "螺丝", "好牌", "M3", "个", 25, "北京");
  SeedStock("P3", "螺母", "好牌", "M3", "个", 6, "北京");
  AddStockLine("螺母", "1");
  AddStockLine("螺丝", "10");
  // P1 changes after the lookup, so the line's snapshot of 25 no longer matches. The guarded
  // update then matches no row.
  ws.Exec("UPDATE tab_total SET quantity = 20 WHERE num = 'P1'");  // an issue booked elsewhere

  Confirm();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("产品\"螺丝\"(编号:P1)在北京的库存已被其他操作改动或已不存在.\n"
                                                     "本次入库没有执行,请删除该产品后重新查询,再入库."));
  EXPECT_EQ(StockOf("P1"), QStringLiteral("20"));
  // P3's line came first and had already run, so the refusal proves the booking's statements are
  // undone together.
  EXPECT_EQ(StockOf("P3"), QStringLiteral("6")) << "the first line is rolled back too";
  EXPECT_TRUE(Dump("ru_ku").isEmpty());
  // Both lines stay in the list for the operator to correct.
  EXPECT_EQ(InList()->RowCount(), 2);

  // A fresh lookup sees 20 and books 30.
  dialogs.popupChoices = {QStringLiteral("删除选项")};
  InList()->SelectRow(1);
  Q_EMIT InList()->ContextMenuWanted(1, QPoint());
  AddStockLine("螺丝", "10");
  Confirm();
  ASSERT_EQ(dialogs.MessageTexts(), (QStringList{"入库成功!"}));
  // 20 now stored plus 10 gives 30.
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
  // At booking, the existence query for a new line finds N9 already in 北京, so nothing is written.
  Confirm();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  // The operator is sent to the product that exists instead.
  EXPECT_EQ(dialogs.messages[0].text,
            QStringLiteral("产品\"垫片\"(编号:N9)在北京已有库存,不能再新增.\n"
                           "本次入库没有执行,请删除该产品后重新查询,在选择框中选择已有的这个产品,再入库."));
  EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("提示"));
  EXPECT_EQ(dialogs.messages[0].icon, MsgIcon::Exclamation);
  // Still a single N9 row holding the first booking's 5.
  EXPECT_EQ(ws.Column("SELECT quantity FROM tab_total WHERE num = 'N9'"), (QStringList{"5"}));
  // Only the first booking's ledger row exists.
  EXPECT_EQ(Dump("ru_ku").size(), 1);
  EXPECT_EQ(InList()->RowCount(), 1);
}

// The stock figure of the lookup is only written over when it is a whole
// number in range; anything else is named with the figure stored, not booked,
// and not blamed on another client. Whole numbers out of range are named when
// the line is added; text and fractions (which the lookup reads as another
// number) when the booking finds them.
TEST_F(StockInConfirmTest, StockFigureOutsideTheRangeIsNamedNotBooked) {
  // stored is the raw SQL literal put into the quantity column, shown is how the message prints
  // it, and namedWhenAdded says whether adding the line already rejects it. 3000000025 and -5 are
  // rejected when the line is added; 12.5 and 'abc' pass that step and are caught by the booking.
  struct Case {
    const char* stored;
    const char* shown;
    bool namedWhenAdded;
  } cases[] = {
      {"3000000025", "3000000025", true},
      {"-5", "-5", true},
      {"12.5", "12.5", false},
      {"'abc'", "abc", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // Empties the stock table each round so that exactly one P1 row exists.
    ws.Exec("DELETE FROM tab_total");
    SeedStock("P1", "螺丝", "好牌", "M3", "个", 0, "北京");
    // Overwrites the seeded 0 with the literal, so the column holds that odd value and type.
    ws.Exec(QStringLiteral("UPDATE tab_total SET quantity = %1").arg(QString::fromUtf8(c.stored)));
    const QStringList stockBefore = Dump("tab_total");
    dialogs.ClearShown();
    // The int64 maximum is refused as a quantity in every case. This puts "请正确填写入库数量." first, so
    // the product message is second when it comes at adding. Confirm clears the dialogs, so at
    // booking the product message comes first.
    AddStockLine("螺丝", "9223372036854775807");
    EXPECT_EQ(dialogs.MessageTexts().value(0), QStringLiteral("请正确填写入库数量."));
    AddStockLine("螺丝", "10");
    if (!c.namedWhenAdded) {
      ASSERT_EQ(InList()->RowCount(), 1);
      Confirm();
    }
    const QString named = QStringLiteral(
                              "产品\"螺丝\"(编号:P1)在北京的库存数量\"%1\"不是有效的整数,不能入库.\n"
                              "请先更正该库存数量,再重新查询.")
                              .arg(QString::fromUtf8(c.shown));
    EXPECT_EQ(dialogs.MessageTexts().value(c.namedWhenAdded ? 1 : 0), named);
    EXPECT_EQ(dialogs.LastMessage().icon, MsgIcon::Exclamation);
    EXPECT_EQ(Dump("tab_total"), stockBefore);
    EXPECT_TRUE(Dump("ru_ku").isEmpty());
    // Empties the whole in-list with no row under the pointer, so the next round starts clean.
    dialogs.popupChoices = {QStringLiteral("全部清空")};
    Q_EMIT InList()->ContextMenuWanted(-1, QPoint());
  }
}

TEST_F(StockInConfirmTest, StockPlusReceivedStaysInTheQuantityRange) {
  // 2147483000 + 648 = 2147483648, one past the 32-bit maximum, so it is refused. 2147483000 + 647
  // = 2147483647 is accepted.
  SeedStock("P1", "螺丝", "好牌", "M3", "个", 2147483000, "北京");
  AddStockLine("螺丝", "648");
  EXPECT_EQ(dialogs.LastMessage().text, QStringLiteral("请正确填写入库数量."));
  EXPECT_EQ(InList()->RowCount(), 0);
  AddStockLine("螺丝", "647");
  Confirm();
  ASSERT_EQ(dialogs.MessageTexts(), (QStringList{"入库成功!"}));
  EXPECT_EQ(StockOf("P1"), QStringLiteral("2147483647"));
}

// A file from before the unique index may hold one product twice in a
// storeroom: a booking that would write both rows is refused.
TEST_F(StockInConfirmTest, DuplicateStockRowsAreNotBothWritten) {
  // Without the unique index, two identical P1 rows can coexist.
  ws.Exec("DROP INDEX ux_tab_total_num_name_place");
  SeedStock("P1", "螺丝", "好牌", "M3", "个", 25, "北京");
  SeedStock("P1", "螺丝", "好牌", "M3", "个", 25, "北京");
  AddStockLine("螺丝", "10");
  Confirm();
  // The booking finds two rows for one product and storeroom, and refuses before writing either.
  EXPECT_EQ(dialogs.MessageTexts(), (QStringList{"产品\"螺丝\"(编号:P1)在北京有多条相同的库存记录.\n"
                                                 "本次入库没有执行,请管理员合并这些库存记录后再入库."}));
  EXPECT_EQ(ws.Column("SELECT quantity FROM tab_total"), (QStringList{"25", "25"}));
  EXPECT_TRUE(Dump("ru_ku").isEmpty());
}

// SQLite's strftime made to fail on the page's connection: the database clock is gone too.
void FailingStrftime(sqlite3_context* context, int, sqlite3_value**) {
  // Fails every call with "clock unavailable", so any statement using strftime errors.
  sqlite3_result_error(context, "clock unavailable", -1);
}

TEST_F(StockInConfirmTest, WithoutNetworkOrDatabaseTimeNothingIsBooked) {
  SeedStock("P1", "螺丝", "好牌", "M3", "个", 25, "北京");
  AddStockLine("螺丝", "10");
  AddNewLine("N9", "垫片", "B", "X1", "台", "5");
  const QList<QStringList> listBefore = InListRows();
  ASSERT_NE(workspace->SqliteHandle(), nullptr);
  // Registered on the page's connection with any argument count, this takes the place of strftime
  // there. The database clock fails on that connection while ws's queries still work.
  ASSERT_EQ(sqlite3_create_function(workspace->SqliteHandle(), "strftime", -1, SQLITE_UTF8, nullptr, &FailingStrftime,
                                    nullptr, nullptr),
            SQLITE_OK);

  Confirm();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  // The message speaks of the time. No booking statement runs, and the stock, ledger and list stay
  // as they were.
  EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("时间"))) << dialogs.messages[0].text.toStdString();
  EXPECT_TRUE(BookingStatements().isEmpty());
  EXPECT_EQ(StockOf("P1"), QStringLiteral("25"));
  EXPECT_TRUE(Dump("ru_ku").isEmpty());
  EXPECT_EQ(InListRows(), listBefore);
}

}  // namespace
}  // namespace jxc::test
