/*
 * Tests the lost-file scan, which appends every 8.3-named file in an area's folder that its .DIR
 * list lacks. LostFileBlocks turns a byte size into the entry's block count. AddLostFilesCore
 * scans, can run dry, and returns the counts and found files. AddLostFiles runs it, shows the
 * counts and waits for a key. The cases check which names are added or left out, the fields a new
 * entry gets, the screen text, error paths, and that a list cut off part-way still holds whole
 * entries.
 */
#include "fileops/lost_files.h"

#include <gtest/gtest.h>

#include "bbs/dirfile.h"
#include "bbs/helpers.h"
#include "bbs/state.h"
#include "fileops/area_fixture.h"
#include "fileops/screen_state.h"
#include "support/faults.h"
#include "support/testing.h"
#include "tui/screen.h"

namespace fileops {
namespace {

namespace key = tui::key;
using testing_support::MakeEntry;
using testing_support::Text;

// The traced cases fit floor(size / 128), raised to 1 for any non-empty file and held at 65535.
// For example 127 gives 1, 256 gives 2, and 8388608 / 128 = 65536 is held at 65535.
TEST(LostFileBlocks, SizeInBlocksHeldAtTheFieldsLimit) {
  const struct {
    int64_t size;
    uint16_t blocks;
  } cases[] = {{0, 0},   {1, 1},   {100, 1},         {127, 1},         {128, 1},
               {255, 1}, {256, 2}, {8388607, 65535}, {8388608, 65535}, {int64_t{5} << 32, 65535}};
  for (const auto& c : cases) EXPECT_EQ(LostFileBlocks(c.size), c.blocks) << c.size;
}

class LostFilesTest : public testing_support::UtilsAreaTest {
 protected:
  // Fills the file with size 'x' bytes, so only its length matters to the block count.
  void WriteFile(const std::string& name, size_t size) {
    WriteHostFile("FILES/UTILS/" + name, std::string(size, 'x'));
  }
};

TEST_F(LostFilesTest, AddsUnlistedFilesAtTheEndInFolderOrder) {
  const bbs::FileEntry listed = MakeEntry("LISTED  .ZIP", "Listed already");
  WriteEntries({listed, MakeEntry("NOEXT   .   ", "A name without extension")});
  WriteFile("LISTED.ZIP", 10);
  WriteFile("NOEXT", 10);
  WriteFile("C.TXT", 256);
  WriteFile("B.TXT", 100);
  WriteFile("EMPTY.TXT", 0);
  WriteFile("UTILS.BAK", 147);
  WriteFile("OTHER.DIR", 147);
  WriteFile("OTHER.DJ$", 147);
  WriteFile("FILESBBS.$$$", 20);
  // Not an 8.3 name: it is neither counted as checked nor added, only reported as passed over.
  WriteFile("Long-Name.txt", 10);
  std::filesystem::create_directories(Host("FILES/UTILS/SUB"));
  // Gives C.TXT its description; FILES.BBS is itself unlisted and so is added too.
  WriteHostFile("FILES/UTILS/FILES.BBS", "C.TXT         From FILES.BBS\r\n");
  // One Enter for the closing key wait; ScriptLeft() later proves it was used and nothing else was
  // asked.
  tui::ScriptKeys({key::Enter});
  AddLostFiles();

  const auto entries = ReadEntries();
  // UTILS.DIR itself, OTHER.DIR and the files of unfinished writes are never added; the .BAK
  // is.
  const std::vector<std::string> names = {"LISTED  .ZIP", "NOEXT   .   ", "B       .TXT",
                                          "C       .TXT", "EMPTY   .TXT", "FILES   .BBS",
                                          "UTILS   .BAK"};
  ASSERT_EQ(entries.size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(entries[i].FileName, names[i]);
  // The entry already listed is kept byte for byte and stays first.
  EXPECT_EQ(entries[0].raw, bbs::EncodeFileEntry(listed));
  // The header count follows the seven entries now in the list.
  EXPECT_EQ(header_count_, 7);

  const bbs::FileEntry& b = entries[2];
  EXPECT_EQ(b.Blocks, 1);
  // A file with no FILES.BBS line gets "." as its description.
  EXPECT_EQ(b.Description, ".");
  EXPECT_EQ(b.UploadedBy, "Joe Sysop");
  EXPECT_EQ(b.UploadDate, "07/04/94");
  EXPECT_EQ(b.UploadDay, bbs::DayNumber(7, 4, 94));
  EXPECT_EQ(b.Downloads, 0);
  EXPECT_EQ(b.StatusFlags, 0);
  EXPECT_EQ(b.FilePoints, 0);
  EXPECT_EQ(entries[3].Blocks, 2);
  EXPECT_EQ(entries[3].Description, "From FILES.BBS");
  EXPECT_EQ(entries[4].Blocks, 0);

  // 11 checked means the twelve files on disk, UTILS.DIR included, less Long-Name.txt; the SUB
  // folder is not counted.
  EXPECT_EQ(Text(30, 10, 21), "DOS Files checked: 11");
  // 5 added: B, C, EMPTY, FILES.BBS and UTILS.BAK.
  EXPECT_EQ(Text(30, 12, 21), "PLX Files added  : 5 ");
  EXPECT_EQ(Text(30, 14, 21), "FBBS Desc's added: 1 ");
  EXPECT_EQ(Text(30, 16, 23), "Lost file scan complete");
  EXPECT_NE(tui::RowText(17).find("1 non-8.3 names passed over"), std::string::npos);
  EXPECT_EQ(tui::ScriptLeft(), 0u);
}

TEST_F(LostFilesTest, AllListedGivesNoneTwice) {
  WriteEntries({MakeEntry("A       .ZIP", "A"), MakeEntry("README  .   ", "No extension")});
  WriteFile("A.ZIP", 10);
  WriteFile("README", 10);
  tui::ScriptKeys({key::Enter});
  AddLostFiles();
  EXPECT_EQ(Text(49, 12, 4), "None");
  EXPECT_EQ(Text(49, 14, 4), "None");
  // "None" takes the place of a zero count, drawn in the count colour.
  EXPECT_EQ(tui::CellAt(49, 12).attr, tui::Attr(11, 1));
  EXPECT_EQ(ReadEntries().size(), 2u);
  EXPECT_EQ(tui::RowText(17).find("passed over"), std::string::npos);
}

TEST_F(LostFilesTest, DryRunCountsTheSameAndWritesNothing) {
  WriteEntries({});
  WriteFile("A.ZIP", 300);
  WriteFile("B.ZIP", 0);
  WriteFile("Not-Dos-Name.zip", 1);
  const std::string before = ReadHostFile("FILES/UTILS/UTILS.DIR");
  // true asks for a dry run: everything is counted but the list is not written.
  const LostFilesResult dry = AddLostFilesCore(fileops::CurrentArea, true);
  EXPECT_EQ(ReadHostFile("FILES/UTILS/UTILS.DIR"), before);
  EXPECT_EQ(dry.seen, 3);  // UTILS.DIR is seen, never added
  EXPECT_EQ(dry.added, 2);
  EXPECT_EQ(dry.passed_over, 1);
  ASSERT_EQ(dry.files.size(), 2u);
  EXPECT_EQ(dry.files[0].name, "A.ZIP");
  // 300 bytes gives 300 / 128 = 2 blocks.
  EXPECT_EQ(dry.files[0].blocks, 2);

  const LostFilesResult real = AddLostFilesCore(fileops::CurrentArea, false);
  EXPECT_EQ(real.added, dry.added);
  EXPECT_EQ(real.seen, dry.seen);
  // A third run finds nothing, because the real run listed both files.
  EXPECT_EQ(AddLostFilesCore(fileops::CurrentArea, false).added, 0);
}

TEST_F(LostFilesTest, UnreadableListStopsTheScan) {
  WriteFile("A.ZIP", 10);
  // No .DIR file was written, so the scan stops before any key wait; no keys are scripted.
  AddLostFiles();  // no .DIR: no key wait
  EXPECT_NE(tui::RowText(11).find("Error reading the .DIR file list."), std::string::npos);
}

TEST_F(LostFilesTest, FailedAppendIsShownAndChangesNothing) {
  WriteEntries({});
  WriteFile("A.ZIP", 10);
  const std::string before = ReadHostFile("FILES/UTILS/UTILS.DIR");
  // Fails the first write with kDiskFull, whose error number the message shows.
  dos::SetFaultPlan(
      dos::FaultPlan{dos::FaultOp::kWrite, 1, dos::FaultAction::kFail, dos::kDiskFull});
  tui::ScriptKeys({key::Enter});
  AddLostFiles();
  dos::SetFaultPlan(std::nullopt);
  EXPECT_NE(tui::RowText(8).find("Error writing the .DIR file list - 39"), std::string::npos);
  EXPECT_EQ(tui::ScriptLeft(), 0u);
  EXPECT_EQ(ReadEntries().size(), 0u);
  // Neither the entries nor the header count change when the append fails.
  EXPECT_EQ(header_count_, 0);
}

// Cut off at any point, the list holds its old entries and the new ones appended so far,
// each whole, in order.
TEST_F(LostFilesTest, ScanCutOffAnywhereLeavesWholeEntries) {
  const std::vector<bbs::FileEntry> before = {MakeEntry("OLD     .ZIP", "Old")};
  WriteFile("OLD.ZIP", 10);
  WriteFile("NEW1.ZIP", 200);
  WriteFile("NEW2.ZIP", 300);
  auto run = [] { return AddLostFilesCore(fileops::CurrentArea, false).error; };
  WriteEntries(before);
  // Counts the fault points one clean run passes through, so that each one can be cut in turn.
  const int points = testing_support::CountFaultPoints([&] { run(); });
  ASSERT_GT(points, 2);
  const std::vector<std::string> expected = {"OLD     .ZIP", "NEW1    .ZIP", "NEW2    .ZIP"};
  // From the sizes 10, 200 and 300 bytes, by the same floor-by-128 rule.
  const uint16_t kBlocks[] = {1, 1, 2};
  for (dos::FaultAction action : {dos::FaultAction::kStop, dos::FaultAction::kTear}) {
    for (int n = 1; n <= points; ++n) {
      WriteEntries(before);
      // Runs the scan in a child process that stops at the n-th fault point of any kind.
      testing_support::RunInChild(run, dos::FaultPlan{dos::FaultOp::kAny, n, action});
      const auto entries = ReadEntries();
      // The old entry survives every cut.
      ASSERT_GE(entries.size(), 1u) << n;
      ASSERT_LE(entries.size(), expected.size()) << n;
      for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].FileName, expected[i]) << "cut at point " << n;
        EXPECT_EQ(entries[i].Blocks, kBlocks[i]) << "cut at point " << n;
      }
      // The header may trail the appended entries after a cut, but never counts more than are
      // there.
      EXPECT_LE(header_count_, static_cast<int>(entries.size()));
    }
  }
}

}  // namespace
}  // namespace fileops
