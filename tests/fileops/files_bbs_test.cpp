/*
 * Tests FILES.BBS import and export, and the parsing under both. Text is read by column into an
 * index, and lookups return "." for names it lacks. Import fills only descriptions that are "."
 * and writes the list back. Export writes one line per named entry into the FILESBBS.$$$ scratch
 * file before it replaces FILES.BBS. The screen wrappers run on scripted keys, while the Core
 * functions return result structs. Fault plans and child runs cut writes at each disk step to
 * check that files end up either old or new.
 */
#include "fileops/files_bbs.h"

#include <gtest/gtest.h>

#include "bbs/areas_data.h"
#include "bbs/dirfile.h"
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

// The description a FILES.BBS text gives a stored name.
std::string DescriptionIn(const std::string& files_bbs, const std::string& stored_name) {
  // Indexes the whole text, then looks up one stored name. A name the index lacks gives ".".
  FilesBbsIndex index;
  IndexFilesBbsText(files_bbs, index);
  return LookupDescription(index, stored_name);
}

TEST(FilesBbsLines, NamesAndDescriptionsByColumn) {
  // Stored names are 12 characters, name and extension padded with blanks. An exported line puts 2
  // blanks after the name, so text starts at column 15. A name that fills 12 characters may have
  // its text start at column 13.
  struct Case {
    const char* files_bbs;
    const char* stored_name;
    const char* expected;
  } cases[] = {
      // An exported line gives the text from column 15 back.
      {"README  .TXT  Read me first\r\n", "README  .TXT", "Read me first"},
      {"README.TXT    Read me first\r\n", "README  .TXT", "Read me first"},
      // Case counts.
      {"readme.txt    Read me first\r\n", "README  .TXT", "."},
      {"A.C         Small\r\n", "A       .C  ", "Small"},
      // A description right at column 13 keeps its first letters.
      {"ABCDEFGH.C  Small\r\n", "ABCDEFGH.C  ", "Small"},
      {"ABCDEFGH.ZIPSmall\r\n", "ABCDEFGH.ZIP", "Small"},
      // A name alone, or a name and blanks, gives no description.
      {"NAMEONLY.ZIP\r\n", "NAMEONLY.ZIP", "."},
      {"NAMEONLY.ZIP      \r\n", "NAMEONLY.ZIP", "."},
      // The name must be followed by blanks up to column 12.
      {"A.ZIP Description\r\n", "A       .ZIP", "."},
      // The first of two lines wins.
      {"TWICE.ZIP     First\r\nTWICE.ZIP     Second\r\n", "TWICE   .ZIP", "First"},
      // A file without extension, as stored and as other tools write it.
      {"README      Plain name\r\n", "README  .   ", "Plain name"},
      {"README  .     Plain name\r\n", "README  .   ", "Plain name"},
      // Unix line ends, a last line without one, and Ctrl-Z ending the text.
      {"ONE.ZIP       One\nTWO.ZIP       Two", "TWO     .ZIP", "Two"},
      {"ONE.ZIP       One\r\n\x1ATWO.ZIP       Two\r\n", "TWO     .ZIP", "."},
      // Code page 437 bytes are kept as they are.
      {"CP.ZIP        \x82t\xE9 \xB0\xB1\r\n", "CP      .ZIP", "\x82t\xE9 \xB0\xB1"},
  };
  for (const Case& c : cases) {
    // The input text is streamed with a failure so the case can be found.
    EXPECT_EQ(DescriptionIn(c.files_bbs, c.stored_name), c.expected) << c.files_bbs;
  }
}

TEST(FilesBbsLines, LinesAreCutAt255Characters) {
  // The first line is 14 characters of name and blanks, then 300 x's.
  const std::string long_line =
      "LONG.ZIP      " + std::string(300, 'x') + "\r\nNEXT.ZIP      Next\r\n";
  const auto lines = DosTextLines(long_line);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), 255u);
  // Cut at 255, the line keeps 255 - 14 = 241 x's of description.
  EXPECT_EQ(DescriptionIn(long_line, "LONG    .ZIP"), std::string(241, 'x'));
  EXPECT_EQ(DescriptionIn(long_line, "NEXT    .ZIP"), "Next");
}

