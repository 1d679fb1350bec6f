// Sorting an area's .DIR file, or every area's, by one of eight keys.
#pragma once

#include "app/areas_data.h"

namespace filelist {

// The file list editor's F1: the two menus, the sort of this area, the final message.
void SortOneArea(const app::AreaRef& area);
// The area list's F1: the two menus, then every FBOARDS.DAT record in turn.
void SortAllAreas();

}  // namespace filelist
