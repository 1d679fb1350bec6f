// Text, word and number helpers shared by every screen: fitting a text to a column,
// case and trimming, space-separated words, numbers to and from text, and the check of
// a typed MM/DD/YY date. Texts are byte strings in code page 437; positions count from 1.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tui {

std::string LeftJustify(std::string_view s, int width, char fill);
std::string CentreJustify(std::string_view s, int width, char fill);
std::string RightJustify(std::string_view s, int width, char fill);
std::string UpperCaseText(std::string_view s);
// mode (any case): L leading, R trailing, B both ends, A everywhere; else s unchanged.
std::string TrimCharacter(std::string_view s, char mode, char c);

int WordStartFrom(int from, int n, std::string_view s);
int WordStart(int n, std::string_view s);
int WordCount(std::string_view s);
std::string WordRange(int first, int count, std::string_view s);

// 64-bit throughout: sizes and totals never wrap.
std::string Int32ToText(int64_t n);
std::string Int32ToTextWidth(int64_t n, int width);
// n right-justified in `width` columns, written by `digits`; when that text is wider, n is
// counted in K, M, G or T units (each 1024 of the one before) until it fits. A number too
// big even in T is shown whole rather than cut.
std::string FitNumber(int64_t n, int width, std::string (*digits)(int64_t) = Int32ToText);
std::string RealToText(double r, int decimals);
int16_t TextToInt16(std::string_view s);
int32_t TextToInt32(std::string_view s);

// Splits a DOS path. kind 1: the directory, up to and including the last "\" or ":" (at
// most 67 kept); 2: the name up to its first "." (at most 8); 3: the extension with its
// dot (at most 4).
std::string PathPart(int kind, std::string_view path);

char NthDigit(std::string_view s, int n);
bool IsValidDate(std::string_view s);
// A date as the BBS reads it back, by position (characters 1-2, 4-5, 7-8): a text whose
// digits already stand there is kept as typed, any other becomes MM/DD/YY built from the
// digits that IsValidDate reads.
std::string DateByPosition(std::string_view s);

}  // namespace tui
