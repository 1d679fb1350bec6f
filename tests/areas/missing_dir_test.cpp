// The walk that refreshes every .DIR header and offers new .DIR files.
#include "areas/missing_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/startup.h"
#include "filelist/sort_dir_files.h"
#include "fileops/screen_state.h"
#include "support/testing.h"
#include "tui/endprogram.h"
#include "tui/field.h"
#include "tui/screen.h"

namespace areas {
namespace {

using dir_files::DirBytes;
using dir_files::Entry;
using dir_files::Records;
using tui::key::Enter;
using tui::key::Right;
namespace fs = std::filesystem;

class MissingDirTest : public testing_support::DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    dir_files::UsePlxGlobals();
    tui::InitFieldSettings();
    // Areas in walk order: a header-only list, a marked area with none, a blank record,
    // and a list of 3 entries whose header says 7.
    WriteHostFile("PLX/FBOARDS.DAT", dir_files::Area("Empty", "EMPTY", "C:\\E\\") +
                                         dir_files::Area("Marked", "@MARKED", "D:\\CDROM\\") +
                                         dir_files::Area("", "", "") +
                                         dir_files::Area("Full \x03"
                                                         "1area",
                                                         "FULL", "C:\\F\\"));
    WriteHostFile("E/EMPTY.DIR", DirBytes({}));
    full_ = DirBytes({Entry("A"), Entry("B"), Entry("C")}, 7);
    WriteHostFile("F/FULL.DIR", full_);
    tui::KeyIdleHook = [this] { questions_.push_back(tui::RowText(10)); };
  }
  void TearDown() override {
    tui::KeyIdleHook = nullptr;
    DosTest::TearDown();
  }
  std::string full_;
  std::vector<std::string> questions_;
};

TEST_F(MissingDirTest, YesEverywhereCreatesTheMissingFiles) {
  tui::ScriptKeys({Enter, Enter, Enter});
  CreateMissingDirFiles();
  EXPECT_EQ(tui::ScriptLeft(), 0u);

  // The header-only list is replaced by a header counting 1 and the FILES.BBS entry.
  for (const char* path : {"E/EMPTY.DIR", "PLX/DATA1/MARKED.DIR"}) {
    SCOPED_TRACE(path);
    const std::string bytes = ReadHostFile(path);
    ASSERT_EQ(bytes.size(), 2u * 147);
    std::string header(147, '\0');
    header[95] = 1;
    EXPECT_EQ(bytes.substr(0, 147), header);
    const bbs::FileEntry e = Records(bytes)[1];
    EXPECT_EQ(e.FileName, "FILES   .BBS");
    EXPECT_EQ(e.Description, "File listing of this area");
    EXPECT_EQ(e.UploadedBy, "Joe Sysop");
    EXPECT_EQ(e.UploadDate, "07/04/94");
    EXPECT_EQ(e.UploadDay, 3471);
    EXPECT_EQ(e.Downloads, 0);
    EXPECT_EQ(e.Blocks, 0);
    EXPECT_EQ(e.FilePoints, 0);
    EXPECT_EQ(e.StatusFlags, 0);
  }
  ASSERT_EQ(questions_.size(), 3u);
  EXPECT_NE(questions_[1].find("Create new C:\\E\\EMPTY.DIR? "), std::string::npos);
  EXPECT_NE(questions_[2].find("Create new C:\\PLX\\DATA1\\MARKED.DIR? "), std::string::npos);

  // The last area walked: its count, its OK line, and its header set to 3.
  EXPECT_NE(tui::RowText(13).find("Records in Area : Full area - 3"), std::string::npos)
      << tui::RowText(13);
  EXPECT_NE(tui::RowText(15).find("C:\\F\\FULL.DIR file OK, no new .DIR file needed."),
            std::string::npos);
  EXPECT_NE(tui::RowText(11).find("C:\\F\\"), std::string::npos);
  const std::string full = ReadHostFile("F/FULL.DIR");
  EXPECT_EQ(Records(full)[0].Blocks, 3);
  EXPECT_EQ(full.substr(147), full_.substr(147));
  EXPECT_FALSE(fs::exists(Host(".DIR")));
}

TEST_F(MissingDirTest, NoToTheFirstQuestionTouchesNothing) {
  tui::ScriptKeys({Right, Enter});
  CreateMissingDirFiles();
  EXPECT_EQ(ReadHostFile("F/FULL.DIR"), full_);
  EXPECT_EQ(ReadHostFile("E/EMPTY.DIR"), DirBytes({}));
  EXPECT_FALSE(fs::exists(Host("PLX/DATA1/MARKED.DIR")));
  EXPECT_NE(tui::RowText(13).find("Want to create new .DIR files in Areas without them? "),
            std::string::npos);
}

