#include "fileops/remove.h"

#include <algorithm>
#include <functional>
#include <string>

#include "bbs/areas_data.h"
#include "bbs/dirfile.h"
#include "bbs/files.h"
#include "bbs/helpers.h"
#include "bbs/state.h"
#include "dos/dos.h"
#include "fileops/data_screens.h"
#include "tui/field.h"
#include "tui/keys.h"
#include "tui/picklist.h"
#include "tui/screen.h"

namespace fileops {

namespace {

struct CopyText {
  const char* remove;
  const char* other;
};
// By CopyFile's result, 0 to 4.
constexpr CopyText kCopyTexts[] = {
    {"Copy successful.", "Copy successful."},
    {"Source and Target Filenames are the same. File not copied.",
     "Source and Target Filenames the same. File not copied."},
    {"Source file not found. File not copied.", "Source file not found. File not copied."},
    {"Unable to create target file. File not copied.",
     "Unable to create target file. File not copied."},
    {"Error copying file. File not copied.", "Error copying file. File not copied."},
};

const char kMoveQuestion[] = "Move it to what Drive/Directory? ";

// Reads entry `record` of the current area's list into the working record, lets `change`
// alter it and writes it back in place. False (nothing written) when the list cannot be
// opened or holds no such entry.
bool UpdateEntry(int32_t record, const std::function<void(bbs::FileEntry&)>& change) {
  bbs::DirFile dir;
  if (bbs::OpenDirFile(bbs::DirFilePath(bbs::CurrentArea), dir) != dos::kOk) return false;
  const bool present = record >= 1 && record < bbs::RecordCount(dir);
  if (present) {
    bbs::WorkingRecord = fileops::ReadRecord(dir, record);
    if (change) {
      change(bbs::WorkingRecord);
      fileops::WriteRecord(dir, record, bbs::WorkingRecord);
    }
  }
  bbs::CloseDirFile(dir);
  return present;
}

void ShowCopyResult(int row, int result, CopyTexts texts, int fg) {
  tui::WriteCentred(row, fg, 1, CopyResultText(result, texts));
}

// The file's own folder as the operations use it (upper case, created when missing).
std::string AreaFolder() {
  return bbs::EnsureDirectory(bbs::CurrentArea.DownloadPath);
}

void OfferRemovedFileActions(const std::string& name) {
  UseOperationFieldSettings();
  int choice = 1;
  tui::ChoiceMenu(11, 19, name + " Exists, Do what? ", "Kill_It Move/Then_Kill Quit", choice);
  const std::string source = AreaFolder() + name;
  if (choice == 1) {
    DeleteIfExists(source);
  } else if (choice == 2) {
    std::string answer;
    tui::ReadText(2, 16, 45, kMoveQuestion, 1, answer);
    const int result = bbs::CopyFile(source, bbs::EnsureDirectory(answer) + name, true);
    ShowCopyResult(17, result, CopyTexts::kRemove, result == 0 ? 10 : 14);
    if (result == 0) DeleteIfExists(source);
  }
}

// False when a failed copy has already ended the screen with its key wait.
bool OfferOfflineFileActions(const std::string& name) {
  UseOperationFieldSettings();
  int choice = 1;
  tui::ChoiceMenu(7, 16, "Do what with the file?  ", "Delete_It Move_and_Delete_It Leave_It_Alone",
                  choice);
  const std::string source = AreaFolder() + name;
  if (choice == 1) {
    DeleteIfExists(source);
  } else if (choice == 2) {
    std::string answer;
    tui::ReadText(11, 18, 35, kMoveQuestion, 0, answer);
    // Here the folder must exist already: it is not created.
    const int result = bbs::CopyFile(source, bbs::AddBackslash(answer) + name, true);
    ShowCopyResult(20, result, CopyTexts::kOther, 11);
    if (result != 0) {
      PressAnyKey();
      return false;
    }
    DeleteIfExists(source);
  }
  return true;
}

void DrawOperationBox(const char* title) {
  tui::ShowTitleScreen();
  tui::DrawFilledBox(5, 11, 75, 22, 9, 1, 1);
  tui::WriteCentred(11, 11, 2, title);
}

}  // namespace

std::string CopyResultText(int result, CopyTexts texts) {
  if (result < 0 || result > 4) result = 4;
  return texts == CopyTexts::kRemove ? kCopyTexts[result].remove : kCopyTexts[result].other;
}

void UseOperationFieldSettings() {
  // The list screens' settings with white fields, blue words and a cyan frame.
  tui::SetListFieldSettings();
  auto& s = tui::FieldSettings;
  s.FieldColours = {15, 1};
  s.WordColours = {9, 1};
  s.BoxColours = {3, 1};
}

void PressAnyKey() {
  tui::WriteCentred(22, 14, 3, " Press any key ");
  tui::GetKey();
}

bool IsPlainFileName(const std::string& name) {
  return !name.empty() && name.find_first_of("\\/:*?") == std::string::npos;
}

bool ReadWorkingEntry(int32_t record) {
  return UpdateEntry(record, nullptr);
}

uint16_t BlocksForSize(int64_t size) {
  return bbs::Held16(size / bbs::kBlockSize);
}

void DeleteIfExists(std::string_view dos_path) {
  if (bbs::FileExists(dos_path)) dos::Delete(dos_path);
}

int DropDirEntry(int32_t record, int counter_row) {
  tui::WriteAt(30, counter_row, 15, 1, "Entries added : ");
  // Records read so far, the header first.
  int32_t read = 1;
  tui::WriteAt(46, counter_row, 11, 1, std::to_string(read));
  const bbs::RebuildResult result = bbs::CompactDirFile(
      bbs::DirFilePath(bbs::CurrentArea),
      [record](int32_t index, const bbs::FileEntry&) { return index != record; },
      [&read, counter_row](int32_t) {
        tui::WriteAt(46, counter_row, 11, 1, std::to_string(++read));
      });
  return result.error;
}

void RemoveEntry(int32_t record, std::string_view) {
  tui::ShowTitleScreen();
  tui::DrawFilledBox(5, 5, 75, 21, 9, 1, 1);
  tui::WriteCentred(5, 11, 3, " Remove a file ");
  const bbs::AreaRecord& area = bbs::CurrentArea;
  const std::string dir_path = bbs::DirFilePath(area);
  if (!ReadWorkingEntry(record)) {
    tui::WriteCentred(13, 11, 1, "Error reading " + dir_path);
    return;
  }
  const std::string name = bbs::RemoveSpaces(bbs::WorkingRecord.FileName);
  tui::WriteCentred(12, 15, 1, "Removing entry for " + name + "...");
  if (int error = DropDirEntry(record, 13); error != dos::kOk) {
    tui::WriteCentred(
        14, 14, 1,
        "Error writing " + dir_path + " - " + std::to_string(error) + ". Nothing removed.");
    PressAnyKey();
    return;
  }
  fileops::RefreshDirHeader(area);
  tui::WriteCentred(13, 15, 1, ".DIR file entry for " + name + " is removed.");
  if (IsPlainFileName(name) && bbs::FileExists(area.DownloadPath + name)) {
    if (area.IsCdRom()) {
      tui::WriteCentred(15, 14, 1, area.DownloadPath + name + " was not in this directory.");
    } else {
      OfferRemovedFileActions(name);
    }
  }
  PressAnyKey();
}

void MakeOffline(int32_t record, std::string_view) {
  DrawOperationBox(" Make Offline ");
  tui::WriteCentred(13, 11, 1, "Setting filesize in .DIR file as 0.");
  if (!UpdateEntry(record, [](bbs::FileEntry& entry) { entry.Blocks = 0; })) {
    tui::WriteCentred(13, 14, 1, "Error reading the .DIR file list.");
    return;
  }
  const bbs::AreaRecord& area = bbs::CurrentArea;
  fileops::RefreshDirHeader(area);
  tui::WriteCentred(14, 11, 1, "Filesize in .DIR file set to 0.");
  const std::string stored = bbs::WorkingRecord.FileName;
  const std::string name = bbs::RemoveSpaces(stored);
  if (!IsPlainFileName(name) || !bbs::FileExists(area.DownloadPath + stored) || area.IsCdRom()) {
    tui::WriteCentred(17, 11, 1, area.DownloadPath + stored + " was not in this directory.");
  } else if (!OfferOfflineFileActions(name)) {
    return;
  }
  PressAnyKey();
}

void ReturnOnline(int32_t record, std::string_view) {
  DrawOperationBox(" Return Online ");
  tui::WriteCentred(13, 11, 1, "Setting filesize in .DIR file as actual filesize.");
  int64_t size = -1;
  const bool done = UpdateEntry(record, [&size](bbs::FileEntry& entry) {
    size = bbs::FileSizeOf(AreaFolder() + bbs::RemoveSpaces(entry.FileName));
    entry.Blocks = BlocksForSize(size);
  });
  if (!done) {
    tui::WriteCentred(13, 14, 1, "Error reading the .DIR file list.");
    return;
  }
  fileops::RefreshDirHeader(bbs::CurrentArea);
  tui::WriteCentred(14, 11, 1, "Filesize in .DIR file set to " + std::to_string(size));
  PressAnyKey();
}

}  // namespace fileops
