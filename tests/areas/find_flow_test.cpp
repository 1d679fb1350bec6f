// Finding across areas from the screens: type-ahead in the area list and the file list,
// Alt-F with a wildcard and with words, F5's duplicates, and Enter on a hit opening the
// right list at the right entry, Esc coming back to the hits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "areas/area_list.h"
#include "bbs/helpers.h"
#include "bbs/state.h"
#include "filelist/load_fixture.h"
#include "support/testing.h"
#include "tui/keys.h"
#include "tui/screen.h"

namespace areas {
namespace {

namespace key = tui::key;
using testing_support::DirBytes;
using testing_support::MakeEntry;

// What the screen showed each time a key was read, before the key acted.
struct Screens {
  std::vector<std::vector<std::string>> shown;
  Screens() {
    tui::KeyFilterHook = [this](tui::KeyCode&) {
      std::vector<std::string> rows;
      for (int y = 1; y <= tui::kRows; ++y) rows.push_back(tui::RowText(y));
      shown.push_back(rows);
    };
  }
  ~Screens() { tui::KeyFilterHook = nullptr; }
  // Row y as it stood when key k (from 0) was read.
  const std::string& Row(size_t k, int y) const { return shown.at(k).at(y - 1); }
  // Whether any row showed the text then.
  bool Shows(size_t k, const std::string& text) const {
    for (const std::string& row : shown.at(k)) {
      if (row.find(text) != std::string::npos) return true;
    }
    return false;
  }
};

void Type(const std::string& text) {
  for (char c : text) tui::ScriptKeys({static_cast<tui::KeyCode>(c)});
}

class FindFlowTest : public testing_support::DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    bbs::ResetRunState();
    bbs::ChangeRunFacts([](bbs::RunFacts& f) { f.FboardsDirectory = "C:\\PLX\\"; });
    WriteHostFile("PLX/FBOARDS.DAT",
                  testing_support::FboardsBytes({{"Utilities", "UTILS", "C:\\FILES\\UTILS\\"},
                                                 {"Games", "GAMES", "C:\\FILES\\GAMES\\"},
                                                 {"Text", "TEXT", "C:\\FILES\\TEXT\\"}}));
    std::vector<bbs::FileEntry> utils;
    for (int i = 0; i < 40; ++i) {
      utils.push_back(MakeEntry(bbs::PadFileName("U" + std::to_string(100 + i) + ".ARJ"), "."));
    }
    utils.push_back(MakeEntry(bbs::PadFileName("TOOLS.ZIP"), "Disk tools"));
    WriteHostFile("FILES/UTILS/UTILS.DIR", DirBytes(utils));
    WriteHostFile("FILES/GAMES/GAMES.DIR",
                  DirBytes({MakeEntry(bbs::PadFileName("CHESS.ARJ"), "Chess game"),
                            MakeEntry(bbs::PadFileName("DOOM.ZIP"), "Space shooter game"),
                            MakeEntry(bbs::PadFileName("TOOLS.ZIP"), "Game tools")}));
    WriteHostFile("FILES/TEXT/TEXT.DIR", DirBytes({}));
    WriteHostFile("FILES/UTILS/TOOLS.ZIP", std::string(300, 'T'));
    WriteHostFile("FILES/GAMES/DOOM.ZIP", std::string(300, 'T'));
  }
};

TEST_F(FindFlowTest, TypingANameInTheAreaListAndTheFileList) {
  Screens screens;
  Type("ga");
  tui::ScriptKeys({key::Enter});
  Type("do");
  tui::ScriptKeys({key::Space, key::Esc, key::Esc});
  AreaListScreen();
  // The area list's status names the highlighted area; the file list's row 25 its index.
  EXPECT_TRUE(screens.Shows(2, " Area #1 : Games "));
  EXPECT_NE(screens.Row(5, 25).find("Selected: 2 "), std::string::npos);
  // Space still marks the entry it is on.
  EXPECT_NE(screens.Row(6, 25).find("Tagged: 1 "), std::string::npos);
}

