// The FILES.BBS screens: the maintenance menu and the boxes of import and export, drawn
// around the cores in files_bbs.cpp.
#include <string>

#include "bbs/state.h"
#include "dos/dos.h"
#include "fileops/files_bbs.h"
#include "fileops/screen_state.h"
#include "tui/field.h"
#include "tui/keys.h"
#include "tui/screen.h"

namespace fileops {

namespace {

// Writes the prompt centred on the given row, then blocks until one key is read; callers place it
// just under their last message.
void PressAnyKey(int row) {
  tui::WriteCentred(row, 14, 3, " Press any key ");
  tui::GetKey();
}

}  // namespace

// The path and "FILES.BBS" are joined with nothing between them, so this relies on the download
// path already ending in its backslash.
void ShowFilesBbsReadError(const bbs::AreaRecord& area) {
  tui::WriteCentred(23, 14, 1, "Error reading the " + area.DownloadPath + "FILES.BBS.");
}

void FilesBbsMenu() {
  tui::ShowTitleScreen();
  tui::DrawFilledBox(10, 11, 70, 15, 14, 1, 1);
  tui::WriteCentred(11, 11, 3, " FILES.BBS Maintenance ");
  tui::WriteCentred(12, 11, 1, "What would you like to do?");
  tui::UseBlueQuestionSettings(9, 3);
  tui::FieldSettings.FieldColours = {15, 1};
  int choice = 1;
  tui::ChoiceMenu(23, 14, "", "Read_From_FBBS Write_New_FBBS Quit", choice);
  // Any other choice, Quit included, falls through and returns to the caller.
  if (choice == 1) ImportFilesBbs();
  if (choice == 2) ExportFilesBbs();
}

void ImportFilesBbs() {
  tui::ShowTitleScreen();
  tui::DrawFilledBox(23, 10, 57, 18, 11, 1, 1);
  tui::WriteCentred(10, 11, 3, " Read from FILES.BBS ");
  tui::WriteAt(30, 12, 14, 1, "PLX Files checked : 0");
  tui::WriteAt(30, 14, 14, 1, "FBBS Desc's added : 0");
  tui::WriteAt(30, 15, 14, 1, "DIZ Desc's added  : 0");
  // These hold what the FBBS and DIZ rows show. counts.added includes the archive descriptions, so
  // the FBBS figure is added minus DIZ: with added 5 and diz.described 2, the row shows 3.
  int32_t shown_added = 0, shown_diz = 0;
  const ImportResult result = ImportFilesBbsCore(
      fileops::CurrentArea, false, [&shown_added, &shown_diz](const ImportResult& counts) {
        tui::WriteAt(50, 12, 15, 1, std::to_string(counts.checked));
        // Each call follows one entry and so at most one new description. If the DIZ count moved,
        // that description came from an archive and the FBBS row stays as it was.
        if (counts.diz.described != shown_diz) {
          shown_diz = counts.diz.described;
          tui::WriteAt(50, 15, 15, 1, std::to_string(shown_diz));
        } else if (counts.added != shown_added + shown_diz) {
          shown_added = counts.added - shown_diz;
          tui::WriteAt(50, 14, 15, 1, std::to_string(shown_added));
        }
      });
  // Nothing was read, so the counters keep their zeros and no key wait follows.
  if (result.dir_error != dos::kOk) {
    tui::WriteCentred(8, 14, 1, "Error reading the .DIR file list.");
    return;
  }
  if (result.files_bbs_error != dos::kOk) ShowFilesBbsReadError(fileops::CurrentArea);
  // Equal counts mean no description came from FILES.BBS. For example, 4 added and 4 from archives
  // gives "None" on the FBBS row.
  if (result.added == result.diz.described) tui::WriteAt(50, 14, 11, 1, "None");
  if (result.diz.described == 0) tui::WriteAt(50, 15, 11, 1, "None");
  if (result.diz.NotRead() > 0) {
    tui::WriteCentredIn(24, 56, 17, 14, 1,
                        std::to_string(result.diz.NotRead()) + " FILE_ID.DIZ not read");
  }
  if (result.write_error != dos::kOk) {
    // The journal put the list back as it was: none of the counted descriptions is in it.
    tui::WriteCentred(16, 14, 1, "List not changed - error " + std::to_string(result.write_error));
  } else {
    tui::WriteCentred(16, 15, 1, "Description Update Complete");
  }
  PressAnyKey(18);
}

void ExportFilesBbs() {
  tui::ShowTitleScreen();
  tui::DrawFilledBox(5, 11, 75, 15, 9, 1, 1);
  tui::WriteCentred(11, 11, 3, " Write FILES.BBS ");
  const bbs::AreaRecord& area = fileops::CurrentArea;
  // The check is made here so the refusal can be shown and waited on before the core is ever
  // called.
  if (area.IsCdRom()) {
    tui::WriteCentred(12, 14, 1, "Cannot create FILES.BBS on a CD Rom drive.");
    PressAnyKey(14);
    return;
  }
  tui::WriteCentred(12, 11, 1, "Creating FILES.BBS in " + area.DownloadPath);
  tui::WriteAt(33, 14, 14, 1, "Lines added: ");
  const ExportResult result = ExportFilesBbsCore(area, false, [](const ExportResult& counts) {
    tui::WriteAt(46, 14, 14, 1, std::to_string(counts.lines));
  });
  if (result.dir_error != dos::kOk) {
    tui::WriteCentred(14, 11, 1, "Error reading the .DIR file list.");
    return;
  }
  // Clears row 14 inside the box, including the running line count, before the outcome message is
  // written there.
  tui::ClearRect(6, 14, 74, 14, 14, 1);
  if (result.write_error != dos::kOk) {
    tui::WriteCentred(
        13, 14, 1,
        "Cannot write " + result.path + " - error " + std::to_string(result.write_error));
    tui::WriteCentred(14, 11, 1, "The old FILES.BBS is left as it was.");
  } else {
    tui::WriteCentred(14, 11, 1, area.DownloadPath + "FILES.BBS now created/rewritten");
  }
  PressAnyKey(15);
}

// Reads and indexes the whole FILES.BBS on each call. A missing file reads without error and
// yields ".", with no message; an unreadable one also yields ".", but after the row-23 message.
std::string LookupFilesBbsDescription(std::string_view name) {
  FilesBbsIndex index;
  if (ReadFilesBbs(fileops::CurrentArea, index) != dos::kOk) {
    ShowFilesBbsReadError(fileops::CurrentArea);
    return ".";
  }
  return LookupDescription(index, name);
}

}  // namespace fileops
