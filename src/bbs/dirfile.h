// Record access to an area's .DIR file: record 0 is the header, whose Blocks field is the
// entry count; records 1..n are the entries in list order.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bbs/records.h"
#include "dos/dos.h"

namespace bbs {

struct DirFile {
  dos::File file;
  int locks = 0;  // ListLocks held on it now
  // Opened for reading while what a crash left beside it could not be put right (a
  // read-only medium): its records may be half old, half new. Shown with a notice, never
  // written.
  bool unrecovered = false;
};
// The list's write lock (dos::LockFile) for as long as it lives: every change to a list is
// made under it, so that a BBS or a second MORVEL that locks waits instead of writing at
// the same moment. Holds on one DirFile nest (the lock goes with the outermost). error()
// is 33 when another program held the list past the wait: nothing may be written then.
struct ListLock {
  explicit ListLock(DirFile& dir);
  ~ListLock();
  ListLock(const ListLock&) = delete;
  ListLock& operator=(const ListLock&) = delete;
  int error() const { return error_; }

 private:
  DirFile& dir_;
  int error_ = 0;
};
// Opens an existing .DIR file read/write (shared). Returns a DOS error.
int OpenDirFile(std::string_view dos_path, DirFile& dir);
// Opens it for browsing and counting: recovered first, as every open of a list that can be
// written; read/write where it may be, read alone where that is refused (a read-only file
// or medium), so that such a list can still be shown (`unrecovered` set when a crash's
// leftovers could not be put right there).
int OpenDirFileForReading(std::string_view dos_path, DirFile& dir);
int CreateDirFile(std::string_view dos_path, DirFile& dir);
void CloseDirFile(DirFile& dir);
// Whole 147-byte records in the file (a trailing partial record is not counted).
int32_t RecordCount(DirFile& dir);
// Reads record `index`; a record past the end is a read fault (30), as the BBS's own record
// files would give. Returns a DOS error: nothing in this layer ends the run, the caller
// decides what a failure means.
int ReadRecord(DirFile& dir, int32_t index, FileEntry& entry);
// Writes record `index` in place (not flushed), under the list's write lock. A DOS error.
int WriteRecord(DirFile& dir, int32_t index, const FileEntry& entry);
// Reads up to `count` whole records from record `first` on into `bytes` (resized to hold
// them); *got (when given) is how many there were: fewer at the end of the file. Returns
// a DOS error (bytes then holds the whole records read before it).
int ReadRecordBytes(DirFile& dir, int32_t first, int32_t count, std::vector<uint8_t>& bytes,
                    int32_t* got);
// Puts an entry count into a header record's bytes (kFileEntrySize of them), held at
// 65535 (the field is 16 bits): every other byte stays as it is.
void StoreEntryCount(uint8_t* header, int64_t count);

// The header refresh on an open .DIR file: under the list's write lock, `header`, with
// Blocks set to the number of entry records then (held at 65535, never wrapped), written as
// record 0. A file that holds no whole record is left untouched. A DOS error.
int WriteHeader(DirFile& dir, const FileEntry& header);
// True when WriteHeader would change record 0 (false for a file with no record and when
// record 0 cannot be read, *error then set).
bool HeaderIsStale(DirFile& dir, const FileEntry& header, int* error = nullptr);

// ---- Changing many records, safely across a crash at any moment ----
// (declared here first so the file operations can be written against them; see
// dirfile_safe.cpp)

// What a write that read the list first gives back when, under the lock, the records it
// read are no longer what it read (the BBS changed one meanwhile): nothing was written;
// read the list again and redo the work. No DOS error has this number.
constexpr int kListChanged = -1;

// What CompactDirFile did: the DOS error that stopped it (the list is then unchanged),
// how many entry records were kept and dropped, and how many the BBS appended while the
// compaction ran (carried over after the kept ones).
struct RebuildResult {
  int error = 0;
  int32_t kept = 0;
  int32_t dropped = 0;
  int32_t carried = 0;
};

// Writes `new_bytes` over the whole-record image `old_bytes` of an open list (same length,
// a multiple of the record size) in place: the records that differ go first to a rollback
// journal beside the list, which is flushed; then, under the list's lock, the list's
// records are compared with `old_bytes` (kListChanged when they differ), and the changed
// ones written and flushed, then the journal is deleted. Returns a DOS error (the list is
// then as it was).
int WriteRecordsJournaled(DirFile& dir, const std::vector<uint8_t>& old_bytes,
                          const std::vector<uint8_t>& new_bytes);
// The numbers of the records whose new bytes differ from `old_bytes`, record k's new bytes
// at `new_records[k]` (one pointer per record of `old_bytes`): a new order needs no second
// image.
std::vector<uint32_t> ChangedRecords(const std::vector<uint8_t>& old_bytes,
                                     const std::vector<const uint8_t*>& new_records);
// The same write of new records given so, `changed` their ChangedRecords.
int WriteRecordsJournaled(DirFile& dir, const std::vector<uint8_t>& old_bytes,
                          const std::vector<const uint8_t*>& new_records,
                          const std::vector<uint32_t>& changed);

// The same write in two steps, for a caller that knows the records will change before it
// has worked out how (a sort): Begin takes the list's lock (held until Finish ends) and
// starts writing a journal of every record of `old_bytes` on a thread of its own, then
// returns at once; Finish waits for it, writes the
// `changed` records (record k's new bytes at `new_records[k]`, as for ChangedRecords),
// flushes them and ends the journal. Between the two the caller works in memory only:
// no use of the DOS layer, and `old_bytes` and `dir` stay as they are. A Begin needs its
// Finish (with no record changed when nothing is to change). Finish returns a DOS
// error (the list is then as it was).
struct PendingJournal {
  bool started = false;
  std::string path;
  dos::File file;
  int error = 0;
  // Taken before the journal is made and held until it is ended: a journal seen under the
  // lock is never one a live writer is still using (see RecoverDirFile).
  std::optional<ListLock> lock;
  std::jthread writer;
};
void BeginJournaledWrite(DirFile& dir, const std::vector<uint8_t>& old_bytes,
                         PendingJournal& pending);
int FinishJournaledWrite(DirFile& dir, PendingJournal& pending,
                         const std::vector<uint8_t>& old_bytes,
                         const std::vector<const uint8_t*>& new_records,
                         const std::vector<uint32_t>& changed);

// ---- Writing beside the running BBS ----

// What AppendRecords did: the DOS error that stopped it, the record number of the first
// new entry, and how many landed (a whole prefix of `entries`).
struct AppendResult {
  int error = 0;
  int32_t first = -1;
  int32_t appended = 0;
};
// Under the list's lock: appends `entries` at the list's true end (after its last whole
// record, whatever the BBS appended up to then) as one write with one flush, then writes
// `header` as record 0 with its Blocks set to the new entry count, flushed. A journal
// holding the old length is on the disk meanwhile, so a crash leaves every old record and a
// whole prefix of the new ones, never a fragment (the next open cuts it away). Nothing is
// written for no entries.
AppendResult AppendRecords(DirFile& dir, const std::vector<FileEntry>& entries,
                           const FileEntry& header);
// Under the list's lock, reads entry `index` as it stands on the disk now, lets `change`
// alter it and writes it back in place through the rollback journal (UpdateRecords), so
// that a cut leaves the old entry or the new, never part of each: what the BBS changed in
// the record before is kept. A DOS error; kReadFault when the list holds no such entry.
int UpdateRecord(DirFile& dir, int32_t index, const std::function<void(FileEntry&)>& change);
// The same for many entries at once, through the rollback journal: under the lock the
// records are read as they stand, `change(record, entry)` (called once per record, in
// rising order) alters those it says true for, and those are written journaled. The list
// is gone through a few thousand records at a time and never held whole; a changed record
// that a program which does not lock altered between the read and the write gives
// kListChanged, the list as it was. Record numbers past the end are passed over. *changed
// (when given) counts the records written.
int UpdateRecords(DirFile& dir, const std::vector<int32_t>& records,
                  const std::function<bool(int32_t, FileEntry&)>& change,
                  int32_t* changed = nullptr);
// Drops the entries for which `keep(record, entry)` says false from the list at dos_path
// (record numbers from 1), in place and under the list's lock: the records after the first
// dropped one move down and the file is shortened, so it stays the same file and a BBS
// holding it open keeps a valid handle. The records that move go first to the rollback
// journal; once they are on the disk the journal is marked for the cut, so a crash leaves
// the old list or the new one. Whatever the BBS appends meanwhile is carried over after
// the kept entries. The header's count is brought to the new number. A failure (a
// read-only list, a full disk) leaves the list as it was; a file with no whole record is
// left as it is. `progress` is called once per entry record read.
RebuildResult CompactDirFile(std::string_view dos_path,
                             const std::function<bool(int32_t, const FileEntryView&)>& keep,
                             const std::function<void(int32_t)>& progress = {});

// The files a list may have beside it for a moment, in its folder under its base name:
// NAME.DJ$ the rollback journal of an in-place write, NAME.DT$ the new list of the
// rebuild an earlier MORVEL made (a crash may have left one), NAME.BAK the backup of the
// older remove procedure.
std::string DirJournalPath(std::string_view dos_path);
std::string DirRebuildPath(std::string_view dos_path);
std::string DirBackupPath(std::string_view dos_path);

// Puts a list back in one piece after a crash: a .BAK left where the .DIR is missing is
// restored (a .BAK beside a list is left alone); a whole journal is rolled back (only the
// records it holds, so what the BBS appended since stays; a fragment past its length cut)
// or, marked for the cut, its compaction finished, and deleted; one cut off while it was
// written (the list was not touched yet) deleted; a rebuild's new file that never took
// the list's place deleted. Every open of a list that can be written calls it first.
// Returns a DOS error (the list is then not to be opened).
int RecoverDirFile(std::string_view dos_path);

// The start-up sweep, once per run (screens and batch): every area's list recovered, and
// the scratch files an interrupted write left in every area's folder (a new FILES.BBS,
// a copy that never took its name) deleted. What cannot be put right (a read-only medium)
// is left for the notice the list's open gives. Gives back the lists that could not be.
std::vector<std::string> SweepAreaFolders();
// The same over the areas already read from FBOARDS.DAT.
std::vector<std::string> SweepAreaFolders(const std::vector<AreaRecord>& areas);

}  // namespace bbs
