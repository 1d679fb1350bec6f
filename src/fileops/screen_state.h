// What the screens share while an area is open: the area record the loading screens read,
// and the working record that the detail editor, the file operations and the creation of
// missing lists share (their header refreshes write its bytes as record 0). The cores and
// bbs never see these: they are handed the records they work on.
#pragma once

#include "bbs/records.h"

namespace fileops {

extern bbs::AreaRecord CurrentArea;
extern bbs::FileEntry WorkingRecord;

// Back to blank records and an empty area table, as before a run; tests call it before
// each case.
void ResetScreenState();

}  // namespace fileops
