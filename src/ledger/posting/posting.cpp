#include "ledger/posting/posting.h"

#include <QHash>
#include <QSet>
#include <algorithm>

#include "ledger/issue/issue_statements.h"
#include "ledger/posting/quantity.h"
#include "ledger/posting/stock_locks.h"
#include "ledger/receipt/receipt_statements.h"

namespace jxc {
namespace {

using Kind = PostOutcome::Kind;
using Step = PostOutcome::Step;
using Problem = StockProblem::Kind;

PostOutcome Fail(Step step, const QString& error, int line = -1) {
  PostOutcome o;
  o.kind = Kind::Failed;
  o.step = step;
  o.error = error;
  o.line = line;
  return o;
}

PostOutcome Refuse(Step step, std::vector<StockProblem> problems = {}) {
  PostOutcome o;
  o.kind = Kind::Refused;
  o.step = step;
  o.problems = std::move(problems);
  if (!o.problems.empty()) o.line = o.problems.front().line;
  return o;
}

// The line as the receipt statements take it.
ReceiptLine AsReceipt(const PostingLine& l, qint64 quantity, std::optional<qint64> stockBefore = std::nullopt) {
  ReceiptLine r;
  r.num = l.num;
  r.name = l.name;
  r.brand = l.brand;
  r.model = l.model;
  r.unitOfMeasure = l.unitOfMeasure;
  r.quantity = quantity;
  r.place = l.place;
  r.stockBefore = stockBefore;
  return r;
}

SqlStatement LedgerRow(const PostingLine& l, const QString& time) {
  if (l.ledger == LedgerWrite::Issue)
    return stockout::InsertIssueStatement(l.num, l.name, l.brand, l.model, l.unitOfMeasure, l.ledgerQuantity, time,
                                          l.place, l.log);
  return ReceiptLedgerStatement(AsReceipt(l, l.ledgerQuantity), time);
}

bool Send(RecordSet& rs, const SqlStatement& statement, QString* error) {
  const bool ok = rs.OpenStatement(statement);
  if (!ok) *error = rs.LastError();
  rs.Close();
  return ok;
}

QString RowKey(const QString& num, const QString& name) { return num + QChar(0x1f) + name; }

// The stored rows of one product in one storeroom, as the statements read them.
struct Stored {
  int rows = 0;
  QString figure;  // the first row's, as text
};

// What a read-then-write line will write, once every figure is checked.
struct Planned {
  bool create = false;
  std::optional<qint64> before;  // nullopt: a row without a figure (receipt style)
  qint64 after = 0;
};

// The figures the Apply lines find, checked before anything is written:
// every problem is found and told together. Lines of the same row build on
// one another (the second sees what the first leaves).
class ApplyPlanner {
 public:
  explicit ApplyPlanner(size_t lines) : plans_(lines) {}

  void Check(const std::vector<PostingLine>& lines, size_t i, const Stored& found) {
    const PostingLine& l = lines[i];
    const QString key = StockKey(l.num, l.name, l.place);
    const auto seen = running_.constFind(key);
    Stored s = seen == running_.cend() ? found : *seen;
    Planned& p = plans_[i];
    if (s.rows > 1) return Add(Problem::Duplicated, i);
    qint64 before = 0;
    if (s.rows == 0) {
      if (!l.createIfMissing) return Add(Problem::Missing, i);
      p.create = true;
    } else if (l.receiptStyle && s.figure.trimmed().isEmpty()) {
      p.before = std::nullopt;  // a row without a figure holds nothing yet
    } else {
      const std::optional<qint64> figure = StrictQuantity(s.figure);
      if (!figure) return Add(Problem::Unreadable, i, s.figure);
      before = *figure;
      p.before = before;
    }
    const qint64 after = before + l.delta;
    if (after < 0) return Add(Problem::Short, i, QString(), before);
    if (after > kMaxQuantity) return Add(Problem::Overflow, i, QString(), before);
    p.after = after;
    running_.insert(key, {1, QString::number(after)});
  }

