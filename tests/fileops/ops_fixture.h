// A small BBS for the file operations: four areas and a free slot in FBOARDS.DAT, their
// lists, and a few files on disk; with helpers to type answers and to read lists back.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "bbs/areas_data.h"
#include "bbs/records.h"
#include "bbs/state.h"
#include "filelist/load_fixture.h"
#include "fileops/screen_state.h"
#include "support/bbs_fixture.h"
#include "tui/headless.h"
#include "tui/screen.h"

namespace fileops {

// Record positions in FBOARDS.DAT, and the areas as the area list names them (its rows
// skip the free record 2).
// The Utilities list as it starts, and without its third entry.
inline const std::vector<std::string> kFive = {"FILE0001.ZIP", "FILE0002.ZIP", "FILE0003.ZIP",
                                               "FILE0004.ZIP", "FILE0005.ZIP"};
inline const std::vector<std::string> kFiveBut3 = {"FILE0001.ZIP", "FILE0002.ZIP", "FILE0004.ZIP",
                                                   "FILE0005.ZIP"};

constexpr bbs::AreaRef kUtils{1, 0}, kGames{2, 1}, kShared{3, 3}, kCdRom{4, 4};

class OpsTest : public bbs::BbsTest {
 protected:
  void SetUp() override {
    BbsTest::SetUp();
    bbs::ChangeRunFacts([&](bbs::RunFacts& f) { f.FboardsDirectory = "C:\\PLX\\"; });
    bbs::ChangeRunFacts([&](bbs::RunFacts& f) { f.SecondaryDataDir = "C:\\PLX\\DATA\\"; });
    Reset();
  }
  // Every list and file as it was at the start, the Utilities area open.
  void Reset() {
    for (const auto& entry : std::filesystem::directory_iterator(root_)) {
      std::filesystem::remove_all(entry.path());
    }
    WriteHostFile("PLX/FBOARDS.DAT", Area("Utilities", "UTILS", "C:\\FILES\\UTILS\\") +
                                         Area("Games", "GAMES", "C:\\FILES\\GAMES\\") +
                                         Area("", "", "") +
                                         Area("Shared folder", "SHARED", "C:\\FILES\\UTILS\\") +
                                         Area("CD-ROM Disc", "`CDROM", "C:\\CDROM\\", 1));
    WriteHostFile("FILES/UTILS/UTILS.DIR",
                  testing_support::DirBytes(testing_support::NumberedEntries(5)));
    WriteHostFile(
        "FILES/GAMES/GAMES.DIR",
        testing_support::DirBytes({testing_support::MakeEntry("DOOM    .ZIP", "Doom"),
                                   testing_support::MakeEntry("TETRIS  .ZIP", "Tetris")}));
    WriteHostFile("FILES/UTILS/SHARED.DIR", testing_support::DirBytes({}));
    WriteHostFile("PLX/DATA/CDROM.DIR",
                  testing_support::DirBytes({testing_support::MakeEntry("DISC    .TXT", "On CD")}));
    WriteHostFile("FILES/UTILS/FILE0003.ZIP", "the third file");
    WriteHostFile("CDROM/DISC.TXT", "on the disc");
    OpenArea(kUtils);
  }
  // What the file list editor does when it loads an area.
  static void OpenArea(const bbs::AreaRef& area) {
    ASSERT_TRUE(bbs::ReadAreaRecord(area.record, fileops::CurrentArea));
  }
  // The entry names of a host .DIR file, in order, and its header count.
  std::vector<std::string> Names(const std::string& relative, int* header = nullptr) const {
    const std::string bytes = ReadHostFile(relative);
    std::vector<std::string> names;
    for (size_t at = 0; at + bbs::kFileEntrySize <= bytes.size(); at += bbs::kFileEntrySize) {
      const auto entry = bbs::DecodeFileEntry(reinterpret_cast<const uint8_t*>(&bytes[at]));
      if (at == 0) {
        if (header) *header = entry.Blocks;
      } else {
        names.push_back(entry.FileName);
      }
    }
    return names;
  }
  static bbs::FileEntry Entry(const std::string& bytes, int record) {
    return bbs::DecodeFileEntry(
        reinterpret_cast<const uint8_t*>(&bytes[record * bbs::kFileEntrySize]));
  }
  // Types a text into the field that is asking, then Enter.
  static void Type(const std::string& text) {
    for (char c : text) tui::ScriptRaw({static_cast<uint8_t>(c), 0});
    tui::ScriptKeys({tui::key::Enter});
  }
  static bool Shows(int row, const std::string& text) {
    return tui::RowText(row).find(text) != std::string::npos;
  }
};

}  // namespace fileops
