// One-line input fields and the word menu. Every dialogue here reads its behaviour from
// FieldSettings at the moment it opens and never puts a setting back.
#include "tui/field.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tui/display.h"
#include "tui/key_help.h"
#include "tui/screen.h"
#include "tui/text.h"

namespace tui {

// Every dialogue reads this record as it opens; InitFieldSettings resets it to the defaults
// declared in the header.
FieldSettingsRecord FieldSettings;
// The key that ended the last EditField or ChoiceMenu, so a caller can tell Enter, Esc and other
// end keys apart.
KeyCode LastFieldKey = 0;
// Set only when a field ends empty; EditField clears it each time it starts.
bool FieldLeftEmpty = false;

void InitFieldSettings() {
  FieldSettings = FieldSettingsRecord{};
}

// Only these members change; BeepOn, the cursor and insert flags, MessageRow and EndKeys keep
// whatever the last screen left.
void UseBlueQuestionSettings(int word_fg, int box_fg) {
  auto& s = FieldSettings;
  s.EscAllowed = false;
  s.EmptyNumberAllowed = false;
  s.FillChar = '.';
  s.FieldColours = {11, 1};
  s.SelectedWordColours = {14, 1};
  s.WordColours = {word_fg, 1};
  s.PromptColours = {11, 1};
  s.BoxColours = {box_fg, 1};
}

namespace {

void FieldBeep() {
  if (FieldSettings.BeepOn) Beep();
}

bool IsEndKey(KeyCode key) {
  return FieldSettings.EndKeys.count(key) != 0;
}

std::string Cut80(std::string_view s) {
  return std::string(s.substr(0, kColumns));
}

// Number fields take digits only, the others printable ASCII 32..126, so codes of 128 and above
// never enter the text.
bool Accepts(FieldType type, KeyCode key) {
  if (type == FieldType::kNumber) return key >= '0' && key <= '9';
  return key >= 32 && key <= 126;
}

// The saved hardware cursor, put back when a dialogue ends.
struct SavedCursor {
  int x = 1, y = 1, start = 6, end = 7;
  SavedCursor() { GetCursorState(x, y, start, end); }
  void Restore() const {
    SetCursorPos(x, y);
    SetCursorShape(start, end);
  }
};

// Places the prompt (and the frame for a box style other than 0) and gives back the
// column where the field itself starts; x and y come back adjusted.
int PlacePromptAndFrame(int& x, int& y, int length, std::string_view prompt_text, int box_style) {
  const std::string prompt = Cut80(prompt_text);
  // With a frame, the frame's top is row y-1, so that row must be on screen too; otherwise the
  // field drops to row 2.
  const int row_to_check = box_style != 0 ? y - 1 : y;
  if (row_to_check < 1 || row_to_check > kRows) y = 2;
  if (x == 0) x = 2;
  const int p = static_cast<int>(prompt.size());
  const int width = length + p + 1;
  // Keeps prompt and field inside the screen: with 80 columns, length 10 and a 20-character prompt
  // give width 31, so x 60 moves to 50.
  if (x + width - 1 > kColumns) x = kColumns + 1 - width;
  int prompt_x = x;
  if (box_style != 0) {
    DrawFilledBox(x, y - 1, x + width, y + 1, FieldSettings.BoxColours.fg,
                  FieldSettings.BoxColours.bg, box_style);
    // The frame's left edge takes column x, so the prompt and field move one column right inside
    // it.
    prompt_x = x + 1;
  }
  if (!prompt.empty()) {
    WriteAt(prompt_x, y, FieldSettings.PromptColours.fg, FieldSettings.PromptColours.bg, prompt);
  }
  // The field starts directly after the prompt, with no gap.
  return prompt_x + p;
}

void DrawField(int x, int y, int length, int fg, int bg, const std::string& text) {
  // Text longer than the field is cut, and unused places show FillChar.
  WriteAt(x, y, fg, bg, LeftJustify(text.substr(0, length), length, FieldSettings.FillChar));
}

KeyCode UpperKey(KeyCode key) {
  return key >= 'a' && key <= 'z' ? key - 32 : key;
}

// The message centred in a blank line at column 1 of the pop-up row; gives back the key
// that dismissed it.
KeyCode ErrorPopUp(int row, std::string_view message) {
  FieldBeep();
  const std::string line = CentreJustify(Cut80(message), kColumns, ' ');
  return FlashPrompt(1, row, FieldSettings.MessageColours.fg, FieldSettings.MessageColours.bg,
                     line);
}

// True when the text is a decimal number; its value saturates rather than wrapping.
bool ParseUnsigned(const std::string& text, int64_t& value) {
  if (text.empty()) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    // Capping at 2^40 keeps value*10 from overflowing on a long digit string; the cap is above any
    // int maximum, so such input fails the range test.
    value = std::min<int64_t>(value * 10 + (c - '0'), INT64_C(1) << 40);
  }
  return true;
}

// ReadByte and ReadWord: bound is 255 or 65535.
void ReadNumber(int x, int y, int length, std::string_view prompt, int box_style, int minimum,
                int maximum, int bound, int& value) {
  // A maximum of 0 means the type's bound, and a minimum not below the maximum becomes 0: minimum
  // 10, maximum 0 and value 3 give the range 10..255 for a byte and start at 10.
  if (maximum == 0) maximum = bound;
  if (minimum >= maximum) minimum = 0;
  if (value < minimum || value > maximum) value = minimum;
  const std::string decimal = std::to_string(value);
  std::string working = (value == 0 && FieldSettings.ZeroShowsEmpty) ? "" : decimal;

  const int field_x = PlacePromptAndFrame(x, y, length, prompt, box_style);
  int popup_row;
  // Pop-ups go to MessageRow when it is set and on screen, else the row under the field, or the
  // row above when the field is on the last row.
  if (FieldSettings.MessageRow != 0 && FieldSettings.MessageRow <= kRows) {
    popup_row = FieldSettings.MessageRow;
  } else if (y < kRows) {
    popup_row = y + 1;
  } else {
    popup_row = y - 1;
  }

  for (;;) {
    EditField(field_x, y, length, FieldSettings.FieldColours.fg, FieldSettings.FieldColours.bg,
              FieldType::kNumber, working);
    const bool esc_left = LastFieldKey == key::Esc && FieldSettings.EscAllowed;
    // Both ways out leave value as it was; only an empty field sets FieldLeftEmpty.
    if (esc_left || (working.empty() && FieldSettings.EmptyNumberAllowed)) {
      if (working.empty()) FieldLeftEmpty = true;
      return;
    }
    int64_t number = 0;
    std::string message;
    if (!ParseUnsigned(working, number)) {
      message = "Invalid number - press any key to resume";
    } else if (number < minimum || number > maximum) {
      message = "Error value must be in the range " + std::to_string(minimum) + " to " +
                std::to_string(maximum) + " - press any key to resume";
    } else {
      value = static_cast<int>(number);
      return;
    }
    // Esc on the pop-up puts the starting value back in the field (as digits, even 0); any other
    // key keeps the typed text to correct.
    if (ErrorPopUp(popup_row, message) == key::Esc) working = decimal;
  }
}

struct MenuWord {
  int position = 0;  // 1-based column of the word in the list
  std::string shown;
};

// Each word keeps its 1-based column in the list, so the menu keeps the list's own spacing;
// underscores show as spaces, so "Yes  No_way" gives {1,"Yes"} and {6,"No way"}.
std::vector<MenuWord> SplitWords(const std::string& words) {
  std::vector<MenuWord> out;
  for (size_t i = 0; i < words.size();) {
    if (words[i] == ' ') {
      ++i;
      continue;
    }
    const size_t end = std::min(words.find(' ', i), words.size());
    MenuWord word{static_cast<int>(i) + 1, words.substr(i, end - i)};
    std::replace(word.shown.begin(), word.shown.end(), '_', ' ');
    out.push_back(word);
    i = end;
  }
  return out;
}

// What a field is while its keys are read.
struct FieldState {
  std::string working;
  int n = 1;    // the field's length
  // Runs from 1 to n and may sit one past the text's end, where typing appends.
  int pos = 1;  // the cursor, 1-based within the field
  bool insert = false;
  int len() const { return static_cast<int>(working.size()); }
};

void ShowInsertMode(bool insert) {
  insert ? CursorBlock() : CursorNormal();
}

// The keys that edit inside a field, with the help box's text.
struct EditKey {
  KeyCode key;
  KeyHelp help;
  void (*edit)(FieldState&);
};

void CursorRight(FieldState& f) {
  // Stops at the field's last place and at most one past the text: with "ab" in a 10-place field
  // the cursor stops at 3.
  if (f.pos < f.n && f.pos <= f.len()) ++f.pos;
}
void CursorLeft(FieldState& f) {
  if (f.pos > 1) --f.pos;
}

// Drives the editing keys in EditField and supplies the help rows; rows with empty help are left
// out of FieldEditingHelp, since the Left row's text speaks for its partners.
constexpr EditKey kEditKeys[] = {
    {key::Left, {"\x1B \x1A", "move the cursor in the field"}, CursorLeft},
    {key::Right, {}, CursorRight},
    {key::MouseLeft, {}, CursorLeft},
    {key::MouseRight, {}, CursorRight},
    {key::Home,
     {"Home End", "the start or the end of the field"},
     [](FieldState& f) { f.pos = 1; }},
    {key::End,
     {},
     [](FieldState& f) {
       // Moves one past the text, or to the last place when the text fills the field; does nothing
       // when already on the last place.
       if (f.pos < f.n) f.pos = f.len() < f.n ? f.len() + 1 : f.n;
     }},
    {key::Ins,
     {"Ins", "insert or overwrite"},
     [](FieldState& f) {
       f.insert = !f.insert;
       ShowInsertMode(f.insert);
     }},
    {key::Del,
     {"Del", "delete the character at the cursor"},
     [](FieldState& f) {
       if (f.pos <= f.len()) f.working.erase(f.pos - 1, 1);
     }},
    {key::Backspace,
     {"Backspace", "delete the character before the cursor"},
     [](FieldState& f) {
       if (f.pos > 1) {
         --f.pos;
         // After stepping back, erases only when the new position is on a character.
         if (f.pos <= f.len()) f.working.erase(f.pos - 1, 1);
       }
     }},
    {key::AltD,
     {"Alt-D", "empty the field"},
     [](FieldState& f) {
       f.working.clear();
       f.pos = 1;
     }},
    // Wheel turns mean nothing inside a field.
    {key::MouseUp, {}, [](FieldState&) {}},
    {key::MouseDown, {}, [](FieldState&) {}},
};

const EditKey* FindEditKey(KeyCode key) {
  return FindKeyRow(kEditKeys, key);
}

}  // namespace

