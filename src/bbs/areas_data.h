// FBOARDS.DAT: the area table behind the area list, and the .DIR path rule.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bbs/records.h"

namespace bbs {

// One row of the area list: the 76-character display row and the FBOARDS.DAT record
// position of its area. Rows skip empty records, so a row's area number (row - 1, as the
// screens show it) and its record position differ once a free slot lies before it;
// every re-read of an area goes by `record`.
struct AreaRow {
  std::string text;  // 76 characters: number(4) space name(35) space download path(35)
  int32_t record = 0;
};
extern std::vector<AreaRow> AreaTable;

// An area as one screen hands it to the next: its list row (1-based; the screens show
// "Area #" row - 1) and the FBOARDS.DAT record it stands for.
struct AreaRef {
  int row = 0;
  int32_t record = 0;
};

// Fills AreaTable from FBOARDS.DAT in FboardsDirectory; a trailing partial record is
// ignored. Returns a DOS error (the table is left empty) when the file cannot be opened.
int ReadAreaTable();
// Calls `each` for every record of FBOARDS.DAT with a name (the area list's rows) in file
// order, with its record position: WalkAreas (bbs/list_image.h) narrowed to them.
int ForEachArea(const std::function<void(int32_t record, const AreaRecord& area)>& each);
// The 76-character row for area number n.
std::string AreaRowText(int number, const AreaRecord& area);
// Reads record `record` of FBOARDS.DAT; false (with the DOS error in *error) when the file
// cannot be opened or holds no such record.
bool ReadAreaRecord(int32_t record, AreaRecord& area, int* error = nullptr);
// Number of whole records in FBOARDS.DAT; -1 (and *error) when it cannot be opened.
int32_t AreaRecordCount(int* error = nullptr);
// Full DOS path of the area's .DIR file ("@": PrimaryDataDir, "`": SecondaryDataDir,
// else DownloadPath; each through EnsureDirectory).
std::string DirFilePath(const AreaRecord& area);

}  // namespace bbs
