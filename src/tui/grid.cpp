// The cell grid itself; everything that draws lives in screen.cpp.
#include "tui/screen.h"

namespace tui {

std::array<Cell, kColumns * kRows>& Cells() {
  static std::array<Cell, kColumns * kRows> cells{};
  return cells;
}

}  // namespace tui