std::vector<KeyHelp> FieldEditingHelp() {
  return HelpOf(kEditKeys);
}

void EditField(int x, int y, int length, int fg, int bg, FieldType type, std::string& text) {
  FieldState f;
  // A length below 1 counts as 1; longer text is cut before editing, and Enter stores the cut
  // text.
  f.n = std::max(length, 1);
  f.working = text.substr(0, f.n);
  if (x + f.n - 1 > kColumns) x = kColumns + 1 - f.n;

  // The cursor starts after the text, or on its last character when it fills the field: "abc" in 5
  // places starts at 4, "abcde" at 5.
  if (!FieldSettings.CursorAtStart) f.pos = f.len() < f.n ? f.len() + 1 : f.len();
  f.pos = std::max(f.pos, 1);
  f.insert = FieldSettings.InsertAtStart;
  FieldLeftEmpty = false;
  const SavedCursor saved;
  ShowInsertMode(f.insert);

  KeyCode key = 0;
  for (;;) {
    DrawField(x, y, f.n, fg, bg, f.working);
    SetCursorPos(x + f.pos - 1, y);
    key = GetKey();
    // Upper-casing happens before every test, so typed letters are stored as capitals.
    if (type == FieldType::kUpperText) key = UpperKey(key);

    // End keys are tested before the edit keys and Esc, so a key in EndKeys ends the field even if
    // it also edits; an Esc end key leaves text unchanged.
    if (IsEndKey(key)) {
      if (key != key::Esc) text = f.working;
      break;
    }
    if (const EditKey* edit = FindEditKey(key)) {
      edit->edit(f);
    } else if (key == key::Esc) {
      // Esc never stores the working text, whether it ends the field or is refused with a beep.
      if (FieldSettings.EscAllowed) break;
      FieldBeep();
    } else if (key == key::Enter) {
      text = f.working;
      break;
    } else if (Accepts(type, key)) {
      const char c = static_cast<char>(key);
      if (f.insert) {
        // A full field refuses the character in insert mode, without a beep.
        if (f.len() >= f.n) continue;
        f.working.insert(static_cast<size_t>(f.pos - 1), 1, c);
      } else if (f.pos <= f.len()) {
        f.working[f.pos - 1] = c;
      } else {
        f.working.push_back(c);
      }
      // On the last place the cursor stays put, so further typing in overwrite mode replaces the
      // last character.
      if (f.pos < f.n) ++f.pos;
    } else {
      FieldBeep();
    }
  }

  LastFieldKey = key;
  // Redraws from text, so a field left with Esc shows its old value again.
  DrawField(x, y, f.n, fg, bg, text);
  saved.Restore();
}

