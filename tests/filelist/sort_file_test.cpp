// Sorting .DIR files on disk: what is written, the header count, and the two commands.
#include <gtest/gtest.h>

#include <filesystem>

#include "bbs/dirfile.h"
#include "support/faults.h"

#include "filelist/sort.h"
#include "filelist/sort_dir_files.h"
#include "support/testing.h"
#include "tui/field.h"
#include "tui/screen.h"

namespace filelist {
namespace {

using dir_files::DirBytes;
using dir_files::Entry;
using dir_files::Records;
namespace fs = std::filesystem;

class SortFileTest : public testing_support::DosTest {
 protected:
  // UsePlxGlobals puts the BBS in C:\PLX with DATA1 as the primary data directory, which is where
  // the "@" areas below keep their lists.
  void SetUp() override {
    DosTest::SetUp();
    dir_files::UsePlxGlobals();
    tui::InitFieldSettings();
  }
  void WriteAreas(const std::string& records) { WriteHostFile("PLX/FBOARDS.DAT", records); }
  // One area, "Area one", whose list is C:\FILES\AREA1.DIR.
  void OneArea(const std::string& dir_bytes) {
    WriteAreas(dir_files::Area("Area one", "AREA1", "C:\\FILES\\"));
    WriteHostFile("FILES/AREA1.DIR", dir_bytes);
  }
  // Marks the file as old, so that any write shows in its modification time.
  fs::file_time_type Age(const std::string& relative) {
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365);
    fs::last_write_time(Host(relative), old);
    // The time is read back rather than taken from `old`, so later comparisons use the time at the
    // precision the file system stores.
    return fs::last_write_time(Host(relative));
  }
  // Record 0 is the header, so the names start at record 1.
  std::vector<std::string> Names(const std::string& relative) {
    std::vector<std::string> names;
    const auto records = Records(ReadHostFile(relative));
    for (size_t i = 1; i < records.size(); ++i) names.push_back(records[i].FileName);
    return names;
  }
};

TEST_F(SortFileTest, FilesAlreadyInOrderAreNotWritten) {
  const std::vector<bbs::FileEntry> descending = {Entry("BIG", 90), Entry("MID", 50),
                                                  Entry("MID2", 50), Entry("SMALL", 10)};
  struct Case {
    const char* name;
    std::vector<bbs::FileEntry> entries;
    const char* message;
  };
  // MID and MID2 tie at 50, so a descending file with equal keys must also count as in order and
  // stay unwritten.
  const std::vector<Case> cases = {
      {"header only", {}, "Area one - 0 files, now sorted."},
      {"one entry", {Entry("ONE", 5)}, "Area one - 1 files, now sorted."},
      {"descending sizes sorted descending", descending, "Area one - 4 files, now sorted."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = DirBytes(c.entries);
    OneArea(bytes);
    // Aged so that any rewrite, even of identical bytes, changes the time checked below.
    const auto before = Age("FILES/AREA1.DIR");
    SortTotals totals;
    SortDirFile(0, SortKey::kSize, true, totals);
    EXPECT_EQ(ReadHostFile("FILES/AREA1.DIR"), bytes);
    EXPECT_EQ(fs::last_write_time(Host("FILES/AREA1.DIR")), before);
    EXPECT_NE(tui::RowText(15).find(c.message), std::string::npos) << tui::RowText(15);
    EXPECT_EQ(totals.bases, 1);
    EXPECT_EQ(totals.files, static_cast<int64_t>(c.entries.size()));
  }
}

TEST_F(SortFileTest, AscendingReversesTheDescendingFile) {
  // A strictly descending file must come out fully reversed, with the header count rewritten as 5.
  OneArea(
      DirBytes({Entry("E", 90), Entry("D", 70), Entry("C", 50), Entry("B", 30), Entry("A", 10)}));
  SortTotals totals;
  SortDirFile(0, SortKey::kSize, false, totals);
  EXPECT_EQ(Names("FILES/AREA1.DIR"), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
  EXPECT_EQ(Records(ReadHostFile("FILES/AREA1.DIR"))[0].Blocks, 5);
  EXPECT_NE(tui::RowText(13).find("Updating Area one .DIR file."), std::string::npos);
  EXPECT_NE(tui::RowText(12).find("Loading C:\\FILES\\AREA1.DIR"), std::string::npos);
}

TEST_F(SortFileTest, RecordsAreMovedByteForByte) {
  // Bytes past a text's length belong to the record and travel with it.
  bbs::FileEntry b = Entry("B       .ZIP");
  // Sorting by name puts A first, so whole 147-byte records must swap: after the sort, bytes 147
  // to 293 hold what was at 294 to 440, and the other way round.
  b.raw[50] = 0x5A;
  b.raw[94] = 0x77;
  bbs::FileEntry a = Entry("A       .ZIP");
  OneArea(DirBytes({b, a}));
  const std::string before = ReadHostFile("FILES/AREA1.DIR");
  SortTotals totals;
  SortDirFile(0, SortKey::kName, false, totals);
  const std::string after = ReadHostFile("FILES/AREA1.DIR");
  EXPECT_EQ(after.substr(147, 147), before.substr(294, 147));
  EXPECT_EQ(after.substr(294, 147), before.substr(147, 147));
}

TEST_F(SortFileTest, AHeaderCountThatDisagreesIsCorrectedNotObeyed) {
  const std::vector<bbs::FileEntry> entries = {Entry("C"), Entry("A"), Entry("B")};
  struct Case {
    const char* name;
    int count;
    std::string tail;
  };
  // The header count is not obeyed; the records are counted from the file length, three whole
  // entries here. With counts of 7, 1 or 0 the result is the same three sorted entries with a
  // header of 3, and a trailing 20-byte partial record stays after them unchanged.
  const std::vector<Case> cases = {
      {"count beyond the end", 7, ""},
      {"count short of the records", 1, ""},
      {"count 0", 0, ""},
      {"a partial record at the end is kept", 3, std::string(20, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OneArea(DirBytes(entries, c.count) + c.tail);
    SortTotals totals;
    SortDirFile(0, SortKey::kName, false, totals);
    const std::string after = ReadHostFile("FILES/AREA1.DIR");
    EXPECT_EQ(after.size(), 4 * 147 + c.tail.size());
    EXPECT_EQ(after.substr(4 * 147), c.tail);
    EXPECT_EQ(Records(after)[0].Blocks, 3);
    EXPECT_EQ(Names("FILES/AREA1.DIR"), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(totals.files, 3);
  }
}

TEST_F(SortFileTest, AMissingFileIsCreatedWithAnEmptyHeader) {
  WriteAreas(dir_files::Area("Area one", "AREA1", "C:\\FILES\\"));
  SortTotals totals;
  SortDirFile(0, SortKey::kName, false, totals);
  // A missing list is created as one all-zero 147-byte header and still counts as a base with no
  // files.
  EXPECT_EQ(ReadHostFile("FILES/AREA1.DIR"), std::string(147, '\0'));
  EXPECT_EQ(totals.files, 0);
  EXPECT_EQ(totals.bases, 1);
}

TEST_F(SortFileTest, AListThatCannotBeOpenedIsLeftAlone) {
  const std::string bytes = DirBytes({Entry("B"), Entry("A")});
  OneArea(bytes);
  // With read-only permission, opening fails with error 5, the bytes stay as they were,
  // SortDirFile returns false and the base is not counted.
  fs::permissions(Host("FILES/AREA1.DIR"), fs::perms::owner_read);
  SortTotals totals;
  tui::ScriptKeys({'k'});  // the report waits for a key
  EXPECT_FALSE(SortDirFile(0, SortKey::kName, false, totals));
  EXPECT_EQ(ReadHostFile("FILES/AREA1.DIR"), bytes);
  EXPECT_NE(tui::RowText(15).find("Cannot open C:\\FILES\\AREA1.DIR - 5"), std::string::npos);
  EXPECT_EQ(totals.bases, 0);

  // From the file list editor: no "Sorted" box claims the list was sorted.
  tui::ScriptKeys({tui::key::Enter, tui::key::Enter, 'k'});
  // The two Enters take the proposed choices in both menus, and 'k' dismisses the error report.
  SortOneArea(bbs::AreaRef{1, 0});
  EXPECT_EQ(tui::RowText(13).find("Sorted"), std::string::npos);
  EXPECT_EQ(tui::ScriptLeft(), 0u);
  EXPECT_EQ(ReadHostFile("FILES/AREA1.DIR"), bytes);
}

TEST_F(SortFileTest, SortOneAreaByProposedDirection) {
  OneArea(DirBytes({Entry("S", 10), Entry("L", 90), Entry("M", 50)}));
  // Size is the third word; its proposed direction is descending.
  tui::ScriptKeys({tui::key::Right, tui::key::Right, tui::key::Enter, tui::key::Enter, 'k'});
  SortOneArea(bbs::AreaRef{1, 0});
  EXPECT_EQ(Names("FILES/AREA1.DIR"), (std::vector<std::string>{"L", "M", "S"}));
  EXPECT_NE(tui::RowText(13).find("Sorted \"Area one\" - 3 files."), std::string::npos);
  EXPECT_NE(tui::RowText(14).find(" Press any key to continue "), std::string::npos);
  EXPECT_EQ(tui::ScriptLeft(), 0u);
}

TEST_F(SortFileTest, QuitInEitherMenuSortsNothing) {
  const std::string bytes = DirBytes({Entry("S", 10), Entry("L", 90)});
  OneArea(bytes);
  // Esc is refused by the menus; Quit is the last word of each.
  tui::ScriptKeys({tui::key::Esc, tui::key::Left, tui::key::Enter});
  SortOneArea(bbs::AreaRef{1, 0});
  // The second run takes the first key with Enter, then the third word of the direction menu,
  // Quit.
  tui::ScriptKeys({tui::key::Enter, tui::key::Right, tui::key::Right, tui::key::Enter});
  SortOneArea(bbs::AreaRef{1, 0});
  EXPECT_EQ(ReadHostFile("FILES/AREA1.DIR"), bytes);
  EXPECT_EQ(tui::ScriptLeft(), 0u);
}

TEST_F(SortFileTest, SortAllAreasPassesBlankRecordsBy) {
  // The blank second record is passed by, so no .DIR file built from its empty fields may appear.
  // The totals count 3 bases and 2 + 1 + 3 = 6 files, and "@THREE" is read from C:\PLX\DATA1\.
  WriteAreas(dir_files::Area("One", "ONE", "C:\\A\\") + dir_files::Area("", "", "") +
             dir_files::Area("Two", "TWO", "C:\\B\\") + dir_files::Area("Three", "@THREE", ""));
  WriteHostFile("A/ONE.DIR", DirBytes({Entry("Z"), Entry("Y")}));
  WriteHostFile("B/TWO.DIR", DirBytes({Entry("X")}));
  WriteHostFile("PLX/DATA1/THREE.DIR", DirBytes({Entry("W"), Entry("V"), Entry("U")}));
  tui::ScriptKeys({tui::key::Enter, tui::key::Enter, 'k'});
  SortAllAreas();
  EXPECT_NE(tui::RowText(13).find("Completed Sorting 6 files in 3 bases."), std::string::npos)
      << tui::RowText(13);
  EXPECT_EQ(Names("PLX/DATA1/THREE.DIR"), (std::vector<std::string>{"U", "V", "W"}));
  EXPECT_EQ(Names("A/ONE.DIR"), (std::vector<std::string>{"Y", "Z"}));
  EXPECT_FALSE(fs::exists(Host(".DIR")));
}

TEST_F(SortFileTest, ASortCutOffAnywhereLeavesTheListAsItWasOrSorted) {
  // 24 names out of order, a few already in their place: several runs of records to write.
  std::vector<bbs::FileEntry> entries;
  std::vector<std::string> sorted;
  for (int i = 0; i < 24; ++i) {
    // Multiplying by 7 modulo 24 permutes 0 to 23 and maps multiples of 6 among themselves, so
    // keeping those at i still yields N10 to N33 once each: i = 1 gives N17 and i = 6 stays N16.
    // With two-digit numbers, text order equals numeric order.
    const int k = i % 6 == 0 ? i : (i * 7) % 24;
    entries.push_back(Entry("N" + std::to_string(10 + k)));
    sorted.push_back("N" + std::to_string(10 + i));
  }
  const std::string before = DirBytes(entries);
  const auto sort = [] {
    SortTotals totals;
    SortDirFile(0, SortKey::kName, false, totals);
    return 0;
  };
  OneArea(before);
  // The uncut run counts the fault points and leaves the sorted file, kept as `after`, which every
  // cut run that got through must match.
  const int points = testing_support::CountFaultPoints([&] { sort(); });
  ASSERT_EQ(Names("FILES/AREA1.DIR"), sorted);
  const std::string after = ReadHostFile("FILES/AREA1.DIR");
  // Each action is tried at every point, in a child process, with a disk-full error; a run may
  // fail or stop but must never crash.
  for (auto action : {dos::FaultAction::kFail, dos::FaultAction::kStop, dos::FaultAction::kTear}) {
    for (int n = 1; n <= points; ++n) {
      SCOPED_TRACE("action " + std::to_string(static_cast<int>(action)) + " at point " +
                   std::to_string(n));
      OneArea(before);
      const auto end = testing_support::RunInChild(
          sort, dos::FaultPlan{dos::FaultOp::kAny, n, action, dos::kDiskFull});
      EXPECT_NE(end.ending, testing_support::Ending::kCrashed);
      // A disk error stops the program with the list as it was.
      if (end.ending == testing_support::Ending::kFatal) {
        EXPECT_EQ(ReadHostFile("FILES/AREA1.DIR"), before);
      }
      // The list is opened first so the .DIR code can handle whatever the cut left beside it. Only
      // then must the file equal either the original or the fully sorted bytes, with no .DJ$
      // remaining.
      bbs::DirFile dir;
      ASSERT_EQ(bbs::OpenDirFile("C:\\FILES\\AREA1.DIR", dir), 0);
      bbs::CloseDirFile(dir);
      const std::string now = ReadHostFile("FILES/AREA1.DIR");
      EXPECT_TRUE(now == before || now == after);
      EXPECT_FALSE(fs::exists(Host("FILES/AREA1.DJ$")));
    }
  }
}

}  // namespace
}  // namespace filelist
