/*
 * Moves one entry of the open area to another area and tells each step in one box. Both area
 * records are re-read from FBOARDS.DAT, the source becomes the current area, and
 * TransferEntriesCore does the work for a one-record request whose header refresh writes the
 * working record. The result's stop kind and the entry's copy code then choose the lines shown,
 * and the current area becomes the target once the copy outcome is on screen.
 */
#include "fileops/move.h"

#include <string>

#include "bbs/helpers.h"
#include "bbs/state.h"
#include "dos/dos.h"
#include "fileops/remove.h"
#include "fileops/screen_state.h"
#include "tui/keys.h"
#include "tui/screen.h"

namespace fileops {

namespace {

// One end of the move: its record, folder and list.
struct MoveEnd {
  bbs::AreaRecord area;
  std::string folder;  // EnsureDirectory form
  std::string list;    // the .DIR file
  std::string number;  // as the screens show it
};

bool ReadEnd(const bbs::AreaRef& ref, MoveEnd& end, int* error) {
  if (!bbs::ReadAreaRecord(ref.record, end.area, error)) return false;
  end.folder = bbs::EnsureDirectory(end.area.DownloadPath);
  end.list = bbs::DirFilePath(end.area);
  // Row 3 of the area list shows as "Area #2".
  end.number = std::to_string(ref.row - 1);
  return true;
}

void Stop(int row, const std::string& text) {
  tui::WriteCentred(row, 11, 1, text);
  PressAnyKey();
}

std::string ErrorText(const char* what, const std::string& path, int error) {
  return what + path + " - " + std::to_string(error);
}

}  // namespace

// The move itself (and its crash-safe order) is TransferEntriesCore's; this screen draws
// its texts and asks its question.
void MoveToArea(int32_t record, const bbs::AreaRef& source, const bbs::AreaRef& target) {
  tui::ClearWorkArea();
  tui::ShowTitleScreen();
  tui::DrawFilledBox(3, 9, 78, 16, 9, 1, 1);
  MoveEnd from, to;
  int error = dos::kOk;
  // The target is read only when the source was read; `error` holds the code of whichever read
  // failed.
  if (!ReadEnd(source, from, &error) || !ReadEnd(target, to, &error)) {
    Stop(10, "Error reading FBOARDS.DAT! IOResult " + std::to_string(error));
    return;
  }
  fileops::CurrentArea = from.area;
  OpsRequest request;
  request.records = {record};
  // The header refresh writes the working record, which holds the moved entry.
  request.header = &fileops::WorkingRecord;
  OpsCallbacks callbacks;
  callbacks.entry = [&](const bbs::FileEntry& entry) {
    fileops::WorkingRecord = entry;
    tui::WriteCentred(
        10, 11, 1,
        "Copying " + from.folder + bbs::RemoveSpaces(entry.FileName) + " to " + to.folder);
  };
  callbacks.exists = AskOverwrite;
  callbacks.record_read = [](int32_t read) { ShowRecordsRead(12, read); };
  const OpsResult result = TransferEntriesCore(from.area, to.area, false, request, callbacks);
  // The request names a single record, so the first entry result is that record's.
  const EntryResult& r = result.entries.front();
  if (result.stopped == OpsStop::kTargetList) return Stop(14, "Error reading " + to.list);
  // A record missing from the source list is told as a read error of that list.
  if (result.stopped == OpsStop::kReadingList || r.outcome == EntryOutcome::kNotFound) {
    return Stop(12, "Error reading " + from.list);
  }
  const std::string& name = r.name;
  // A negative copy code means no copy was made because the file was not in the source folder; any
  // non-zero code ends the screen with the copy's text.
  if (r.copy >= 0) {
    tui::WriteCentred(11, 11, 1, CopyResultText(r.copy, CopyTexts::kOther));
    if (r.copy != 0) return PressAnyKey();
    if (from.area.IsCdRom()) {
      tui::WriteCentred(11, 11, 1, "You cannot delete a file from a CD ROM drive.");
    }
  } else {
    tui::WriteCentred(11, 11, 1, from.folder + name + " was not in this directory.");
  }
  fileops::CurrentArea = to.area;
  // Appending to the target comes first, so its failure leaves both lists as they were; a failure
  // writing the source list comes after the append and leaves the entry in both.
  if (result.stopped == OpsStop::kAppending) {
    return Stop(12, ErrorText("Error writing ", to.list, result.error) + ". Nothing moved.");
  }
  if (result.stopped == OpsStop::kWritingList) {
    return Stop(
        13, ErrorText("Error writing ", from.list, result.error) + ". The entry is in both lists.");
  }
  tui::WriteCentred(12, 15, 1, name + " erased from " + from.folder);
  tui::WriteCentred(13, 15, 1, "Removing .DIR file entry for " + name);
  tui::WriteCentred(14, 15, 1, "Adding " + name + " .DIR file entry to Area #" + to.number);
  tui::WriteCentred(15, 15, 1,
                    name + " moved from Area #" + from.number + " to Area #" + to.number);
  tui::WriteCentred(16, 11, 1, "Press any key");
  tui::GetKey();
}

}  // namespace fileops
