// `morvel --list`: the plain-text listing and its exit codes.
#include "view/list_command.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tui/text.h"
#include "view/archive_tools.h"

namespace {

using view_test::Bytes;

struct Listing {
  int code;
  std::string out, err;
};

Listing ListFile(const std::filesystem::path& file) {
  std::ostringstream out, err;
  int code = view::ListArchive(file.string(), out, err);
  return {code, out.str(), err.str()};
}

void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

TEST(ListArchive, PrintsTheSummaryAndOneLinePerMember) {
  view_test::ScratchFolder folder;
  folder.Write("README.TXT", std::string(1000, 'r'));
  folder.Write("NOTE.TXT", "note");
  ASSERT_EQ(view_test::RunTool({"zip", "-q", "-0", "my.zip", "README.TXT", "NOTE.TXT"}, folder.path,
                               nullptr),
            0);
  std::string path = (folder.path / "my.zip").string();
  Listing run = ListFile(path);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.err, "");
  std::string upper = tui::UpperCaseText(path);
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
  b.U8(0x1A).U8(2).Fixed("A.TXT", 13).U32(50).U16(0x1AE7).U16(0).U16(0).U32(100).Zeros(50);
  b.U8(0x1A).U8(0);
  WriteFile(folder.path / "x.pak", b.b);
  Listing run = ListFile(folder.path / "x.pak");
  EXPECT_EQ(run.code, 0);
  EXPECT_NE(run.out.find("Files stored in ARC : 1\n% of Original size  : 50.00%\n"),
            std::string::npos);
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
  WriteFile(folder.path / "cut.arc", std::string("\x1A\x08", 2) + "ABC");
  WriteFile(folder.path / "bad.zoo", "ZIP");
  WriteFile(folder.path / "empty.lzh", "");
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
  for (const Case& c : cases) {
    Listing run = ListFile(folder.path / c.file);
    EXPECT_EQ(run.code, 1) << c.file;
    EXPECT_EQ(run.out, "") << c.file;
    EXPECT_NE(run.err.find(c.message_part), std::string::npos) << c.file << ": " << run.err;
  }
}

}  // namespace
