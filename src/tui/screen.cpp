// Drawing into the cell grid, the hardware cursor as the renderer shows it, and the
// screen furniture every screen starts from.
#include "tui/screen.h"

#include <algorithm>

#include "tui/display.h"

namespace tui {
namespace {

constexpr int kCells = kColumns * kRows;
constexpr std::string_view kTitle = "MORVEL - The P.L.X. File Area Manager";
constexpr std::string_view kPatternUnit = "<<>> MORVEL ";

// Holds the cursor position and scan-line shape as the program last set them; the renderer reads
// them through GetCursorState.
struct CursorState {
  int x = 1, y = 1;
  int start = 6, end = 7;
};

CursorState& Cursor() {
  static CursorState cursor;
  return cursor;
}

// The shape found at start, put back by RestoreScreenMode.
struct SavedMode {
  int start = 6, end = 7;
};

SavedMode& Saved() {
  static SavedMode saved;
  return saved;
}

// A terminal is always a colour adapter without snow: the monochrome adapter's cursor
// lines (12..13, 8..13) never apply.
bool& MonochromeAdapter() {
  static bool mono = false;
  return mono;
}

// The text is cut to one row's length, but a write that starts partway along a row still runs into
// the next row.
std::string_view CutTo80(std::string_view text) {
  return text.substr(0, kColumns);
}

// The grid is row-major: (1,1) is 0, (80,1) is 79, (1,2) is 80. A column past 80 therefore lands
// on the next row, which is how writes wrap.
int Offset(int x, int y) {
  return (y - 1) * kColumns + (x - 1);
}

// Cells [offset, offset + count) that lie inside the grid.
void ForEachCell(int offset, int count, auto&& action) {
  for (int i = 0; i < count; ++i) {
    const int at = offset + i;
    // Cells outside the grid are skipped but still counted, so i stays the index into the caller's
    // text.
    if (at >= 0 && at < kCells) action(Cells()[at], i);
  }
}

struct BoxChars {
  uint8_t top_left, top_right, bottom_left, bottom_right, horizontal, vertical;
};

constexpr BoxChars kBoxStyles[] = {
    {' ', ' ', ' ', ' ', ' ', ' '},       {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3},
    {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA}, {0xD6, 0xB7, 0xD3, 0xBD, 0xC4, 0xBA},
    {0xD5, 0xB8, 0xD4, 0xBE, 0xCD, 0xB3},
};

// Styles 0 to 4 come from the table; any other number is used as the character for every part of
// the box.
BoxChars BoxStyle(int style) {
  if (style >= 0 && style < 5) return kBoxStyles[style];
  const auto v = static_cast<uint8_t>(style);
  return {v, v, v, v, v, v};
}

// Style 0 is blank and each listed group picks one of two line characters. Any other number is
// drawn as that byte.
uint8_t VLineChar(int style) {
  switch (style) {
    case 0:
      return ' ';
    case 2:
    case 4:
    case 7:
    case 9:
      return 0xBA;
    case 1:
    case 3:
    case 6:
    case 8:
      return 0xB3;
    default:
      return static_cast<uint8_t>(style);
  }
}

std::string OneChar(uint8_t ch) {
  return std::string(1, static_cast<char>(ch));
}

}  // namespace

Cell CellAt(int x, int y) {
  const int at = Offset(x, y);
  // Outside the grid, including a column past 80 that Offset would wrap onto the next row, the
  // result is a default cell.
  if (x < 1 || x > kColumns || at < 0 || at >= kCells) return Cell{};
  return Cells()[at];
}

std::string RowText(int y) {
  std::string row;
  // Each cell's character byte becomes one char, with no code page conversion.
  for (int x = 1; x <= kColumns; ++x) row += static_cast<char>(CellAt(x, y).ch);
  return row;
}

void WriteAt(int x, int y, int fg, int bg, std::string_view text) {
  text = CutTo80(text);
  const uint8_t attr = Attr(fg, bg);
  ForEachCell(Offset(x, y), static_cast<int>(text.size()), [&](Cell& cell, int i) {
    cell.ch = static_cast<uint8_t>(text[i]);
    cell.attr = attr;
  });
}

void WriteCentred(int y, int fg, int bg, std::string_view text) {
  text = CutTo80(text);
  // A text of 80 characters would start at column 0, one cell into the row above (the
  // right frame of a list's last row); it starts at column 1 instead.
  WriteAt(std::max(1, 40 - static_cast<int>(text.size()) / 2), y, fg, bg, text);
}

void WriteCentredIn(int x1, int x2, int y, int fg, int bg, std::string_view text) {
  text = CutTo80(text);
  const int width = x2 - x1 + 1;
  const int length = static_cast<int>(text.size());
  // A text as wide as the span or wider starts at x1. Otherwise the slack is split with the extra
  // column on the right: width 10 and text 3 start at x1 + 3.
  WriteAt(length >= width ? x1 : x1 + (width - length) / 2, y, fg, bg, text);
}

std::string Replicate(char ch, int n) {
  // A zero or negative count gives an empty string, so a box with no inner columns draws no
  // horizontal run.
  if (n <= 0) return {};
  if (n > kColumns) return std::string(1, ch);
  return std::string(n, ch);
}

void ClearRect(int x1, int y1, int x2, int y2, int fg, int bg) {
  // Clamping x2 to 80 stops the blank run from wrapping into the next row.
  x2 = std::min(x2, kColumns);
  const std::string blanks = Replicate(' ', x2 - x1 + 1);
  for (int y = y1; y <= y2; ++y) WriteAt(x1, y, fg, bg, blanks);
}

void DrawBox(int x1, int y1, int x2, int y2, int fg, int bg, int style) {
  const BoxChars box = BoxStyle(style);
  // The corners take two of the x1..x2 columns, so the horizontal run is x2 - x1 - 1 long.
  const std::string horizontal = Replicate(static_cast<char>(box.horizontal), x2 - x1 - 1);
  WriteAt(x1, y1, fg, bg, OneChar(box.top_left));
  WriteAt(x1 + 1, y1, fg, bg, horizontal);
  WriteAt(x2, y1, fg, bg, OneChar(box.top_right));
  for (int y = y1 + 1; y <= y2 - 1; ++y) {
    WriteAt(x1, y, fg, bg, OneChar(box.vertical));
    WriteAt(x2, y, fg, bg, OneChar(box.vertical));
  }
  WriteAt(x1, y2, fg, bg, OneChar(box.bottom_left));
  WriteAt(x1 + 1, y2, fg, bg, horizontal);
  WriteAt(x2, y2, fg, bg, OneChar(box.bottom_right));
}

void DrawFilledBox(int x1, int y1, int x2, int y2, int fg, int bg, int style) {
  DrawBox(x1, y1, x2, y2, fg, bg, style);
  // The border is drawn first and the inside is blanked after, one cell in on every side.
  ClearRect(x1 + 1, y1 + 1, x2 - 1, y2 - 1, fg, bg);
}

void DrawVLine(int x, int y1, int y2, int fg, int bg, int style) {
  const std::string line = OneChar(VLineChar(style));
  // y1 and y2 may be given in either order.
  for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y) WriteAt(x, y, fg, bg, line);
}

