/*
 * Runs the scrolling selection list. RunPickList sizes and places the window from the list's
 * configuration, pulls a kept position back into range, and draws the frame and the page through
 * the screen's callbacks. It then reads keys in a loop and tries each one in a fixed order: exit
 * keys, accept keys, help keys, Esc or the right button, movement, type-ahead, and last the
 * screen's OtherKey. Movement and type-ahead change CurrentIndex and TopIndex and redraw either
 * two rows or the whole page. DrawKeyBar records the function-key labels it drew, so a later left
 * press on row 1 can be mapped back to its key.
 */
#include "tui/picklist.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <optional>

#include "tui/field.h"
#include "tui/screen.h"

namespace tui {

namespace {

constexpr int kDefaultTopRow = 2;
constexpr int kDefaultPageRows = 21;

// The window's height is the page plus two frame rows, and the page is cut first to the row count
// and then to the bottom limit. With 30 rows and the defaults, the page is 21, Top is 2 and Bottom
// is 24, so PageRows is 21 and the list scrolls. With 5 rows, the page is 5 and Bottom is 8. With
// 30 rows and BottomLimit 20, Bottom becomes 20 and the page becomes 20 - 3 = 17.
void ComputeGeometry(PickList& list, int32_t count) {
  list.Count = count;
  int page = list.PageRowsWanted != 0 ? list.PageRowsWanted : kDefaultPageRows;
  if (count < page) page = static_cast<int>(count);
  if (list.AnchorColumn == 0) {
    // A centred window of width 76 on 80 columns gets Left 2 and Right 77.
    list.Left = (tui::kColumns - list.Width) / 2;
    list.Right = list.Left + list.Width - 1;
  } else if (list.AnchoredLeft) {
    list.Left = list.AnchorColumn;
    list.Right = list.Left + list.Width - 1;
  } else {
    // When anchored on the right, AnchorColumn is the right edge and the window reaches left from
    // it.
    list.Right = list.AnchorColumn;
    list.Left = list.Right - (list.Width - 1);
  }
  list.Top = list.TopRow != 0 ? list.TopRow : kDefaultTopRow;
  list.Bottom = list.Top + page + 1;
  const int limit = list.BottomLimit != 0 ? list.BottomLimit : tui::kRows;
  if (list.Bottom > limit) {
    list.Bottom = limit;
    page = list.Bottom - (list.Top + 1);
  }
  list.PageRows = page;
  // Scrollable decides whether the arrow keys wrap (they wrap only when it is false) and whether
  // DrawScrollMarks is called.
  list.Scrollable = page < count;
}

// A position kept from an earlier run may not fit a table that has since shrunk: bring
// the highlight back into the table and onto the page without moving a position that fits.
void ClampPosition(PickList& list) {
  const int32_t n = list.Count;
  if (n == 0) {
    // An empty list keeps both indices at 1, so they stay valid 1-based values.
    list.TopIndex = list.CurrentIndex = 1;
    return;
  }
  list.CurrentIndex = std::clamp<int32_t>(list.CurrentIndex, 1, n);
  // last_top is the highest TopIndex that still fills the page: 30 rows on 21-row pages gives 10,
  // which shows rows 10 to 30.
  const int32_t last_top = std::max<int32_t>(1, n - (list.PageRows - 1));
  list.TopIndex = std::clamp<int32_t>(list.TopIndex, 1, last_top);
  if (list.CurrentIndex < list.TopIndex) list.TopIndex = list.CurrentIndex;
  if (list.CurrentIndex > list.TopIndex + list.PageRows - 1) {
    list.TopIndex = list.CurrentIndex - (list.PageRows - 1);
  }
}

// Only the current row is redrawn, plain or highlighted, through the screen's DrawRow callback.
void DrawCurrent(const PickList& list, bool highlighted) {
  list.DrawRow(list, list.CurrentIndex, highlighted);
}

// Moves the highlight to another row of the same page: two rows redrawn.
void MoveWithinPage(PickList& list, int32_t index) {
  DrawCurrent(list, false);
  list.CurrentIndex = index;
  DrawCurrent(list, true);
}

// A left press on a visible row moves the highlight there before the press acts; false
// when the press was not on a row.
bool FollowMousePress(PickList& list, const tui::MouseCell& cell) {
  if (list.Count == 0) return false;
  const int first_row = list.Top + 1;
  if (cell.y < first_row || cell.y >= first_row + list.PageRows) return false;
  if (cell.x < list.Left || cell.x > list.Left + list.Width + 1) return false;
  // The first list row sits under the frame's top line at Top + 1. A press below the last row of a
  // short page maps past Count and is refused.
  const int32_t index = list.TopIndex + (cell.y - first_row);
  if (index > list.Count) return false;
  if (index != list.CurrentIndex) MoveWithinPage(list, index);
  return true;
}

// The function keys of the key bar drawn last: each from its "Fn" to the end of its
// label, and the row as drawn, so that a bar another screen has since covered is not
// taken for it.
struct BarKey {
  // These are inclusive 1-based columns. first is the column of the F: base is written from column
  // 1, so base index at lies at column at + 1. last is the label's last column.
  int first = 0, last = 0;
  KeyCode code = 0;
};
struct ShownKeyBar {
  // row holds RowText(1) as it was right after drawing; KeyBarPress compares it with the current
  // row 1.
  std::string row;
  std::vector<BarKey> keys;
};

// There is one bar for the whole program, kept in a function-local static, and each DrawKeyBar
// replaces it.
ShownKeyBar& KeyBar() {
  static ShownKeyBar bar;
  return bar;
}

// The function key whose label was pressed on the key bar still shown on row 1.
std::optional<KeyCode> KeyBarPress(const tui::MouseCell& cell) {
  const ShownKeyBar& bar = KeyBar();
  if (cell.y != 1 || bar.keys.empty() || bar.row != tui::RowText(1)) return std::nullopt;
  for (const BarKey& k : bar.keys) {
    if (cell.x >= k.first && cell.x <= k.last) return k.code;
  }
  return std::nullopt;
}

// At the last row, Down wraps to the first row only on a list that fits its window, and only for
// the key, not the wheel; otherwise the highlight stays. Passing the page bottom scrolls one row
// and redraws the page; otherwise just two rows are redrawn.
void StepDown(PickList& list, KeyCode key) {
  DrawCurrent(list, false);
  if (list.CurrentIndex < list.Count) {
    ++list.CurrentIndex;
  } else if (!list.Scrollable && key == key::Down) {
    list.CurrentIndex = 1;
  }
  if (list.CurrentIndex > list.TopIndex + list.PageRows - 1) {
    ++list.TopIndex;
    DrawPage(list);
  } else {
    DrawCurrent(list, true);
  }
}

// This mirrors StepDown. Up on row 1 wraps to the last row only on a list that fits and only for
// the key, and stepping above TopIndex scrolls one row.
void StepUp(PickList& list, KeyCode key) {
  DrawCurrent(list, false);
  if (list.CurrentIndex > 1) {
    --list.CurrentIndex;
  } else if (!list.Scrollable && key == key::Up) {
    list.CurrentIndex = list.Count;
  }
  if (list.CurrentIndex < list.TopIndex) {
    --list.TopIndex;
    DrawPage(list);
  } else {
    DrawCurrent(list, true);
  }
}

// On a list that fits, PgUp goes to row 1. Otherwise both indices move back a page, held at 1.
// With 21-row pages, current 30 and top 25 become 9 and 4, while current 15 sends both to 1.
void PageUp(PickList& list) {
  if (!list.Scrollable) {
    if (list.CurrentIndex > 1) MoveWithinPage(list, 1);
    return;
  }
  const int page = list.PageRows;
  if (list.CurrentIndex > page) {
    list.CurrentIndex -= page;
    list.TopIndex = list.TopIndex > page ? list.TopIndex - page : 1;
  } else {
    list.CurrentIndex = list.TopIndex = 1;
  }
  DrawPage(list);
}

// PgDn moves the highlight a page on, and TopIndex moves too unless that page would run past the
// end, where it stops at last_top. With 50 rows and 21-row pages, last_top is 30. Current 5 and
// top 1 become 26 and 22. From current 35, 35 + 21 passes 50, so current becomes 50 and top 30.
void PageDown(PickList& list) {
  const int32_t n = list.Count;
  if (!list.Scrollable) {
    if (list.CurrentIndex < n) MoveWithinPage(list, n);
    return;
  }
  const int page = list.PageRows;
  const int32_t last_top = n - (page - 1);
  if (list.CurrentIndex + page <= n) {
    list.CurrentIndex += page;
    list.TopIndex = list.TopIndex + page + (page - 1) > n ? last_top : list.TopIndex + page;
  } else {
    list.CurrentIndex = n;
    list.TopIndex = last_top;
  }
  DrawPage(list);
}

// What Move does, for the help box; the wheel turns as Up and Down do.
constexpr KeyHelp kMoveHelp[] = {
    {"\x18 \x19", "move the highlight a row (the wheel too)"},
    {"PgUp PgDn", "a page up or down"},
    {"Home End", "the first or the last row"},
};

// The help box lists the movement keys first, then the screen's own keys, then the help-key entry.
void ShowListHelp(const PickList& list) {
  std::vector<KeyHelp> rows(std::begin(kMoveHelp), std::end(kMoveHelp));
  rows.insert(rows.end(), list.Help.begin(), list.Help.end());
  rows.push_back(kHelpKeyHelp);
  ShowKeyHelp(list.HelpTitle, rows);
}

// The movement keys; false for a key that is not one of them.
bool Move(PickList& list, KeyCode key) {
  switch (key) {
    case key::Down:
    case key::MouseDown:
      StepDown(list, key);
      return true;
    case key::Up:
    case key::MouseUp:
      StepUp(list, key);
      return true;
    case key::Home:
      // Home and End redraw the page only when the highlight actually moves.
      if (list.CurrentIndex != 1) {
        list.CurrentIndex = list.TopIndex = 1;
        DrawPage(list);
      }
      return true;
    case key::End:
      if (list.CurrentIndex != list.Count) {
        list.CurrentIndex = list.Count;
        // This puts the last row at the page bottom. The start is at least 1 because
        // ComputeGeometry keeps PageRows no larger than a non-empty Count.
        list.TopIndex = list.Count - (list.PageRows - 1);
        DrawPage(list);
      }
      return true;
    case key::PgUp:
      PageUp(list);
      return true;
    case key::PgDn:
      PageDown(list);
      return true;
    default:
      return false;
  }
}

// The clock is monotonic, so changing the wall-clock time cannot stretch or shrink a pause.
int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The clock is a replaceable static that TypeAhead reads through here on every key.
std::function<int64_t()>& TypeAheadClock() {
  static std::function<int64_t()> clock = SteadyMs;
  return clock;
}

// Each name byte is upper-cased and compared with a prefix that is already upper case. The
// unsigned char cast keeps toupper defined for bytes above 127.
bool StartsWithIgnoringCase(std::string_view name, std::string_view upper_prefix) {
  if (name.size() < upper_prefix.size()) return false;
  for (size_t i = 0; i < upper_prefix.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(name[i])) !=
        static_cast<unsigned char>(upper_prefix[i])) {
      return false;
    }
  }
  return true;
}

