// Creation of missing .DIR files (at start, and F9 in the area list), and the checks
// behind it, which the batch command shares.
#pragma once

#include <cstdint>

#include "bbs/records.h"

namespace areas {

void CreateMissingDirFiles();

// What one area's list looks like: the open error (0: opened), its whole records (the
// header included; 0 when it could not be opened), and whether its header's entry count
// was (or in a dry run would be) brought up to date, and the DOS error of that refresh.
struct ListCheck {
  int open_error = 0;
  int write_error = 0;
  int32_t records = 0;
  bool header_fixed = false;
  // No entry at all, and nothing there that a new list would throw away.
  bool WantsNewList() const;
};
// Opens the area's list, counts its records and refreshes its header when it is stale.
ListCheck CheckDirList(const bbs::AreaRecord& area, bool dry_run);

enum class NewList { kCreated, kNowHoldsEntries, kFailed };
// Writes a new list for the area (the header and one entry describing FILES.BBS), unless
// the BBS has added an entry meanwhile. *error holds the DOS error of kFailed.
NewList CreateNewDirList(const bbs::AreaRecord& area, int* error);

}  // namespace areas
