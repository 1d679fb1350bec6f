// The renderer's fixed tables: code page 437 glyphs, terminal keys as PC keys, and the
// monochrome rule.
#include <curses.h>

#include <array>
#include <utility>
#include <vector>

#include "tui/terminal_internal.h"

namespace tui::terminal {
namespace {

// Code page 437 as the PC's character generator drew it, control range included.
constexpr std::array<char32_t, 256> kCp437 = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
    U' ',      U'!',      U'"',      U'#',      U'$',      U'%',      U'&',      U'\'',
    U'(',      U')',      U'*',      U'+',      U',',      U'-',      U'.',      U'/',
    U'0',      U'1',      U'2',      U'3',      U'4',      U'5',      U'6',      U'7',
    U'8',      U'9',      U':',      U';',      U'<',      U'=',      U'>',      U'?',
    U'@',      U'A',      U'B',      U'C',      U'D',      U'E',      U'F',      U'G',
    U'H',      U'I',      U'J',      U'K',      U'L',      U'M',      U'N',      U'O',
    U'P',      U'Q',      U'R',      U'S',      U'T',      U'U',      U'V',      U'W',
    U'X',      U'Y',      U'Z',      U'[',      U'\\',     U']',      U'^',      U'_',
    U'`',      U'a',      U'b',      U'c',      U'd',      U'e',      U'f',      U'g',
    U'h',      U'i',      U'j',      U'k',      U'l',      U'm',      U'n',      U'o',
    U'p',      U'q',      U'r',      U's',      U't',      U'u',      U'v',      U'w',
    U'x',      U'y',      U'z',      U'{',      U'|',      U'}',      U'~',      U'\u2302',
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',
};

constexpr RawKey Scan(uint8_t scan) {
  return RawKey{0, scan};
}
constexpr RawKey Char(uint8_t ch) {
  return RawKey{ch, 0};
}

// Function keys as xterm-like terminals number them: F1..F12, then Shift (F13..F24),
// Ctrl (F25..F36), Ctrl-Shift (F37..F48), Alt (F49..F60). Only F1..F10 of each exist
// for the PC keyboard read.
struct FunctionBlock {
  int first_curses;
  uint8_t first_scan;
};
constexpr FunctionBlock kFunctionBlocks[] = {{1, 59}, {13, 84}, {25, 94}, {49, 104}};

struct KeyPair {
  int curses_key;
  RawKey raw;
};

constexpr KeyPair kCursesKeys[] = {
    {KEY_HOME, Scan(71)},   {KEY_UP, Scan(72)},   {KEY_PPAGE, Scan(73)},     {KEY_LEFT, Scan(75)},
    {KEY_RIGHT, Scan(77)},  {KEY_END, Scan(79)},  {KEY_DOWN, Scan(80)},      {KEY_NPAGE, Scan(81)},
    {KEY_IC, Scan(82)},     {KEY_DC, Scan(83)},   {KEY_A1, Scan(71)},        {KEY_A3, Scan(73)},
    {KEY_B2, Scan(76)},     {KEY_C1, Scan(79)},   {KEY_C3, Scan(81)},        {KEY_BTAB, Scan(15)},
    {KEY_SHOME, Scan(71)},  {KEY_SR, Scan(72)},   {KEY_SPREVIOUS, Scan(73)}, {KEY_SLEFT, Scan(75)},
    {KEY_SRIGHT, Scan(77)}, {KEY_SEND, Scan(79)}, {KEY_SF, Scan(80)},        {KEY_SNEXT, Scan(81)},
    {KEY_SIC, Scan(82)},    {KEY_SDC, Scan(83)},  {KEY_BACKSPACE, Char(8)},  {KEY_FIND, Scan(71)},
    {KEY_SELECT, Scan(79)}, {127, Char(8)},       {KEY_ENTER, Char(13)},     {'\n', Char(13)},
    {'\r', Char(13)},
};

// Ctrl with the cursor block, under the names ncurses gives the xterm sequences.
constexpr std::pair<std::string_view, uint8_t> kExtendedKeys[] = {
    {"kLFT5", 115}, {"kRIT5", 116}, {"kEND5", 117}, {"kNXT5", 118}, {"kHOM5", 119}, {"kPRV5", 132},
};

// Alt plus a character: the scan code of the key that types it (letters in either case).
constexpr std::array<uint8_t, 128> kAltScans = [] {
  std::array<uint8_t, 128> scans{};
  constexpr std::string_view kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  constexpr uint8_t kRowStarts[] = {16, 30, 44};
  for (int row = 0; row < 3; ++row) {
    for (size_t i = 0; i < kRows[row].size(); ++i) {
      const auto scan = static_cast<uint8_t>(kRowStarts[row] + i);
      scans[static_cast<uint8_t>(kRows[row][i])] = scan;
      scans[static_cast<uint8_t>(kRows[row][i] - 'a' + 'A')] = scan;
    }
  }
  // Alt with the top row reports its own block of scan codes (120..131).
  constexpr std::string_view kTopRow = "1234567890-=";
  for (size_t i = 0; i < kTopRow.size(); ++i) {
    scans[static_cast<uint8_t>(kTopRow[i])] = static_cast<uint8_t>(120 + i);
  }
  scans[8] = scans[127] = 14;  // Alt-Backspace
  scans['\t'] = 165;
  scans['\r'] = scans['\n'] = 28;
  scans['['] = 26;
  scans[']'] = 27;
  scans[';'] = 39;
  scans['\''] = 40;
  scans['`'] = 41;
  scans['\\'] = 43;
  scans[','] = 51;
  scans['.'] = 52;
  scans['/'] = 53;
  return scans;
}();

}  // namespace

