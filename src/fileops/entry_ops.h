// The operations on entries, without a screen: remove, offline, online, and move or copy
// between areas. Each takes the area, the entries (their .DIR record numbers, several at
// once), a dry-run flag and the callbacks through which it reports progress and asks its
// questions, and gives back what became of every entry. The F3 to F6 screens and the
// batch commands are both thin callers of these.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bbs/records.h"

namespace fileops {

// What becomes of an entry's file once the entry is removed or taken offline.
enum class FileAction { kKeep, kDelete, kMoveTo };
struct FileChoice {
  FileAction action = FileAction::kKeep;
  std::string folder;        // kMoveTo: a DOS folder
  bool make_folder = false;  // kMoveTo: the folder is made when missing (else it must exist)
};

// The answer to "<name> already exists in <folder>".
enum class Overwrite { kOverwrite, kSkip };

// How an operation reaches its caller. Every member may be left empty: no progress is
// shown, a file is kept, a file already under the target name is left alone (skipped).
struct OpsCallbacks {
  // Each entry as the operation reads it: after its change for offline and online,
  // before the list changes for remove, move and copy.
  std::function<void(const bbs::FileEntry& entry)> entry;
  // While a list is compacted: the records read so far, the header first (1, 2, ...).
  std::function<void(int32_t records_read)> record_read;
  // The entries have left (remove) or changed in (offline) the list.
  std::function<void(const bbs::FileEntry& entry)> list_changed;
  // The entry's file is in the area's folder (never asked in a CD-ROM area).
  std::function<FileChoice(const std::string& name)> file_choice;
  // A different file already holds the target name.
  std::function<Overwrite(const std::string& name, const std::string& folder)> exists;
};

enum class EntryOutcome { kDone, kSkipped, kNotFound, kFailed };

// What became of one entry.
struct EntryResult {
  int32_t record = 0;
  bbs::FileEntry entry;  // as read (after the change for offline and online)
  std::string name;      // its FileName without spaces
  EntryOutcome outcome = EntryOutcome::kDone;
  int error = 0;                        // kFailed: the DOS error
  bool file_there = false;              // its file was in the area's folder
  FileAction file = FileAction::kKeep;  // what was (or would be) done with it
  int copy = -1;      // the copy's CopyFile result (kCopySkipped: skipped), -1 none
  int64_t size = -1;  // online: the file's size, -1 when it cannot be opened
};

// The copy result of a file left alone because another file holds its name and the
// answer was Skip.
constexpr int kCopySkipped = 5;

// Where an operation stopped before every entry was done.
enum class OpsStop {
  kNone,
  kReadingList,  // the list (the source's for a move) could not be opened or read
  kTargetList,   // the target list could not be opened
  kCopy,         // a single entry's file copy failed or was skipped: nothing changed
  kAppending,    // the entries could not be added to the target list: nothing moved
  kWritingList,  // the list could not be changed
  kHeader,       // the header could not be refreshed
};

struct OpsResult {
  OpsStop stopped = OpsStop::kNone;
  int error = 0;                     // the DOS error behind `stopped`
  std::string error_file;            // the file it concerns
  std::vector<EntryResult> entries;  // in the order asked for
  int32_t done = 0, skipped = 0, not_found = 0, failed = 0;
  int32_t files_deleted = 0, files_copied = 0;  // done (or, dry, that would be)
};

// What every operation is given besides its own choices. `header` is what the header
// refresh writes as record 0 (its Blocks becomes the entry count); without it the list's
// own header is kept with its count put right.
struct OpsRequest {
  std::vector<int32_t> records;  // record numbers, 1 the first entry
  bool dry_run = false;          // work out what would happen, change nothing
  const bbs::FileEntry* header = nullptr;
};

// Drops the entries from the list in one change, then offers each file that is in the
// folder (`file_choice`): kept, deleted, or copied to a folder and deleted there.
OpsResult RemoveEntriesCore(const bbs::AreaRecord& area, const OpsRequest& request,
                            const OpsCallbacks& callbacks = {});
// Sets each entry's Blocks to 0 (offline to the BBS), then offers the files as above.
OpsResult OfflineEntriesCore(const bbs::AreaRecord& area, const OpsRequest& request,
                             const OpsCallbacks& callbacks = {});
// Sets each entry's Blocks from the size of its file.
OpsResult OnlineEntriesCore(const bbs::AreaRecord& area, const OpsRequest& request,
                            const OpsCallbacks& callbacks = {});
// Moves (keep_source false) or copies the entries with their files to the target area:
// each file on disk is copied and flushed, the entries are appended to the target list
// in one write, then (a move) dropped from the source list in one change, and only then
// are the source files deleted. A CD-ROM target takes the entry alone; a CD-ROM source
// keeps its file.
OpsResult TransferEntriesCore(const bbs::AreaRecord& source, const bbs::AreaRecord& target,
                              bool keep_source, const OpsRequest& request,
                              const OpsCallbacks& callbacks = {});

// True for an entry's file name (spaces removed) that can only name a file in the area's
// own folder: no folder part, no drive, no wildcard. Other names are never deleted,
// copied or moved.
bool IsPlainFileName(const std::string& name);
// True when the entry's file (`name` without spaces) is in the area's folder and may be
// offered for deletion or a move: a plain name, there on disk, not on a CD-ROM.
bool FileInAreaFolder(const bbs::AreaRecord& area, const std::string& name);
// Deletes the file when a search finds it; a failing delete is not reported.
void DeleteIfExists(std::string_view dos_path);

}  // namespace fileops
