/*
 * Text helpers for fixed-width fields, trimming, word positions, number parsing and fitting, date
 * checks and path splitting. Positions are 1-based and 0 means none found. A width of zero or less
 * gives an empty field. Text that does not parse converts to 0 rather than failing. Each word
 * function uses WordBeginsAt, so a word is a run of characters other than a space, and only spaces
 * separate words.
 */
#include "tui/text.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>
#include <optional>

namespace tui {
namespace {

size_t Width(int width) {
  return width > 0 ? static_cast<size_t>(width) : 0;
}

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The whole text as a decimal number with an optional sign; nullopt for anything else,
// including a value outside [low, high].
std::optional<int64_t> WholeNumber(std::string_view s, int64_t low, int64_t high) {
  // The sign is removed here and the check below requires a digit next, so "+-5" and "--5" are
  // rejected rather than reaching from_chars.
  const bool negative = !s.empty() && s.front() == '-';
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) s.remove_prefix(1);
  if (s.empty() || s.front() < '0' || s.front() > '9') return std::nullopt;
  int64_t value = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (error != std::errc() || end != s.data() + s.size()) return std::nullopt;
  if (negative) value = -value;
  if (value < low || value > high) return std::nullopt;
  return value;
}

template <typename Int>
Int WholeNumberOrZero(std::string_view s) {
  auto value = WholeNumber(s, std::numeric_limits<Int>::min(), std::numeric_limits<Int>::max());
  return value ? static_cast<Int>(*value) : 0;
}

// Treating i == from as a boundary makes a scan that starts inside a word count that word's
// remainder as a word.
bool WordBeginsAt(std::string_view s, size_t i, size_t from) {
  return s[i] != ' ' && (i == from || s[i - 1] == ' ');
}

}  // namespace

std::string LeftJustify(std::string_view s, int width, char fill) {
  const size_t w = Width(width);
  std::string out(s.substr(0, w));
  out.resize(w, fill);
  return out;
}

std::string CentreJustify(std::string_view s, int width, char fill) {
  const size_t w = Width(width);
  // An overlong text is cropped from its middle: "abcdef" at width 2 starts at offset 2 and gives
  // "cd".
  if (s.size() > w) return std::string(s.substr((s.size() - w) / 2, w));
  // Any odd padding goes to the right: "ab" at width 5 gets one fill before it and two after.
  std::string out((w - s.size()) / 2, fill);
  out += s;
  out.resize(w, fill);
  return out;
}

std::string RightJustify(std::string_view s, int width, char fill) {
  const size_t w = Width(width);
  if (s.size() > w) return std::string(s.substr(0, w));
  return std::string(w - s.size(), fill) + std::string(s);
}

std::string UpperCaseText(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Upper(c);
  return out;
}

// The mode is read case-insensitively: 'A' removes c everywhere, 'L', 'R' and 'B' strip it from
// the left, the right or both ends, and any other mode returns the text unchanged.
std::string TrimCharacter(std::string_view s, char mode, char c) {
  const char m = Upper(mode);
  if (m == 'A') {
    std::string out;
    for (char ch : s) {
      if (ch != c) out += ch;
    }
    return out;
  }
  if (m != 'L' && m != 'R' && m != 'B') return std::string(s);
  if (m == 'L' || m == 'B') {
    while (!s.empty() && s.front() == c) s.remove_prefix(1);
  }
  if (m == 'R' || m == 'B') {
    while (!s.empty() && s.back() == c) s.remove_suffix(1);
  }
  return std::string(s);
}

// Counting starts at character from, so in "ab cd ef" with from 5, the "d" is the first word and n
// = 1 returns 5.
int WordStartFrom(int from, int n, std::string_view s) {
  if (s.empty() || n <= 0 || from > static_cast<int>(s.size())) return 0;
  const size_t first = from > 1 ? static_cast<size_t>(from - 1) : 0;
  int seen = 0;
  for (size_t i = first; i < s.size(); ++i) {
    if (WordBeginsAt(s, i, first) && ++seen == n) return static_cast<int>(i) + 1;
  }
  return 0;
}

int WordStart(int n, std::string_view s) {
  return WordStartFrom(1, n, s);
}

int WordCount(std::string_view s) {
  int count = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (WordBeginsAt(s, i, 0)) ++count;
  }
  return count;
}

// The range runs from word first up to the start of word first + count, with trailing spaces cut:
// "a b c" with first 2 and count 1 gives "b". When no later word exists, the rest of the text is
// returned as it stands.
std::string WordRange(int first, int count, std::string_view s) {
  const int start = WordStart(first, s);
  if (start == 0) return {};
  const int next = WordStart(first + count, s);
  if (next == 0) return std::string(s.substr(start - 1));
  std::string_view range = s.substr(start - 1, next > start ? next - start : 0);
  while (!range.empty() && range.back() == ' ') range.remove_suffix(1);
  return std::string(range);
}