class FilesBbsTest : public testing_support::UtilsAreaTest {
 protected:
  // The FILES.BBS of the fixture's UTILS area, read from the host disk.
  std::string FilesBbs() const { return ReadHostFile("FILES/UTILS/FILES.BBS"); }
};

TEST_F(FilesBbsTest, ImportFillsOnlyMissingDescriptions) {
  // Has its own description and a FILES.BBS line as well. Import must not replace it or touch any
  // of its bytes.
  bbs::FileEntry kept = MakeEntry("KEPT    .ZIP", "Sysop's own words", 7);
  WriteEntries({MakeEntry("README  .TXT", "."), kept, MakeEntry("NAMEONLY.ZIP", "."),
                MakeEntry("ABSENT  .ZIP", ".")});
  WriteHostFile("FILES/UTILS/FILES.BBS",
                "README.TXT    Read me first\r\nKEPT.ZIP      Other words\r\nNAMEONLY.ZIP\r\n");
  // Answers the key wait after the report. ScriptLeft() == 0 below shows the key was taken.
  tui::ScriptKeys({key::Enter});
  ImportFilesBbs();
  const auto entries = ReadEntries();
  EXPECT_EQ(entries[0].Description, "Read me first");
  EXPECT_EQ(entries[1].raw, bbs::EncodeFileEntry(kept));  // not one byte changed
  EXPECT_EQ(entries[2].Description, ".");
  EXPECT_EQ(entries[3].Description, ".");
  EXPECT_EQ(header_count_, 4);
  // Every entry is checked, but only README gets a description. NAMEONLY has a line with no text,
  // and ABSENT has no line.
  EXPECT_EQ(Text(30, 12, 22), "PLX Files checked : 4 ");
  EXPECT_EQ(Text(30, 14, 22), "FBBS Desc's added : 1 ");
  EXPECT_NE(tui::RowText(16).find("Description Update Complete"), std::string::npos);
  EXPECT_EQ(tui::ScriptLeft(), 0u);
}

TEST_F(FilesBbsTest, ExportThenImportGivesEveryDescriptionBack) {
  std::vector<bbs::FileEntry> entries = {MakeEntry("README  .TXT", "Read me first"),
                                         MakeEntry("A       .C  ", "Small"),
                                         MakeEntry("NOEXT   .   ", "No extension")};
  bbs::FileEntry blank = bbs::BlankFileEntry();
  // Index 1 is a free slot. It gets no line in the export and is skipped on import, which is why
  // it is not checked.
  blank.raw[1] = ' ';  // a free slot: empty name, a blank behind it
  entries.insert(entries.begin() + 1, blank);
  WriteEntries(entries);
  // The old file is longer than the new text. The check below shows none of its tail is left.
  WriteHostFile("FILES/UTILS/FILES.BBS", "OLD CONTENT THAT IS LONGER THAN THE NEW ONE\r\n");
  namespace fs = std::filesystem;
  const fs::perms kept = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions(Host("FILES/UTILS/FILES.BBS"), kept);
  tui::ScriptKeys({key::Enter});
  ExportFilesBbs();
  EXPECT_EQ(FilesBbs(),
            "README  .TXT  Read me first\r\nA       .C    Small\r\nNOEXT   .     No extension\r\n");
  // The new file carries over the old file's permissions.
  EXPECT_EQ(fs::status(Host("FILES/UTILS/FILES.BBS")).permissions(), kept);
  EXPECT_NE(tui::RowText(14).find("C:\\FILES\\UTILS\\FILES.BBS now created/rewritten"),
            std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(Host("FILES/UTILS/FILESBBS.$$$")));

  for (bbs::FileEntry& e : entries) {
    // Every description except the free slot's is reset to ".", so import has to restore all
    // three.
    if (!e.FileName.empty()) e.Description = ".";
  }
  WriteEntries(entries);
  tui::ScriptKeys({key::Enter});
  ImportFilesBbs();
  const auto back = ReadEntries();
  EXPECT_EQ(back[0].Description, "Read me first");
  EXPECT_EQ(back[2].Description, "Small");
  EXPECT_EQ(back[3].Description, "No extension");
}

