// One-line input fields (text, upper-case text, 8- and 16-bit numbers) and the one-line
// word menu, all steered by one settings record that each screen fills before it asks.
// Nothing restores a setting: a screen that does not touch one inherits the last value.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tui/key_help.h"
#include "tui/keys.h"

namespace tui {

struct Colours {
  int fg = 0, bg = 0;
};

struct FieldSettingsRecord {
  char FillChar = '\xFA';
  bool EscAllowed = true;
  bool BeepOn = true;
  bool InsertAtStart = false;
  bool CursorAtStart = false;
  bool EmptyNumberAllowed = true;
  bool ZeroShowsEmpty = true;
  Colours FieldColours{0, 7};
  Colours SelectedWordColours{0, 7};
  Colours WordColours{7, 0};
  Colours PromptColours{15, 0};
  Colours BoxColours{15, 0};
  Colours MessageColours{12, 0};
  int MessageRow = 0;
  std::set<KeyCode> EndKeys{key::Enter};
};

extern FieldSettingsRecord FieldSettings;
extern KeyCode LastFieldKey;
extern bool FieldLeftEmpty;

void InitFieldSettings();
// The questions asked over the blue work screens (sorting, new .DIR files): Esc refused,
// a number must be given, "." fill, light cyan fields and prompts, yellow chosen word.
void UseBlueQuestionSettings(int word_fg, int box_fg);

enum class FieldType { kText, kUpperText, kNumber };

void ReadText(int x, int y, int length, std::string_view prompt, int box_style, std::string& text);
void ReadUpperText(int x, int y, int length, std::string_view prompt, int box_style,
                   std::string& text);
void ReadByte(int x, int y, int length, std::string_view prompt, int box_style, int minimum,
              int maximum, uint8_t& value);
void ReadWord(int x, int y, int length, std::string_view prompt, int box_style, int minimum,
              int maximum, uint16_t& value);
// choice is 1-based; on entry it names the word highlighted first.
void ChoiceMenu(int x, int y, std::string_view prompt, std::string_view words, int& choice);
void EditField(int x, int y, int length, int fg, int bg, FieldType type, std::string& text);
// The keys that edit inside a field, for a screen's help box.
std::vector<KeyHelp> FieldEditingHelp();

}  // namespace tui
