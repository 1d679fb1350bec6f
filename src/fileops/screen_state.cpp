/*
 * Defines the shared area and working records and resets both, with the area table, to blank.
 */
#include "fileops/screen_state.h"

#include "fileops/data_screens.h"

namespace fileops {

bbs::AreaRecord CurrentArea;
bbs::FileEntry WorkingRecord;

void ResetScreenState() {
  CurrentArea = bbs::AreaRecord{};
  WorkingRecord = bbs::FileEntry{};
  AreaTable.clear();
}

}  // namespace fileops
