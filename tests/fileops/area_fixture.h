// One area, "Utilities", with its .DIR and files in C:\FILES\UTILS\, as the current area.
#pragma once

#include <string>
#include <vector>

#include "bbs/dirfile.h"
#include "bbs/state.h"
#include "filelist/load_fixture.h"
#include "fileops/screen_state.h"
#include "fileops/data_screens.h"
#include "support/testing.h"
#include "tui/screen.h"

namespace testing_support {

class UtilsAreaTest : public DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    bbs::ResetRunState();
    // What an earlier test left in the shared screen state (a CD-ROM flag) is not this one's.
    fileops::ResetScreenState();
    bbs::ChangeRunFacts([&](bbs::RunFacts& f) { f.SysopName = "Joe Sysop"; });
    fileops::CurrentArea.AreaName = "Utilities";
    fileops::CurrentArea.DirFileName = "UTILS";
    fileops::CurrentArea.DownloadPath = "C:\\FILES\\UTILS\\";
  }
  void WriteEntries(const std::vector<bbs::FileEntry>& entries) {
    WriteHostFile("FILES/UTILS/UTILS.DIR", DirBytes(entries));
  }
  // The entries of the list as the next open finds them; the header's count in
  // header_count_.
  std::vector<bbs::FileEntry> ReadEntries() {
    bbs::DirFile dir;
    EXPECT_EQ(bbs::OpenDirFile("C:\\FILES\\UTILS\\UTILS.DIR", dir), 0);
    std::vector<bbs::FileEntry> entries;
    for (int32_t i = 1; i < bbs::RecordCount(dir); ++i)
      entries.push_back(fileops::ReadRecord(dir, i));
    header_count_ = bbs::RecordCount(dir) > 0 ? fileops::ReadRecord(dir, 0).Blocks : -1;
    bbs::CloseDirFile(dir);
    return entries;
  }
  int header_count_ = -1;
};

// Columns x to x + length - 1 of screen row y.
inline std::string Text(int x, int y, int length) {
  return tui::RowText(y).substr(x - 1, length);
}

}  // namespace testing_support
