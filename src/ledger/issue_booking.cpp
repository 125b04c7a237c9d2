#include "ledger/issue_booking.h"

#include "core/text_rules.h"
#include "db/db_access.h"
#include "ledger/documents.h"
#include "ledger/issue_statements.h"
#include "ledger/quantity.h"
#include "ledger/stock_locks.h"

namespace jxc {
namespace {

const QString kNoRowCountText = QStringLiteral("数据库没有报告改动的库存行数");

IssueOutcome About(IssueOutcome::Kind kind, const IssueLine& line) {
  IssueOutcome o;
  o.kind = kind;
  o.num = line.num;
  o.name = line.name;
  return o;
}

IssueOutcome Failure(IssueOutcome::Step step, const QString& error, const IssueLine* line) {
  IssueOutcome o = line ? About(IssueOutcome::Kind::Failed, *line) : IssueOutcome{};
  o.kind = IssueOutcome::Kind::Failed;
  o.step = step;
  o.error = error;
  return o;
}

bool InRange(const IssueLine& line) {
  return line.quantity > 0 && QuantityInRange(line.quantity) && QuantityInRange(line.stockBefore) &&
         line.quantity <= line.stockBefore;
}

// The update of `line` changed no row: a stored figure no reader can take is
// reported as such, as are several rows of the product, anything else is a
// change made since the search.
IssueOutcome Unchanged(RecordSet& rs, const IssueLine& line) {
  IssueOutcome conflict = About(IssueOutcome::Kind::Conflict, line);
  if (!rs.OpenStatement(stockout::StoredStockStatement(line.num, line.name, line.place))) return conflict;
  if (rs.RecordCount() > 1) {
    rs.Close();
    return About(IssueOutcome::Kind::DuplicateStock, line);
  }
  for (int n = rs.RecordCount(); n > 0; --n, rs.MoveNext()) {
    QString stored;
    rs.ReadText(QStringLiteral("quantity"), stored);
    if (!StrictQuantity(stored)) {
      IssueOutcome o = About(IssueOutcome::Kind::UnreadableStock, line);
      o.stockText = stored;
      rs.Close();
      return o;
    }
  }
  rs.Close();
  return conflict;
}

}  // namespace

QuantityCheck CheckIssueQuantity(qint64 typed, const std::optional<qint64>& stock) {
  if (typed <= 0) return QuantityCheck::Ignored;
  if (!stock || !QuantityInRange(*stock)) return QuantityCheck::UnreadableStock;
  if (!QuantityInRange(typed) || typed > *stock) return QuantityCheck::AboveStock;
  return QuantityCheck::Accepted;
}

QuantityCheck CheckIssueQuantity(const QString& typed, const std::optional<qint64>& stock) {
  if (Trim(typed).isEmpty()) return QuantityCheck::Ignored;
  const std::optional<qint64> quantity = WholeNumber(typed);
  if (!quantity) return QuantityCheck::NotAWholeNumber;
  return CheckIssueQuantity(*quantity, stock);
}

IssueOutcome BookIssue(DbConnection& db, const std::vector<IssueLine>& lines, const BookingStamp& stamp,
                       const QString& account) {
  // Every figure is checked before anything is sent.
  for (const IssueLine& line : lines)
    if (!InRange(line)) return About(IssueOutcome::Kind::Refused, line);
  if (lines.empty()) return {};
  // Asked before the transaction: a failed probe would abort PostgreSQL's.
  const bool documents = DocumentsAvailable(db);

  TransactionGuard transaction(db);
  if (!transaction.Active()) return Failure(IssueOutcome::Step::Begin, db.LastError(), nullptr);

  RecordSet rs;
  rs.AttachConnection(db);
  QString error;
  const int refused = LockInKeyOrder(
      rs, lines, [](const IssueLine&) { return false; }, &error);
  if (refused >= 0) return Failure(IssueOutcome::Step::Stock, error, &lines[size_t(refused)]);
  for (const IssueLine& line : lines) {
    if (!rs.OpenStatement(
            stockout::UpdateStockStatement(line.StockAfter(), line.num, line.name, line.place, line.stockBefore)))
      return Failure(IssueOutcome::Step::Stock, rs.LastError(), &line);
    const int changed = rs.RowsAffected();
    rs.Close();
    // Exactly one stock row per line: with duplicated rows the quantity
    // would leave every copy.
    if (changed == 0) return Unchanged(rs, line);
    if (changed > 1) return About(IssueOutcome::Kind::DuplicateStock, line);
    // A server that reports no count cannot show that exactly one row took
    // the figure: told as a failure, never guessed to be another client's change.
    if (changed < 0) return Failure(IssueOutcome::Step::Stock, kNoRowCountText, &line);

    if (!rs.OpenStatement(stockout::InsertIssueStatement(line.num, line.name, line.brand, line.model,
                                                         line.unitOfMeasure, line.quantity, stamp.ledgerText,
                                                         line.place, line.project)))
      return Failure(IssueOutcome::Step::Ledger, rs.LastError(), &line);
    rs.Close();
  }
  IssueOutcome booked;
  if (documents) {
    DocumentDraft draft;
    draft.kind = doc::kIssue;
    draft.place = lines.front().place;
    draft.account = account;
    for (const IssueLine& l : lines)
      draft.lines.push_back({0, l.num, l.name, l.brand, l.model, l.unitOfMeasure, l.quantity, l.project, 0, 0});
    if (!WriteDocument(rs, draft, stamp, &booked.documentNumber, &error))
      return Failure(IssueOutcome::Step::Commit, QStringLiteral("单据没能写入: ") + error, nullptr);
  }
  if (!transaction.Commit()) return Failure(IssueOutcome::Step::Commit, db.LastError(), nullptr);
  return booked;
}

}  // namespace jxc
