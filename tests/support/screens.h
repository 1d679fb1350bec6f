// The screens a headless run sent out, one at every key wait, so that a test can compare
// the screen before a box with the screen after it.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tui/headless.h"
#include "tui/screen.h"

namespace testing_support {

using Screen = std::array<tui::Cell, tui::kColumns * tui::kRows>;

// Records every screen the display sends out from now on.
inline void RecordScreens(tui::HeadlessDisplay& display, std::vector<Screen>& shown) {
  display.on_present = [&shown] { shown.push_back(tui::Cells()); };
}

// Row y (1-based) of a recorded screen as text.
inline std::string RowOf(const Screen& screen, int y) {
  std::string row;
  for (int x = 0; x < tui::kColumns; ++x) {
    row.push_back(static_cast<char>(screen[(y - 1) * tui::kColumns + x].ch));
  }
  return row;
}

// The first row of a recorded screen that holds the text; empty when none does.
inline std::string RowHolding(const Screen& screen, std::string_view text) {
  for (int y = 1; y <= tui::kRows; ++y) {
    std::string row = RowOf(screen, y);
    if (row.find(text) != std::string::npos) return row;
  }
  return {};
}

// The lines of the help box on a recorded screen as (keys, what they do), top to bottom;
// empty when the screen shows no help box. The box is found by its caption on the
// bottom edge and its corners.
inline std::vector<std::pair<std::string, std::string>> HelpBoxLines(const Screen& screen) {
  std::vector<std::pair<std::string, std::string>> lines;
  for (int bottom = tui::kRows; bottom > 1; --bottom) {
    const std::string edge = RowOf(screen, bottom);
    const size_t caption = edge.find(" Press any key ");
    if (caption == std::string::npos) continue;
    const size_t left = edge.rfind('\xC0', caption);
    const size_t right = edge.find('\xD9', caption);
    if (left == std::string::npos || right == std::string::npos) return lines;
    int top = bottom - 1;
    while (top > 1 && RowOf(screen, top)[left] != '\xDA') --top;
    for (int y = top + 1; y < bottom; ++y) {
      // One blank, the key's name, at least two blanks, the text; a text that goes on
      // from the line above has no name.
      std::string inside = RowOf(screen, y).substr(left + 2, right - left - 2);
      inside.erase(inside.find_last_not_of(' ') + 1);
      const size_t gap = inside[0] == ' ' ? 0 : inside.find("  ");
      const size_t does = inside.find_first_not_of(' ', gap);
      lines.emplace_back(inside.substr(0, gap),
                         does == std::string::npos ? "" : inside.substr(does));
    }
    return lines;
  }
  return lines;
}

}  // namespace testing_support
