// BookReceipt on the embedded database and on PostgreSQL: one transaction,
// the quantity range, conflicts with other clients, duplicate stock rows.
#include <functional>

#include "core/db_engines.h"
#include "ledger/quantity.h"
#include "ledger/receipt_booking.h"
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
  QStringList StockRows() {
    return Column("SELECT num || '=' || quantity FROM tab_total ORDER BY num, quantity");
  }
  QStringList LedgerRows() {
    return Column("SELECT num || '=' || quantity || '@' || time FROM ru_ku ORDER BY num");
  }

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
  const ReceiptOutcome outcome =
      BookReceipt(*conn, {Stock("P3", "螺母", 1, 6), Stock("P1", "螺丝", 10, 25)}, stamp);
  EXPECT_EQ(outcome.kind, Kind::StockChanged);
  EXPECT_EQ(outcome.line, 1);
  EXPECT_EQ(StockRows(), (QStringList{"P1=20", "P3=6"}));
  EXPECT_TRUE(LedgerRows().isEmpty());

  // A row without a quantity is matched as such.
  Exec("UPDATE tab_total SET quantity = NULL WHERE num = 'P3'");
  ASSERT_TRUE(BookReceipt(*conn, {Stock("P3", "螺母", 4, std::nullopt)}, stamp).Booked());
  EXPECT_EQ(StockRows(), (QStringList{"P1=20", "P3=4"}));
}

TEST_P(ReceiptBookingTest, AnUpdateThatWouldChangeTwoStockRowsIsRefused) {
  // Only a database without the unique index can hold such rows.
  Exec("DROP INDEX IF EXISTS ux_tab_total_num_name_place");
  Seed("P1", "螺丝", 25);
  Seed("P1", "螺丝", 25);
  Seed("P3", "螺母", 6);
  const ReceiptOutcome outcome =
      BookReceipt(*conn, {Stock("P3", "螺母", 1, 6), Stock("P1", "螺丝", 10, 25)}, stamp);
  EXPECT_EQ(outcome.kind, Kind::DuplicateStock);
  EXPECT_EQ(outcome.line, 1);
  EXPECT_EQ(StockRows(), (QStringList{"P1=25", "P1=25", "P3=6"}));
  EXPECT_TRUE(LedgerRows().isEmpty());

  // The database keeps working: the rows differ in their figure, the one looked up is booked.
  Exec("UPDATE tab_total SET quantity = 30 WHERE num = 'P3'");
  Seed("P2", "垫圈", 3);
  Seed("P2", "垫圈", 5);
  ASSERT_TRUE(BookReceipt(*conn, {Stock("P2", "垫圈", 2, 5)}, stamp).Booked());
  EXPECT_EQ(Column("SELECT quantity FROM tab_total WHERE num = 'P2' ORDER BY quantity"), (QStringList{"3", "7"}));
}

TEST_P(ReceiptBookingTest, NewProductAlreadyInStockIsRefused) {
  Seed("N9", "垫片", 5);
  const ReceiptOutcome outcome = BookReceipt(*conn, {New("N9", "垫片", 4)}, stamp);
  EXPECT_EQ(outcome.kind, Kind::AlreadyInStock);
  EXPECT_EQ(outcome.line, 0);
  EXPECT_EQ(StockRows(), (QStringList{"N9=5"}));
  EXPECT_TRUE(recorder.StartingWith("INSERT").isEmpty());
}

// Two clients declare the same new product: both find no stock row, then the
// other client books first. The unique index (on a server the administrator's
// opt-in step, created here) turns this client's insert away; it gets the
// refusal of a product in stock and keeps nothing of its booking.
TEST_P(ReceiptBookingTest, SameNewProductDeclaredByTwoClientsAtOnceGivesOneStockRow) {
  if (OnPostgres()) Exec("CREATE UNIQUE INDEX ux_tab_total_num_name_place ON tab_total (num, name, place)");
  Seed("P1", "螺丝", 25);
  DbConnection other(ws.Config());
  ASSERT_TRUE(other.ConnectDefault()) << other.LastError().toStdString();
  ReceiptOutcome first;
  Interleave meanwhile(conn->ConnectionName(), QStringLiteral("select * from tab_total where num = ?"), [&] {
    first = BookReceipt(other, {New("N9", "垫片", 3)}, stamp);
  });

  const ReceiptOutcome second = BookReceipt(*conn, {New("N9", "垫片", 4), Stock("P1", "螺丝", 5, 25)}, stamp);
  ASSERT_TRUE(meanwhile.done());
  if (!OnPostgres()) {
    // The embedded engine gives the write lock to one booking at a time (taken
    // at BEGIN), so the other client cannot get between the check and the
    // insert: it waits, is refused with the busy message, and keeps nothing.
    EXPECT_EQ(first.kind, Kind::BeginFailed);
    EXPECT_TRUE(first.error.startsWith(QStringLiteral("数据库正被其他客户端使用"))) << first.error.toStdString();
    EXPECT_TRUE(second.Booked()) << second.error.toStdString();
    EXPECT_EQ(StockRows(), (QStringList{"N9=4", "P1=30"}));
    other.Close();
    return;
  }
  // This client's insert was sent and turned away; the refusal is not the check's.
  EXPECT_EQ(recorder.failed.filter(QStringLiteral("INSERT INTO tab_total")).size(), 1);
  EXPECT_TRUE(first.Booked()) << first.error.toStdString();
  EXPECT_EQ(second.kind, Kind::AlreadyInStock) << second.error.toStdString();
  EXPECT_EQ(second.line, 0);
  EXPECT_EQ(StockRows(), (QStringList{"N9=3", "P1=25"}));
  EXPECT_EQ(LedgerRows(), (QStringList{"N9=3@2024-03-05 14:07:09"}));
  other.Close();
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

JXC_ON_BOTH_ENGINES(ReceiptBookingTest);

}  // namespace
}  // namespace jxc::test
