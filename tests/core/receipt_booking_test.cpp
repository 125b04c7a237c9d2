// BookReceipt on the embedded database and on PostgreSQL: one transaction,
// the quantity range, conflicts with other clients, duplicate stock rows.
#include <functional>
#include <thread>

#include "core/db_engines.h"
#include "ledger/posting/quantity.h"
#include "ledger/receipt/product_codes.h"
#include "ledger/receipt/receipt_booking.h"
#include "support/statement_recorder.h"

namespace jxc::test {
namespace {

using Kind = ReceiptOutcome::Kind;

// Runs `during` once, right after the connection named sent its first
// statement starting with `prefix`: another client acting in the middle of a
// booking.
class Interleave : public StatementObserver {
 public:
  Interleave(QString connection, QString prefix, std::function<void()> during)
      : connection_(std::move(connection)), prefix_(std::move(prefix)), during_(std::move(during)) {
    AddStatementObserver(this);
  }
  ~Interleave() override { RemoveStatementObserver(this); }
  void StatementSent(const QString& connection, const SqlStatement& statement, bool) override {
    if (done_ || connection != connection_ || !statement.text.startsWith(prefix_)) return;
    done_ = true;
    during_();
  }
  bool done() const { return done_; }

 private:
  QString connection_, prefix_;
  std::function<void()> during_;
  bool done_ = false;
};

class ReceiptBookingTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (IsSkipped() || HasFailure()) return;
    Connect();
  }
  void Seed(const char* num, const char* name, qint64 quantity, const char* place = "北京") {
    Exec(QStringLiteral("INSERT INTO tab_total (num,name,brand,unit,specs,quantity,time,place) "
                        "VALUES ('%1','%2','B','M','个',%3,'2024-01-02 03:04:05','%4')")
             .arg(QString::fromUtf8(num), QString::fromUtf8(name))
             .arg(quantity)
             .arg(QString::fromUtf8(place)));
  }
  static ReceiptLine Stock(const char* num, const char* name, qint64 quantity, std::optional<qint64> before) {
    return {QString::fromUtf8(num), QString::fromUtf8(name), "B", "M", "个", quantity, "北京", false, before};
  }
  static ReceiptLine New(const char* num, const char* name, qint64 quantity) {
    return {QString::fromUtf8(num), QString::fromUtf8(name), "B", "M", "个", quantity, "北京", true, std::nullopt};
  }
  QStringList StockRows() { return Column("SELECT num || '=' || quantity FROM tab_total ORDER BY num, quantity"); }
  QStringList LedgerRows() { return Column("SELECT num || '=' || quantity || '@' || time FROM ru_ku ORDER BY num"); }

  const BookingStamp stamp = BookingClock::StampFor(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), false);
  StatementRecorder recorder;
};

TEST_P(ReceiptBookingTest, BooksNewAndStockLinesTogether) {
  Seed("P1", "螺丝", 25);
  const ReceiptOutcome outcome = BookReceipt(*conn, {New("N9", "垫片", 7), Stock("P1", "螺丝", 10, 25)}, stamp);
  ASSERT_TRUE(outcome.Booked()) << outcome.error.toStdString();
  EXPECT_EQ(StockRows(), (QStringList{"N9=7", "P1=35"}));
  EXPECT_EQ(LedgerRows(), (QStringList{"N9=7@2024-03-05 14:07:09", "P1=10@2024-03-05 14:07:09"}));
  EXPECT_EQ(Column("SELECT time FROM tab_total WHERE num = 'P1'"), (QStringList{"2024-03-05 14:07:09"}));
}

