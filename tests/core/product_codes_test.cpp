// Product codes on both engines: one owner per code (also between two
// clients), the owner named on a refusal, the product number as a code, and
// a database without the code table.
#include <gtest/gtest.h>

#include "db_engines.h"
#include "ledger/receipt/product_codes.h"
#include "ledger/workspace.h"
#include "support/statement_recorder.h"

namespace jxc::test {
namespace {

class ProductCodesTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Returns before seeding, so nothing is written or connected for a skipped engine or a setup
    // that already failed.
    if (IsSkipped() || HasFailure()) return;
    // Three products with one stock row each: P1 and P2 in 北京, P3 only in 宁波, which the scan tests
    // rely on.
    Exec(
        "INSERT INTO tab_total (num,name,brand,unit,specs,quantity,time,place) VALUES "
        "('P1','螺丝','B','M6','个',25,'2024-01-02 08:00:00','北京'),"
        "('P2','扳手','C','W2','把',10,'2024-01-02 08:00:00','北京'),"
        "('P3','电钻','D','GSB','台',4,'2024-01-02 08:00:00','宁波')");
    // Connects only after seeding, through the fixture's conn that every test uses.
    Connect();
  }
};

TEST_P(ProductCodesTest, ACodeTakenByAnotherProductIsRefusedNamingIt) {
  // The code is typed with blanks around it; the listing below shows it was stored trimmed.
  ASSERT_EQ(AddProductCode(*conn, QStringLiteral(" 6901234567892 "), "P1", "螺丝").outcome, CodeWrite::Saved);
  ASSERT_EQ(AddProductCode(*conn, QStringLiteral("6901234567893"), "P1", "螺丝").outcome, CodeWrite::Saved);
  // Again for the same product: nothing changes.
  EXPECT_EQ(AddProductCode(*conn, QStringLiteral("6901234567892"), "P1", "螺丝").outcome, CodeWrite::Saved);

  // A refusal carries the owner's number and name, which CodeTakenText turns into the message for
  // the user.
  const CodeWriteResult taken = AddProductCode(*conn, QStringLiteral("6901234567892"), "P2", "扳手");
  EXPECT_EQ(taken.outcome, CodeWrite::Taken);
  EXPECT_EQ(taken.ownerNum, QStringLiteral("P1"));
  EXPECT_EQ(taken.ownerName, QStringLiteral("螺丝"));
  EXPECT_EQ(CodeTakenText("6901234567892", taken.ownerNum, taken.ownerName),
            QStringLiteral("条码 6901234567892 已属于产品 P1(螺丝),不能再给其他产品."));
  // Another product's number would read as that product.
  const CodeWriteResult number = AddProductCode(*conn, QStringLiteral("P2"), "P1", "螺丝");
  EXPECT_EQ(number.outcome, CodeWrite::Taken);
  EXPECT_EQ(number.ownerNum, QStringLiteral("P2"));
  // A code of blanks only is Empty after trimming, not Invalid.
  EXPECT_EQ(AddProductCode(*conn, QStringLiteral("  "), "P1", "螺丝").outcome, CodeWrite::Empty);

  const CodeListing listed = ListProductCodes(*conn, "P1", "螺丝");
  ASSERT_TRUE(listed.ok) << listed.error.toStdString();
  EXPECT_EQ(listed.codes, (QStringList{"6901234567892", "6901234567893"}));
  EXPECT_TRUE(ListProductCodes(*conn, "P2", "扳手").codes.isEmpty());

  // Only its owner loses a code.
  ASSERT_EQ(RemoveProductCode(*conn, "6901234567893", "P2", "扳手").outcome, CodeWrite::Saved);
  // The removal by P2 still answers Saved, yet P1 keeps both codes: a non-owner's removal deletes
  // nothing.
  EXPECT_EQ(ListProductCodes(*conn, "P1", "螺丝").codes.size(), 2);
  ASSERT_EQ(RemoveProductCode(*conn, "6901234567893", "P1", "螺丝").outcome, CodeWrite::Saved);
  EXPECT_EQ(ListProductCodes(*conn, "P1", "螺丝").codes, QStringList{"6901234567892"});
}

