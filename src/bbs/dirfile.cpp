#include "bbs/dirfile.h"

#include <algorithm>
#include <cstdint>

#include "bbs/areas_data.h"
#include "bbs/dirfile_internal.h"
#include "bbs/files.h"
#include "bbs/state.h"
#include "dos/bytes.h"

namespace bbs {
namespace {

constexpr size_t kEntryCountOffset = 95;  // Blocks, which is the entry count in the header

}  // namespace

int OpenDirFile(std::string_view dos_path, DirFile& dir) {
  // A list is only ever read whole: what a crash left half done is put back first.
  if (int error = RecoverDirFile(dos_path)) return error;
  return dos::Open(dos_path, dir.file);
}

int OpenDirFileForReading(std::string_view dos_path, DirFile& dir) {
  const int recovery = RecoverDirFile(dos_path);
  // Refused a write (a read-only list or medium): it is shown as it is, marked.
  if (recovery != dos::kOk && recovery != dos::kAccessDenied && recovery != dos::kWriteProtected) {
    return recovery;
  }
  dir.unrecovered = recovery != dos::kOk;
  return OpenForReading(dos_path, dir.file);
}

int CreateDirFile(std::string_view dos_path, DirFile& dir) {
  if (int error = RecoverDirFile(dos_path)) return error;
  return dos::Create(dos_path, dir.file);
}

void CloseDirFile(DirFile& dir) {
  if (dir.file.is_open()) dos::Close(dir.file);
}

ListLock::ListLock(DirFile& dir) : dir_(dir) {
  if (dir_.locks == 0) error_ = dos::LockFile(dir_.file);
  if (error_ == dos::kOk) ++dir_.locks;
}

ListLock::~ListLock() {
  if (error_ == dos::kOk && --dir_.locks == 0) dos::UnlockFile(dir_.file);
}

int32_t RecordCount(DirFile& dir) {
  return static_cast<int32_t>(dos::Size(dir.file) / static_cast<int64_t>(kFileEntrySize));
}

int ReadRecord(DirFile& dir, int32_t index, FileEntry& entry) {
  std::vector<uint8_t> bytes;
  int32_t got = 0;
  if (int error = ReadRecordBytes(dir, index, 1, bytes, &got)) return error;
  if (got != 1) return dos::kReadFault;
  entry = DecodeFileEntry(bytes.data());
  return dos::kOk;
}

int ReadRecordBytes(DirFile& dir, int32_t first, int32_t count, std::vector<uint8_t>& bytes,
                    int32_t* got) {
  bytes.resize(static_cast<size_t>(std::max(count, 0)) * kFileEntrySize);
  size_t read = 0;
  const int64_t at = static_cast<int64_t>(first) * kFileEntrySize;
  const int error =
      first < 0 ? dos::kReadFault : dos::TryReadAt(dir.file, at, bytes.data(), bytes.size(), &read);
  bytes.resize(read - read % kFileEntrySize);
  if (got) *got = static_cast<int32_t>(read / kFileEntrySize);
  return error;
}

void StoreEntryCount(uint8_t* header, int64_t count) {
  // A longer list than the field holds would otherwise hide most of itself from the BBS.
  dos::StoreLe16(header + kEntryCountOffset, Held16(count));
}

int WriteRecord(DirFile& dir, int32_t index, const FileEntry& entry) {
  ListLock lock(dir);
  if (lock.error()) return lock.error();
  const auto bytes = EncodeFileEntry(entry);
  return internal::WriteAt(dir.file, static_cast<int64_t>(index) * kFileEntrySize, bytes.data(),
                           bytes.size());
}

int WriteHeader(DirFile& dir, const FileEntry& header) {
  // The count is taken under the lock: an entry the BBS appended just before is counted.
  ListLock lock(dir);
  if (lock.error()) return lock.error();
  const int32_t count = RecordCount(dir) - 1;
  if (count < 0) return dos::kOk;
  FileEntry counted = header;
  counted.Blocks = Held16(count);
  return WriteRecord(dir, 0, counted);
}

bool HeaderIsStale(DirFile& dir, const FileEntry& header, int* error) {
  const int32_t count = RecordCount(dir) - 1;
  if (count < 0) return false;
  auto bytes = EncodeFileEntry(header);
  StoreEntryCount(bytes.data(), count);
  FileEntry current;
  if (int e = ReadRecord(dir, 0, current)) {
    if (error) *error = e;
    return false;
  }
  return bytes != current.raw;
}

}  // namespace bbs
