// `morvel --list`: the plain-text listing and its exit codes.
#include "view/list_command.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "tools/archive_writers.h"
#include "tui/text.h"
#include "view/archive_tools.h"

namespace {

using view_test::Bytes;

// One ListArchive run: its exit code and the text it wrote to each stream, so a test can check
// that a failure writes nothing to standard output.
struct Listing {
  int code;
  std::string out, err;
};

Listing ListFile(const std::filesystem::path& file) {
  std::ostringstream out, err;
  // ListArchive writes to the streams it is given, not to the process's own, so each run's output
  // stays separate.
  int code = view::ListArchive(file.string(), out, err);
  return {code, out.str(), err.str()};
}

void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
  // Binary mode keeps crafted bytes such as 0x1A and NUL exactly as given.
  std::ofstream(file, std::ios::binary) << bytes;
}

TEST(ListArchive, PrintsTheSummaryAndOneLinePerMember) {
  view_test::ScratchFolder folder;
  folder.Write("README.TXT", std::string(1000, 'r'));
  folder.Write("NOTE.TXT", "note");
  // zip's -0 stores without compressing, so both summary sizes are the plain sum 1000 + 4 = 1004
  // and each row's saving is 0%.
  ASSERT_EQ(view_test::RunTool({"zip", "-q", "-0", "my.zip", "README.TXT", "NOTE.TXT"}, folder.path,
                               nullptr),
            0);
  std::string path = (folder.path / "my.zip").string();
  Listing run = ListFile(path);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.err, "");
  // The summary names the archive by its path upper-cased, so the expected text is built the same
  // way.
  std::string upper = tui::UpperCaseText(path);
  // Six summary and heading lines come before the member rows; the ZIP ratio has three decimals
  // and the time uses a 24-hour clock.
  EXPECT_EQ(run.out, "Current file : " + upper +
                         "\n"
                         "Files stored in zip : 2\n"
                         "% of Original size  : 100.000%\n"
                         "Size Compressed    : 1004\n"
                         "Size Uncompressed  : 1004\n"
                         "   Filename     OrigSize CompSize    % Method    Date     Time\n"
                         "   README.TXT       1000     1000   0% Stored    03/07/94 13:30\n"
                         "   NOTE.TXT            4        4   0% Stored    03/07/94 13:30\n");
}

TEST(ListArchive, ArcListingHasItsOwnColumnsAndTwoDecimals) {
  view_test::ScratchFolder folder;
  Bytes b;
  // An ARC header built by hand: marker 0x1A, method 2, a 13-byte name field, packed size 50, date
  // word 0x1AE7, time 0, CRC 0, original size 100, then the 50 packed bytes.
  b.U8(0x1A).U8(2).Fixed("A.TXT", 13).U32(50).U16(0x1AE7).U16(0).U16(0).U32(100).Zeros(50);
  // The marker followed by method 0 ends the archive.
  b.U8(0x1A).U8(0);
  WriteFile(folder.path / "x.pak", b.b);
  Listing run = ListFile(folder.path / "x.pak");
  EXPECT_EQ(run.code, 0);
  // 50 of 100 bytes gives a ratio of 50.00% with two decimals, where the ZIP summary shows three.
  EXPECT_NE(run.out.find("Files stored in ARC : 1\n% of Original size  : 50.00%\n"),
            std::string::npos);
  // The ARC heading has one blank fewer before Time than the ZIP heading; the date word 0x1AE7
  // lists as 07/07/93 and the saving as 50%.
  EXPECT_NE(run.out.find("   Filename     OrigSize CompSize    % Method    Date    Time\n"
                         "   A.TXT             100       50  50% Stored   07/07/93 00:00\n"),
            std::string::npos);
}

TEST(ListArchive, FailuresExitWithOneAndTheReason) {
  view_test::ScratchFolder folder;
  // A folder with a dot in its name does not stop the listing of a host path.
  std::filesystem::create_directories(folder.path / "tmp.dir");
  WriteFile(folder.path / "tmp.dir" / "bad.zip", "MZ not a zip");
  WriteFile(folder.path / "bad.arj", "MZ not an arj");
  WriteFile(folder.path / "bad.arc", "MZ");
  // A header that stops after three bytes of its name field.
  WriteFile(folder.path / "cut.arc", std::string("\x1A\x08", 2) + "ABC");
  WriteFile(folder.path / "bad.zoo", "ZIP");
  WriteFile(folder.path / "empty.lzh", "");
  // Only the marker byte, so the directory cannot be read; the .tar part of the name does not
  // change which reader is chosen.
  WriteFile(folder.path / "x.tar.arc", "\x1A");
  WriteFile(folder.path / "notes.txt", "text");
  struct Case {
    const char* file;
    const char* message_part;
  } cases[] = {
      {"tmp.dir/bad.zip", "BAD.ZIP isn't an zip file!"},
      {"bad.arj", "BAD.ARJ isn't an ARJ file!"},
      {"bad.arc", "BAD.ARC is damaged"},
      {"cut.arc", "Cannot read the contents of "},
      {"bad.zoo", "BAD.ZOO is damaged"},
      {"empty.lzh", "Cannot read the contents of "},
      {"x.tar.arc", "Cannot read the contents of "},
      {"notes.txt", "not an archive"},
      {"missing.zip", "No such file"},
  };
  // Every failure ends with code 1, prints nothing on standard output and names the upper-cased
  // file on standard error.
  for (const Case& c : cases) {
    Listing run = ListFile(folder.path / c.file);
    EXPECT_EQ(run.code, 1) << c.file;
    EXPECT_EQ(run.out, "") << c.file;
    EXPECT_NE(run.err.find(c.message_part), std::string::npos) << c.file << ": " << run.err;
  }
}

