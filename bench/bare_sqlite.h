#pragma once
// The bare side of the database benchmarks: a SQLite connection opened the
// way the client's own is, so that B pays for nothing A does not.
#include <sqlite3.h>

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <map>

namespace bench {

// Opens `file` with the flags Qt's QSQLITE driver uses (read-write, private
// cache), and without SQLite's per-connection mutex exactly when the client's
// connection `like` has none: QSQLITE opens with SQLITE_OPEN_NOMUTEX, so a
// bare connection opened with sqlite3_open() would take a mutex on every call
// that the client never takes. Null on failure (reported on stderr).
inline sqlite3* OpenLikeClient(const QString& file, sqlite3* like) {
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_PRIVATECACHE;
  flags |= like && sqlite3_db_mutex(like) == nullptr ? SQLITE_OPEN_NOMUTEX : SQLITE_OPEN_FULLMUTEX;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.toUtf8().constData(), &db, flags, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "open %s: %s\n", qPrintable(file), db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close(db);
    return nullptr;
  }
  if ((sqlite3_db_mutex(db) == nullptr) != (sqlite3_db_mutex(like) == nullptr)) {
    std::fprintf(stderr, "the bare connection's locking differs from the client's\n");
    sqlite3_close(db);
    return nullptr;
  }
  return db;
}

// Prepared statements kept by text, as the client's connection keeps its
// own: B parses each distinct statement once too. Destroyed before the
// connection it prepared on is closed.
class KeptStatements {
 public:
  explicit KeptStatements(sqlite3* db) : db_(db) {}
  ~KeptStatements() {
    for (auto& kept : kept_) sqlite3_finalize(kept.second);
  }
  KeptStatements(const KeptStatements&) = delete;
  KeptStatements& operator=(const KeptStatements&) = delete;
  // The statement of `text`, reset and without bindings; null when it does
  // not prepare (reported on stderr).
  sqlite3_stmt* Get(const QByteArray& text) {
    if (const auto it = kept_.find(text); it != kept_.end()) {
      sqlite3_reset(it->second);
      sqlite3_clear_bindings(it->second);
      return it->second;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "%s: %s\n", text.constData(), sqlite3_errmsg(db_));
      sqlite3_finalize(st);
      return nullptr;
    }
    kept_.emplace(text, st);
    return st;
  }

 private:
  sqlite3* db_;
  std::map<QByteArray, sqlite3_stmt*> kept_;
};

}  // namespace bench