void SaveRect(int x1, int y1, int x2, int y2, RectBuffer& buffer) {
  buffer.clear();
  // Cells are stored row by row in reading order, skipping any outside the grid. RestoreRect needs
  // the same rectangle to put them back in place.
  for (int y = y1; y <= y2; ++y) {
    ForEachCell(Offset(x1, y), x2 - x1 + 1, [&](Cell& cell, int) { buffer.push_back(cell); });
  }
}

void RestoreRect(int x1, int y1, int x2, int y2, const RectBuffer& buffer) {
  size_t next = 0;
  for (int y = y1; y <= y2; ++y) {
    ForEachCell(Offset(x1, y), x2 - x1 + 1, [&](Cell& cell, int) {
      // A buffer shorter than the rectangle restores only its first cells; the rest are left as
      // they are.
      if (next < buffer.size()) cell = buffer[next++];
    });
  }
}

KeyCode FlashPrompt(int x, int y, int fg, int bg, std::string_view text) {
  // The saved extent is exactly the cells WriteAt touches, including a run past column 80.
  text = CutTo80(text);
  const int start = Offset(x, y);
  const int count = static_cast<int>(text.size());
  std::vector<Cell> under;
  ForEachCell(start, count, [&](Cell& cell, int) { under.push_back(cell); });
  WriteAt(x, y, fg, bg, text);
  const KeyCode key = GetKey();
  size_t next = 0;
  // The saved cells go back in the same order ForEachCell visited them, which matches the order
  // they were saved in.
  ForEachCell(start, count, [&](Cell& cell, int) { cell = under[next++]; });
  return key;
}

void SetCursorShape(int start, int end) {
  Cursor().start = start;
  Cursor().end = end;
}

void CursorOff() {
  SetCursorShape(14, 0);
}

void CursorNormal() {
  if (MonochromeAdapter()) {
    SetCursorShape(12, 13);
  } else {
    SetCursorShape(6, 7);
  }
}

void CursorBlock() {
  if (MonochromeAdapter()) {
    SetCursorShape(8, 13);
  } else {
    SetCursorShape(4, 7);
  }
}

void SetCursorPos(int x, int y) {
  Cursor().x = x;
  Cursor().y = y;
}

void GetCursorState(int& x, int& y, int& start, int& end) {
  x = Cursor().x;
  y = Cursor().y;
  // Only the low four bits of each scan line are reported.
  start = Cursor().start & 0x0F;
  end = Cursor().end & 0x0F;
}

void InitVideo() {
  MonochromeAdapter() = false;
}

void SaveScreenMode() {
  // Call this before the program changes the cursor shape, since RestoreScreenMode puts back
  // whatever was saved here.
  Saved().start = Cursor().start;
  Saved().end = Cursor().end;
}

void RestoreScreenMode() {
  // Setting a text mode clears display memory to grey-on-black spaces and homes the cursor.
  std::fill(Cells().begin(), Cells().end(), Cell{' ', 0x07});
  SetCursorPos(1, 1);
  SetCursorShape(Saved().start, Saved().end);
}

void ShowTitleScreen() {
  // Row 1 is blanked in the title colours before the centred title, so no old text shows on either
  // side.
  ClearRect(1, 1, 80, 1, 14, 1);
  WriteCentred(1, 14, 1, kTitle);
  DrawBackgroundPattern();
  CursorOff();
  ClearRect(1, 25, 80, 25, 14, 1);
}

void DrawBackgroundPattern() {
  DrawBackgroundPattern(1, 2, kColumns, 24);
}

void DrawBackgroundPattern(int x1, int y1, int x2, int y2) {
  const int unit = static_cast<int>(kPatternUnit.size());
  for (int r = y1; r <= y2; ++r) {
    std::string row;
    // The unit's position depends on row and column together, so each row is shifted one character
    // from the one above. Any sub-rectangle drawn later matches the full pattern, whose rows start
    // at 2.
    for (int i = x1 - 1; i < x2; ++i) row += kPatternUnit[(r - 2 + i) % unit];
    WriteAt(x1, r, 1, 0, row);
  }
}

void ClearWorkArea() {
  DrawBox(1, 2, 80, 24, 0, 0, 0);
  ClearRect(1, 2, 80, 24, 15, 0);
  SetCursorPos(1, 1);
}

}  // namespace tui
