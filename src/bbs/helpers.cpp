#include "bbs/helpers.h"

#include <algorithm>
#include <cstdio>

#include "bbs/records.h"
#include "bbs/state.h"
#include "dos/dos.h"
#include "tui/text.h"

namespace bbs {
namespace {

bool IsLeapYear(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

std::string TwoDigits(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", n % 100);
  return text;
}

// Drive letter of a path that starts with one ("D:..."), else 0.
char DriveOf(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':') return path[0];
  return 0;
}

}  // namespace

std::string EnsureDirectory(std::string_view path) {
  std::string dir = tui::UpperCaseText(path);
  if (!dir.empty() && dir.back() == '\\') dir.pop_back();
  if (!dir.empty() && Facts().MakeMissingFolders) {
    // Entering the folder is the existence test, as on DOS; it also moves the named drive's
    // own current directory, so that one is put back as well as the current drive's.
    const std::string home = dos::CurrentDirectory();
    const char drive = DriveOf(dir);
    const std::string drive_home = drive != 0 && !home.empty() && drive != home[0]
                                       ? dos::CurrentDirectory(drive)
                                       : std::string();
    if (dos::ChangeDirectory(dir) != dos::kOk) dos::MakeDirectory(dir);
    if (!drive_home.empty()) dos::ChangeDirectory(drive_home);
    dos::ChangeDirectory(home);
  }
  return dir + '\\';
}

std::string AddBackslash(std::string_view s) {
  std::string out(s);
  if (out.empty() || out.back() != '\\') out += '\\';
  return out;
}

std::string RemoveBackslash(std::string_view s) {
  std::string out(s);
  if (out.size() > 3 && out.back() == '\\') out.pop_back();
  return out;
}

std::string RemoveSpaces(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c != ' ') out += c;
  }
  return out;
}

std::string StripColourCodes(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\x03' || s[i] == '^') {
      ++i;  // the code's character goes with it
      continue;
    }
    out += s[i];
  }
  return out;
}

std::string GroupThousands(int64_t n) {
  const bool negative = n < 0;
  // Through unsigned, so that the smallest 64-bit number has a magnitude too.
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  std::string digits = std::to_string(magnitude);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return negative ? "-" + out : out;
}

std::string PadFileName(std::string_view name) {
  if (name.empty()) return "        .   ";
  std::string s(name);
  if (s.find('.') == std::string::npos) s += '.';
  if (s.size() == 12 && s[8] == '.') return s;
  s = RemoveSpaces(s);
  const size_t dot = s.find('.');
  if (dot != std::string::npos && dot < 8) s.insert(dot, 8 - dot, ' ');
  s.resize(12, ' ');
  return s;
}

std::string TodayString() {
  const dos::Date today = dos::Today();
  return TwoDigits(today.month) + "/" + TwoDigits(today.day) + "/" + TwoDigits(today.year);
}

uint16_t DayNumber(int month, int day, int year) {
  // No date at all (an empty or garbled text reads as 00/00/00) is not a day of 2000.
  if (month < 1 || day < 1) return 0;
  // Two-digit years pivot at 78, as date validity does: 00-77 are 2000-2077.
  if (year < 78) {
    year += 2000;
  } else if (year < 1900) {
    year += 1900;
  }
  if (year < 1985) return 0;
  int64_t days = 0;
  for (int y = 1985; y < year; ++y) days += IsLeapYear(y) ? 366 : 365;
  for (int m = 1; m < month && m <= 12; ++m) days += kMonthDays[m - 1];
  if (month > 2 && IsLeapYear(year)) ++days;
  days += day - 1;
  // A 16-bit field: out-of-range dates are held at its ends, never wrapped.
  return Held16(days);
}

uint16_t DayNumberOfDate(std::string_view mmddyy) {
  auto part = [&](size_t at) {
    return at < mmddyy.size() ? ParseNumber(mmddyy.substr(at, 2)) : int16_t{0};
  };
  return DayNumber(part(0), part(3), part(6));
}

int16_t ParseNumber(std::string_view s) {
  return tui::TextToInt16(s);
}

}  // namespace bbs
