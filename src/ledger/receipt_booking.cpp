#include "ledger/receipt_booking.h"

#include "db/db_access.h"
#include "ledger/documents.h"
#include "ledger/quantity.h"
#include "ledger/stock_locks.h"

namespace jxc {
namespace {

using Kind = ReceiptOutcome::Kind;

ReceiptOutcome Outcome(Kind kind, int line = -1, const QString& error = QString()) {
  ReceiptOutcome o;
  o.kind = kind;
  o.line = line;
  o.error = error;
  return o;
}

// Refusals that need no database: checked for every line before anything is sent.
ReceiptOutcome CheckLines(const std::vector<ReceiptLine>& lines) {
  for (int i = 0; i < int(lines.size()); ++i) {
    const ReceiptLine& line = lines[size_t(i)];
    const qint64 before = line.stockBefore.value_or(0);
    if (line.quantity < 1 || !QuantityInRange(line.quantity) || !QuantityInRange(before) ||
        before > kMaxQuantity - line.quantity)
      return Outcome(Kind::QuantityOutOfRange, i);
    if (line.place.isEmpty()) return Outcome(Kind::NoStoreroom, i);
  }
  return Outcome(Kind::Booked);
}

// True when the storeroom holds a stock row of the line's product; nullopt
// when the check itself failed (error set).
std::optional<bool> HasStockRow(RecordSet& rs, const ReceiptLine& line, QString* error) {
  if (!rs.OpenStatement(ExistingStockStatement(line))) {
    *error = rs.LastError();
    return std::nullopt;
  }
  const bool exists = rs.RecordCount() > 0;
  rs.Close();
  return exists;
}

// Why an update found no row holding the figure of the lookup. Usually
// another client booked meanwhile; but a figure that is no whole number in
// range (text or a fraction, which the lookup reads as a different number)
// never matches, and is named instead of being blamed on another client.
ReceiptOutcome UnchangedStock(RecordSet& rs, const ReceiptLine& line, int index) {
  if (rs.OpenStatement(StockFigureStatement(line))) {
    // Several rows of the product (an older client made them): none of them
    // is "the" stock, whatever figures they hold.
    if (rs.RecordCount() > 1) return Outcome(Kind::DuplicateStock, index);
    for (int n = 0; n < rs.RecordCount(); ++n, rs.MoveNext()) {
      QString figure;
      rs.ReadText(QStringLiteral("quantity"), figure);
      if (!figure.trimmed().isEmpty() && !StrictQuantity(figure)) return Outcome(Kind::BadStockFigure, index, figure);
    }
  }
  return Outcome(Kind::StockChanged, index);
}

struct Attempt {
  ReceiptOutcome outcome;
  bool newRowRefused = false;  // the insert of the failed line's new stock row failed
};

Attempt BookLine(RecordSet& rs, const ReceiptLine& line, int index, const QString& time) {
  QString error;
  if (line.newProduct) {
    // Another client (or an earlier confirmation) may have created the
    // product meanwhile: a second stock row would split its stock. The
    // declaration lock (taken before any line was written) makes a second
    // declaration wait until this one is committed or rolled back, so the
    // check below sees its row; no unique index is needed.
    const std::optional<bool> exists = HasStockRow(rs, line, &error);
    if (!exists) return {Outcome(Kind::StatementFailed, index, error)};
    if (*exists) return {Outcome(Kind::AlreadyInStock, index)};
    if (!rs.OpenStatement(NewStockRowStatement(line, time)))
      return {Outcome(Kind::StatementFailed, index, rs.LastError()), true};
  } else {
    const qint64 total = line.stockBefore.value_or(0) + line.quantity;
    if (!rs.OpenStatement(StockUpdateStatement(line, total, time)))
      return {Outcome(Kind::StatementFailed, index, rs.LastError())};
    // Exactly one row may take the new figure.
    const int changed = rs.RowsAffected();
    if (changed == 0) return {UnchangedStock(rs, line, index)};
    if (changed > 1) return {Outcome(Kind::DuplicateStock, index)};
    if (changed < 0) return {Outcome(Kind::StatementFailed, index, QStringLiteral("数据库没有报告改动的库存行数"))};
  }
  rs.Close();
  if (!rs.OpenStatement(ReceiptLedgerStatement(line, time)))
    return {Outcome(Kind::StatementFailed, index, rs.LastError())};
  rs.Close();
  return {Outcome(Kind::Booked)};
}

}  // namespace

ReceiptOutcome BookReceipt(DbConnection& db, const std::vector<ReceiptLine>& lines, const BookingStamp& stamp,
                           const QString& account) {
  if (ReceiptOutcome refused = CheckLines(lines); !refused.Booked()) return refused;
  // Asked before the transaction: a failed probe would abort PostgreSQL's.
  const bool documents = !lines.empty() && DocumentsAvailable(db);

  RecordSet rs;
  rs.AttachConnection(db);
  Attempt attempt{Outcome(Kind::Booked)};
  {
    TransactionGuard transaction(db);
    if (!transaction.Active()) return Outcome(Kind::BeginFailed, -1, db.LastError());
    QString error;
    const int refused = LockInKeyOrder(
        rs, lines, [](const ReceiptLine& l) { return l.newProduct; }, &error);
    if (refused >= 0) attempt = {Outcome(Kind::StatementFailed, refused, error)};
    for (int i = 0; i < int(lines.size()) && attempt.outcome.Booked(); ++i)
      attempt = BookLine(rs, lines[size_t(i)], i, stamp.ledgerText);
    rs.Close();
    if (attempt.outcome.Booked() && documents) {
      DocumentDraft draft;
      draft.kind = doc::kReceipt;
      draft.place = lines.front().place;
      draft.account = account;
      for (const ReceiptLine& l : lines)
        draft.lines.push_back({0, l.num, l.name, l.brand, l.model, l.unitOfMeasure, l.quantity, QString(), 0, 0});
      if (!WriteDocument(rs, draft, stamp, &attempt.outcome.documentNumber, &error))
        return Outcome(Kind::CommitFailed, -1, QStringLiteral("单据没能写入: ") + error);
    }
    if (attempt.outcome.Booked() && !transaction.Commit()) return Outcome(Kind::CommitFailed, -1, db.LastError());
    // Leaving the block rolls back whatever was not committed.
  }

  // Two clients may declare the same new product at the same moment: both
  // find no row, the unique index lets only the first insert through. Once
  // rolled back, the loser sees the winner's row and gets the refusal of a
  // product already in stock rather than a database error.
  if (attempt.newRowRefused) {
    QString ignored;
    if (HasStockRow(rs, lines[size_t(attempt.outcome.line)], &ignored).value_or(false))
      return Outcome(Kind::AlreadyInStock, attempt.outcome.line);
  }
  return attempt.outcome;
}

}  // namespace jxc
