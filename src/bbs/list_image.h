// An area's .DIR file read whole, and the walk over every area of FBOARDS.DAT: the reads
// that every operation over lists and areas shares.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "bbs/dirfile.h"
#include "bbs/records.h"

namespace bbs {

// True for the open errors that say the file is not there (no file, folder or drive), as
// opposed to one that is there but cannot be opened: only a missing list is made anew.
bool MeansNoFile(int dos_error);
// A record that defines no area at all (no name, no .DIR name, no download path): the
// walks over every record pass it by instead of working on a ".DIR" in some root.
bool IsBlankAreaRecord(const AreaRecord& area);
// The entries of a list of `records` whole records: the header is not one, and a file
// too short to hold even the header has none.
inline int64_t EntriesOf(int64_t records) {
  return records > 1 ? records - 1 : 0;
}

// The entries of the area's .DIR file from its length, once what a crash left half done is put
// right (a list on a read-only disk counts too, as it stands): the DOS error of the open, 0
// with `entries` set (and *unrecovered, when asked, true for a list a crash left that could
// not be put right).
int CountEntries(const AreaRecord& area, int64_t& entries, bool* unrecovered = nullptr);

// Opens the area's .DIR for an operation: read/write (shared, as the BBS has it) for a run
// that writes, for reading alone where that is refused for a dry run. A DOS error.
int OpenDirForRun(const AreaRecord& area, bool dry_run, DirFile& dir);

// The whole records of an open .DIR file, header included, as one block of bytes (a
// trailing partial record is left out). *error is the DOS error of a read that failed (the
// image then holds only the records before it, and is not the list).
std::vector<uint8_t> ReadDirImage(DirFile& dir, int* error);

// Calls `each(record, bytes)` for every whole record of an open .DIR file from record
// `first` on, as many as it holds when the walk starts, reading a few thousand at a time:
// a list of hundreds of thousands of entries is never held whole. Returns the DOS error of
// a read that failed (nothing more is called then).
int ForEachDirRecord(DirFile& dir, int32_t first,
                     const std::function<void(int32_t record, const uint8_t* bytes)>& each);
// The same a piece at a time: `each(first, bytes, count)` with `count` whole records in a
// row from record `first` on.
int ForEachDirPiece(DirFile& dir, int32_t first,
                    const std::function<void(int32_t first, const uint8_t* bytes, int32_t count)>& each);

inline int32_t ImageRecords(const std::vector<uint8_t>& image) {
  return static_cast<int32_t>(image.size() / kFileEntrySize);
}
inline FileEntry ImageEntry(const std::vector<uint8_t>& image, int32_t record) {
  return DecodeFileEntry(&image[static_cast<size_t>(record) * kFileEntrySize]);
}

// One area as the walk over FBOARDS.DAT meets it: its record position, and its number as
// the area list shows it (-1 for a record without a name, which the list leaves out).
struct AreaVisit {
  int32_t record = 0;
  int number = -1;
  const AreaRecord& area;
};
// Calls `each` for every record of FBOARDS.DAT that defines an area (blank records are
// passed by), in file order; a trailing partial record is left out. Returns the DOS error
// of the open or of a read (then nothing more is called).
int WalkAreas(const std::function<void(const AreaVisit& visit)>& each);

}  // namespace bbs
