// The 80 x 25 text screen: a grid of cells, each a code page 437 character byte and an
// attribute byte, exactly as display memory was. All drawing writes into the grid and
// nothing else; the renderer (display.h) sends the grid to the terminal whenever the
// program waits.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tui/keys.h"

namespace tui {

constexpr int kColumns = 80;
constexpr int kRows = 25;

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

// Attribute byte of a foreground/background pair: bg*16 + fg, no masking.
constexpr uint8_t Attr(int fg, int bg) {
  return static_cast<uint8_t>(bg * 16 + fg);
}

// The grid itself, row-major: cell (x, y) (1-based) is Cells()[(y-1)*80 + (x-1)].
std::array<Cell, kColumns * kRows>& Cells();
Cell CellAt(int x, int y);
// The 80 characters of row y as a byte string (for tests and the console writer).
std::string RowText(int y);

// Writing. Coordinates are 1-based. Texts longer than 80 characters are cut to 80.
// A string that runs past column 80 continues at column 1 of the next row; nothing is
// written past the last cell of the grid.
void WriteAt(int x, int y, int fg, int bg, std::string_view text);
void WriteCentred(int y, int fg, int bg, std::string_view text);
void WriteCentredIn(int x1, int x2, int y, int fg, int bg, std::string_view text);
std::string Replicate(char ch, int n);
void ClearRect(int x1, int y1, int x2, int y2, int fg, int bg);
void DrawBox(int x1, int y1, int x2, int y2, int fg, int bg, int style);
void DrawFilledBox(int x1, int y1, int x2, int y2, int fg, int bg, int style);
void DrawVLine(int x, int y1, int y2, int fg, int bg, int style);

using RectBuffer = std::vector<Cell>;
void SaveRect(int x1, int y1, int x2, int y2, RectBuffer& buffer);
void RestoreRect(int x1, int y1, int x2, int y2, const RectBuffer& buffer);
// Shows text at (x, y), waits for one key, puts back what was under the text.
KeyCode FlashPrompt(int x, int y, int fg, int bg, std::string_view text);

// The hardware cursor. Scan lines as on a colour adapter (CursorNormal 6..7, CursorBlock
// 4..7, CursorOff 14..0); the renderer shows start > end as no cursor, a block as a block.
void SetCursorShape(int start, int end);
void CursorOff();
void CursorNormal();
void CursorBlock();
void SetCursorPos(int x, int y);
void GetCursorState(int& x, int& y, int& start, int& end);

// Start and end of a run.
void InitVideo();
void SaveScreenMode();
// Clears the grid and puts the cursor shape found at start back (the mode reset of a PC).
void RestoreScreenMode();

// Screen furniture.
void ShowTitleScreen();
void DrawBackgroundPattern();
// The pattern painted back over columns x1..x2 of rows y1..y2 (within rows 2 to 24),
// exactly as the whole pattern has those cells.
void DrawBackgroundPattern(int x1, int y1, int x2, int y2);
void ClearWorkArea();

}  // namespace tui
