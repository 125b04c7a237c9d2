/*
 * Checks typed stock-out quantities against their row's stock and books an out-list as a single
 * Posting handed to Post. BookIssue refuses the whole list before anything is sent if any line's
 * figures are out of range. Otherwise each line becomes a posting line that expects the stored
 * stock to still equal stockBefore, lowers it by the quantity and writes an issue-ledger row, and
 * each line is also added to the posting's document. Told turns a posting that did not book into
 * an IssueOutcome, with About and Failure filling in the product concerned.
 */
#include "ledger/issue/issue_booking.h"

#include "core/text_rules.h"
#include "ledger/posting/posting.h"
#include "ledger/posting/quantity.h"

namespace jxc {
namespace {

// Used as the error when the stock step reports a negative changed-row count, so there is no
// database message to show.
const QString kNoRowCountText = QStringLiteral("数据库没有报告改动的库存行数");

IssueOutcome About(IssueOutcome::Kind kind, const IssueLine& line) {
  IssueOutcome o;
  o.kind = kind;
  o.num = line.num;
  o.name = line.name;
  return o;
}

IssueOutcome Failure(IssueOutcome::Step step, const QString& error, const IssueLine* line) {
  // With no line, num and name stay empty, as for the Begin and Commit steps.
  IssueOutcome o = line ? About(IssueOutcome::Kind::Failed, *line) : IssueOutcome{};
  o.kind = IssueOutcome::Kind::Failed;
  o.step = step;
  o.error = error;
  return o;
}

// Quantity 3 against stock 3 passes; 4 against 3 fails, as does 0 against anything.
bool InRange(const IssueLine& line) {
  return line.quantity > 0 && QuantityInRange(line.quantity) && QuantityInRange(line.stockBefore) &&
         line.quantity <= line.stockBefore;
}

// What the posting's outcome means for the stock-out.
IssueOutcome Told(const PostOutcome& o, const std::vector<IssueLine>& lines) {
  using Step = PostOutcome::Step;
  // A negative index means the failure concerns no particular line.
  const IssueLine* line = o.line >= 0 ? &lines[size_t(o.line)] : nullptr;
  // Only the first problem is told; a refusal with no problems falls through to the step switch.
  if (o.kind == PostOutcome::Kind::Refused && !o.problems.empty()) {
    const StockProblem& p = o.problems.front();
    const IssueLine& about = lines[size_t(p.line)];
    switch (p.kind) {
      case StockProblem::Kind::Duplicated:
        return About(IssueOutcome::Kind::DuplicateStock, about);
      case StockProblem::Kind::Unreadable: {
        IssueOutcome u = About(IssueOutcome::Kind::UnreadableStock, about);
        u.stockText = p.figure;
        return u;
      }
      // Any other problem kind is told as a Conflict.
      default:
        return About(IssueOutcome::Kind::Conflict, about);
    }
  }
  switch (o.step) {
    case Step::Begin:
      return Failure(IssueOutcome::Step::Begin, o.error, nullptr);
    // IssueOutcome has no lock step, so a failed lock is told as a Stock failure of that line.
    case Step::Lock:
      return Failure(IssueOutcome::Step::Stock, o.error, line);
    case Step::Stock:
      // A negative row count replaces the database message with kNoRowCountText.
      return Failure(IssueOutcome::Step::Stock, o.changedRows < 0 ? kNoRowCountText : o.error, line);
    case Step::Ledger:
      return Failure(IssueOutcome::Step::Ledger, o.error, line);
    case Step::Document:
      // A document that could not be written is told as a Commit failure naming no product.
      return Failure(IssueOutcome::Step::Commit, QStringLiteral("单据没能写入: ") + o.error, nullptr);
    default:
      return Failure(IssueOutcome::Step::Commit, o.error, nullptr);
  }
}

}  // namespace

QuantityCheck CheckIssueQuantity(qint64 typed, const std::optional<qint64>& stock) {
  // Zero or less is ignored before the stock is looked at; typed 5 with no stock gives
  // UnreadableStock, and typed 7 against stock 5 gives AboveStock.
  if (typed <= 0) return QuantityCheck::Ignored;
  if (!stock || !QuantityInRange(*stock)) return QuantityCheck::UnreadableStock;
  if (!QuantityInRange(typed) || typed > *stock) return QuantityCheck::AboveStock;
  return QuantityCheck::Accepted;
}

QuantityCheck CheckIssueQuantity(const QString& typed, const std::optional<qint64>& stock) {
  // Blank means nothing typed, even when it is only spaces.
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
  // An empty list sends nothing and returns a default outcome, whose kind is Booked with no
  // document number.
  if (lines.empty()) return {};

  Posting posting;
  posting.document.kind = doc::kIssue;
  // The document takes its storeroom from the first line.
  posting.document.place = lines.front().place;
  posting.document.account = account;
  for (const IssueLine& l : lines) {
    PostingLine p = LineOf(l.num, l.name, l.brand, l.model, l.unitOfMeasure, l.place);
    p.guard = StockGuard::Expect;
    // With stockBefore 10 and quantity 4, the line expects 10 and applies -4, leaving 6 as
    // StockAfter() gives.
    p.expected = l.stockBefore;
    p.delta = -l.quantity;
    p.ledger = LedgerWrite::Issue;
    p.ledgerQuantity = l.quantity;
    p.log = l.project;
    posting.lines.push_back(std::move(p));
    posting.document.lines.push_back(
        {0, l.num, l.name, l.brand, l.model, l.unitOfMeasure, l.quantity, l.project, 0, 0});
  }
  const PostOutcome posted = Post(db, posting, stamp);
  // Any outcome that is not booked is translated by Told.
  if (!posted.Booked()) return Told(posted, lines);
  IssueOutcome booked;
  // The booked outcome carries only the document number.
  booked.documentNumber = posted.number;
  return booked;
}

}  // namespace jxc
