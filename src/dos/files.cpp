// Files: shared opens with DOS error numbers, reads and writes that stop the program on a
// disk error (or report it, for callers that handle it), flushes that reach the disk, and
// the name-level services (delete, rename, replace, attributes, times).
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <vector>

#include "dos/dos.h"
#include "dos/internal.h"

namespace dos {
namespace internal {

// A folder is 10h and a file 20h; either is also read-only (01h) when its owner may not
// write it, whoever runs the program.
uint8_t AttributesOf(const struct stat& st) {
  const uint8_t read_only = (st.st_mode & S_IWUSR) ? 0 : kReadOnly;
  return (S_ISDIR(st.st_mode) ? kDirectory : kArchive) | read_only;
}

}  // namespace internal

using namespace internal;

namespace {

constexpr int kNotSameDevice = 17;

// Resolves a path that must name something existing, and stats it.
int Existing(std::string_view dos_path, Resolved& r, struct stat& st) {
  if (int e = Resolve(dos_path, r)) return e;
  if (!r.exists) return kFileNotFound;
  if (::stat(r.host.c_str(), &st) != 0) return ErrorFromErrno(errno);
  return kOk;
}

// The write loop that Write and TryWrite share: 0 or the DOS error that stopped it.
int WriteAll(File& file, const void* buffer, size_t n, size_t* written) {
  const char* p = static_cast<const char*>(buffer);
  size_t done = 0;
  int error = kOk;
  if (int e = FaultPoint(FaultOp::kWrite, file.fd, buffer, n)) {
    if (written) *written = 0;
    return e;
  }
  while (done < n) {
    ssize_t r = ::write(file.fd, p + done, n - done);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      // A handle opened for reading only refuses writes as DOS did, with access denied.
      bool read_only = errno == EBADF && ::fcntl(file.fd, F_GETFL) >= 0;
      error = read_only ? kAccessDenied : IoError(errno, true);
      break;
    }
    // A write that takes nothing more means the medium is full.
    if (r == 0) {
      error = kDiskFull;
      break;
    }
    done += static_cast<size_t>(r);
  }
  if (written) *written = done;
  return error;
}

// Across file systems on older kernels, or where a file system has no copy of its own,
// copy_file_range refuses; the bytes then go through a buffer.
bool NoKernelCopy(int err) {
  return err == EXDEV || err == ENOSYS || err == EOPNOTSUPP || err == EINVAL;
}

int OpenHost(const std::string& host, int flags, File& file, std::string_view dos_path) {
  int fd = ::open(host.c_str(), flags | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return ErrorFromErrno(errno);
  file.fd = fd;
  file.path = FullPath(dos_path);
  return kOk;
}

// The read loop that Read, TryRead and TryReadAt share (offset < 0: at the file position).
int ReadAll(File& file, int64_t offset, void* buffer, size_t n, size_t* got) {
  char* p = static_cast<char*>(buffer);
  size_t done = 0;
  int error = kOk;
  while (done < n) {
    ssize_t r = offset < 0 ? ::read(file.fd, p + done, n - done)
                           : ::pread(file.fd, p + done, n - done,
                                     static_cast<off_t>(offset + static_cast<int64_t>(done)));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      error = IoError(errno, false);
      break;
    }
    if (r == 0) break;
    done += static_cast<size_t>(r);
  }
  if (got) *got = done;
  return error;
}

int CopyThroughBuffer(File& from, File& to, size_t n, size_t* done) {
  std::vector<char> buffer(std::min<size_t>(n, size_t{1} << 20));
  while (*done < n) {
    size_t got = 0;
    if (int e = ReadAll(from, -1, buffer.data(), std::min(buffer.size(), n - *done), &got)) {
      return e;
    }
    if (got == 0) break;
    size_t written = 0;
    const int e = WriteAll(to, buffer.data(), got, &written);
    *done += written;
    if (e != kOk) return e;
  }
  return kOk;
}

// Renames a host name; onto a name that was missing, never replacing a file that appeared
// meanwhile (another program's, or a name DOS cannot see).
int RenameHost(const std::string& from, const std::string& to, bool onto_existing) {
  int result = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(),
                           onto_existing ? 0 : RENAME_NOREPLACE);
  if (result != 0 && (errno == EINVAL || errno == ENOSYS) && !onto_existing) {
    struct stat probe;
    if (::lstat(to.c_str(), &probe) == 0) return kAccessDenied;
    result = ::rename(from.c_str(), to.c_str());
  }
  if (result != 0) return errno == EEXIST ? kAccessDenied : ErrorFromErrno(errno);
  return kOk;
}

