// The one table that turns host error numbers into DOS error numbers.
#include <cerrno>

#include "dos/dos.h"
#include "dos/internal.h"

namespace dos {
namespace {

struct ErrnoMapping {
  int err;
  int dos;
};

// DOS numbers without a name in dos.h: 6 invalid handle, 8 out of memory, 16 the current
// directory, 17 not the same device, 25 seek error, 31 general failure, 87 invalid
// parameter.
constexpr ErrnoMapping kErrnoTable[] = {
    {ENOENT, kFileNotFound},
    {ENOTDIR, kPathNotFound},
    {ENAMETOOLONG, kPathNotFound},
    {ELOOP, kPathNotFound},
    {EMFILE, kTooManyOpenFiles},
    {ENFILE, kTooManyOpenFiles},
    {EACCES, kAccessDenied},
    {EPERM, kAccessDenied},
    {EISDIR, kAccessDenied},
    {ENOTEMPTY, kAccessDenied},
    {EBUSY, kAccessDenied},
    {ETXTBSY, kAccessDenied},
    {EEXIST, kFileExists},
    {EBADF, 6},
    {ENOMEM, 8},
    {EXDEV, 17},
    {ESPIPE, 25},
    {EINVAL, 87},
    {EROFS, kWriteProtected},
    {EIO, kWriteFault},
    // A file grown past the host's size limit (SIGXFSZ is ignored, so the write fails):
    // as far as the sysop is concerned the space is used up.
    {EFBIG, kDiskFull},
    {ENOSPC, kDiskFull},
    {EDQUOT, kDiskFull},
};

struct ErrorName {
  int dos;
  const char* text;
};
constexpr ErrorName kErrorNames[] = {
    {kFileNotFound, "file not found"},
    {kPathNotFound, "path not found"},
    {kTooManyOpenFiles, "too many open files"},
    {kAccessDenied, "access denied"},
    {6, "invalid handle"},
    {8, "out of memory"},
    {kInvalidDrive, "invalid drive"},
    {16, "current directory"},
    {17, "not the same device"},
    {kNoMoreFiles, "no more files"},
    {kWriteProtected, "write-protected"},
    {25, "seek error"},
    {kWriteFault, "write fault"},
    {kReadFault, "read fault"},
    {kLockViolation, "the list is in use by another program"},
    {kGeneralFailure, "general failure"},
    {kDiskFull, "disk full"},
    {kFileExists, "file exists"},
    {87, "invalid parameter"},
};

}  // namespace

int ErrorFromErrno(int err) {
  for (const auto& m : kErrnoTable) {
    if (m.err == err) return m.dos;
  }
  return kGeneralFailure;
}

const char* ErrorText(int error) {
  for (const auto& n : kErrorNames) {
    if (n.dos == error) return n.text;
  }
  return "DOS error";
}

namespace internal {

int IoError(int err, bool writing) {
  if (err == EIO) return writing ? kWriteFault : kReadFault;
  return ErrorFromErrno(err);
}

}  // namespace internal
}  // namespace dos
