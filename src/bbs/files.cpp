#include "bbs/files.h"

#include <vector>

namespace bbs {
namespace {

// The bytes go in large pieces (inside the kernel where it can), so that a big file copies
// about as fast as `cp` copies it.
constexpr size_t kCopyBlock = size_t{1} << 30;

}  // namespace

int OpenForReading(std::string_view dos_path, dos::File& file) {
  int error = dos::Open(dos_path, file, dos::Access::kReadWrite);
  // Refused with 5 (a read-only file) or 19 (a read-only medium: a CD-ROM, a read-only
  // mount): reading is all the caller wants.
  if (error == dos::kAccessDenied || error == dos::kWriteProtected) {
    error = dos::Open(dos_path, file, dos::Access::kReadOnly);
  }
  return error;
}

bool FileExists(std::string_view dos_path) {
  std::vector<dos::SearchRec> found;
  return dos::FindFiles(dos_path, dos::kAnyFile, found) == dos::kOk && !found.empty();
}

int64_t FileSizeOf(std::string_view dos_path) {
  dos::File file;
  if (OpenForReading(dos_path, file) != dos::kOk) return -1;
  const int64_t size = dos::Size(file);
  dos::Close(file);
  return size;
}

int DeleteUnlessHeld(std::string_view dos_path) {
  dos::File file;
  if (int e = dos::Open(dos_path, file)) {
    // One that cannot be opened for writing is nobody's work in progress either.
    return e == dos::kAccessDenied ? dos::Delete(dos_path) : e;
  }
  int error = dos::LockFile(file, false);
  if (error == dos::kOk) error = dos::Delete(dos_path);
  dos::Close(file);
  return error;
}

std::string CopyScratchPath(std::string_view target) {
  const size_t name = target.find_last_of("\\:") + 1;  // npos + 1 == 0
  return std::string(target.substr(0, name)) + kCopyScratch;
}

int CopyFile(std::string_view source, std::string_view target, bool replace) {
  // The same file under two spellings (case, "..", a trailing dot, a second link) would
  // be emptied by creating the target, so it is refused by identity, not by text.
  if (source == target || dos::SameFile(source, target)) return 1;
  if (!replace && FileExists(target)) return 5;
  dos::File in;
  if (OpenForReading(source, in) != dos::kOk) return 2;
  const std::string scratch = CopyScratchPath(target);
  dos::File out;
  if (dos::CreateHeld(scratch, out) != dos::kOk) {
    dos::Close(in);
    return 3;
  }
  int result = 0;
  for (;;) {
    // A read or write error is reported with the copy's own result rather than stopping.
    size_t copied = 0;
    if (dos::TryCopyData(in, out, kCopyBlock, &copied) != dos::kOk) {
      result = 4;
      break;
    }
    if (copied < kCopyBlock) break;
  }
  // A copy takes its name only once its bytes are on the disk: callers delete the source
  // next.
  if (result == 0 && dos::TryFlush(out) != dos::kOk) result = 4;
  dos::Close(in);
  // The scratch stays held until it has its name or is gone.
  if (result == 0) {
    // Rename never goes over a file, not even one that appeared since the look above.
    const int error = replace ? dos::Replace(scratch, target) : dos::Rename(scratch, target);
    if (error == dos::kAccessDenied || error == dos::kFileExists) {
      result = replace ? 3 : 5;
    } else if (error != dos::kOk) {
      result = 4;
    }
  }
  // Replace flushes the folder itself; a rename's new name is flushed here.
  if (result == 0 && !replace && dos::FlushFolderOf(target) != dos::kOk) result = 4;
  // A partial copy would pass for the file; it goes, and the source stays.
  if (result != 0) dos::Delete(scratch);
  dos::Close(out);
  return result;
}

}  // namespace bbs