  const std::vector<StockProblem>& Problems() const { return problems_; }
  const Planned& Plan(size_t i) const { return plans_[i]; }

 private:
  void Add(Problem kind, size_t line, const QString& figure = QString(), qint64 stock = 0) {
    problems_.push_back({kind, int(line), figure, stock});
  }
  std::vector<Planned> plans_;
  std::vector<StockProblem> problems_;
  QHash<QString, Stored> running_;
};

std::optional<Stored> ReadStored(RecordSet& rs, const PostingLine& l, QString* error) {
  if (!rs.OpenStatement(stockout::StoredStockStatement(l.num, l.name, l.place, rs.Connection()->dialect().kind()))) {
    *error = rs.LastError();
    return std::nullopt;
  }
  Stored s;
  s.rows = rs.RecordCount();
  if (s.rows > 0) rs.ReadText(QStringLiteral("quantity"), s.figure);
  rs.Close();
  return s;
}

// An Expect update that changed no row: a stored figure no reader can take
// and several rows are named as such, anything else is another client's
// booking (or the row is gone).
StockProblem Unchanged(RecordSet& rs, const PostingLine& l, int line) {
  QString ignored;
  const std::optional<Stored> s = ReadStored(rs, l, &ignored);
  if (s && s->rows > 1) return {Problem::Duplicated, line, {}, 0};
  if (s && s->rows == 1 && !s->figure.trimmed().isEmpty() && !StrictQuantity(s->figure))
    return {Problem::Unreadable, line, s->figure, 0};
  return {Problem::Changed, line, {}, 0};
}

// Whether the many-row path fits: read-then-write lines only, one storeroom,
// each row once, enough of them to pay.
bool Batched(const std::vector<PostingLine>& lines) {
  if (lines.size() < kBatchFrom) return false;
  QSet<QString> keys;
  for (const PostingLine& l : lines) {
    if (l.guard != StockGuard::Apply || l.createIfMissing || l.receiptStyle || l.place != lines.front().place)
      return false;
    const QString key = RowKey(l.num, l.name);
    if (keys.contains(key)) return false;
    keys.insert(key);
  }
  return true;
}

// One lock of the posting: the row lock, or the declaration lock of a
// product that may be new in the storeroom.
struct LockItem {
  QString num, name, place;
  bool declares = false;
  int line = 0;
};

class Poster {
 public:
  Poster(DbConnection& db, Posting& posting, const BookingStamp& stamp)
      : db_(db), p_(posting), time_(stamp.ledgerText), stamp_(stamp) {
    rs_.AttachConnection(db);
  }

  PostOutcome Run(bool documents) {
    TransactionGuard transaction(db_);
    if (!transaction.Active()) return Fail(Step::Begin, db_.LastError());
    if (p_.prepare && !p_.prepare(rs_, p_)) return Refuse(Step::Prepare);
    if (PostOutcome o = Lock(); !o.Booked()) return o;
    if (PostOutcome o = Batched(p_.lines) ? WriteMany() : WriteEach(); !o.Booked()) return o;
    PostOutcome booked;
    QString error;
    if (documents && !p_.document.lines.empty() && !WriteDocument(rs_, p_.document, stamp_, &booked.number, &error))
      return Fail(Step::Document, error);
    if (p_.finish && !p_.finish(rs_, booked.number)) return Refuse(Step::Finish);
    if (!transaction.Commit()) return Fail(Step::Commit, db_.LastError());
    return booked;
  }

