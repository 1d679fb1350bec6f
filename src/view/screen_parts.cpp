/*
 * Implements the viewing screens' shared pieces: the row-25 key prompt, sending the grid out at
 * once, and shortening long texts so their ends stay visible.
 */
#include "view/screen_parts.h"

#include "tui/display.h"
#include "tui/keys.h"
#include "tui/screen.h"

namespace view {

namespace {
constexpr Colours kStatusRow{15, 1};
}  // namespace

void PressAnyKey() {
  tui::ClearRect(1, tui::kRows, tui::kColumns, tui::kRows, kStatusRow.fg, kStatusRow.bg);
  tui::WriteCentred(tui::kRows, kStatusRow.fg, kStatusRow.bg, "Press any key");
  tui::ReadPlainKey();
}

std::string KeepEnd(const std::string& text, int width) {
  if (static_cast<int>(text.size()) <= width) return text;
  // Expects width of at least 3; width 10 on a 20-character text gives "..." and its last 7
  // characters.
  return "..." + text.substr(text.size() - (width - 3));
}

std::string ProgramTriedLine(const std::string& tried, int width) {
  constexpr std::string_view kLabel = "Program tried: ";
  return std::string(kLabel) + KeepEnd(tried, width - static_cast<int>(kLabel.size()));
}

void ShowNow() {
  tui::CurrentDisplay().Present();
}

}  // namespace view