// A list with only its header exports an empty FILES.BBS, and the import reports "None".
TEST_F(FilesBbsTest, HeaderOnlyListExportsEmptyFileAndImportsNone) {
  WriteEntries({});
  WriteHostFile("FILES/UTILS/FILES.BBS", "SOMETHING.ZIP  Old\r\n");
  tui::ScriptKeys({key::Enter});
  ExportFilesBbs();
  EXPECT_EQ(FilesBbs(), "");
  tui::ScriptKeys({key::Enter});
  ImportFilesBbs();
  EXPECT_EQ(Text(50, 14, 4), "None");
  EXPECT_EQ(tui::CellAt(50, 14).attr, tui::Attr(11, 1));
}

TEST_F(FilesBbsTest, CdRomExportIsRefusedAndWritesNothing) {
  // AreaFlags 1 makes the export refuse, with the CD Rom message. Neither file changes.
  fileops::CurrentArea.AreaFlags = 1;
  WriteEntries({MakeEntry("A       .ZIP", "Text")});
  WriteHostFile("FILES/UTILS/FILES.BBS", "OLD\r\n");
  const std::string dir_before = ReadHostFile("FILES/UTILS/UTILS.DIR");
  tui::ScriptKeys({key::Enter});
  ExportFilesBbs();
  EXPECT_NE(tui::RowText(12).find("Cannot create FILES.BBS on a CD Rom drive."), std::string::npos);
  EXPECT_EQ(FilesBbs(), "OLD\r\n");
  EXPECT_EQ(ReadHostFile("FILES/UTILS/UTILS.DIR"), dir_before);
}

// No list was written, so no DIR exists. No keys are scripted, so both messages must appear
// without waiting for a key.
TEST_F(FilesBbsTest, MissingDirIsReportedWithoutAKeyWait) {
  ImportFilesBbs();
  EXPECT_NE(tui::RowText(8).find("Error reading the .DIR file list."), std::string::npos);
  ExportFilesBbs();
  EXPECT_NE(tui::RowText(14).find("Error reading the .DIR file list."), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(Host("FILES/UTILS/FILES.BBS")));
}

TEST_F(FilesBbsTest, DryRunsCountTheSameAndWriteNothing) {
  WriteEntries({MakeEntry("A       .ZIP", "."), MakeEntry("B       .ZIP", "Has one")});
  WriteHostFile("FILES/UTILS/FILES.BBS", "A.ZIP         From the list\r\n");
  const std::string dir_before = ReadHostFile("FILES/UTILS/UTILS.DIR");
  // Both dry runs run first, so the real runs below start from the same disk.
  const ImportResult dry = ImportFilesBbsCore(fileops::CurrentArea, true);
  const ExportResult dry_export = ExportFilesBbsCore(fileops::CurrentArea, true);
  EXPECT_EQ(ReadHostFile("FILES/UTILS/UTILS.DIR"), dir_before);
  EXPECT_EQ(FilesBbs(), "A.ZIP         From the list\r\n");
  EXPECT_EQ(dry_export.lines, 2);
  ASSERT_EQ(dry.taken.size(), 1u);
  // Only A has "." and a FILES.BBS line. Its change is for record 1, the first entry after the
  // header.
  EXPECT_EQ(dry.Change(0).record, 1);
  EXPECT_EQ(dry.Change(0).description, "From the list");

  const ImportResult real = ImportFilesBbsCore(fileops::CurrentArea, false);
  EXPECT_EQ(real.checked, dry.checked);
  EXPECT_EQ(real.added, dry.added);
  EXPECT_EQ(ExportFilesBbsCore(fileops::CurrentArea, false).lines, dry_export.lines);
}

TEST_F(FilesBbsTest, ExportThatCannotWriteKeepsTheOldFile) {
  WriteEntries({MakeEntry("A       .ZIP", "Text")});
  WriteHostFile("FILES/UTILS/FILES.BBS", "OLD\r\n");
  for (dos::FaultOp op :
       {dos::FaultOp::kCreate, dos::FaultOp::kWrite, dos::FaultOp::kFlush, dos::FaultOp::kRename}) {
    dos::SetFaultPlan(dos::FaultPlan{op, 1, dos::FaultAction::kFail, dos::kDiskFull});
    tui::ScriptKeys({key::Enter});
    ExportFilesBbs();
    // Cleared before the checks, so the fault does not carry into the next step's run.
    dos::SetFaultPlan(std::nullopt);
    EXPECT_EQ(FilesBbs(), "OLD\r\n") << static_cast<int>(op);
    EXPECT_NE(tui::RowText(13).find("Cannot write C:\\FILES\\UTILS\\FILES.BBS - error 39"),
              std::string::npos);
    EXPECT_NE(tui::RowText(14).find("The old FILES.BBS is left as it was."), std::string::npos);
  }
  EXPECT_FALSE(std::filesystem::exists(Host("FILES/UTILS/FILESBBS.$$$")));
}

