/*
 * Tests removing an entry, making it offline and returning it online, with scripted key presses
 * answering their menus. RemoveEntry drops the entry and may then kill or move the file.
 * MakeOffline keeps the entry with 0 blocks and may delete or move the file. ReturnOnline sets the
 * blocks from the file's size. Each case checks the .DIR through the fixture's Names and Entry,
 * the files on disk, and the rows and colours on screen. ShowRecordsRead, the counter line, is
 * checked on its own.
 */
#include "fileops/remove.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "dos/dos.h"
#include "fileops/ops_fixture.h"

namespace fileops {
namespace {

namespace fs = std::filesystem;
namespace key = tui::key;

using RemoveTest = OpsTest;

TEST_F(RemoveTest, TheCounterShowsEveryRecordRead) {
  // The second call writes over the first, so the row shows 6.
  ShowRecordsRead(13, 1);
  ShowRecordsRead(13, 6);
  // substr(29, 18) is columns 30 to 47, which CellAt counts from 1.
  EXPECT_EQ(tui::RowText(13).substr(29, 18), "Entries added : 6 ") << tui::RowText(13);
  EXPECT_EQ(tui::CellAt(30, 13).attr, tui::Attr(15, 1));
  EXPECT_EQ(tui::CellAt(46, 13).attr, tui::Attr(11, 1));
}

TEST_F(RemoveTest, RemovingAnEntryWithoutAFile) {
  // Entry 2 has no file, so no menu is shown and the one Enter closes the message.
  tui::ScriptKeys({key::Enter});
  RemoveEntry(2, "");
  EXPECT_EQ(Names("FILES/UTILS/UTILS.DIR").size(), 4u);
  EXPECT_TRUE(Shows(5, " Remove a file "));
  EXPECT_TRUE(Shows(12, "Removing entry for FILE0002.ZIP..."));
  EXPECT_TRUE(Shows(13, ".DIR file entry for FILE0002.ZIP is removed."));
  EXPECT_TRUE(Shows(22, " Press any key "));
  EXPECT_EQ(tui::ScriptLeft(), 0u);
}

TEST_F(RemoveTest, KillItDeletesTheFile) {
  // The first Enter picks the menu's default, Kill_It; the second closes the message.
  tui::ScriptKeys({key::Enter, key::Enter});
  RemoveEntry(3, "");
  EXPECT_EQ(Names("FILES/UTILS/UTILS.DIR"), kFiveBut3);
  EXPECT_FALSE(fs::exists(Host("FILES/UTILS/FILE0003.ZIP")));
}

// Move/Then_Kill: the answer goes through the folder rule (upper case, one backslash,
// the folder made when missing; an empty answer is the root of the current drive).
TEST_F(RemoveTest, MoveThenKillAnswers) {
  const struct {
    std::string answer;
    std::string text;
    const char* moved_to;  // nullptr: the file stays
  } cases[] = {
      {"c:\\files\\utils", "Source and Target Filenames are the same. File not copied.", nullptr},
      {"C:\\FILES\\UTILS\\", "Source and Target Filenames are the same. File not copied.", nullptr},
      {"c:\\Files\\Utils\\", "Source and Target Filenames are the same. File not copied.", nullptr},
      {"c:\\archive", "Copy successful.", "ARCHIVE/FILE0003.ZIP"},
      {"", "Copy successful.", "FILE0003.ZIP"},
  };
  for (const auto& c : cases) {
    Reset();
    // Right moves to Move/Then_Kill and Enter picks it; Type answers the folder prompt and the
    // last Enter closes.
    tui::ScriptKeys({key::Right, key::Enter});
    Type(c.answer);
    tui::ScriptKeys({key::Enter});
    RemoveEntry(3, "");
    // The entry is removed even when the copy is refused.
    EXPECT_EQ(Names("FILES/UTILS/UTILS.DIR"), kFiveBut3) << c.answer;
    EXPECT_TRUE(Shows(17, c.text)) << c.answer << "\n" << tui::RowText(17);
    // Centred gives the 0-based start of the centred text; the +1 makes it a CellAt column.
    const int x = static_cast<int>(bbs::Centred(c.text)) + 1;
    // Colour 10 marks a copy made and 14 a refusal.
    EXPECT_EQ(tui::CellAt(x, 17).attr, tui::Attr(c.moved_to ? 10 : 14, 1)) << c.answer;
    EXPECT_EQ(fs::exists(Host("FILES/UTILS/FILE0003.ZIP")), c.moved_to == nullptr) << c.answer;
    if (c.moved_to) {
      EXPECT_EQ(ReadHostFile(c.moved_to), "the third file") << c.answer;
    }
  }
}

TEST_F(RemoveTest, CdRomAreaOffersNothingForTheFile) {
  OpenArea(kCdRom);
  // No menu is offered on a CD-ROM area, so one Enter is enough and the disc file stays.
  tui::ScriptKeys({key::Enter});
  RemoveEntry(1, "");
  EXPECT_TRUE(Names("PLX/DATA/CDROM.DIR").empty());
  EXPECT_TRUE(Shows(15, "C:\\CDROM\\DISC.TXT was not in this directory."));
  EXPECT_TRUE(fs::exists(Host("CDROM/DISC.TXT")));
}

TEST_F(RemoveTest, ARebuildThatCannotBeMadeLeavesTheList) {
  const std::string before = ReadHostFile("FILES/UTILS/UTILS.DIR");
  tui::ScriptKeys({key::Enter});
  dos::SetFaultPlan(
      dos::FaultPlan{dos::FaultOp::kCreate, 1, dos::FaultAction::kFail, dos::kDiskFull});
  RemoveEntry(3, "");
  dos::SetFaultPlan(std::nullopt);
  EXPECT_EQ(ReadHostFile("FILES/UTILS/UTILS.DIR"), before);
  EXPECT_TRUE(Shows(14, "Error writing C:\\FILES\\UTILS\\UTILS.DIR - 39. Nothing removed."))
      << tui::RowText(14);
  EXPECT_TRUE(fs::exists(Host("FILES/UTILS/FILE0003.ZIP")));
}

// The message stays until a key: the file list, drawn again at once, would hide it before
// it reached the terminal.
TEST_F(RemoveTest, AListThatCannotBeOpenedIsReportedUntilAKey) {
  fs::remove(Host("FILES/UTILS/UTILS.DIR"));
  tui::ScriptKeys({key::Enter});
  RemoveEntry(1, "");
  EXPECT_TRUE(Shows(13, "Error reading C:\\FILES\\UTILS\\UTILS.DIR"));
  EXPECT_EQ(tui::ScriptLeft(), 0u);
  // Both operations report the failed read in yellow on row 13 and wait for one key.
  for (auto operation : {MakeOffline, ReturnOnline}) {
    tui::ScriptKeys({key::Enter});
    operation(1, "");
    EXPECT_TRUE(Shows(13, "Error reading the .DIR file list."));
    EXPECT_EQ(tui::CellAt(25, 13).attr, tui::Attr(14, 1));
    EXPECT_EQ(tui::ScriptLeft(), 0u);
  }
}

TEST_F(RemoveTest, OfflineKeepsTheEntryAndOffersTheFile) {
  // Delete_It.
  tui::ScriptKeys({key::Enter, key::Enter});
  MakeOffline(3, "");
  const std::string list = ReadHostFile("FILES/UTILS/UTILS.DIR");
  // Only the chosen entry gets 0 blocks; its neighbour keeps 1.
  EXPECT_EQ(Entry(list, 3).Blocks, 0);
  EXPECT_EQ(Entry(list, 2).Blocks, 1);
  EXPECT_EQ(Names("FILES/UTILS/UTILS.DIR").size(), 5u);
  EXPECT_TRUE(Shows(11, " Make Offline "));
  // The header refresh writes the working record (the entry just changed) with the count.
  EXPECT_EQ(Entry(list, 0).FileName, Entry(list, 3).FileName);
  // The header's Blocks holds the count of 5 entries.
  EXPECT_EQ(Entry(list, 0).Blocks, 5);
  EXPECT_TRUE(Shows(14, "Filesize in .DIR file set to 0."));
  EXPECT_FALSE(fs::exists(Host("FILES/UTILS/FILE0003.ZIP")));

  // No file: the line that says so, and no menu.
  tui::ScriptKeys({key::Enter});
  MakeOffline(3, "");
  EXPECT_TRUE(Shows(17, "C:\\FILES\\UTILS\\FILE0003.ZIP was not in this directory."));
}

TEST_F(RemoveTest, OfflineMoveNeedsAnExistingFolder) {
  fs::create_directories(Host("SAFE"));
  const struct {
    std::string answer;
    std::string text;
    const char* moved_to;
  } cases[] = {
      {"c:\\nowhere", "Unable to create target file. File not copied.", nullptr},
      {"c:\\files\\utils", "Source and Target Filenames the same. File not copied.", nullptr},
      {"c:\\safe", "Copy successful.", "SAFE/FILE0003.ZIP"},
  };
  // The loop does not Reset, so the file is still in place for each case until c:\safe takes it.
  for (const auto& c : cases) {
    tui::ScriptKeys({key::Right, key::Enter});
    Type(c.answer);
    tui::ScriptKeys({key::Enter});
    MakeOffline(3, "");
    EXPECT_TRUE(Shows(20, c.text)) << c.answer << "\n" << tui::RowText(20);
    EXPECT_EQ(fs::exists(Host("FILES/UTILS/FILE0003.ZIP")), c.moved_to == nullptr) << c.answer;
    EXPECT_EQ(tui::ScriptLeft(), 0u) << c.answer;
  }
  // Unlike Move/Then_Kill, an offline move makes no missing folder.
  EXPECT_FALSE(fs::exists(Host("NOWHERE")));
  EXPECT_EQ(ReadHostFile("SAFE/FILE0003.ZIP"), "the third file");
}

TEST_F(RemoveTest, OnlineSetsBlocksFromTheSize) {
  const struct {
    // Blocks follow floor(size / 128), at least 1 when non-empty and at most 65535. So 1000 gives
    // 7, 9 << 20 = 9437184 is held at 65535, and no file gives 0.
    int64_t size;  // -1: no file
    uint16_t blocks;
  } cases[] = {{100, 1},  {50, 1},          {0, 0},           {-1, 0},
               {1000, 7}, {8388607, 65535}, {8388608, 65535}, {9 << 20, 65535}};
  for (const auto& c : cases) {
    fs::remove(Host("FILES/UTILS/FILE0003.ZIP"));
    if (c.size >= 0) {
      WriteHostFile("FILES/UTILS/FILE0003.ZIP", "");
      fs::resize_file(Host("FILES/UTILS/FILE0003.ZIP"), c.size);
    }
    tui::ScriptKeys({key::Enter});
    ReturnOnline(3, "");
    EXPECT_EQ(Entry(ReadHostFile("FILES/UTILS/UTILS.DIR"), 3).Blocks, c.blocks) << c.size;
    // The message prints the size as given, so a missing file shows -1.
    EXPECT_TRUE(Shows(14, "Filesize in .DIR file set to " + std::to_string(c.size) + " "))
        << tui::RowText(14);
  }
  EXPECT_TRUE(Shows(11, " Return Online "));
}

}  // namespace
}  // namespace fileops
