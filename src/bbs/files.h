// File helpers on top of the DOS layer: existence, size and copy.
#pragma once

#include <cstdint>
#include <string_view>

#include "dos/dos.h"

namespace bbs {

// True when a directory search for the path finds anything (folders and wildcard
// patterns included).
bool FileExists(std::string_view dos_path);
// Length in bytes, or -1 when the file cannot be opened.
int64_t FileSizeOf(std::string_view dos_path);
// 0 copied; 1 source and target are the same file (however spelled: device and inode);
// 2 source cannot be opened; 3 target cannot be created; 4 read or write failed (disk
// full; a partial target is deleted); 5 the target name holds another file already (only
// when `replace` is false). The target is flushed to disk before 0 is reported.
int CopyFile(std::string_view source, std::string_view target, bool replace = false);
// Opens a file the program only reads (STATUS.DAT, FBOARDS.DAT, a file to size or copy) in
// the shared read/write mode, and for reading alone when that is refused with 5 (a
// read-only file) or 19 (a read-only medium, a CD-ROM). Returns a DOS error.
int OpenForReading(std::string_view dos_path, dos::File& file);

}  // namespace bbs