// fsync of a host folder; file systems that cannot sync folders have nothing to push.
int SyncHostFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? kPathNotFound : ErrorFromErrno(errno);
  int error = kOk;
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) error = IoError(errno, true);
  ::close(fd);
  return error;
}

int FlushHostFolder(const std::string& folder) {
  if (int e = FaultPoint(FaultOp::kFlush)) return e;
  return SyncHostFolder(folder);
}

}  // namespace

int Open(std::string_view dos_path, File& file, Access access) {
  file = File{};
  Resolved r;
  struct stat st;
  if (int e = Existing(dos_path, r, st)) return e;
  // Folders and devices are not files to open; a file without its owner-write bit is
  // read-only for DOS whoever runs the program.
  if (!S_ISREG(st.st_mode)) return kAccessDenied;
  if (access == Access::kReadWrite && (AttributesOf(st) & kReadOnly)) return kAccessDenied;
  return OpenHost(r.host, access == Access::kReadOnly ? O_RDONLY : O_RDWR, file, dos_path);
}

namespace {

// Create and CreateHeld: `held` locks the file before emptying it.
int CreateFile(std::string_view dos_path, File& file, bool held) {
  file = File{};
  Resolved r;
  if (int e = Resolve(dos_path, r)) return e;
  if (r.dos.parts.empty()) return kAccessDenied;
  if (r.exists) {
    // A dangling symbolic link is not followed to create its target wherever it points.
    struct stat st;
    if (::stat(r.host.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        (AttributesOf(st) & kReadOnly)) {
      return kAccessDenied;
    }
  } else if (!IsValid83(r.dos.parts.back())) {
    // A name DOS could not spell would be invisible once made.
    return kPathNotFound;
  }
  if (int e = FaultPoint(FaultOp::kCreate)) return e;
  const int error = OpenHost(r.host, O_RDWR | O_CREAT | (held ? 0 : O_TRUNC), file, dos_path);
  NoteChange(r.parent, r.host);
  if (error != kOk || !held) return error;
  if (int e = LockFile(file, false)) {
    Close(file);
    return e;
  }
  if (::ftruncate(file.fd, 0) != 0) {
    const int e = IoError(errno, true);
    Close(file);
    return e;
  }
  return kOk;
}

}  // namespace

int Create(std::string_view dos_path, File& file) {
  return CreateFile(dos_path, file, false);
}

int CreateHeld(std::string_view dos_path, File& file) {
  return CreateFile(dos_path, file, true);
}

namespace {

// Takes a descriptor opened for reading as the file, when it is a regular file.
int AdoptForReading(int fd, const std::string& host_path, File& file, int64_t* size) {
  if (fd < 0) return ErrorFromErrno(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    // A folder, a FIFO or a device is no file to read.
    const int err = S_ISDIR(st.st_mode) ? EISDIR : S_ISREG(st.st_mode) ? errno : ENODEV;
    ::close(fd);
    errno = err;
    return ErrorFromErrno(err);
  }
  file.fd = fd;
  file.path = host_path;
  if (size) *size = st.st_size;
  return kOk;
}

// Not blocking: a FIFO would otherwise wait in open for a writer that never comes.
constexpr int kReadingFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

}  // namespace

int OpenHostFile(const std::string& host_path, File& file, int64_t* size) {
  file = File{};
  return AdoptForReading(::open(host_path.c_str(), kReadingFlags), host_path, file, size);
}

int OpenFolder(std::string_view dos_path, FolderHandle& folder) {
  CloseFolder(folder);
  Resolved r;
  if (int e = Resolve(dos_path, r)) return e;
  if (!r.exists) return kPathNotFound;
  const int fd = ::open(r.host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno == ENOTDIR ? kPathNotFound : ErrorFromErrno(errno);
  folder.fd = fd;
  folder.host = r.host;
  return kOk;
}

void CloseFolder(FolderHandle& folder) {
  if (folder.fd >= 0) ::close(folder.fd);
  folder = FolderHandle{};
}

int OpenInFolder(const FolderHandle& folder, std::string_view name, File& file, int64_t* size) {
  file = File{};
  if (!folder.is_open()) return kPathNotFound;
  if (!IsValid83(name)) return kFileNotFound;
  // Nothing opens a name that is on its way out.
  WaitForBackgroundDeletes();
  // A name as a search gives it is upper case; where the host spells it so, that spelling
  // is the one a lookup prefers, and it opens without asking the folder cache.
  std::string spelling = Upper(name);
  int fd = ::openat(folder.fd, spelling.c_str(), kReadingFlags);
  if (fd < 0 && errno == ENOENT) {
    if (LookupName(folder.host, name, &spelling) != Lookup::kFound) return kFileNotFound;
    fd = ::openat(folder.fd, spelling.c_str(), kReadingFlags);
  }
  return AdoptForReading(fd, Join(folder.host, spelling), file, size);
}

size_t Read(File& file, void* buffer, size_t n) {
  size_t done = 0;
  if (int e = ReadAll(file, -1, buffer, n, &done)) FatalDiskError(e, file.path);
  return done;
}

int TryRead(File& file, void* buffer, size_t n, size_t* got) {
  return ReadAll(file, -1, buffer, n, got);
}

int TryReadAt(File& file, int64_t offset, void* buffer, size_t n, size_t* got) {
  if (offset < 0) {
    if (got) *got = 0;
    return ErrorFromErrno(EINVAL);
  }
  return ReadAll(file, offset, buffer, n, got);
}

void Write(File& file, const void* buffer, size_t n) {
  if (int e = WriteAll(file, buffer, n, nullptr)) FatalDiskError(e, file.path);
}

int TryWrite(File& file, const void* buffer, size_t n, size_t* written) {
  return WriteAll(file, buffer, n, written);
}

int TryCopyData(File& from, File& to, size_t n, size_t* copied) {
  size_t done = 0;
  int error = FaultPoint(FaultOp::kWrite);
  while (error == kOk && done < n) {
    const ssize_t r = ::copy_file_range(from.fd, nullptr, to.fd, nullptr, n - done, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 && done == 0 && NoKernelCopy(errno)) {
      error = CopyThroughBuffer(from, to, n, &done);
    } else if (r < 0) {
      error = IoError(errno, true);
    } else if (r == 0) {
      break;
    } else {
      done += static_cast<size_t>(r);
    }
  }
  if (copied) *copied = done;
  return error;
}

void Seek(File& file, int64_t position) {
  if (int e = TrySeek(file, position)) FatalDiskError(e, file.path);
}

int TrySeek(File& file, int64_t position) {
  return ::lseek(file.fd, position, SEEK_SET) < 0 ? ErrorFromErrno(errno) : kOk;
}

int64_t Tell(File& file) {
  off_t at = ::lseek(file.fd, 0, SEEK_CUR);
  if (at < 0) FatalDiskError(ErrorFromErrno(errno), file.path);
  return at;
}

int64_t Size(File& file) {
  struct stat st;
  if (::fstat(file.fd, &st) != 0) FatalDiskError(ErrorFromErrno(errno), file.path);
  return st.st_size;
}

void Truncate(File& file) {
  const int64_t at = Tell(file);
  if (int e = FaultPoint(FaultOp::kTruncate)) FatalDiskError(e, file.path);
  if (::ftruncate(file.fd, at) != 0) FatalDiskError(IoError(errno, true), file.path);
}

int TryTruncate(File& file, int64_t length) {
  if (int e = FaultPoint(FaultOp::kTruncate)) return e;
  return ::ftruncate(file.fd, length) != 0 ? IoError(errno, true) : kOk;
}

void Flush(File& file) {
  if (int e = TryFlush(file)) FatalDiskError(e, file.path);
}

namespace {
// Files that cannot be synced (pipes, some special files) have nothing to push.
int SyncFile(const File& file, int (*sync)(int)) {
  if (sync(file.fd) != 0 && errno != EINVAL && errno != EROFS) return IoError(errno, true);
  return kOk;
}

int SyncReporting(File& file, int (*sync)(int)) {
  if (int e = FaultPoint(FaultOp::kFlush)) return e;
  return SyncFile(file, sync);
}
}  // namespace

int TryFlush(File& file) {
  return SyncReporting(file, ::fsync);
}

int TryFlushData(File& file) {
  return SyncReporting(file, ::fdatasync);
}

void StartFlush(File& file) {
  ::sync_file_range(file.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

int CopyPermissions(const File& model, File& file) {
  struct stat st;
  if (::fstat(model.fd, &st) != 0) return ErrorFromErrno(errno);
  // The owner and group follow where the host allows it (a sysop running as root keeps
  // the BBS's user as the owner); the permission bits always.
  if (::fchown(file.fd, st.st_uid, st.st_gid) != 0) {
    [[maybe_unused]] int ignored = ::fchown(file.fd, static_cast<uid_t>(-1), st.st_gid);
  }
  if (::fchmod(file.fd, st.st_mode & 07777) != 0) return ErrorFromErrno(errno);
  return kOk;
}

int FlushFolderOf(std::string_view dos_path) {
  Resolved r;
  if (int e = Resolve(dos_path, r)) return e;
  return FlushHostFolder(r.dos.parts.empty() ? r.host : r.parent);
}

int TryFlushWithFolder(File& file, std::string_view dos_path) {
  // The injection points come first, on this thread and in the order of TryFlush then
  // FlushFolderOf, so that a fault plan counts them as it counts the two calls.
  if (int e = FaultPoint(FaultOp::kFlush)) return e;
  Resolved r;
  if (int e = Resolve(dos_path, r)) return e;
  if (int e = FaultPoint(FaultOp::kFlush)) return e;
  // Neither flush needs the other first: a name whose bytes did not reach the disk, or
  // bytes without their name, are both a file that was never made. Each costs the disk a
  // cache flush of its own, so they wait together.
  const std::string folder = r.dos.parts.empty() ? r.host : r.parent;
  int folder_error = kOk;
  std::jthread folder_flush([&] { folder_error = SyncHostFolder(folder); });
  const int error = SyncFile(file, ::fsync);
  folder_flush.join();
  return error != kOk ? error : folder_error;
}

void Close(File& file) {
  if (!file.is_open()) return;
  int fd = file.fd;
  file.fd = -1;
  // A delayed write error (network file systems) shows up only here; EINTR still closes.
  if (::close(fd) != 0 && errno != EINTR) FatalDiskError(IoError(errno, true), file.path);
}

namespace {

// The file that may be deleted, resolved, once the deletion's injection point is passed.
int Deletable(std::string_view dos_path, Resolved& r) {
  struct stat st;
  if (int e = Existing(dos_path, r, st)) return e;
  // As on DOS, neither a folder nor a read-only file is deleted.
  if (S_ISDIR(st.st_mode) || (AttributesOf(st) & kReadOnly)) return kAccessDenied;
  return FaultPoint(FaultOp::kDelete);
}

struct BackgroundDelete {
  std::string folder, host;
  std::jthread worker;  // joined at the end of the program at the latest
};
BackgroundDelete& PendingDelete() {
  static BackgroundDelete pending;
  return pending;
}

}  // namespace

void WaitForBackgroundDeletes() {
  BackgroundDelete& pending = PendingDelete();
  if (!pending.worker.joinable()) return;
  pending.worker.join();
  NoteChange(pending.folder, pending.host);
}

int Delete(std::string_view dos_path) {
  Resolved r;
  if (int e = Deletable(dos_path, r)) return e;
  const int error = ::unlink(r.host.c_str()) != 0 ? ErrorFromErrno(errno) : kOk;
  NoteChange(r.parent, r.host);
  return error;
}

int DeleteInBackground(std::string_view dos_path) {
  Resolved r;
  // Resolving settles the deletion before this one.
  if (int e = Deletable(dos_path, r)) return e;
  BackgroundDelete& pending = PendingDelete();
  pending.folder = r.parent;
  pending.host = r.host;
  pending.worker = std::jthread([host = r.host] { ::unlink(host.c_str()); });
  return kOk;
}

int Rename(std::string_view from, std::string_view to) {
  Resolved source, target;
  struct stat st;
  if (int e = Existing(from, source, st)) return e;
  if (source.dos.parts.empty()) return kAccessDenied;
  if (int e = Resolve(to, target)) return e;
  if (target.dos.drive != source.dos.drive) return kNotSameDevice;
  if (target.dos.parts.empty()) return kAccessDenied;
  std::string new_host = Join(target.parent, target.dos.parts.back());
  if (target.exists) {
    // Only a change of case in the name of the file itself is allowed onto an existing name.
    struct stat other;
    if (::stat(target.host.c_str(), &other) != 0 || other.st_dev != st.st_dev ||
        other.st_ino != st.st_ino) {
      return kAccessDenied;
    }
    if (target.dos.parts.back() == source.dos.parts.back()) return kOk;
  } else if (!IsValid83(target.dos.parts.back())) {
    return kPathNotFound;
  }
  if (int e = FaultPoint(FaultOp::kRename)) return e;
  const int error = RenameHost(source.host, new_host, target.exists);
  NoteChange(source.parent, source.host);
  NoteChange(target.parent, new_host);
  return error;
}

int Replace(std::string_view from, std::string_view to) {
  Resolved source, target;
  struct stat st;
  if (int e = Existing(from, source, st)) return e;
  if (source.dos.parts.empty() || !S_ISREG(st.st_mode)) return kAccessDenied;
  if (int e = Resolve(to, target)) return e;
  if (target.dos.drive != source.dos.drive) return kNotSameDevice;
  if (target.dos.parts.empty()) return kAccessDenied;
  std::string new_host;
  if (target.exists) {
    struct stat old;
    if (::stat(target.host.c_str(), &old) != 0) return ErrorFromErrno(errno);
    if (old.st_dev == st.st_dev && old.st_ino == st.st_ino) return Rename(from, to);
    // Replacing removes the old file, which DOS never allows for a read-only one.
    if (!S_ISREG(old.st_mode) || (AttributesOf(old) & kReadOnly)) return kAccessDenied;
    new_host = target.host;
  } else if (!IsValid83(target.dos.parts.back())) {
    return kPathNotFound;
  } else {
    new_host = Join(target.parent, target.dos.parts.back());
  }
  if (int e = FaultPoint(FaultOp::kRename)) return e;
  const bool renamed = ::rename(source.host.c_str(), new_host.c_str()) == 0;
  const int rename_error = renamed ? kOk : ErrorFromErrno(errno);
  NoteChange(source.parent, source.host);
  NoteChange(target.parent, new_host);
  if (!renamed) return rename_error;
  int error = FlushHostFolder(target.parent);
  if (error == kOk && source.parent != target.parent) error = FlushHostFolder(source.parent);
  return error;
}

int GetAttributes(std::string_view dos_path, uint8_t* attributes) {
  Resolved r;
  struct stat st;
  if (int e = Existing(dos_path, r, st)) return e;
  if (attributes) *attributes = AttributesOf(st);
  return kOk;
}

int SetAttributes(std::string_view dos_path, uint8_t attributes) {
  Resolved r;
  struct stat st;
  if (int e = Existing(dos_path, r, st)) return e;
  if (attributes & (kDirectory | kVolumeLabel)) return kAccessDenied;
  // DOS gave folders no read-only meaning, and hidden, system and archive have no host
  // counterpart: only a file's read-only bit changes anything.
  if (S_ISDIR(st.st_mode)) return kOk;
  mode_t mode = st.st_mode & 07777;
  mode_t wanted = (attributes & kReadOnly) ? (mode & ~S_IWUSR) : (mode | S_IWUSR);
  if (wanted != mode && ::chmod(r.host.c_str(), wanted) != 0) return ErrorFromErrno(errno);
  return kOk;
}

bool SameFile(std::string_view a, std::string_view b) {
  Resolved ra, rb;
  struct stat sa, sb;
  if (Existing(a, ra, sa) != kOk || Existing(b, rb, sb) != kOk) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int GetFileTime(std::string_view dos_path, uint32_t* packed) {
  Resolved r;
  struct stat st;
  if (int e = Existing(dos_path, r, st)) return e;
  if (packed) *packed = PackFileTime(st.st_mtim);
  return kOk;
}

}  // namespace dos
