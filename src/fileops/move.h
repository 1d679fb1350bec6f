// Moving one entry and its file from the open area to another area.
#pragma once

#include <cstdint>

#include "bbs/areas_data.h"

namespace fileops {

// Moves entry `record` of the source area's list, and its file where it is on disk, to the
// target area: the file is copied to the target folder (and deleted from the source folder
// unless that is a CD-ROM area), the entry is appended unchanged to the target list and
// then dropped from the source list. Areas are re-read by their FBOARDS.DAT record; the
// texts name them "Area #" + (row - 1) as the area list does. Leaves the current area
// record holding the target area.
void MoveToArea(int32_t record, const bbs::AreaRef& source, const bbs::AreaRef& target);

}  // namespace fileops
