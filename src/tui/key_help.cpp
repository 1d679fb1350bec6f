#include "tui/key_help.h"

#include <algorithm>
#include <string>

#include "tui/screen.h"
#include "tui/text.h"

namespace tui {

namespace {

// The box stays inside the work area (rows 2 to 24) and leaves a column free on each side.
constexpr int kTopLimit = 2, kBottomLimit = 24;
constexpr int kMaxRows = kBottomLimit - kTopLimit - 1;
constexpr int kMaxInner = kColumns - 4;
constexpr int kGap = 2;  // between the key column and what the key does

constexpr int kFrameFg = 15, kBoxBg = 3;
constexpr int kKeyFg = 14, kDoesFg = 15;
constexpr int kCaptionFg = 14, kCaptionBg = 4;

// One line of the box: a key's name (empty on a continued line) and a piece of its text.
struct Line {
  std::string_view keys;
  std::string_view does;
};

}  // namespace

void ShowKeyHelp(std::string_view title, const std::vector<KeyHelp>& all) {
  size_t keys_width = 0, does_width = 0;
  for (const KeyHelp& row : all) {
    if (row.does.empty()) continue;
    keys_width = std::max(keys_width, row.keys.size());
    does_width = std::max(does_width, row.does.size());
  }
  const std::string caption = " Press any key ";
  const std::string heading = " " + std::string(title) + " ";
  int inner = static_cast<int>(keys_width + kGap + does_width) + 2;
  inner =
      std::max({inner, static_cast<int>(caption.size()) + 2, static_cast<int>(heading.size()) + 2});
  inner = std::min(inner, kMaxInner);
  const int does_room = inner - 2 - static_cast<int>(keys_width) - kGap;

  // A text too long for the box goes on over the next lines, under itself.
  std::vector<Line> lines;
  for (const KeyHelp& row : all) {
    if (row.does.empty()) continue;
    std::string_view rest = row.does;
    std::string_view keys = row.keys;
    while (!rest.empty()) {
      size_t cut = rest.size();
      if (static_cast<int>(cut) > does_room) {
        cut = rest.rfind(' ', does_room);
        if (cut == std::string_view::npos || cut == 0) cut = does_room;
      }
      lines.push_back({keys, rest.substr(0, cut)});
      rest.remove_prefix(cut);
      while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
      keys = {};
    }
  }
  // More lines than the work area holds would push the box off the screen.
  if (static_cast<int>(lines.size()) > kMaxRows) lines.resize(kMaxRows);

  const int width = inner + 2, height = static_cast<int>(lines.size()) + 2;
  const int x1 = (kColumns - width) / 2 + 1, x2 = x1 + width - 1;
  const int y1 = kTopLimit + (kBottomLimit - kTopLimit + 1 - height) / 2, y2 = y1 + height - 1;

  RectBuffer under;
  SaveRect(x1, y1, x2, y2, under);
  int cursor_x = 1, cursor_y = 1, cursor_start = 6, cursor_end = 7;
  GetCursorState(cursor_x, cursor_y, cursor_start, cursor_end);
  CursorOff();

  DrawFilledBox(x1, y1, x2, y2, kFrameFg, kBoxBg, 1);
  WriteCentredIn(x1 + 1, x2 - 1, y1, kCaptionFg, kCaptionBg, heading.substr(0, inner));
  WriteCentredIn(x1 + 1, x2 - 1, y2, kCaptionFg, kCaptionBg, caption);
  const int does_x = x1 + 2 + static_cast<int>(keys_width) + kGap;
  for (size_t i = 0; i < lines.size(); ++i) {
    const int y = y1 + 1 + static_cast<int>(i);
    WriteAt(x1 + 2, y, kKeyFg, kBoxBg, lines[i].keys);
    WriteAt(does_x, y, kDoesFg, kBoxBg, lines[i].does);
  }
  GetKey();

  RestoreRect(x1, y1, x2, y2, under);
  SetCursorShape(cursor_start, cursor_end);
  SetCursorPos(cursor_x, cursor_y);
}

}  // namespace tui
