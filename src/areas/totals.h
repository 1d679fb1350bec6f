// Area totals: every area with the number of entries its .DIR file lists, the total and
// the average per area, and the detail box of one area.
#pragma once

#include <cstdint>

namespace areas {

// Counts every area's list and shows the totals list until Esc or the right mouse button;
// Enter (or a left click) on an area shows its detail box and comes back to the list.
void ShowAreaTotals();
// The box of FBOARDS.DAT record `record`: its .DIR name, paths, file count and drive
// type, until a key; then the background pattern is painted back over the box.
void ShowAreaDetail(int32_t record);

}  // namespace areas
