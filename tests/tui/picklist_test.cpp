#include "tui/picklist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/screens.h"
#include "tui/headless.h"
#include "tui/screen.h"

namespace tui {
namespace {

using tui::KeyCode;

// A bare instance of the engine in the reference geometry (box from column 2, rows from
// row 3): each row shows its index, highlighted rows in 14 on 4, and every row drawn is
// counted so that redraws can be checked.
struct Fixture {
  PickList list;
  int rows_drawn = 0;
  int mark_draws = 0;
  Fixture(int32_t top, int32_t current) {
    list.TopIndex = top;
    list.CurrentIndex = current;
    list.AcceptKeys = {key::Enter, key::LeftButton, 'A'};
    list.DrawRow = [this](const PickList& l, int32_t index, bool highlighted) {
      ++rows_drawn;
      tui::WriteAt(3, RowOnScreen(l, index), highlighted ? 14 : 11, highlighted ? 4 : 1,
                   tui::Replicate(' ', 1) + "Row " + std::to_string(index) + "   ");
    };
    list.DrawScrollMarks = [this](const PickList& l) {
      ++mark_draws;
      DrawScrollArrows(l, 79, l.Top + 1, l.Bottom - 1, 15, 1, 14, 1);
    };
  }
  PickResult Run(int32_t count, std::initializer_list<KeyCode> keys) {
    tui::ScriptKeys(keys);
    return RunPickList(list, count);
  }
};

// The index shown on screen row y, or 0 when the row shows none.
int32_t IndexOnRow(int y) {
  const std::string text = tui::RowText(y);
  const size_t at = text.find("Row ");
  return at == std::string::npos ? 0 : std::stoi(text.substr(at + 4));
}

class PickListTest : public ::testing::Test {
 protected:
  void SetUp() override { tui::UseHeadless(); }
};

TEST_F(PickListTest, MovementRules) {
  struct Case {
    const char* what;
    int32_t count, top, current;
    std::vector<KeyCode> keys;
    int32_t want_top, want_current;
  };
  const Case cases[] = {
      {"5 rows: Down on the last wraps", 5, 1, 5, {key::Down}, 1, 1},
      {"5 rows: Up on the first wraps", 5, 1, 1, {key::Up}, 1, 5},
      {"5 rows: wheel down does not wrap", 5, 1, 5, {key::MouseDown}, 1, 5},
      {"5 rows: wheel up does not wrap", 5, 1, 1, {key::MouseUp}, 1, 1},
      {"5 rows: PgDn jumps to the last", 5, 1, 2, {key::PgDn}, 1, 5},
      {"5 rows: PgUp jumps to the first", 5, 1, 4, {key::PgUp}, 1, 1},
      {"100 rows: Down on the last stays", 100, 80, 100, {key::Down}, 80, 100},
      {"100 rows: Up on the first stays", 100, 1, 1, {key::Up}, 1, 1},
      {"100 rows: End", 100, 1, 1, {key::End}, 80, 100},
      {"100 rows: Home", 100, 80, 100, {key::Home}, 1, 1},
      {"100 rows: PgDn keeps the offset", 100, 25, 30, {key::PgDn}, 46, 51},
      {"100 rows: PgUp back", 100, 46, 51, {key::PgUp}, 25, 30},
      {"100 rows: PgDn near the end", 100, 80, 95, {key::PgDn}, 80, 100},
      {"100 rows: PgUp near the start", 100, 5, 15, {key::PgUp}, 1, 1},
      {"100 rows: PgUp with the top in the first page", 100, 10, 25, {key::PgUp}, 1, 4},
      {"30 rows: PgDn from the first", 30, 1, 1, {key::PgDn}, 10, 22},
      {"Down past the page scrolls by one", 100, 1, 21, {key::Down}, 2, 22},
      {"Up above the page scrolls by one", 100, 10, 10, {key::Up}, 9, 9},
      {"letters and other keys do nothing", 100, 3, 7, {'x', key::F5, 0, key::Ins}, 3, 7},
      {"a shrunk table brings the highlight back", 30, 70, 90, {}, 10, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tui::UseHeadless();
    Fixture f(c.top, c.current);
    for (KeyCode k : c.keys) tui::ScriptKeys({k});
    const PickResult result = f.Run(c.count, {key::Esc});
    EXPECT_EQ(result.key, key::Esc);
    EXPECT_EQ(result.index, c.want_current);
    EXPECT_EQ(f.list.TopIndex, c.want_top);
    EXPECT_EQ(f.list.CurrentIndex, c.want_current);
    // The page shows TopIndex on the first row and the highlight on its own row.
    EXPECT_EQ(IndexOnRow(3), c.want_top);
    const int y = RowOnScreen(f.list, c.want_current);
    EXPECT_EQ(IndexOnRow(y), c.want_current);
    EXPECT_EQ(tui::CellAt(4, y).attr, tui::Attr(14, 4));
  }
}

TEST_F(PickListTest, PagesShowTheirRows) {
  Fixture f(1, 1);
  f.Run(100, {key::End, key::Esc});
  EXPECT_EQ(IndexOnRow(3), 80);
  EXPECT_EQ(IndexOnRow(23), 100);
  Fixture g(80, 100);
  g.Run(100, {key::Home, key::Esc});
  EXPECT_EQ(IndexOnRow(3), 1);
  EXPECT_EQ(IndexOnRow(23), 21);
}

TEST_F(PickListTest, MovesInsideThePageRedrawTwoRows) {
  struct Case {
    int32_t count, top, current;
    KeyCode key;
    int rows;
  };
  const Case cases[] = {
      {100, 1, 5, key::Down, 2}, {100, 1, 5, key::Up, 2},     {5, 1, 2, key::PgDn, 2},
      {5, 1, 4, key::PgUp, 2},   {100, 1, 21, key::Down, 23}, {100, 1, 1, key::PgDn, 22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    tui::UseHeadless();
    Fixture f(c.top, c.current);
    tui::ScriptKeys({c.key, key::Esc});
    f.list.BeforeKey = [&f](const PickList&) {
      if (tui::ScriptLeft() == 2) f.rows_drawn = 0;  // the first page is drawn by now
    };
    RunPickList(f.list, c.count);
    EXPECT_EQ(f.rows_drawn, c.rows);
  }
}

TEST_F(PickListTest, ScrollMarksOnlyWhenDue) {
  struct Case {
    int32_t count, top, current;
    uint8_t up, down;
    int mark_draws;
  };
  const Case cases[] = {
      {100, 1, 1, 0xB3, 0x19, 1},
      {100, 40, 45, 0x18, 0x19, 1},
      {100, 80, 100, 0x18, 0xB3, 1},
      {21, 1, 1, ' ', ' ', 0},  // fits its window: no marks at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.top);
    tui::UseHeadless();
    Fixture f(c.top, c.current);
    f.Run(c.count, {key::Esc});
    EXPECT_EQ(f.mark_draws, c.mark_draws);
    EXPECT_EQ(tui::CellAt(79, 3).ch, c.up);
    EXPECT_EQ(tui::CellAt(79, 23).ch, c.down);
    if (c.up == 0x18) {
      EXPECT_EQ(tui::CellAt(79, 3).attr, tui::Attr(15, 1));
    }
  }
}

TEST_F(PickListTest, EndingKeys) {
  Fixture f(25, 30);
  PickResult r = f.Run(100, {key::RightButton});
  EXPECT_EQ(r.key, key::RightButton);
  EXPECT_EQ(r.index, 30);
  // Letters are compared upper-cased.
  r = f.Run(100, {'a'});
  EXPECT_EQ(r.key, 'A');
  EXPECT_EQ(r.index, 30);
  // An instance may take Esc out of its exit keys; it still ends the list.
  f.list.ExitKeys.clear();
  r = f.Run(100, {key::Down, key::Esc});
  EXPECT_EQ(r.index, 31);
}

TEST_F(PickListTest, ClickMovesTheHighlightFirst) {
  Fixture f(25, 30);
  tui::ScriptClick(10, 3 + 7);  // eighth visible row
  PickResult r = RunPickList(f.list, 100);
  EXPECT_EQ(r.key, key::LeftButton);
  EXPECT_EQ(r.index, 32);
  EXPECT_EQ(tui::CellAt(4, 10).attr, tui::Attr(14, 4));
  EXPECT_EQ(tui::CellAt(4, 3 + 5).attr, tui::Attr(11, 1));
  // A press outside the rows and the key bar does nothing; nor does one below the last
  // row of a short list.
  tui::ScriptClick(10, 24);
  tui::ScriptKeys({key::Esc});
  r = RunPickList(f.list, 100);
  EXPECT_EQ(r.key, key::Esc);
  EXPECT_EQ(r.index, 32);
  Fixture g(1, 2);
  tui::ScriptClick(10, 3 + 4);
  tui::ScriptKeys({key::Esc});
  r = RunPickList(g.list, 3);
  EXPECT_EQ(r.key, key::Esc);
  EXPECT_EQ(r.index, 2);
}

TEST_F(PickListTest, AClickOnAKeyBarLabelIsItsFunctionKey) {
  Fixture f(1, 2);
  f.list.AcceptKeys = {key::Enter, key::LeftButton, key::F1, key::F10};
  DrawKeyBar(14, " F1        F3        F10     ", {{5, "Sort"}, {15, "    "}, {25, "Info"}},
             {10, 20});
  struct Case {
    int x;
    KeyCode want;
  };
  // "F1 Sort" from column 2 to 8, "F10 Info" from 22 to 28; F3 has no label.
  for (const Case& c :
       {Case{2, key::F1}, Case{8, key::F1}, Case{22, key::F10}, Case{28, key::F10}}) {
    SCOPED_TRACE(c.x);
    tui::ScriptClick(c.x, 1);
    EXPECT_EQ(RunPickList(f.list, 3).key, c.want);
  }
  for (int x : {1, 12, 40}) {
    tui::ScriptClick(x, 1);
    tui::ScriptKeys({key::Esc});
    EXPECT_EQ(RunPickList(f.list, 3).key, key::Esc) << x;
  }
  // Once another screen has drawn over row 1, the old bar's labels mean nothing there.
  tui::WriteAt(1, 1, 15, 1, "Another title");
  tui::ScriptClick(2, 1);
  tui::ScriptKeys({key::Esc});
  EXPECT_EQ(RunPickList(f.list, 3).key, key::Esc);
}

TEST_F(PickListTest, OwnKeysAndEmptyList) {
  Fixture f(1, 1);
  int seen = 0;
  f.list.OtherKey = [&seen](PickList&, KeyCode code) {
    ++seen;
    return code == 'Q' ? KeyOutcome::kEnd : KeyOutcome::kIgnored;
  };
  PickResult r = f.Run(10, {key::Down, key::Ins, 'q'});
  EXPECT_EQ(seen, 2);  // Down is the engine's own
  EXPECT_EQ(r.key, 'Q');
  EXPECT_EQ(r.index, 2);
  // No rows: movement does nothing, the ending keys still end, the index is 0.
  Fixture empty(1, 1);
  r = empty.Run(0, {key::Down, key::End, key::Enter});
  EXPECT_EQ(r.key, key::Enter);
  EXPECT_EQ(r.index, 0);
  EXPECT_EQ(empty.rows_drawn, 0);
}

// `?` and Alt-H show the box over the list; the key that closes it does nothing else, and
// the screen after it is the screen before it, cell for cell.
TEST_F(PickListTest, HelpKeysShowTheBoxAndLeaveNoTrace) {
  for (const KeyCode help_key : {KeyCode{'?'}, key::AltH}) {
    SCOPED_TRACE(static_cast<int>(help_key));
    tui::HeadlessDisplay& display = tui::UseHeadless();
    std::vector<testing_support::Screen> shown;
    testing_support::RecordScreens(display, shown);
    Fixture f(1, 1);
    f.list.Help = {{"A", "the screen's own key"}, {"", ""}, {"Click", ""}};
    f.list.HelpTitle = "Test Keys";
    std::vector<KeyCode> seen;
    // A screen that takes typed characters (type-ahead) never sees the help key.
    f.list.OtherKey = [&seen](PickList&, KeyCode code) {
      seen.push_back(code);
      return KeyOutcome::kIgnored;
    };
    tui::SetCursorPos(9, 9);
    tui::CursorNormal();
    // 'A' ends the list, and Down moves: closing the box with them does neither.
    const PickResult r = f.Run(30, {key::Down, help_key, 'A', help_key, key::Down, key::Esc});
    EXPECT_EQ(r.key, key::Esc);
    EXPECT_EQ(r.index, 2);
    EXPECT_TRUE(seen.empty());
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_EQ(shown[3], shown[1]);
    EXPECT_EQ(shown[5], shown[1]);
    int x = 0, y = 0, start = 0, end = 0;
    tui::GetCursorState(x, y, start, end);
    EXPECT_EQ(x, 9);
    EXPECT_EQ(y, 9);
    EXPECT_LE(start, end);  // the cursor is back on

    const testing_support::Screen& box = shown[2];
    EXPECT_FALSE(testing_support::RowHolding(box, " Test Keys ").empty());
    // Rows without a text (a mouse button beside its key) are left out.
    const std::vector<std::pair<std::string, std::string>> lines = {
        {"\x18 \x19", "move the highlight a row (the wheel too)"},
        {"PgUp PgDn", "a page up or down"},
        {"Home End", "the first or the last row"},
        {"A", "the screen's own key"},
        {"? Alt-H", "this list of keys"},
    };
    EXPECT_EQ(testing_support::HelpBoxLines(box), lines);
  }
}

// A list whose screen gives no key of its own still explains the movement and help keys,
// and so does a list of no rows.
TEST_F(PickListTest, HelpOfABareList) {
  std::vector<testing_support::Screen> shown;
  testing_support::RecordScreens(tui::UseHeadless(), shown);
  Fixture f(1, 1);
  EXPECT_EQ(f.Run(0, {'?', key::Enter, key::Esc}).key, key::Esc);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[2], shown[0]);
  EXPECT_FALSE(testing_support::RowHolding(shown[1], " Keys ").empty());
  EXPECT_EQ(testing_support::HelpBoxLines(shown[1]).size(), 4u);  // movement and help
}

// Typed keys, each with the pause before it in milliseconds, then Enter; the clock moves
// as each key is read.
struct Typed {
  KeyCode key;
  int64_t pause_ms = 0;
};

PickResult RunTyped(Fixture& f, int32_t count, const std::vector<Typed>& keys) {
  std::vector<int64_t> times;
  int64_t now = 10'000;
  for (const Typed& t : keys) times.push_back(now += t.pause_ms);
  size_t read = 0;
  int64_t clock = 0;
  tui::KeyFilterHook = [&](KeyCode&) { clock = read < times.size() ? times[read++] : clock; };
  SetTypeAheadClock([&] { return clock; });
  for (const Typed& t : keys) tui::ScriptKeys({t.key});
  tui::ScriptKeys({key::Enter});
  const PickResult r = RunPickList(f.list, count);
  tui::KeyFilterHook = nullptr;
  SetTypeAheadClock(nullptr);
  return r;
}

TEST_F(PickListTest, TypeAheadFindsRowsByTheirNames) {
  const std::vector<std::string> names = {"ALPHA.ZIP", "BETA.ZIP",   "BRAVO.ZIP",
                                          "CHARLIE",   "bravo2.arj", "DELTA ONE"};
  struct Case {
    const char* what;
    std::vector<Typed> keys;
    int32_t want;
  };
  const Case cases[] = {
      {"one letter: the first row with it", {{'b'}}, 2},
      {"letters typed together make one name", {{'b'}, {'r', 300}}, 3},
      {"any case", {{'B'}, {'R'}, {'A'}, {'V'}, {'O'}, {'2'}}, 5},
      {"a letter after a pause starts a new name", {{'b'}, {'c', 1500}}, 4},
      {"the same letter again goes on", {{'b'}, {'b'}, {'b'}}, 5},
      {"the same letter after a pause goes on", {{'b'}, {'b', 1500}}, 3},
      {"the same name typed again goes on", {{'b'}, {'r'}, {'b', 1500}, {'r'}}, 5},
      {"a letter that finds nothing is not kept", {{'b'}, {'x'}, {'r'}}, 3},
      {"nothing found: the highlight stays", {{'z'}}, 1},
      {"a blank inside a name (the list has no keys of its own)",
       {{'d'}, {'e'}, {'l'}, {'t'}, {'a'}, {key::Space}, {'o'}},
       6},
  };
  for (const Case& c : cases) {
    Fixture f(1, 1);
    f.list.AcceptKeys = {key::Enter};
    f.list.RowName = [&names](int32_t index) { return names[index - 1]; };
    EXPECT_EQ(RunTyped(f, 6, c.keys).index, c.want) << c.what;
  }
}

TEST_F(PickListTest, TypeAheadLeavesTheListsOwnKeysAlone) {
  Fixture f(1, 1);
  f.list.RowName = [](int32_t index) { return "ROW" + std::to_string(1000 + index); };
  std::vector<KeyCode> own;
  f.list.OtherKey = [&own](PickList&, KeyCode code) {
    own.push_back(code);
    return KeyOutcome::kIgnored;
  };
  // 'A' ends this list; Space is the list's own even in the middle of a name.
  const PickResult ended = RunTyped(f, 100, {{'r'}, {'o'}, {'w'}, {key::Space}, {'1'}, {'A'}});
  EXPECT_EQ(ended.key, 'A');
  EXPECT_EQ(own, std::vector<KeyCode>{key::Space});
  // A row off the page is brought onto it.
  Fixture g(1, 1);
  g.list.RowName = f.list.RowName;
  EXPECT_EQ(tui::ScriptLeft(), 1u);  // the Enter after 'A'
  tui::UseHeadless();
  EXPECT_EQ(RunTyped(g, 100, {{'r'}, {'o'}, {'w'}, {'1'}, {'0'}, {'5'}, {'0'}}).index, 50);
  EXPECT_EQ(IndexOnRow(3), 50);
  EXPECT_EQ(tui::CellAt(4, 3).attr, tui::Attr(14, 4));
}

}  // namespace
}  // namespace tui
