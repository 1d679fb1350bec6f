// The per-area file list editor: the area's .DIR entries in a scrolling list, and the
// operations that the function keys start on the highlighted entry, or, for F3 to F6, on
// every marked entry when there are marks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bbs/areas_data.h"
#include "tui/picklist.h"

namespace filelist {

// Runs the editor, reloading the list after every operation, until Esc or the right
// mouse button. It starts on entry `start` (from 1), or, when that entry is no longer
// named `start_name` (the list changed meanwhile), on the first entry that is.
void EditFileList(const bbs::AreaRef& area, int32_t start = 1, const std::string& start_name = "");

// One showing of the loaded FileList, starting from the position in `list`; returns the
// key that ended it and the highlighted index (0 for an empty list). With `marked`, the
// records it names start marked, and it is given back the records marked at the end.
tui::PickResult FileListScreen(const bbs::AreaRef& area, tui::PickList& list,
                               std::vector<int32_t>* marked = nullptr);

// The highlighted entry's file as the list last drew it: download path and stored name.
const std::string& CurrentFilePath();

}  // namespace filelist
