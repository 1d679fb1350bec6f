// FILES.BBS, the plain-text list of a download folder's files (one line per file: the
// name in columns 1-12, the description from column 13 on), kept in step with the area's
// .DIR list in both directions.
//
// Each direction has a core that works on an area record without drawing, reports its
// counts through a progress callback and can run dry (reading everything, writing
// nothing, reporting the same counts); the screens add the boxes, texts and key waits.
//
//   ImportFilesBbsCore  entries whose description is "." take the one FILES.BBS gives
//   ExportFilesBbsCore  FILES.BBS written anew from the .DIR, one line per entry
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bbs/files.h"
#include "bbs/records.h"
#include "fileops/descriptions.h"

namespace fileops {

// ---- Reading FILES.BBS ----------------------------------------------------------------
// The descriptions of one FILES.BBS by file name, read once. A line belongs to the name
// its first 12 characters give with every space removed (exact case; a trailing dot does
// not count, so "README" and the stored "README  .   " are one name); of several lines
// for one name the first counts. The description is the text from column 13 on, leading
// blanks removed; "." when nothing is left.
struct FilesBbsIndex {
  std::unordered_map<std::string, std::string> descriptions;
};
// The key a name is filed under: spaces removed and a trailing dot dropped.
std::string FilesBbsKey(std::string_view name);
// Splits DOS text into its lines: CR LF (a lone LF or CR too) ends a line, Ctrl-Z ends
// the text, and a line keeps its first 255 characters. Bytes are kept as they are.
std::vector<std::string> DosTextLines(std::string_view text);
// Adds the lines of one FILES.BBS text to the index.
void IndexFilesBbsText(std::string_view text, FilesBbsIndex& index);
// The area's FILES.BBS path: the download path with FILES.BBS after its backslash.
std::string FilesBbsPath(const bbs::AreaRecord& area);
// Reads the area's FILES.BBS into the index. A missing file is no error (the index stays
// empty); a file that exists but cannot be read gives its DOS error.
int ReadFilesBbs(const bbs::AreaRecord& area, FilesBbsIndex& index);
// The description for a name (stored padded form or plain), or ".".
std::string LookupDescription(const FilesBbsIndex& index, std::string_view name);

// ---- Import ---------------------------------------------------------------------------
struct DescriptionChange {
  int32_t record = 0;  // .DIR record number (entries from 1)
  std::string name;    // as stored
  std::string description;
};
struct ImportResult {
  int dir_error = 0;        // the .DIR could not be opened: nothing was read or written
  int files_bbs_error = 0;  // FILES.BBS exists but could not be read: nothing to take
  int write_error = 0;      // the new descriptions could not be written: list unchanged
  int32_t checked = 0;      // entries read
  int32_t added = 0;        // descriptions filled, from FILES.BBS or from the file
  ArchiveDescriptions diz;  // of those, from the archive's FILE_ID.DIZ (and what was not read)
  std::vector<DescriptionChange> changes;
};
// Called after every entry read (and so after every description taken).
using ImportProgress = std::function<void(const ImportResult&)>;
// Fills the descriptions of the area's entries that have none ("." first) from FILES.BBS
// (cut to 78 characters), else from the FILE_ID.DIZ or DESC.SDI of the entry's archive in
// the download folder; described entries are never changed. Under the .DIR's lock the
// Description alone is written over each record as it stands then (an entry the BBS
// described or changed meanwhile keeps what it has), the records together through the
// rollback journal; then the header is refreshed. dry_run writes nothing.
ImportResult ImportFilesBbsCore(const bbs::AreaRecord& area, bool dry_run,
                                const ImportProgress& progress = {});

// ---- Export ---------------------------------------------------------------------------
struct ExportResult {
  bool cd_rom = false;  // refused: the area is on a CD-ROM; nothing read or written
  int dir_error = 0;    // the .DIR could not be opened: FILES.BBS untouched
  int write_error = 0;  // the new FILES.BBS could not be made: the old one stays
  int32_t lines = 0;    // lines written
  std::string path;     // the FILES.BBS written
};
using ExportProgress = std::function<void(const ExportResult&)>;
// Writes FILES.BBS anew from the area's .DIR: per entry its 12-character name, two
// spaces and its description, CR LF; entries whose record starts with bytes 0 and 20h
// (blank slots) are skipped; an entry without a description ("." first) that FILES.BBS
// describes keeps the line FILES.BBS has for it. The new file is written whole and flushed
// (writable) beside the old one, takes the old one's place in one step, and only then its
// permissions, so a crash or a full disk leaves the old file or the new one, never half of
// either; a scratch a crash left is cleared first. dry_run counts the lines and writes
// nothing.
// The name the new FILES.BBS is made under beside the old one, for the moment before it
// takes the old one's place.
using bbs::kFilesBbsScratch;
ExportResult ExportFilesBbsCore(const bbs::AreaRecord& area, bool dry_run,
                                const ExportProgress& progress = {});
// One line as export writes it, without its CR LF.
std::string FilesBbsLine(const bbs::FileEntry& entry);

// ---- Screens (current area) -----------------------------------------------------------
// "FILES.BBS Maintenance": read from FILES.BBS, write a new one, or quit.
void FilesBbsMenu();
void ImportFilesBbs();
void ExportFilesBbs();
// "Error reading the " + download path + "FILES.BBS." on row 23.
void ShowFilesBbsReadError(const bbs::AreaRecord& area);
// The current area's FILES.BBS description for one name, or "."; a FILES.BBS that cannot
// be read is reported on row 23.
std::string LookupFilesBbsDescription(std::string_view name);

}  // namespace fileops
