// The BBS data procedures as the screens use them: the same work as in `bbs`, plus what
// the sysop sees when it cannot be done.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bbs/dirfile.h"
#include "bbs/records.h"

namespace fileops {

// One row of the area list: the 76-character display row and the FBOARDS.DAT record
// position of its area. Rows skip empty records, so a row's area number (row - 1, as the
// screens show it) and its record position differ once a free slot lies before it;
// every re-read of an area goes by `record`.
struct AreaRow {
  std::string text;  // 76 characters: number(4) space name(35) space download path(35)
  int32_t record = 0;
};
extern std::vector<AreaRow> AreaTable;
// The 76-character row for area number n.
std::string AreaRowText(int number, const bbs::AreaRecord& area);
// Fills AreaTable from FBOARDS.DAT in FboardsDirectory; a trailing partial record is
// ignored. Returns a DOS error (the table is left empty) when the file cannot be opened.
int ReadAreaTable();

// Fills the area table from FBOARDS.DAT. The table cannot be built without it, so a failed
// open shows "Error reading FBOARDS.DAT! IOResult " with the error, waits for a key and
// ends the program.
void LoadAreaTable();
// What every area screen does when FBOARDS.DAT cannot be opened: "Error reading
// FBOARDS.DAT! IOResult " with the error, a key, and the end of the program.
[[noreturn]] void FboardsUnreadable(int error);

// Refreshes the header's entry count of the area's .DIR file, writing the working record
// (fileops/screen_state.h) as the header; when the file cannot be opened, shows "Error
// reading " + path + " - " + error on row 13; a failed write is a fatal disk error.
void RefreshDirHeader(const bbs::AreaRecord& area);

// The record read of `bbs` for a screen that has no better answer to a disk error
// than the one-line report and the end of the run (dos::FatalDiskError).
bbs::FileEntry ReadRecord(bbs::DirFile& dir, int32_t index);
// The header refresh with the working record (fileops/screen_state.h) as the header.
void WriteWorkingHeader(bbs::DirFile& dir);

}  // namespace fileops
