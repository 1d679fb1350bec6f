// Sorting an area's .DIR file, or every area's, by one of eight keys.
//
// The order is the one the record-by-record method leaves (inspection pass, then nothing,
// a reversal, front insertion or a quicksort with an exchange sort of short segments):
// equal keys end up exactly where that method puts them. The method runs over an
// in-memory copy and only the records whose bytes changed are written back.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "bbs/areas_data.h"
#include "bbs/records.h"

namespace filelist {

// The file list editor's F1: the two menus, the sort of this area, the final message.
void SortOneArea(const bbs::AreaRef& area);
// The area list's F1: the two menus, then every FBOARDS.DAT record in turn.
void SortAllAreas();

// The menu words, in menu order.
enum class SortKey { kName = 1, kDescription, kSize, kDate, kDownloads, kOwner, kExt, kPoints };
enum class SortMethod { kNothing, kReverse, kFrontInsertion, kQuicksort };

struct SortRun {
  // order[k] is the 0-based input index of the entry that ends at position k (0-based).
  std::vector<int32_t> order;
  SortMethod method = SortMethod::kNothing;
  int64_t exchanges = 0;   // record swaps (reversal and quicksort)
  int64_t insertions = 0;  // front insertion passes
};
SortRun SortEntries(const std::vector<bbs::FileEntry>& entries, SortKey key, bool descending);
// What a caller does while the method runs: `before_moves` once the method knows it will
// move records (the list is not in order already), before it works out the moves;
// `with_order` exactly once, with the final order, as soon as that is known. For a
// quicksort over keys that all differ that is before the count of exchanges, which is
// worked out meanwhile on a thread of its own, unless `count_exchanges` is false (the
// run's exchanges are then left at 0: a batch run shows no spinner).
struct SortHooks {
  std::function<void()> before_moves;
  std::function<void(const std::vector<int32_t>& order)> with_order;
  bool count_exchanges = true;
};
// The same over n records of kFileEntrySize bytes in a row, read in place.
SortRun SortRecords(const uint8_t* records, int32_t n, SortKey key, bool descending,
                    const SortHooks& hooks = {});

// The sort of one area's list, for the screens and the batch command alike; it never draws.
struct SortRequest {
  SortKey key = SortKey::kName;
  bool descending = false;
  bool dry_run = false;         // work out what would change, write nothing
  bool create_missing = true;   // make a missing list (a header with no entry)
  bool count_exchanges = true;  // for the spinner; see SortHooks
};
struct SortOutcome {
  int error = 0;               // DOS error that left the list unsorted
  bool create_failed = false;  // ... when making a missing list
  bool write_failed = false;   // ... when writing the new order (the list is as it was)
  bool missing = false;        // there was no list
  int32_t entries = 0;
  int32_t moved = 0;          // entry records that (would) change place
  bool header_fixed = false;  // the header's entry count was (would be) corrected
  SortMethod method = SortMethod::kNothing;
  int64_t exchanges = 0;
  int64_t insertions = 0;
};
SortOutcome SortAreaList(const bbs::AreaRecord& area, const SortRequest& request);

struct SortTotals {
  int64_t files = 0;
  int64_t bases = 0;
};
// Sorts the .DIR file of FBOARDS.DAT record `record` (made the current area) and adds to
// the totals. Draws its lines on rows 12 to 15 of the sort screen. False when the list
// could be neither opened nor made; that is shown on row 15 and held until a key.
bool SortDirFile(int32_t record, SortKey key, bool descending, SortTotals& totals);

}  // namespace filelist