TEST_P(ProductCodesTest, CodesTooLongOrWithControlCharactersAreRefusedInChinese) {
  // The longest allowed code is kMaxProductCodeLength characters; one more is refused, and the
  // message gives the typed length, 101 or 500, against the limit of 100.
  const QString longest(kMaxProductCodeLength, QLatin1Char('9'));
  const QString tooLong = longest + QLatin1Char('9');
  const QString tooLongText = QStringLiteral("条码太长(101 个字符),条码最多 100 个字符.");
  const QString controlText = QStringLiteral("条码中不能有控制字符(如换行、制表符),请重新扫描或输入.");
  const struct Case {
    QString typed;
    CodeWrite outcome;
    QString error;
    QString stored;  // as saved and as found again
  } cases[] = {
      {longest, CodeWrite::Saved, {}, longest},
      {QStringLiteral("  ") + longest + QStringLiteral("\u3000"), CodeWrite::Saved, {}, longest},  // trimmed first
      {QString(50, QChar(0x6761)), CodeWrite::Saved, {}, QString(50, QChar(0x6761))},
      {tooLong, CodeWrite::Invalid, tooLongText, {}},
      {QString(500, QLatin1Char('x')),
       CodeWrite::Invalid,
       QStringLiteral("条码太长(500 个字符),条码最多 100 个字符."),
       {}},
      {QStringLiteral("690\t1234"), CodeWrite::Invalid, controlText, {}},
      {QStringLiteral("690\n1234"), CodeWrite::Invalid, controlText, {}},
      {QStringLiteral("690") + QChar(0x1d) + QStringLiteral("1234"), CodeWrite::Invalid, controlText, {}},
      {QStringLiteral("690") + QChar(0x7f), CodeWrite::Invalid, controlText, {}},
  };
  // Fifty copies of one CJK ideograph are saved although their UTF-8 form is 150 bytes, so the
  // limit counts characters; refused codes are then never found by lookup.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    const CodeWriteResult written = AddProductCode(*conn, c.typed, "P1", "螺丝");
    EXPECT_EQ(written.outcome, c.outcome);
    EXPECT_EQ(written.error, c.error);
    // Looked up as saved: the scanner's text trimmed the same way.
    const ScannedProduct found = LookUpScannedCode(*conn, c.typed, QStringLiteral("北京"));
    EXPECT_EQ(found.kind, c.stored.isEmpty() ? ScannedProduct::Kind::Unknown : ScannedProduct::Kind::Found);
  }
  // The padded case saved the same 100 nines again, so P1 ends with just two codes.
  EXPECT_EQ(ListProductCodes(*conn, "P1", "螺丝").codes, (QStringList{longest, QString(50, QChar(0x6761))}));
}

TEST_P(ProductCodesTest, TwoClientsGivingOneCodeAtOnceLeaveOneOwner) {
  // Neither client looks before it writes: the unique key decides.
  DbConnection other(ws.Config());
  ASSERT_TRUE(other.ConnectDefault()) << other.LastError().toStdString();
  // The calls run in turn, each on its own connection, so the second sees only what the database
  // already holds.
  const CodeWriteResult first = AddProductCode(*conn, QStringLiteral("JXC-000000000042"), "P1", "螺丝");
  const CodeWriteResult second = AddProductCode(other, QStringLiteral("JXC-000000000042"), "P2", "扳手");
  EXPECT_EQ(first.outcome, CodeWrite::Saved);
  EXPECT_EQ(second.outcome, CodeWrite::Taken);
  EXPECT_EQ(second.ownerNum, QStringLiteral("P1"));
  // Column lists num for every row with the code; a single P1 means the refused write added no
  // row.
  EXPECT_EQ(Column("SELECT num FROM product_code WHERE code = 'JXC-000000000042'"), QStringList{"P1"});
}

TEST_P(ProductCodesTest, ScannedCodesFindTheProductAndItsStockRow) {
  ASSERT_EQ(AddProductCode(*conn, QStringLiteral("6901234567892"), "P1", "螺丝").outcome, CodeWrite::Saved);
  ASSERT_EQ(AddProductCode(*conn, QStringLiteral("6909999999999"), "P3", "电钻").outcome, CodeWrite::Saved);
  const struct Case {
    const char* code;
    ScannedProduct::Kind kind;
    const char* num;
    bool stocked;
    const char* stock;
  } cases[] = {
      {"6901234567892", ScannedProduct::Kind::Found, "P1", true, "25"},
      {"P2", ScannedProduct::Kind::Found, "P2", true, "10"},            // the number itself
      {"6909999999999", ScannedProduct::Kind::Found, "P3", false, ""},  // stocked in 宁波 only
      {"4006381333931", ScannedProduct::Kind::Unknown, "", false, ""},
      {"p2", ScannedProduct::Kind::Unknown, "", false, ""},
  };
  // P2 matches as a product number but p2 does not, so that match is case-sensitive; the P3 code
  // is Found yet not stocked in 北京, leaving stockText empty.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const ScannedProduct p = LookUpScannedCode(*conn, QString::fromUtf8(c.code), QStringLiteral("北京"));
    EXPECT_EQ(p.kind, c.kind);
    EXPECT_EQ(p.num, QString::fromUtf8(c.num));
    EXPECT_EQ(p.stocked, c.stocked);
    EXPECT_EQ(p.stockText, QString::fromUtf8(c.stock));
  }
  // Details come from another storeroom's row.
  EXPECT_EQ(LookUpScannedCode(*conn, "6909999999999", "北京").model, QStringLiteral("GSB"));
}

