// The walk over FBOARDS.DAT that refreshes every .DIR header and offers a new .DIR file
// to each area that has none (or one with no entry).
#include "areas/missing_dir.h"

#include <string>

#include "bbs/areas_data.h"
#include "bbs/dirfile.h"
#include "bbs/helpers.h"
#include "bbs/list_image.h"
#include "bbs/state.h"
#include "dos/dos.h"
#include "filelist/detail.h"
#include "filelist/sort.h"
#include "fileops/screen_state.h"
#include "tui/endprogram.h"
#include "tui/field.h"
#include "tui/screen.h"

namespace areas {
namespace {

bool AskYes(int x, int y, const std::string& prompt) {
  int choice = 1;
  tui::ChoiceMenu(x, y, prompt, "Yes No", choice);
  return choice == 1;
}

[[noreturn]] void NoFboards() {
  const std::string path = bbs::EnsureDirectory(bbs::Facts().FboardsDirectory) + "FBOARDS.DAT";
  tui::ClearRect(1, 1, 80, tui::kRows, 7, 1);
  tui::WriteCentred(13, 7, 1, path + " not found.  MORVEL is useless without it.");
  tui::CursorNormal();
  // Held until a key, so that the reason is read before the screen is given back.
  tui::GetKey();
  tui::EndProgram(1, path + " not found");
}

// The header and the one entry, describing FILES.BBS, of a new .DIR file, written over a
// list that holds no entry, under its lock; kNowHoldsEntries when the BBS added one first.
NewList WriteNewDirFile(bbs::DirFile& dir, int* error) {
  bbs::FileEntry header = bbs::BlankFileEntry();
  header.Blocks = 1;
  bbs::FileEntry entry = bbs::BlankFileEntry();
  entry.FileName = "FILES   .BBS";
  entry.Description = "File listing of this area";
  entry.UploadedBy = bbs::Facts().SysopName.substr(0, 36);
  entry.UploadDate = bbs::TodayString();
  entry.UploadDay = bbs::DayNumberOfDate(entry.UploadDate);
  bbs::ListLock lock(dir);
  int e = lock.error();
  if (e == 0 && bbs::RecordCount(dir) > 1) return NewList::kNowHoldsEntries;
  if (e == 0) e = bbs::WriteRecord(dir, 0, header);
  if (e == 0) e = bbs::WriteRecord(dir, 1, entry);
  if (e == 0) e = dos::TryFlush(dir.file);
  if (e == 0) return NewList::kCreated;
  *error = e;
  return NewList::kFailed;
}

void WalkArea(const bbs::AreaRecord& area) {
  const std::string path = bbs::DirFilePath(area);
  const std::string shown = path.substr(0, path.size() - 4);  // without ".DIR"
  const ListCheck check = CheckDirList(area, false);
  const int32_t size = check.records;

  tui::ClearRect(3, 10, 77, 13, 15, 1);
  tui::ClearRect(3, 15, 77, 15, 15, 1);
  tui::WriteCentred(11, 11, 1, area.DownloadPath);
  tui::WriteCentred(13, 14, 1,
                    "Records in Area : " + bbs::StripColourCodes(area.AreaName) + " - " +
                        std::to_string(size - 1));
  if (size > 1) {
    tui::WriteCentred(15, 15, 1, shown + ".DIR file OK, no new .DIR file needed.");
    return;
  }
  if (!check.WantsNewList()) {
    // A list that is there but cannot be opened (read-only, say) is never offered for
    // replacement: creating it anew would throw its entries away.
    // Held until a key: the next area would overwrite it at once.
    tui::WriteCentred(15, 12, 1,
                      shown + ".DIR cannot be opened - error " +
                          std::to_string(check.open_error) + "  Press any key");
    tui::GetKey();
    return;
  }

  tui::UseBlueQuestionSettings(12, 3);
  if (!AskYes(10, 10, "Create new " + shown + ".DIR" + "? ")) return;
  int error = 0;
  switch (CreateNewDirList(area, &error)) {
    case NewList::kCreated:
      return;
    case NewList::kNowHoldsEntries:
      tui::ClearRect(3, 15, 77, 15, 15, 1);
      tui::WriteCentred(15, 15, 1, shown + ".DIR file now holds entries, left as it is.");
      return;
    case NewList::kFailed:
      // A read-only drive, say: the sysop is told and the walk goes on.
      tui::ClearRect(3, 15, 77, 15, 15, 1);
      tui::WriteCentred(
          15, 12, 1,
          "Cannot create " + path + " - error " + std::to_string(error) + "  Press any key");
      tui::GetKey();
      return;
  }
}

}  // namespace

bool ListCheck::WantsNewList() const {
  return records <= 1 && (open_error == 0 || bbs::MeansNoFile(open_error));
}

ListCheck CheckDirList(const bbs::AreaRecord& area, bool dry_run) {
  ListCheck check;
  bbs::DirFile dir;
  check.open_error = bbs::OpenDirFile(bbs::DirFilePath(area), dir);
  if (check.open_error != 0) return check;
  check.records = bbs::RecordCount(dir);
  check.header_fixed = bbs::HeaderIsStale(dir, fileops::WorkingRecord, &check.write_error);
  if (check.header_fixed && !dry_run) {
    check.write_error = bbs::WriteHeader(dir, fileops::WorkingRecord);
  }
  bbs::CloseDirFile(dir);
  return check;
}

NewList CreateNewDirList(const bbs::AreaRecord& area, int* error) {
  const std::string path = bbs::DirFilePath(area);
  bbs::DirFile dir;
  // A list that is there is written in place, never made anew: the BBS may have added an
  // upload since it was looked at, and may hold it open.
  int e = bbs::OpenDirFile(path, dir);
  if (bbs::MeansNoFile(e)) e = bbs::CreateDirFile(path, dir);
  if (e != 0) {
    *error = e;
    return NewList::kFailed;
  }
  const NewList made = WriteNewDirFile(dir, error);
  bbs::CloseDirFile(dir);
  return made;
}

void CreateMissingDirFiles() {
  tui::ShowTitleScreen();
  tui::DrawFilledBox(2, 9, 79, 17, 9, 1, 1);
  tui::UseBlueQuestionSettings(9, 3);
  if (!AskYes(10, 13, "Want to create new .DIR files in Areas without them? ")) return;

  if (bbs::WalkAreas([](const bbs::AreaVisit& visit) { WalkArea(visit.area); }) != dos::kOk) {
    NoFboards();
  }
}

}  // namespace areas