// The locale for one test, given back afterwards.
class LocaleForTest {
 public:
  explicit LocaleForTest(const char* lc_all) {
    // saved_ stays empty when LC_ALL was unset, so the destructor can tell unset apart from set.
    if (const char* old = std::getenv("LC_ALL")) saved_ = old;
    ::setenv("LC_ALL", lc_all, 1);
  }
  ~LocaleForTest() {
    // Restores the old value or removes the variable, so a later test starts with the locale it
    // had before.
    if (saved_) {
      ::setenv("LC_ALL", saved_->c_str(), 1);
    } else {
      ::unsetenv("LC_ALL");
    }
  }

 private:
  std::optional<std::string> saved_;
};

// Member names come from whoever made the archive: an ESC in one must not reach the
// terminal as a command. Control bytes as cat -v shows them; the code page 437 letters as
// UTF-8 where the locale is UTF-8, else in cat -v's M- form.
TEST(ListArchive, MemberNamesArePrintedVisibly) {
  view_test::ScratchFolder folder;
  WriteFile(
      folder.path / "names.zip",
      tools::WriteZip({{"A\x1B[2JB.TXT", "x"}, {"\x8ENDERN.TXT", "y"}, {"\x7F\x01.TXT", "z"}}));
  struct Case {
    const char* locale;
    const char* escape_row;
    const char* letter_row;
    const char* control_row;
  } cases[] = {
      {"C.UTF-8", "A^[[2JB.TXT", "\xC3\x84NDERN.TXT", "^?^A.TXT"},
      {"C", "A^[[2JB.TXT", "M-^NNDERN.TXT", "^?^A.TXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    // The listing runs while LC_ALL holds this case's locale.
    LocaleForTest locale(c.locale);
    Listing run = ListFile(folder.path / "names.zip");
    EXPECT_EQ(run.code, 0) << run.err;
    const std::vector<std::string> lines = view_test::Lines(run.out);
    // 6 summary and heading lines plus the 3 members.
    ASSERT_EQ(lines.size(), 9u) << run.out;
    // substr(3) skips each row's three-blank indent; the ESC byte prints as ^[, so the
    // screen-clearing sequence comes out as plain text.
    EXPECT_EQ(lines[6].substr(3, 11), c.escape_row);
    EXPECT_EQ(lines[7].substr(3, std::string(c.letter_row).size()), c.letter_row);
    EXPECT_EQ(lines[8].substr(3, 8), c.control_row);
    // In either locale, no byte below 0x20 other than a newline reaches the output.
    for (const char ch : run.out) {
      const auto byte = static_cast<unsigned char>(ch);
      EXPECT_TRUE(byte >= 0x20 || ch == '\n') << static_cast<int>(byte);
    }
  }
}

// Years after 1999 as every other date in MORVEL: the year modulo 100 in two digits.
TEST(ListArchive, ZipAndArjYearsInTwoDigits) {
  view_test::ScratchFolder folder;
  struct Case {
    int year;
    const char* shown;
  } cases[] = {{1980, "01/02/80"},
               {1999, "01/02/99"},
               {2000, "01/02/00"},
               {2026, "01/02/26"},
               {2107, "01/02/07"}};
  std::vector<tools::ArchiveMember> members;
  for (const Case& c : cases) {
    // Every member is dated 2 January of its case's year, so the rows differ only in the year
    // digits.
    members.push_back({"Y" + std::to_string(c.year) + ".TXT", "x", dos::PackDosDate(c.year, 1, 2),
                       dos::PackDosTime(10, 0, 0)});
  }
  WriteFile(folder.path / "years.zip", tools::WriteZip(members));
  // The ARJ writer also takes the archive's own name.
  WriteFile(folder.path / "years.arj", tools::WriteArj(members, "YEARS.ARJ"));
  for (const char* file : {"years.zip", "years.arj"}) {
    SCOPED_TRACE(file);
    Listing run = ListFile(folder.path / file);
    ASSERT_EQ(run.code, 0) << run.err;
    const std::vector<std::string> lines = view_test::Lines(run.out);
    // One row per year after the 6 summary and heading lines.
    ASSERT_EQ(lines.size(), 6 + std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
      const view_test::RowFields row = view_test::SplitRow(lines[6 + i].substr(3));
      // 2107 shows as 07, just as 2007 would.
      EXPECT_EQ(row.date, cases[i].shown) << lines[6 + i];
    }
  }
}

}  // namespace
