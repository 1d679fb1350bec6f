// Small helpers for directory paths, DOS file names, BBS texts, numbers and dates.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tui/text.h"

namespace bbs {

// Upper-cases the path, makes sure it exists (creating the last folder when it does not;
// silent when that fails; not at all while MakeMissingFolders is off) and gives it back
// ending in one backslash. "" gives "\".
std::string EnsureDirectory(std::string_view path);
std::string AddBackslash(std::string_view s);
// The folder without its trailing backslash, but for a drive's root ("C:\" stays).
std::string RemoveBackslash(std::string_view s);
std::string RemoveSpaces(std::string_view s);
// Splitting a path into directory, name and extension lives with the text helpers.
using tui::PathPart;
// Drops every Ctrl-C (3) and "^", each with the character after it.
std::string StripColourCodes(std::string_view s);
// 1000 -> "1,000"; 64-bit so that drive sizes and totals never wrap.
std::string GroupThousands(int64_t n);
// The stored 12-character form: FILES.BBS -> "FILES   .BBS".
std::string PadFileName(std::string_view name);
// Today as MM/DD/YY.
std::string TodayString();
// Days since 01/01/1985 (which gives 0); years below 78 get 2000 added, the others below
// 1900 get 1900 added; before 1985: 0.
uint16_t DayNumber(int month, int day, int year);
// DayNumber of a MM/DD/YY text read back by position (characters 1-2, 4-5, 7-8).
uint16_t DayNumberOfDate(std::string_view mmddyy);
// Decimal value of the whole text; 0 when empty or not a number.
int16_t ParseNumber(std::string_view s);

}  // namespace bbs
