#include "fileops/picker.h"

#include <string>
#include <vector>

#include "bbs/helpers.h"
#include "fileops/move.h"
#include "tui/picklist.h"
#include "tui/screen.h"
#include "tui/text.h"

namespace fileops {

namespace {

namespace key = tui::key;

constexpr int kLeft = 51, kRight = 79, kTop = 3, kBottom = 23;
constexpr int kNameWidth = 26;

// One row: the area's name without colour codes, and the FBOARDS.DAT record it stands for.
// Rows leave out free records, so a row's number and its record differ once a free slot
// lies before it; the move goes by the record.
struct PickerRow {
  std::string name;
  int32_t record = 0;
};

constexpr tui::EndKey kPickerKeys[] = {
    {key::Enter, {"Enter", "move the entry and its file to this area"}, true},
    {key::LeftButton, {}, true},
    {key::Esc, {"Esc", "back to the file list; nothing moves"}, false},
    {key::RightButton, {}, false},
};

void DrawFrame(const tui::PickList&) {
  tui::DrawFilledBox(kLeft, kTop, kRight, kBottom, 14, 1, 1);
  tui::WriteCentredIn(kLeft, kRight, kTop, 15, 3, " Area Name ");
}

// The highlighted name in full on the bottom edge. A name too long for the edge is moved
// left so that it ends at column 79 rather than running on into the next row.
void DrawBottomName(const std::string& name) {
  tui::WriteAt(kLeft, kBottom, 14, 1, "\xC0" + tui::Replicate('\xC4', kRight - kLeft - 1) + "\xD9");
  const std::string label = " " + tui::TrimCharacter(name, 'R', ' ') + " ";
  const int width = kRight - kLeft - 1;
  if (static_cast<int>(label.size()) <= width) {
    tui::WriteCentredIn(kLeft + 1, kRight - 1, kBottom, 14, 3, label);
  } else {
    tui::WriteAt(kRight + 1 - static_cast<int>(label.size()), kBottom, 14, 3, label);
  }
}

void DrawRow(const std::vector<PickerRow>& rows, const tui::PickList& list, int32_t index,
             bool highlighted) {
  const std::string& name = rows[index - 1].name;
  tui::WriteAt(kLeft + 1, tui::RowOnScreen(list, index), highlighted ? 14 : 11, highlighted ? 4 : 1,
               " " + tui::LeftJustify(name.substr(0, kNameWidth), kNameWidth, ' '));
  DrawBottomName(name);
}

void DrawScrollMarks(const tui::PickList& list) {
  tui::DrawVLine(kRight, kTop + 2, kBottom - 2, 14, 1, 1);
  tui::DrawScrollArrows(list, kRight, kTop + 1, kBottom - 1, 15, 1, 14, 1);
}

}  // namespace

bool PickArea(bbs::AreaRef& target) {
  tui::SetListFieldSettings();
  std::vector<PickerRow> rows;
  const int error = bbs::ForEachArea([&rows](int32_t at, const bbs::AreaRecord& area) {
    rows.push_back({bbs::StripColourCodes(area.AreaName), at});
  });
  if (error != 0) return false;

  tui::PickList list;
  list.AnchorColumn = kLeft;
  list.AnchoredLeft = true;
  list.Width = kRight - kLeft + 1;
  list.TopRow = kTop;
  list.PageRowsWanted = kBottom - kTop - 1;
  list.BottomLimit = tui::kRows;
  tui::UseEndKeys(list, kPickerKeys);
  list.HelpTitle = "Area Picker Keys";
  list.DrawFrame = DrawFrame;
  list.DrawRow = [&rows](const tui::PickList& l, int32_t index, bool highlighted) {
    DrawRow(rows, l, index, highlighted);
  };
  list.DrawScrollMarks = DrawScrollMarks;
  list.RowName = [&rows](int32_t index) { return rows[index - 1].name; };
  const tui::PickResult result = tui::RunPickList(list, static_cast<int32_t>(rows.size()));
  if (result.index == 0 || !tui::Chooses(kPickerKeys, result.key)) return false;
  target = {result.index, rows[result.index - 1].record};
  return true;
}

void AreaPicker(int32_t record, const bbs::AreaRef& source) {
  bbs::AreaRef target;
  if (PickArea(target)) MoveToArea(record, source, target);
}

}  // namespace fileops
