#include "areas/area_list.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "bbs/areas_data.h"
#include "bbs/state.h"
#include "filelist/detail.h"
#include "filelist/load_fixture.h"
#include "fileops/data_screens.h"
#include "fileops/screen_state.h"
#include "support/screens.h"
#include "support/testing.h"
#include "tui/screen.h"

namespace areas {
namespace {

namespace key = tui::key;
using testing_support::AreaSpec;

std::string Text(int x, int y, int length) {
  return tui::RowText(y).substr(x - 1, length);
}

class AreaListTest : public testing_support::DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    bbs::ChangeRunFacts([&](bbs::RunFacts& f) { f.FboardsDirectory = "C:\\PLX\\"; });
  }
  // `count` areas named "Area 0", "Area 1", ..., each with an empty .DIR file.
  void WriteAreas(int count, bool free_slot_first = false) {
    std::vector<AreaSpec> areas;
    if (free_slot_first) areas.push_back({"", "", ""});
    for (int i = 0; i < count; ++i) {
      const std::string n = std::to_string(i);
      areas.push_back({"Area " + n, "A" + n, "C:\\FILES\\A" + n + "\\"});
      WriteHostFile("FILES/A" + n + "/A" + n + ".DIR", testing_support::DirBytes({}));
    }
    WriteHostFile("PLX/FBOARDS.DAT", testing_support::FboardsBytes(areas));
  }
};

TEST_F(AreaListTest, FirstAreaIsNumberZero) {
  WriteAreas(3);
  tui::ScriptKeys({key::Esc});
  AreaListScreen();
  EXPECT_NE(tui::RowText(24).find(" Area #0 : Area 0 "), std::string::npos);
  const size_t at = tui::RowText(24).find(" Area #0");
  EXPECT_EQ(tui::CellAt(static_cast<int>(at) + 1, 24).attr, tui::Attr(14, 3));
  EXPECT_EQ(tui::CellAt(2, 24).ch, 0xC0);
  // Three rows: the box ends on row 6, the highlight is on the first row.
  EXPECT_EQ(tui::CellAt(2, 6).ch, 0xC0);
  EXPECT_EQ(tui::CellAt(79, 2).ch, 0xBF);
  EXPECT_EQ(tui::CellAt(4, 3).attr, tui::Attr(14, 4));
  EXPECT_EQ(tui::CellAt(4, 4).attr, tui::Attr(11, 1));
  EXPECT_EQ(Text(3, 2, 6), "\xB4 # \xB3 ");
  EXPECT_EQ(Text(8, 2, 35), "             Area Name             ");
  EXPECT_EQ(tui::CellAt(8, 2).attr, tui::Attr(15, 3));
  EXPECT_EQ(tui::CellAt(78, 2).ch, 0xC3);
  // The key bar and the blank status row.
  EXPECT_EQ(Text(1, 1, 21), " F1 Sort \xB3 F2 Tots \xB3 ");
  EXPECT_EQ(Text(61, 1, 20), " F9 Chek \xB3 F10 Info ");
  EXPECT_EQ(tui::CellAt(5, 1).attr, tui::Attr(15, 4));
  EXPECT_EQ(tui::CellAt(70, 1).attr, tui::Attr(11, 4));
  EXPECT_EQ(tui::RowText(25), std::string(80, ' '));
  EXPECT_EQ(tui::CellAt(40, 25).attr, tui::Attr(14, 4));
}

TEST_F(AreaListTest, ReturnsToTheSameAreaOnTheSamePlace) {
  WriteAreas(40);
  // Area #25 ends up on the last row of the page; Esc leaves its file list.
  for (int i = 0; i < 25; ++i) tui::ScriptKeys({key::Down});
  tui::ScriptKeys({key::Enter, key::Esc, key::Esc});
  AreaListScreen();
  EXPECT_EQ(fileops::CurrentArea.AreaName, "Area 25");
  EXPECT_EQ(tui::CellAt(4, 23).attr, tui::Attr(14, 4));
  EXPECT_NE(tui::RowText(23).find("Area 25 "), std::string::npos);
  EXPECT_NE(tui::RowText(3).find("Area 5 "), std::string::npos);
  EXPECT_NE(tui::RowText(24).find(" Area #25 : Area 25 "), std::string::npos);
}

TEST_F(AreaListTest, OtherKeysComeBackToTheList) {
  WriteAreas(5);
  // Totals (left with Esc), drive space and system information (a key each), the
  // duplicates' question (left with Esc), then keys that do nothing here.
  tui::ScriptKeys({key::Down, key::F2, key::Esc, key::F3, 'x', key::F10, 'x', key::F5, key::Esc,
                   key::F7, key::F8, 'x', key::Down, key::Esc});
  AreaListScreen();
  EXPECT_EQ(tui::CellAt(4, 5).attr, tui::Attr(14, 4));
  EXPECT_NE(tui::RowText(24).find(" Area #2 : Area 2 "), std::string::npos);
  EXPECT_TRUE(fileops::AreaTable.empty());
}

TEST_F(AreaListTest, RowsAfterAFreeSlotOpenTheirOwnRecord) {
  WriteAreas(3, true);
  tui::ScriptKeys({key::Down, key::Enter, key::Esc, key::Esc});
  AreaListScreen();
  EXPECT_EQ(fileops::CurrentArea.AreaName, "Area 1");
}

