#include "filelist/editor.h"

#include <algorithm>
#include <string>
#include <vector>

#include "bbs/folder_sizes.h"
#include "bbs/helpers.h"
#include "bbs/state.h"
#include "filelist/detail.h"
#include "filelist/disk_listing.h"
#include "filelist/find_screen.h"
#include "filelist/load.h"
#include "filelist/sort.h"
#include "fileops/files_bbs.h"
#include "fileops/lost_files.h"
#include "fileops/marked.h"
#include "fileops/picker.h"
#include "fileops/remove.h"
#include "fileops/screen_state.h"
#include "tui/key_help.h"
#include "tui/screen.h"
#include "tui/text.h"
#include "view/view.h"

namespace filelist {

namespace {

// The highlighted entry's file as its row was last drawn.
std::string current_file_path;

using tui::KeyCode;
namespace key = tui::key;

constexpr int kRowWidth = 77;
constexpr int kStatusRow = 25;
// The longest caption that, centred, stays clear of both corners of the bottom edge.
constexpr size_t kCaptionWidth = 77;

// The five coloured pieces of a drawn row after the mark in column 2: screen column,
// first row character (0-based), length and foreground.
struct RowPiece {
  int column;
  size_t start;
  size_t length;
  int fg;
};
constexpr RowPiece kRowPieces[] = {
    {3, 0, 12, 14},    // file name
    {15, 12, 10, 11},  // size
    {25, 22, 4, 15},   // downloads
    {29, 26, 9, 11},   // date
    {38, 35, 42, 14},  // the first 42 characters of the description
};

// What one showing of the list needs besides the rows: the marks and their count.
struct Marks {
  std::vector<bool> marked;
  int32_t tagged = 0;
};

void DrawKeyBar() {
  tui::DrawKeyBar(15,
                  " F1        F3        F4        F5        F7        F8        F9        F10     ",
                  {{5, "Sort"},
                   {15, "Del "},
                   {25, "Offl"},
                   {35, "Move"},
                   {45, "View"},
                   {55, "FBBS"},
                   {65, "Lost"},
                   {76, "Dir "}},
                  {10, 20, 30, 40, 50, 60, 70});
}

int32_t CountFiles() {
  return static_cast<int32_t>(std::count_if(FileList.begin(), FileList.end(), [](const auto& row) {
    return !row.empty() && row[0] != ' ';
  }));
}

// A counter of the status line fills its whole field, so that no digit of a longer number
// drawn before stays behind; one wider than the field is shown in units.
void DrawCounter(int x, int width, int64_t n) {
  const std::string text = tui::TrimCharacter(tui::FitNumber(n, width), 'L', ' ');
  tui::WriteAt(x, kStatusRow, 15, 4, tui::LeftJustify(text, width, ' '));
}

void DrawStatusLine() {
  tui::ClearRect(1, kStatusRow, tui::kColumns, kStatusRow, 14, 4);
  tui::WriteAt(1, kStatusRow, 11, 4, "Files: ");
  DrawCounter(8, 6, CountFiles());
  tui::WriteAt(49, kStatusRow, 14, 4, "\xB3");
  tui::WriteAt(50, kStatusRow, 11, 4, " Return to Edit ");
  tui::WriteAt(66, kStatusRow, 14, 4, "\xB3");
  tui::WriteAt(67, kStatusRow, 11, 4, " ESC to Quit ");
}

void DrawCounters(const tui::PickList& list, const Marks& marks) {
  tui::WriteAt(14, kStatusRow, 11, 4, "Selected: ");
  DrawCounter(24, 7, list.CurrentIndex);
  tui::WriteAt(31, kStatusRow, 11, 4, "Tagged: ");
  DrawCounter(39, 10, marks.tagged);
}

void DrawFrame(const tui::PickList& list, const bbs::AreaRef& area) {
  tui::DrawFilledBox(1, list.Top, tui::kColumns, list.Bottom, 14, 1, 1);
  tui::ClearRect(2, list.Top + 1, tui::kColumns - 1, list.Bottom - 1, 14, 1);
  tui::WriteAt(2, list.Top, 14, 3,
               " Filename      Size    DLD Date      Description                              ");
  const bbs::AreaRecord& record = fileops::CurrentArea;
  const std::string caption = " Area #" + std::to_string(area.row - 1) + " : " +
                              record.DownloadPath + " : " + bbs::StripColourCodes(record.AreaName) +
                              " ";
  // A long path and name together can outrun the edge; the caption is cut so that it
  // stays between the corners.
  tui::WriteCentred(list.Bottom, 14, 3, caption.substr(0, kCaptionWidth));
}

void DrawRow(const tui::PickList& list, int32_t index, bool highlighted, const Marks& marks) {
  const std::string text =
      tui::LeftJustify(FileList[index - 1].substr(0, kRowWidth), kRowWidth, ' ');
  const bool marked = marks.marked[index - 1];
  const int bg = highlighted ? 0 : (marked ? 4 : 1);
  const int y = tui::RowOnScreen(list, index);
  tui::WriteAt(2, y, 15, bg, marked ? "\xFE" : " ");
  for (const RowPiece& piece : kRowPieces) {
    tui::WriteAt(piece.column, y, piece.fg, bg, text.substr(piece.start, piece.length));
  }
  // The highlighted row is drawn last, so this names the highlighted entry's file.
  current_file_path = fileops::CurrentArea.DownloadPath + text.substr(0, 12);
}

void DrawScrollMarks(const tui::PickList& list) {
  tui::DrawScrollArrows(list, tui::kColumns, 3, 22, 11, 1, 14, 1);
}

tui::KeyOutcome ToggleMark(tui::PickList& list, Marks& marks) {
  const size_t i = list.CurrentIndex - 1;
  marks.marked[i] = !marks.marked[i];
  marks.tagged += marks.marked[i] ? 1 : -1;
  list.DrawRow(list, list.CurrentIndex, true);
  return tui::KeyOutcome::kIgnored;
}

tui::KeyOutcome MarkEvery(tui::PickList& list, Marks& marks, bool marked) {
  std::fill(marks.marked.begin(), marks.marked.end(), marked);
  marks.tagged = marked ? list.Count : 0;
  return tui::KeyOutcome::kRedrawPage;
}

// The keys that mark rows while the list runs.
struct MarkKeyRow {
  KeyCode key;
  tui::KeyHelp help;
  tui::KeyOutcome (*mark)(tui::PickList&, Marks&);
};
constexpr MarkKeyRow kMarkKeys[] = {
    {key::Space, {"Space", "mark or unmark the entry"}, ToggleMark},
    {key::Ins,
     {"Ins", "mark every entry"},
     [](tui::PickList& list, Marks& marks) { return MarkEvery(list, marks, true); }},
    {key::Del,
     {"Del", "clear every mark"},
     [](tui::PickList& list, Marks& marks) { return MarkEvery(list, marks, false); }},
};

tui::KeyOutcome MarkKey(tui::PickList& list, KeyCode code, Marks& marks) {
  if (list.Count == 0) return tui::KeyOutcome::kIgnored;
  const MarkKeyRow* row = tui::FindKeyRow(kMarkKeys, code);
  return row ? row->mark(list, marks) : tui::KeyOutcome::kIgnored;
}

// What the editor hands an operation: the area, the entry's record number and its name
// without spaces (FILES.BBS; a name without extension keeps its trailing dot), and the
// record numbers of the marked entries.
struct Selection {
  bbs::AreaRef area;
  int32_t index = 0;
  std::string name;
  std::vector<int32_t> marked;
};

struct Operation {
  KeyCode key;
  tui::KeyHelp help;
  bool needs_entry;
  bool back_to_first;  // the entry is gone from this list afterwards
  void (*run)(const Selection&);
  // With entries marked, the operation on all of them instead of `run`; false when the
  // sysop declined, and the marks then stay. Keys without one ignore the marks.
  bool (*run_marked)(const Selection&) = nullptr;
};

void EditEntry(const Selection& s) {
  EditFileRecord(bbs::DirFilePath(fileops::CurrentArea), s.index);
}

// Keys whose operations are still to come have no run; they reload the list all the same.
constexpr Operation kOperations[] = {
    {key::Enter, {"Enter", "edit the entry field by field"}, true, false, EditEntry},
    {key::LeftButton, {}, true, false, EditEntry},
    {key::F1,
     {"F1", "sort this area's list"},
     false,
     false,
     [](const Selection& s) { SortOneArea(s.area); }},
    {key::F3,
     {"F3", "remove the entry (the marked ones, if any); then their files"},
     true,
     true,
     [](const Selection& s) { fileops::RemoveEntry(s.index, s.name); },
     [](const Selection& s) { return fileops::RemoveMarked(s.marked); }},
    {key::F4,
     {"F4", "take the entry (the marked ones) offline; then their files"},
     true,
     false,
     [](const Selection& s) { fileops::MakeOffline(s.index, s.name); },
     [](const Selection& s) { return fileops::OfflineMarked(s.marked); }},
    {key::F5,
     {"F5", "move the entry (the marked ones) and files to another area"},
     true,
     true,
     [](const Selection& s) { fileops::AreaPicker(s.index, s.area); },
     [](const Selection& s) { return fileops::MoveMarked(s.marked, s.area); }},
    {key::F6,
     {"F6", "put the entry (the marked ones) back online, size from file"},
     true,
     false,
     [](const Selection& s) { fileops::ReturnOnline(s.index, s.name); },
     [](const Selection& s) {
       fileops::OnlineMarked(s.marked);
       return true;
     }},
    {key::F7,
     {"F7", "view the file"},
     true,
     false,
     [](const Selection&) { view::ViewEntry(current_file_path); }},
    {key::F8,
     {"F8", "FILES.BBS: fill descriptions from it, or write it anew"},
     false,
     false,
     [](const Selection&) { fileops::FilesBbsMenu(); }},
    {key::F9,
     {"F9", "add the folder's files that the list lacks"},
     false,
     false,
     [](const Selection&) { fileops::AddLostFiles(); }},
    {key::F10,
     {"F10", "list what lies in the area's folder"},
     false,
     false,
     [](const Selection&) { ShowDiskListing(fileops::CurrentArea.DownloadPath); }},
    {key::AltF,
     {"Alt-F", "find a file in every area by name or description words"},
     false,
     false,
     [](const Selection&) { FindScreen(); }},
};

// The keys that leave the list for the area list.
struct LeaveKey {
  KeyCode key;
  tui::KeyHelp help;
};
constexpr LeaveKey kLeaveKeys[] = {
    {key::Esc, {"Esc", "back to the area list"}},
    {key::RightButton, {}},
};

std::vector<tui::KeyHelp> FileListHelp() {
  std::vector<tui::KeyHelp> help = tui::HelpOf(kOperations);
  for (const auto& more : {tui::HelpOf(kMarkKeys), tui::HelpOf(kLeaveKeys)}) {
    help.insert(help.end(), more.begin(), more.end());
  }
  return help;
}

std::string EntryName(int32_t index) {
  return bbs::RemoveSpaces(FileList[index - 1].substr(0, 12));
}

// The row to start on: `start` while it still holds the entry named, else that entry
// wherever it went.
int32_t StartRow(int32_t start, const std::string& name) {
  const auto rows = static_cast<int32_t>(FileList.size());
  const auto named = [&](int32_t i) {
    return bbs::DiskName(FileList[i - 1].substr(0, 12)) == name;
  };
  if (name.empty() || (start >= 1 && start <= rows && named(start))) return start;
  for (int32_t i = 1; i <= rows; ++i) {
    if (named(i)) return i;
  }
  return start;
}

}  // namespace

tui::PickResult FileListScreen(const bbs::AreaRef& area, tui::PickList& list,
                               std::vector<int32_t>* marked) {
  Marks marks;
  marks.marked.assign(FileList.size(), false);
  if (marked) {
    for (int32_t record : *marked) {
      if (record < 1 || record > static_cast<int32_t>(FileList.size())) continue;
      marks.tagged += marks.marked[record - 1] ? 0 : 1;
      marks.marked[record - 1] = true;
    }
  }
  list.AnchorColumn = 1;
  list.AnchoredLeft = true;
  list.TopRow = 2;
  list.PageRowsWanted = 21;
  list.Width = 78;
  list.ExitKeys = tui::KeysOf(kLeaveKeys);
  list.AcceptKeys = tui::KeysOf(kOperations);
  list.Help = FileListHelp();
  list.HelpTitle = "File List Keys";
  list.DrawFrame = [&area](const tui::PickList& l) { DrawFrame(l, area); };
  list.DrawRow = [&marks](const tui::PickList& l, int32_t index, bool highlighted) {
    DrawRow(l, index, highlighted, marks);
  };
  list.DrawScrollMarks = DrawScrollMarks;
  list.BeforeKey = [&marks](const tui::PickList& l) { DrawCounters(l, marks); };
  list.OtherKey = [&marks](tui::PickList& l, KeyCode code) { return MarkKey(l, code, marks); };
  list.RowName = EntryName;
  DrawKeyBar();
  DrawStatusLine();
  const tui::PickResult result = tui::RunPickList(list, static_cast<int32_t>(FileList.size()));
  // The callbacks hold this showing's marks; none may outlive it.
  list.DrawFrame = nullptr;
  list.DrawRow = nullptr;
  list.BeforeKey = nullptr;
  list.OtherKey = nullptr;
  list.RowName = nullptr;
  if (marked) {
    marked->clear();
    for (size_t i = 0; i < marks.marked.size(); ++i) {
      if (marks.marked[i]) marked->push_back(static_cast<int32_t>(i + 1));
    }
  }
  return result;
}

void EditFileList(const bbs::AreaRef& area, int32_t start, const std::string& start_name) {
  tui::PickList list;
  // Marks outlive a reload only when the sysop declined the marked operation.
  std::vector<int32_t> marked;
  for (bool first = true;; first = false) {
    FileList.clear();
    tui::SetListFieldSettings();
    tui::ShowTitleScreen();
    tui::ClearRect(1, kStatusRow, tui::kColumns, kStatusRow, 14, 4);
    tui::ClearWorkArea();
    LoadFileList(area);
    tui::DrawBackgroundPattern();
    if (first) list.TopIndex = list.CurrentIndex = StartRow(start, start_name);
    const tui::PickResult result = FileListScreen(area, list, &marked);
    Selection selection{area, result.index, "", std::move(marked)};
    marked.clear();
    if (result.index != 0) {
      selection.name = EntryName(result.index);
    }
    FileList.clear();
    FileList.shrink_to_fit();
    if (list.ExitKeys.count(result.key) != 0) return;
    for (const Operation& op : kOperations) {
      if (op.key != result.key) continue;
      // An empty list has no entry to hand over.
      if (op.needs_entry && selection.index == 0) break;
      if (op.run_marked && !selection.marked.empty()) {
        if (!op.run_marked(selection)) {
          marked = std::move(selection.marked);
          break;
        }
      } else if (op.run) {
        op.run(selection);
      }
      if (op.back_to_first) list.TopIndex = list.CurrentIndex = 1;
      break;
    }
  }
}

const std::string& CurrentFilePath() {
  return current_file_path;
}

}  // namespace filelist