// The first row from `from` on (round past the end) whose name starts with the prefix; 0
// when none does.
int32_t FindRow(const PickList& list, std::string_view prefix, int32_t from) {
  for (int32_t k = 0; k < list.Count; ++k) {
    // Rows are 1-based, so the wrap is done 0-based and mapped back: with 10 rows, searching from
    // 9 visits 9, 10, 1, …, 8. An empty list returns 0 without looking.
    const int32_t index = (from - 1 + k) % list.Count + 1;
    if (StartsWithIgnoringCase(list.RowName(index), prefix)) return index;
  }
  return 0;
}

// Highlights a row, scrolling only when it lies off the page.
void MoveTo(PickList& list, int32_t index) {
  if (index == list.CurrentIndex) return;
  if (index >= list.TopIndex && index < list.TopIndex + list.PageRows) {
    MoveWithinPage(list, index);
    return;
  }
  list.CurrentIndex = index;
  // Off the page, the target goes to the page top unless that would leave the last page short.
  // With 50 rows and 21-row pages, row 40 gets top 30.
  list.TopIndex = std::min(index, std::max<int32_t>(1, list.Count - (list.PageRows - 1)));
  DrawPage(list);
}

}  // namespace

void SetTypeAheadClock(std::function<int64_t()> clock) {
  // An empty function puts the steady clock back, so the stored clock is never empty.
  TypeAheadClock() = clock ? std::move(clock) : SteadyMs;
}

