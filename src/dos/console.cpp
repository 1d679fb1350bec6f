// The console writer, a teletype into the cell grid, with an ANSI.SYS emulation in front
// of it for BBS screens.
#include "dos/console.h"

#include <algorithm>
#include <array>

#include "tui/screen.h"

namespace dos {
namespace {

// Where the ANSI.SYS parser stands: plain text, just after ESC, inside ESC [ ... .
enum class Parse { kText, kEscape, kSequence };

// The colours an ANSI.SYS sequence asked for; the cell attribute is made from them.
struct Rendition {
  // The defaults, light grey on black, give attribute 0x07 through ApplyRendition.
  int fg = 7, bg = 0;
  bool bold = false, blink = false, reverse = false, concealed = false;
};

// The console's state: a window in 1-based inclusive cells, the cursor inside it, the attribute
// written with, and the parser's progress, which carries over between calls.
struct Console {
  int left = 1, top = 1, right = tui::kColumns, bottom = tui::kRows;
  uint8_t attr = 0x07;
  int x = 1, y = 1;
  bool ansi = false;
  bool wrap = true;
  Parse parse = Parse::kText;
  std::array<int, 16> params{};
  int param_count = 0;
  bool param_started = false;
  char prefix = 0;  // "=" or "?" of a mode sequence
  int saved_x = 1, saved_y = 1;
  Rendition rendition;
};

Console& State() {
  static Console console;
  return console;
}

tui::Cell& CellRef(int x, int y) {
  // Row-major index of a 1-based cell: (1,2) is index kColumns, the first cell of the second row.
  return tui::Cells()[(y - 1) * tui::kColumns + (x - 1)];
}

// Only the window's columns move up one row; the freed bottom row gets spaces in the current
// attribute.
void ScrollUp(Console& c) {
  const int width = c.right - c.left + 1;
  for (int y = c.top; y < c.bottom; ++y) {
    std::copy_n(&CellRef(c.left, y + 1), width, &CellRef(c.left, y));
  }
  std::fill_n(&CellRef(c.left, c.bottom), width, tui::Cell{' ', c.attr});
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
  // With wrap off, a character on the right edge leaves the cursor there, so the next one
  // overwrites it.
  if (c.x == c.right && !c.wrap) return;
  if (++c.x > c.right) {
    c.x = c.left;
    LineFeed(c);
  }
}

// One byte by the teletype rules.
void WriteByte(Console& c, uint8_t ch) {
  switch (ch) {
    case 7:
      break;
    case 8:
      if (c.x > c.left) CellRef(--c.x, c.y) = tui::Cell{' ', c.attr};
      break;
    case 9:
      // The do-while writes at least one space, so a cursor on a tab stop still moves on: with
      // left 1, x 1 gets 8 spaces to x 9, and x 5 gets 4.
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

void Fill(Console& c, int x1, int y1, int x2, int y2) {
  for (int y = y1; y <= y2; ++y) {
    // Rows between the first and last span the whole window width, so the filled area runs in
    // reading order, not as a rectangle.
    for (int x = (y == y1 ? x1 : c.left); x <= (y == y2 ? x2 : c.right); ++x) {
      CellRef(x, y) = tui::Cell{' ', c.attr};
    }
  }
}

// ANSI colour numbers (black, red, green, yellow, blue, magenta, cyan, white) in PC order.
constexpr int kPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void ApplyRendition(Console& c) {
  const Rendition& r = c.rendition;
  int fg = r.reverse ? r.bg : r.fg;
  const int bg = r.reverse ? r.fg : r.bg;
  if (r.concealed) fg = bg;
  // Blink is bit 7, the background bits 4-6, and bold the intensity bit 3: bold red (4) on blue
  // (1) gives 0x1C.
  c.attr = static_cast<uint8_t>((r.blink ? 0x80 : 0) | bg << 4 | fg | (r.bold ? 0x08 : 0));
}

void SelectRendition(Console& c) {
  Rendition& r = c.rendition;
  // At least one parameter is read, so ESC[m takes params[0], which is 0, as a reset; parameters
  // apply in order and unknown ones are ignored.
  for (int i = 0; i < std::max(c.param_count, 1); ++i) {
    const int p = c.params[i];
    if (p == 0) {
      r = Rendition{};
    } else if (p == 1) {
      r.bold = true;
    } else if (p == 5) {
      r.blink = true;
    } else if (p == 7) {
      r.reverse = true;
    } else if (p == 8) {
      r.concealed = true;
    } else if (p >= 30 && p <= 37) {
      r.fg = kPcColour[p - 30];
    } else if (p >= 40 && p <= 47) {
      r.bg = kPcColour[p - 40];
    }
  }
  ApplyRendition(c);
}

// The sequence's parameter i, or fallback where it was left out (or given as 0 where 0
// means the fallback, as for the cursor counts).
int Param(const Console& c, int i, int fallback) {
  return i < c.param_count && c.params[i] != 0 ? c.params[i] : fallback;
}

void Obey(Console& c, char final) {
  const int n = Param(c, 0, 1);
  switch (final) {
    case 'A':
      c.y = std::max(c.top, c.y - n);
      break;
    case 'B':
      c.y = std::min(c.bottom, c.y + n);
      break;
    case 'C':
      c.x = std::min(c.right, c.x + n);
      break;
    case 'D':
      c.x = std::max(c.left, c.x - n);
      break;
    case 'H':
    case 'f':
      // Row, then column, 1-based from the window's top-left and clamped into it: ESC[5;10H in a
      // whole-screen window gives x 10, y 5.
      c.y = std::clamp(c.top + Param(c, 0, 1) - 1, c.top, c.bottom);
      c.x = std::clamp(c.left + Param(c, 1, 1) - 1, c.left, c.right);
      break;
    case 's':
      c.saved_x = c.x;
      c.saved_y = c.y;
      break;
    case 'u':
      c.x = std::clamp(c.saved_x, c.left, c.right);
      c.y = std::clamp(c.saved_y, c.top, c.bottom);
      break;
    case 'J': {
      // Read directly rather than through Param, since 0 is a mode of its own here.
      const int mode = c.param_count > 0 ? c.params[0] : 0;
      if (mode == 2) {
        Fill(c, c.left, c.top, c.right, c.bottom);
        c.x = c.left;
        c.y = c.top;
      } else if (mode == 1) {
        Fill(c, c.left, c.top, c.x, c.y);
      } else {
        Fill(c, c.x, c.y, c.right, c.bottom);
      }
      break;
    }
    case 'K': {
      const int mode = c.param_count > 0 ? c.params[0] : 0;
      // Mode 0 erases from the cursor to the right edge, 1 from the left edge to the cursor, and 2
      // the whole row.
      Fill(c, mode == 0 ? c.x : c.left, c.y, mode == 1 ? c.x : c.right, c.y);
      break;
    }
    case 'm':
      SelectRendition(c);
      break;
    case 'h':
    case 'l':
      // Only mode 7 after a = or ? prefix changes wrap; h turns it on, l turns it off.
      if (c.prefix != 0 && c.param_count > 0 && c.params[0] == 7) c.wrap = final == 'h';
      break;
    default:
      break;  // not an ANSI.SYS sequence: dropped
  }
}

void WriteAnsiByte(Console& c, uint8_t ch) {
  switch (c.parse) {
    case Parse::kText:
      if (ch == 0x1B) {
        c.parse = Parse::kEscape;
      } else {
        WriteByte(c, ch);
      }
      return;
    case Parse::kEscape:
      if (ch == '[') {
        c.parse = Parse::kSequence;
        c.params.fill(0);
        c.param_count = 0;
        c.param_started = false;
        c.prefix = 0;
        return;
      }
      // A lone ESC is an ordinary character.
      c.parse = Parse::kText;
      // The ESC is shown, and the next byte is fed again as text, so ESC A shows both characters.
      WriteByte(c, 0x1B);
      WriteAnsiByte(c, ch);
      return;
    case Parse::kSequence:
      if (ch >= '0' && ch <= '9') {
        if (!c.param_started) {
          c.param_started = true;
          // The first digit of a parameter opens a slot; past 16 slots, the digits go on into the
          // last one.
          if (c.param_count < static_cast<int>(c.params.size())) ++c.param_count;
        }
        int& p = c.params[c.param_count - 1];
        p = std::min(p * 10 + (ch - '0'), 9999);
      } else if (ch == ';') {
        // A ; with no digits before it counts an empty parameter, 0, which Param reads as the
        // fallback: ESC[;5H goes to row 1, column 5.
        if (!c.param_started && c.param_count < static_cast<int>(c.params.size())) ++c.param_count;
        c.param_started = false;
      } else if (ch == '=' || ch == '?') {
        c.prefix = static_cast<char>(ch);
      } else if (ch >= 0x40 && ch <= 0x7E) {
        c.parse = Parse::kText;
        Obey(c, static_cast<char>(ch));
      } else if (ch < 0x20 || ch > 0x7E) {
        // Not part of any sequence: the sequence is abandoned.
        c.parse = Parse::kText;
        WriteByte(c, ch);
      }
      return;
  }
}

}  // namespace

void ConsoleSetAnsi(bool on) {
  Console& c = State();
  c.ansi = on;
  // Either switch resets wrap, the parser and the colours, but only switching on recomputes the
  // attribute; switching off keeps the current one.
  c.wrap = true;
  c.parse = Parse::kText;
  c.rendition = Rendition{};
  if (on) ApplyRendition(c);
}

void ConsoleSetWindow(int left, int top, int right, int bottom, uint8_t attr) {
  Console& c = State();
  // Right and bottom are kept no smaller than left and top, so the window is at least one cell;
  // the cursor is then moved inside it.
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
  if (c.ansi) {
    for (char ch : bytes) WriteAnsiByte(c, static_cast<uint8_t>(ch));
  } else {
    for (char ch : bytes) WriteByte(c, static_cast<uint8_t>(ch));
  }
}

}  // namespace dos
