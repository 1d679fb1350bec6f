// F3 to F6 on marked entries, driven by keys through the file list editor: one question for
// all of them (No in focus), one list change, one summary box, and the marks gone after.
#include <gtest/gtest.h>

#include <filesystem>

#include "filelist/editor.h"
#include "fileops/ops_fixture.h"
#include "support/screens.h"

namespace filelist {
namespace {

namespace fs = std::filesystem;
namespace key = tui::key;
using fileops::kUtils;

class MarkedTest : public fileops::OpsTest {
 protected:
  // Eight entries; the files of 1, 2, 4 and 6 are in the folder.
  void WriteEight() {
    WriteHostFile("FILES/UTILS/UTILS.DIR",
                  testing_support::DirBytes(testing_support::NumberedEntries(8)));
    fs::remove(Host("FILES/UTILS/FILE0003.ZIP"));
    for (int n : {1, 2, 4, 6}) WriteHostFile(FileOf(n), "file " + std::to_string(n));
  }
  static std::string FileOf(int n) { return "FILES/UTILS/FILE000" + std::to_string(n) + ".ZIP"; }
  static std::vector<std::string> Numbered(std::initializer_list<int> numbers) {
    std::vector<std::string> names;
    for (int n : numbers) names.push_back("FILE000" + std::to_string(n) + ".ZIP");
    return names;
  }
  // The keys that mark entries 2, 4 and 6 from the top of the list.
  static void MarkTwoFourSix() {
    tui::ScriptKeys({key::Down, key::Space, key::Down, key::Down, key::Space, key::Down, key::Down,
                     key::Space});
  }
  // The screens shown, the first that holds `text`; empty when none did.
  std::string Shown(std::string_view text) const {
    for (const auto& screen : shown_) {
      std::string row = testing_support::RowHolding(screen, text);
      if (!row.empty()) return row;
    }
    return {};
  }
  void Record() { testing_support::RecordScreens(*display_, shown_); }
  std::vector<testing_support::Screen> shown_;
};

std::string Tagged() {
  return tui::RowText(25).substr(30, 10);
}

TEST_F(MarkedTest, RemoveAsksFirstThenTakesTheMarkedEntriesAndTheirFiles) {
  WriteEight();
  const std::string before = ReadHostFile("FILES/UTILS/UTILS.DIR");
  Record();
  // Enter on the question answers No: nothing changes, and the marks stay.
  MarkTwoFourSix();
  tui::ScriptKeys({key::F3, key::Enter, key::Esc});
  EditFileList(kUtils);
  EXPECT_NE(Shown("Remove the 3 marked entries? "), "");
  EXPECT_EQ(ReadHostFile("FILES/UTILS/UTILS.DIR"), before);
  EXPECT_EQ(Tagged(), "Tagged: 3 ");
  for (int row : {4, 6, 8}) EXPECT_EQ(tui::CellAt(2, row).ch, 0xFE) << row;

  // Yes, then Kill_It once for the three files.
  shown_.clear();
  MarkTwoFourSix();
  tui::ScriptKeys({key::F3, key::Left, key::Enter, key::Enter, key::Enter, key::Esc});
  EditFileList(kUtils);
  EXPECT_NE(Shown("3 files exist, Do what? "), "");
  EXPECT_NE(Shown("3 removed, 0 skipped, 0 failed."), "");
  EXPECT_NE(Shown("Files deleted: 3"), "");
  int header = 0;
  EXPECT_EQ(Names("FILES/UTILS/UTILS.DIR", &header), Numbered({1, 3, 5, 7, 8}));
  EXPECT_EQ(header, 5);
  EXPECT_FALSE(fs::exists(Host(FileOf(2))));
  EXPECT_FALSE(fs::exists(Host(FileOf(4))));
  EXPECT_FALSE(fs::exists(Host(FileOf(6))));
  EXPECT_EQ(ReadHostFile(FileOf(1)), "file 1");
  EXPECT_EQ(Tagged(), "Tagged: 0 ");
  EXPECT_EQ(tui::ScriptLeft(), 0u);
}

// Offline and online of several: one question about the files for all (Leave_It_Alone
// keeps them), then back online with the sizes; an entry without a file is named.
TEST_F(MarkedTest, OfflineThenOnlineOfTheMarkedEntries) {
  WriteEight();
  WriteHostFile(FileOf(2), std::string(1000, 'x'));
  Record();
  // The highlight ends on entry 7, which is not marked and is left alone.
  MarkTwoFourSix();
  tui::ScriptKeys({key::Down, key::F4, key::Left, key::Enter});  // Yes
  tui::ScriptKeys({key::Left, key::Enter, key::Enter});          // Leave_It_Alone, then a key
  tui::ScriptKeys({key::Esc});
  EditFileList(kUtils);
  EXPECT_NE(Shown("Take the 3 marked entries offline? "), "");
  EXPECT_NE(Shown("3 taken offline, 0 skipped, 0 failed."), "");
  std::string list = ReadHostFile("FILES/UTILS/UTILS.DIR");
  for (int n : {2, 4, 6}) EXPECT_EQ(Entry(list, n).Blocks, 0) << n;
  EXPECT_EQ(Entry(list, 1).Blocks, 1);
  EXPECT_EQ(Entry(list, 7).Blocks, 1);
  EXPECT_TRUE(fs::exists(Host(FileOf(4))));

  // F6 on three marked entries, one of them without a file.
  shown_.clear();
  tui::ScriptKeys({key::Down, key::Space, key::Down, key::Space, key::Down, key::Down, key::Down,
                   key::Space, key::F6, key::Enter, key::Esc});
  EditFileList(kUtils);
  list = ReadHostFile("FILES/UTILS/UTILS.DIR");
  EXPECT_EQ(Entry(list, 2).Blocks, 7);
  EXPECT_EQ(Entry(list, 4).Blocks, 0);  // not marked
  EXPECT_EQ(Entry(list, 6).Blocks, 1);
  EXPECT_EQ(Entry(list, 3).Blocks, 0);
  EXPECT_NE(Shown("3 back online, 0 skipped, 0 failed."), "");
  EXPECT_NE(Shown("FILE0003.ZIP: no file in the folder, so still offline"), "");
  EXPECT_EQ(Tagged(), "Tagged: 0 ");
  EXPECT_EQ(tui::ScriptLeft(), 0u);
}

// The target is asked once; a file whose name the target already holds is skipped (Skip
// in focus), is named in the summary, and its entry stays; the others move.
TEST_F(MarkedTest, MoveTakesEveryMarkedEntryAndNamesTheOneThatStays) {
  WriteEight();
  WriteHostFile("FILES/GAMES/FILE0004.ZIP", "a game of that name");
  Record();
  MarkTwoFourSix();
  tui::ScriptKeys({key::F5, key::Down, key::Enter});    // Games
  tui::ScriptKeys({key::Enter, key::Enter, key::Esc});  // Skip, then a key
  EditFileList(kUtils);
  EXPECT_NE(Shown("FILE0004.ZIP already exists in C:\\FILES\\GAMES\\"), "");
  EXPECT_NE(Shown("2 moved, 1 skipped, 0 failed."), "");
  EXPECT_NE(Shown("FILE0004.ZIP: Target file exists. File not copied."), "");
  EXPECT_EQ(Names("FILES/UTILS/UTILS.DIR"), Numbered({1, 3, 4, 5, 7, 8}));
  const std::vector<std::string> games = {"DOOM    .ZIP", "TETRIS  .ZIP", "FILE0002.ZIP",
                                          "FILE0006.ZIP"};
  EXPECT_EQ(Names("FILES/GAMES/GAMES.DIR"), games);
  EXPECT_EQ(ReadHostFile("FILES/GAMES/FILE0002.ZIP"), "file 2");
  EXPECT_FALSE(fs::exists(Host(FileOf(2))));
  EXPECT_EQ(ReadHostFile(FileOf(4)), "file 4");
  EXPECT_EQ(ReadHostFile("FILES/GAMES/FILE0004.ZIP"), "a game of that name");

  // Esc in the picker moves nothing and keeps the marks.
  tui::ScriptKeys({key::Space, key::F5, key::Esc, key::Esc});
  EditFileList(kUtils);
  EXPECT_EQ(Names("FILES/UTILS/UTILS.DIR"), Numbered({1, 3, 4, 5, 7, 8}));
  EXPECT_EQ(Tagged(), "Tagged: 1 ");
  EXPECT_EQ(tui::ScriptLeft(), 0u);
}

}  // namespace
}  // namespace filelist
