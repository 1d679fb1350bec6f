#include "filelist/dirfile.h"

#include <algorithm>
#include <cstdint>

#include "app/areas_data.h"
#include "app/files.h"
#include "app/globals.h"
#include "tui/screen.h"

namespace filelist {

int OpenDirFile(std::string_view dos_path, DirFile& dir) {
  return dos::Open(dos_path, dir.file);
}

int OpenDirFileForReading(std::string_view dos_path, DirFile& dir) {
  return app::OpenForReading(dos_path, dir.file);
}

int CreateDirFile(std::string_view dos_path, DirFile& dir) {
  return dos::Create(dos_path, dir.file);
}

void CloseDirFile(DirFile& dir) {
  if (dir.file.is_open()) dos::Close(dir.file);
}

int32_t RecordCount(DirFile& dir) {
  return static_cast<int32_t>(dos::Size(dir.file) / static_cast<int64_t>(app::kFileEntrySize));
}

app::FileEntry ReadRecord(DirFile& dir, int32_t index) {
  uint8_t bytes[app::kFileEntrySize] = {};
  dos::Seek(dir.file, static_cast<int64_t>(index) * app::kFileEntrySize);
  if (dos::Read(dir.file, bytes, sizeof bytes) != sizeof bytes) {
    // A record past the end is a read fault, as the BBS's own record files would give.
    dos::FatalDiskError(dos::kReadFault, dir.file.path);
  }
  return app::DecodeFileEntry(bytes);
}

void WriteRecord(DirFile& dir, int32_t index, const app::FileEntry& entry) {
  const auto bytes = app::EncodeFileEntry(entry);
  dos::Seek(dir.file, static_cast<int64_t>(index) * app::kFileEntrySize);
  dos::Write(dir.file, bytes.data(), bytes.size());
}

int32_t WriteWorkingHeader(DirFile& dir) {
  const int32_t count = RecordCount(dir) - 1;
  if (count < 0) return 0;
  // The count is a 16-bit field: a longer list is recorded as 65535, never wrapped round
  // to a small number that would hide most of the list from the BBS.
  app::WorkingRecord.Blocks = static_cast<uint16_t>(std::min<int32_t>(count, UINT16_MAX));
  WriteRecord(dir, 0, app::WorkingRecord);
  return count;
}

void RefreshDirHeader(const app::AreaRecord& area) {
  const std::string path = app::DirFilePath(area);
  DirFile dir;
  if (int error = OpenDirFile(path, dir); error != 0) {
    tui::WriteCentred(13, 11, 1, "Error reading " + path + " - " + std::to_string(error));
    return;
  }
  WriteWorkingHeader(dir);
  CloseDirFile(dir);
}

}  // namespace filelist
