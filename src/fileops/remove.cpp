/*
 * Holds the pieces the entry screens share: the copy-result texts, the two file menus, the
 * overwrite question, the operation box and the any-key pause, plus the one-entry screens for
 * remove, offline and online. Each screen builds a request for one record with the working record
 * as header, fills the core's callbacks so progress appears while the core runs, calls the core,
 * then reports by the result's stop kind and the entry's outcome. The callbacks store the entry in
 * fileops::WorkingRecord, which the header refresh then writes.
 */
#include "fileops/remove.h"

#include <string>

#include "bbs/areas_data.h"
#include "bbs/files.h"
#include "bbs/helpers.h"
#include "bbs/state.h"
#include "dos/dos.h"
#include "fileops/data_screens.h"
#include "fileops/screen_state.h"
#include "tui/field.h"
#include "tui/keys.h"
#include "tui/picklist.h"
#include "tui/screen.h"

namespace fileops {

namespace {

// Two wordings of each copy result, one for the remove screen and one for every other caller; they
// differ only for result 1.
struct CopyText {
  const char* remove;
  const char* other;
};
// By CopyFile's result, 0 to 5.
constexpr CopyText kCopyTexts[] = {
    {"Copy successful.", "Copy successful."},
    {"Source and Target Filenames are the same. File not copied.",
     "Source and Target Filenames the same. File not copied."},
    {"Source file not found. File not copied.", "Source file not found. File not copied."},
    {"Unable to create target file. File not copied.",
     "Unable to create target file. File not copied."},
    {"Error copying file. File not copied.", "Error copying file. File not copied."},
    {"Target file exists. File not copied.", "Target file exists. File not copied."},
};
constexpr int kLastCopyText = 5;

const char kMoveQuestion[] = "Move it to what Drive/Directory? ";

// The one entry a screen works on, through the core's callbacks. The working record holds
// the entry as the core read it, and the header refresh writes it, as it always has.
OpsRequest OneEntry(int32_t record) {
  OpsRequest request;
  request.records = {record};
  request.header = &fileops::WorkingRecord;
  return request;
}

// Sets only the entry and exists callbacks; a screen that assigns entry afterwards replaces this
// one and must store the working record itself, as the remove screen does.
void KeepAsWorkingRecord(OpsCallbacks& callbacks) {
  callbacks.entry = [](const bbs::FileEntry& entry) { fileops::WorkingRecord = entry; };
  callbacks.exists = AskOverwrite;
}

void ShowCopyResult(int row, int result, CopyTexts texts, int fg) {
  tui::WriteCentred(row, fg, 1, CopyResultText(result, texts));
}

}  // namespace

// Kill_It starts in focus. Only Move/Then_Kill reads a folder and asks for it to be made; Quit
// returns the FileChoice as default-constructed.
FileChoice AskRemovedFile(const std::string& prompt) {
  UseOperationFieldSettings();
  int choice = 1;
  tui::ChoiceMenu(11, 19, prompt, "Kill_It Move/Then_Kill Quit", choice);
  FileChoice answer;
  if (choice == 1) answer.action = FileAction::kDelete;
  if (choice == 2) {
    answer.action = FileAction::kMoveTo;
    answer.make_folder = true;
    tui::ReadText(2, 16, 45, kMoveQuestion, 1, answer.folder);
  }
  return answer;
}

FileChoice AskOfflineFile(const std::string& prompt) {
  UseOperationFieldSettings();
  int choice = 1;
  // Here Leave_It_Alone returns the default FileChoice, and the move answer does not set
  // make_folder, unlike the remove menu.
  tui::ChoiceMenu(7, 16, prompt, "Delete_It Move_and_Delete_It Leave_It_Alone", choice);
  FileChoice answer;
  if (choice == 1) answer.action = FileAction::kDelete;
  if (choice == 2) {
    answer.action = FileAction::kMoveTo;
    tui::ReadText(11, 18, 35, kMoveQuestion, 0, answer.folder);
  }
  return answer;
}

void DrawOperationBox(const char* title) {
  tui::ShowTitleScreen();
  tui::DrawFilledBox(5, 11, 75, 22, 9, 1, 1);
  // The title sits on the box's top edge, row 11.
  tui::WriteCentred(11, 11, 2, title);
}

namespace {

// The header refresh's failure, where the refresh of every screen shows it.
void ShowHeaderError(const OpsResult& result) {
  // Only a header failure is shown here; list read and write failures have their own lines on each
  // screen.
  if (result.stopped != OpsStop::kHeader) return;
  tui::WriteCentred(13, 11, 1,
                    "Error reading " + result.error_file + " - " + std::to_string(result.error));
}

}  // namespace

std::string CopyResultText(int result, CopyTexts texts) {
  // A code outside 0 to 5, such as -1 or 7, reads as entry 4, "Error copying file. File not
  // copied."
  if (result < 0 || result > kLastCopyText) result = 4;
  return texts == CopyTexts::kRemove ? kCopyTexts[result].remove : kCopyTexts[result].other;
}

Overwrite AskOverwrite(const std::string& name, const std::string& folder) {
  UseOperationFieldSettings();
  // Rows 23 and 24 are cleared first so a longer earlier text leaves no tail. Skip starts in
  // focus, so only a chosen Overwrite replaces the file.
  tui::ClearRect(1, 23, tui::kColumns, 24, 15, 1);
  tui::WriteCentred(23, 14, 1, name + " already exists in " + folder);
  int choice = 2;
  tui::ChoiceMenu(33, 24, "", "Overwrite Skip", choice);
  return choice == 1 ? Overwrite::kOverwrite : Overwrite::kSkip;
}

void ShowRecordsRead(int row, int32_t records_read) {
  // The label is drawn once, on the first entry read; later calls rewrite only the number at
  // column 46, so counts 1 then 2 end as "Entries added : 2".
  if (records_read == 1) tui::WriteAt(30, row, 15, 1, "Entries added : ");
  tui::WriteAt(46, row, 11, 1, std::to_string(records_read));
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

void RemoveEntry(int32_t record, std::string_view) {
  tui::ShowTitleScreen();
  tui::DrawFilledBox(5, 5, 75, 21, 9, 1, 1);
  tui::WriteCentred(5, 11, 3, " Remove a file ");
  const bbs::AreaRecord& area = fileops::CurrentArea;
  const std::string dir_path = bbs::DirFilePath(area);
  OpsCallbacks callbacks;
  KeepAsWorkingRecord(callbacks);
  // Replaces the callback KeepAsWorkingRecord set, so it stores the working record again before
  // showing the name.
  callbacks.entry = [](const bbs::FileEntry& entry) {
    fileops::WorkingRecord = entry;
    tui::WriteCentred(12, 15, 1, "Removing entry for " + bbs::RemoveSpaces(entry.FileName) + "...");
  };
  callbacks.record_read = [](int32_t read) { ShowRecordsRead(13, read); };
  callbacks.list_changed = [](const bbs::FileEntry& entry) {
    tui::WriteCentred(13, 15, 1,
                      ".DIR file entry for " + bbs::RemoveSpaces(entry.FileName) + " is removed.");
  };
  // Asked with the file's name each time the core asks what to do with a file.
  callbacks.file_choice = [](const std::string& name) {
    return AskRemovedFile(name + " Exists, Do what? ");
  };
  const OpsResult result = RemoveEntriesCore(area, OneEntry(record), callbacks);
  const EntryResult& r = result.entries.front();
  // An entry no longer in the list is reported as a read error of the .DIR.
  if (result.stopped == OpsStop::kReadingList || r.outcome == EntryOutcome::kNotFound) {
    tui::WriteCentred(13, 11, 1, "Error reading " + dir_path);
    PressAnyKey();  // else the screen goes before the sysop could read why
    return;
  }
  // A failed write leaves the list as it was, hence "Nothing removed."
  if (result.stopped == OpsStop::kWritingList) {
    tui::WriteCentred(
        14, 14, 1,
        "Error writing " + dir_path + " - " + std::to_string(result.error) + ". Nothing removed.");
    PressAnyKey();
    return;
  }
  if (r.file_there && area.IsCdRom()) {
    tui::WriteCentred(15, 14, 1, area.DownloadPath + r.name + " was not in this directory.");
  }
  // A copy code of 0 or more means a copy was tried; green on success, yellow otherwise.
  if (r.copy >= 0) ShowCopyResult(17, r.copy, CopyTexts::kRemove, r.copy == 0 ? 10 : 14);
  PressAnyKey();
}

void MakeOffline(int32_t record, std::string_view) {
  DrawOperationBox(" Make Offline ");
  tui::WriteCentred(13, 11, 1, "Setting filesize in .DIR file as 0.");
  const bbs::AreaRecord& area = fileops::CurrentArea;
  OpsCallbacks callbacks;
  KeepAsWorkingRecord(callbacks);
  // Called once the list has changed; it checks the folder by the entry's name without spaces,
  // while the missing-file line shows the name as stored.
  callbacks.list_changed = [&area](const bbs::FileEntry& entry) {
    tui::WriteCentred(14, 11, 1, "Filesize in .DIR file set to 0.");
    if (!FileInAreaFolder(area, bbs::RemoveSpaces(entry.FileName))) {
      tui::WriteCentred(17, 11, 1,
                        area.DownloadPath + entry.FileName + " was not in this directory.");
    }
  };
  callbacks.file_choice = [](const std::string&) {
    return AskOfflineFile("Do what with the file?  ");
  };
  const OpsResult result = OfflineEntriesCore(area, OneEntry(record), callbacks);
  const EntryResult& r = result.entries.front();
  if (result.stopped == OpsStop::kReadingList || r.outcome == EntryOutcome::kNotFound) {
    tui::WriteCentred(13, 14, 1, "Error reading the .DIR file list.");
    PressAnyKey();  // else the screen goes before the sysop could read why
    return;
  }
  // Unlike a read failure this does not return: the header error and the copy result still follow.
  if (result.stopped == OpsStop::kWritingList) {
    tui::WriteCentred(14, 14, 1,
                      "Error writing " + result.error_file + " - " + std::to_string(result.error));
  }
  ShowHeaderError(result);
  if (r.copy >= 0) ShowCopyResult(20, r.copy, CopyTexts::kOther, 11);
  PressAnyKey();
}

void ReturnOnline(int32_t record, std::string_view) {
  DrawOperationBox(" Return Online ");
  tui::WriteCentred(13, 11, 1, "Setting filesize in .DIR file as actual filesize.");
  OpsCallbacks callbacks;
  KeepAsWorkingRecord(callbacks);
  // No list_changed or file_choice here: returning online asks nothing about the file.
  const OpsResult result = OnlineEntriesCore(fileops::CurrentArea, OneEntry(record), callbacks);
  const EntryResult& r = result.entries.front();
  if (result.stopped == OpsStop::kReadingList || r.outcome == EntryOutcome::kNotFound) {
    tui::WriteCentred(13, 14, 1, "Error reading the .DIR file list.");
    PressAnyKey();  // else the screen goes before the sysop could read why
    return;
  }
  if (result.stopped == OpsStop::kWritingList) {
    tui::WriteCentred(14, 14, 1,
                      "Error writing " + result.error_file + " - " + std::to_string(result.error));
    PressAnyKey();
    return;
  }
  ShowHeaderError(result);
  // r.size is the size the entry was set to; 0 or less means no file was found and the entry stays
  // offline, as the marked summary reads it.
  tui::WriteCentred(14, 11, 1, "Filesize in .DIR file set to " + std::to_string(r.size));
  PressAnyKey();
}

}  // namespace fileops
