// An area's .DIR file read whole, for the operations that look at every entry once.
#pragma once

#include <cstdint>
#include <vector>

#include "bbs/dirfile.h"
#include "bbs/records.h"

namespace fileops {

// Opens the area's .DIR for an operation: read/write (shared, as the BBS has it) for a run
// that writes, for reading alone where that is refused for a dry run. A DOS error.
int OpenDirForRun(const bbs::AreaRecord& area, bool dry_run, bbs::DirFile& dir);

// The whole records of an open .DIR file, header included, as one block of bytes (a
// trailing partial record is left out). A read error is a fatal disk error.
std::vector<uint8_t> ReadDirImage(bbs::DirFile& dir);

inline int32_t ImageRecords(const std::vector<uint8_t>& image) {
  return static_cast<int32_t>(image.size() / bbs::kFileEntrySize);
}
inline bbs::FileEntry ImageEntry(const std::vector<uint8_t>& image, int32_t record) {
  return bbs::DecodeFileEntry(&image[static_cast<size_t>(record) * bbs::kFileEntrySize]);
}

}  // namespace fileops
