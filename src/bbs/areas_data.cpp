/*
 * Reads FBOARDS.DAT in fixed-size records and works out each area's .DIR path. Each function opens
 * and closes the file on its own, so no call order is needed between them.
 */
#include "bbs/areas_data.h"

#include "bbs/files.h"
#include "bbs/helpers.h"
#include "bbs/list_image.h"
#include "bbs/state.h"

namespace bbs {

std::string FboardsPath() {
  return Facts().FboardsDirectory + "FBOARDS.DAT";
}

int ForEachArea(const std::function<void(int32_t record, const AreaRecord& area)>& each) {
  return WalkAreas([&each](const AreaVisit& visit) {
    // Only visits with a number, which are the area list's rows, reach `each`.
    if (visit.number >= 0) each(visit.record, visit.area);
  });
}

int32_t AreaRecordCount(int* error) {
  dos::File file;
  if (int e = OpenForReading(FboardsPath(), file); e != dos::kOk) {
    if (error) *error = e;
    return -1;
  }
  const int64_t size = dos::Size(file);
  dos::Close(file);
  // Integer division drops a trailing partial record: a file two and a half records long gives 2.
  return static_cast<int32_t>(size / static_cast<int64_t>(kAreaRecordSize));
}

bool ReadAreaRecord(int32_t record, AreaRecord& area, int* error) {
  dos::File file;
  if (int e = OpenForReading(FboardsPath(), file); e != dos::kOk) {
    if (error) *error = e;
    return false;
  }
  const int64_t at = static_cast<int64_t>(record) * static_cast<int64_t>(kAreaRecordSize);
  uint8_t bytes[kAreaRecordSize];
  size_t got = 0;
  // A negative record fails without reading, and a short read (a record past the end) also becomes
  // a read fault at the next check.
  int e = record < 0 ? dos::kReadFault : dos::TryReadAt(file, at, bytes, sizeof bytes, &got);
  dos::Close(file);
  if (e == dos::kOk && got != sizeof bytes) e = dos::kReadFault;
  if (e != dos::kOk) {
    if (error) *error = e;
    return false;
  }
  area = DecodeAreaRecord(bytes);
  return true;
}

std::string DirFilePath(const AreaRecord& area) {
  const std::string& name = area.DirFileName;
  // The prefix character picks the folder and is dropped from the name: "@AREA1" gives
  // PrimaryDataDir followed by AREA1.DIR.
  if (!name.empty() && name[0] == '@') {
    return EnsureDirectory(Facts().PrimaryDataDir) + name.substr(1) + ".DIR";
  }
  if (!name.empty() && name[0] == '`') {
    return EnsureDirectory(Facts().SecondaryDataDir) + name.substr(1) + ".DIR";
  }
  return EnsureDirectory(area.DownloadPath) + name + ".DIR";
}

}  // namespace bbs