  // A new product's row the server refused: once rolled back, a row made by
  // another client's declaration at the same moment is told as such.
  PostOutcome AfterRollback(PostOutcome o) {
    if (refusedCreate_ < 0) return o;
    const PostingLine& l = p_.lines[size_t(refusedCreate_)];
    QString ignored;
    if (rs_.OpenStatement(ExistingStockStatement(AsReceipt(l, l.delta)))) {
      const bool exists = rs_.RecordCount() > 0;
      rs_.Close();
      if (exists) return Refuse(Step::Stock, {{Problem::AlreadyInStock, refusedCreate_, {}, 0}});
    }
    return o;
  }

 private:
  PostOutcome Lock() {
    std::vector<LockItem> locks;
    locks.reserve(p_.lines.size() * 2);
    for (size_t i = 0; i < p_.lines.size(); ++i) {
      const PostingLine& l = p_.lines[i];
      const bool declares = l.guard == StockGuard::Create || l.createIfMissing;
      if (declares) locks.push_back({l.num, l.name, l.place, true, int(i)});
      if (l.guard != StockGuard::Create) locks.push_back({l.num, l.name, l.place, false, int(i)});
    }
    QString error;
    // Many rows: the row locks a few hundred per round trip (on PostgreSQL a
    // 5 000-line count otherwise spends most of its time on them).
    const int refused = LockInKeyOrder(
        rs_, locks, [](const LockItem& l) { return l.declares; }, &error, Batched(p_.lines));
    if (refused >= 0) return Fail(Step::Lock, error, locks[size_t(refused)].line);
    return {};
  }

  // Line by line in list order: the stock row, then its ledger row.
  PostOutcome WriteEach() {
    ApplyPlanner planner(p_.lines.size());
    QString error;
    for (size_t i = 0; i < p_.lines.size(); ++i) {
      if (p_.lines[i].guard != StockGuard::Apply) continue;
      const std::optional<Stored> s = ReadStored(rs_, p_.lines[i], &error);
      if (!s) return Fail(Step::Stock, error, int(i));
      planner.Check(p_.lines, i, *s);
    }
    if (!planner.Problems().empty()) return Refuse(Step::Stock, planner.Problems());
    for (size_t i = 0; i < p_.lines.size(); ++i) {
      const PostingLine& l = p_.lines[i];
      PostOutcome o;
      switch (l.guard) {
        case StockGuard::Expect:
          o = WriteExpected(l, int(i));
          break;
        case StockGuard::Apply:
          o = WritePlanned(l, planner.Plan(i), int(i));
          break;
        case StockGuard::Create:
          o = WriteNew(l, int(i));
          break;
      }
      if (!o.Booked()) return o;
      if (l.ledger != LedgerWrite::None && !Send(rs_, LedgerRow(l, time_), &error))
        return Fail(Step::Ledger, error, int(i));
    }
    return {};
  }

  PostOutcome WriteExpected(const PostingLine& l, int line) {
    const qint64 after = l.expected.value_or(0) + l.delta;
    const SqlStatement update = l.receiptStyle
                                    ? StockUpdateStatement(AsReceipt(l, l.delta, l.expected), after, time_)
                                    : stockout::UpdateStockStatement(after, l.num, l.name, l.place, *l.expected);
    if (!rs_.OpenStatement(update)) return Fail(Step::Stock, rs_.LastError(), line);
    const int changed = rs_.RowsAffected();
    rs_.Close();
    // Exactly one row per line: with duplicated rows the quantity would move
    // every copy. A server that reports no count cannot show that exactly one
    // row took the figure: a failure, never guessed to be another client's change.
    if (changed == 0) return Refuse(Step::Stock, {Unchanged(rs_, l, line)});
    if (changed > 1) return Refuse(Step::Stock, {{Problem::Duplicated, line, {}, 0}});
    if (changed < 0) return Changed(line, changed, 1);
    return {};
  }

