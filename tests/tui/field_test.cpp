// Field input and the word menu, driven by scripted keys on the headless screen.
#include "tui/field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tui/headless.h"
#include "tui/screen.h"
#include "tui/terminal_internal.h"

namespace tui {
namespace {

// The fixture uses a headless screen, default field settings and a key-wait hook. Pop-ups restore
// their row once dismissed, so only the snapshots in waits_ show them.
class FieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    display_ = &UseHeadless();
    InitFieldSettings();
    // Pop-ups put their row back once dismissed, so the rows are kept at every key wait.
    KeyIdleHook = [this] { waits_.push_back(RowText(popup_row_)); };
  }
  // KeyIdleHook is shared and captures this, so it is cleared before the fixture goes away.
  void TearDown() override { KeyIdleHook = nullptr; }

  // Scripts one key per character of text.
  static void Type(std::string_view text) {
    for (char c : text) ScriptKeys({static_cast<KeyCode>(c)});
  }
  // Reports true if any key-wait snapshot of the pop-up row contains part.
  bool SawRow(const std::string& part) const {
    for (const auto& row : waits_) {
      if (row.find(part) != std::string::npos) return true;
    }
    return false;
  }

  HeadlessDisplay* display_ = nullptr;
  std::vector<std::string> waits_;
  int popup_row_ = 11;
};

TEST_F(FieldTest, LineEditorKeys) {
  struct Case {
    const char* name;
    std::string initial;
    int length;
    bool insert_at_start, cursor_at_start;
    std::vector<KeyCode> keys;  // an end key included
    std::string expected;
    int cursor_column;  // 0: not checked
  };
  const std::vector<Case> cases = {
      {"insert into a full field changes nothing", "ABCDE", 5, true, true, {'X', 13}, "ABCDE", 0},
      {"overwrite on the last column stays there",
       "ABCDE",
       5,
       false,
       false,
       {'X', 'Y', 13},
       "ABCDY",
       14},
      {"Backspace on column 1 does nothing", "ABC", 5, true, true, {8, 13}, "ABC", 10},
      {"Backspace after the text deletes", "ABC", 5, true, false, {8, 13}, "AB", 12},
      {"Alt-D empties the field", "ABC", 5, true, false, {key::AltD, 'Z', 13}, "Z", 11},
      {"Esc keeps the old text", "ABC", 5, true, false, {'X', 27}, "ABC", 0},
      {"Del takes the character under the cursor",
       "ABC",
       5,
       true,
       false,
       {key::Home, key::Del, 13},
       "BC",
       0},
      {"Right stops just after the text",
       "AB",
       6,
       true,
       true,
       {key::Right, key::Right, key::Right, key::Right, 'X', 13},
       "ABX",
       0},
      {"End goes just after the text", "AB", 6, true, true, {key::End, 'X', 13}, "ABX", 0},
      {"Ins flips to overwrite", "ABC", 5, true, true, {key::Ins, 'X', 13}, "XBC", 0},
      {"mouse left and right move the cursor",
       "ABC",
       5,
       true,
       true,
       {key::MouseRight, key::MouseRight, key::MouseLeft, 'X', 13},
       "AXBC",
       0},
  };
  // Each case starts from a fresh screen with its own insert mode and cursor start. Its keys end
  // with an end key, and every key must be consumed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseHeadless();
    FieldSettings.InsertAtStart = c.insert_at_start;
    FieldSettings.CursorAtStart = c.cursor_at_start;
    for (KeyCode k : c.keys) ScriptKeys({k});
    std::string text = c.initial;
    int cursor_x = 0, cursor_y = 0, start = 0, end = 0;
    // The hook runs at each key wait, so the cursor kept is the one from just before the final end
    // key. The field starts at column 10 and is 5 wide, so "ABCDY" leaves the cursor at 14, its
    // last column.
    KeyIdleHook = [&] { GetCursorState(cursor_x, cursor_y, start, end); };
    EditField(10, 5, c.length, 0, 7, FieldType::kText, text);
    EXPECT_EQ(text, c.expected);
    if (c.cursor_column) {
      EXPECT_EQ(cursor_x, c.cursor_column);
    }
    // Index n of RowText is column n + 1, so column 10 is index 9. The unused part of the field
    // must be padded with 0xFA bytes.
    EXPECT_EQ(RowText(5).substr(9, c.length),
              c.expected + std::string(c.length - c.expected.size(), '\xFA'));
    EXPECT_EQ(ScriptLeft(), 0u);
  }
}

