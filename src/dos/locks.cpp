// Whole-file write locks for the lists MORVEL changes while the BBS runs.
#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include "dos/dos.h"

namespace dos {
namespace {

std::atomic<int> lock_wait_ms{5000};

int SetOfdLock(File& file, short type) {
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // to the end, however far the file grows
  return ::fcntl(file.fd, F_OFD_SETLK, &lock);
}

}  // namespace

int LockFile(File& file, bool wait) {
  // F_OFD_SETLKW would wait without bound; a short poll keeps the wait bounded and lets a
  // lock held for a record's write (milliseconds) through at once.
  const auto give_up = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(lock_wait_ms.load(std::memory_order_relaxed));
  auto pause = std::chrono::microseconds(200);
  for (;;) {
    if (SetOfdLock(file, F_WRLCK) == 0) return kOk;
    if (errno != EAGAIN && errno != EACCES && errno != EINTR) {
      // A file system without locks (some network mounts) cannot be locked by the BBS
      // either: nothing to wait for.
      if (errno == ENOLCK || errno == EOPNOTSUPP) return kOk;
      // A handle opened for reading only may not write, as DOS said: access denied.
      if (errno == EBADF && ::fcntl(file.fd, F_GETFL) >= 0) return kAccessDenied;
      return ErrorFromErrno(errno);
    }
    if (!wait || std::chrono::steady_clock::now() >= give_up) return kLockViolation;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::microseconds(20000));
  }
}

void UnlockFile(File& file) {
  if (file.is_open()) SetOfdLock(file, F_UNLCK);
}

void SetLockWait(int milliseconds) {
  lock_wait_ms.store(milliseconds, std::memory_order_relaxed);
}

}  // namespace dos
