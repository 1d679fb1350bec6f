#include "bbs/list_image.h"

#include <algorithm>

#include "bbs/areas_data.h"
#include "bbs/files.h"
#include "dos/dos.h"

namespace bbs {

bool MeansNoFile(int dos_error) {
  return dos_error == dos::kFileNotFound || dos_error == dos::kPathNotFound ||
         dos_error == dos::kInvalidDrive;
}

bool IsBlankAreaRecord(const AreaRecord& area) {
  auto blank = [](const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; };
  return blank(area.AreaName) && blank(area.DirFileName) && blank(area.DownloadPath);
}

int CountEntries(const AreaRecord& area, int64_t& entries, bool* unrecovered) {
  // Opened as for browsing, so that what a crash left half done is put right first.
  DirFile dir;
  if (int error = OpenDirFileForReading(DirFilePath(area), dir); error != dos::kOk) return error;
  entries = EntriesOf(RecordCount(dir));
  if (unrecovered) *unrecovered = dir.unrecovered;
  CloseDirFile(dir);
  return dos::kOk;
}

int OpenDirForRun(const AreaRecord& area, bool dry_run, DirFile& dir) {
  const std::string path = DirFilePath(area);
  return dry_run ? OpenDirFileForReading(path, dir) : OpenDirFile(path, dir);
}

std::vector<uint8_t> ReadDirImage(DirFile& dir, int* error) {
  std::vector<uint8_t> image;
  *error = ReadRecordBytes(dir, 0, RecordCount(dir), image, nullptr);
  return image;
}

int ForEachDirPiece(DirFile& dir, int32_t first,
                    const std::function<void(int32_t first, const uint8_t* bytes, int32_t count)>& each) {
  // Large reads keep a walk over thousands of lists near the speed of the disk.
  constexpr int32_t kPiece = 4096;
  const int32_t records = RecordCount(dir);
  std::vector<uint8_t> piece;
  for (int32_t at = std::max(first, 0); at < records; at += kPiece) {
    int32_t got = 0;
    if (int e = ReadRecordBytes(dir, at, std::min(kPiece, records - at), piece, &got)) return e;
    if (got > 0) each(at, piece.data(), got);
    if (got < std::min(kPiece, records - at)) break;  // the list was cut meanwhile
  }
  return dos::kOk;
}

int ForEachDirRecord(DirFile& dir, int32_t first,
                     const std::function<void(int32_t record, const uint8_t* bytes)>& each) {
  return ForEachDirPiece(dir, first, [&each](int32_t at, const uint8_t* bytes, int32_t count) {
    for (int32_t k = 0; k < count; ++k) each(at + k, bytes + static_cast<size_t>(k) * kFileEntrySize);
  });
}

int WalkAreas(const std::function<void(const AreaVisit& visit)>& each) {
  dos::File file;
  if (int error = OpenForReading(FboardsPath(), file);
      error != dos::kOk) {
    return error;
  }
  // Whole records only: the BBS may be appending an area while the file is read, and a
  // record not yet complete is left for the next pass.
  uint8_t bytes[kAreaRecordSize];
  int number = 0;
  int error = dos::kOk;
  for (int32_t record = 0;; ++record) {
    size_t got = 0;
    const int64_t at = int64_t{record} * int64_t{kAreaRecordSize};
    if ((error = dos::TryReadAt(file, at, bytes, sizeof bytes, &got)) != dos::kOk) break;
    if (got != sizeof bytes) break;
    const AreaRecord area = DecodeAreaRecord(bytes);
    if (IsBlankAreaRecord(area)) continue;
    each(AreaVisit{record, area.AreaName.empty() ? -1 : number, area});
    if (!area.AreaName.empty()) ++number;
  }
  dos::Close(file);
  return error;
}

}  // namespace bbs