void ReadText(int x, int y, int length, std::string_view prompt, int box_style, std::string& text) {
  const int field_x = PlacePromptAndFrame(x, y, length, prompt, box_style);
  EditField(field_x, y, length, FieldSettings.FieldColours.fg, FieldSettings.FieldColours.bg,
            FieldType::kText, text);
}

void ReadUpperText(int x, int y, int length, std::string_view prompt, int box_style,
                   std::string& text) {
  // The starting text is cut and upper-cased so the field opens in capitals, as later typing will
  // be.
  text = UpperCaseText(Cut80(text));
  const int field_x = PlacePromptAndFrame(x, y, length, prompt, box_style);
  EditField(field_x, y, length, FieldSettings.FieldColours.fg, FieldSettings.FieldColours.bg,
            FieldType::kUpperText, text);
}

void ReadByte(int x, int y, int length, std::string_view prompt, int box_style, int minimum,
              int maximum, uint8_t& value) {
  int v = value;
  ReadNumber(x, y, length, prompt, box_style, minimum, maximum, 255, v);
  value = static_cast<uint8_t>(v);
}

void ReadWord(int x, int y, int length, std::string_view prompt, int box_style, int minimum,
              int maximum, uint16_t& value) {
  int v = value;
  ReadNumber(x, y, length, prompt, box_style, minimum, maximum, 65535, v);
  value = static_cast<uint16_t>(v);
}

