// The one scrolling selection list of the program. Every list screen (area list, totals,
// picker, file list, disk listing, archive viewers) is a PickList: the screen fills in the
// configuration and the drawing callbacks, keeps the position between runs, and the
// engine does the geometry, the movement keys, the mouse and the ending keys.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tui/keys.h"

namespace tui {

// What a screen's own key handler tells the engine after a key the engine does not know.
enum class KeyOutcome { kIgnored, kRedrawPage, kEnd };

struct PickList {
  // ---- Configuration (set by the screen before each run) ----
  int AnchorColumn = 2;  // 0: the window is centred
  bool AnchoredLeft = true;
  int TopRow = 2;           // 0 means 2
  int PageRowsWanted = 21;  // 0 means 21
  int Width = 76;
  int BottomLimit = 0;  // lowest row the window may reach; 0: the last row
  std::set<tui::KeyCode> ExitKeys{tui::key::Esc, tui::key::RightButton};
  std::set<tui::KeyCode> AcceptKeys{tui::key::Enter, tui::key::LeftButton};

  // ---- Callbacks ----
  std::function<void(const PickList&)> DrawFrame;
  std::function<void(const PickList&, int32_t index, bool highlighted)> DrawRow;
  // Only called when the list is longer than its window.
  std::function<void(const PickList&)> DrawScrollMarks;
  // Called before every key is read (status counters).
  std::function<void(const PickList&)> BeforeKey;
  // Keys that are neither ending keys nor movement keys.
  std::function<KeyOutcome(PickList&, tui::KeyCode)> OtherKey;

  // ---- Position (kept by the screen between runs) ----
  int32_t TopIndex = 1;
  int32_t CurrentIndex = 1;

  // ---- Geometry (computed when a run starts) ----
  int32_t Count = 0;
  int PageRows = 0;
  int Left = 0, Right = 0, Top = 0, Bottom = 0;
  bool Scrollable = false;
};

struct PickResult {
  tui::KeyCode key = 0;
  int32_t index = 0;
};

// Runs the list over `count` rows until an exit or accept key (or the screen's own key
// handler) ends it. A list of no rows shows its frame and only waits for an ending key;
// its result index is 0.
PickResult RunPickList(PickList& list, int32_t count);

// Pieces the screens use from their callbacks.
int RowOnScreen(const PickList& list, int32_t index);
void DrawPage(const PickList& list);
// The up arrow (18h) on up_row when rows lie above the page, the down arrow (19h) on
// down_row when rows lie below it; otherwise the frame's vertical line.
void DrawScrollArrows(const PickList& list, int column, int up_row, int down_row, int arrow_fg,
                      int arrow_bg, int line_fg, int line_bg);

// A function-key bar on row 1: the row cleared to clear_fg on 4, the base text in yellow
// on red, each label in white on red, and the "│" separators in light cyan on red.
struct KeyLabel {
  int column;
  std::string_view text;
};
void DrawKeyBar(int clear_fg, std::string_view base, const std::vector<KeyLabel>& labels,
                const std::vector<int>& separators);

// The field-input settings that the list screens set at the start of each pass, for the
// dialogs their keys open: no Esc, no empty number, "." fill, blue and cyan colours.
void SetListFieldSettings();

}  // namespace tui
