#include "bbs/areas_data.h"

#include "bbs/files.h"
#include "bbs/helpers.h"
#include "bbs/state.h"
#include "tui/text.h"

namespace bbs {

std::vector<AreaRow> AreaTable;

namespace {

std::string FboardsPath() {
  return FboardsDirectory + "FBOARDS.DAT";
}

}  // namespace

std::string AreaRowText(int number, const AreaRecord& area) {
  return tui::RightJustify(std::to_string(number), 4, ' ') + " " +
         tui::LeftJustify(StripColourCodes(area.AreaName), 35, ' ') + " " +
         tui::LeftJustify(tui::UpperCaseText(area.DownloadPath), 35, ' ');
}

int ForEachArea(const std::function<void(int32_t record, const AreaRecord& area)>& each) {
  dos::File file;
  if (int error = OpenForReading(FboardsPath(), file); error != dos::kOk) return error;
  // Whole records only: the BBS may be appending an area while the file is read, and a
  // record not yet complete is left for the next pass.
  uint8_t bytes[kAreaRecordSize];
  size_t got = 0;
  int error = dos::kOk;
  for (int32_t record = 0;; ++record) {
    error = dos::TryRead(file, bytes, sizeof bytes, &got);
    if (error != dos::kOk || got != sizeof bytes) break;
    const AreaRecord area = DecodeAreaRecord(bytes);
    if (!area.AreaName.empty()) each(record, area);
  }
  dos::Close(file);
  return error;
}

int ReadAreaTable() {
  AreaTable.clear();
  return ForEachArea([](int32_t record, const AreaRecord& area) {
    const int number = static_cast<int>(AreaTable.size());
    AreaTable.push_back({AreaRowText(number, area), record});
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
  if (!name.empty() && name[0] == '@') {
    return EnsureDirectory(PrimaryDataDir) + name.substr(1) + ".DIR";
  }
  if (!name.empty() && name[0] == '`') {
    return EnsureDirectory(SecondaryDataDir) + name.substr(1) + ".DIR";
  }
  return EnsureDirectory(area.DownloadPath) + name + ".DIR";
}

}  // namespace bbs
