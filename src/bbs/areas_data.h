// FBOARDS.DAT: its area records, and the .DIR path rule.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bbs/records.h"

namespace bbs {

// An area as one screen hands it to the next: its list row (1-based; the screens show
// "Area #" row - 1) and the FBOARDS.DAT record it stands for.
struct AreaRef {
  int row = 0;
  int32_t record = 0;
};

// The DOS path of FBOARDS.DAT in the BBS main folder of the run.
std::string FboardsPath();
// Calls `each` for every record of FBOARDS.DAT with a name (the area list's rows) in file
// order, with its record position: WalkAreas (bbs/list_image.h) narrowed to them.
int ForEachArea(const std::function<void(int32_t record, const AreaRecord& area)>& each);
// Reads record `record` of FBOARDS.DAT; false (with the DOS error in *error) when the file
// cannot be opened or holds no such record.
bool ReadAreaRecord(int32_t record, AreaRecord& area, int* error = nullptr);
// Number of whole records in FBOARDS.DAT; -1 (and *error) when it cannot be opened.
int32_t AreaRecordCount(int* error = nullptr);
// Full DOS path of the area's .DIR file ("@": PrimaryDataDir, "`": SecondaryDataDir,
// else DownloadPath; each through EnsureDirectory).
std::string DirFilePath(const AreaRecord& area);

}  // namespace bbs
