#pragma once
// The embedded file's statistics for SQLite's query planner (sqlite_stat1).
//
// Without them SQLite takes an equality on the storeroom for a selective
// filter and walks the (place, …) index even where one storeroom holds every
// row, which costs a table seek per row instead of one pass over the table.
// This SQLite keeps only sqlite_stat1 (no per-value histograms), so what
// matters is the number of rows per storeroom against the table's size.
#include <QString>

struct sqlite3;

namespace jxc {

// Brings sqlite_stat1 in line with the tables, cheaply enough for every open
// and close of the file:
// - a table with indexes but without statistics, or whose size moved far
//   (more than twice, or under half) from the one they were taken at, is
//   analysed on a bounded sample (PRAGMA analysis_limit);
// - a sample only sees the first entries of an index, all of one storeroom,
//   and guesses the table's size; so each index's figures are then set from
//   the table's size (the largest rowid of a big ledger, which only grows)
//   and, where its leading column has few values (storerooms), from the true
//   number of them, counted by stepping through the index.
// - an index that serves lookups of one row only (the unique stock-row
//   index) is marked "unordered", so that no order is read through it.
// Tables of fewer than 1000 rows are left as they are (every plan is fast).
// Never waits for the write lock: when another client writes, the next open
// or close does it. True when statistics were written.
bool KeepPlannerStatistics(sqlite3* db);

}  // namespace jxc
