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

void ShowNow() {
  tui::CurrentDisplay().Present();
}

}  // namespace view