// A read-only FILES.BBS is refused (as DOS refuses to replace it), and the next export,
// once it may be written, works: no scratch is left that would refuse every later one. A
// stale read-only scratch is cleared first; the new file gets the old one's permissions.
TEST_F(FilesBbsTest, AFailedExportLeavesNothingThatBlocksTheNext) {
  WriteEntries({MakeEntry("A       .ZIP", "Text")});
  WriteHostFile("FILES/UTILS/FILES.BBS", "OLD\r\n");
  // Read-only FILES.BBS: the export fails with access denied and leaves no scratch behind.
  std::filesystem::permissions(Host("FILES/UTILS/FILES.BBS"), std::filesystem::perms(0444));
  EXPECT_EQ(ExportFilesBbsCore(fileops::CurrentArea, false).write_error, dos::kAccessDenied);
  EXPECT_EQ(FilesBbs(), "OLD\r\n");
  EXPECT_FALSE(std::filesystem::exists(Host("FILES/UTILS/FILESBBS.$$$")));
  std::filesystem::permissions(Host("FILES/UTILS/FILES.BBS"), std::filesystem::perms(0640));
  // A stale, read-only scratch left from before must be cleared before the new one is written.
  WriteHostFile("FILES/UTILS/FILESBBS.$$$", "stale");
  std::filesystem::permissions(Host("FILES/UTILS/FILESBBS.$$$"), std::filesystem::perms(0444));
  EXPECT_EQ(ExportFilesBbsCore(fileops::CurrentArea, false).write_error, 0);
  EXPECT_EQ(FilesBbs(), "A       .ZIP  Text\r\n");
  EXPECT_EQ(std::filesystem::status(Host("FILES/UTILS/FILES.BBS")).permissions(),
            std::filesystem::perms(0640));
  EXPECT_FALSE(std::filesystem::exists(Host("FILES/UTILS/FILESBBS.$$$")));
}

// Another MORVEL writing the same area's new FILES.BBS holds its scratch: this export is
// refused as the list in use would be, and neither its scratch nor FILES.BBS is touched.
TEST_F(FilesBbsTest, AnExportBesideAnotherIsRefused) {
  WriteEntries({MakeEntry("A       .ZIP", "Text")});
  WriteHostFile("FILES/UTILS/FILES.BBS", "OLD\r\n");
  WriteHostFile("FILES/UTILS/FILESBBS.$$$", "the other's half");
  // Holds the scratch open while in scope. The export fails with a lock violation and leaves the
  // other's content untouched.
  testing_support::HeldFile other(Host("FILES/UTILS/FILESBBS.$$$"));
  EXPECT_EQ(ExportFilesBbsCore(fileops::CurrentArea, false).write_error, dos::kLockViolation);
  EXPECT_EQ(FilesBbs(), "OLD\r\n");
  EXPECT_EQ(ReadHostFile("FILES/UTILS/FILESBBS.$$$"), "the other's half");
}

// An entry without a description of its own keeps the words FILES.BBS holds for it.
TEST_F(FilesBbsTest, ExportKeepsTheLineOfAnEntryOnlyFilesBbsDescribes) {
  // A has "." and a FILES.BBS line, which is kept as it was. B's own words replace its older line.
  // C has neither, so it is written with ".".
  WriteEntries({MakeEntry("A       .ZIP", "."), MakeEntry("B       .ZIP", "From the list"),
                MakeEntry("C       .ZIP", ".")});
  WriteHostFile("FILES/UTILS/FILES.BBS",
                "A.ZIP       Only FILES.BBS knows this\r\nB.ZIP  Older words\r\n");
  EXPECT_EQ(ExportFilesBbsCore(fileops::CurrentArea, false).lines, 3);
  EXPECT_EQ(FilesBbs(),
            "A.ZIP       Only FILES.BBS knows this\r\n"
            "B       .ZIP  From the list\r\n"
            "C       .ZIP  .\r\n");
}

