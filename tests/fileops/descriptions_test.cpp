/*
 * Tests how a file's description is taken from the FILE_ID.DIZ or DESC.SDI inside its archive.
 * DescriptionFromDiz is checked on its own for cleaning, joining and cutting text to one line.
 * ArchiveDescriptionsTest packs real archives with whatever archivers the host has, then runs the
 * lost-file scan and the FILES.BBS import on the Utilities area; it reads the entries back keyed
 * by their unpadded names. UnattendedArchiverTest swaps in fake archivers with a short time limit
 * and a private TMPDIR, to check that a hang, a link or leftover files never stay behind.
 */
#include "fileops/descriptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "bbs/helpers.h"
#include "dos/dos.h"
#include "fileops/area_fixture.h"
#include "fileops/files_bbs.h"
#include "fileops/lost_files.h"
#include "fileops/screen_state.h"
#include "support/fake_programs.h"
#include "support/process.h"
#include "support/testing.h"
#include "tools/archive_writers.h"
#include "tui/screen.h"
#include "view/member_bytes.h"

namespace fileops {
namespace {

namespace fs = std::filesystem;
using testing_support::MakeEntry;
using testing_support::Text;

// Longer than the 78-character limit.
const std::string kWide(200, 'w');

TEST(DescriptionFromDiz, OneLineOfAtMost78Characters) {
  // Line ends of any kind join lines with one space, and runs of spaces collapse to one. ANSI
  // sequences, lone ESC and other control bytes are dropped, and a tab becomes a space. Ctrl-Z
  // ends the text, and leading dots go. Bytes above 127 are kept. 77 'a's plus " tail" is cut at
  // 78 and the trailing space is dropped.
  const struct {
    std::string bytes, description;
  } cases[] = {
      {"Line one\r\nLine two\r\n", "Line one Line two"},
      {"Line one\nLine two\n", "Line one Line two"},
      {"Line one\rLine two\r", "Line one Line two"},
      {"  Padded   line  \r\n\r\n\r\n   Next\r\n", "Padded line Next"},
      {"\x1b[1;33mBright\x1b[0m text\x1b[2J\r\n\x1b[K", "Bright text"},
      {"Bell\x07 and\ttab, ESC\x1b alone\x7f", "Bell and tab, ESC alone"},
      {"Before\x1a"
       "After the end of the text",
       "Before"},
      {kWide, std::string(78, 'w')},
      {std::string(77, 'a') + " tail", std::string(77, 'a')},
      {"Caf\x82 \x84 \xb0\xb1\xb2 \xdb", "Caf\x82 \x84 \xb0\xb1\xb2 \xdb"},
      {"...oO Cool Tool Oo...", "oO Cool Tool Oo..."},
      {"\x1b[1m", ""},
      {"\r\n \r\n. .\r\n", ""},
      {"cut short \x1b[1;3", "cut short"},
      {"cut short \x1b[1\r\nnext line", "cut short next line"},
  };
  for (const auto& c : cases) EXPECT_EQ(DescriptionFromDiz(c.bytes), c.description) << c.bytes;
}

// The tools that make real archives; a case whose tool is not installed is left out.
class ArchiveDescriptionsTest : public testing_support::UtilsAreaTest {
 protected:
  // A name may include a folder, as in "SUB/FILE_ID.DIZ".
  struct Member {
    std::string name, bytes;
  };
  // Packs the members with a real archiver into the area's folder; false when the tool is
  // not installed. The command gets the archive's path, then the member names.
  bool Pack(const std::string& archive, std::vector<std::string> command,
            const std::vector<Member>& members) {
    if (dos::FindHostProgram(command[0]).empty()) return false;
    // Members are written under STAGE/<archive>, and the archiver runs there, so it stores bare
    // names.
    const std::string stage = "STAGE/" + archive;
    fs::create_directories(Host("FILES/UTILS"));
    // Relative: arc refuses an archive path as long as a test's folder makes it.
    command.push_back("../../FILES/UTILS/" + archive);
    for (const Member& m : members) {
      WriteHostFile(stage + "/" + m.name, m.bytes);
      command.push_back(m.name);
    }
    testing_support::Process process;
    process.argv = command;
    process.cwd = Host(stage).string();
    process.stdout_pipe = true;
    EXPECT_EQ(testing_support::RunProcess(process).status, 0) << archive;
    EXPECT_TRUE(fs::exists(Host("FILES/UTILS/" + archive))) << archive;
    return true;
  }
  // Changes bytes in the middle of a member's data, as a bad transfer would.
  void Damage(const std::string& archive, const std::string& marker) {
    // The marker is found in the raw archive, so the member must be stored uncompressed (the -0
    // cases). Two bytes just past it are flipped.
    std::string bytes = ReadHostFile("FILES/UTILS/" + archive);
    const size_t at = bytes.find(marker);
    ASSERT_NE(at, std::string::npos);
    bytes[at + 2] ^= 0x55;
    bytes[at + 3] ^= 0x55;
    WriteHostFile("FILES/UTILS/" + archive, bytes);
  }
  std::map<std::string, std::string> Descriptions() {
    std::map<std::string, std::string> by_name;
    // Keyed by the name with its padding removed ("A       .ZIP" becomes "A.ZIP"), matching the
    // archive names in the cases.
    for (const bbs::FileEntry& e : ReadEntries())
      by_name[bbs::RemoveSpaces(e.FileName)] = e.Description;
    return by_name;
  }
};

TEST_F(ArchiveDescriptionsTest, LostFilesTakeTheDescriptionTheirArchiveCarries) {
  WriteEntries({});
  // Text that packs well, after the Ctrl-Z, so that the LZH methods really compress.
  const std::string padding = "\x1a" + std::string(3000, 'p');
  const struct {
    std::string archive;
    std::vector<std::string> command;
    std::vector<Member> members;
    std::string description;
  } cases[] = {
      {"DEFLATE.ZIP",
       {"zip", "-q", "-X"},
       {{"FILE_ID.DIZ", "Deflated\r\nwith CRLF\r\n" + padding}},
       "Deflated with CRLF"},
      {"STORED.ZIP",
       {"zip", "-q", "-X", "-0"},
       {{"FILE_ID.DIZ", "Stored\nwith LF\x07\n"}},
       "Stored with LF"},
      {"ANSI.ZIP",
       {"zip", "-q", "-X"},
       {{"FILE_ID.DIZ", "\x1b[1;36mColour\x1b[0m\rcodes\r"}},
       "Colour codes"},
      {"LOWER.ZIP", {"zip", "-q", "-X"}, {{"file_id.diz", "Lower-case name"}}, "Lower-case name"},
      {"HOSTCASE.ZIP",
       {"zip", "-q", "-X"},
       {{"FILE_ID.DIZ", "The host spells it in lower case"}},
       "The host spells it in lower case"},
      {"SUBDIR.ZIP", {"zip", "-q", "-X"}, {{"SUB/FILE_ID.DIZ", "Only in a folder"}}, "."},
      {"SDI.ZIP", {"zip", "-q", "-X"}, {{"DESC.SDI", "From DESC.SDI"}}, "From DESC.SDI"},
      {"BOTH.ZIP",
       {"zip", "-q", "-X"},
       {{"DESC.SDI", "The older one"}, {"FILE_ID.DIZ", "FILE_ID.DIZ first"}},
       "FILE_ID.DIZ first"},
      {"EMPTY.ZIP",
       {"zip", "-q", "-X"},
       {{"FILE_ID.DIZ", "\r\n  \r\n"}, {"DESC.SDI", "Empty DIZ, so DESC.SDI"}},
       "Empty DIZ, so DESC.SDI"},
      {"WINS.ZIP", {"zip", "-q", "-X"}, {{"FILE_ID.DIZ", "Loses to FILES.BBS"}}, "FILES.BBS wins"},
      {"SECRET.ZIP", {"zip", "-q", "-X", "-P", "secret"}, {{"FILE_ID.DIZ", "Encrypted"}}, "."},
      {"HUGE.ZIP", {"zip", "-q", "-X"}, {{"FILE_ID.DIZ", std::string(70000, 'h')}}, "."},
      {"DAMAGED.ZIP", {"zip", "-q", "-X", "-0"}, {{"FILE_ID.DIZ", "DAMAGE HERE"}}, "."},
      {"LH5.LZH", {"lha", "aqo5"}, {{"FILE_ID.DIZ", "Packed -lh5-\r\n" + padding}}, "Packed -lh5-"},
      {"LH6.LZH", {"lha", "aqo6"}, {{"FILE_ID.DIZ", "Packed -lh6-\r\n" + padding}}, "Packed -lh6-"},
      {"LH7.LZH", {"lha", "aqo7"}, {{"FILE_ID.DIZ", "Packed -lh7-\r\n" + padding}}, "Packed -lh7-"},
      {"LH0.LZH", {"lha", "aqz"}, {{"FILE_ID.DIZ", "Stored -lh0-"}}, "Stored -lh0-"},
      {"DAMAGED.LZH", {"lha", "aqo5"}, {{"FILE_ID.DIZ", "DAMAGE HERE" + padding}}, "."},
      {"PLAIN.ARJ", {"arj", "a", "-y"}, {{"FILE_ID.DIZ", "ARJ text\x1a and more"}}, "ARJ text"},
      {"SECRET.ARJ", {"arj", "a", "-y", "-gsecret"}, {{"FILE_ID.DIZ", "Garbled"}}, "."},
      {"WIDE.ARC", {"arc", "a"}, {{"FILE_ID.DIZ", kWide}}, std::string(78, 'w')},
      {"CP437.ARC",
       {"arc", "a"},
       {{"FILE_ID.DIZ",
         "Gr\x81\xe1"
         "e \xae\xaf\r\n"}},
       "Gr\x81\xe1"
       "e \xae\xaf"},
      {"README.TXT", {"zip"}, {}, "."},  // not an archive at all
  };
  // Lists every archive that exists: the plain text file always, the others only if their tool was
  // installed.
  std::vector<std::string> made;
  for (const auto& c : cases) {
    if (c.members.empty()) {
      WriteHostFile("FILES/UTILS/" + c.archive, "FILE_ID.DIZ in a text file");
      made.push_back(c.archive);
    } else if (Pack(c.archive, c.command, c.members)) {
      made.push_back(c.archive);
    }
  }
  Damage("DAMAGED.ZIP", "DAMAGE HERE");
  // Gives the file a lower-case host name, so it is found whatever case the host spells it in.
  if (fs::exists(Host("FILES/UTILS/HOSTCASE.ZIP")))
    fs::rename(Host("FILES/UTILS/HOSTCASE.ZIP"), Host("FILES/UTILS/hostcase.zip"));
  if (fs::exists(Host("FILES/UTILS/DAMAGED.LZH"))) {
    std::string bytes = ReadHostFile("FILES/UTILS/DAMAGED.LZH");
    // The third byte from the end lies in the packed data, before the end mark.
    bytes[bytes.size() - 3] ^= 0x55;  // in the packed data, before the end mark
    WriteHostFile("FILES/UTILS/DAMAGED.LZH", bytes);
  }
  // No ZOO archiver is packaged: the program's own writer makes one, and unar reads it.
  const bool zoo = !dos::FindHostProgram("unar").empty();
  if (zoo) {
    WriteHostFile("FILES/UTILS/STORED.ZOO", tools::WriteZoo({{"FILE_ID.DIZ", "Stored in ZOO\r\n"},
                                                             {"SUB/FILE_ID.DIZ", "Not this one"}}));
  }
  // Gives WINS.ZIP a FILES.BBS line, so it takes that line's words over its own FILE_ID.DIZ.
  WriteHostFile("FILES/UTILS/FILES.BBS", "WINS.ZIP      FILES.BBS wins\r\n");
  // Removes the staged members, so the only FILE_ID.DIZ files left are inside the archives.
  fs::remove_all(Host("STAGE"));

  const LostFilesResult result = AddLostFilesCore(fileops::CurrentArea, false);
  const auto descriptions = Descriptions();
  int from_archives = 0;
  for (const auto& c : cases) {
    if (std::find(made.begin(), made.end(), c.archive) == made.end()) continue;
    EXPECT_EQ(descriptions.at(c.archive), c.description) << c.archive;
    // Counts the cases whose expected words come from inside an archive: not the "." fallback, and
    // not the one FILES.BBS described.
    from_archives += c.description != "." && c.archive != "WINS.ZIP";
  }
  if (zoo) {
    EXPECT_EQ(descriptions.at("STORED.ZOO"), "Stored in ZOO");
  }
  // Only WINS.ZIP takes its description from FILES.BBS.
  EXPECT_EQ(result.described, 1);
  EXPECT_EQ(result.diz.described, from_archives + zoo);
  // HUGE.ZIP's 70000-byte FILE_ID.DIZ.
  EXPECT_EQ(result.diz.too_large, 1);
  // SECRET.ZIP, plus SECRET.ARJ where arj is installed.
  EXPECT_EQ(result.diz.encrypted, dos::FindHostProgram("arj").empty() ? 1 : 2);
  // DAMAGED.ZIP, plus DAMAGED.LZH where lha is installed.
  EXPECT_EQ(result.diz.failed, dos::FindHostProgram("lha").empty() ? 1 : 2);
  // Nothing an archiver unpacked is left in the area's folder.
  EXPECT_FALSE(fs::exists(Host("FILES/UTILS/FILE_ID.DIZ")));
}

TEST_F(ArchiveDescriptionsTest, ImportFillsOnlyEntriesWithoutWords) {
  ASSERT_TRUE(Pack("A.ZIP", {"zip", "-q", "-X"}, {{"FILE_ID.DIZ", "From the archive"}}));
  ASSERT_TRUE(Pack("B.ZIP", {"zip", "-q", "-X"}, {{"FILE_ID.DIZ", "Never used"}}));
  ASSERT_TRUE(Pack("C.ZIP", {"zip", "-q", "-X"}, {{"FILE_ID.DIZ", "Loses to FILES.BBS"}}));
  WriteHostFile("FILES/UTILS/FILES.BBS", "C.ZIP         From FILES.BBS\r\n");
  // A has only ".", B has the sysop's own words, C has "." and a FILES.BBS line, and GONE has no
  // file at all.
  WriteEntries({MakeEntry("A       .ZIP", "."), MakeEntry("B       .ZIP", "Sysop's words"),
                MakeEntry("C       .ZIP", "."), MakeEntry("GONE    .ZIP", ".")});
  const std::string before = ReadHostFile("FILES/UTILS/UTILS.DIR");
  // The dry run, true here, must leave the .DIR byte for byte unchanged while still reporting what
  // it would do.
  const ImportResult dry = ImportFilesBbsCore(fileops::CurrentArea, true);
  EXPECT_EQ(ReadHostFile("FILES/UTILS/UTILS.DIR"), before);

  // Enter answers the import screen, which then writes the changes.
  tui::ScriptKeys({tui::key::Enter});
  ImportFilesBbs();
  const auto descriptions = Descriptions();
  EXPECT_EQ(descriptions.at("A.ZIP"), "From the archive");
  EXPECT_EQ(descriptions.at("B.ZIP"), "Sysop's words");
  EXPECT_EQ(descriptions.at("C.ZIP"), "From FILES.BBS");
  EXPECT_EQ(descriptions.at("GONE.ZIP"), ".");
  // A and C are filled; B keeps its words and GONE has no source. Only A's words came from an
  // archive.
  EXPECT_EQ(dry.added, 2);
  EXPECT_EQ(dry.diz.described, 1);
  // The changes name their source's words, from the archive or from FILES.BBS alike.
  ASSERT_EQ(dry.taken.size(), 2u);
  // Record numbers count from 1, the positions of A and C in the list.
  const DescriptionChange first = dry.Change(0), second = dry.Change(1);
  EXPECT_EQ(std::tie(first.record, first.name, first.description),
            std::make_tuple(1, "A       .ZIP", "From the archive"));
  EXPECT_EQ(std::tie(second.record, second.name, second.description),
            std::make_tuple(3, "C       .ZIP", "From FILES.BBS"));
  // Column 30 of screen rows 14 and 15 holds the two counts.
  EXPECT_EQ(Text(30, 14, 21), "FBBS Desc's added : 1");
  EXPECT_EQ(Text(30, 15, 21), "DIZ Desc's added  : 1");
}

TEST_F(ArchiveDescriptionsTest, ScanScreenCountsArchiveDescriptionsAndWhatWasNotRead) {
  WriteEntries({});
  ASSERT_TRUE(Pack("A.ZIP", {"zip", "-q", "-X"}, {{"FILE_ID.DIZ", "From the archive"}}));
  ASSERT_TRUE(Pack("B.ZIP", {"zip", "-q", "-X", "-P", "x"}, {{"FILE_ID.DIZ", "Encrypted"}}));
  tui::ScriptKeys({tui::key::Enter});
  AddLostFiles();
  // A count of zero shows as "None".
  EXPECT_EQ(Text(30, 14, 23), "FBBS Desc's added: None");
  EXPECT_EQ(Text(30, 15, 20), "DIZ Desc's added : 1");
  // B.ZIP's encrypted FILE_ID.DIZ is counted as not read.
  EXPECT_NE(tui::RowText(9).find("1 FILE_ID.DIZ not read"), std::string::npos);
}

// The archivers run unattended: one that hangs is ended at the time limit, one that leaves
// a link instead of the member is not followed, and their scratch folder never stays.
class UnattendedArchiverTest : public testing_support::ExternalProgramTest {
 protected:
  void SetUp() override {
    ExternalProgramTest::SetUp();
    // A fresh folder beside the test root serves as TMPDIR, so any scratch folder the archiver
    // step leaves can be seen there.
    temp_ = root_.string() + "-tmp";
    fs::create_directories(temp_);
    had_tmpdir_ = std::getenv("TMPDIR") != nullptr;
    if (had_tmpdir_) saved_tmpdir_ = std::getenv("TMPDIR");
    setenv("TMPDIR", temp_.c_str(), 1);
    // At 300 ms, the 30-second sleep below is ended well inside the five seconds allowed.
    view::SetArchiverTimeLimit(std::chrono::milliseconds(300));
    // A real ARJ archive, made before the fake arj stands in.
    WriteHostFile("STAGE/FILE_ID.DIZ", "Real text");
    testing_support::Process process;
    // The real arj makes UP.ARJ before FakeProgram puts a fake arj in its place.
    process.argv = {"/usr/bin/arj", "a", "-y", Host("UP.ARJ").string(), "FILE_ID.DIZ"};
    process.cwd = Host("STAGE").string();
    have_arj_ = fs::exists("/usr/bin/arj") && testing_support::RunProcess(process).status == 0;
  }
  void TearDown() override {
    // Puts back the 10-second limit and the old TMPDIR, or unsets it if there was none.
    view::SetArchiverTimeLimit(std::chrono::milliseconds(10000));
    if (had_tmpdir_) {
      setenv("TMPDIR", saved_tmpdir_.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
    fs::remove_all(temp_);
    ExternalProgramTest::TearDown();
  }
  fs::path temp_;
  std::string saved_tmpdir_;
  bool had_tmpdir_ = false;
  bool have_arj_ = false;
};

TEST_F(UnattendedArchiverTest, HungLinkedOrWorkingArchiverLeavesNothingBehind) {
  if (!have_arj_) GTEST_SKIP() << "arj is not installed";
  // A hang and a link to a file outside both give the "." fallback. A working archiver that writes
  // a lower-case file_id.diz and a junk folder gives its text.
  const struct {
    const char* body;
    const char* description;
  } cases[] = {
      {"exec /bin/sleep 30", "."},
      {"/bin/ln -s /etc/passwd FILE_ID.DIZ", "."},
      {"printf 'Fake text' > file_id.diz; /bin/mkdir junk; printf x > junk/x", "Fake text"},
  };
  for (const auto& c : cases) {
    FakeProgram("arj", c.body);
    ArchiveDescriptions counts;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ArchiveDescription("C:\\UP.ARJ", counts), c.description) << c.body;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.body;
    EXPECT_EQ(counts.failed, std::string(c.description) == "." ? 1 : 0) << c.body;
    // The scratch folder must be gone after every case, whether the run failed or worked.
    EXPECT_TRUE(fs::is_empty(temp_)) << c.body;
  }
  // Whatever it extracts, it is handed only the archive and the member's name, in a folder
  // of its own.
  EXPECT_EQ(Args("arj"),
            (std::vector<std::string>{"e", "-y", Host("UP.ARJ").string(), "--", "FILE_ID.DIZ"}));
  // The archiver's working folder is a per-run folder under the private TMPDIR, named by this
  // prefix.
  EXPECT_EQ(Folder("arj").rfind(temp_.string() + "/morvel-member-", 0), 0u);
}

}  // namespace
}  // namespace fileops
