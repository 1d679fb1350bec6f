// File helpers on top of the DOS layer: existence, size and copy.
#pragma once

#include <cstdint>
#include <string>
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
// full); 5 the target name holds another file already (only when `replace` is false).
// The copy is written under a scratch name beside the target (CopyScratchPath), flushed,
// and only then given the target's name: when that name is free (never over a file that
// appeared meanwhile), or in one step over the file there when `replace` says so. A
// failure or a kill leaves nothing under the target's name that was not there, and a
// file that was there untouched; the scratch goes (or the start-up sweep takes it).
int CopyFile(std::string_view source, std::string_view target, bool replace = false);
// Deletes a scratch file (a copy or a new FILES.BBS on its way) unless another MORVEL holds
// it while it writes it: kLockViolation then, and it stays. A DOS error otherwise.
int DeleteUnlessHeld(std::string_view dos_path);
// The scratch name of a copy to `target`: MORVEL.CP$ in the target's folder. The copy holds
// it locked while it writes it (dos::CreateHeld): a second MORVEL copying into the same
// folder at once is refused the name rather than cutting the first one's copy short.
std::string CopyScratchPath(std::string_view target);
constexpr const char* kCopyScratch = "MORVEL.CP$";
// The new FILES.BBS while it is written, beside the old one.
constexpr const char* kFilesBbsScratch = "FILESBBS.$$$";
// Opens a file the program only reads (STATUS.DAT, FBOARDS.DAT, a file to size or copy) in
// the shared read/write mode, and for reading alone when that is refused with 5 (a
// read-only file) or 19 (a read-only medium, a CD-ROM). Returns a DOS error.
int OpenForReading(std::string_view dos_path, dos::File& file);

}  // namespace bbs