TEST_F(FieldTest, RejectedKeysBeepAndEscCanBeRefused) {
  FieldSettings.EscAllowed = false;
  // 'a' is rejected in a number field and Esc is refused, giving two beeps. '7' is taken and Enter
  // ends the field.
  ScriptKeys({'a', 27, '7', 13});
  std::string text;
  EditField(1, 3, 4, 0, 7, FieldType::kNumber, text);
  EXPECT_EQ(text, "7");
  EXPECT_EQ(display_->beeps, 2);
  // With beeps off, the rejected 'a' adds no beep, and Enter keeps "7".
  FieldSettings.BeepOn = false;
  ScriptKeys({'a', 13});
  EditField(1, 3, 4, 0, 7, FieldType::kNumber, text);
  EXPECT_EQ(display_->beeps, 2);
}

TEST_F(FieldTest, UpperTextUpperCasesTheValueAndTheKeys) {
  ScriptKeys({'x', '.', 'z', 'i', 'p', 13});
  std::string text = "abc";
  // Both the starting value and the typed keys come out upper-cased.
  ReadUpperText(10, 5, 12, "", 0, text);
  EXPECT_EQ(text, "ABCX.ZIP");
  EXPECT_EQ(LastFieldKey, key::Enter);
}

TEST_F(FieldTest, PromptAndFramePlacement) {
  ScriptKeys({13});
  std::string text = "ab";
  ReadText(0, 0, 5, "Name: ", 0, text);  // row 0 is off screen: row 2; column 0: column 2
  EXPECT_EQ(RowText(2).substr(1, 11), "Name: ab\xFA\xFA\xFA");
  // The prompt cell takes attribute 15 on 0, and the field cell after the 6-character prompt,
  // column 8, takes 0 on 7.
  EXPECT_EQ(CellAt(2, 2).attr, Attr(15, 0));
  EXPECT_EQ(CellAt(8, 2).attr, Attr(0, 7));

  // Too wide for the row: moved left so that the frame's last column is 80 + 1.
  ScriptKeys({13});
  ReadText(75, 10, 5, "Go: ", 1, text);  // width 10: x = 71
  // The frame is moved left, which puts the prompt at index 71 and the text at 75.
  EXPECT_EQ(RowText(10).substr(71, 4), "Go: ");
  EXPECT_EQ(RowText(10).substr(75, 2), "ab");
}

