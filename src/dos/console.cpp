// The console writer, a teletype into the cell grid.
#include "dos/console.h"

#include <algorithm>

#include "tui/screen.h"

namespace dos {
namespace {

struct Console {
  int left = 1, top = 1, right = tui::kColumns, bottom = tui::kRows;
  uint8_t attr = 0x07;
  int x = 1, y = 1;
};

Console& State() {
  static Console console;
  return console;
}

tui::Cell& CellRef(int x, int y) {
  return tui::Cells()[(y - 1) * tui::kColumns + (x - 1)];
}

void ScrollUp(Console& c) {
  for (int y = c.top; y < c.bottom; ++y) {
    for (int x = c.left; x <= c.right; ++x) CellRef(x, y) = CellRef(x, y + 1);
  }
  for (int x = c.left; x <= c.right; ++x) CellRef(x, c.bottom) = tui::Cell{' ', c.attr};
}

void LineFeed(Console& c) {
  if (c.y < c.bottom) {
    ++c.y;
  } else {
    ScrollUp(c);
  }
}

void Put(Console& c, uint8_t ch) {
  CellRef(c.x, c.y) = tui::Cell{ch, c.attr};
  if (++c.x > c.right) {
    c.x = c.left;
    LineFeed(c);
  }
}

// One byte by the teletype rules. An ANSI.SYS mode would sit in front of this, taking
// the escape sequences out and passing the rest through.
void WriteByte(Console& c, uint8_t ch) {
  switch (ch) {
    case 7:
      break;
    case 8:
      if (c.x > c.left) CellRef(--c.x, c.y) = tui::Cell{' ', c.attr};
      break;
    case 9:
      do {
        Put(c, ' ');
      } while ((c.x - c.left) % 8 != 0);
      break;
    case 10:
      LineFeed(c);
      break;
    case 13:
      c.x = c.left;
      break;
    default:
      Put(c, ch);
  }
}

}  // namespace

void ConsoleSetWindow(int left, int top, int right, int bottom, uint8_t attr) {
  Console& c = State();
  c.left = std::clamp(left, 1, tui::kColumns);
  c.right = std::clamp(right, c.left, tui::kColumns);
  c.top = std::clamp(top, 1, tui::kRows);
  c.bottom = std::clamp(bottom, c.top, tui::kRows);
  c.attr = attr;
  ConsoleSetCursor(c.x, c.y);
}

ConsolePosition ConsoleCursor() {
  return ConsolePosition{State().x, State().y};
}

void ConsoleSetCursor(int x, int y) {
  Console& c = State();
  c.x = std::clamp(x, c.left, c.right);
  c.y = std::clamp(y, c.top, c.bottom);
}

void ConsoleWrite(std::string_view bytes) {
  Console& c = State();
  for (char ch : bytes) WriteByte(c, static_cast<uint8_t>(ch));
}

}  // namespace dos
