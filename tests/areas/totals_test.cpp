/*
 * Exercises the file-area totals screen by writing FBOARDS.DAT and per-area .DIR lists into the
 * host folders, scripting keys, calling ShowAreaTotals and then reading screen cells back by text
 * and colour. The key script must be set before each call. When a run waits for a key and the
 * script is empty, tui::ScriptExhausted is thrown, and several tests use that to stop at a wait
 * and inspect the screen as it stands. Columns and rows in the checks are 1-based.
 */
#include "areas/totals.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "bbs/state.h"
#include "filelist/load_fixture.h"
#include "support/bbs_fixture.h"
#include "tui/screen.h"
#include "tui/text.h"

namespace areas {
namespace {

namespace key = tui::key;
using testing_support::DirBytes;
using testing_support::NumberedEntries;

// x and y are 1-based, so x - 1 turns the column into a string index; Text(72, 4, 5) reads columns
// 72 to 76 of row 4.
std::string Text(int x, int y, int length) {
  return tui::RowText(y).substr(x - 1, length);
}

// Returns a copy of every cell, so a snapshot taken before a second run can be compared with the
// screen after it.
std::array<tui::Cell, tui::kColumns * tui::kRows> Grid() {
  return tui::Cells();
}

class TotalsTest : public bbs::BbsTest {
 protected:
  // FBOARDS.DAT is read from the PLX host folder, an '@' list from DATA, and the BBS and sysop
  // names feed the bottom line.
  void SetUp() override {
    BbsTest::SetUp();
    bbs::ChangeRunFacts([&](bbs::RunFacts& f) { f.FboardsDirectory = "C:\\PLX\\"; });
    bbs::ChangeRunFacts([&](bbs::RunFacts& f) { f.PrimaryDataDir = "C:\\DATA\\"; });
    bbs::ChangeRunFacts([&](bbs::RunFacts& f) { f.BbsName = "The Cellar BBS"; });
    bbs::ChangeRunFacts([&](bbs::RunFacts& f) { f.SysopName = "Jo Sysop"; });
  }
  // Areas "Area 0", "Area 1", ... whose .DIR files list counts[i] entries (-1: no .DIR
  // file); an empty name in `names` makes a free slot there.
  void WriteAreas(const std::vector<int>& counts, const std::vector<int>& free_slots_before = {}) {
    // A free slot is written before area i when i appears in free_slots_before, so WriteAreas({1,
    // 2, 3}, {1}) gives Area 0, a blank record, Area 1, Area 2.
    std::string fboards;
    for (size_t i = 0; i < counts.size(); ++i) {
      for (int slot : free_slots_before) {
        if (slot == static_cast<int>(i)) fboards += Area("", "", "");
      }
      const std::string n = std::to_string(i);
      fboards += Area("Area " + n, "A" + n, "C:\\FILES\\A" + n + "\\");
      // A count of -1 writes no list, so that area's .DIR cannot be read.
      if (counts[i] >= 0) {
        WriteHostFile("FILES/A" + n + "/A" + n + ".DIR", DirBytes(NumberedEntries(counts[i])));
      }
    }
    WriteHostFile("PLX/FBOARDS.DAT", fboards);
  }
};

// The average row shows 2 for 25 files over 10 areas, so the fraction of 2.5 is dropped.
TEST_F(TotalsTest, CountsEveryAreaWithTotalAndAverage) {
  // 25 files over 10 areas; the first list holds only its header.
  WriteAreas({0, 25, 0, 0, 0, 0, 0, 0, 0, 0});
  tui::ScriptKeys({key::Esc});
  ShowAreaTotals();
  // The row number is 1-based (Area 0 is number 1), the name is padded to 35 columns and the count
  // takes five; only the highlighted first row uses 14 on 4.
  EXPECT_EQ(Text(3, 3, 47), "    1 " + tui::LeftJustify("Area 0", 35, ' ') + "    0 ");
  EXPECT_EQ(Text(3, 4, 47), "    2 " + tui::LeftJustify("Area 1", 35, ' ') + "   25 ");
  EXPECT_EQ(tui::CellAt(3, 3).attr, tui::Attr(14, 4));
  EXPECT_EQ(tui::CellAt(3, 4).attr, tui::Attr(11, 1));
  EXPECT_EQ(Text(72, 4, 5), "   25");
  EXPECT_EQ(Text(72, 5, 5), "    2");
  EXPECT_EQ(tui::CellAt(72, 4).attr, tui::Attr(15, 4));
  EXPECT_EQ(Text(54, 4, 12), " Total Files");
  EXPECT_EQ(tui::CellAt(52, 3).ch, 0xC9);  // double-line box
  EXPECT_EQ(tui::CellAt(52, 3).attr, tui::Attr(12, 4));
  // The frame, its header and the bottom edge naming the highlighted area.
  EXPECT_EQ(Text(3, 2, 6), "\xB4 # \xB3 ");
  EXPECT_EQ(Text(44, 2, 7), "Files\xC3\xBF");
  EXPECT_EQ(tui::CellAt(44, 2).attr, tui::Attr(15, 3));
  EXPECT_EQ(tui::CellAt(50, 24).ch, 0xD9);
  EXPECT_EQ(Text(22, 24, 8), " Area 0 ");
  EXPECT_EQ(tui::CellAt(22, 24).attr, tui::Attr(14, 3));
  // The top bar and the bottom line (the BBS name in full here).
  EXPECT_EQ(Text(2, 1, 33), "MORVEL - P.L.X. File Area Manager");
  EXPECT_EQ(Text(61, 1, 19), "Press <CR> for Info");
  EXPECT_EQ(Text(3, 25, 24), "BBS Name: The Cellar BBS");
  EXPECT_EQ(Text(50, 25, 16), " Sysop: Jo Sysop");
  EXPECT_EQ(tui::CellAt(13, 25).attr, tui::Attr(15, 4));
  EXPECT_EQ(tui::CellAt(80, 25).attr, tui::Attr(12, 4));
}

// The total of 3 counts only the readable list, but the average of 1 (3 / 2) shows the failed area
// still counted among the areas.
TEST_F(TotalsTest, UnreadableListCountsNothingAndSaysSo) {
  WriteAreas({3, -1});
  tui::ScriptKeys({key::Esc});
  ShowAreaTotals();
  EXPECT_EQ(Text(44, 4, 6), "error ");
  EXPECT_EQ(Text(72, 4, 5), "    3");
  EXPECT_EQ(Text(72, 5, 5), "    1");
}

// With only free slots the total and the average are both 0. ScriptLeft of 0 shows that Enter and
// Esc were both consumed.
TEST_F(TotalsTest, NoUsedRecordShowsAnAverageOfNought) {
  WriteHostFile("PLX/FBOARDS.DAT", Area("", "", "") + Area("", "", ""));
  tui::ScriptKeys({key::Enter, key::Esc});
  ShowAreaTotals();
  EXPECT_EQ(Text(72, 4, 5), "    0");
  EXPECT_EQ(Text(72, 5, 5), "    0");
  EXPECT_EQ(tui::ScriptLeft(), 0u);
}

TEST_F(TotalsTest, WideCountsAreShownInUnits) {
  // A list far beyond five digits: the length is what counts, so a sparse file will do.
  WriteAreas({0});
  // resize_file gives a sparse file of that length without writing any entries, and the count is
  // shown with a K suffix.
  std::filesystem::resize_file(Host("FILES/A0/A0.DIR"), 147 * 123457);
  tui::ScriptKeys({key::Esc});
  ShowAreaTotals();
  EXPECT_EQ(Text(44, 3, 6), " 120K ");
  EXPECT_EQ(Text(72, 4, 5), " 120K");
}

// End jumps to area 30, which lands on row 23, the last list row. The up arrow at column 50 marks
// rows above the page.
TEST_F(TotalsTest, LongListScrollsWithItsMarksInColumnFifty) {
  WriteAreas(std::vector<int>(30, 1));
  tui::ScriptKeys({key::End, key::Esc});
  ShowAreaTotals();
  EXPECT_EQ(Text(3, 23, 13), "   30 Area 29");
  EXPECT_EQ(tui::CellAt(50, 3).ch, 0x18);
  EXPECT_EQ(tui::CellAt(50, 3).attr, tui::Attr(15, 1));
  EXPECT_EQ(tui::CellAt(50, 12).ch, 0xB3);
  EXPECT_EQ(tui::CellAt(50, 23).ch, 0xB3);  // nothing below the page
  EXPECT_EQ(Text(72, 4, 5), "   30");
}

// Down and Enter open the second row's detail. The throw comes from the detail box's key wait,
// which has no key left.
TEST_F(TotalsTest, RowAfterAFreeSlotShowsItsOwnArea) {
  WriteAreas({1, 2, 3}, {1});
  tui::ScriptKeys({key::Down, key::Enter});
  EXPECT_THROW(ShowAreaTotals(), tui::ScriptExhausted);
  EXPECT_EQ(Text(63, 12, 6), "Area 1");
  EXPECT_EQ(Text(54, 20, 24), "Files this area:" + std::string(7, ' ') + "2");
}

// The name is split into two literals so that the escape stays \x03 followed by '1'; that colour
// code is stripped from the detail. The '@' mark takes the list from DATA, and AreaFlags 1 is
// shown as a CD ROM drive.
TEST_F(TotalsTest, DetailOfAMarkedCdRomArea) {
  bbs::AreaRecord area = BlankArea();
  area.AreaName =
      "Shareware \x03"
      "1CD Volume One Of Many";
  area.DirFileName = "@CDVOL1";
  area.DownloadPath = "D:\\CD\\";
  area.UploadPath = "C:\\UPLOADS\\CDROM\\STAGING\\";  // 25 characters
  area.AreaFlags = 1;
  const auto raw = bbs::EncodeAreaRecord(area);
  WriteHostFile("PLX/FBOARDS.DAT", std::string(raw.begin(), raw.end()));
  WriteHostFile("DATA/CDVOL1.DIR", DirBytes(NumberedEntries(7)));
  tui::ScriptKeys({key::Enter});
  EXPECT_THROW(ShowAreaTotals(), tui::ScriptExhausted);
  EXPECT_EQ(Text(64, 11, 4), "Area");
  EXPECT_EQ(tui::CellAt(64, 11).attr, tui::Attr(11, 4));
  EXPECT_EQ(Text(53, 12, 25), " Shareware CD Volume One ");
  EXPECT_EQ(tui::CellAt(54, 12).attr, tui::Attr(15, 1));
  EXPECT_EQ(Text(54, 14, 24), ".DIR File:    CDVOL1.DIR");
  EXPECT_EQ(tui::CellAt(66, 14).attr, tui::Attr(14, 4));
  EXPECT_EQ(Text(54, 17, 24), "UL: C:\\UPLOADS\\CDROM\\STA");
  EXPECT_EQ(Text(54, 18, 24), "DL: " + std::string(14, ' ') + "D:\\CD\\");
  EXPECT_EQ(Text(54, 20, 24), "Files this area:" + std::string(7, ' ') + "7");
  EXPECT_EQ(Text(54, 21, 24), "Drive Type: CD ROM Drive");
  EXPECT_EQ(Text(58, 23, 15), " Press Any Key ");
  EXPECT_EQ(tui::CellAt(52, 10).ch, 0xC9);
}

// The first run takes a snapshot with no detail box open. The second opens the box, closes it with
// 'x' and leaves with Esc; the screen must match the snapshot.
TEST_F(TotalsTest, DetailBoxLeavesThePatternAndTheListAsTheyWere) {
  WriteAreas({4, 5});
  tui::ScriptKeys({key::Esc});
  ShowAreaTotals();
  const auto untouched = Grid();
  tui::ScriptKeys({key::Enter, 'x', key::Esc});
  ShowAreaTotals();
  EXPECT_EQ(Grid(), untouched);
  // And those cells are the title screen's pattern.
  const auto after = Grid();
  tui::ShowTitleScreen();
  for (int y = 10; y <= 23; ++y) {
    // The grid is row-major with 80 columns, so cell (x, y) sits at (y - 1) * 80 + x - 1.
    for (int x = 52; x <= 79; ++x) EXPECT_EQ(after[(y - 1) * 80 + x - 1], tui::CellAt(x, y));
  }
}

// No FBOARDS.DAT is written, so reading it fails with IOResult 3 and the message stands on row 12
// at the key wait.
TEST_F(TotalsTest, UnreadableFboardsIsReportedBeforeTheEnd) {
  EXPECT_THROW(ShowAreaTotals(), tui::ScriptExhausted);  // the key wait before the end
  EXPECT_NE(tui::RowText(12).find("Error reading FBOARDS.DAT! IOResult 3"), std::string::npos);
}

}  // namespace
}  // namespace areas