TEST_F(AreaListTest, ClickOpensTheClickedArea) {
  WriteAreas(5);
  tui::ScriptClick(20, 6);  // the fourth row
  tui::ScriptKeys({key::Esc, key::Esc});
  AreaListScreen();
  EXPECT_EQ(fileops::CurrentArea.AreaName, "Area 3");
}

TEST_F(AreaListTest, EscAfterTheDetailEditorAnswersNoQuestion) {
  using testing_support::MakeEntry;
  WriteHostFile("FILES/A0/A0.DIR", testing_support::DirBytes({MakeEntry("B       .ZIP", "b"),
                                                              MakeEntry("A       .ZIP", "a")}));
  WriteHostFile("PLX/FBOARDS.DAT",
                testing_support::FboardsBytes(
                    {{"Area 0", "A0", "C:\\FILES\\A0\\"}, {"Area 1", "A1", "C:\\FILES\\A1\\"}}));
  const auto dir = Host("FILES/A0/A0.DIR");
  const auto old_time = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
  // Once the editor has saved, the list's time is set back: a sort would renew it.
  tui::KeyIdleHook = [&] {
    if (tui::ScriptLeft() == 2) std::filesystem::last_write_time(dir, old_time);
  };
  filelist::DetailField = 1;
  // The editor on the first entry (Esc leaves it), then Esc twice on the sort question:
  // Esc is refused there, so the question is still open when the script runs out.
  tui::ScriptKeys({key::Enter, key::Enter, key::Esc, key::F1, key::Esc, key::Esc});
  EXPECT_THROW(AreaListScreen(), tui::ScriptExhausted);
  tui::KeyIdleHook = nullptr;
  EXPECT_EQ(std::filesystem::last_write_time(dir), old_time);
  EXPECT_EQ(ReadHostFile("FILES/A0/A0.DIR").substr(147 + 1, 12), "B       .ZIP");

  // The same after the editor in the area list: F9 Esc Esc makes no .DIR file.
  tui::ScriptKeys({key::Enter, key::Enter, key::Esc, key::Esc, key::F9, key::Esc, key::Esc});
  EXPECT_THROW(AreaListScreen(), tui::ScriptExhausted);
  EXPECT_FALSE(std::filesystem::exists(Host("FILES/A1/A1.DIR")));
}

TEST_F(AreaListTest, NoAreasShowsAnEmptyWindow) {
  WriteHostFile("PLX/FBOARDS.DAT", testing_support::FboardsBytes({{"", "", ""}, {"", "", ""}}));
  tui::ScriptKeys({key::Down, key::End, key::Enter, key::LeftButton, key::Esc});
  AreaListScreen();
  EXPECT_EQ(tui::CellAt(2, 2).ch, 0xDA);
  EXPECT_EQ(tui::CellAt(2, 3).ch, 0xC0);
  EXPECT_EQ(tui::RowText(24).find("Area #"), std::string::npos);
  // A line says why the list is empty, over the loading box that would look hung.
  EXPECT_NE(tui::RowText(13).find("FBOARDS.DAT holds no file area"), std::string::npos);
  EXPECT_EQ(tui::RowText(13).find("Loading"), std::string::npos);
  EXPECT_EQ(tui::ScriptLeft(), 0u);
}

// `?` and Alt-H show the area list's keys; the key that closes the box (here F1, which
// would sort every area) does nothing else and the screen is back as it was.
TEST_F(AreaListTest, HelpShowsTheKeysAndReturns) {
  WriteAreas(3);
  for (const tui::KeyCode help_key : {tui::KeyCode{'?'}, key::AltH}) {
    SCOPED_TRACE(static_cast<int>(help_key));
    std::vector<testing_support::Screen> shown;
    testing_support::RecordScreens(*display_, shown);
    tui::ScriptKeys({key::Down, help_key, key::F1, key::Esc});
    AreaListScreen();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[3], shown[1]);
    EXPECT_FALSE(testing_support::RowHolding(shown[2], " Area List Keys ").empty());
    // Everything the list does, in the order of its key table, and nothing it does not do
    // (F5, F7 and F8 do nothing here).
    const std::vector<std::pair<std::string, std::string>> lines = {
        {"\x18 \x19", "move the highlight a row (the wheel too)"},
        {"PgUp PgDn", "a page up or down"},
        {"Home End", "the first or the last row"},
        {"Enter", "open the area's file list"},
        {"F1", "sort every area's file list"},
        {"F2", "area totals: the files of every area"},
        {"F3", "free space and size of every drive"},
        {"F5", "duplicates: entries of one name, or files of the same bytes"},
        {"Alt-F", "find a file in every area by name or description words"},
        {"F9", "make the .DIR files that areas lack"},
        {"F10", "system information"},
        {"Esc", "leave MORVEL"},
        {"? Alt-H", "this list of keys"},
    };
    EXPECT_EQ(testing_support::HelpBoxLines(shown[2]), lines);
    EXPECT_FALSE(testing_support::RowHolding(shown[2], "\xB4 # \xB3").empty());
  }
}

}  // namespace
}  // namespace areas
