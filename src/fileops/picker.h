// The narrow list of area names at the right of the file list in which the sysop picks
// the area an entry moves to.
#pragma once

#include <cstdint>

#include "bbs/areas_data.h"

namespace fileops {

// Lists every used FBOARDS.DAT record by name; Enter (or a left click) moves entry
// `record` of the source area there (MoveToArea), Esc leaves everything as it was. An
// FBOARDS.DAT that cannot be opened shows nothing and moves nothing.
void AreaPicker(int32_t record, const bbs::AreaRef& source);

// The picker alone: true with the area chosen in `target`, false on Esc or an FBOARDS.DAT
// that cannot be opened.
bool PickArea(bbs::AreaRef& target);

}  // namespace fileops
