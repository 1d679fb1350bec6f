// Start-up: finding the BBS over the mapped drives, the STATUS.DAT take-over, and the
// screens that end the run or check the version.
#include "app/startup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>

#include "dos/dos.h"
#include "support/bbs_fixture.h"
#include "tui/display.h"
#include "tui/screen.h"

namespace app {
namespace {

using namespace bbs;  // the records and the run state start-up fills

// A headless display that keeps a copy of the grid every time the program waits, so the
// screens shown just before the run ends can still be read.
struct SnapshotDisplay : tui::HeadlessDisplay {
  // Each shot is a whole grid array, so a screen taken before the run ends stays as it was,
  // however the display is drawn over afterwards.
  std::vector<std::array<tui::Cell, tui::kColumns * tui::kRows>> shots;
  void Present() override {
    // The base Present runs first, so the copy is the grid just presented.
    HeadlessDisplay::Present();
    shots.push_back(tui::Cells());
  }
};

std::string ShotRow(const std::array<tui::Cell, tui::kColumns * tui::kRows>& shot, int y) {
  std::string row;
  // y and x are 1-based, as in tui::RowText. Row 13, column 1 is cell (13 - 1) * 80 + 0 = 960.
  for (int x = 1; x <= tui::kColumns; ++x) row += static_cast<char>(shot[(y - 1) * 80 + x - 1].ch);
  return row;
}

class StartUpTest : public BbsTest {
 protected:
  void SetUp() override {
    BbsTest::SetUp();
    auto display = std::make_unique<SnapshotDisplay>();
    // The raw pointer is kept before ownership moves to tui::SetDisplay. It is only valid while
    // that display stays installed.
    shots_ = display.get();
    tui::SetDisplay(std::move(display));
    // C: in a folder of its own, so the other drives' folders are not inside it.
    dos::ClearDrives();
    std::filesystem::create_directories(Host("c"));
    std::string error;
    ASSERT_TRUE(dos::MapDrive('C', Host("c").string(), &error)) << error;
    // Start-up must bring the current directory back to C:\, as the first search test and
    // StartupDirectory check.
    ASSERT_EQ(dos::ChangeDirectory("C:\\"), 0);
  }
  void TearDown() override {
    // Read-only folders made by a test must be writable again to be removed.
    for (auto& p : std::filesystem::recursive_directory_iterator(root_)) {
      // This has to run before BbsTest::TearDown removes the tree.
      if (p.is_directory()) ::chmod(p.path().c_str(), 0755);
    }
    BbsTest::TearDown();
  }
  void MapDrive(char letter) {
    // The host folder is the lower-case letter: 'E' - 'A' + 'a' gives "e".
    const std::string folder(1, static_cast<char>(letter - 'A' + 'a'));
    std::filesystem::create_directories(Host(folder));
    std::string error;
    ASSERT_TRUE(dos::MapDrive(letter, Host(folder).string(), &error)) << error;
  }
  // Runs the search; "" when it ended the run.
  std::string Search() {
    try {
      // Ending the run shows up as a ProgramEnded exception, and the exit code must be 1.
      return FindBbsDirectory();
    } catch (const ProgramEnded& end) {
      EXPECT_EQ(end.code, 1);
      return "";
    }
  }
  // The row of the last screen shown before the run ended (or before the last wait).
  std::string LastShotRow(int y) const {
    // Empty when nothing was ever presented.
    return shots_->shots.empty() ? "" : ShotRow(shots_->shots.back(), y);
  }
  SnapshotDisplay* shots_ = nullptr;
};

TEST_F(StartUpTest, TheFirstDriveInLetterOrderWins) {
  MapDrive('E');
  MapDrive('D');
  WriteHostFile("e/BBS/STATUS.DAT", "x");
  WriteHostFile("d/PLX/STATUS.DAT", "x");
  // E: was mapped first, but D: comes first in letter order and wins. C: holds nothing here.
  EXPECT_EQ(Search(), "D:\\PLX\\");
  EXPECT_NE(tui::RowText(13).find("Found a P.L.X. Main BBS Directory in D:\\PLX"),
            std::string::npos);
  // Column 40 of the found line is drawn white on blue.
  EXPECT_EQ(tui::CellAt(40, 13).attr, tui::Attr(15, 1));
  EXPECT_EQ(dos::CurrentDirectory(), "C:\\");
}

TEST_F(StartUpTest, ADriveRootIsNeverTested) {
  MapDrive('D');
  // STATUS.DAT in the roots of C: and D: is passed over; only folders are tested.
  WriteHostFile("c/STATUS.DAT", "x");
  WriteHostFile("d/STATUS.DAT", "x");
  WriteHostFile("d/OK/STATUS.DAT", "x");
  EXPECT_EQ(Search(), "D:\\OK\\");
}

TEST_F(StartUpTest, AReadOnlyFolderIsNeverEntered) {
  MapDrive('D');
  WriteHostFile("c/RO/STATUS.DAT", "x");
  WriteHostFile("c/RO/IN/STATUS.DAT", "x");
  ::chmod(Host("c/RO").c_str(), 0555);  // attribute 11h, not exactly 10h
  WriteHostFile("d/OK/STATUS.DAT", "x");
  std::vector<dos::SearchRec> found;
  // Searching for the folder itself must give one record carrying both bits. This makes sure the
  // host chmod really reads as a read-only attribute before the search is judged.
  dos::FindFiles("C:\\RO", dos::kAnyFile, found);
  ASSERT_EQ(found.size(), 1u);
  ASSERT_EQ(found[0].attr, dos::kDirectory | dos::kReadOnly);
  EXPECT_EQ(Search(), "D:\\OK\\");
}

TEST_F(StartUpTest, DepthFirstOrderDecides) {
  MapDrive('D');
  WriteHostFile("c/A/B/C/STATUS.DAT", "x");
  WriteHostFile("c/B/STATUS.DAT", "x");
  WriteHostFile("d/STATUS/STATUS.DAT", "x");
  // C:\A is walked all the way down before C:\B, and all of C: before D:.
  EXPECT_EQ(Search(), "C:\\A\\B\\C\\");
}

TEST_F(StartUpTest, FoldersAreTestedBeforeTheirSubfoldersAndSymlinksAreNotWalked) {
  WriteHostFile("c/A/STATUS.DAT", "x");
  WriteHostFile("c/A/DEEP/STATUS.DAT", "x");
  WriteHostFile("c/ELSE/NOT/status.dat", "x");
  // The link is named to sort ahead of A, so following it would lead to a different folder.
  std::filesystem::create_directory_symlink(Host("c/ELSE"), Host("c/0LINK"));
  EXPECT_EQ(Search(), "C:\\A\\");
}

TEST_F(StartUpTest, FoldersBeyondTheDosPathLengthAreNotEntered) {
  std::string deep = "c";
  while (deep.size() < 70) deep += "/ABCDEFGH";
  WriteHostFile(deep + "/STATUS.DAT", "x");
  EXPECT_EQ(Search(), "");
}

TEST_F(StartUpTest, NothingFoundEndsTheRunWithItsMessage) {
  MapDrive('D');
  // FBOARDS.DAT alone does not count as a find.
  WriteHostFile("d/PLX/FBOARDS.DAT", "x");
  EXPECT_EQ(Search(), "");
  const std::string message = "No P.L.X. BBS files found, nothing to do";
  // Centred is the column where the message starts once centred on the 80-column row.
  EXPECT_EQ(LastShotRow(13).find(message), Centred(message)) << LastShotRow(13);
}

TEST_F(StartUpTest, AMissingArgumentFolderIsCreatedAndNamed) {
  try {
    StartUp("c:\\nobbs");
    // Only reached if StartUp returns instead of ending the run.
    FAIL() << "the run went on";
  } catch (const ProgramEnded& end) {
    EXPECT_EQ(end.code, 1);
  }
  // The folder named in lower case is made under its upper-case name, and the message names it
  // with a backslash added.
  EXPECT_TRUE(std::filesystem::is_directory(Host("c/NOBBS")));
  EXPECT_NE(LastShotRow(13).find("No P.L.X. BBS files found in C:\\NOBBS\\"), std::string::npos)
      << LastShotRow(13);
  EXPECT_NE(LastShotRow(12).find(" ERROR "), std::string::npos);
}

TEST_F(StartUpTest, WithoutFboardsInEitherDirectoryOnlyTheSysopIsTaken) {
  WriteHostFile("c/PLX/STATUS.DAT",
                Status({"C:\\PLX\\MSGS\\", "C:\\PLX\\DATA\\", "Lighthouse", "Marta", "2.6d"}));
  // One key clears the version screen; the empty script at the end shows it was read.
  tui::ScriptKeys({' '});
  StartUp("C:\\PLX");
  EXPECT_EQ(Facts().SysopName, "Marta");
  EXPECT_EQ(Facts().BbsName, "");
  EXPECT_EQ(Facts().BbsVersion, "");
  EXPECT_EQ(Facts().PrimaryDataDir, "");
  EXPECT_EQ(Facts().FboardsDirectory, "C:\\PLX\\");
  EXPECT_EQ(Facts().StartupDirectory, "C:\\");
  // Both data directories named in STATUS.DAT now exist.
  EXPECT_TRUE(std::filesystem::is_directory(Host("c/PLX/DATA")));
  EXPECT_TRUE(std::filesystem::is_directory(Host("c/PLX/MSGS")));
  const std::string row16 = tui::RowText(16);
  EXPECT_EQ(row16.substr(20, 39), "STATUS.DAT reports you run P.L.X. BBS v");
  // The version is not taken, so the columns after the "v" stay blank.
  EXPECT_EQ(row16.substr(59, 2), "  ");
  EXPECT_EQ(tui::RowText(15).substr(20, 39), "MORVEL was written for P.L.X. BBS v2.6d");
  EXPECT_NE(tui::RowText(19).find("it \"might not\" be compatible.   "), std::string::npos);
  EXPECT_EQ(tui::CellAt(20, 18).attr, tui::Attr(14, 1));
  EXPECT_EQ(tui::RowText(21).find(" Press any key "), Centred(" Press any key "));
  EXPECT_EQ(tui::RowText(6).find(" MORVEL "), Centred(" MORVEL "));
  EXPECT_EQ(tui::CellAt(37, 6).attr, tui::Attr(11, 3));
  EXPECT_EQ(tui::ScriptLeft(), 0u);
}

TEST_F(StartUpTest, BothDirectoriesHoldingFboardsTheSecondaryWins) {
  WriteHostFile("c/PLX/STATUS.DAT",
                Status({"C:\\PLX\\MSGS", "C:\\PLX\\DATA\\", "Lighthouse", "Marta", "2.6d"}));
  WriteHostFile("c/PLX/DATA/FBOARDS.DAT", "");
  WriteHostFile("c/PLX/MSGS/FBOARDS.DAT", "");
  tui::ScriptKeys({' '});
  StartUp("C:\\PLX\\");
  EXPECT_EQ(Facts().FboardsDirectory, "C:\\PLX\\MSGS\\");
  EXPECT_EQ(Facts().BbsName, "Lighthouse");
  EXPECT_EQ(Facts().BbsVersion, "2.6d");
  EXPECT_EQ(Facts().PrimaryDataDir, "C:\\PLX\\DATA\\");
  // The secondary is kept as written, while the FBOARDS.DAT directory gets the backslash.
  EXPECT_EQ(Facts().SecondaryDataDir, "C:\\PLX\\MSGS");
  EXPECT_EQ(tui::RowText(14).substr(20, 39), "MORVEL was written for P.L.X. BBS v2.6d");
  // With the version filled in, the line starts two columns before the one with a blank version.
  EXPECT_EQ(tui::RowText(15).substr(18, 43), "STATUS.DAT reports you run P.L.X. BBS v2.6d");
  EXPECT_EQ(tui::RowText(19).substr(16, 33), "MORVEL will use FBOARDS.DAT in : ");
  EXPECT_EQ(tui::RowText(19).substr(49, 13), "C:\\PLX\\MSGS\\ ");
  EXPECT_EQ(tui::CellAt(50, 19).attr, tui::Attr(14, 1));
}

TEST_F(StartUpTest, ThePrimaryAloneAndTheSameDirectoryTwice) {
  WriteHostFile("c/PLX/STATUS.DAT",
                Status({"C:\\PLX\\DATA\\", "C:\\PLX\\DATA\\", "Lighthouse", "Marta", "2.5"}));
  WriteHostFile("c/PLX/DATA/FBOARDS.DAT", "");
  ::chmod(Host("c/PLX/STATUS.DAT").c_str(), 0444);  // as on a CD-ROM: still read
  tui::ScriptKeys({' '});
  StartUp("C:\\PLX\\");
  EXPECT_EQ(Facts().FboardsDirectory, "C:\\PLX\\DATA\\");
  EXPECT_EQ(Facts().BbsVersion, "2.5");
  EXPECT_EQ(tui::RowText(16).substr(18, 42), "STATUS.DAT reports you run P.L.X. BBS v2.5");
}

TEST_F(StartUpTest, WithoutAnArgumentTheSearchFindsTheBbs) {
  WriteHostFile("c/PLX/STATUS.DAT",
                Status({"C:\\PLX\\", "C:\\PLX\\", "Lighthouse", "Marta", "2.6d"}));
  WriteHostFile("c/PLX/FBOARDS.DAT", "");
  tui::ScriptKeys({' '});
  StartUp(std::nullopt);
  EXPECT_EQ(Facts().FboardsDirectory, "C:\\PLX\\");
  EXPECT_EQ(Facts().BbsName, "Lighthouse");
}

}  // namespace
}  // namespace app
