// A 100-line transfer between two storerooms (BookTransfer: checks, locks,
// both ledgers, both stocks, the document) against the bare statements: the
// same rows written with the same statement texts and values in one
// transaction on the SQLite C API, with no service around them (the
// storeroom list, the target figure and the last serial read as the service
// reads them), each prepared once and kept as the client keeps its own,
// through the very connection A uses. A and B alternate; the ratio is the median of the
// per-round ratios. Goal: <= 1.3.
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bare_sqlite.h"
#include "bench_result.h"
#include "db/db_access.h"
#include "db/schema.h"
#include "ledger/accounts/storerooms.h"
#include "ledger/documents/documents.h"
#include "ledger/issue/issue_statements.h"
#include "ledger/posting/booking_clock.h"
#include "ledger/receipt/receipt_statements.h"
#include "ledger/transfer/transfers.h"

namespace {

using namespace jxc;

constexpr int kLines = 100;
constexpr int kProducts = 2000;
constexpr int kRounds = 41;
constexpr qint64 kStart = 1000000;
const QString kSource = QStringLiteral("北京");
const QString kTarget = QStringLiteral("上海");

QString Num(int i) { return QStringLiteral("N%1").arg(i, 6, 10, QLatin1Char('0')); }
QString Name(int i) { return QStringLiteral("产品%1").arg(i, 5, 10, QLatin1Char('0')); }

// kProducts stock rows in each of the two storerooms, and their operators.
void CreateDatabase(const QString& file) {
  {
    QSqlDatabase s = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("setup"));
    s.setDatabaseName(file);
    s.open();
    QString error;
    if (!CreateSqliteSchema(s, &error)) {
      std::fprintf(stderr, "schema: %s\n", qPrintable(error));
      std::exit(1);
    }
    s.transaction();
    QSqlQuery q(s);
    q.exec(
        QStringLiteral("insert into user_tab (id, username, password, address, state) values "
                       "(3, 'bj', 'x', '北京', 0), (4, 'sh', 'x', '上海', 0)"));
    q.prepare(
        QStringLiteral("insert into tab_total (num,name,brand,unit,specs,quantity,time,place) values "
                       "(?,?,'品牌','型号','个',?,'2024-01-02 08:00:00',?)"));
    for (const QString& place : {kSource, kTarget})
      for (int i = 0; i < kProducts; ++i) {
        q.addBindValue(Num(i));
        q.addBindValue(Name(i));
        q.addBindValue(kStart);
        q.addBindValue(place);
        q.exec();
      }
    s.commit();
    s.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("setup"));
}

AppConfig ConfigFor(const QString& file) {
  AppConfig config = AppConfig::Load(QString());
  config.backend = QStringLiteral("sqlite");
  config.sqliteFile = file;
  config.createSqliteFile = false;
  return config;
}

template <typename F>
double TimeMs(F&& body) {
  QElapsedTimer t;
  t.start();
  body();
  return double(t.nsecsElapsed()) / 1e6;
}

// The lines of round `round`, one piece each, from the figures left.
std::vector<TransferLine> Lines(int round, std::vector<qint64>& stock) {
  std::vector<TransferLine> lines;
  for (int k = 0; k < kLines; ++k) {
    const int i = (round * 37 + k * 13) % kProducts;
    lines.push_back(
        {Num(i), Name(i), QStringLiteral("品牌"), QStringLiteral("型号"), QStringLiteral("个"), 1, stock[size_t(i)]});
    --stock[size_t(i)];
  }
  return lines;
}

// B: one statement on the bare C API, its values bound as the layer binds
// them; the rows of a query stepped through, the first column's text kept.
bool Run(bench::KeptStatements& db, const SqlStatement& s, QByteArray* first = nullptr) {
  sqlite3_stmt* st = db.Get(s.text.toUtf8());
  if (!st) return false;
  for (int i = 0; i < s.values.size(); ++i) {
    const QVariant& v = s.values[i];
    if (v.typeId() == QMetaType::QString) {
      const QByteArray u = v.toString().toUtf8();
      sqlite3_bind_text(st, i + 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    } else {
      sqlite3_bind_int64(st, i + 1, v.toLongLong());
    }
  }
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW)
    if (first && first->isEmpty()) *first = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_reset(st);
  return rc == SQLITE_DONE;
}