TEST_F(FindFlowTest, AltFShowsTheHitsOfEveryAreaAndEnterOpensTheEntry) {
  Screens screens;
  tui::ScriptKeys({key::AltF});
  Type("*.zip");
  tui::ScriptKeys({key::Enter});
  // Hits: Utilities' TOOLS.ZIP, then Games' DOOM.ZIP and TOOLS.ZIP.
  tui::ScriptKeys({key::Down, key::Down, key::Enter, key::Esc, key::Up, key::Enter, key::Esc,
                   key::Esc, key::Esc});
  AreaListScreen();
  const size_t hits = 1 + 5 + 1;  // Alt-F, the pattern, Enter: the hits are up
  EXPECT_NE(screens.Row(hits, 3).find("   0 Utilities          TOOLS.ZIP         300"),
            std::string::npos)
      << screens.Row(hits, 3);
  EXPECT_NE(screens.Row(hits, 4).find("   1 Games              DOOM.ZIP"), std::string::npos);
  EXPECT_NE(screens.Row(hits, 5).find("   1 Games              TOOLS.ZIP     Offline"),
            std::string::npos);
  EXPECT_TRUE(screens.Shows(hits, " 3 found in 3 areas "));
  // Enter on the third hit: Games' list at its third entry.
  const size_t games = hits + 3;
  EXPECT_TRUE(screens.Shows(games, "Area #1 : C:\\FILES\\GAMES\\ : Games"));
  EXPECT_NE(screens.Row(games, 25).find("Selected: 3 "), std::string::npos);
  // Esc comes back to the hits, where the highlight was; Up and Enter: DOOM.ZIP.
  EXPECT_TRUE(screens.Shows(games + 1, " 3 found in 3 areas "));
  const size_t doom = games + 3;
  EXPECT_NE(screens.Row(doom, 25).find("Selected: 2 "), std::string::npos);
}

TEST_F(FindFlowTest, FindByWordsFromTheFileListAndOpeningALaterPage) {
  Screens screens;
  tui::ScriptKeys({key::Enter, key::AltF});
  Type("\"tools");
  tui::ScriptKeys({key::Enter, key::Enter, key::Esc, key::Esc, key::Esc, key::Esc});
  AreaListScreen();
  const size_t hits = 2 + 6 + 1;
  EXPECT_NE(screens.Row(hits, 3).find("TOOLS.ZIP"), std::string::npos);
  EXPECT_NE(screens.Row(hits, 4).find("Game tools"), std::string::npos);
  EXPECT_TRUE(screens.Shows(hits, " 2 found in 3 areas "));
  // The 41st entry of Utilities, highlighted on the page that shows it.
  EXPECT_NE(screens.Row(hits + 1, 25).find("Selected: 41 "), std::string::npos);
  bool shown = false;
  for (int y = 3; y <= 23; ++y)
    shown |= screens.Row(hits + 1, y).find("TOOLS   .ZIP") != std::string::npos;
  EXPECT_TRUE(shown);
}

TEST_F(FindFlowTest, EscInTheQuestionAndNothingFound) {
  Screens screens;
  tui::ScriptKeys({key::AltF, 'x', key::Esc});
  tui::ScriptKeys({key::AltF});
  Type("nothing");
  tui::ScriptKeys({key::Enter, key::Esc, key::Esc});
  AreaListScreen();
  EXPECT_NE(screens.Row(12, 12).find("Nothing found"), std::string::npos);
  EXPECT_TRUE(screens.Shows(12, " 0 found in 3 areas "));
}

TEST_F(FindFlowTest, DuplicatesByNameAndByBytes) {
  Screens screens;
  // F5, Enter on the first choice (names); Esc; F5, Right, Enter (bytes); Enter on the
  // second entry opens Games at DOOM.ZIP.
  tui::ScriptKeys({key::F5, key::Enter, key::Esc, key::F5, key::Right, key::Enter, key::Down,
                   key::Enter, key::Esc, key::Esc, key::Esc});
  AreaListScreen();
  EXPECT_NE(screens.Row(0, 1).find("F5 Dupe"), std::string::npos);
  EXPECT_NE(screens.Row(2, 3).find("    1    0 Utilities          TOOLS.ZIP"), std::string::npos)
      << screens.Row(2, 3);
  EXPECT_NE(screens.Row(2, 4).find("    1    1 Games              TOOLS.ZIP"), std::string::npos);
  EXPECT_TRUE(screens.Shows(2, " 1 groups, 2 entries "));
  EXPECT_NE(screens.Row(6, 3).find("TOOLS.ZIP         300  record 41"), std::string::npos)
      << screens.Row(6, 3);
  EXPECT_NE(screens.Row(6, 4).find("DOOM.ZIP          300  record 2"), std::string::npos);
  EXPECT_TRUE(screens.Shows(6, "42 entries without their file"));
  EXPECT_NE(screens.Row(8, 25).find("Selected: 2 "), std::string::npos);
}

}  // namespace
}  // namespace areas
