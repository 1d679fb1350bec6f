/*
 * Tests moving a listed file to another area, through MoveToArea and through the AreaPicker menu,
 * on the OpsTest areas. A move copies the file, erases the source, removes the entry from the
 * source .DIR and appends it unchanged to the target's, and each step prints a line. The cases
 * cover entries with no file, a target in the same folder, CD-ROM areas on either side, an
 * unreadable target list, and a name already taken in the target folder. In that last case the
 * move asks first, with Skip in focus.
 */
#include "fileops/move.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "fileops/ops_fixture.h"
#include "fileops/picker.h"
#include "fileops/screen_state.h"

namespace fileops {
namespace {

namespace fs = std::filesystem;
namespace key = tui::key;

using MoveTest = OpsTest;

TEST_F(MoveTest, FileAndEntryMoveToTheEndOfTheTarget) {
  // Gives the third entry 77 downloads and 9 blocks. The 14-byte file would be 1 block by size, so
  // 9 proves the entry was copied, not rebuilt.
  WriteHostFile("FILES/UTILS/UTILS.DIR", [] {
    auto entries = testing_support::NumberedEntries(5);
    entries[2].Downloads = 77;
    entries[2].Blocks = 9;
    return testing_support::DirBytes(entries);
  }());
  tui::ScriptKeys({key::Enter});
  // Moves entry record 3; record 0 of each .DIR is the header.
  MoveToArea(3, kUtils, kGames);
  int header = 0;
  EXPECT_EQ(Names("FILES/UTILS/UTILS.DIR", &header), kFiveBut3);
  // Both headers follow their new entry counts: 5 − 1 = 4 and 2 + 1 = 3.
  EXPECT_EQ(header, 4);
  EXPECT_EQ(Names("FILES/GAMES/GAMES.DIR", &header),
            (std::vector<std::string>{"DOOM    .ZIP", "TETRIS  .ZIP", "FILE0003.ZIP"}));
  EXPECT_EQ(header, 3);
  // Moved unchanged.
  const bbs::FileEntry moved = Entry(ReadHostFile("FILES/GAMES/GAMES.DIR"), 3);
  EXPECT_EQ(moved.Downloads, 77);
  EXPECT_EQ(moved.Blocks, 9);
  EXPECT_EQ(moved.Description, "Entry 3");
  EXPECT_EQ(ReadHostFile("FILES/GAMES/FILE0003.ZIP"), "the third file");
  // A move erases the source file once the copy succeeds.
  EXPECT_FALSE(fs::exists(Host("FILES/UTILS/FILE0003.ZIP")));
  const struct {
    int row;
    const char* text;
  } lines[] = {
      {10, "Copying C:\\FILES\\UTILS\\FILE0003.ZIP to C:\\FILES\\GAMES\\"},
      {11, "Copy successful."},
      {12, "FILE0003.ZIP erased from C:\\FILES\\UTILS\\"},
      {13, "Removing .DIR file entry for FILE0003.ZIP"},
      {14, "Adding FILE0003.ZIP .DIR file entry to Area #1"},
      {15, "FILE0003.ZIP moved from Area #0 to Area #1"},
      {16, "Press any key"},
  };
  for (const auto& l : lines) EXPECT_TRUE(Shows(l.row, l.text)) << tui::RowText(l.row);
  // The current area record is left holding the target.
  EXPECT_EQ(fileops::CurrentArea.AreaName, "Games");
}

TEST_F(MoveTest, AnOfflineEntryMovesAlone) {
  // Reset writes only FILE0003.ZIP to disk, so entry 2 has no file and only the entry moves.
  tui::ScriptKeys({key::Enter});
  MoveToArea(2, kUtils, kGames);
  EXPECT_TRUE(Shows(11, "C:\\FILES\\UTILS\\FILE0002.ZIP was not in this directory."));
  EXPECT_EQ(Names("FILES/GAMES/GAMES.DIR").back(), "FILE0002.ZIP");
  EXPECT_EQ(Names("FILES/UTILS/UTILS.DIR").size(), 4u);
}

// The same folder under two areas (or the same area): the copy is refused and nothing
// changes; an offline entry moved to its own area goes to the end of its list.
TEST_F(MoveTest, SameFolderRefusesTheCopy) {
  // kUtils is the same area and kShared another area on the same folder; the copy is refused for
  // both.
  for (const bbs::AreaRef& target : {kUtils, kShared}) {
    const std::string utils = ReadHostFile("FILES/UTILS/UTILS.DIR");
    const std::string shared = ReadHostFile("FILES/UTILS/SHARED.DIR");
    tui::ScriptKeys({key::Enter});
    MoveToArea(3, kUtils, target);
    EXPECT_TRUE(Shows(11, "Source and Target Filenames the same. File not copied."));
    EXPECT_TRUE(Shows(22, " Press any key "));
    EXPECT_EQ(ReadHostFile("FILES/UTILS/UTILS.DIR"), utils);
    EXPECT_EQ(ReadHostFile("FILES/UTILS/SHARED.DIR"), shared);
    EXPECT_EQ(ReadHostFile("FILES/UTILS/FILE0003.ZIP"), "the third file");
  }
  tui::ScriptKeys({key::Enter});
  // An offline entry moved to its own area is removed and appended, so it ends the list.
  MoveToArea(2, kUtils, kUtils);
  EXPECT_EQ(Names("FILES/UTILS/UTILS.DIR"),
            (std::vector<std::string>{"FILE0001.ZIP", "FILE0003.ZIP", "FILE0004.ZIP",
                                      "FILE0005.ZIP", "FILE0002.ZIP"}));
}

TEST_F(MoveTest, CdRomTargetTakesTheEntryOnly) {
  tui::ScriptKeys({key::Enter});
  // The CD-ROM area gets the entry only; the file stays in its folder and nothing is written under
  // CDROM.
  MoveToArea(3, kUtils, kCdRom);
  EXPECT_TRUE(Shows(11, "C:\\FILES\\UTILS\\FILE0003.ZIP was not in this directory."));
  EXPECT_EQ(Names("PLX/DATA/CDROM.DIR").back(), "FILE0003.ZIP");
  EXPECT_EQ(Names("FILES/UTILS/UTILS.DIR"), kFiveBut3);
  EXPECT_TRUE(fs::exists(Host("FILES/UTILS/FILE0003.ZIP")));
  EXPECT_FALSE(fs::exists(Host("CDROM/FILE0003.ZIP")));
}

TEST_F(MoveTest, CdRomSourceIsCopiedAndStays) {
  // Makes the CD-ROM area the source, as the editor does on loading it.
  OpenArea(kCdRom);
  tui::ScriptKeys({key::Enter});
  MoveToArea(1, kCdRom, kGames);
  // The file is copied but cannot be erased from the disc, while its entry still leaves the CD-ROM
  // list.
  EXPECT_TRUE(Shows(11, "You cannot delete a file from a CD ROM drive."));
  EXPECT_EQ(ReadHostFile("FILES/GAMES/DISC.TXT"), "on the disc");
  EXPECT_TRUE(fs::exists(Host("CDROM/DISC.TXT")));
  EXPECT_TRUE(Names("PLX/DATA/CDROM.DIR").empty());
  EXPECT_EQ(Names("FILES/GAMES/GAMES.DIR").back(), "DISC    .TXT");
}

TEST_F(MoveTest, AnUnreadableTargetListChangesNothing) {
  // With the target list gone, the move stops before copying and the source list keeps all five
  // entries.
  fs::remove(Host("FILES/GAMES/GAMES.DIR"));
  tui::ScriptKeys({key::Enter});
  MoveToArea(3, kUtils, kGames);
  EXPECT_TRUE(Shows(14, "Error reading C:\\FILES\\GAMES\\GAMES.DIR"));
  EXPECT_EQ(Names("FILES/UTILS/UTILS.DIR"), kFive);
  EXPECT_TRUE(fs::exists(Host("FILES/UTILS/FILE0003.ZIP")));
  EXPECT_FALSE(fs::exists(Host("FILES/GAMES/FILE0003.ZIP")));
}

// Another file under the name in the target folder: the question, Skip in focus, and a
// skipped move changes nothing; Overwrite moves as usual.
TEST_F(MoveTest, ATakenNameIsAskedAboutAndSkipIsTheDefault) {
  for (const bool overwrite : {false, true}) {
    // Each pass starts from the fixture's files, as the Overwrite pass moves the file.
    Reset();
    WriteHostFile("FILES/GAMES/FILE0003.ZIP", "a game of that name");
    const std::string utils = ReadHostFile("FILES/UTILS/UTILS.DIR");
    const std::string games = ReadHostFile("FILES/GAMES/GAMES.DIR");
    // Left moves the focus from Skip to Overwrite.
    if (overwrite) tui::ScriptKeys({key::Left});
    // The first Enter answers the question, the second the closing key wait.
    tui::ScriptKeys({key::Enter, key::Enter});
    MoveToArea(3, kUtils, kGames);
    EXPECT_TRUE(Shows(23, "FILE0003.ZIP already exists in C:\\FILES\\GAMES\\")) << tui::RowText(23);
    EXPECT_TRUE(Shows(24, "Overwrite")) << tui::RowText(24);
    EXPECT_EQ(tui::ScriptLeft(), 0u);
    if (!overwrite) {
      EXPECT_TRUE(Shows(11, "Target file exists. File not copied."));
      EXPECT_EQ(ReadHostFile("FILES/UTILS/UTILS.DIR"), utils);
      EXPECT_EQ(ReadHostFile("FILES/GAMES/GAMES.DIR"), games);
      EXPECT_EQ(ReadHostFile("FILES/GAMES/FILE0003.ZIP"), "a game of that name");
      EXPECT_EQ(ReadHostFile("FILES/UTILS/FILE0003.ZIP"), "the third file");
    } else {
      EXPECT_TRUE(Shows(15, "FILE0003.ZIP moved from Area #0 to Area #1"));
      EXPECT_EQ(ReadHostFile("FILES/GAMES/FILE0003.ZIP"), "the third file");
      EXPECT_FALSE(fs::exists(Host("FILES/UTILS/FILE0003.ZIP")));
    }
  }
}

// Through the picker: rows skip the free record, so the fourth row is record 3, and the
// texts number it as the area list does.
TEST_F(MoveTest, ThePickedAreaPastAFreeRecordIsTheOneMovedTo) {
  // Two Downs from the Utilities row reach the Shared folder row; Enter picks it, the last Enter
  // ends the move.
  tui::ScriptKeys({key::Down, key::Down, key::Enter, key::Enter});
  AreaPicker(2, kUtils);
  EXPECT_EQ(Names("FILES/UTILS/SHARED.DIR"), (std::vector<std::string>{"FILE0002.ZIP"}));
  // Games is not the target, so its two entries are untouched.
  EXPECT_EQ(Names("FILES/GAMES/GAMES.DIR").size(), 2u);
  EXPECT_TRUE(Shows(15, "FILE0002.ZIP moved from Area #0 to Area #2"));
}

}  // namespace
}  // namespace fileops
