/*
 * Checks the tui text helpers: justifying, upper-casing, trimming, finding words, turning numbers
 * into text and text into numbers, picking digits and checking dates. Most tests build a table of
 * cases, run each one through EXPECT_EQ and stream the inputs so that a failure names its case.
 * The cases pin down the edges: empty text, a width of zero, text longer than its width, numbers
 * that do not fit their type, and words that only spaces separate.
 */
#include "tui/text.h"

#include <gtest/gtest.h>

#include <string>

namespace tui {
namespace {

// Text longer than the width is cut and never wraps. Left and right both keep the start
// ("123456789" in 8 gives "12345678"). Centre drops the extra from both ends, with the odd one
// taken from the end ("ABCDEFG" in 4 drops one before and two after, giving "BCDE"). Centre
// padding puts the odd fill on the right ("AB" in 5 gives "-AB--").
TEST(TextTest, JustifyFitsTextsToExactlyTheWidth) {
  struct Case {
    // A function pointer lets the three justify functions share one table.
    std::string (*justify)(std::string_view, int, char);
    std::string s;
    int width;
    char fill;
    std::string expected;
  } cases[] = {
      {LeftJustify, "ABC", 5, '*', "ABC**"},     {LeftJustify, "ABCDEF", 4, ' ', "ABCD"},
      {LeftJustify, "", 3, '.', "..."},          {LeftJustify, "ABC", 0, ' ', ""},
      {RightJustify, "ABC", 5, ' ', "  ABC"},    {RightJustify, "123456789", 8, ' ', "12345678"},
      {RightJustify, "ABC", 3, ' ', "ABC"},      {CentreJustify, "AB", 5, '-', "-AB--"},
      {CentreJustify, "ABCDEF", 4, ' ', "BCDE"}, {CentreJustify, "ABCDEFG", 4, ' ', "BCDE"},
      {CentreJustify, "", 2, '=', "=="},         {CentreJustify, "ABC", 3, ' ', "ABC"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.justify(c.s, c.width, c.fill), c.expected) << c.s << " " << c.width;
  }
}

TEST(TextTest, UpperCaseTouchesOnlyAToZ) {
  // Digits, punctuation and the bytes 0x81 and 0xE1 above ASCII pass through unchanged.
  EXPECT_EQ(UpperCaseText("files.bbs 1a-z\x81\xe1"), "FILES.BBS 1A-Z\x81\xe1");
}

// 'l' and 'L' trim the left, 'r' trims the right and 'B' trims both ends. 'A' and 'a' remove every
// occurrence, including inner ones ("  a b  " gives "ab"). An unknown mode such as 'X' returns the
// text as it was.
TEST(TextTest, TrimCharacterByMode) {
  struct Case {
    std::string s;
    char mode, c;
    std::string expected;
  } cases[] = {
      {"00120", 'l', '0', "120"},   {"00120", 'L', '0', "120"}, {"00120", 'r', '0', "0012"},
      {"00120", 'B', '0', "12"},    {"00120", 'A', '0', "12"},  {"00120", 'a', '0', "12"},
      {"00120", 'X', '0', "00120"}, {"0000", 'B', '0', ""},     {"  a b  ", 'A', ' ', "ab"},
      {"", 'B', ' ', ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TrimCharacter(c.s, c.mode, c.c), c.expected) << c.s << " " << c.mode;
  }
}

// Positions are 1-based. In "  two  words " the first word starts at 3 and the second at 8. A word
// number of 0, or one past the count, gives 0.
TEST(TextTest, WordsAreRunsOfNonSpaces) {
  const std::string two = "  two  words ";
  EXPECT_EQ(WordCount(two), 2);
  EXPECT_EQ(WordStart(1, two), 3);
  EXPECT_EQ(WordStart(2, two), 8);
  EXPECT_EQ(WordStart(3, two), 0);
  EXPECT_EQ(WordStart(0, two), 0);
  EXPECT_EQ(WordCount(""), 0);
  EXPECT_EQ(WordCount("   "), 0);
  EXPECT_EQ(WordCount("\tx"), 1);  // only the space separates words

  // WordStartFrom returns the start of the nth word at or after from. From a space such as 6 it
  // finds the next word at 8. From the trailing space at 13, or past the end at 14, it finds
  // nothing and gives 0.
  struct Case {
    int from, n;
    int expected;
  } from_cases[] = {
      {1, 1, 3}, {4, 1, 4},  // a word counts as beginning at from when from is not a space
      {5, 1, 5}, {6, 1, 8}, {8, 1, 8}, {9, 1, 9}, {13, 1, 0}, {14, 1, 0}, {4, 2, 8}, {4, 3, 0},
  };
  for (const Case& c : from_cases) {
    EXPECT_EQ(WordStartFrom(c.from, c.n, two), c.expected) << c.from << " " << c.n;
  }
  EXPECT_EQ(WordStartFrom(1, 1, ""), 0);
}

// WordRange runs from the start of the first chosen word to the end of the last one. A count past
// the last word stops at the text's end ("a b", 2, 5 gives "b"). A first word past the count gives
// empty text.
TEST(TextTest, WordRangeCutsOutWholeWords) {
  const std::string menu = "Read_From_FBBS Write_New_FBBS Quit";
  struct Case {
    int first, count;
    std::string s, expected;
  } cases[] = {
      {2, 1, menu, "Write_New_FBBS"},
      {3, 1, menu, "Quit"},
      {1, 2, menu, "Read_From_FBBS Write_New_FBBS"},
      {1, 1, "Yes   No", "Yes"},
      {2, 1, "Yes   No  ", "No  "},  // the last word keeps the spaces after it
      {2, 5, "a b", "b"},
      {4, 1, menu, ""},
      {1, 1, "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WordRange(c.first, c.count, c.s), c.expected) << c.first << " " << c.s;
  }
}

TEST(TextTest, NumbersToText) {
  EXPECT_EQ(Int32ToText(0), "0");
  EXPECT_EQ(Int32ToText(-45), "-45");
  // 5'000'000'000 does not fit in 32 bits, yet the whole value comes back, so the function does
  // not cut the number to 32 bits.
  EXPECT_EQ(Int32ToText(5'000'000'000), "5000000000");
  // The width pads on the left and never cuts: 123456 in 3 stays whole.
  EXPECT_EQ(Int32ToTextWidth(42, 5), "   42");
  EXPECT_EQ(Int32ToTextWidth(-42, 2), "-42");
  EXPECT_EQ(Int32ToTextWidth(123456, 3), "123456");
  // Too wide for its columns: units, never cut.
  EXPECT_EQ(FitNumber(99999, 5), "99999");
  // 100000 does not fit 5 columns, so it is divided by 1024 to 97 (the fraction is dropped),
  // marked K and padded to 5.
  EXPECT_EQ(FitNumber(100000, 5), "  97K");
  // 3<<40 divided by 1<<30 is 3072, which fits 5 columns as G.
  EXPECT_EQ(FitNumber(int64_t{3} << 40, 5), "3072G");
  // T is the largest unit: 1<<62 over 1<<40 is 4194304 and is printed whole though it is wider
  // than 3.
  EXPECT_EQ(FitNumber(int64_t{1} << 62, 3), "4194304T");

  struct Case {
    double r;
    int decimals;
    std::string expected;
  } cases[] = {{12.5, 2, "12.50"}, {3, 3, "3.000"}, {2.0 / 3, 2, "0.67"},
               {-1.5, 1, "-1.5"},  {7.4, 0, "7"},   {1e18, 2, "1000000000000000000.00"}};
  for (const Case& c : cases) EXPECT_EQ(RealToText(c.r, c.decimals), c.expected) << c.r;
}

// Any text that is not wholly a number gives 0: spaces, a lone sign, two signs, or a value out of
// range ("32768" for 16 bits, "2147483648" for 32). A real "0" gives the same result. A leading +
// and leading zeros are accepted.
TEST(TextTest, TextToNumbersNeedTheWholeTextToBeANumber) {
  struct Case {
    std::string s;
    int16_t as16;
    int32_t as32;
  } cases[] = {
      {"123", 123, 123},
      {"-45", -45, -45},
      {"+7", 7, 7},
      {"007", 7, 7},
      {"", 0, 0},
      {"12a", 0, 0},
      {"a12", 0, 0},
      {" 12", 0, 0},
      {"12 ", 0, 0},
      {"-", 0, 0},
      {"+-5", 0, 0},
      {"32767", 32767, 32767},
      {"-32768", -32768, -32768},
      {"32768", 0, 32768},
      {"2147483647", 0, 2147483647},
      {"2147483648", 0, 0},
      {"99999999999999999999999", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextToInt16(c.s), c.as16) << c.s;
    EXPECT_EQ(TextToInt32(c.s), c.as32) << c.s;
  }
}

// Only digits are counted: "12/31/77" has the digits 1,2,3,1,7,7, so the 3rd is '3'. When there
// are too few digits the text's last character comes back, even if it is not a digit ("01/01/9x"
// gives 'x'). Empty text gives '\0'.
TEST(TextTest, NthDigitSkipsOtherCharacters) {
  struct Case {
    std::string s;
    int n;
    char expected;
  } cases[] = {
      {"12/31/77", 3, '3'}, {"12/31/77", 6, '7'}, {"ab9", 1, '9'},
      {"01/01/9", 6, '9'},  // fewer digits than asked: the text's last character
      {"01/01/9x", 6, 'x'}, {"", 1, '\0'},
  };
  for (const Case& c : cases) EXPECT_EQ(NthDigit(c.s, c.n), c.expected) << c.s << " " << c.n;
}

// The separators are not checked ("07x04x94" passes). Year 00 counts as a leap year. A short text
// such as "01/01/9" passes, while single-digit month and day fields in "1/1/94" fail.
TEST(TextTest, IsValidDateChecksMonthDayAndTheTwoDigitYear) {
  struct Case {
    std::string s;
    bool valid;
  } cases[] = {
      {"02/29/96", true},  {"02/29/00", true},  {"02/29/97", false}, {"02/28/97", true},
      {"02/30/96", false}, {"13/01/94", false}, {"00/10/94", false}, {"01/00/94", false},
      {"01/32/94", false}, {"12/31/77", true},  {"12/31/78", true},  {"04/31/94", false},
      {"04/30/94", true},  {"11/31/94", false}, {"07/31/94", true},  {"07-04-94", true},
      {"07x04x94", true},  {"01/01/9", true},   {"", false},         {"1/1/94", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidDate(c.s), c.valid) << c.s;
}

}  // namespace
}  // namespace tui