std::string Int32ToText(int64_t n) {
  return std::to_string(n);
}

std::string Int32ToTextWidth(int64_t n, int width) {
  std::string text = Int32ToText(n);
  if (width > static_cast<int>(text.size())) text.insert(0, width - text.size(), ' ');
  return text;
}

// Each step divides by 1024 and adds the next unit. 5000000 at width 4 becomes "4882K", then "4M",
// which is padded to "  4M". Text that still overflows after 'T' is returned unpadded.
std::string FitNumber(int64_t n, int width, std::string (*digits)(int64_t)) {
  static constexpr char kUnits[] = {'K', 'M', 'G', 'T'};
  std::string text = digits(n);
  for (size_t unit = 0; text.size() > Width(width) && unit < sizeof kUnits; ++unit) {
    n /= 1024;
    text = digits(n) + kUnits[unit];
  }
  return text.size() > Width(width) ? text : RightJustify(text, width, ' ');
}

std::string RealToText(double r, int decimals) {
  // A fixed field of 20 with its leading blanks removed is plain fixed-point text.
  char text[400];
  // A negative decimals value is printed as 0 decimals.
  std::snprintf(text, sizeof text, "%.*f", decimals < 0 ? 0 : decimals, r);
  return text;
}

int16_t TextToInt16(std::string_view s) {
  return WholeNumberOrZero<int16_t>(s);
}

int32_t TextToInt32(std::string_view s) {
  return WholeNumberOrZero<int32_t>(s);
}

char NthDigit(std::string_view s, int n) {
  int seen = 0;
  for (char c : s) {
    if (c >= '0' && c <= '9' && ++seen == n) return c;
  }
  // Fewer digits than asked for: the scan ends on the text's last character.
  return s.empty() ? '\0' : s.back();
}

// Month, day and year are digits 1-2, 3-4 and 5-6, wherever any separators fall. Two-digit years
// below 78 map to 20xx and the rest to 19xx, so 85 becomes 1985. February 29 needs a year
// divisible by 4 other than 1900.
bool IsValidDate(std::string_view s) {
  const auto pair = [&](int n) {
    const char digits[] = {NthDigit(s, n), NthDigit(s, n + 1)};
    return TextToInt16(std::string_view(digits, 2));
  };
  const int month = pair(1);
  const int day = pair(3);
  int year = pair(5);
  if (year < 78) {
    year += 2000;
  } else if (year <= 999) {
    year += 1900;
  }
  if (day == 0 || day > 31 || month == 0 || month > 12) return false;
  if ((year >= 100 && year <= 1899) || year > 2078) return false;
  switch (month) {
    case 2:
      return day <= 28 || (day == 29 && year % 4 == 0 && year != 1900);
    case 4:
    case 6:
    case 9:
    case 11:
      return day <= 30;
    default:
      return true;
  }
}

std::string DateByPosition(std::string_view s) {
  const auto digit_at = [&](size_t i) { return i < s.size() && s[i] >= '0' && s[i] <= '9'; };
  bool in_place = true;
  for (size_t i : {0, 1, 3, 4, 6, 7}) in_place = in_place && digit_at(i);
  if (in_place) return std::string(s);
  std::string date = "00/00/00";
  // Digit n lands in slot (n-1)/2*3 + (n-1)%2, which skips the slashes: digit 3 goes to index 3,
  // and digit 4 to index 4.
  for (int n = 1; n <= 6; ++n) date[(n - 1) / 2 * 3 + (n - 1) % 2] = NthDigit(s, n);
  return date;
}

// Kind 1 is the directory with its separator, kind 2 the name up to the first dot (at most 8
// characters), and kind 3 the dot and up to 3 characters after it. For "C:\DOS\EDIT.COM" these are
// "C:\DOS\", "EDIT" and ".COM".
std::string PathPart(int kind, std::string_view path) {
  const size_t cut = path.find_last_of("\\:");
  const size_t name_start = cut == std::string_view::npos ? 0 : cut + 1;
  const std::string_view rest = path.substr(name_start);
  const size_t dot = rest.find('.');
  switch (kind) {
    case 1:
      return std::string(path.substr(0, std::min<size_t>(name_start, 67)));
    case 2:
      return std::string(rest.substr(0, std::min<size_t>(dot, 8)));
    case 3:
      return dot == std::string_view::npos ? std::string() : std::string(rest.substr(dot, 4));
    default:
      return std::string();
  }
}

}  // namespace tui
