// The console: what a program writes to DOS standard output, drawn into the screen grid
// by teletype rules inside a window (by default the whole screen in light grey on black).
#pragma once

#include <cstdint>
#include <string_view>

namespace dos {

// Screen cells 1-based, corners included. The cursor is moved inside the window when it
// lies outside it.
void ConsoleSetWindow(int left, int top, int right, int bottom, uint8_t attr);

struct ConsolePosition {
  int x = 1, y = 1;
};
ConsolePosition ConsoleCursor();
void ConsoleSetCursor(int x, int y);

// Writes bytes at the cursor: bell ignored; backspace moves left and blanks that cell;
// tab writes spaces up to the next multiple of 8 columns from the window's left edge;
// line feed goes down a row (the window scrolls up at its bottom row); carriage return
// goes to the left edge; every other byte is a character in the window colour, and
// past the right edge the cursor goes on at the left edge of the next row.
void ConsoleWrite(std::string_view bytes);

// ANSI.SYS mode. While on, ESC [ sequences are taken out of the bytes and obeyed: cursor
// up, down, right, left (A B C D) and to a place (H f), save and restore (s u), erase the
// display (J) and the line (K), colours and attributes (m: 0 1 5 7 8 30-37 40-47), wrap at
// the right edge on and off (=7h =7l); other sequences are dropped. Erasing and scrolling
// fill with the current colours. Switching it on starts from light grey on black.
void ConsoleSetAnsi(bool on);

}  // namespace dos