bool TypeAhead(PickList& list, KeyCode key) {
  // Only printable ASCII from Space to tilde is taken; RunPickList has already upper-cased
  // letters.
  if (!list.RowName || list.Count == 0 || key < key::Space || key > '~') return false;
  const int64_t now = TypeAheadClock()();
  // A prefix carries on only if this key came within kTypeAheadMs of the last. A TypedAtMs of -1
  // means nothing has been typed yet.
  const bool going_on =
      !list.Typed.empty() && list.TypedAtMs >= 0 && now - list.TypedAtMs < kTypeAheadMs;
  // Space never starts a prefix. On a list with its own key handler it never joins one either,
  // which leaves Space to that handler.
  if (key == key::Space && (list.OtherKey || !going_on)) return false;
  list.TypedAtMs = now;
  const char c = static_cast<char>(std::toupper(key));
  if (!going_on) {
    // After a pause, the old prefix is kept for the repeat test and the highlight becomes the
    // search origin.
    list.PreviousTyped = list.Typed;
    list.Typed.clear();
    list.TypedFrom = list.CurrentIndex;
  }
  const std::string wanted = list.Typed + c;
  // Typing the last prefix again looks on from the row it found.
  const bool again = !list.PreviousTyped.empty() && list.PreviousTyped.starts_with(wanted);
  // Example: after "AB" found row 7, a pause and then "A" give wanted "A", which "AB" starts with,
  // so the search starts at row 8. A fresh prefix searches from row 1.
  int32_t found = FindRow(list, wanted, again ? list.TypedFrom + 1 : 1);
  // A run of one letter, such as "SS", that matches no name falls back to the next row after the
  // highlight that starts with that letter. Repeating a letter therefore cycles through those
  // rows.
  if (found == 0 && wanted.find_first_not_of(c) == std::string::npos) {
    found = FindRow(list, std::string(1, c), list.CurrentIndex + 1);
  }
  // A key that finds nothing is swallowed and leaves the prefix as it was, though its time still
  // counts for the pause.
  if (found == 0) return true;
  list.Typed = wanted;
  MoveTo(list, found);
  return true;
}

