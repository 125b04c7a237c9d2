#pragma once
// Stocktakes (库存盘点): a count of one storeroom's stock. Starting one records
// every product's stock as it stands (the book quantity); the operators type
// what they count, saved with the count so it survives the client and can be
// continued on another PC; posting books the differences as one stocktake
// document (PD) in one transaction, voiding closes it without booking.
//
// The difference (counted - book at the start) is added to the live stock
// when the count is posted, so a stock-out or receipt booked while the
// goods were being counted is kept. A surplus is a receipt row, a shortage an
// issue row with log "盘点", written exactly as those bookings write them.
// One count per storeroom may be open: the unique key on pandian.open_slot
// enforces it in the database, whichever client starts it.
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>
#include <vector>

#include "db/db_access.h"
#include "ledger/posting/booking_clock.h"

namespace jxc {

// What the issue ledger's log holds for a shortage.
inline const QString kStocktakeLog = QStringLiteral("盘点");

struct StocktakeLine {
  int lineNo = 0;                                  // 1, 2, … in the order of the count sheet
  QString num, name, brand, model, unitOfMeasure;  // as the stock row holds them (unit, specs)
  qint64 book = 0;                                 // the stock when the count started
  std::optional<qint64> counted;                   // nullopt: not counted yet
  qint64 Difference() const { return counted ? *counted - book : 0; }

  bool operator==(const StocktakeLine&) const = default;
};

enum class StocktakeState { Open, Posted, Void };

struct StocktakeHeader {
  int id = 0;
  QString place, keyword;
  QString started;  // "yyyy-MM-dd HH:mm:ss", the stamp of the start
  QString account;  // who started it
  StocktakeState state = StocktakeState::Open;
  QString documentNumber;  // posted: the PD document ("" where the database has no documents)
};

struct Stocktake {
  StocktakeHeader header;
  std::vector<StocktakeLine> lines;
};

// One counted quantity to save: nullopt clears it.
struct StocktakeCount {
  int lineNo = 0;
  std::optional<qint64> counted;
};

struct StocktakeOutcome {
  enum class Kind {
    Done,
    NoTables,      // the database has no stocktake tables (StocktakeTablesMissingText())
    NotPermitted,  // the operator may not (Workspace); nothing was written
    NoStoreroom,   // no storeroom was given
    AlreadyOpen,   // the storeroom has an open count (started by another client, perhaps at the same moment)
    NoOpenCount,   // the storeroom has no open count
    Closed,        // the count was posted or voided meanwhile (by another client)
    BadCount,      // a counted quantity that is no whole number in range, or a line the count lacks
    StockShort,    // posting would take a stock below zero: nothing was booked
    StockProblem,  // a stock row is missing, duplicated, unreadable or would overflow
    Failed,        // the database refused a step
  };
  Kind kind = Kind::Done;
  QString message;         // what the operator is told; "" when done
  Stocktake count;         // start and continue: the count with its lines
  QString documentNumber;  // posted: the PD document, "" when nothing differed or without documents
  QStringList products;    // StockShort, StockProblem: the products concerned ("名称(编号 …)")

  bool Done() const { return kind == Kind::Done; }
};

// Whether the database has the stocktake tables; asked once per connection,
// never inside a transaction (as DocumentsAvailable).
bool StocktakesAvailable(DbConnection& db);
QString StocktakeTablesMissingText();

// The storeroom's open count with its lines; NoOpenCount when there is none.
StocktakeOutcome OpenStocktake(DbConnection& db, const QString& place);
// The header of a count, any state; nullopt when there is none (or the read failed, `error` set).
std::optional<StocktakeHeader> ReadStocktakeHeader(DbConnection& db, int id, QString* error);

// Starts a count of the storeroom, of the products whose name or number
// contains `keyword` (as the stock overview searches; "" every product),
// each with its stock now. AlreadyOpen when the storeroom has an open count.
StocktakeOutcome StartStocktake(DbConnection& db, const QString& place, const QString& keyword,
                                const BookingStamp& stamp, const QString& account);
// The keyword of a count started by StartStocktakeOf: its lines correct the
// stock rows to what the ledgers say (库存核对 → 按账面修正), so posting moves
// the stock rows by the differences and writes no ledger rows (those already
// hold the movements the stock rows lost); the PD document records it.
inline const QString kBookCorrectionKeyword = QStringLiteral("按账面修正");
struct StocktakeProduct {
  QString num, name;
};
// Starts a correction count (kBookCorrectionKeyword) of the storeroom over
// the listed products that have a stock row there, each with its stock now;
// AlreadyOpen as StartStocktake.
StocktakeOutcome StartStocktakeOf(DbConnection& db, const QString& place, const std::vector<StocktakeProduct>& products,
                                  const BookingStamp& stamp, const QString& account);
// Writes the counted quantities of an open count in one transaction.
StocktakeOutcome SaveStocktakeCounts(DbConnection& db, int id, const std::vector<StocktakeCount>& counts);
// Closes an open count without booking anything.
StocktakeOutcome VoidStocktake(DbConnection& db, int id);
// Books the differences of the counted lines (see the top of this file) and
// closes the count, in one transaction: refused as a whole when a stock
// would go below zero (every such product named). Of two clients posting
// the same count one books, the other gets Closed. Lines not counted are
// left as they are.
StocktakeOutcome PostStocktake(DbConnection& db, int id, const BookingStamp& stamp, const QString& account);

// The statements (one line each in the T-SQL catalogue).
SqlStatement StocktakeProbeStatement();
SqlStatement StocktakeHeaderStatement(const QString& condition, const QVariant& value, Dialect::Kind engine, bool lock);
SqlStatement StocktakeStockStatement(const QString& place, const QString& keyword, Dialect::Kind engine);
SqlStatement InsertStocktakeStatement(const QString& place, const QString& keyword, const QString& started,
                                      const QString& account);
// The lines from `first` on, at most kStocktakeLinesPerInsert of them.
SqlStatement InsertStocktakeLinesStatement(int id, const std::vector<StocktakeLine>& lines, size_t first);
inline constexpr size_t kStocktakeLinesPerInsert = 200;  // 9 values each: within SQL Server's 2100 parameters
SqlStatement StocktakeLinesStatement(int id, bool differencesOnly);
SqlStatement SaveCountStatement(int id, int lineNo, const std::optional<qint64>& counted);
SqlStatement CloseStocktakeStatement(int id, bool posted, const QString& documentNumber);
}  // namespace jxc