TEST_F(MissingDirTest, NoToEveryOfferStillRefreshesEveryHeader) {
  fileops::WorkingRecord = Entry("LEFTOVER");
  tui::ScriptKeys({Enter, Right, Enter, Right, Enter});
  CreateMissingDirFiles();
  EXPECT_EQ(tui::ScriptLeft(), 0u);
  EXPECT_FALSE(fs::exists(Host("PLX/DATA1/MARKED.DIR")));
  // The header is the working record with the count, as every header refresh writes it.
  const auto empty = Records(ReadHostFile("E/EMPTY.DIR"));
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_EQ(empty[0].Blocks, 0);
  EXPECT_EQ(empty[0].FileName, "LEFTOVER");
  EXPECT_EQ(Records(ReadHostFile("F/FULL.DIR"))[0].Blocks, 3);
  EXPECT_NE(tui::RowText(13).find("Full area - 3"), std::string::npos);
}

TEST_F(MissingDirTest, AFileThatCannotBeCreatedIsReportedAndTheWalkGoesOn) {
  // Drive Q: is not mapped, so the marked area's data directory cannot hold a file.
  bbs::ChangeRunFacts([&](bbs::RunFacts& f) { f.PrimaryDataDir = "Q:\\DATA\\"; });
  tui::ScriptKeys({Enter, Right, Enter, Enter, 'k'});
  std::vector<std::string> row15;
  tui::KeyIdleHook = [&] { row15.push_back(tui::RowText(15)); };
  CreateMissingDirFiles();
  EXPECT_EQ(tui::ScriptLeft(), 0u);
  ASSERT_EQ(row15.size(), 5u);
  EXPECT_NE(row15[4].find("Cannot create Q:\\DATA\\MARKED.DIR"), std::string::npos) << row15[4];
  EXPECT_EQ(Records(ReadHostFile("F/FULL.DIR"))[0].Blocks, 3);
}

TEST_F(MissingDirTest, AnEntryAddedWhileTheOfferIsOpenIsKept) {
  // The BBS adds an upload to the header-only list while its question waits.
  const std::string grown = DirBytes({Entry("NEW")});
  tui::KeyIdleHook = [&] {
    if (tui::RowText(10).find("EMPTY.DIR? ") != std::string::npos) {
      WriteHostFile("E/EMPTY.DIR", grown);
    }
  };
  tui::ScriptKeys({Enter, Enter, Right, Enter});
  CreateMissingDirFiles();
  EXPECT_EQ(tui::ScriptLeft(), 0u);
  EXPECT_EQ(ReadHostFile("E/EMPTY.DIR"), grown);
}

TEST_F(MissingDirTest, AListThatCannotBeOpenedIsNotOffered) {
  fs::permissions(Host("F/FULL.DIR"), fs::perms::owner_read | fs::perms::group_read);
  // The reason is held until a key, not overwritten by the next area at once.
  std::string held;
  tui::ScriptKeys({Enter, Enter, Enter, 'k'});
  tui::KeyIdleHook = [&] {
    if (tui::ScriptLeft() == 1) held = tui::RowText(15);
  };
  CreateMissingDirFiles();
  EXPECT_EQ(tui::ScriptLeft(), 0u);
  EXPECT_EQ(ReadHostFile("F/FULL.DIR"), full_);
  EXPECT_NE(held.find("C:\\F\\FULL.DIR cannot be opened - error 5  Press any key"),
            std::string::npos)
      << held;
}

TEST_F(MissingDirTest, WithoutFboardsTheProgramEndsAfterSayingWhy) {
  fs::remove(Host("PLX/FBOARDS.DAT"));
  tui::SetEndProgramHandler([](int code) { throw code; });
  tui::KeyIdleHook = [this] { questions_.push_back(tui::RowText(13)); };
  tui::ScriptKeys({Enter, 'k'});
  int exit_code = -1;
  try {
    CreateMissingDirFiles();
  } catch (int code) {
    exit_code = code;
  }
  tui::SetEndProgramHandler(nullptr);
  EXPECT_EQ(exit_code, 1);
  ASSERT_EQ(questions_.size(), 2u);
  EXPECT_NE(questions_[1].find("C:\\PLX\\FBOARDS.DAT not found.  MORVEL is useless without it."),
            std::string::npos)
      << questions_[1];
}

}  // namespace
}  // namespace areas
