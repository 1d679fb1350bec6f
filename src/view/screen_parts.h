// What the viewing screens share: colour pairs by name, the key wait on row 25, and
// sending the screen out before work that takes time.
#pragma once

#include <string>

namespace view {

struct Colours {
  int fg, bg;
};

// "Press any key" centred on row 25 in white on blue, then one key straight from the
// keyboard (mouse buttons do not answer it).
void PressAnyKey();

// Sends the grid to the terminal now. The renderer otherwise sends it only when the
// program waits for a key, so a text drawn just before a long read, a child program or a
// return to a screen that redraws at once would never be seen.
void ShowNow();

// A text too long for its width keeps its end, where a path's own name is: "..." and the
// last characters.
std::string KeepEnd(const std::string& text, int width);

// "Program tried: " and the program a failed run started, fitted to the width.
std::string ProgramTriedLine(const std::string& tried, int width);

}  // namespace view
