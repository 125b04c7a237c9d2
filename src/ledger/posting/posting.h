#pragma once
// Posting: the one way stock moves. A stock-out, a receipt, a transfer, a
// stocktake, a reversal and a return each only build a Posting (what each
// stock row does, what each ledger row says, the document over them) and
// hand it to Post, which books it in one transaction or not at all:
//
//   1. before the transaction: whether the database has the document tables
//      (a failed probe would abort PostgreSQL's transaction);
//   2. BEGIN; the kind's own `prepare` (a reversal locks and reads its
//      original, a stocktake its count) may still fill in the lines or refuse;
//   3. every lock, in key order over all storerooms (StockKey): the row lock
//      of a product in stock, the declaration lock of a product that may be
//      new there, so two bookings of the same rows queue instead of deadlocking;
//   4. the stock rows, each under its guard, and the ledger rows, line by line
//      in list order (update, insert, update, insert …, as older clients send
//      them); a posting of many read-then-write lines in one storeroom (a
//      stocktake) reads the storeroom once and writes up to kRowsPerStatement
//      rows per statement instead;
//   5. the document and its lines under the day's number lock (WriteDocument),
//      then the kind's `finish` (mark the original reversed, close the count);
//   6. COMMIT. Anything but Booked leaves the database as it was.
//
// The ledgers keep exactly the rows and statements older clients know; the
// posting adds nothing to them.
#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>
#include <vector>

#include "db/db_access.h"
#include "ledger/documents/documents.h"
#include "ledger/posting/booking_clock.h"

namespace jxc {

// How a stock row may be written. Stock is stored as an absolute figure
// (older clients write it so), so every write names the figure it replaces.
enum class StockGuard {
  // The figure the operator's search showed (`expected`; nullopt: a row
  // without a figure) must still be stored, in exactly one row: a
  // compare-and-set. A stock-out line, a receipt of a product in stock, a
  // transfer's source.
  Expect,
  // Read under the lock, then moved by `delta`: never below zero, never past
  // kMaxQuantity, exactly one row (with createIfMissing a product new in the
  // storeroom gets its row). A transfer's target, a stocktake, a reversal, a return.
  Apply,
  // A product declared new in the storeroom: no row may exist yet, the row is
  // inserted holding `delta`. A receipt's new product.
  Create,
};

// Which ledger a posting line writes its row to: chu_ku, ru_ku, or none.
enum class LedgerWrite { None, Issue, Receipt };

struct PostingLine {
  QString num, name, brand, model, unitOfMeasure;  // the stock and ledger columns num, name, brand, unit, specs
  QString place;                                   // the storeroom whose stock row moves
  StockGuard guard = StockGuard::Expect;
  std::optional<qint64> expected;  // Expect: the figure the update replaces
  qint64 delta = 0;                // the signed change of the stock row
  bool createIfMissing = false;    // Apply: a product new in the storeroom gets its row
  // Written as a receipt writes stock: the row's time is stamped too, and a
  // row without a figure holds nothing yet (instead of an unreadable figure).
  bool receiptStyle = false;
  LedgerWrite ledger = LedgerWrite::None;
  qint64 ledgerQuantity = 0;  // as the ledger row carries it (negative: red ink)
  QString log;                // the issue row's log: the project, "盘点", "调拨至…"
};

// A line of the product in the storeroom; the rest is filled in by the kind.
PostingLine LineOf(const QString& num, const QString& name, const QString& brand, const QString& model,
                   const QString& unitOfMeasure, const QString& place);

struct Posting;
// Hooks of a kind, run inside the transaction. False: the posting stops and
// rolls back; the hook has recorded why in its own outcome.
using PostingPrepare = std::function<bool(RecordSet& rs, Posting& posting)>;
using PostingFinish = std::function<bool(RecordSet& rs, const QString& documentNumber)>;

struct Posting {
  std::vector<PostingLine> lines;
  // The document over the lines (kind, storeroom, project, operator, source
  // document, reason, its lines); written when the database has the tables
  // and it has lines.
  DocumentDraft document;
  PostingPrepare prepare;
  PostingFinish finish;
};

// One reason a line cannot be booked, found before anything was written.
struct StockProblem {
  enum class Kind {
    Changed,         // Expect: the figure is no longer stored (another client booked), or the row is gone
    Missing,         // Apply: the storeroom has no row of the product
    Duplicated,      // several rows of the product in the storeroom (an older client made them)
    Unreadable,      // the stored figure is no whole number in range (`figure`)
    Short,           // the stock would go below zero (`stock` is there now)
    Overflow,        // the stock would pass kMaxQuantity
    AlreadyInStock,  // Create: the product has a row already (or another client made it meanwhile)
  };
  Kind kind = Kind::Changed;
  int line = -1;   // index into Posting::lines
  QString figure;  // Unreadable: the stored text
  qint64 stock = 0;
};

struct PostOutcome {
  enum class Kind {
    Booked,
    Refused,  // a stock problem (problems) or the kind's hook said no; nothing written
    Failed,   // the database refused a step (error); nothing written
  };
  enum class Step { None, Begin, Prepare, Lock, Stock, Ledger, Document, Finish, Commit };
  Kind kind = Kind::Booked;
  Step step = Step::None;
  int line = -1;  // the posting line concerned, -1 none
  QString error;  // Failed: the database's message
  // Stock: a write that changed another number of rows than it must (-1: the
  // server reported no count).
  int changedRows = 0, expectedRows = 0;
  std::vector<StockProblem> problems;  // Refused at Stock: every problem found, in line order
  QString number;                      // Booked: the document's number; "" without document tables

  bool Booked() const { return kind == Kind::Booked; }
};

// Books the posting stamped `stamp` (see the header comment). The posting
// keeps the lines its `prepare` filled in, for the caller to name a refused
// line by its index.
PostOutcome Post(DbConnection& db, Posting& posting, const BookingStamp& stamp);

// Rows per multi-row statement: 9 values a ledger row, 4 a stock write,
// within SQL Server's 2100 parameters.
inline constexpr size_t kRowsPerStatement = 200;
// From this many read-then-write lines in one storeroom on, the storeroom's
// figures are read in one statement and written many per statement.
inline constexpr size_t kBatchFrom = 16;

// The statements of the many-row path (one line each in the T-SQL catalogue).
// The stock figures of a storeroom (Dialect::StockFigure).
SqlStatement StoreroomFiguresStatement(const QString& place, Dialect::Kind engine);
// New stock figures of several products of one storeroom in one statement,
// each written only while the row still holds the figure it was computed
// from; at most kRowsPerStatement from `first` on.
struct StockWrite {
  QString num, name;
  qint64 after = 0, before = 0;
};
SqlStatement StockWritesStatement(const std::vector<StockWrite>& writes, size_t first, const QString& place,
                                  Dialect::Kind engine);
// Ledger rows of one book, with the columns and values of the single-row
// inserts; at most kRowsPerStatement of `rows` (indexes into `lines`) from `first` on.
SqlStatement LedgerRowsStatement(LedgerWrite book, const std::vector<PostingLine>& lines,
                                 const std::vector<size_t>& rows, size_t first, const QString& time);

}  // namespace jxc
