/*
 * The screens' side of the BBS data calls: ReadAreaTable fills AreaTable from FBOARDS.DAT through
 * bbs::ForEachArea, and LoadAreaTable passes a failed read to FboardsUnreadable, which ends the
 * program. A .DIR file that cannot be opened is only reported on row 13, but a failed record read
 * or header write ends the run through dos::FatalDiskError.
 */
#include "fileops/data_screens.h"

#include <string>

#include "bbs/areas_data.h"
#include "bbs/dirfile.h"
#include "bbs/helpers.h"
#include "bbs/state.h"
#include "dos/dos.h"
#include "fileops/screen_state.h"
#include "tui/endprogram.h"
#include "tui/keys.h"
#include "tui/screen.h"
#include "tui/text.h"

namespace fileops {

std::vector<AreaRow> AreaTable;

std::string AreaRowText(int number, const bbs::AreaRecord& area) {
  return tui::RightJustify(std::to_string(number), 4, ' ') + " " +
         tui::LeftJustify(bbs::StripColourCodes(area.AreaName), 35, ' ') + " " +
         tui::LeftJustify(tui::UpperCaseText(area.DownloadPath), 35, ' ');
}

int ReadAreaTable() {
  // Cleared first, so that a re-read does not add to the old rows.
  AreaTable.clear();
  return bbs::ForEachArea([](int32_t record, const bbs::AreaRecord& area) {
    // The shown number is the count of rows so far, not the record position, so a skipped empty
    // record leaves no gap: rows read 0, 1, 2.
    const int number = static_cast<int>(AreaTable.size());
    AreaTable.push_back({AreaRowText(number, area), record});
  });
}

void LoadAreaTable() {
  if (const int error = ReadAreaTable(); error != dos::kOk) FboardsUnreadable(error);
}

void FboardsUnreadable(int error) {
  tui::ClearWorkArea();
  tui::WriteCentred(12, 14, 0, "Error reading FBOARDS.DAT! IOResult " + std::to_string(error));
  tui::ClearRect(1, 25, 80, 25, 14, 1);
  tui::WriteCentred(25, 14, 1, "Press any key");
  tui::GetKey();
  tui::EndProgram(1, "error reading " + bbs::Facts().FboardsDirectory + "FBOARDS.DAT - DOS error " +
                         std::to_string(error));
}

void RefreshDirHeader(const bbs::AreaRecord& area) {
  bbs::DirFile dir;
  // The header stays as it was and the caller goes on.
  if (int error = bbs::OpenDirFile(bbs::DirFilePath(area), dir); error != dos::kOk) {
    tui::WriteCentred(13, 11, 1,
                      "Error reading " + bbs::DirFilePath(area) + " - " + std::to_string(error));
    return;
  }
  fileops::WriteWorkingHeader(dir);
  bbs::CloseDirFile(dir);
}

bbs::FileEntry ReadRecord(bbs::DirFile& dir, int32_t index) {
  bbs::FileEntry entry;
  if (int error = bbs::ReadRecord(dir, index, entry)) dos::FatalDiskError(error, dir.file.path);
  return entry;
}

void WriteWorkingHeader(bbs::DirFile& dir) {
  if (int error = bbs::WriteHeader(dir, WorkingRecord)) dos::FatalDiskError(error, dir.file.path);
}

}  // namespace fileops
