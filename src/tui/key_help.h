// The help box: `?` or Alt-H on a screen shows every key of that screen with what it does,
// and any key puts the screen back as it was. Each screen keeps the help text of a key in
// the row of the table that drives the key, so the box names only keys that do what it says.
#pragma once

#include <iterator>
#include <set>
#include <string_view>
#include <vector>

#include "tui/keys.h"

namespace tui {

struct KeyHelp {
  std::string_view keys;  // as the sysop presses them: "F3", "Enter", "? Alt-H"
  std::string_view does;  // empty: the row is said by another (a mouse button beside its key)
};

// The keys that show the help box, and the help box's own row.
inline const std::set<KeyCode> kHelpKeys{'?', key::AltH};
inline constexpr KeyHelp kHelpKeyHelp{"? Alt-H", "this list of keys"};

// Draws the box centred over the screen (rows with no text left out), waits for a key and
// puts back every cell and the cursor. The key that closes the box does nothing else.
void ShowKeyHelp(std::string_view title, const std::vector<KeyHelp>& rows);

// The help rows of a key table whose rows hold `help`, in the table's order.
template <typename Rows>
std::vector<KeyHelp> HelpOf(const Rows& rows) {
  std::vector<KeyHelp> out;
  for (const auto& row : rows) {
    if (!row.help.does.empty()) out.push_back(row.help);
  }
  return out;
}

// The codes of a key table whose rows hold `key`: a list's key set drawn from the table.
template <typename Rows>
std::set<KeyCode> KeysOf(const Rows& rows) {
  std::set<KeyCode> out;
  for (const auto& row : rows) out.insert(row.key);
  return out;
}

// The row of a key table whose rows hold `key` for the code, or nullptr.
template <typename Rows>
const auto* FindKeyRow(const Rows& rows, KeyCode code) {
  for (const auto& row : rows) {
    if (row.key == code) return &row;
  }
  return static_cast<decltype(&*std::begin(rows))>(nullptr);
}

}  // namespace tui
