/*
 * AreaListScreen runs in a loop. Each pass clears the shared fileops::AreaTable, reloads it, runs
 * the pick list over it, keeps the chosen area, frees the table and then acts on the key that
 * ended the list. kAreaKeys is the one table of those keys. AreaPickList splits it into accept
 * keys (with an action) and exit keys (without), and builds the help box from it; the loop looks
 * the key up in the same table to run its action. The row drawing reads AreaTable by a 1-based
 * index, so the table must stay loaded while RunPickList runs.
 */
#include "areas/area_list.h"

#include <string>

#include "areas/info.h"
#include "areas/missing_dir.h"
#include "areas/totals.h"
#include "bbs/areas_data.h"
#include "filelist/editor.h"
#include "filelist/find_screen.h"
#include "filelist/sort.h"
#include "fileops/data_screens.h"
#include "tui/picklist.h"
#include "tui/screen.h"
#include "tui/text.h"

namespace areas {

namespace {

namespace key = tui::key;

// Columns of the frame's left and right sides; the rows come from the pick list's Top and Bottom.
constexpr int kFrameLeft = 2, kFrameRight = 79;
constexpr int kStatusRow = 24;
// An area row: number (4), space, name (35), space, download path (35).
constexpr size_t kNameStart = 5, kNameWidth = 35;

// Drawn before LoadAreaTable, so it stays on screen while the table loads and is covered when the
// frame is drawn.
void DrawLoadingBox() {
  tui::ClearRect(29, 12, 51, 14, 14, 0);
  tui::DrawBox(29, 12, 51, 14, 14, 0, 1);
  tui::WriteCentred(13, 11, 0, "Loading Area List");
}

void DrawTitleAndKeyBar() {
  tui::ClearRect(1, 1, tui::kColumns, 1, 14, 4);
  tui::WriteCentred(1, 14, 4, "MORVEL - P.L.X. File Area Manager");
  tui::ClearRect(1, tui::kRows, tui::kColumns, tui::kRows, 14, 4);
  tui::DrawKeyBar(14,
                  " F1        F2        F3        F5        F7        F8        F9        F10     ",
                  {{5, "Sort"},
                   {15, "Tots"},
                   {25, "Spac"},
                   {35, "Dupe"},
                   {45, "    "},
                   {55, "    "},
                   {65, "Chek"},
                   {76, "Info"}},
                  {10, 20, 30, 40, 50, 60, 70});
}

void DrawFrame(const tui::PickList& list) {
  tui::DrawBox(kFrameLeft, list.Top, kFrameRight, list.Bottom, 14, 1, 1);
  tui::WriteAt(3, list.Top, 14, 1,
               "\xB4   \xB3                                   \xB3"
               "                                  \xC3");
  tui::WriteAt(4, list.Top, 15, 3, " # ");
  tui::WriteAt(8, list.Top, 15, 3, "             Area Name             ");
  tui::WriteAt(44, list.Top, 15, 3, "          File Directory          ");
  tui::ClearRect(kFrameLeft + 1, list.Top + 1, kFrameRight - 1, list.Bottom - 1, 14, 1);
  if (list.Count == 0) {
    // Over the loading box, which would otherwise stay and look as if loading hung.
    tui::DrawFilledBox(20, 12, 60, 14, 14, 0, 1);
    tui::WriteCentred(13, 11, 0, "FBOARDS.DAT holds no file area");
  }
}

// The name is columns 5 to 39 of the row with trailing spaces trimmed; a row of 5 characters or
// fewer gives an empty name.
std::string AreaNameOf(const std::string& row) {
  const std::string name = row.size() > kNameStart ? row.substr(kNameStart, kNameWidth) : "";
  return tui::TrimCharacter(name, 'R', ' ');
}

// Row 24 always names the area drawn last, which is the highlighted one.
void DrawStatus(int32_t index, const std::string& row) {
  // Redraws the bottom border on row 24 before the status is centred over it, so no longer status
  // from an earlier row shows through.
  tui::WriteAt(kFrameLeft, kStatusRow, 14, 1, "\xC0" + tui::Replicate('\xC4', 76) + "\xD9");
  // Shows index - 1, so the first row of the list appears as "Area #0" and the fifth as "Area #4".
  tui::WriteCentred(kStatusRow, 14, 3,
                    " Area #" + std::to_string(index - 1) + " : " + AreaNameOf(row) + " ");
}

void DrawRow(const tui::PickList& list, int32_t index, bool highlighted) {
  // Pick-list indexes start at 1 and AreaTable starts at 0, hence the index - 1.
  const std::string& row = fileops::AreaTable[index - 1].text;
  tui::WriteAt(3, tui::RowOnScreen(list, index), highlighted ? 14 : 11, highlighted ? 4 : 1,
               " " + tui::LeftJustify(row.substr(0, 75), 75, ' '));
  DrawStatus(index, row);
}

void DrawScrollMarks(const tui::PickList& list) {
  tui::DrawVLine(kFrameRight, list.Top + 2, list.Bottom - 2, 14, 1, 1);
  tui::DrawScrollArrows(list, kFrameRight, list.Top + 1, list.Bottom - 1, 15, 1, 14, 1);
}

void OpenArea(const bbs::AreaRef& chosen) {
  // Row 0 means no area was chosen, as after an empty list; the file list editor is then not
  // opened.
  if (chosen.row != 0) filelist::EditFileList(chosen);
}

// The keys that end the list, what each then does and how the help box names it. A key
// without an action leaves the screen (and so MORVEL).
struct AreaKey {
  tui::KeyCode key;
  tui::KeyHelp help;
  void (*run)(const bbs::AreaRef& chosen);
};
// LeftButton and RightButton carry no help text; they act like Enter and Esc and so do not appear
// in the help box.
constexpr AreaKey kAreaKeys[] = {
    {key::Enter, {"Enter", "open the area's file list"}, OpenArea},
    {key::LeftButton, {}, OpenArea},
    {key::F1,
     {"F1", "sort every area's file list"},
     [](const bbs::AreaRef&) { filelist::SortAllAreas(); }},
    {key::F2,
     {"F2", "area totals: the files of every area"},
     [](const bbs::AreaRef&) { ShowAreaTotals(); }},
    {key::F3,
     {"F3", "free space and size of every drive"},
     [](const bbs::AreaRef&) { ShowDriveInfo(); }},
    {key::F5,
     {"F5", "duplicates: entries of one name, or files of the same bytes"},
     [](const bbs::AreaRef&) { filelist::DuplicatesScreen(); }},
    {key::AltF,
     {"Alt-F", "find a file in every area by name or description words"},
     [](const bbs::AreaRef&) { filelist::FindScreen(); }},
    {key::F9,
     {"F9", "make the .DIR files that areas lack"},
     [](const bbs::AreaRef&) { CreateMissingDirFiles(); }},
    {key::F10, {"F10", "system information"}, [](const bbs::AreaRef&) { ShowSystemInfo(); }},
    {key::Esc, {"Esc", "leave MORVEL"}, nullptr},
    {key::RightButton, {}, nullptr},
};

tui::PickList AreaPickList() {
  tui::PickList list;
  // The pick list's default keys are removed, so that only keys from this table end the list.
  list.AcceptKeys.clear();
  list.ExitKeys.clear();
  // A key with an action becomes an accept key, and a key with nullptr becomes an exit key.
  for (const AreaKey& k : kAreaKeys) (k.run ? list.AcceptKeys : list.ExitKeys).insert(k.key);
  list.Help = tui::HelpOf(kAreaKeys);
  list.HelpTitle = "Area List Keys";
  list.DrawFrame = DrawFrame;
  list.RowName = [](int32_t index) { return AreaNameOf(fileops::AreaTable[index - 1].text); };
  list.DrawRow = DrawRow;
  list.DrawScrollMarks = DrawScrollMarks;
  return list;
}

}  // namespace

void AreaListScreen() {
  tui::PickList list = AreaPickList();
  for (;;) {
    // Cleared before each load so that a new pass never adds to the rows of the previous one.
    fileops::AreaTable.clear();
    tui::SetListFieldSettings();
    tui::ShowTitleScreen();
    DrawLoadingBox();
    DrawTitleAndKeyBar();
    fileops::LoadAreaTable();
    const tui::PickResult result =
        tui::RunPickList(list, static_cast<int32_t>(fileops::AreaTable.size()));
    bbs::AreaRef chosen;
    // The area's record is copied into chosen before the table is freed; when the index is 0,
    // chosen keeps row 0.
    if (result.index != 0) chosen = {result.index, fileops::AreaTable[result.index - 1].record};
    // The table is emptied and its memory released before the action runs; the next pass reloads
    // it, so changes the action made are shown on return.
    fileops::AreaTable.clear();
    fileops::AreaTable.shrink_to_fit();
    // A key that is not in the table runs nothing, and the loop simply draws the list again.
    if (const AreaKey* k = tui::FindKeyRow(kAreaKeys, result.key)) {
      if (!k->run) return;
      k->run(chosen);
    }
  }
}

}  // namespace areas
