// A walk over every area's .DIR list, for work that reads all of them at once (finding
// entries, duplicates): the areas in the order and with the numbers the area list shows,
// each list read front to back in large pieces, nothing written.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "bbs/records.h"

namespace bbs {

struct WalkArea {
  int number = 0;      // as the area list shows it
  int32_t record = 0;  // FBOARDS.DAT record
  AreaRecord area;
  std::string dir_path;  // the .DIR file's DOS path
  bool no_list = false;  // the area has no list (nothing to read, and no error)
  int error = 0;         // the DOS error that stopped the list's open or read, else 0
  int32_t entries = 0;   // entry records read (known in full at `done`)
};

struct AreaWalk {
  // Before an area's records; false leaves them unread.
  std::function<bool(const WalkArea&)> begin;
  // Consecutive whole entry records: `first` is the first one's record number (from 1),
  // `bytes` holds `count` records of kFileEntrySize bytes.
  std::function<void(const WalkArea&, int32_t first, const uint8_t* bytes, int32_t count)> records;
  // After the area (also after an error, which stops its records where it happened).
  std::function<void(const WalkArea&)> done;
};

// Walks every area the area list shows (WalkAreas, with its numbers). A list cut short by a record being appended
// ends at its last whole record; a missing list is `no_list`; a list that cannot be opened or read
// is reported in `error` at `done`, and the walk goes on with the next area. Returns the DOS error
// of FBOARDS.DAT (nothing walked), else 0.
int ForEachAreaList(const AreaWalk& walk);

}  // namespace bbs
