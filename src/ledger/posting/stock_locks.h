#pragma once
// The locks under which bookings touch stock rows, and their order, shared by
// every booking service.
#include <QString>
#include <algorithm>
#include <numeric>
#include <vector>

namespace jxc {

class RecordSet;

// The key of a stock row as the servers compare it: SQL Server's usual
// collations ignore letter case and trailing blanks, so "ABC" and "abc " must
// wait for each other too. Used for the declaration lock and the lock order.
QString StockKey(const QString& num, const QString& name, const QString& place);

// Takes the lock named `key` (Dialect::KeyLockStatement) until the
// transaction ends; nothing to send on the embedded engine. False with
// `error` set when the server refused it or did not grant it.
bool TakeKeyLock(RecordSet& rs, const QString& key, QString* error);
// Takes the lock that serialises declarations of the product in the
// storeroom until the transaction ends (nothing to send on the embedded
// engine). With it, two clients declaring the same new product cannot both
// find it missing: the second waits, then finds the first one's row. False
// with `error` set when the server refused the lock.
bool LockNewProduct(RecordSet& rs, const QString& num, const QString& name, const QString& place, QString* error);
// Locks the product's stock rows in the storeroom until the transaction ends.
bool LockStockRow(RecordSet& rs, const QString& num, const QString& name, const QString& place, QString* error);
struct StockRowKey {
  QString num, name, place;
};
// Locks the stock rows of `rows` in their order, many per statement where
// the engine keeps that order (Dialect::StockRowsLockStatement), else one by one.
bool LockStockRows(RecordSet& rs, const std::vector<StockRowKey>& rows, QString* error);
// Row locks per statement: 3 values each.
inline constexpr size_t kRowLocksPerStatement = 200;

// The indexes of `lines` ordered by key, the same order in every client.
template <typename Line>
std::vector<size_t> LockOrder(const std::vector<Line>& lines) {
  std::vector<QString> keys;
  keys.reserve(lines.size());
  for (const Line& l : lines) keys.push_back(StockKey(l.num, l.name, l.place));
  std::vector<size_t> order(lines.size());
  std::iota(order.begin(), order.end(), size_t(0));
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
  return order;
}

// Takes every lock a booking of `lines` needs before it writes anything, in
// key order: two bookings of the same rows in opposite list order then queue
// up instead of deadlocking, and the booking itself still writes its lines in
// list order. `declares(line)` tells a new product (declaration lock) from a
// product in stock (row lock). Nothing is sent on the embedded engine, whose
// write lock is taken at BEGIN. Returns the index of the line whose lock the
// server refused (error set), or -1.
// With `grouped` (a posting of many rows), consecutive row locks in that
// order go out together (LockStockRows); a refused group is told by its first line.
template <typename Line, typename Declares>
int LockInKeyOrder(RecordSet& rs, const std::vector<Line>& lines, Declares declares, QString* error,
                   bool grouped = false) {
  std::vector<StockRowKey> run;
  std::vector<size_t> runLines;
  const auto flush = [&] {
    const bool ok = run.empty() || LockStockRows(rs, run, error);
    const int refused = ok ? -1 : int(runLines.front());
    run.clear();
    runLines.clear();
    return refused;
  };
  for (const size_t i : LockOrder(lines)) {
    const Line& l = lines[i];
    if (!declares(l)) {
      run.push_back({l.num, l.name, l.place});
      runLines.push_back(i);
      if (grouped) continue;
    }
    if (const int refused = flush(); refused >= 0) return refused;
    if (declares(l) && !LockNewProduct(rs, l.num, l.name, l.place, error)) return int(i);
  }
  return flush();
}

}  // namespace jxc