int RowOnScreen(const PickList& list, int32_t index) {
  // With Top 2 and TopIndex 10, index 12 is on screen row 5.
  return list.Top + 1 + static_cast<int>(index - list.TopIndex);
}

// Every visible row is first drawn plain and the current row is drawn again highlighted; a short
// last page stops at Count.
void DrawPage(const PickList& list) {
  if (list.Count == 0) return;
  const int32_t last = std::min<int32_t>(list.TopIndex + list.PageRows - 1, list.Count);
  for (int32_t i = list.TopIndex; i <= last; ++i) list.DrawRow(list, i, false);
  DrawCurrent(list, true);
  if (list.Scrollable && list.DrawScrollMarks) list.DrawScrollMarks(list);
}

void DrawScrollArrows(const PickList& list, int column, int up_row, int down_row, int arrow_fg,
                      int arrow_bg, int line_fg, int line_bg) {
  const bool above = list.TopIndex > 1;
  const bool below = list.TopIndex + list.PageRows - 1 < list.Count;
  tui::WriteAt(column, up_row, above ? arrow_fg : line_fg, above ? arrow_bg : line_bg,
               above ? "\x18" : "\xB3");
  tui::WriteAt(column, down_row, below ? arrow_fg : line_fg, below ? arrow_bg : line_bg,
               below ? "\x19" : "\xB3");
}