TEST_F(FieldTest, NumberFields) {
  struct Case {
    const char* name;
    bool word;
    int minimum, maximum, initial;
    bool empty_allowed;
    std::vector<KeyCode> keys;
    int expected;
    std::string popup;  // "" for none
    bool left_empty;
  };
  const std::string range255 =
      "Error value must be in the range 0 to 255 - press any key to resume";
  // Keys after the pop-up's dismissing key go back to the field. In "65536 is refused", 'x'
  // dismisses the pop-up and then Alt-D clears the field for 65535.
  const std::vector<Case> cases = {
      {"300 in a byte field of 0..255",
       false,
       0,
       255,
       7,
       true,
       {key::AltD, '3', '0', '0', 13, 27, 13},
       7,
       range255,
       false},
      {"a word field takes 65535",
       true,
       0,
       0,
       1,
       true,
       {key::AltD, '6', '5', '5', '3', '5', 13},
       65535,
       "",
       false},
      {"65536 is refused",
       true,
       0,
       0,
       1,
       true,
       {key::AltD, '6', '5', '5', '3', '6', 13, 'x', key::AltD, '6', '5', '5', '3', '5', 13},
       65535,
       "Error value must be in the range 0 to 65535 - press any key to resume",
       false},
      {"zero opens empty and Enter leaves it", false, 0, 255, 0, true, {13}, 0, "", true},
      {"empty refused when not allowed",
       false,
       0,
       255,
       0,
       false,
       {13, 'x', '5', 13},
       5,
       "Invalid number - press any key to resume",
       false},
      {"below the minimum",
       false,
       10,
       20,
       15,
       true,
       {key::AltD, '5', 13, 27, 13},
       15,
       "Error value must be in the range 10 to 20 - press any key to resume",
       false},
      {"a value outside the range opens as the minimum",
       false,
       10,
       20,
       99,
       true,
       {13},
       10,
       "",
       false},
      {"Esc keeps the value", false, 0, 255, 42, true, {'1', 27}, 42, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    display_ = &UseHeadless();
    waits_.clear();
    KeyIdleHook = [this] { waits_.push_back(RowText(popup_row_)); };
    FieldSettings.EmptyNumberAllowed = c.empty_allowed;
    // Each case reinstalls the hook and clears the snapshots so that no pop-up is carried over
    // from an earlier case.
    for (KeyCode k : c.keys) ScriptKeys({k});
    int value = c.initial;
    if (c.word) {
      uint16_t v = static_cast<uint16_t>(c.initial);
      ReadWord(10, 10, 5, "", 0, c.minimum, c.maximum, v);
      value = v;
    } else {
      uint8_t v = static_cast<uint8_t>(c.initial);
      ReadByte(10, 10, 3, "", 0, c.minimum, c.maximum, v);
      value = v;
    }
    EXPECT_EQ(value, c.expected);
    // Only the "zero opens empty" case ends with the field left empty, and its value stays 0.
    EXPECT_EQ(FieldLeftEmpty, c.left_empty);
    EXPECT_EQ(ScriptLeft(), 0u);
    if (!c.popup.empty()) {
      EXPECT_TRUE(SawRow(c.popup));
      EXPECT_GE(display_->beeps, 1);
    } else {
      EXPECT_FALSE(SawRow("press any key to resume"));
    }
    EXPECT_EQ(RowText(popup_row_).find("press any key"), std::string::npos);  // row restored
  }
  FieldSettings.EmptyNumberAllowed = true;
}

TEST_F(FieldTest, PopUpRowFollowsMessageRow) {
  FieldSettings.MessageRow = 25;
  popup_row_ = 25;
  // 999 is out of range, so the pop-up shows on row 25. Esc dismisses it and Enter ends the field.
  ScriptKeys({key::AltD, '9', '9', '9', 13, 27, 13});
  uint8_t v = 1;
  ReadByte(20, 17, 3, "", 0, 0, 255, v);
  EXPECT_TRUE(SawRow("Error value must be in the range 0 to 255 - press any key to resume"));
  // After the dismissing key, row 25 is back to attribute 7 on 0.
  EXPECT_EQ(CellAt(1, 25).attr, Attr(7, 0));  // given back after the key
}

TEST_F(FieldTest, ChoiceMenuMoves) {
  struct Case {
    const char* name;
    int initial;
    std::vector<KeyCode> keys;
    int expected;
  };
  // The three words give choices 1 to 3. Keyboard moves wrap around the ends, mouse moves stop at
  // them, and LastFieldKey is the key that ended the menu.
  const std::vector<Case> cases = {
      {"choice 0 highlights the first word", 0, {13}, 1},
      {"Right on the last word wraps to the first", 3, {key::Right, 13}, 1},
      {"Left on the first word wraps to the last", 1, {key::Left, 13}, 3},
      {"mouse right on the last word stays", 3, {key::MouseRight, 13}, 3},
      {"mouse left on the first word stays", 1, {key::MouseLeft, 13}, 1},
      {"Space and Tab move on, Shift-Tab back", 1, {' ', key::Tab, key::ShiftTab, 13}, 2},
      {"other keys and the wheel are ignored", 2, {'x', key::MouseUp, key::MouseDown, 13}, 2},
      {"Esc ends when allowed, with the highlighted word", 1, {key::Down, 27}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseHeadless();
    for (KeyCode k : c.keys) ScriptKeys({k});
    int choice = c.initial;
    ChoiceMenu(5, 4, "Pick: ", "Yes No Kill_It", choice);
    EXPECT_EQ(choice, c.expected);
    EXPECT_EQ(LastFieldKey, c.keys.back());
    EXPECT_EQ(ScriptLeft(), 0u);
  }
}

TEST_F(FieldTest, ChoiceMenuDrawing) {
  FieldSettings.SelectedWordColours = {14, 1};
  FieldSettings.WordColours = {9, 1};
  ScriptKeys({13});
  int choice = 0;
  // "Pick: " covers columns 5-10, so "Yes" starts at 11 in the selected colours and "No" at 16 in
  // the plain ones.
  ChoiceMenu(5, 4, "Pick: ", "Yes  No Kill_It", choice);
  // The spacing of the list carries over, and the underscore shows as a space.
  EXPECT_EQ(RowText(4).substr(4, 22), "Pick: Yes  No Kill It ");
  EXPECT_EQ(CellAt(11, 4).attr, Attr(14, 1));
  EXPECT_EQ(CellAt(16, 4).attr, Attr(9, 1));

  // Fewer than two words: nothing drawn, nothing read, choice untouched.
  UseHeadless();
  choice = 5;
  ChoiceMenu(5, 4, "Pick: ", "Alone", choice);
  EXPECT_EQ(choice, 5);
  EXPECT_EQ(RowText(4), std::string(80, ' '));
}

TEST_F(FieldTest, WithoutColoursTheChosenWordIsInReverseVideo) {
  display_->monochrome = true;
  FieldSettings.SelectedWordColours = {14, 1};
  FieldSettings.WordColours = {9, 1};
  // The row is given a known coloured background first, so reverse video can come only from the
  // menu.
  ClearRect(1, 4, 80, 4, 15, 1);
  std::vector<std::string> reversed;  // per key wait: R where row 4 shows in reverse
  KeyIdleHook = [&] {
    uint8_t attrs[kColumns];
    for (int x = 1; x <= kColumns; ++x) attrs[x - 1] = CellAt(x, 4).attr;
    terminal::MonoLook looks[kColumns];
    terminal::MonochromeRow(attrs, looks);
    std::string marks;
    for (const auto& look : looks) marks += look.reverse ? 'R' : '.';
    // The menu starts at column 10 with no prompt. Indices 9..16 cover "Yes" at columns 10-12 and
    // "No" at 14-15.
    reversed.push_back(marks.substr(9, 8));
  };
  ScriptKeys({key::Right, 13});
  int choice = 1;
  ChoiceMenu(10, 4, "", "Yes No", choice);
  EXPECT_EQ(choice, 2);
  ASSERT_EQ(reversed.size(), 2u);
  EXPECT_EQ(reversed[0], "RRR.....");  // "Yes" chosen
  EXPECT_EQ(reversed[1], "....RR..");  // "No" chosen, "Yes" plain again
}

TEST_F(FieldTest, EscOffIsIgnoredByMenusUnlessItIsAnEndKey) {
  FieldSettings.EscAllowed = false;
  // With Esc refused, the menu ignores it. Right moves to choice 2 and Enter ends the menu.
  ScriptKeys({27, key::Right, 13});
  int choice = 1;
  ChoiceMenu(1, 3, "", "Yes No", choice);
  EXPECT_EQ(choice, 2);
  EXPECT_EQ(LastFieldKey, key::Enter);

  // The settings stay as the last caller left them: once Esc is an end key it ends menus.
  FieldSettings.EndKeys = {key::Enter, key::Esc, key::Up, key::Down};
  // Right wraps from 2 back to 1, and Esc, now an end key, ends the menu on 1. Up then ends a text
  // field the same way.
  ScriptKeys({key::Right, 27});
  ChoiceMenu(1, 3, "", "Yes No", choice);
  EXPECT_EQ(choice, 1);
  EXPECT_EQ(LastFieldKey, key::Esc);
  ScriptKeys({key::Up});
  std::string text = "x";
  EditField(1, 5, 4, 0, 7, FieldType::kText, text);
  EXPECT_EQ(LastFieldKey, key::Up);
}

}  // namespace
}  // namespace tui
