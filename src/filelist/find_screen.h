// The screens over every area at once: Find (Alt-F in the area list and the file list)
// and the duplicates (F5 in the area list). Each shows its hits as a list; Enter opens
// the hit's area at that entry, and Esc there comes back to the hits.
#pragma once

namespace filelist {

void FindScreen();
void DuplicatesScreen();

}  // namespace filelist
