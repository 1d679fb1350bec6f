// The record detail editor: one .DIR entry, field by field, always saved on leaving.
#pragma once

#include <cstdint>
#include <string>

#include "bbs/dirfile.h"

namespace filelist {

// Edits entry `index` (1-based record number) of the .DIR file at dir_path.
void EditFileRecord(const std::string& dir_path, int32_t index);
// Draws the editor's box, labels and every value of the working record.
void ShowFileRecord();
// Edits the current field once and moves the current field by the key that ended it.
void EditCurrentField();
// The field the editor opens on (1 to 8); it survives from one use to the next.
extern int DetailField;

}  // namespace filelist