TEST_P(ProductCodesTest, WithoutTheCodeTableNumbersStillWorkAndWritesSaySo) {
  Exec("DROP TABLE product_code");
  conn = std::make_unique<DbConnection>(ws.Config());  // a fresh connection asks again
  ASSERT_TRUE(conn->ConnectDefault());
  if (!OnPostgres()) {
    // The embedded file gets the table back when it is opened.
    EXPECT_TRUE(ListProductCodes(*conn, "P1", "螺丝").tableAvailable);
    EXPECT_EQ(AddProductCode(*conn, "6901234567892", "P1", "螺丝").outcome, CodeWrite::Saved);
    return;
  }
  // With the table gone on PostgreSQL, a product number still finds its stock row, while a code
  // can only be Unknown.
  const ScannedProduct p = LookUpScannedCode(*conn, "P1", "北京");
  EXPECT_EQ(p.kind, ScannedProduct::Kind::Found);
  EXPECT_TRUE(p.stocked);
  EXPECT_EQ(LookUpScannedCode(*conn, "6901234567892", "北京").kind, ScannedProduct::Kind::Unknown);
  const CodeListing listed = ListProductCodes(*conn, "P1", "螺丝");
  // Listing is not an error here; tableAvailable false is how it reports the missing table.
  EXPECT_TRUE(listed.ok);
  EXPECT_FALSE(listed.tableAvailable);
  const CodeWriteResult added = AddProductCode(*conn, "6901234567892", "P1", "螺丝");
  // A write cannot fall back, so it returns TableMissing with an error that points to the upgrade
  // script.
  EXPECT_EQ(added.outcome, CodeWrite::TableMissing);
  EXPECT_TRUE(added.error.contains(QStringLiteral("升级脚本"))) << added.error.toStdString();
}

TEST_P(ProductCodesTest, OnlyOperatorsWhoMaySetMinimumsAssignCodes) {
  // The rights callback denies editing minimums to every operator, the right that code assignment
  // needs.
  Workspace w(ws.Config(), [](const Operator&) {
    Rights r;
    r.mayEditMinimums = false;
    return r;
  });
  ASSERT_TRUE(w.Connect());
  Operator account;
  account.id = 3;
  account.name = QStringLiteral("op");
  account.storeroom = QStringLiteral("北京");
  w.SetOperator(account);
  StatementRecorder recorder;
  EXPECT_EQ(w.AddCode("6901234567892", "P1", "螺丝").outcome, CodeWrite::NotPermitted);
  EXPECT_EQ(w.RemoveCode("6901234567892", "P1", "螺丝").outcome, CodeWrite::NotPermitted);
  // Both calls are refused before any SQL reaches the database: the recorder catches no statement.
  EXPECT_TRUE(recorder.statements.isEmpty());
  // Receiving a declared product keeps its code under the receipt right.
  const BookingStamp stamp = BookingClock::StampFor(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), false);
  const ReceiptLine declared{"N9", "垫片", "B", "M", "个", 4, "北京", true, std::nullopt};
  // The code list goes alongside the receipt lines; the product_code row for N9 below shows it was
  // written even though AddCode was refused.
  const ReceiptOutcome booked = w.BookReceipt({declared}, stamp, {QStringLiteral("6901234567892")});
  ASSERT_TRUE(booked.Booked()) << booked.error.toStdString();
  EXPECT_EQ(Column("SELECT num FROM product_code WHERE code = '6901234567892'"), QStringList{"N9"});
}

// Instantiates each TEST_P above for both database engines; OnPostgres tells them apart.
JXC_ON_BOTH_ENGINES(ProductCodesTest);

}  // namespace
}  // namespace jxc::test
