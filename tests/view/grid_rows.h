// The screen as it was sent out at a key wait, and its rows and cells, for the viewer
// tests that look at a screen a later step clears again.
#pragma once

#include <array>
#include <string>

#include "tui/screen.h"

namespace view_test {

using Grid = std::array<tui::Cell, 80 * 25>;

inline std::string RowOf(const Grid& grid, int y) {
  std::string row;
  for (int x = 0; x < 80; ++x) row += static_cast<char>(grid[(y - 1) * 80 + x].ch);
  return row;
}

inline tui::Cell CellOf(const Grid& grid, int x, int y) {
  return grid[(y - 1) * 80 + (x - 1)];
}

}  // namespace view_test