char32_t Cp437ToUnicode(uint8_t byte) {
  return kCp437[byte];
}

std::optional<uint8_t> UnicodeToCp437(char32_t ch) {
  if (ch >= 0x20 && ch < 0x7F) return static_cast<uint8_t>(ch);
  if (ch < 0x20) return static_cast<uint8_t>(ch);  // control keys are typed as themselves
  for (int byte = 0x7F; byte < 0x100; ++byte) {
    if (kCp437[byte] == ch) return static_cast<uint8_t>(byte);
  }
  return std::nullopt;
}

std::optional<RawKey> CursesKeyToRaw(int curses_key) {
  for (const FunctionBlock& block : kFunctionBlocks) {
    const int n = curses_key - KEY_F(block.first_curses);
    if (n >= 0 && n < 10) return Scan(static_cast<uint8_t>(block.first_scan + n));
  }
  for (const KeyPair& pair : kCursesKeys) {
    if (pair.curses_key == curses_key) return pair.raw;
  }
  return std::nullopt;
}

std::optional<RawKey> AltKeyToRaw(int ch) {
  if (ch < 0 || ch >= 128 || kAltScans[ch] == 0) return std::nullopt;
  return Scan(kAltScans[ch]);
}

std::optional<RawKey> AltCursesKeyToRaw(int curses_key) {
  const int n = curses_key - KEY_F(1);
  if (n >= 0 && n < 10) return Scan(static_cast<uint8_t>(104 + n));
  // Where the terminal's Backspace is a key of its description, ESC and it is
  // Alt-Backspace (scan 14, which the key read drops), never Esc then Backspace.
  if (curses_key == KEY_BACKSPACE) return Scan(14);
  return std::nullopt;
}

std::vector<std::string_view> ExtendedKeyNames() {
  std::vector<std::string_view> names;
  for (const auto& entry : kExtendedKeys) names.push_back(entry.first);
  return names;
}

std::optional<RawKey> ExtendedKeyToRaw(std::string_view terminfo_name) {
  for (const auto& [name, scan] : kExtendedKeys) {
    if (name == terminfo_name) return Scan(scan);
  }
  return std::nullopt;
}

void MonochromeRow(const uint8_t* attrs, MonoLook* looks) {
  // Without colour, the window background (black or blue) shows plain and every other
  // background in reverse video: the red highlight bars, grey input fields and selected
  // menu words. A black stretch framed by blue on both sides of the row is the file list's
  // highlighted row (black inside a blue window) and shows in reverse too.
  const auto bg = [&](int x) { return (attrs[x] >> 4) & 7; };
  for (int x = 0; x < kColumns; ++x) {
    looks[x].bold = (attrs[x] & 0x0F) >= 8;
    looks[x].reverse = bg(x) > 1;
  }
  for (int x = 0; x < kColumns;) {
    if (bg(x) != 0) {
      ++x;
      continue;
    }
    int end = x;
    while (end < kColumns && bg(end) == 0) ++end;
    const bool framed = x > 0 && end < kColumns && bg(x - 1) == 1 && bg(end) == 1;
    for (int i = x; i < end; ++i) looks[i].reverse = framed;
    x = end;
  }
}

}  // namespace tui::terminal
