// The one scrolling selection list of the program. Every list screen (area list, totals,
// picker, file list, disk listing, archive viewers) is a PickList: the screen fills in the
// configuration and the drawing callbacks, keeps the position between runs, and the
// engine does the geometry, the movement keys, the mouse and the ending keys.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tui/key_help.h"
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
  // Keys that show the help box. They are looked at before the movement keys and the
  // screen's own keys, so a printable help key (`?`) never reaches what a list does with
  // typed characters.
  std::set<tui::KeyCode> HelpKeys = tui::kHelpKeys;
  // The screen's keys for the help box, taken from its key tables; the box adds the
  // movement keys and the help keys itself.
  std::vector<tui::KeyHelp> Help;
  std::string HelpTitle = "Keys";

  // ---- Callbacks ----
  std::function<void(const PickList&)> DrawFrame;
  std::function<void(const PickList&, int32_t index, bool highlighted)> DrawRow;
  // Only called when the list is longer than its window.
  std::function<void(const PickList&)> DrawScrollMarks;
  // Called before every key is read (status counters).
  std::function<void(const PickList&)> BeforeKey;
  // Keys that are neither ending keys nor movement keys.
  std::function<KeyOutcome(PickList&, tui::KeyCode)> OtherKey;
  // The name a row is found by when the user types it (type-ahead); a list without it
  // gives printable keys to OtherKey as before.
  std::function<std::string(int32_t index)> RowName;

  // ---- Position (kept by the screen between runs) ----
  int32_t TopIndex = 1;
  int32_t CurrentIndex = 1;

  // ---- Geometry (computed when a run starts) ----
  int32_t Count = 0;
  int PageRows = 0;
  int Left = 0, Right = 0, Top = 0, Bottom = 0;
  bool Scrollable = false;

  // ---- Type-ahead (kept between runs, so a reload does not cut a name being typed) ----
  std::string Typed;          // the prefix typed so far, upper case
  std::string PreviousTyped;  // the prefix typed before the last pause
  int32_t TypedFrom = 0;      // the highlighted row when the prefix began
  int64_t TypedAtMs = -1;
};

struct PickResult {
  tui::KeyCode key = 0;
  int32_t index = 0;
};

// A key that ends a list, as a screen's key table holds it: one that chooses (the screen
// then acts on the highlighted row) or one that leaves the screen.
struct EndKey {
  tui::KeyCode key;
  tui::KeyHelp help;
  bool chooses;
};
// Sets a list's key sets and help from such a table: the choosing keys end it as
// AcceptKeys, the others as ExitKeys.
void UseEndKeys(PickList& list, std::span<const EndKey> keys);
// Whether the key that ended a list chooses by the table.
bool Chooses(std::span<const EndKey> keys, tui::KeyCode key);

// Runs the list over `count` rows until an exit or accept key (or the screen's own key
// handler) ends it. A list of no rows shows its frame and only waits for an ending key;
// its result index is 0.
PickResult RunPickList(PickList& list, int32_t count);

// Type-ahead: printable keys (Space only where the screen has no keys of its own, since
// marking lists use it) typed less than kTypeAheadMs apart form a prefix, and the highlight
// goes to the first row whose RowName starts with it, ignoring case. The same prefix typed
// again, or one letter repeated, goes on to the next such row. A key that would leave no
// row matching is not added to the prefix.
constexpr int64_t kTypeAheadMs = 1000;
// The clock type-ahead measures the pause with (milliseconds); tests set their own, and
// nullptr puts the steady clock back.
void SetTypeAheadClock(std::function<int64_t()> clock);
// Moves the highlight as a typed key asks (the page redrawn); false when the key is not
// one type-ahead takes.
bool TypeAhead(PickList& list, KeyCode key);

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
