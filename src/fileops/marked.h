// F3 to F6 on the entries marked in the file list: one question for them all, one list
// change through the cores of fileops/entry_ops.h, then one box that says how many were
// done, skipped and failed and names every entry that was not done. Entries are .DIR
// record numbers of the open area (fileops::CurrentArea), 1 the first.
#pragma once

#include <cstdint>
#include <vector>

#include "bbs/areas_data.h"

namespace fileops {

// "Remove the N marked entries?" (No first); on Yes they leave the list in one change and
// "N files exist, Do what?" is asked once for every file still in the folder. False when
// the answer was No: nothing changed.
bool RemoveMarked(const std::vector<int32_t>& records);
// "Take the N marked entries offline?" (No first); on Yes each gets Blocks 0 and one
// question about the files serves them all. False when the answer was No.
bool OfflineMarked(const std::vector<int32_t>& records);
// Every entry's Blocks from the size of its file.
void OnlineMarked(const std::vector<int32_t>& records);
// The area picker asks the target once; every entry moves there with its file in the
// move's safe order. False when the picker was left with Esc: nothing moved.
bool MoveMarked(const std::vector<int32_t>& records, const bbs::AreaRef& source);

}  // namespace fileops
