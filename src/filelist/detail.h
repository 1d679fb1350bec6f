// The record detail editor: one .DIR entry, field by field, always saved on leaving.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "bbs/dirfile.h"

namespace filelist {

// Edits entry `index` (1-based record number) of the .DIR file at dir_path.
void EditFileRecord(const std::string& dir_path, int32_t index);
// The editor's save without its screen: the fields that differ between `original` and
// `edited` are written over the entry's bytes as they stand on the disk now (a download
// the BBS counted meanwhile stays), then the header is refreshed with `header`.
// `saved_entry` sees the entry as written, before the refresh.
struct SaveResult {
  int error = 0;              // the DOS error of the open, or of the write
  bool write_failed = false;  // the error is the write's, not the open's
  bool not_found = false;     // the list no longer holds the entry: nothing written
  bbs::FileEntry saved;
};
SaveResult SaveEntryCore(const std::string& dir_path, int32_t index, const bbs::FileEntry& original,
                         const bbs::FileEntry& edited, const bbs::FileEntry& header,
                         const std::function<void(const bbs::FileEntry&)>& saved_entry);
// Draws the editor's box, labels and every value of the working record.
void ShowFileRecord();
// Edits the current field once and moves the current field by the key that ended it.
void EditCurrentField();
// The field the editor opens on (1 to 8); it survives from one use to the next.
extern int DetailField;

}  // namespace filelist