TEST_P(ReceiptBookingTest, QuantitiesOutsideTheRangeAreRefusedBeforeAnythingIsSent) {
  struct Case {
    qint64 quantity;
    std::optional<qint64> before;
  } refused[] = {
      {kMaxQuantity + 1, 0},
      {9223372036854775807, 3000000025},  // would wrap to a negative stock
      {9223372036854775807, std::nullopt},
      {648, 2147483000},  // stock + received beyond the range
      {0, 25},
      {-3, 25},
      {1, -5},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.quantity);
    recorder.Clear();
    const ReceiptOutcome outcome =
        BookReceipt(*conn, {New("N1", "垫片", 1), Stock("P1", "螺丝", c.quantity, c.before)}, stamp);
    EXPECT_EQ(outcome.kind, Kind::QuantityOutOfRange);
    EXPECT_EQ(outcome.line, 1);
    EXPECT_TRUE(recorder.statements.isEmpty()) << recorder.described.join("\n").toStdString();
  }

  // Up to the top of the range is fine, on the server's integer column too.
  Seed("P1", "螺丝", 2147483000);
  ASSERT_TRUE(BookReceipt(*conn, {Stock("P1", "螺丝", 647, 2147483000)}, stamp).Booked());
  EXPECT_EQ(StockRows(), (QStringList{"P1=2147483647"}));
}

TEST_P(ReceiptBookingTest, StockChangedMeanwhileRollsBackEveryLine) {
  Seed("P1", "螺丝", 25);
  Seed("P3", "螺母", 6);
  Exec("UPDATE tab_total SET quantity = 20 WHERE num = 'P1'");
  const ReceiptOutcome outcome = BookReceipt(*conn, {Stock("P3", "螺母", 1, 6), Stock("P1", "螺丝", 10, 25)}, stamp);
  EXPECT_EQ(outcome.kind, Kind::StockChanged);
  EXPECT_EQ(outcome.line, 1);
  EXPECT_EQ(StockRows(), (QStringList{"P1=20", "P3=6"}));
  EXPECT_TRUE(LedgerRows().isEmpty());

  // A row without a quantity is matched as such.
  Exec("UPDATE tab_total SET quantity = NULL WHERE num = 'P3'");
  ASSERT_TRUE(BookReceipt(*conn, {Stock("P3", "螺母", 4, std::nullopt)}, stamp).Booked());
  EXPECT_EQ(StockRows(), (QStringList{"P1=20", "P3=4"}));
}

TEST_P(ReceiptBookingTest, AProductWithSeveralStockRowsIsRefused) {
  // Only a database without the unique index can hold such rows.
  Exec("DROP INDEX IF EXISTS ux_tab_total_num_name_place");
  Seed("P1", "螺丝", 25);
  Seed("P1", "螺丝", 25);
  Seed("P3", "螺母", 6);
  const ReceiptOutcome outcome = BookReceipt(*conn, {Stock("P3", "螺母", 1, 6), Stock("P1", "螺丝", 10, 25)}, stamp);
  EXPECT_EQ(outcome.kind, Kind::DuplicateStock);
  EXPECT_EQ(outcome.line, 1);
  EXPECT_EQ(StockRows(), (QStringList{"P1=25", "P1=25", "P3=6"}));
  EXPECT_TRUE(LedgerRows().isEmpty());

  // Rows that differ in their figure are no better: neither is the product's stock.
  Seed("P2", "垫圈", 3);
  Seed("P2", "垫圈", 5);
  EXPECT_EQ(BookReceipt(*conn, {Stock("P2", "垫圈", 2, 5)}, stamp).kind, Kind::DuplicateStock);
  EXPECT_EQ(Column("SELECT quantity FROM tab_total WHERE num = 'P2' ORDER BY quantity"), (QStringList{"3", "5"}));
  // The other products keep working.
  ASSERT_TRUE(BookReceipt(*conn, {Stock("P3", "螺母", 1, 6)}, stamp).Booked());
}

TEST_P(ReceiptBookingTest, NewProductAlreadyInStockIsRefused) {
  Seed("N9", "垫片", 5);
  const ReceiptOutcome outcome = BookReceipt(*conn, {New("N9", "垫片", 4)}, stamp);
  EXPECT_EQ(outcome.kind, Kind::AlreadyInStock);
  EXPECT_EQ(outcome.line, 0);
  EXPECT_EQ(StockRows(), (QStringList{"N9=5"}));
  EXPECT_TRUE(recorder.StartingWith("INSERT").isEmpty());
}

