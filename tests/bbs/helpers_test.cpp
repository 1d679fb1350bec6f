// Path, name, number and date helpers.
#include "bbs/helpers.h"

#include <gtest/gtest.h>

#include "dos/dos.h"
#include "support/testing.h"

namespace bbs {
namespace {

// Each case pairs a call's result with the text it should give, so a failing case prints both
// strings.
TEST(Helpers, TextCases) {
  struct Case {
    std::string got, want;
  };
  // PathPart keeps only the backslash and the drive colon as separators, so "DOCS/MAN" keeps its
  // slash. A dot inside a folder name is no extension. Part 2 is cut to eight characters and part
  // 3 to the dot plus three. Part 1 is cut to 67 characters, which here drops the trailing
  // backslash: 3 for "C:\" plus 64 letters.
  const Case cases[] = {
      {AddBackslash("C:\\PLX"), "C:\\PLX\\"},
      {AddBackslash("C:\\PLX\\"), "C:\\PLX\\"},
      {AddBackslash(""), "\\"},
      {RemoveSpaces(" FILES   .BBS "), "FILES.BBS"},
      {RemoveSpaces("README  .   "), "README."},
      {PathPart(1, "C:\\BBS\\TOOLS.ZIP"), "C:\\BBS\\"},
      {PathPart(2, "C:\\BBS\\TOOLS.ZIP"), "TOOLS"},
      {PathPart(3, "C:\\BBS\\TOOLS.ZIP"), ".ZIP"},
      {PathPart(1, "A:README"), "A:"},
      {PathPart(1, "README"), ""},
      {PathPart(2, "LONGERNAMEX.TEXT"), "LONGERNA"},
      {PathPart(3, "LONGERNAMEX.TEXT"), ".TEX"},
      {PathPart(3, "C:\\BBS.OLD\\README"), ""},
      {PathPart(2, "DOCS/MANUAL.TXT"), "DOCS/MAN"},
      {PathPart(1, "C:\\" + std::string(70, 'A') + "\\X"), "C:\\" + std::string(64, 'A')},
      {StripColourCodes("^1General ^3Uploads"), "General Uploads"},
      {StripColourCodes("\x03"
                        "2Utilities"),
       "Utilities"},
      {StripColourCodes("^1^2^3"), ""},
      {StripColourCodes("Trailing^"), "Trailing"},
      {StripColourCodes("A^^B"), "AB"},
      {GroupThousands(0), "0"},
      {GroupThousands(999), "999"},
      {GroupThousands(1000), "1,000"},
      {GroupThousands(-1), "-1"},
      {GroupThousands(1234567), "1,234,567"},
      {GroupThousands(5'000'000'000'000LL), "5,000,000,000,000"},
      {PadFileName("FILES.BBS"), "FILES   .BBS"},
      {PadFileName("README"), "README  .   "},
      {PadFileName("A.B"), "A       .B  "},
      {PadFileName(""), "        .   "},
      {PadFileName("FILES   .BBS"), "FILES   .BBS"},
      {PadFileName("AB CD.TXT"), "ABCD    .TXT"},
      {PadFileName("TWELVECHARS.X"), "TWELVECHARS."},
      {PadFileName("12345678.ZIP"), "12345678.ZIP"},
  };
  // PadFileName drops spaces, then pads to eight name characters, a dot and three extension
  // characters. An already padded name comes back unchanged. A name longer than eight is not cut
  // to eight; the whole result is cut at twelve characters.
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

// Day 0 is 1 January 1985. For 3/1/88, the years 1985–87 give 3×365 = 1095, and January plus leap
// February of 1988 add 31+29, giving 1155. The two-digit year 00 reads as 2000: 15×365 plus the
// leap days of 88, 92 and 96 gives 5478.
TEST(Helpers, DayNumberCases) {
  struct Case {
    int month, day, year;
    uint16_t want;
  };
  // A date before day 0 (6/15/84) and the 0/0 date both give 0. 2200 is held at 65535, the top of
  // the uint16_t result. Four-digit years agree with two-digit ones.
  const Case cases[] = {
      {1, 1, 85, 0},      {12, 31, 85, 364}, {3, 1, 88, 1155},    {7, 4, 94, 3471},
      {1, 1, 0, 5478},    {12, 13, 26, 15321}, {6, 15, 84, 0},    {1, 1, 1985, 0},     {12, 31, 1999, 5477},
      {3, 1, 2000, 5538}, {2, 29, 96, 4076}, {1, 1, 2200, 65535}, {0, 0, 85, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DayNumber(c.month, c.day, c.year), c.want)
        << c.month << "/" << c.day << "/" << c.year;
  }
  // DayNumberOfDate takes MM/DD/YY text and gives what DayNumber gives for its parts. Unparsable
  // or empty text gives 0.
  EXPECT_EQ(DayNumberOfDate("07/04/94"), 3471);
  EXPECT_EQ(DayNumberOfDate("01/01/00"), 5478);
  EXPECT_EQ(DayNumberOfDate("12/13/26"), 15321);
  EXPECT_EQ(DayNumberOfDate("xx/yy/zz"), 0);
  EXPECT_EQ(DayNumberOfDate(""), 0);
}

// The whole string must be digits. A leading zero is accepted, while "9a" and "" both give 0.
TEST(Helpers, ParseNumberCases) {
  EXPECT_EQ(ParseNumber("07"), 7);
  EXPECT_EQ(ParseNumber("94"), 94);
  EXPECT_EQ(ParseNumber(""), 0);
  EXPECT_EQ(ParseNumber("9a"), 0);
}

class HelpersOnDisk : public testing_support::DosTest {};

// The DosTest fixture starts the system date at 4 July 1994. After SetToday the string follows the
// new date, still as MM/DD/YY.
TEST_F(HelpersOnDisk, TodayStringIsTheSystemDate) {
  EXPECT_EQ(TodayString(), "07/04/94");
  dos::SetToday(dos::Date{2003, 1, 9, 4});
  EXPECT_EQ(TodayString(), "01/09/03");
}

// The result is upper-cased and ends in a backslash whether or not the input had one. The host
// folder may be made in either spelling.
TEST_F(HelpersOnDisk, EnsureDirectoryNormalisesAndCreates) {
  std::filesystem::create_directories(Host("PLX"));
  ASSERT_EQ(dos::ChangeDirectory("C:\\PLX"), 0);
  EXPECT_EQ(EnsureDirectory("c:\\plx\\files\\"), "C:\\PLX\\FILES\\");
  EXPECT_TRUE(std::filesystem::is_directory(Host("PLX/FILES")) ||
              std::filesystem::is_directory(Host("PLX/files")));
  EXPECT_EQ(EnsureDirectory("C:\\PLX\\FILES"), "C:\\PLX\\FILES\\");
  EXPECT_EQ(EnsureDirectory("C:\\"), "C:\\");
  // An empty path comes back as a lone backslash, as AddBackslash("") does.
  EXPECT_EQ(EnsureDirectory(""), "\\");
  // A missing parent: nothing is made, nothing is said, the path still comes back.
  EXPECT_EQ(EnsureDirectory("C:\\NONE\\DEEPER"), "C:\\NONE\\DEEPER\\");
  EXPECT_FALSE(std::filesystem::exists(Host("NONE")));
  // None of the calls above may move the current directory away from C:\PLX.
  EXPECT_EQ(dos::CurrentDirectory(), "C:\\PLX");
}

// Making a folder on D: must neither switch the current drive to D: nor move D:'s own current
// directory off WORK.
TEST_F(HelpersOnDisk, EnsureDirectoryOnAnotherDriveLeavesBothCurrentDirectories) {
  std::filesystem::create_directories(Host("d/WORK"));
  std::string error;
  ASSERT_TRUE(dos::MapDrive('D', Host("d").string(), &error)) << error;
  ASSERT_EQ(dos::ChangeDirectory("D:\\WORK"), 0);
  ASSERT_EQ(dos::ChangeDirectory("C:\\"), 0);
  EXPECT_EQ(EnsureDirectory("d:\\new"), "D:\\NEW\\");
  EXPECT_EQ(dos::CurrentDrive(), 'C');
  EXPECT_EQ(dos::CurrentDirectory('D'), "D:\\WORK");
  EXPECT_TRUE(std::filesystem::exists(Host("d/NEW")) || std::filesystem::exists(Host("d/new")));
}

}  // namespace
}  // namespace bbs
