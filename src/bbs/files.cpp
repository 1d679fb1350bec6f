#include "bbs/files.h"

#include <vector>

namespace bbs {
namespace {

constexpr size_t kCopyBlock = 2048;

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

int CopyFile(std::string_view source, std::string_view target) {
  // The same file under two spellings (case, "..", a trailing dot, a second link) would
  // be emptied by creating the target, so it is refused by identity, not by text.
  if (source == target || dos::SameFile(source, target)) return 1;
  dos::File in;
  if (OpenForReading(source, in) != dos::kOk) return 2;
  dos::File out;
  if (dos::Create(target, out) != dos::kOk) {
    dos::Close(in);
    return 3;
  }
  int result = 0;
  char buffer[kCopyBlock];
  for (;;) {
    // A read error is reported with the copy's own result rather than stopping.
    size_t got = 0;
    if (dos::TryRead(in, buffer, sizeof buffer, &got) != dos::kOk) {
      result = 4;
      break;
    }
    if (got == 0) break;
    size_t written = 0;
    if (dos::TryWrite(out, buffer, got, &written) != dos::kOk || written < got) {
      result = 4;
      break;
    }
  }
  // A copy is only reported done once it is on the disk: callers delete the source next.
  if (result == 0) dos::Flush(out);
  dos::Close(in);
  dos::Close(out);
  return result;
}

}  // namespace bbs