  PostOutcome WritePlanned(const PostingLine& l, const Planned& plan, int line) {
    SqlStatement write;
    if (plan.create)
      write = NewStockRowStatement(AsReceipt(l, plan.after), time_);
    else if (l.receiptStyle)
      write = StockUpdateStatement(AsReceipt(l, l.delta, plan.before), plan.after, time_);
    else
      write = stockout::UpdateStockStatement(plan.after, l.num, l.name, l.place, plan.before.value_or(0));
    if (!rs_.OpenStatement(write)) return Fail(Step::Stock, rs_.LastError(), line);
    const int changed = rs_.RowsAffected();
    rs_.Close();
    // Under the row lock the figure just read is the one stored.
    if (changed != 1) return Changed(line, changed, 1);
    return {};
  }

  PostOutcome WriteNew(const PostingLine& l, int line) {
    // The declaration lock makes a second declaration of the product wait
    // until this one ends, so the check sees its row.
    const ReceiptLine row = AsReceipt(l, l.delta);
    if (!rs_.OpenStatement(ExistingStockStatement(row))) return Fail(Step::Stock, rs_.LastError(), line);
    const bool exists = rs_.RecordCount() > 0;
    rs_.Close();
    if (exists) return Refuse(Step::Stock, {{Problem::AlreadyInStock, line, {}, 0}});
    if (!rs_.OpenStatement(NewStockRowStatement(row, time_))) {
      refusedCreate_ = line;
      return Fail(Step::Stock, rs_.LastError(), line);
    }
    rs_.Close();
    return {};
  }

  // The storeroom read once, the stock and ledger rows many per statement.
  PostOutcome WriteMany() {
    const QString place = p_.lines.front().place;
    QHash<QString, Stored> stored;
    if (!rs_.ForEachRow(StoreroomFiguresStatement(place, db_.dialect().kind()), [&](const QStringList&, QString* c) {
          Stored& s = stored[RowKey(c[0], c[1])];
          if (s.rows++ == 0) s.figure = std::move(c[2]);
        }))
      return Fail(Step::Stock, rs_.LastError());
    ApplyPlanner planner(p_.lines.size());
    for (size_t i = 0; i < p_.lines.size(); ++i)
      planner.Check(p_.lines, i, stored.value(RowKey(p_.lines[i].num, p_.lines[i].name)));
    if (!planner.Problems().empty()) return Refuse(Step::Stock, planner.Problems());

    std::vector<StockWrite> writes;
    writes.reserve(p_.lines.size());
    for (size_t i = 0; i < p_.lines.size(); ++i)
      writes.push_back({p_.lines[i].num, p_.lines[i].name, planner.Plan(i).after, planner.Plan(i).before.value_or(0)});
    for (size_t first = 0; first < writes.size(); first += kRowsPerStatement) {
      if (!rs_.OpenStatement(StockWritesStatement(writes, first, place, db_.dialect().kind())))
        return Fail(Step::Stock, rs_.LastError());
      const int changed = rs_.RowsAffected();
      rs_.Close();
      const int expected = int(std::min(kRowsPerStatement, writes.size() - first));
      if (changed != expected) return Changed(-1, changed, expected);
    }
    QString error;
    for (const LedgerWrite book : {LedgerWrite::Receipt, LedgerWrite::Issue}) {
      std::vector<size_t> rows;
      for (size_t i = 0; i < p_.lines.size(); ++i)
        if (p_.lines[i].ledger == book) rows.push_back(i);
      for (size_t first = 0; first < rows.size(); first += kRowsPerStatement)
        if (!Send(rs_, LedgerRowsStatement(book, p_.lines, rows, first, time_), &error))
          return Fail(Step::Ledger, error);
    }
    return {};
  }

  static PostOutcome Changed(int line, int changed, int expected) {
    PostOutcome o = Fail(Step::Stock, QString(), line);
    o.changedRows = changed;
    o.expectedRows = expected;
    return o;
  }

