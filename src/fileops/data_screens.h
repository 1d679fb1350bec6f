// The BBS data procedures as the screens use them: the same work as in `bbs`, plus what
// the sysop sees when it cannot be done.
#pragma once

#include <cstdint>

#include "bbs/dirfile.h"
#include "bbs/records.h"

namespace fileops {

// Fills the area table from FBOARDS.DAT. The table cannot be built without it, so a failed
// open shows "Error reading FBOARDS.DAT! IOResult " with the error, waits for a key and
// ends the program.
void LoadAreaTable();
// What every area screen does when FBOARDS.DAT cannot be opened: "Error reading
// FBOARDS.DAT! IOResult " with the error, a key, and the end of the program.
[[noreturn]] void FboardsUnreadable(int error);

// Refreshes the header's entry count of the area's .DIR file; when the file cannot be
// opened, shows "Error reading " + path + " - " + error on row 13; a failed write is a
// fatal disk error.
void RefreshDirHeader(const bbs::AreaRecord& area);

// The record procedures of `bbs` for a screen that has no better answer to a disk error
// than the one-line report and the end of the run (dos::FatalDiskError).
bbs::FileEntry ReadRecord(bbs::DirFile& dir, int32_t index);
void WriteRecord(bbs::DirFile& dir, int32_t index, const bbs::FileEntry& entry);
void WriteWorkingHeader(bbs::DirFile& dir);

}  // namespace fileops
