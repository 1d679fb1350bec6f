#include "fileops/entry_ops.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <map>
#include <set>

#include "bbs/areas_data.h"
#include "bbs/dirfile.h"
#include "bbs/files.h"
#include "bbs/helpers.h"
#include "bbs/list_image.h"
#include "dos/dos.h"
#include "fileops/lost_files.h"

namespace fileops {

namespace {

// Every entry asked for, failed with `error`.
std::vector<EntryResult> FailedEntries(const OpsRequest& request, int error) {
  std::vector<EntryResult> entries;
  for (int32_t record : request.records) {
    EntryResult r;
    r.record = record;
    r.outcome = EntryOutcome::kFailed;
    r.error = error;
    entries.push_back(std::move(r));
  }
  return entries;
}

// The entries asked for, read from the list as it stands, and its header; a record the
// list does not hold is not found.
struct ReadEntries {
  int error = 0;
  bbs::FileEntry header;
  std::vector<EntryResult> entries;
};
ReadEntries ReadRequested(const bbs::AreaRecord& area, const OpsRequest& request) {
  ReadEntries read;
  bbs::DirFile dir;
  if (read.error = bbs::OpenDirForRun(area, request.dry_run, dir); read.error != dos::kOk) {
    read.entries = FailedEntries(request, read.error);
    return read;
  }
  // Only the header and the records asked for: one entry of a long list is one read.
  const int32_t records = bbs::RecordCount(dir);
  if (records > 0) read.error = bbs::ReadRecord(dir, 0, read.header);
  for (int32_t record : request.records) {
    if (read.error != dos::kOk) break;
    EntryResult r;
    r.record = record;
    if (record >= 1 && record < records) {
      read.error = bbs::ReadRecord(dir, record, r.entry);
      r.name = bbs::RemoveSpaces(r.entry.FileName);
    } else {
      r.outcome = EntryOutcome::kNotFound;
    }
    read.entries.push_back(std::move(r));
  }
  bbs::CloseDirFile(dir);
  if (read.error != dos::kOk) read.entries = FailedEntries(request, read.error);
  return read;
}

// Every entry still to do ends with `error`, and the operation with it.
void StopAll(OpsResult& result, OpsStop stop, int error, const std::string& file) {
  result.stopped = stop;
  result.error = error;
  result.error_file = file;
  for (EntryResult& r : result.entries) {
    if (r.outcome == EntryOutcome::kDone) {
      r.outcome = EntryOutcome::kFailed;
      r.error = error;
    }
  }
}

void Count(OpsResult& result) {
  for (const EntryResult& r : result.entries) {
    result.done += r.outcome == EntryOutcome::kDone;
    result.skipped += r.outcome == EntryOutcome::kSkipped;
    result.not_found += r.outcome == EntryOutcome::kNotFound;
    result.failed += r.outcome == EntryOutcome::kFailed;
  }
}

// The start every operation shares: the entries read from `area`'s list into `result`
// (and its header into `header`). False when the list could not be read: `result` then
// says so, counted.
bool Start(const bbs::AreaRecord& area, const OpsRequest& request, OpsResult& result,
           bbs::FileEntry* header = nullptr) {
  ReadEntries read = ReadRequested(area, request);
  result.entries = std::move(read.entries);
  if (header) *header = read.header;
  if (read.error == dos::kOk) return true;
  StopAll(result, OpsStop::kReadingList, read.error, bbs::DirFilePath(area));
  Count(result);
  return false;
}

// Writes the header (the caller's, else the list's own) as record 0 with the entry count
// as it now stands. A DOS error.
int RefreshHeader(const std::string& list, const bbs::FileEntry& header) {
  bbs::DirFile dir;
  if (int error = bbs::OpenDirFile(list, dir); error != dos::kOk) return error;
  const int error = bbs::WriteHeader(dir, header);
  bbs::CloseDirFile(dir);
  return error;
}

// What a copy would give, without copying: for a dry run.
int PredictCopy(const std::string& source, const std::string& target, const std::string& folder) {
  if (source == target || dos::SameFile(source, target)) return 1;
  if (!bbs::FileExists(source)) return 2;
  if (bbs::FileExists(target)) return kCopySkipped;
  if (!dos::HostPath(folder)) return 3;
  return 0;
}

// A copy that never overwrites another file unasked.
int CopyAsking(const std::string& source, const std::string& folder, const std::string& name,
               const OpsCallbacks& callbacks) {
  const std::string target = folder + name;
  int result = bbs::CopyFile(source, target, false);
  if (result == kCopySkipped && callbacks.exists &&
      callbacks.exists(name, folder) == Overwrite::kOverwrite) {
    result = bbs::CopyFile(source, target, true);
  }
  return result;
}

// After the list change: what the caller chooses for each file that is in the folder.
void OfferFiles(const bbs::AreaRecord& area, bool dry_run, const OpsCallbacks& callbacks,
                OpsResult& result) {
  // The folders are worked out once each, not once per file: the marked entries' files
  // usually go to the one folder the sysop gave.
  std::optional<std::string> area_folder;
  std::optional<std::pair<FileChoice, std::string>> last_target;
  for (EntryResult& r : result.entries) {
    if (r.outcome != EntryOutcome::kDone) continue;
    r.file_there = IsPlainFileName(r.name) && bbs::FileExists(area.DownloadPath + r.name);
    if (!r.file_there || area.IsCdRom() || !callbacks.file_choice) continue;
    const FileChoice choice = callbacks.file_choice(r.name);
    r.file = choice.action;
    if (!area_folder) area_folder = bbs::EnsureDirectory(area.DownloadPath);
    const std::string source = *area_folder + r.name;
    if (choice.action == FileAction::kDelete) {
      if (!dry_run) DeleteIfExists(source);
      ++result.files_deleted;
    } else if (choice.action == FileAction::kMoveTo) {
      if (!last_target || last_target->first.folder != choice.folder ||
          last_target->first.make_folder != choice.make_folder) {
        last_target.emplace(choice, choice.make_folder ? bbs::EnsureDirectory(choice.folder)
                                                       : bbs::AddBackslash(choice.folder));
      }
      const std::string& folder = last_target->second;
      r.copy = dry_run ? PredictCopy(source, folder + r.name, folder)
                       : CopyAsking(source, folder, r.name, callbacks);
      if (r.copy != 0) continue;
      if (!dry_run) DeleteIfExists(source);
      ++result.files_copied;
    }
  }
}

// Offline and online: each entry changed in place over its current bytes, one header
// refresh after them all.
OpsResult UpdateEntries(const bbs::AreaRecord& area, const OpsRequest& request,
                        const OpsCallbacks& callbacks,
                        const std::function<void(EntryResult&, bbs::FileEntry&)>& change) {
  OpsResult result;
  const std::string list = bbs::DirFilePath(area);
  bbs::FileEntry own_header;
  if (!Start(area, request, result, &own_header)) return result;
  bbs::DirFile dir;
  if (!request.dry_run) {
    if (int error = bbs::OpenDirFile(list, dir); error != dos::kOk) {
      StopAll(result, OpsStop::kReadingList, error, list);
      Count(result);
      return result;
    }
  }
  for (EntryResult& r : result.entries) {
    if (r.outcome != EntryOutcome::kDone) continue;
    if (request.dry_run) {
      change(r, r.entry);
    } else {
      // The entry is changed as it stands now, so a download the BBS counted meanwhile
      // stays; a record that holds another entry by now is left alone.
      bool same = true;
      const std::string expected = r.entry.FileName;
      const int error = bbs::UpdateRecord(dir, r.record, [&](bbs::FileEntry& entry) {
        same = entry.FileName == expected;
        if (!same) return;
        change(r, entry);
        r.entry = entry;
      });
      if (error == dos::kReadFault || !same) {
        r.outcome = EntryOutcome::kNotFound;
        continue;
      }
      if (error != dos::kOk) {
        bbs::CloseDirFile(dir);
        StopAll(result, OpsStop::kWritingList, error, list);
        Count(result);
        return result;
      }
    }
    if (callbacks.entry) callbacks.entry(r.entry);
  }
  if (!request.dry_run) {
    bbs::CloseDirFile(dir);
    const bbs::FileEntry& header = request.header ? *request.header : own_header;
    if (int error = RefreshHeader(list, header); error != dos::kOk) {
      result.stopped = OpsStop::kHeader;
      result.error = error;
      result.error_file = list;
    }
  }
  Count(result);
  return result;
}

// Drops the entries marked done from the list at `list` in one change; an entry whose
// record holds another entry by then is not found. A DOS error.
int DropEntries(const std::string& list, std::vector<EntryResult*> entries,
                const OpsCallbacks& callbacks) {
  std::map<int32_t, EntryResult*> wanted;
  for (EntryResult* r : entries) wanted[r->record] = r;
  std::set<int32_t> dropped;
  int32_t read = 1;
  if (callbacks.record_read) callbacks.record_read(read);
  const bbs::RebuildResult rebuilt = bbs::CompactDirFile(
      list,
      [&](int32_t record, const bbs::FileEntryView& entry) {
        const auto it = wanted.find(record);
        if (it == wanted.end() || entry.FileName != it->second->entry.FileName) return true;
        dropped.insert(record);
        return false;
      },
      [&](int32_t) {
        if (callbacks.record_read) callbacks.record_read(++read);
      });
  if (rebuilt.error != dos::kOk) return rebuilt.error;
  for (EntryResult* r : entries) {
    if (!dropped.count(r->record)) r->outcome = EntryOutcome::kNotFound;
  }
  return dos::kOk;
}

std::vector<EntryResult*> DoneEntries(OpsResult& result) {
  std::vector<EntryResult*> done;
  for (EntryResult& r : result.entries) {
    if (r.outcome == EntryOutcome::kDone) done.push_back(&r);
  }
  return done;
}

}  // namespace

bool IsPlainFileName(const std::string& name) {
  return !name.empty() && name.find_first_of("\\/:*?") == std::string::npos;
}

bool FileInAreaFolder(const bbs::AreaRecord& area, const std::string& name) {
  return IsPlainFileName(name) && bbs::FileExists(area.DownloadPath + name) && !area.IsCdRom();
}

void DeleteIfExists(std::string_view dos_path) {
  if (bbs::FileExists(dos_path)) dos::Delete(dos_path);
}

OpsResult RemoveEntriesCore(const bbs::AreaRecord& area, const OpsRequest& request,
                            const OpsCallbacks& callbacks) {
  OpsResult result;
  const std::string list = bbs::DirFilePath(area);
  if (!Start(area, request, result)) return result;
  const std::vector<EntryResult*> done = DoneEntries(result);
  for (EntryResult* r : done) {
    if (callbacks.entry) callbacks.entry(r->entry);
  }
  if (!request.dry_run && !done.empty()) {
    if (int error = DropEntries(list, done, callbacks); error != dos::kOk) {
      StopAll(result, OpsStop::kWritingList, error, list);
      Count(result);
      return result;
    }
    if (request.header) {
      if (int error = RefreshHeader(list, *request.header); error != dos::kOk) {
        result.stopped = OpsStop::kHeader;
        result.error = error;
        result.error_file = list;
      }
    }
  }
  for (EntryResult& r : result.entries) {
    if (r.outcome == EntryOutcome::kDone && callbacks.list_changed) callbacks.list_changed(r.entry);
  }
  OfferFiles(area, request.dry_run, callbacks, result);
  Count(result);
  return result;
}

OpsResult OfflineEntriesCore(const bbs::AreaRecord& area, const OpsRequest& request,
                             const OpsCallbacks& callbacks) {
  OpsResult result = UpdateEntries(area, request, callbacks,
                                   [](EntryResult&, bbs::FileEntry& entry) { entry.Blocks = 0; });
  if (result.stopped == OpsStop::kReadingList || result.stopped == OpsStop::kWritingList) {
    return result;
  }
  for (EntryResult& r : result.entries) {
    if (r.outcome == EntryOutcome::kDone && callbacks.list_changed) callbacks.list_changed(r.entry);
  }
  OfferFiles(area, request.dry_run, callbacks, result);
  return result;
}

OpsResult OnlineEntriesCore(const bbs::AreaRecord& area, const OpsRequest& request,
                            const OpsCallbacks& callbacks) {
  const std::string folder = bbs::EnsureDirectory(area.DownloadPath);
  return UpdateEntries(area, request, callbacks, [&folder](EntryResult& r, bbs::FileEntry& entry) {
    r.size = bbs::FileSizeOf(folder + bbs::RemoveSpaces(entry.FileName));
    // The lost-file rule: a file that is not empty is online, however small.
    entry.Blocks = LostFileBlocks(r.size);
  });
}

OpsResult TransferEntriesCore(const bbs::AreaRecord& source, const bbs::AreaRecord& target,
                              bool keep_source, const OpsRequest& request,
                              const OpsCallbacks& callbacks) {
  OpsResult result;
  const std::string from_list = bbs::DirFilePath(source);
  const std::string to_list = bbs::DirFilePath(target);
  // The target list must be there before anything is copied.
  bbs::FileEntry target_header;
  {
    bbs::DirFile dir;
    if (int error = bbs::OpenDirForRun(target, request.dry_run, dir); error != dos::kOk) {
      result.entries = FailedEntries(request, error);
      StopAll(result, OpsStop::kTargetList, error, to_list);
      Count(result);
      return result;
    }
    std::vector<uint8_t> header;
    int32_t got = 0;
    if (bbs::ReadRecordBytes(dir, 0, 1, header, &got) == dos::kOk && got == 1) {
      target_header = bbs::ImageEntry(header, 0);
    }
    bbs::CloseDirFile(dir);
  }
  if (!Start(source, request, result)) return result;

  // The files first, each flushed in the target folder; an entry whose file could not be
  // copied stays where it is.
  const std::string from_folder = bbs::EnsureDirectory(source.DownloadPath);
  const std::string to_folder = bbs::EnsureDirectory(target.DownloadPath);
  std::vector<EntryResult*> moving;
  std::vector<bbs::FileEntry> appended;
  for (EntryResult& r : result.entries) {
    if (r.outcome != EntryOutcome::kDone) continue;
    if (callbacks.entry) callbacks.entry(r.entry);
    const std::string file = from_folder + r.name;
    r.file_there = IsPlainFileName(r.name) && bbs::FileExists(file) && !target.IsCdRom();
    if (r.file_there) {
      r.copy = request.dry_run ? PredictCopy(file, to_folder + r.name, to_folder)
                               : CopyAsking(file, to_folder, r.name, callbacks);
      if (r.copy != 0) {
        r.outcome = r.copy == kCopySkipped ? EntryOutcome::kSkipped : EntryOutcome::kFailed;
        if (request.records.size() == 1) result.stopped = OpsStop::kCopy;
        continue;
      }
      ++result.files_copied;
    }
    moving.push_back(&r);
    appended.push_back(r.entry);
  }
  if (request.dry_run || moving.empty()) {
    Count(result);
    return result;
  }

  // Then the entries, into the target list in one write.
  bbs::DirFile dir;
  int error = bbs::OpenDirFile(to_list, dir);
  if (error == dos::kOk) {
    const bbs::AppendResult added =
        bbs::AppendRecords(dir, appended, request.header ? *request.header : target_header);
    bbs::CloseDirFile(dir);
    error = added.error;
  }
  if (error != dos::kOk) {
    // Nothing has moved: the copies just made go again, the sources stay.
    for (EntryResult* r : moving) {
      if (r->file_there) DeleteIfExists(to_folder + r->name);
    }
    StopAll(result, OpsStop::kAppending, error, to_list);
    Count(result);
    return result;
  }
  if (!keep_source) {
    // Only now do the entries leave the source list, and their files its folder: at worst
    // an entry is in both lists and a file in both folders, never in neither.
    if (error = DropEntries(from_list, moving, callbacks); error != dos::kOk) {
      if (request.header) {
        RefreshHeader(from_list, *request.header);
        RefreshHeader(to_list, *request.header);
      }
      StopAll(result, OpsStop::kWritingList, error, from_list);
      Count(result);
      return result;
    }
    for (EntryResult* r : moving) {
      // One whose record held another entry by then is in both lists: its file stays too.
      if (r->outcome == EntryOutcome::kNotFound)
        r->outcome = EntryOutcome::kDone;
      else if (r->file_there && !source.IsCdRom())
        DeleteIfExists(from_folder + r->name);
    }
  }
  if (request.header) {
    error = RefreshHeader(from_list, *request.header);
    if (int e = RefreshHeader(to_list, *request.header); error == dos::kOk) error = e;
    if (error != dos::kOk) {
      result.stopped = OpsStop::kHeader;
      result.error = error;
    }
  }
  Count(result);
  return result;
}

}  // namespace fileops
