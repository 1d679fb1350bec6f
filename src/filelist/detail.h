// The record detail editor: one .DIR entry, field by field, always saved on leaving.
#pragma once

#include <cstdint>
#include <string>

namespace filelist {

// Edits entry `index` (1-based record number) of the .DIR file at dir_path.
void EditFileRecord(const std::string& dir_path, int32_t index);

}  // namespace filelist
