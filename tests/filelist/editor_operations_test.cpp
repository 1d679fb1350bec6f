// The file list editor's F8, F9 and F10 reach their screens and the list is reloaded after
// each.
#include <gtest/gtest.h>

#include "bbs/dirfile.h"
#include "bbs/state.h"
#include "filelist/editor.h"
#include "filelist/load_fixture.h"
#include "fileops/data_screens.h"
#include "support/testing.h"
#include "tui/screen.h"

namespace filelist {
namespace {

namespace key = tui::key;

class EditorOperationsTest : public testing_support::DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    bbs::ResetRunState();
    bbs::ChangeRunFacts([&](bbs::RunFacts& f) { f.FboardsDirectory = "C:\\PLX\\"; });
    bbs::ChangeRunFacts([&](bbs::RunFacts& f) { f.SysopName = "Joe Sysop"; });
    WriteHostFile("PLX/FBOARDS.DAT",
                  testing_support::FboardsBytes({{"Utilities", "UTILS", "C:\\FILES\\UTILS\\"}}));
  }
};

TEST_F(EditorOperationsTest, FilesBbsLostFilesAndDiskListingFromTheKeys) {
  WriteHostFile("FILES/UTILS/UTILS.DIR",
                testing_support::DirBytes({testing_support::MakeEntry("A       .ZIP", ".")}));
  WriteHostFile("FILES/UTILS/A.ZIP", "a");
  WriteHostFile("FILES/UTILS/LOST.ZIP", "lost");
  WriteHostFile("FILES/UTILS/FILES.BBS", "A.ZIP         Alpha\r\nLOST.ZIP      Found again\r\n");
  tui::ScriptKeys({key::F9, key::Enter,              // lost files, then a key
                   key::F8, key::Enter, key::Enter,  // Read_From_FBBS, then a key
                   key::F10});
  tui::ScriptKeys({key::Esc, key::Esc});  // out of the disk listing, out of the editor
  EditFileList({1, 0});

  bbs::DirFile dir;
  ASSERT_EQ(bbs::OpenDirFile("C:\\FILES\\UTILS\\UTILS.DIR", dir), 0);
  ASSERT_EQ(bbs::RecordCount(dir), 4);
  EXPECT_EQ(fileops::ReadRecord(dir, 1).Description, "Alpha");
  EXPECT_EQ(fileops::ReadRecord(dir, 2).FileName, "FILES   .BBS");
  EXPECT_EQ(fileops::ReadRecord(dir, 3).FileName, "LOST    .ZIP");
  EXPECT_EQ(fileops::ReadRecord(dir, 3).Description, "Found again");
  bbs::CloseDirFile(dir);
  EXPECT_EQ(tui::ScriptLeft(), 0u);
}

}  // namespace
}  // namespace filelist
