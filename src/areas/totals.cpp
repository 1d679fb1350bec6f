/*
 * Shows every area with the entry count of its .DIR file, the total and the average per area, and
 * on request one area's detail box. ShowAreaTotals draws a loading screen, fills the rows through
 * ForEachArea, then draws the totals box and the bottom line and runs the pick list in a loop. The
 * list's row painter reads the same rows vector by reference, so the rows must live as long as the
 * list. Each row keeps its FBOARDS.DAT record, and the detail box reads that record again instead
 * of using the row's text.
 */
#include "areas/totals.h"

#include <string>
#include <vector>

#include "bbs/areas_data.h"
#include "bbs/dirfile.h"
#include "bbs/files.h"
#include "bbs/helpers.h"
#include "bbs/list_image.h"
#include "bbs/state.h"
#include "dos/dos.h"
#include "fileops/data_screens.h"
#include "tui/keys.h"
#include "tui/picklist.h"
#include "tui/screen.h"
#include "tui/text.h"

namespace areas {
namespace {

namespace key = tui::key;

// A totals row: number (4), space, name (35), count (5), space. Rows skip the free
// slots of FBOARDS.DAT, so each keeps the record position of its area.
struct TotalsRow {
  std::string text;
  int32_t record = 0;
};
// The sum of the row's fields: 4 + 1 + 35 + 5 + 1 = 46.
constexpr size_t kRowWidth = 46;
// The name begins after the 4-column number and its space.
constexpr size_t kNameStart = 5, kNameWidth = 35;
constexpr int kCountWidth = 5;
// Shown in place of a count when the area's .DIR file cannot be opened.
constexpr std::string_view kUnreadable = "error";

constexpr int kFrameLeft = 2, kFrameRight = 50, kFrameTop = 2, kFrameBottom = 24;
constexpr int kDetailLeft = 52, kDetailTop = 10, kDetailRight = 79, kDetailBottom = 23;

// Entries listed in the area's .DIR file: its whole 147-byte records less the header,
// never below 0; -1 when the file cannot be opened. Only the length is read (after what
// a crash left is put right), so a list on a read-only disk counts too.
int64_t DirEntryCount(const bbs::AreaRecord& area) {
  int64_t entries = 0;
  return bbs::CountEntries(area, entries) == dos::kOk ? entries : -1;
}

std::string CountText(int64_t count) {
  // A negative count (a list that could not be opened) shows as the word; any other count is
  // fitted into five columns.
  return count < 0 ? std::string(kUnreadable) : tui::FitNumber(count, kCountWidth);
}

// Fills the rows from FBOARDS.DAT and gives back the total of all counts.
int64_t LoadTotals(std::vector<TotalsRow>& rows) {
  int64_t total = 0;
  const int error = bbs::ForEachArea([&](int32_t record, const bbs::AreaRecord& area) {
    const int64_t count = DirEntryCount(area);
    // An unreadable list (-1) adds nothing to the total, but it still has a row, so it still
    // counts as an area in the average.
    if (count > 0) total += count;
    // The shown number is the row's position from 1, not the record position: with a free slot
    // before it, area 3 can be record 4.
    const std::string number = std::to_string(rows.size() + 1);
    rows.push_back({tui::RightJustify(number, 4, ' ') + " " +
                        tui::LeftJustify(bbs::StripColourCodes(area.AreaName), kNameWidth, ' ') +
                        CountText(count) + " ",
                    record});
  });
  // The rows read before a failure are kept and shown.
  if (error != dos::kOk) fileops::FboardsUnreadable(error);
  return total;
}

void DrawLoadingScreen() {
  tui::ShowTitleScreen();
  tui::DrawFilledBox(10, 12, 40, 14, 14, 0, 1);
  tui::WriteCentredIn(11, 39, 13, 11, 0, "Loading Area Totals");
  tui::ClearRect(1, 1, tui::kColumns, 1, 14, 4);
  tui::WriteAt(2, 1, 15, 4, "MORVEL - P.L.X. File Area Manager");
  tui::WriteAt(61, 1, 15, 4, "Press <CR> for Info");
}

void DrawTotalsBox(int64_t total, size_t areas) {
  tui::DrawFilledBox(52, 3, 79, 6, 12, 4, 2);
  tui::WriteAt(54, 4, 14, 4, " Total Files");
  tui::WriteAt(54, 5, 14, 4, " Average per area");
  // Integer division that truncates: 10 entries over 4 areas shows 2. With no areas it gives 0
  // rather than dividing by zero.
  const int64_t average = areas == 0 ? 0 : total / static_cast<int64_t>(areas);
  tui::WriteAt(72, 4, 15, 4, tui::FitNumber(total, kCountWidth));
  tui::WriteAt(72, 5, 15, 4, tui::FitNumber(average, kCountWidth));
}

void DrawBottomLine() {
  tui::ClearRect(1, tui::kRows, tui::kColumns, tui::kRows, 12, 4);
  tui::WriteAt(3, tui::kRows, 14, 4, "BBS Name: ");
  tui::WriteAt(13, tui::kRows, 15, 4, bbs::Facts().BbsName);
  tui::WriteAt(50, tui::kRows, 14, 4, " Sysop: ");
  tui::WriteAt(58, tui::kRows, 15, 4, bbs::Facts().SysopName.substr(0, 40));
}

void DrawFrame(const tui::PickList&) {
  tui::DrawFilledBox(kFrameLeft, kFrameTop, kFrameRight, kFrameBottom, 14, 1, 1);
  tui::WriteAt(3, kFrameTop, 14, 1, "\xB4   \xB3                                   \xB3     \xC3");
  tui::WriteAt(4, kFrameTop, 15, 3, " # ");
  tui::WriteAt(8, kFrameTop, 15, 3, "             Area Name             ");
  tui::WriteAt(44, kFrameTop, 15, 3, "Files");
}

// The bottom edge names the area drawn last, which is the highlighted one.
void DrawStatus(const std::string& row) {
  // The whole bottom edge is redrawn first, so a longer name left by an earlier row does not
  // remain.
  tui::WriteAt(kFrameLeft, kFrameBottom, 14, 1, "\xC0" + tui::Replicate('\xC4', 47) + "\xD9");
  // The name is taken from the row's 35 name columns, with the padding spaces trimmed off.
  const std::string name = tui::TrimCharacter(row.substr(kNameStart, kNameWidth), 'R', ' ');
  tui::WriteCentredIn(3, 49, kFrameBottom, 14, 3, " " + name + " ");
}

// Enter and a left click (true) open the detail box and then come back to the list; Esc and a
// right click (false) end ShowAreaTotals.
constexpr tui::EndKey kTotalsKeys[] = {
    {key::Enter, {"Enter", "the area's detail: its .DIR file, paths and drive"}, true},
    {key::LeftButton, {}, true},
    {key::Esc, {"Esc", "back to the area list"}, false},
    {key::RightButton, {}, false},
};

tui::PickList TotalsPickList(const std::vector<TotalsRow>& rows) {
  tui::PickList list;
  tui::UseEndKeys(list, kTotalsKeys);
  list.HelpTitle = "Area Totals Keys";
  // The 46-column row plus the leading space that DrawRow writes before it.
  list.Width = 47;
  list.BottomLimit = tui::kRows;
  list.DrawFrame = DrawFrame;
  // The rows are captured by reference: they are still empty here and are filled later by
  // LoadTotals. The index is 1-based, hence index - 1.
  list.DrawRow = [&rows](const tui::PickList& l, int32_t index, bool highlighted) {
    const std::string& row = rows[index - 1].text;
    tui::WriteAt(3, tui::RowOnScreen(l, index), highlighted ? 14 : 11, highlighted ? 4 : 1,
                 " " + tui::LeftJustify(row, kRowWidth, ' '));
    // DrawStatus is called after each row, so the edge names the row drawn last.
    DrawStatus(row);
  };
  list.DrawScrollMarks = [](const tui::PickList& l) {
    tui::DrawVLine(kFrameRight, l.Top + 2, l.Bottom - 2, 14, 1, 1);
    tui::DrawScrollArrows(l, kFrameRight, l.Top + 1, l.Bottom - 1, 15, 1, 14, 1);
  };
  return list;
}

// The .DIR name as the detail box shows it: a marked area's name without its mark.
std::string ShownDirName(const bbs::AreaRecord& area) {
  // Drops the first character (the mark) and keeps at most eight. A marked name ending in FILES
  // then shows as "   FILES.DIR", right-justified to 12 columns.
  const std::string name = area.IsMarked() ? area.DirFileName.substr(1, 8) : area.DirFileName;
  return tui::RightJustify(name + ".DIR", 12, ' ');
}

std::string PathText(const std::string& path) {
  // Long paths are cut to 20 characters, and short ones are padded on the left to the same 20
  // columns.
  return tui::RightJustify(path.substr(0, 20), 20, ' ');
}

}  // namespace

void ShowAreaTotals() {
  std::vector<TotalsRow> rows;
  tui::PickList list = TotalsPickList(rows);
  tui::SetListFieldSettings();
  DrawLoadingScreen();
  const int64_t total = LoadTotals(rows);
  DrawTotalsBox(total, rows.size());
  DrawBottomLine();
  for (;;) {
    const tui::PickResult result = tui::RunPickList(list, static_cast<int32_t>(rows.size()));
    // Any key that does not choose leaves the loop and the screen.
    if (!tui::Chooses(kTotalsKeys, result.key)) return;
    // Index 0 means that no row was chosen, for example in an empty list. After the detail box,
    // the loop runs the pick list again.
    if (result.index != 0) ShowAreaDetail(rows[result.index - 1].record);
  }
}

void ShowAreaDetail(int32_t record) {
  bbs::AreaRecord area;
  if (int error = 0; !bbs::ReadAreaRecord(record, area, &error)) fileops::FboardsUnreadable(error);
  const int64_t count = DirEntryCount(area);

  tui::DrawFilledBox(kDetailLeft, kDetailTop, kDetailRight, kDetailBottom, 12, 4, 2);
  tui::WriteCentredIn(53, 78, 11, 11, 4, "Area");
  tui::WriteCentredIn(53, 78, 12, 15, 1, bbs::StripColourCodes(area.AreaName).substr(0, 23));
  tui::WriteAt(54, 14, 11, 4, ".DIR File:");
  tui::WriteAt(66, 14, 14, 4, ShownDirName(area));
  tui::WriteCentredIn(53, 78, 16, 11, 4, "Paths");
  tui::WriteAt(54, 17, 11, 4, "UL:");
  tui::WriteAt(58, 17, 14, 4, PathText(area.UploadPath));
  tui::WriteAt(54, 18, 11, 4, "DL:");
  tui::WriteAt(58, 18, 14, 4, PathText(area.DownloadPath));
  tui::WriteAt(54, 20, 11, 4, "Files this area:");
  tui::WriteAt(73, 20, 14, 4, CountText(count));
  tui::WriteAt(54, 21, 11, 4, "Drive Type:");
  // Both texts end in column 77: "CD ROM Drive" (12 characters) starts at 66, and "Hard Drive" (10
  // characters) starts at 68.
  if (area.IsCdRom()) {
    tui::WriteAt(66, 21, 14, 4, "CD ROM Drive");
  } else {
    tui::WriteAt(68, 21, 14, 4, "Hard Drive");
  }
  tui::WriteAt(58, kDetailBottom, 15, 4, " Press Any Key ");
  tui::GetKey();
  // Paints the pattern back over the box, so the totals list next to it is left as it was.
  tui::DrawBackgroundPattern(kDetailLeft, kDetailTop, kDetailRight, kDetailBottom);
}

}  // namespace areas
