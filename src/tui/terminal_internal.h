// The terminal renderer's tables and a way to open it on any pair of streams, for the
// renderer's own tests and benchmark. The program itself uses OpenTerminal (display.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "tui/display.h"
#include "tui/keys.h"
#include "tui/screen.h"

namespace tui::terminal {

// The Unicode glyph of a code page 437 byte (00h shows as a space).
char32_t Cp437ToUnicode(uint8_t byte);
// The code page 437 byte of a typed character; nullopt when it has none.
std::optional<uint8_t> UnicodeToCp437(char32_t ch);

// The PC key of an ncurses key code (KEY_F(1), KEY_UP, 127, ...): a character, or 0 and
// a scan code; nullopt for keys the program has no use for.
std::optional<RawKey> CursesKeyToRaw(int curses_key);
// The scan code of Alt plus a typed character (it arrives as ESC and the character).
std::optional<RawKey> AltKeyToRaw(int ch);
// The scan code of Alt plus an ncurses key (ESC and F1 from terminals that send Alt so).
std::optional<RawKey> AltCursesKeyToRaw(int curses_key);
// Keys a terminal reports under terminfo extended names (Ctrl-PgUp is "kPRV5", ...).
std::optional<RawKey> ExtendedKeyToRaw(std::string_view terminfo_name);
std::vector<std::string_view> ExtendedKeyNames();

// How a cell shows without colour: reverse video marks a highlight.
struct MonoLook {
  bool reverse = false;
  bool bold = false;
};
// The monochrome looks of one 80-cell row of attribute bytes.
void MonochromeRow(const uint8_t* attrs, MonoLook* looks);

// Opens a renderer on the given streams (a pseudo-terminal in the benchmark) with the
// terminal type term (nullptr: $TERM). It does not become the current display and
// installs no signal handlers.
std::unique_ptr<Display> OpenOn(FILE* out, FILE* in, const char* term,
                                const TerminalOptions& options);

}  // namespace tui::terminal