bool Bare(bench::KeptStatements& db, const std::vector<TransferLine>& lines, const BookingStamp& stamp) {
  const QString log = TransferLog(kTarget);
  const QString time = stamp.ledgerText;
  bool ok = Run(db, StoreroomListStatement()) && Run(db, SqlStatement(QStringLiteral("BEGIN IMMEDIATE")));
  for (const TransferLine& l : lines) {
    ok = ok &&
         Run(db, stockout::UpdateStockStatement(l.stockBefore - l.quantity, l.num, l.name, kSource, l.stockBefore)) &&
         Run(db, stockout::InsertIssueStatement(l.num, l.name, l.brand, l.model, l.unitOfMeasure, l.quantity, time,
                                                kSource, log));
    QByteArray figure;
    ok = ok && Run(db, stockout::StoredStockStatement(l.num, l.name, kTarget, Dialect::Kind::Sqlite), &figure);
    ReceiptLine in{l.num, l.name, l.brand, l.model, l.unitOfMeasure, l.quantity, kTarget, false, figure.toLongLong()};
    ok = ok && Run(db, StockUpdateStatement(in, *in.stockBefore + l.quantity, time)) &&
         Run(db, ReceiptLedgerStatement(in, time));
  }
  DocumentDraft draft;
  draft.kind = doc::kTransfer;
  draft.place = kSource;
  draft.project = log;
  draft.account = QStringLiteral("bench");
  int n = 0;
  for (const TransferLine& l : lines)
    draft.lines.push_back({++n, l.num, l.name, l.brand, l.model, l.unitOfMeasure, l.quantity, log, 0, 0});
  const QDate day = QDate::fromString(time.left(10), QStringLiteral("yyyy-MM-dd"));
  QByteArray last;
  ok = ok && Run(db, LastSerialStatement(doc::kTransfer, day), &last);
  const int serial = last.toInt() + 1;
  const QString number = DocumentNumber(doc::kTransfer, day, serial);
  ok = ok && Run(db, InsertDocumentStatement(number, serial, draft, time)) &&
       Run(db, InsertDocumentLinesStatement(number, draft.lines, 0));
  return Run(db, SqlStatement(ok ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"))) && ok;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("transfer.sqlite"));
  CreateDatabase(file);
  DbConnection a(ConfigFor(file));
  if (!a.ConnectDefault()) {
    std::fprintf(stderr, "connect: %s\n", qPrintable(a.LastError()));
    return 1;
  }
  // B goes through the very connection A uses: the same file, flags and page cache.
  bench::KeptStatements b(a.SqliteHandle());
  std::vector<qint64> stock(kProducts, kStart);

  std::vector<double> msA, msB;
  QString number;
  for (int round = 0; round <= kRounds; ++round) {
    const BookingStamp stamp =
        BookingClock::StampFor(QDateTime(QDate(2024, 3, 5), QTime(8, 0, 0)).addSecs(round), false);
    TransferOutcome oa;
    bool okB = false;
    const auto runA = [&] {
      const std::vector<TransferLine> lines = Lines(2 * round, stock);
      return TimeMs([&] { oa = BookTransfer(a, kSource, kTarget, lines, stamp, QStringLiteral("bench")); });
    };
    const auto runB = [&] {
      const std::vector<TransferLine> lines = Lines(2 * round + 1, stock);
      return TimeMs([&] { okB = Bare(b, lines, stamp); });
    };
    double ta, tb;
    if (round % 2) {
      ta = runA();
      tb = runB();
    } else {
      tb = runB();
      ta = runA();
    }
    if (!oa.Booked() || oa.number.isEmpty() || !okB) {
      std::fprintf(stderr, "round %d: A %s, B %s (%s)\n", round, qPrintable(oa.message), okB ? "booked" : "failed",
                   sqlite3_errmsg(a.SqliteHandle()));
      return 1;
    }
    number = oa.number;
    if (round == 0) continue;  // warm-up
    msA.push_back(ta);
    msB.push_back(tb);
  }
  const double mA = bench::MedianOf(msA), mB = bench::MedianOf(msB);
  std::printf("transfer of %d lines (last %s) vs the bare statements: %.2f ms vs %.2f ms\n", kLines, qPrintable(number),
              mA, mB);
  bench::PrintResult("transfer of 100 lines vs the bare statements, ms", mA, mB, bench::PerRound(msA, msB), 1.30);
  return 0;
}
