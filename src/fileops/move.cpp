#include "fileops/move.h"

#include <string>

#include "bbs/dirfile.h"
#include "bbs/files.h"
#include "bbs/helpers.h"
#include "bbs/state.h"
#include "dos/dos.h"
#include "fileops/data_screens.h"
#include "fileops/remove.h"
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

// Appends the entry to the end of a list, flushed; a DOS error.
int AppendTo(const std::string& list, const bbs::FileEntry& entry) {
  bbs::DirFile dir;
  if (int error = bbs::OpenDirFile(list, dir); error != dos::kOk) return error;
  int error = dos::kOk;
  bbs::AppendRecord(dir, entry, &error);
  bbs::CloseDirFile(dir);
  return error;
}

void RefreshHeaders(const MoveEnd& from, const MoveEnd& to) {
  bbs::CurrentArea = from.area;
  fileops::RefreshDirHeader(from.area);
  bbs::CurrentArea = to.area;
  fileops::RefreshDirHeader(to.area);
}

}  // namespace

// The order keeps everything findable across a crash at any moment: the file is copied
// and flushed, the entry is appended to the target list (flushed), then dropped from the
// source list, and only then is the source file deleted. At worst an entry is in both
// lists and a file in both folders, never in neither.
void MoveToArea(int32_t record, const bbs::AreaRef& source, const bbs::AreaRef& target) {
  tui::ClearWorkArea();
  tui::ShowTitleScreen();
  tui::DrawFilledBox(3, 9, 78, 16, 9, 1, 1);
  MoveEnd from, to;
  int error = dos::kOk;
  if (!ReadEnd(source, from, &error) || !ReadEnd(target, to, &error)) {
    Stop(10, "Error reading FBOARDS.DAT! IOResult " + std::to_string(error));
    return;
  }
  bbs::DirFile probe;
  if (bbs::OpenDirFile(to.list, probe) != dos::kOk) {
    Stop(14, "Error reading " + to.list);
    return;
  }
  bbs::CloseDirFile(probe);
  bbs::CurrentArea = from.area;
  if (!ReadWorkingEntry(record)) {
    Stop(12, "Error reading " + from.list);
    return;
  }
  const bbs::FileEntry saved = bbs::WorkingRecord;
  const std::string name = bbs::RemoveSpaces(saved.FileName);
  const std::string source_file = from.folder + name;
  const std::string target_file = to.folder + name;
  tui::WriteCentred(10, 11, 1, "Copying " + source_file + " to " + to.folder);

  bool copied = false;
  if (IsPlainFileName(name) && bbs::FileExists(source_file) && !to.area.IsCdRom()) {
    const int result = bbs::CopyFile(source_file, target_file, true);
    tui::WriteCentred(11, 11, 1, CopyResultText(result, CopyTexts::kOther));
    if (result != 0) {
      PressAnyKey();
      return;
    }
    copied = true;
    if (from.area.IsCdRom()) {
      tui::WriteCentred(11, 11, 1, "You cannot delete a file from a CD ROM drive.");
    }
  } else {
    tui::WriteCentred(11, 11, 1, source_file + " was not in this directory.");
  }

  if (int e = AppendTo(to.list, saved); e != dos::kOk) {
    // Nothing has moved: the copy just made goes again, the source stays.
    if (copied) DeleteIfExists(target_file);
    Stop(12, ErrorText("Error writing ", to.list, e) + ". Nothing moved.");
    return;
  }
  if (int e = DropDirEntry(record, 12); e != dos::kOk) {
    // The entry is in both lists now; the source file stays with its entry.
    RefreshHeaders(from, to);
    Stop(13, ErrorText("Error writing ", from.list, e) + ". The entry is in both lists.");
    return;
  }
  if (copied && !from.area.IsCdRom()) DeleteIfExists(source_file);

  tui::WriteCentred(12, 15, 1, name + " erased from " + from.folder);
  tui::WriteCentred(13, 15, 1, "Removing .DIR file entry for " + name);
  tui::WriteCentred(14, 15, 1, "Adding " + name + " .DIR file entry to Area #" + to.number);
  RefreshHeaders(from, to);
  tui::WriteCentred(15, 15, 1,
                    name + " moved from Area #" + from.number + " to Area #" + to.number);
  tui::WriteCentred(16, 11, 1, "Press any key");
  tui::GetKey();
}

}  // namespace fileops