  DbConnection& db_;
  Posting& p_;
  RecordSet rs_;
  const QString time_;
  const BookingStamp& stamp_;
  int refusedCreate_ = -1;
};

}  // namespace

PostingLine LineOf(const QString& num, const QString& name, const QString& brand, const QString& model,
                   const QString& unitOfMeasure, const QString& place) {
  PostingLine l;
  l.num = num;
  l.name = name;
  l.brand = brand;
  l.model = model;
  l.unitOfMeasure = unitOfMeasure;
  l.place = place;
  return l;
}

PostOutcome Post(DbConnection& db, Posting& posting, const BookingStamp& stamp) {
  // Asked before the transaction: a failed probe would abort PostgreSQL's.
  const bool documents = DocumentsAvailable(db);
  Poster poster(db, posting, stamp);
  PostOutcome o = poster.Run(documents);
  // The guard has rolled back whatever was not committed.
  if (!o.Booked()) o = poster.AfterRollback(std::move(o));
  return o;
}

// --- the many-row statements -----------------------------------------------------

SqlStatement StoreroomFiguresStatement(const QString& place, Dialect::Kind engine) {
  return {QStringLiteral("select num, name, ") + Dialect::For(engine).StockFigure(QStringLiteral("quantity")) +
              QStringLiteral(" as quantity from tab_total where place = ?"),
          {place}};
}

SqlStatement StockWritesStatement(const std::vector<StockWrite>& writes, size_t first, const QString& place,
                                  Dialect::Kind engine) {
  // The figures travel as a VALUES list, typed (a bare parameter there would
  // be text on PostgreSQL). Its columns are column1 … column4 on SQLite and
  // PostgreSQL; SQL Server names them and updates through a join.
  QString rows;
  QVariantList values;
  const size_t end = std::min(writes.size(), first + kRowsPerStatement);
  for (size_t i = first; i < end; ++i) {
    const StockWrite& w = writes[i];
    if (i > first) rows += QStringLiteral(", ");
    rows += QStringLiteral("(?, ?, cast(? as bigint), cast(? as bigint))");
    values << w.num << w.name << w.after << w.before;
  }
  values << place;
  if (engine == Dialect::Kind::SqlServer)
    return {QStringLiteral("update t set t.quantity = v.now_qty from tab_total t join (values ") + rows +
                QStringLiteral(") as v (num, name, now_qty, was_qty) on t.num = v.num and t.name = v.name and "
                               "t.place = ? and t.quantity = v.was_qty"),
            values};
  return {QStringLiteral("update tab_total set quantity = v.column3 from (values ") + rows +
              QStringLiteral(") as v where tab_total.num = v.column1 and tab_total.name = v.column2 and "
                             "tab_total.place = ? and tab_total.quantity = v.column4"),
          values};
}

SqlStatement LedgerRowsStatement(LedgerWrite book, const std::vector<PostingLine>& lines,
                                 const std::vector<size_t>& rows, size_t first, const QString& time) {
  // The columns and values of ReceiptLedgerStatement and InsertIssueStatement,
  // several rows per statement.
  const bool receipt = book == LedgerWrite::Receipt;
  SqlStatement s(receipt ? QStringLiteral("INSERT INTO ru_ku (num,name,brand,unit,specs,quantity,time,place) VALUES ")
                         : QStringLiteral("INSERT INTO chu_ku (num,name,brand,unit,specs,quantity,time,place,log) "
                                          "VALUES "));
  const size_t end = std::min(rows.size(), first + kRowsPerStatement);
  for (size_t i = first; i < end; ++i) {
    const PostingLine& l = lines[rows[i]];
    if (i > first) s.text += QLatin1Char(',');
    s.text += receipt ? QStringLiteral("(?,?,?,?,?,?,?,?)") : QStringLiteral("(?,?,?,?,?,?,?,?,?)");
    s.values << l.num << l.name << l.brand << l.model << l.unitOfMeasure << l.ledgerQuantity << time << l.place;
    if (!receipt) s.values << l.log;
  }
  return s;
}

}  // namespace jxc
