/*
 * Runs one entries command on one area for the batch run. MatchNames reads the area's list once
 * and picks the records whose names match any NAME. Run hands those records to the fileops core
 * for the command, with a file choice taken from the options. EntriesArea turns the result into
 * the AreaReport's notes and counts. The count names come from kCounts by command, so remove,
 * offline and online report files under "files_moved" and copy under "files_copied".
 * EntriesIncomplete reads only the summed totals of a whole BatchReport.
 */
#include "app/batch_entries.h"

#include <string>
#include <vector>

#include "bbs/dirfile.h"
#include "bbs/helpers.h"
#include "bbs/list_image.h"
#include "dos/dos.h"
#include "fileops/entry_ops.h"
#include "fileops/remove.h"
#include "tui/text.h"

namespace app {
namespace {

// The records whose stored name (padding removed) matches a NAME, ignoring case, DOS
// wildcards allowed; every record once, in list order. `matched[k]` says whether NAME k
// matched anything.
int MatchNames(const bbs::AreaRecord& area, const std::vector<std::string>& names,
               std::vector<int32_t>& records, std::vector<bool>& matched) {
  bbs::DirFile dir;
  // The list is read whole into an image and closed at once, so the matching below works on the
  // image alone.
  if (int error = bbs::OpenDirForRun(area, true, dir); error != dos::kOk) return error;
  int error = dos::kOk;
  const std::vector<uint8_t> image = bbs::ReadDirImage(dir, &error);
  bbs::CloseDirFile(dir);
  if (error != dos::kOk) return error;
  // matched is sized only after a good read; on an error it is left as it was, and EntriesArea
  // returns before reading it.
  matched.assign(names.size(), false);
  std::vector<std::string> patterns;
  for (const std::string& n : names) patterns.push_back(tui::UpperCaseText(n));
  // Records are counted from 1, so record 0 of the image is never matched; with an image of 5
  // records, records 1 to 4 are checked.
  for (int32_t record = 1; record < bbs::ImageRecords(image); ++record) {
    const std::string name = bbs::RemoveSpaces(bbs::ImageEntry(image, record).FileName);
    bool wanted = false;
    // Every pattern is tried without stopping at the first hit, so each NAME that matches is
    // marked; with "*.ZIP" and "A*" against "ARC.ZIP" both are marked, yet the record is pushed
    // once.
    for (size_t k = 0; k < patterns.size(); ++k) {
      if (dos::WildcardMatch(patterns[k], name)) {
        matched[k] = true;
        wanted = true;
      }
    }
    if (wanted) records.push_back(record);
  }
  return dos::kOk;
}

struct CommandCounts {
  Command command;
  const char* entries;  // the count of entries done
  const char* files;    // the count of files copied (moved, for remove and offline)
};
constexpr CommandCounts kCounts[] = {
    {Command::kRemove, "removed", "files_moved"},
    {Command::kOffline, "offline", "files_moved"},
    {Command::kOnline, "online", "files_moved"},
    {Command::kMove, "moved_entries", "files_moved"},
    {Command::kCopy, "copied_entries", "files_copied"},
};

fileops::OpsResult Run(Command command, const bbs::AreaRecord& area, const bbs::AreaRecord* target,
                       const Options& options, const fileops::OpsRequest& request) {
  fileops::OpsCallbacks callbacks;
  // Nobody is asked: the file goes where the command line says, and a file already under
  // the target name is never replaced (the entry's own file stays).
  callbacks.file_choice = [&options](const std::string&) {
    fileops::FileChoice choice;
    if (options.delete_file) choice.action = fileops::FileAction::kDelete;
    // Checked after delete_file, so when both options are given the file is moved, not deleted.
    if (options.move_file) {
      choice.action = fileops::FileAction::kMoveTo;
      choice.folder = *options.move_file;
    }
    return choice;
  };
  switch (command) {
    case Command::kRemove:
      return fileops::RemoveEntriesCore(area, request, callbacks);
    case Command::kOffline:
      return fileops::OfflineEntriesCore(area, request, callbacks);
    case Command::kOnline:
      return fileops::OnlineEntriesCore(area, request, callbacks);
    // Move and copy land here, and target is dereferenced, so the caller must pass a target area
    // for them.
    default:
      return fileops::TransferEntriesCore(area, *target, command == Command::kCopy, request,
                                          callbacks);
  }
}

std::string EntryNote(const fileops::EntryResult& r) {
  if (r.outcome == fileops::EntryOutcome::kFailed) {
    return r.name + ": error " + std::to_string(r.error) + " (" + dos::ErrorText(r.error) + ")";
  }
  return r.name + ": " + fileops::CopyResultText(r.copy, fileops::CopyTexts::kOther);
}

}  // namespace

void EntriesArea(const bbs::AreaRecord& area, const bbs::AreaRecord* target, const Options& options,
                 AreaReport& report) {
  fileops::OpsRequest request;
  request.dry_run = options.dry_run;
  std::vector<bool> matched;
  // A list that cannot be read leaves the whole area undone, with the .DIR path as the file
  // concerned.
  if (int error = MatchNames(area, options.names, request.records, matched); error != dos::kOk) {
    report.error = error;
    report.error_file = report.dir;
    return;
  }
  int64_t unmatched = 0;
  for (size_t k = 0; k < options.names.size(); ++k) {
    if (matched[k]) continue;
    ++unmatched;
    report.notes.push_back("no entry matches " + options.names[k]);
  }
  fileops::OpsResult result;
  // When no NAME matched, no core runs, and the counts below come from a default-built OpsResult.
  if (!request.records.empty()) result = Run(options.command, area, target, options, request);
  // Any stop other than kCopy turns the area into an error and drops its counts; a kCopy stop
  // still reports what was done.
  if (result.stopped != fileops::OpsStop::kNone && result.stopped != fileops::OpsStop::kCopy) {
    report.error = result.error;
    report.error_file = result.error_file;
    return;
  }
  for (const fileops::EntryResult& r : result.entries) {
    const bool copy_failed = r.copy > 0 && r.copy != fileops::kCopySkipped;
    // A note is written for failed and skipped entries, for copies that failed, and for done
    // entries whose file copy was skipped.
    if (r.outcome == fileops::EntryOutcome::kFailed || copy_failed ||
        r.outcome == fileops::EntryOutcome::kSkipped ||
        (r.copy == fileops::kCopySkipped && r.outcome == fileops::EntryOutcome::kDone)) {
      report.notes.push_back(EntryNote(r));
    }
  }
  // Only done entries are summed here, so an entry whose outcome is already kFailed does not add
  // to "failed" a second time through this sum.
  int32_t copies_failed = 0;
  for (const fileops::EntryResult& r : result.entries) {
    copies_failed +=
        r.copy > 0 && r.copy != fileops::kCopySkipped && r.outcome == fileops::EntryOutcome::kDone;
  }
  // Falls back to the first row, the remove names, when the command has no row.
  const CommandCounts* counts = &kCounts[0];
  for (const CommandCounts& c : kCounts) {
    if (c.command == options.command) counts = &c;
  }
  report.counts = {{counts->entries, result.done},
                   {"files_deleted", result.files_deleted},
                   {counts->files, result.files_copied},
                   {"skipped", result.skipped},
                   {"not_found", result.not_found},
                   {"failed", result.failed + copies_failed},
                   {"unmatched", unmatched}};
}

bool EntriesIncomplete(const BatchReport& report) {
  for (const auto& [name, value] : report.Totals()) {
    // One name that matched nothing, or one failed or vanished entry, in any area is enough to
    // make the run incomplete.
    if ((name == "unmatched" || name == "failed" || name == "not_found") && value > 0) return true;
  }
  return false;
}

}  // namespace app