// Two clients declare the same new product at the same moment, without the
// unique index: while this client checks that the product is missing, the
// other starts its own declaration. It waits (for the declaration lock on a
// server, for the write lock on the embedded file) until this booking is
// committed, then finds the row and is refused.
TEST_P(ReceiptBookingTest, SameNewProductDeclaredByTwoClientsAtOnceGivesOneStockRow) {
  Exec("DROP INDEX IF EXISTS ux_tab_total_num_name_place");
  Seed("P1", "螺丝", 25);
  ReceiptOutcome first;
  std::thread other;
  Interleave meanwhile(conn->ConnectionName(), QStringLiteral("select * from tab_total where num = ?"), [&] {
    other = std::thread([&] {
      DbConnection db(ws.Config());
      if (db.ConnectDefault()) first = BookReceipt(db, {New("N9", "垫片", 3)}, stamp);
      db.Close();
    });
    // Let it get as far as it can before this client goes on.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  });

  const ReceiptOutcome second = BookReceipt(*conn, {New("N9", "垫片", 4), Stock("P1", "螺丝", 5, 25)}, stamp);
  ASSERT_TRUE(meanwhile.done());
  other.join();
  EXPECT_TRUE(second.Booked()) << second.error.toStdString();
  EXPECT_EQ(first.kind, Kind::AlreadyInStock) << first.error.toStdString();
  EXPECT_EQ(StockRows(), (QStringList{"N9=4", "P1=30"}));
  EXPECT_EQ(LedgerRows(), (QStringList{"N9=4@2024-03-05 14:07:09", "P1=5@2024-03-05 14:07:09"}));
}

TEST_P(ReceiptBookingTest, FailedStatementIsReportedWithItsLineAndRolledBack) {
  Seed("P1", "螺丝", 25);
  Exec("DROP TABLE ru_ku");
  const ReceiptOutcome outcome = BookReceipt(*conn, {Stock("P1", "螺丝", 10, 25)}, stamp);
  EXPECT_EQ(outcome.kind, Kind::StatementFailed);
  EXPECT_EQ(outcome.line, 0);
  EXPECT_TRUE(outcome.error.contains(QStringLiteral("ru_ku"))) << outcome.error.toStdString();
  EXPECT_EQ(StockRows(), (QStringList{"P1=25"}));
}

// The code a new product was declared with while scanning is stored in the
// receipt's transaction: both or neither.
TEST_P(ReceiptBookingTest, ADeclaredCodeIsStoredInTheReceiptsTransaction) {
  Seed("P1", "螺丝", 25);
  const QString code = QStringLiteral("6901234567892");
  QStringList seenMeanwhile;
  Interleave meanwhile(conn->ConnectionName(), QStringLiteral("insert into product_code"), [&] {
    seenMeanwhile = Column("SELECT count(*) FROM tab_total WHERE num = 'N9'") + Column("SELECT count(*) FROM ru_ku");
  });
  const ReceiptOutcome booked =
      BookReceipt(*conn, {Stock("P1", "螺丝", 5, 25), New("N9", "垫片", 4)}, stamp, "op", {QString(), " " + code});
  ASSERT_TRUE(booked.Booked()) << booked.error.toStdString();
  EXPECT_TRUE(booked.note.isEmpty());
  // While the code was written, no other client saw the receipt yet.
  ASSERT_TRUE(meanwhile.done());
  EXPECT_EQ(seenMeanwhile, (QStringList{"0", "0"}));
  EXPECT_EQ(Column("SELECT code || '|' || num || '|' || name FROM product_code"), QStringList{code + "|N9|垫片"});
  EXPECT_EQ(StockRows(), (QStringList{"N9=4", "P1=30"}));
}

TEST_P(ReceiptBookingTest, ADeclaredCodeThatCannotBeStoredLeavesTheReceiptUnbooked) {
  Seed("P1", "螺丝", 25);
  Exec("INSERT INTO product_code (code, num, name) VALUES ('6901234567892', 'P1', '螺丝')");
  const struct Case {
    const char* what;
    QString code;
    QString error;
  } cases[] = {
      {"taken by another product", QStringLiteral("6901234567892"),
       QStringLiteral("条码 6901234567892 已属于产品 P1(螺丝),不能再给其他产品.")},
      {"another product's number", QStringLiteral("P1"),
       QStringLiteral("条码 P1 已属于产品 P1(螺丝),不能再给其他产品.")},
      {"too long", QString(101, QLatin1Char('7')), QStringLiteral("条码太长(101 个字符),条码最多 100 个字符.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ReceiptOutcome o =
        BookReceipt(*conn, {Stock("P1", "螺丝", 5, 25), New("N9", "垫片", 4)}, stamp, "op", {QString(), c.code});
    EXPECT_EQ(o.kind, Kind::CodeRefused);
    EXPECT_EQ(o.line, 1);
    EXPECT_EQ(o.error, c.error);
    EXPECT_EQ(StockRows(), (QStringList{"P1=25"}));
    EXPECT_TRUE(LedgerRows().isEmpty());
    EXPECT_EQ(Column("SELECT count(*) FROM product_code"), QStringList{"1"});
  }
  EXPECT_EQ(Column("SELECT count(*) FROM danju"), QStringList{"0"});
}

// Another client gives the code to its product while this receipt is being
// booked: the unique key refuses this one's code, the receipt is rolled back
// and the owner named. (The embedded engine's write lock lets no other writer
// in during the booking.)
TEST_P(ReceiptBookingTest, ACodeGivenByAnotherClientMeanwhileRollsTheReceiptBack) {
  if (!OnPostgres()) GTEST_SKIP() << "one writer at a time on the embedded engine";
  Seed("P1", "螺丝", 25);
  const QString code = QStringLiteral("6901234567892");
  Interleave meanwhile(conn->ConnectionName(), QStringLiteral("select num, name from product_code"), [&] {
    DbConnection other(ws.Config());
    ASSERT_TRUE(other.ConnectDefault());
    EXPECT_EQ(AddProductCode(other, code, "P1", "螺丝").outcome, CodeWrite::Saved);
  });
  const ReceiptOutcome o = BookReceipt(*conn, {New("N9", "垫片", 4)}, stamp, "op", {code});
  ASSERT_TRUE(meanwhile.done());
  EXPECT_EQ(o.kind, Kind::CodeRefused) << o.error.toStdString();
  EXPECT_EQ(o.error, CodeTakenText(code, "P1", "螺丝"));
  EXPECT_EQ(StockRows(), (QStringList{"P1=25"}));
  EXPECT_TRUE(LedgerRows().isEmpty());
  EXPECT_EQ(Column("SELECT code || '|' || num FROM product_code"), QStringList{code + "|P1"});
}

TEST_P(ReceiptBookingTest, WithoutTheCodeTableTheReceiptIsBookedAndTheCodeNoted) {
  if (!OnPostgres()) GTEST_SKIP() << "the embedded file gets the table back when it is opened";
  Exec("DROP TABLE product_code");
  conn = std::make_unique<DbConnection>(ws.Config());  // a fresh connection asks again
  ASSERT_TRUE(conn->ConnectDefault());
  const ReceiptOutcome o = BookReceipt(*conn, {New("N9", "垫片", 4)}, stamp, "op", {QStringLiteral("6901234567892")});
  ASSERT_TRUE(o.Booked()) << o.error.toStdString();
  EXPECT_EQ(o.note, QStringLiteral("条码没能保存: ") + CodeTableMissingText());
  EXPECT_EQ(StockRows(), (QStringList{"N9=4"}));
}

JXC_ON_BOTH_ENGINES(ReceiptBookingTest);

}  // namespace
}  // namespace jxc::test
