#pragma once
// File locks of the embedded database that belong to the database, not to
// the process.

namespace jxc {

// SQLite locks its files with POSIX record locks, which the kernel drops for
// the whole process as soon as *any* descriptor of the file is closed, e.g.
// by a file dialog that opens the database folder's files to guess their
// types. Another program then finds the database unlocked, removes the -wal
// and -shm files the client still writes into, and the client's later
// commits are lost. From this call on, every lock SQLite takes in this
// process is an open-file-description lock held on one descriptor per file
// that nothing else closes; other programs' POSIX locks still conflict with
// it. Safe to call more than once; must run before the first database opens.
void UseDescriptorOwnedSqliteLocks();

}  // namespace jxc
