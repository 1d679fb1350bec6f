/*
 * Tests the listing of an area's folder. It covers which directory entries are listed by DOS
 * attribute and how one row lays out a name and a size. Through the scripted key queue and the
 * in-memory screen, it also checks the framed window's size, its sorting, wrapping, scrolling and
 * caption, and the message shown when there is nothing to list.
 */
#include "filelist/disk_listing.h"

#include <gtest/gtest.h>

#include "dos/dos.h"
#include "support/testing.h"
#include "tui/screen.h"

namespace filelist {
namespace {

namespace key = tui::key;

// x and y are 1-based screen columns and rows, as CellAt takes them.
std::string Text(int x, int y, int length) {
  return tui::RowText(y).substr(x - 1, length);
}

TEST(DiskListing, WhatIsShown) {
  const struct {
    uint8_t attr;
    bool shown;
  } cases[] = {
      {dos::kArchive, true},
      {0, true},
      {dos::kReadOnly | dos::kArchive, true},
      {dos::kHidden, true},
      {dos::kHidden | dos::kSystem, true},
      {dos::kDirectory | dos::kArchive, true},
      {dos::kSystem, false},
      {dos::kVolumeLabel, false},
      {dos::kDirectory, false},
  };
  // System alone, a volume label and a bare directory are left out, but the same bits joined with
  // others stay listed: hidden plus system is shown, and so is a directory with the archive bit.
  for (const auto& c : cases) EXPECT_EQ(DiskListingShows(c.attr), c.shown) << int(c.attr);
}

// A row is a 13-column name field and a 12-column size with comma groups. A size too wide when
// grouped is shown in units of 1024: 999,999,999,999 takes 15 characters, so it becomes
// 999999999999 / 1024 = 976,562,499 (truncated) plus K, exactly 12 columns.
TEST(DiskListing, RowsGroupThousandsInTwelveColumns) {
  EXPECT_EQ(DiskListingRow("BIG.ZIP", 1234567), "BIG.ZIP         1,234,567");
  EXPECT_EQ(DiskListingRow("E", 0), "E                       0");
  EXPECT_EQ(DiskListingRow("X.ISO", 999999999999), "X.ISO        976,562,499K");
  EXPECT_EQ(DiskListingRow("X.ISO", 99999999), "X.ISO          99,999,999");
}

class DiskListingTest : public testing_support::DosTest {};

// The three files fill rows 3 to 5 in name order and upper-cased; the subdirectory gives no row.
TEST_F(DiskListingTest, ThreeFilesSortedInASmallWindowThatWraps) {
  WriteHostFile("AREA/ZED.TXT", "zz");
  WriteHostFile("AREA/BIG.ZIP", std::string(1234567, 'b'));
  WriteHostFile("AREA/alpha.c", "a");
  std::filesystem::create_directories(Host("AREA/SUBDIR"));
  // Down three times from entry 1 visits 2, 3 and then 1 again, and Esc closes the window.
  tui::ScriptKeys({key::Down, key::Down, key::Down, key::Esc});
  ShowDiskListing("C:\\AREA\\");
  EXPECT_EQ(tui::CellAt(51, 2).ch, 0xDA);
  EXPECT_EQ(tui::CellAt(79, 6).ch, 0xD9);
  EXPECT_EQ(Text(52, 3, 27), " ALPHA.C                 1 ");
  EXPECT_EQ(Text(52, 4, 27), " BIG.ZIP         1,234,567 ");
  EXPECT_EQ(Text(52, 5, 27), " ZED.TXT                 2 ");
  // Down from the third row wrapped to the first.
  EXPECT_EQ(tui::CellAt(52, 3).attr, tui::Attr(15, 4));
  EXPECT_EQ(tui::CellAt(52, 5).attr, tui::Attr(14, 1));
  EXPECT_NE(tui::RowText(6).find(" 1 of 3 "), std::string::npos);
  EXPECT_NE(tui::RowText(2).find(" C:\\AREA\\ "), std::string::npos);
  EXPECT_EQ(tui::CellAt(79, 2).ch, 0xBF);  // the caption leaves the corner alone
}

TEST_F(DiskListingTest, FirstCaptionShowsOneOfThree) {
  WriteHostFile("AREA/A", "");
  WriteHostFile("AREA/B", "");
  WriteHostFile("AREA/C", "");
  tui::ScriptKeys({key::Enter});
  ShowDiskListing("C:\\AREA\\");
  EXPECT_NE(tui::RowText(6).find(" 1 of 3 "), std::string::npos);
  EXPECT_EQ(tui::RowText(2).find("."), std::string::npos);  // no "." or ".." rows
}

TEST_F(DiskListingTest, LongListScrollsWithMarksAndSaysWhatItPassedOver) {
  for (int i = 0; i < 25; ++i) WriteHostFile("AREA/F" + std::to_string(100 + i) + ".ZIP", "x");
  WriteHostFile("AREA/Long-Name.txt", "x");
  tui::ScriptKeys({key::PgDn, key::Esc});
  ShowDiskListing("C:\\AREA\\");
  // PgDn from entry 1 moves a window's height of 20 rows and lands on entry 21. The long name is
  // counted apart rather than listed, so 25 of the 26 files make the total.
  EXPECT_EQ(tui::CellAt(79, 23).ch, 0xD9);  // 20 rows: rows 2 to 23
  EXPECT_EQ(tui::CellAt(79, 3).ch, 0x18);
  EXPECT_EQ(tui::CellAt(79, 22).ch, 0xB3);
  EXPECT_NE(tui::RowText(23).find(" 21 of 25 "), std::string::npos);
  EXPECT_NE(tui::RowText(24).find("1 non-8.3 names not listed"), std::string::npos);
}

TEST_F(DiskListingTest, NothingToListShowsAMessageAndReturns) {
  std::filesystem::create_directories(Host("EMPTY/SUB"));
  WriteHostFile("EMPTY/Long-Name.txt", "x");
  tui::ScriptKeys({key::Space});
  ShowDiskListing("C:\\EMPTY\\");
  EXPECT_NE(tui::RowText(11).find("Nothing to do in C:\\EMPTY\\"), std::string::npos);
  // The folder holds only a subdirectory and a long name, so nothing is listed. One Space
  // dismisses the message, as the empty queue shows, and a folder that does not exist gives the
  // same message.
  EXPECT_NE(tui::RowText(12).find("1 non-8.3 names passed over"), std::string::npos);
  EXPECT_EQ(tui::ScriptLeft(), 0u);
  tui::ScriptKeys({key::Space});
  ShowDiskListing("C:\\MISSING\\");
  EXPECT_NE(tui::RowText(11).find("Nothing to do in C:\\MISSING\\"), std::string::npos);
}

}  // namespace
}  // namespace filelist
