// The lost-file scan: files that lie in an area's download folder without an entry in its
// .DIR list get one, as if the sysop had uploaded them today.
//
// AddLostFilesCore is the operation without a screen (the F9 screen and a batch run share
// it): it takes the area record, appends the new entries (or, dry, only counts them) and
// reports its counts through a progress callback.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "bbs/records.h"
#include "fileops/descriptions.h"

namespace fileops {

// The names a .DIR file lists, each with its spaces and a trailing dot removed (the
// stored "README  .   " lists the disk file README).
struct ListedNames {
  std::unordered_set<std::string> names;
};
// Reads every entry name of the area's .DIR once. Returns the DOS error of the open.
int ReadListedNames(const bbs::AreaRecord& area, ListedNames& listed);
// True when a disk file name (as a directory search gives it) has an entry. Exact case.
bool IsListed(const ListedNames& listed, std::string_view disk_name);

// Blocks of a file of `size` bytes as the scan stores them: size div 128, at least 1 for
// a file that is not empty, held at 65535 for 8 MiB and more.
uint16_t LostFileBlocks(int64_t size);
// The entry made for a lost file: padded name, description (cut to 78), the sysop as
// uploader, today's date and day number, validated, no downloads and no points.
bbs::FileEntry LostFileEntry(std::string_view disk_name, int64_t size,
                             std::string_view description);

struct LostFile {
  std::string name;  // as the directory search gives it
  int64_t size = 0;
  uint16_t blocks = 0;
  std::string description;  // "." when neither FILES.BBS nor the file has one
  bool from_files_bbs = false;
};
struct LostFilesResult {
  enum class Stop { kNone, kReading, kAppending };
  Stop stopped = Stop::kNone;   // the .DIR could not be read, or an entry not appended
  int error = 0;                // the DOS error behind `stopped`
  int files_bbs_error = 0;      // FILES.BBS exists but could not be read
  int32_t seen = 0;             // ordinary files in the folder
  int32_t added = 0;            // entries appended (dry: that would be)
  int32_t described = 0;        // of those, with a description from FILES.BBS
  ArchiveDescriptions diz;      // of the others, from the archive's FILE_ID.DIZ
  int passed_over = 0;          // host names with no 8.3 form, invisible to the scan
  std::vector<LostFile> files;  // the added files, in folder order
};
// Called after every file seen and after every entry appended.
using LostFilesProgress = std::function<void(const LostFilesResult&)>;
// Walks the area's download folder (ordinary files, in the folder's order) and appends
// an entry for every file the .DIR does not list; .DIR files are never added. The
// description comes from FILES.BBS, else from the archive's FILE_ID.DIZ or DESC.SDI. The new
// entries go in as one append at the list's true end (one write, one flush, one header
// refresh, under the list's lock); a failure keeps the whole prefix that landed, and the
// counts say how many that was. dry_run appends nothing.
LostFilesResult AddLostFilesCore(const bbs::AreaRecord& area, bool dry_run,
                                 const LostFilesProgress& progress = {});

// The F9 screen: the scan of the current area with its counters.
void AddLostFiles();

}  // namespace fileops
