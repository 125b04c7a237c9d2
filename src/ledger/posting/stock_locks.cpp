/*
 * Builds the key that names a stock row regardless of letter case and trailing spaces, and takes
 * the locks a booking holds until its transaction ends. A declaration lock for a new product goes
 * through TakeKeyLock under that key. Row locks use the dialect's single-row statement, or, for
 * two or more rows where the dialect has a multi-row statement, go out in groups of at most
 * kRowLocksPerStatement. Each lock function returns true without sending anything when the dialect
 * gives an empty statement, and false when the record set has no connection.
 */
#include "ledger/posting/stock_locks.h"

#include "db/db_access.h"

namespace jxc {
namespace {

// Only trailing spaces are stripped (not leading ones, not tabs), then the text is case-folded, so
// "ABC  " and "abc" give the same part.
QString Part(const QString& text) {
  qsizetype end = text.size();
  while (end > 0 && text.at(end - 1) == QLatin1Char(' ')) --end;
  return text.left(end).toCaseFolded();
}

}  // namespace

QString StockKey(const QString& num, const QString& name, const QString& place) {
  // A separator no typed text holds keeps ("a", "bc") apart from ("ab", "c").
  return Part(place) + QChar(0x1f) + Part(name) + QChar(0x1f) + Part(num);
}

bool TakeKeyLock(RecordSet& rs, const QString& key, QString* error) {
  DbConnection* db = rs.Connection();
  if (!db) return false;
  const Dialect& dialect = db->dialect();
  const QString text = dialect.KeyLockStatement();
  if (text.isEmpty()) return true;
  bool ok = rs.OpenStatement({text, {dialect.KeyLockValue(key)}});
  if (!ok) {
    if (error) *error = rs.LastError();
  } else if (dialect.KeyLockReturnsCode()) {
    QString code;
    rs.ReadText(QStringLiteral("granted"), code);
    const QString refusal = Dialect::KeyLockRefusal(code);
    ok = refusal.isEmpty();
    if (!ok && error) *error = refusal;
  }
  rs.Close();
  return ok;
}

bool LockNewProduct(RecordSet& rs, const QString& num, const QString& name, const QString& place, QString* error) {
  return TakeKeyLock(rs, StockKey(num, name, place), error);
}

bool LockStockRow(RecordSet& rs, const QString& num, const QString& name, const QString& place, QString* error) {
  DbConnection* db = rs.Connection();
  if (!db) return false;
  const QString text = db->dialect().StockRowLockStatement();
  if (text.isEmpty()) return true;
  const bool ok = rs.OpenStatement({text, {num, name, place}});
  if (!ok && error) *error = rs.LastError();
  rs.Close();
  return ok;
}

bool LockStockRows(RecordSet& rs, const std::vector<StockRowKey>& rows, QString* error) {
  DbConnection* db = rs.Connection();
  if (!db) return false;
  const Dialect& dialect = db->dialect();
  // A single row, or a dialect with no multi-row statement (probed for two rows), falls back to
  // one statement per row in the given order.
  if (rows.size() < 2 || dialect.StockRowsLockStatement(2).isEmpty()) {
    for (const StockRowKey& r : rows)
      if (!LockStockRow(rs, r.num, r.name, r.place, error)) return false;
    return true;
  }
  // Groups of at most kRowLocksPerStatement rows with 3 values each; 450 rows go out as 200, 200
  // and 50, and the first refused group stops the loop, leaving later rows unlocked.
  for (size_t first = 0; first < rows.size(); first += kRowLocksPerStatement) {
    const size_t end = std::min(rows.size(), first + kRowLocksPerStatement);
    SqlStatement s(dialect.StockRowsLockStatement(int(end - first)));
    for (size_t i = first; i < end; ++i) s.values << rows[i].num << rows[i].name << rows[i].place;
    const bool ok = rs.OpenStatement(s);
    if (!ok && error) *error = rs.LastError();
    rs.Close();
    if (!ok) return false;
  }
  return true;
}

}  // namespace jxc