// Cut off at every point where export changes the disk, FILES.BBS is the old file or the
// new one, whole.
TEST_F(FilesBbsTest, ExportCutOffAnywhereLeavesOldOrNewFile) {
  WriteEntries({MakeEntry("A       .ZIP", "First"), MakeEntry("B       .ZIP", "Second")});
  const std::string old_text = "OLD LIST\r\n";
  const std::string new_text = "A       .ZIP  First\r\nB       .ZIP  Second\r\n";
  auto run = [] { return ExportFilesBbsCore(fileops::CurrentArea, false).write_error; };
  // Counts the disk steps in one full export. The loops below cut at each of them.
  const int points = testing_support::CountFaultPoints([&] { run(); });
  ASSERT_GT(points, 2);
  for (dos::FaultAction action : {dos::FaultAction::kStop, dos::FaultAction::kTear}) {
    for (int n = 1; n <= points; ++n) {
      WriteHostFile("FILES/UTILS/FILES.BBS", old_text);
      // The export runs in a child that is stopped, or torn mid-write, at step n. The parent then
      // checks FILES.BBS.
      const auto end =
          testing_support::RunInChild(run, dos::FaultPlan{dos::FaultOp::kAny, n, action});
      EXPECT_EQ(end.ending, testing_support::Ending::kStopped) << n;
      const std::string now = FilesBbs();
      EXPECT_TRUE(now == old_text || now == new_text) << "cut at point " << n << ": " << now;
    }
  }
}

// Cut off anywhere, the import leaves every entry as it was or with its new description
// (the list is put back in one piece by the next open).
TEST_F(FilesBbsTest, ImportCutOffAnywhereLeavesWholeEntries) {
  const std::vector<bbs::FileEntry> before = {MakeEntry("A       .ZIP", "."),
                                              MakeEntry("B       .ZIP", ".")};
  WriteHostFile("FILES/UTILS/FILES.BBS", "A.ZIP         Alpha\r\nB.ZIP         Beta\r\n");
  auto run = [] { return ImportFilesBbsCore(fileops::CurrentArea, false).write_error; };
  WriteEntries(before);
  // Counts the disk steps of an import against the fresh list written just above.
  const int points = testing_support::CountFaultPoints([&] { run(); });
  ASSERT_GT(points, 0);
  for (dos::FaultAction action : {dos::FaultAction::kStop, dos::FaultAction::kTear}) {
    for (int n = 1; n <= points; ++n) {
      // The list is restored before each cut so that every run starts from two "." entries.
      WriteEntries(before);
      testing_support::RunInChild(run, dos::FaultPlan{dos::FaultOp::kAny, n, action});
      const auto entries = ReadEntries();
      ASSERT_EQ(entries.size(), 2u) << n;
      const bool old_ones = entries[0].Description == "." && entries[1].Description == ".";
      const bool new_ones = entries[0].Description == "Alpha" && entries[1].Description == "Beta";
      EXPECT_TRUE(old_ones || new_ones) << "cut at point " << n << ": " << entries[0].Description
                                        << " / " << entries[1].Description;
    }
  }
}

TEST_F(FilesBbsTest, MenuRunsTheChosenDirection) {
  WriteEntries({MakeEntry("A       .ZIP", "Text")});
  // Right selects Write_New_FBBS, Enter runs it, and the last Enter answers the closing key wait.
  tui::ScriptKeys({key::Right, key::Enter, key::Enter});  // Write_New_FBBS, then a key
  FilesBbsMenu();
  EXPECT_EQ(FilesBbs(), "A       .ZIP  Text\r\n");
  // Left then Enter quits without running either direction. The menu label is still on screen.
  tui::ScriptKeys({key::Left, key::Enter});  // Quit
  FilesBbsMenu();
  EXPECT_EQ(Text(23, 14, 14), "Read From FBBS");
  EXPECT_EQ(tui::ScriptLeft(), 0u);
}

}  // namespace
}  // namespace fileops
