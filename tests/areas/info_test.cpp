/*
 * Tests the area information code: DriveSpaceText fitting a drive's free space and size into two
 * 14-character columns, BbsNameWithoutThe, and the drive and system screens drawn by ShowDriveInfo
 * and ShowSystemInfo. The screens are checked cell by cell against the run facts that InfoTest
 * sets. Each screen is given one scripted key, and an empty script afterwards shows that the
 * screen waited for a key before returning.
 */
#include "areas/info.h"

#include <gtest/gtest.h>

#include "bbs/helpers.h"
#include "bbs/state.h"
#include "dos/dos.h"
#include "support/bbs_fixture.h"
#include "tui/screen.h"
#include "tui/text.h"

namespace areas {
namespace {

// x and y are 1-based screen columns and rows, so the column is shifted down by one for substr.
std::string Text(int x, int y, int length) {
  return tui::RowText(y).substr(x - 1, length);
}

// Each text is the free-space column (14 wide), a space, then the size column (14 wide): 29
// characters in all.
TEST(DriveSpaceTextTest, FitsItsColumns) {
  const struct {
    int64_t free, size;
    const char* text;
  } cases[] = {
      {1000, 5000, "         1,000          5,000"},
      {0, 681574400, "             0    681,574,400"},  // a CD-ROM with a disc
      {-1, -1, ".............. .............."},
      {-1, 0, ".............. .............."},
      // Too wide with its commas (a 3 TB drive): in units, within the columns.
      {1'000'000'000, 3'000'000'000'000, " 1,000,000,000 2,929,687,500K"},
      {999'999'999'999, 999'999'999'999, "  976,562,499K   976,562,499K"},
  };
  // A free space of -1 gives dots in both columns, even when the size is 0. In the 3 TB case,
  // 1,000,000,000 still fits in 14 with its commas, but 3,000,000,000,000 / 1024 = 2,929,687,500,
  // shown with a K. For 999,999,999,999 / 1024 = 976,562,499.99…, the fraction is dropped.
  for (const auto& c : cases) EXPECT_EQ(DriveSpaceText(c.free, c.size), c.text) << c.size;
}

TEST(BbsNameTest, OnlyALeadingTheWordIsDropped) {
  const struct {
    const char* name;
    const char* shown;
  } cases[] = {
      {"The Cellar BBS", "Cellar BBS"},   {"THE CELLAR", "CELLAR"}, {"the cellar", "cellar"},
      {"Thebes BBS", "Thebes BBS"},       {"The", "The"},           {"", ""},
      {"Other The BBS", "Other The BBS"},
  };
  // "The" is dropped only as a whole first word followed by more text, in any case. "Thebes" keeps
  // its letters, a lone "The" stays, and a later "The" is left alone.
  for (const auto& c : cases) EXPECT_EQ(BbsNameWithoutThe(c.name), c.shown) << c.name;
}

class InfoTest : public bbs::BbsTest {
 protected:
  void SetUp() override {
    BbsTest::SetUp();
    // The screens print the sysop and BBS names. The two directories are given in lower case so
    // the screens can be seen to show them in capitals.
    bbs::ChangeRunFacts([&](bbs::RunFacts& f) { f.SysopName = "Jo Sysop"; });
    bbs::ChangeRunFacts([&](bbs::RunFacts& f) { f.BbsName = "The Cellar BBS"; });
    bbs::ChangeRunFacts([&](bbs::RunFacts& f) { f.FboardsDirectory = "c:\\plx\\"; });
    bbs::ChangeRunFacts([&](bbs::RunFacts& f) { f.StartupDirectory = "c:\\morvel\\"; });
  }
};

TEST_F(InfoTest, DriveScreenShowsMappedDrivesAndDotsForTheOthers) {
  // E: lies on C:'s file system; both are shown and counted, as DOS would.
  std::filesystem::create_directories(Host("e"));
  std::string error;
  ASSERT_TRUE(dos::MapDrive('E', Host("e").string(), &error)) << error;
  tui::ScriptKeys({'x'});
  ShowDriveInfo();
  EXPECT_EQ(tui::ScriptLeft(), 0u);

  EXPECT_NE(tui::RowText(25).find("Jo Sysop's \"Cellar BBS\""), std::string::npos);
  EXPECT_EQ(tui::CellAt(1, 25).attr, tui::Attr(15, 1));
  EXPECT_NE(tui::RowText(5).find("The Cellar BBS Drive Information"), std::string::npos);
  EXPECT_EQ(Text(7, 7, 30), "Space Available     Drive Size");
  EXPECT_EQ(Text(47, 7, 30), "Space Available     Drive Size");

  // In units when its commas make it wider than 14 (a drive of a terabyte or more).
  const std::string size = tui::FitNumber(dos::DiskSize('C'), 14, bbs::GroupThousands);
  EXPECT_EQ(Text(5, 8, 2), "C:");
  EXPECT_EQ(tui::CellAt(5, 8).attr, tui::Attr(11, 1));
  EXPECT_EQ(Text(23, 8, 14), size);
  EXPECT_EQ(tui::CellAt(36, 8).attr, tui::Attr(14, 1));
  // D: is not mapped, so both of its columns are dots.
  EXPECT_EQ(Text(45, 8, 32), "D: .............. ..............");
  EXPECT_EQ(Text(5, 9, 2), "E:");
  EXPECT_EQ(Text(23, 9, 14), size);
  // Drives run in pairs across the rows, C: left and D: right on row 8. Z:, the 24th letter from
  // C:, lands in the right column on row 8 + 11 = 19.
  EXPECT_EQ(Text(45, 19, 32), "Z: .............. ..............");
  // Sizes do not change while the screen is read; free space may.
  // The total's blanks cover the label's colon, as the screen always had it.
  EXPECT_EQ(Text(5, 21, 11), "Total Space");
  // C: and E: are both counted, so the total is twice C:'s size, fitted into 21 columns.
  EXPECT_EQ(Text(16, 21, 21), tui::FitNumber(2 * dos::DiskSize('C'), 21, bbs::GroupThousands));
  EXPECT_EQ(tui::CellAt(36, 21).attr, tui::Attr(15, 1));
  EXPECT_EQ(Text(45, 21, 12), "Total Free: ");
  // Free space can change between reads, so only the presence of a digit is checked.
  EXPECT_NE(Text(56, 21, 21).find_first_of("0123456789"), std::string::npos);
  EXPECT_NE(tui::RowText(22).find("Press Any Key"), std::string::npos);
}

TEST_F(InfoTest, SystemScreenShowsMemoryDirectoriesAndFreeSpace) {
  tui::ScriptKeys({'x'});
  ShowSystemInfo();
  EXPECT_EQ(tui::ScriptLeft(), 0u);
  EXPECT_NE(tui::RowText(8).find("MORVEL - P.L.X. BBS v2.6d FILE MANAGER"), std::string::npos);
  EXPECT_EQ(tui::CellAt(2, 7).ch, 0xDA);
  EXPECT_EQ(tui::CellAt(2, 7).attr, tui::Attr(9, 1));
  EXPECT_EQ(Text(1, 2, 5), "<<>> ");  // the pattern around the box
  EXPECT_EQ(Text(8, 10, 28), "Memory available          : ");
  EXPECT_EQ(tui::CellAt(8, 10).attr, tui::Attr(14, 1));
  EXPECT_EQ(tui::CellAt(38, 10).attr, tui::Attr(15, 1));
  // The figure varies from host to host, so only its form is checked: digits, then " bytes".
  const std::string memory = tui::TrimCharacter(Text(38, 10, 40), 'R', ' ');
  ASSERT_GT(memory.size(), 6u);
  EXPECT_EQ(memory.substr(memory.size() - 6), " bytes");
  EXPECT_EQ(memory.find_first_not_of("0123456789"), memory.size() - 6);
  EXPECT_EQ(Text(8, 12, 37), "FBoards.Dat directory     :   C:\\PLX\\");
  EXPECT_EQ(Text(8, 14, 40), "Main BBS directory        :   C:\\MORVEL\\");
  // Free space also varies; only the ending is fixed.
  const std::string free = tui::TrimCharacter(Text(38, 16, 40), 'R', ' ');
  EXPECT_EQ(free.substr(free.size() - 7), " bytes.");
  EXPECT_NE(tui::RowText(18).find("Press any key"), std::string::npos);
}

}  // namespace
}  // namespace areas