void ChoiceMenu(int x, int y, std::string_view prompt_text, std::string_view word_list,
                int& choice) {
  const std::vector<MenuWord> words = SplitWords(Cut80(word_list));
  // With fewer than two words nothing is drawn and choice is left as it was.
  if (words.size() < 2) return;
  const SavedCursor saved;
  const int count = static_cast<int>(words.size());
  // An out-of-range choice starts on the first word.
  if (choice < 1 || choice > count) choice = 1;

  const std::string prompt = Cut80(prompt_text);
  if (!prompt.empty()) {
    WriteAt(x, y, FieldSettings.PromptColours.fg, FieldSettings.PromptColours.bg, prompt);
    // Words follow the prompt with no gap, each at its own column from SplitWords.
    x += static_cast<int>(prompt.size());
  }
  // Without colours the chosen word would look like the others: it is shown in reverse
  // video (black on grey, which the monochrome renderer reverses) instead.
  const Colours selected =
      CurrentDisplay().monochrome ? Colours{0, 7} : FieldSettings.SelectedWordColours;
  auto draw = [&](int n, const Colours& colours) {
    const MenuWord& word = words[n - 1];
    WriteAt(x + word.position - 1, y, colours.fg, colours.bg, word.shown);
  };
  for (int n = 1; n <= count; ++n) draw(n, FieldSettings.WordColours);
  CursorNormal();

  KeyCode key = 0;
  for (;;) {
    draw(choice, selected);
    SetCursorPos(x + words[choice - 1].position - 1, y);
    key = GetKey();
    if (IsEndKey(key)) break;
    int next = choice;
    switch (key) {
      case key::Space:
      case key::Tab:
      case key::Right:
      case key::Down:
        // Keyboard moves wrap round at either end; the mouse sideways codes stop at the first and
        // last word.
        next = choice == count ? 1 : choice + 1;
        break;
      case key::ShiftTab:
      case key::Left:
      case key::Up:
        next = choice == 1 ? count : choice - 1;
        break;
      case key::MouseRight:
        next = std::min(choice + 1, count);
        break;
      case key::MouseLeft:
        next = std::max(choice - 1, 1);
        break;
      default:
        break;
    }
    // Esc closes the menu only when allowed and leaves choice on the word highlighted then.
    if (key == key::Esc && FieldSettings.EscAllowed) break;
    if (next != choice) {
      // The old word is redrawn in plain colours before the new one is highlighted at the top of
      // the loop.
      draw(choice, FieldSettings.WordColours);
      choice = next;
    }
  }
  LastFieldKey = key;
  saved.Restore();
}

}  // namespace tui
