// The view dispatch: which viewer a file goes to, the refusals and notices, and the key
// wait that mouse buttons do not answer.
#include <array>
#include <cstdlib>
#include <fstream>

#include "support/fake_programs.h"
#include "tui/screen.h"
#include "view/grid_rows.h"
#include "view/view.h"

namespace {

using testing_support::ExternalProgramTest;
using Strings = std::vector<std::string>;
using view_test::Grid;
using view_test::RowOf;

class ViewDispatchTest : public ExternalProgramTest {
 protected:
  void SetUp() override {
    ExternalProgramTest::SetUp();
    for (const char* name : {"README.TXT", "README", "PHOTO.GIF", "ANIM.FLI", "TOOL.EXE",
                             "TOOL.COM", "inner.zoo", "inner.zip", "OLD.ZIP/INFO.TXT"}) {
      WriteHostFile(std::string("FILES/") + name, "some bytes");
    }
    WriteHostFile("FILES/EMPTY.TXT", "");
  }
  static std::string Row(int y) {
    std::string row = tui::RowText(y);
    return row.substr(0, row.find_last_not_of(' ') + 1);
  }
  // The text of row y from column x on, trimmed.
  static std::string From(int x, int y) { return Row(y).substr(x - 1); }
  static std::string Centred(int y) {
    std::string row = Row(y);
    return row.substr(row.find_first_not_of(" \xB3\xC4"), std::string::npos);
  }
};

TEST_F(ViewDispatchTest, EachFileGoesToItsProgramWithThePartsTail) {
  FakeProgram("VPIC.EXE");
  FakeProgram("AAPLAY.EXE");
  FakeProgram("LISTS.COM");
  struct Case {
    std::string path;
    std::string program;
    Strings args;
  };
  const std::vector<Case> cases = {
      {"C:\\FILES\\README.TXT", "LISTS.COM", {"C:\\FILES\\README.TXT"}},
      {"C:\\FILES\\PHOTO.GIF", "VPIC.EXE", {"C:\\FILES\\PHOTO.GIF", "/a", "/z"}},
      {"C:\\FILES\\ANIM.FLI", "AAPLAY.EXE", {"C:\\FILES\\ANIM.FLI"}},
      {"C:\\FILES\\README", "LISTS.COM", {"C:\\FILES\\README"}},
      // The padded name of a .DIR entry loses its blanks.
      {"C:\\FILES\\PHOTO   .GIF", "VPIC.EXE", {"C:\\FILES\\PHOTO.GIF", "/a", "/z"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    for (const char* name : {"VPIC.EXE", "AAPLAY.EXE", "LISTS.COM"}) {
      std::filesystem::remove(bin_ / (std::string(name) + ".log"));
    }
    view::ViewEntry(c.path);
    EXPECT_EQ(Args(c.program), c.args);
    EXPECT_EQ(display_->suspends, display_->resumes);
  }
  EXPECT_EQ(tui::ScriptLeft(), 0u);
}

TEST_F(ViewDispatchTest, OfflineEntriesRunNothingAndAFolderNamedLikeAnArchiveIsAFolder) {
  FakeProgram("LISTS.COM");
  // Only the file name's extension chooses an archive viewer: a text in a folder named
  // OLD.ZIP is a text.
  view::ViewEntry("C:\\FILES\\OLD.ZIP\\INFO.TXT");
  EXPECT_EQ(Args("LISTS.COM"), (Strings{"C:\\FILES\\OLD.ZIP\\INFO.TXT"}));
  EXPECT_EQ(tui::ScriptLeft(), 0u);
  std::filesystem::remove(bin_ / "LISTS.COM.log");
  const int suspends = display_->suspends;
  // An offline entry: missing or empty.
  view::ViewEntry("C:\\FILES\\GONE.TXT");
  view::ViewEntry("C:\\FILES\\EMPTY.TXT");
  EXPECT_FALSE(Ran("LISTS.COM"));
  EXPECT_EQ(display_->suspends, suspends);
}

TEST_F(ViewDispatchTest, RefusalsAndNoticesWithTheirTexts) {
  struct Case {
    void (*view)(const std::string&);
    std::string path;
    std::string text;
    int column;  // 0: centred on row 3
  };
  const std::vector<Case> cases = {
      {view::ViewFile, "C:\\FILES\\TOOL.EXE",
       "MORVEL does not support viewing .EXE or .COM files. ", 0},
      {view::ViewFile, "C:\\FILES\\TOOL.COM",
       "MORVEL does not support viewing .EXE or .COM files. ", 0},
      {view::ViewExtractedFile, "C:\\FILES\\TOOL.EXE",
       "MORVEL does not support viewing .EXE or .COM files.", 0},
      {view::ViewExtractedFile, "C:\\FILES\\inner.zoo",
       "MORVEL does not support viewing .ZOO and .PAK internals.", 0},
      {view::ViewFile, "C:\\FILES\\nope.txt", "C:\\FILES\\NOPE.TXT was not found.", 0},
      {view::ViewFile, "C:\\FILES\\PHOTO.GIF", "VPIC.EXE not found in path. Cannot view file.", 0},
      {view::ViewFile, "C:\\FILES\\ANIM.FLI", "AAPLAY.EXE not found in path.  Cannot view file.",
       3},
      {view::ViewFile, "C:\\FILES\\README.TXT", "LISTS.COM not found in path.  Cannot view file.",
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    display_ = &tui::UseHeadless();
    std::vector<Grid> shown;  // the screen whenever it was sent out
    display_->on_present = [&shown] { shown.push_back(tui::Cells()); };
    tui::ScriptClick(10, 10);  // a mouse press does not end the key wait
    tui::ScriptKeys({'x'});
    c.view(c.path);
    EXPECT_EQ(tui::ScriptLeft(), 0u);
    ASSERT_FALSE(shown.empty());
    const Grid& at_wait = shown.back();
    const std::string row = RowOf(at_wait, 3);
    const size_t at = row.find(c.text);
    ASSERT_NE(at, std::string::npos) << row;
    if (c.column) {
      EXPECT_EQ(at, static_cast<size_t>(c.column - 1));
    } else {
      EXPECT_LE(std::abs(static_cast<int>(at * 2 + c.text.size()) - 80), 2);
    }
    // Written in 14 on 4 to its last character (a trailing blank included) over 15 on 4.
    EXPECT_EQ(at_wait[2 * 80 + at + c.text.size() - 1].attr, tui::Attr(14, 4));
    EXPECT_EQ(at_wait[2 * 80 + at + c.text.size()].attr, tui::Attr(15, 4));
    EXPECT_EQ(at_wait[1 * 80].ch, 0xDA);  // the box's corner
    EXPECT_EQ(RowOf(at_wait, 25), std::string(33, ' ') + "Press any key" + std::string(34, ' '));
    // After the key the box's rows are cleared.
    EXPECT_EQ(tui::CellAt(1, 2), (tui::Cell{' ', tui::Attr(15, 4)}));
    EXPECT_EQ(display_->suspends, 0);
  }
}

TEST_F(ViewDispatchTest, AProgramThatDoesNotStartIsReported) {
  BrokenProgram("VPIC.EXE");
  std::vector<Grid> shown;
  display_->on_present = [&shown] { shown.push_back(tui::Cells()); };
  tui::ScriptKeys({'x'});
  view::ViewFile("C:\\FILES\\PHOTO.GIF");
  ASSERT_FALSE(shown.empty());
  EXPECT_NE(RowOf(shown.back(), 13).find("Unable to view C:\\FILES\\PHOTO.GIF!"), std::string::npos)
      << RowOf(shown.back(), 13);
  // A long path keeps its end, where the program's name is.
  const std::string tried = RowOf(shown.back(), 14);
  EXPECT_NE(tried.find("Program tried: "), std::string::npos) << tried;
  EXPECT_NE(tried.find("-bin/VPIC.EXE "), std::string::npos) << tried;
  EXPECT_EQ(shown.back()[23 * 80 + 79].ch, 0xD9);  // the box reaches row 24
}

// A DOS program on the PATH that the host cannot start (on a FAT or NTFS mount every file
// looks executable): the sysop's launcher runs it; without one the stand-in is used; with
// neither, the failed run names what was tried.
TEST_F(ViewDispatchTest, ADosProgramTheHostCannotStartNeedsALauncher) {
  const std::string dos_program = (bin_ / "LISTS.COM").string();
  std::ofstream(dos_program) << "MZ\x90" << std::string(60, '\0');
  std::filesystem::permissions(dos_program, std::filesystem::perms::owner_all);
  std::vector<Grid> shown;
  display_->on_present = [&shown] { shown.push_back(tui::Cells()); };

  FakeProgram("dosrun");
  setenv("MORVEL_DOS_LAUNCHER", "dosrun -x", 1);
  view::ViewFile("C:\\FILES\\README.TXT");
  unsetenv("MORVEL_DOS_LAUNCHER");
  EXPECT_EQ(Args("dosrun"), (Strings{"-x", dos_program, "C:\\FILES\\README.TXT"}));

  FakeProgram("less");
  view::ViewFile("C:\\FILES\\README.TXT");
  EXPECT_EQ(Args("less"), (Strings{Host("FILES/README.TXT").string()}));

  std::filesystem::remove(bin_ / "less");
  tui::ScriptKeys({'x'});
  view::ViewFile("C:\\FILES\\README.TXT");
  EXPECT_EQ(tui::ScriptLeft(), 0u);
  ASSERT_FALSE(shown.empty());
  EXPECT_NE(RowOf(shown.back(), 13).find("Unable to view C:\\FILES\\README.TXT!"),
            std::string::npos);
  const std::string tried = RowOf(shown.back(), 14);
  EXPECT_NE(tried.find("Program tried: "), std::string::npos) << tried;
  EXPECT_NE(tried.find("-bin/LISTS.COM (a DOS program: no MORVEL_DOS_LAUNCHER)"), std::string::npos)
      << tried;
}

TEST_F(ViewDispatchTest, ExtractedMembersInLowerCase) {
  FakeProgram("LISTS.COM");
  // A lower-case .zip member is a text to list; ViewExtractedFile keeps the pattern off.
  view::ViewExtractedFile("C:\\FILES\\inner.zip");
  EXPECT_EQ(Args("LISTS.COM"), (Strings{"C:\\FILES\\inner.zip"}));
  EXPECT_EQ(tui::CellAt(1, 2).ch, ' ');
  view::ViewFile("C:\\FILES\\README.TXT");
  EXPECT_NE(tui::CellAt(1, 2).ch, ' ');  // the background pattern is back
}

}  // namespace
