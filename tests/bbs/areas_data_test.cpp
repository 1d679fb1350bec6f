// The area table from FBOARDS.DAT, reading one area back, and the .DIR path rule.
#include "bbs/areas_data.h"

#include <gtest/gtest.h>

#include "bbs/helpers.h"
#include "fileops/data_screens.h"
#include "support/bbs_fixture.h"
#include "tui/screen.h"

namespace bbs {
namespace {

// Points FboardsDirectory at the PLX host folder, where each test writes its FBOARDS.DAT.
class AreasData : public BbsTest {
 protected:
  void SetUp() override {
    BbsTest::SetUp();
    ChangeRunFacts([&](RunFacts& f) { f.FboardsDirectory = "C:\\PLX\\"; });
  }
};

// The file holds four whole records, one of them free, followed by 60 bytes that are not a whole
// record. The table skips the free slot, while each row keeps the index of its record in the file:
// 0, 2 and 3.
TEST_F(AreasData, RowsKeepTheRecordOfTheirAreaAcrossFreeSlots) {
  std::string free_slot = Area("Deleted area", "OLD", "C:\\OLD\\");
  // The first byte is the length prefix of the name, so setting it to 0 marks the slot free.
  free_slot[0] = 0;  // length 0: a free slot, its old text still there
  WriteHostFile("PLX/FBOARDS.DAT", Area("^1General ^3Uploads", "UPLOADS", "c:\\files\\up\\") +
                                       free_slot + Area("Text", "TEXT", "C:\\FILES\\TEXT\\") +
                                       Area("^1^2", "CODES", "C:\\FILES\\CODES\\") +
                                       std::string(60, 'x'));  // an area being appended
  fileops::LoadAreaTable();
  ASSERT_EQ(fileops::AreaTable.size(), 3u);
  // A row is 76 characters: a 4-digit row number and a space, the name in 35, a space, then the
  // path in 35. The ^n codes are removed and the path is uppercased.
  EXPECT_EQ(fileops::AreaTable[0].text,
            "   0 General Uploads                     C:\\FILES\\UP\\                       ");
  EXPECT_EQ(fileops::AreaTable[0].text.size(), 76u);
  EXPECT_EQ(fileops::AreaTable[0].record, 0);
  // The number follows the row, not the record, so Text at record 2 is numbered 1.
  EXPECT_EQ(fileops::AreaTable[1].text.substr(0, 10), "   1 Text ");
  EXPECT_EQ(fileops::AreaTable[1].record, 2);
  // A name made only of codes leaves a blank name column.
  EXPECT_EQ(fileops::AreaTable[2].text.substr(5, 35), std::string(35, ' '));
  EXPECT_EQ(fileops::AreaTable[2].record, 3);

  AreaRecord area;
  ASSERT_TRUE(ReadAreaRecord(fileops::AreaTable[1].record, area));
  EXPECT_EQ(area.AreaName, "Text");
  EXPECT_EQ(AreaRecordCount(), 4);
  int error = 0;
  // Index 4 is the trailing 60 bytes, which AreaRecordCount does not count, so the read fails and
  // sets error.
  EXPECT_FALSE(ReadAreaRecord(4, area, &error));
  EXPECT_NE(error, 0);
}

TEST_F(AreasData, LongTextsAreCutToTheirColumns) {
  const std::string name(39, 'N');
  const std::string path = "C:\\" + std::string(27, 'P');
  WriteHostFile("PLX/FBOARDS.DAT", Area(name, "X", path));
  fileops::LoadAreaTable();
  ASSERT_EQ(fileops::AreaTable.size(), 1u);
  EXPECT_EQ(fileops::AreaTable[0].text,
            "   0 " + std::string(35, 'N') + " " + path.substr(0, 30) + std::string(5, ' '));
}

TEST_F(AreasData, AllEmptyRecordsGiveAnEmptyTable) {
  WriteHostFile("PLX/FBOARDS.DAT", std::string(3 * kAreaRecordSize, '\0'));
  // The stale row shows that LoadAreaTable replaces the table rather than appending to it.
  fileops::AreaTable.push_back({"stale", 9});
  fileops::LoadAreaTable();
  EXPECT_TRUE(fileops::AreaTable.empty());
}

TEST_F(AreasData, AMissingFileIsReportedAndEndsTheRun) {
  tui::ScriptKeys({'x'});
  try {
    fileops::LoadAreaTable();
    FAIL() << "the run went on";
  } catch (const ProgramEnded& end) {
    // The error waits for one key, which uses up the scripted 'x', and then ends the run with code
    // 1.
    EXPECT_EQ(end.code, 1);
  }
  EXPECT_EQ(tui::ScriptLeft(), 0u);
}

// With no key scripted the run stops at its key wait, where the message stands.
TEST_F(AreasData, AMissingFileShowsItsErrorNumberAtTheKeyWait) {
  EXPECT_THROW(fileops::LoadAreaTable(), tui::ScriptExhausted);
  // C:\\PLX is not there: path not found.
  const std::string message = "Error reading FBOARDS.DAT! IOResult 3";
  EXPECT_EQ(tui::RowText(12).find(message), Centred(message)) << tui::RowText(12);
  EXPECT_EQ(tui::CellAt(22, 12).attr, tui::Attr(14, 0));
  EXPECT_EQ(tui::RowText(25).find("Press any key"), Centred("Press any key"));
  EXPECT_EQ(tui::CellAt(1, 25).attr, tui::Attr(14, 1));
}

// An '@' mark takes the list from PrimaryDataDir and a '`' mark from SecondaryDataDir, uppercased
// and with a backslash added. With no mark, the list comes from the uppercased download path, with
// a backslash added where it lacks one.
TEST_F(AreasData, DirFilePathFollowsTheMark) {
  ChangeRunFacts([&](RunFacts& f) { f.PrimaryDataDir = "C:\\PLX\\DATA\\"; });
  ChangeRunFacts([&](RunFacts& f) { f.SecondaryDataDir = "c:\\plx\\msgs"; });
  struct Case {
    const char* dir_file;
    const char* download;
    const char* want;
  };
  const Case cases[] = {
      {"@SYSOP", "C:\\FILES\\SYSOP\\", "C:\\PLX\\DATA\\SYSOP.DIR"},
      {"`CDROM", "C:\\CD\\", "C:\\PLX\\MSGS\\CDROM.DIR"},
      {"UTILS", "c:\\files\\utils\\", "C:\\FILES\\UTILS\\UTILS.DIR"},
      {"UTILS", "C:\\FILES\\UTILS", "C:\\FILES\\UTILS\\UTILS.DIR"},
  };
  // Only the parent folders exist beforehand, so the checks below show what DirFilePath created.
  std::filesystem::create_directories(Host("FILES"));
  std::filesystem::create_directories(Host("PLX"));
  for (const auto& c : cases) {
    AreaRecord area = BlankArea();
    area.DirFileName = c.dir_file;
    area.DownloadPath = c.download;
    EXPECT_EQ(DirFilePath(area), c.want);
  }
  // Building a path creates the folders that hold the list, as opening an area does.
  EXPECT_TRUE(std::filesystem::is_directory(Host("PLX/DATA")));
  EXPECT_TRUE(std::filesystem::is_directory(Host("FILES/UTILS")));
}

}  // namespace
}  // namespace bbs
