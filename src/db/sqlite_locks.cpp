#include "db/sqlite_locks.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <map>
#include <mutex>
#include <utility>

namespace jxc {
namespace {

using FcntlFn = int (*)(int, int, ...);
FcntlFn g_systemFcntl = nullptr;

// One descriptor per file (device, inode) that owns every lock of this
// process on that file. It stays open, so the inode cannot be reused while
// it is in the table.
std::mutex g_mutex;
std::map<std::pair<dev_t, ino_t>, int> g_owners;

int OwnerFor(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return -1;
  std::lock_guard lock(g_mutex);
  const auto key = std::make_pair(st.st_dev, st.st_ino);
  if (auto it = g_owners.find(key); it != g_owners.end()) return it->second;
  // A duplicate shares the open file description; SQLite may close its own
  // descriptor whenever it likes without touching the locks.
  const int owner = g_systemFcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (owner < 0) return -1;
  g_owners.emplace(key, owner);
  return owner;
}

int OfdCommand(int op) {
  switch (op) {
    case F_SETLK:
      return F_OFD_SETLK;
    case F_SETLKW:
      return F_OFD_SETLKW;
    case F_GETLK:
      return F_OFD_GETLK;
    default:
      return 0;
  }
}

int DescriptorOwnedFcntl(int fd, int op, ...) {
  va_list ap;
  va_start(ap, op);
  const int ofd = OfdCommand(op);
  if (ofd == 0) {
    // F_GETFD / F_GETFL take no argument; everything else SQLite uses takes an int.
    const int arg = (op == F_GETFD || op == F_GETFL) ? 0 : va_arg(ap, int);
    va_end(ap);
    return g_systemFcntl(fd, op, arg);
  }
  auto* lock = va_arg(ap, struct flock*);
  va_end(ap);
  const int owner = OwnerFor(fd);
  if (owner >= 0) {
    struct flock l = *lock;
    l.l_pid = 0;  // required for open-file-description locks
    const int rc = g_systemFcntl(owner, ofd, &l);
    if (rc == 0 || errno != EINVAL) {
      if (rc == 0 && op == F_GETLK) *lock = l;
      return rc;
    }
  }
  // No descriptor-owned locks here (an old kernel): the classic ones.
  return g_systemFcntl(fd, op, lock);
}

}  // namespace

void UseDescriptorOwnedSqliteLocks() {
  static std::once_flag once;
  std::call_once(once, [] {
    sqlite3_vfs* vfs = sqlite3_vfs_find("unix");
    if (!vfs || vfs->iVersion < 3 || !vfs->xGetSystemCall || !vfs->xSetSystemCall) return;
    g_systemFcntl = reinterpret_cast<FcntlFn>(vfs->xGetSystemCall(vfs, "fcntl"));
    if (!g_systemFcntl) return;
    // The system-call table is shared by every unix VFS of the library.
    vfs->xSetSystemCall(vfs, "fcntl", reinterpret_cast<sqlite3_syscall_ptr>(&DescriptorOwnedFcntl));
  });
}

}  // namespace jxc
