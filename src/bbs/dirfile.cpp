#include "bbs/dirfile.h"

#include <algorithm>
#include <cstdint>

#include "bbs/areas_data.h"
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
  return OpenForReading(dos_path, dir.file);
}

int CreateDirFile(std::string_view dos_path, DirFile& dir) {
  if (int error = RecoverDirFile(dos_path)) return error;
  return dos::Create(dos_path, dir.file);
}

void CloseDirFile(DirFile& dir) {
  if (dir.file.is_open()) dos::Close(dir.file);
}

int32_t RecordCount(DirFile& dir) {
  return static_cast<int32_t>(dos::Size(dir.file) / static_cast<int64_t>(kFileEntrySize));
}

FileEntry ReadRecord(DirFile& dir, int32_t index) {
  uint8_t bytes[kFileEntrySize] = {};
  dos::Seek(dir.file, static_cast<int64_t>(index) * kFileEntrySize);
  if (dos::Read(dir.file, bytes, sizeof bytes) != sizeof bytes) {
    // A record past the end is a read fault, as the BBS's own record files would give.
    dos::FatalDiskError(dos::kReadFault, dir.file.path);
  }
  return DecodeFileEntry(bytes);
}

int32_t ReadRecordBytes(DirFile& dir, int32_t first, int32_t count, std::vector<uint8_t>& bytes) {
  bytes.resize(static_cast<size_t>(std::max(count, 0)) * kFileEntrySize);
  size_t got = 0;
  const int64_t at = static_cast<int64_t>(first) * kFileEntrySize;
  if (int error = dos::TryReadAt(dir.file, at, bytes.data(), bytes.size(), &got)) {
    dos::FatalDiskError(error, dir.file.path);
  }
  bytes.resize(got - got % kFileEntrySize);
  return static_cast<int32_t>(got / kFileEntrySize);
}

void StoreEntryCount(uint8_t* header, int64_t count) {
  // A longer list than the field holds would otherwise hide most of itself from the BBS.
  dos::StoreLe16(header + kEntryCountOffset, Held16(count));
}

void WriteRecord(DirFile& dir, int32_t index, const FileEntry& entry) {
  const auto bytes = EncodeFileEntry(entry);
  dos::Seek(dir.file, static_cast<int64_t>(index) * kFileEntrySize);
  dos::Write(dir.file, bytes.data(), bytes.size());
}

int32_t WriteHeader(DirFile& dir, const FileEntry& header) {
  const int32_t count = RecordCount(dir) - 1;
  if (count < 0) return 0;
  FileEntry counted = header;
  counted.Blocks = Held16(count);
  WriteRecord(dir, 0, counted);
  return count;
}

bool HeaderIsStale(DirFile& dir, const FileEntry& header) {
  const int32_t count = RecordCount(dir) - 1;
  if (count < 0) return false;
  auto bytes = EncodeFileEntry(header);
  StoreEntryCount(bytes.data(), count);
  return bytes != ReadRecord(dir, 0).raw;
}

int RefreshDirHeader(const AreaRecord& area, const FileEntry& header) {
  DirFile dir;
  if (int error = OpenDirFile(DirFilePath(area), dir); error != dos::kOk) return error;
  WriteHeader(dir, header);
  CloseDirFile(dir);
  return dos::kOk;
}

}  // namespace bbs