PickResult RunPickList(PickList& list, int32_t count) {
  ComputeGeometry(list, count);
  ClampPosition(list);
  if (list.DrawFrame) list.DrawFrame(list);
  DrawPage(list);
  for (;;) {
    if (list.BeforeKey) list.BeforeKey(list);
    KeyCode key = tui::GetKey();
    // Letters are upper-cased before any lookup, so key sets and type-ahead deal only in capitals.
    if (key >= 'a' && key <= 'z') key = static_cast<KeyCode>(key - ('a' - 'A'));
    if (const auto cell = tui::LastPressCell(); cell && key == key::LeftButton) {
      // A click acts on what it hit: a label of the key bar is its function key, a row is
      // chosen, anything else does nothing.
      if (const auto bar_key = KeyBarPress(*cell)) {
        key = *bar_key;
      } else if (!FollowMousePress(list, *cell)) {
        continue;
      }
    }
    // The result is built before the sets are checked, so an ending key reports the row
    // highlighted at that moment; an empty list reports 0.
    const PickResult result{key, count == 0 ? 0 : list.CurrentIndex};
    // Exit keys are checked first, before the key-0 skip, even on an empty list.
    if (list.ExitKeys.count(key) != 0) return result;
    if (key == 0) continue;
    if (list.AcceptKeys.count(key) != 0) {
      if (count != 0) DrawCurrent(list, true);
      return result;
    }
    if (list.HelpKeys.count(key) != 0) {
      ShowListHelp(list);
      continue;
    }
    // Esc and the right button end the run even when UseEndKeys has left them out of ExitKeys.
    if (key == key::Esc || key == key::RightButton) return result;
    if (count != 0 && Move(list, key)) continue;
    if (TypeAhead(list, key)) continue;
    if (!list.OtherKey) continue;
    // The result is rebuilt after the handler, so kEnd reports the row the handler left
    // highlighted.
    switch (list.OtherKey(list, key)) {
      case KeyOutcome::kEnd:
        return PickResult{key, count == 0 ? 0 : list.CurrentIndex};
      case KeyOutcome::kRedrawPage:
        DrawPage(list);
        break;
      case KeyOutcome::kIgnored:
        break;
    }
  }
}

void UseEndKeys(PickList& list, std::span<const EndKey> keys) {
  // Both sets are emptied first, so the table replaces the default keys completely.
  list.AcceptKeys.clear();
  list.ExitKeys.clear();
  for (const EndKey& k : keys) (k.chooses ? list.AcceptKeys : list.ExitKeys).insert(k.key);
  list.Help = HelpOf(keys);
}

bool Chooses(std::span<const EndKey> keys, tui::KeyCode key) {
  const EndKey* k = FindKeyRow(keys, key);
  return k != nullptr && k->chooses;
}

void DrawKeyBar(int clear_fg, std::string_view base, const std::vector<KeyLabel>& labels,
                const std::vector<int>& separators) {
  tui::ClearRect(1, 1, tui::kColumns, 1, clear_fg, 4);
  tui::WriteAt(1, 1, 14, 4, base);
  for (const KeyLabel& label : labels) tui::WriteAt(label.column, 1, 15, 4, label.text);
  for (int column : separators) tui::WriteAt(column, 1, 11, 4, "\xB3");

  ShownKeyBar& bar = KeyBar();
  bar.keys.clear();
  for (const KeyLabel& label : labels) {
    // A blank label gets no entry, so a press over it does nothing.
    if (label.text.find_first_not_of(' ') == std::string_view::npos) continue;
    // The "Fn" of the base text nearest before the label names its key.
    for (int at = std::min<int>(label.column - 2, static_cast<int>(base.size()) - 2); at >= 0;
         --at) {
      if (base[at] != 'F' || base[at + 1] < '1' || base[at + 1] > '9') continue;
      // An F followed by 1 and 0 is read as F10; any other digit after the F is that key.
      const int n =
          base[at + 1] == '1' && at + 2 < static_cast<int>(base.size()) && base[at + 2] == '0'
              ? 10
              : base[at + 1] - '0';
      // This takes F1 to F10 as consecutive codes counted from key::F1.
      bar.keys.push_back({at + 1, label.column + static_cast<int>(label.text.size()) - 1,
                          static_cast<KeyCode>(key::F1 + n - 1)});
      break;
    }
  }
  // The row is read back after drawing, so KeyBarPress can tell later whether row 1 still shows
  // this bar.
  bar.row = tui::RowText(1);
}

void SetListFieldSettings() {
  // This writes the shared FieldSettings record, so every field dialog opened afterwards uses
  // these values until something changes them again.
  tui::FieldSettingsRecord& settings = tui::FieldSettings;
  settings.EscAllowed = false;
  settings.EmptyNumberAllowed = false;
  settings.FillChar = '.';
  settings.FieldColours = {1, 3};
  settings.SelectedWordColours = {14, 1};
  settings.WordColours = {15, 1};
  settings.PromptColours = {11, 1};
  settings.BoxColours = {9, 1};
}

}  // namespace tui
