// The per-area file list editor: the area's .DIR entries in a scrolling list, and the
// operations that the function keys start on the highlighted entry.
#pragma once

#include "app/areas_data.h"
#include "areas/picklist.h"

namespace filelist {

// Runs the editor, reloading the list after every operation, until Esc or the right
// mouse button.
void EditFileList(const app::AreaRef& area);

// One showing of the loaded FileList, starting from the position in `list`; returns the
// key that ended it and the highlighted index (0 for an empty list).
areas::PickResult FileListScreen(const app::AreaRef& area, areas::PickList& list);

}  // namespace filelist
