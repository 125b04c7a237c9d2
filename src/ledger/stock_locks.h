#pragma once
// The order and the locks under which bookings touch stock rows, shared by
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

// Takes the lock that serialises declarations of the product in the
// storeroom until the transaction ends (nothing to send on the embedded
// engine). With it, two clients declaring the same new product cannot both
// find it missing: the second waits, then finds the first one's row. False
// with `error` set when the server refused the lock.
bool LockNewProduct(RecordSet& rs, const QString& num, const QString& name, const QString& place,
                    QString* error);

// The indexes of `lines` in the order their stock rows are locked: by key,
// the same in every client, so that two bookings of the same rows in opposite
// list order queue up instead of deadlocking. Equal keys keep list order.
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

}  // namespace jxc
