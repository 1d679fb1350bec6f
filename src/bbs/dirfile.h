// Record access to an area's .DIR file: record 0 is the header, whose Blocks field is the
// entry count; records 1..n are the entries in list order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "bbs/records.h"
#include "dos/dos.h"

namespace bbs {

struct DirFile {
  dos::File file;
};
// Opens an existing .DIR file read/write (shared). Returns a DOS error.
int OpenDirFile(std::string_view dos_path, DirFile& dir);
int CreateDirFile(std::string_view dos_path, DirFile& dir);
void CloseDirFile(DirFile& dir);
// Whole 147-byte records in the file (a trailing partial record is not counted).
int32_t RecordCount(DirFile& dir);
FileEntry ReadRecord(DirFile& dir, int32_t index);
void WriteRecord(DirFile& dir, int32_t index, const FileEntry& entry);

// The header refresh on an open .DIR file: the working record, with Blocks set to the
// number of entry records (held at 65535, never wrapped), written as record 0. Gives back
// that number (0 for a file that holds no whole record, which is left untouched).
int32_t WriteWorkingHeader(DirFile& dir);

// Sets the header's entry count of the area's .DIR file to its number of entry records,
// writing the shared working record (with that count in Blocks) as record 0. Returns the
// DOS error of the open.
int RefreshDirHeader(const AreaRecord& area);

}  // namespace bbs
