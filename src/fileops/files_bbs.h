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

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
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
//
// The text is kept as it was read and the index points into it: a FILES.BBS of a quarter
// of a million lines costs little more than its own bytes.
struct FilesBbsIndex {
  struct Line {
    size_t at = 0;       // where the description starts in `text`
    uint8_t length = 0;  // its length (0: the line gives none)
    uint8_t key_length = 0;
    std::array<char, 12> key{};
    std::string_view Key() const { return {key.data(), key_length}; }
  };
  std::string text;         // every text indexed, one after another
  std::vector<Line> lines;  // by key, then by place: the first line of each name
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
// The line that describes a name (stored padded form or plain), or nullptr when FILES.BBS
// gives it no description (no line, or one whose description is ".").
const FilesBbsIndex::Line* FindDescription(const FilesBbsIndex& index, std::string_view name);
// The description for a name, or ".".
std::string LookupDescription(const FilesBbsIndex& index, std::string_view name);

// ---- Import ---------------------------------------------------------------------------
struct DescriptionChange {
  int32_t record = 0;  // .DIR record number (entries from 1)
  std::string name;    // as stored
  std::string description;
};
// One description taken, kept small (a list may take hundreds of thousands): its text lies
// in the result's FILES.BBS text or, from an archive, in its archive texts.
struct TakenDescription {
  int32_t record = 0;  // .DIR record number (entries from 1)
  bool from_archive = false;
  uint8_t length = 0;
  uint8_t name_length = 0;
  std::array<char, 12> name{};  // as stored
  size_t at = 0;
};
struct ImportResult {
  int dir_error = 0;        // the .DIR could not be opened: nothing was read or written
  int files_bbs_error = 0;  // FILES.BBS exists but could not be read: nothing to take
  int write_error = 0;      // the new descriptions could not be written: list unchanged
  int32_t checked = 0;      // entries read
  int32_t added = 0;        // descriptions filled, from FILES.BBS or from the file
  ArchiveDescriptions diz;  // of those, from the archive's FILE_ID.DIZ (and what was not read)
  // The descriptions filled, by rising record number; Change(k) gives taken[k] whole.
  std::vector<TakenDescription> taken;
  std::string files_bbs;      // the FILES.BBS text read
  std::string archive_texts;  // the descriptions the archives gave, one after another

  std::string_view Name(const TakenDescription& one) const {
    return {one.name.data(), one.name_length};
  }
  std::string_view Description(const TakenDescription& one) const {
    return std::string_view(one.from_archive ? archive_texts : files_bbs)
        .substr(one.at, one.length);
  }
  DescriptionChange Change(size_t k) const {
    return {taken[k].record, std::string(Name(taken[k])), std::string(Description(taken[k]))};
  }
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
