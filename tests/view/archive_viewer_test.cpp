// The archive content viewer and member extraction: the screen cell for cell, the list,
// Enter through the DOS archiver or its stand-in into MRVIEW and back out, nested
// archives, the notices of the families that cannot extract, and names from the archive
// that must not lead anywhere else.
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>

#include "bbs/state.h"
#include "dos/dos.h"
#include "support/fake_programs.h"
#include "tools/archive_writers.h"
#include "tui/display.h"
#include "tui/headless.h"
#include "tui/screen.h"
#include "view/extract.h"
#include "view/grid_rows.h"
#include "view/view.h"

namespace {

namespace fs = std::filesystem;
namespace key = tui::key;
using testing_support::ExternalProgramTest;
using Strings = std::vector<std::string>;
using view_test::CellOf;
using view_test::Grid;
using view_test::RowOf;

std::vector<tools::ArchiveMember> Members(const Strings& names) {
  std::vector<tools::ArchiveMember> members;
  for (const std::string& name : names) {
    members.push_back({name, "text of " + name + "\n", dos::PackDosDate(1994, 3, 7),
                       dos::PackDosTime(13, 30, 0)});
  }
  return members;
}

// Every stored layout the demo writer knows, by the archive's extension.
std::string Archive(const std::string& extension, const Strings& names) {
  const auto members = Members(names);
  if (extension == ".ZIP") return tools::WriteZip(members);
  if (extension == ".ARJ") return tools::WriteArj(members, "X.ARJ");
  if (extension == ".LZH") return tools::WriteLzh(members);
  if (extension == ".ZOO") return tools::WriteZoo(members);
  return tools::WriteArc(members);
}

// The headless display that also keeps the screen at every key wait.
struct RecordingDisplay : tui::HeadlessDisplay {
  std::vector<Grid>* at_waits = nullptr;
  bool PollEvent(tui::InputEvent& event, int timeout_ms) override {
    if (timeout_ms < 0) at_waits->push_back(tui::Cells());
    return HeadlessDisplay::PollEvent(event, timeout_ms);
  }
};

class ArchiveViewerTest : public ExternalProgramTest {
 protected:
  void SetUp() override {
    ExternalProgramTest::SetUp();
    bbs::ResetRunState();
    bbs::ChangeRunFacts([&](bbs::RunFacts& f) { f.StartupDirectory = "C:\\"; });
    auto display = std::make_unique<RecordingDisplay>();
    display->at_waits = &shown_;
    display_ = display.get();
    tui::SetDisplay(std::move(display));
    display_->on_present = [this] { presented_.push_back(tui::Cells()); };
  }
  // Whether the text was on a screen sent to the terminal.
  bool WasShown(const std::string& text) const {
    for (const Grid& grid : presented_) {
      for (int y = 1; y <= 25; ++y) {
        if (RowOf(grid, y).find(text) != std::string::npos) return true;
      }
    }
    return false;
  }
  // A program of the host's own on the test's PATH.
  void RealProgram(const std::string& name) { fs::create_symlink("/usr/bin/" + name, bin_ / name); }
  // The lister stand-in: keeps what it was shown and what MRVIEW held beside it.
  void Pager() {
    FakeProgram("pager", "PATH=/usr/bin:/bin; cat \"$1\" > '" + (bin_ / "viewed").string() +
                             "'; ls \"$(dirname \"$1\")\" > '" + (bin_ / "beside").string() + "'");
    setenv("PAGER", "pager", 1);
  }
  std::string Bin(const std::string& name) const {
    std::ifstream in(bin_ / name);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool ScratchExists() const { return fs::exists(Host("MRVIEW")); }
  // The screen at the n-th key wait (from 1).
  const Grid& AtWait(size_t n) const { return shown_.at(n - 1); }
  std::vector<Grid> shown_;      // at every key wait
  std::vector<Grid> presented_;  // at every send to the terminal
};

TEST_F(ArchiveViewerTest, ThreeMembersScreenAndTheSecondThroughTheDosArchiver) {
  WriteHostFile("FILES/THREE.ZIP", Archive(".ZIP", {"A.TXT", "B.TXT", "C.TXT"}));
  FakeProgram("PKUNZIP.EXE", "printf 'second' > \"$3\"");
  FakeProgram("LISTS.COM");
  tui::ScriptKeys({key::Down, key::Enter});
  view::ViewEntry("C:\\FILES\\THREE.ZIP");
  EXPECT_EQ(tui::ScriptLeft(), 0u);

  const Grid& list = AtWait(1);
  EXPECT_NE(RowOf(list, 1).find(" ZIP File Content Viewer"), std::string::npos);
  EXPECT_EQ(RowOf(list, 3).substr(25, 33), "Current file : C:\\FILES\\THREE.ZIP");
  EXPECT_EQ(RowOf(list, 4).substr(6, 29), "Files stored in zip :       3");
  EXPECT_EQ(CellOf(list, 35, 4), (tui::Cell{'3', tui::Attr(14, 1)}));
  // Eight characters ending at column 35 cover the label's last blank.
  EXPECT_EQ(RowOf(list, 5).substr(6, 29), "% of Original size  :100.000%");
  EXPECT_EQ(RowOf(list, 4).substr(41, 30), "Size Compressed    :        42");
  EXPECT_EQ(RowOf(list, 5).substr(41, 30), "Size Uncompressed  :        42");
  EXPECT_EQ(RowOf(list, 7).substr(5, 62),
            "   Filename     OrigSize CompSize    % Method    Date     Time");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(RowOf(list, 9 + i).substr(8, 12), std::string(1, 'A' + i) + ".TXT       ");
  }
  EXPECT_EQ(CellOf(list, 9, 9).attr, tui::Attr(15, 3));  // the highlight starts on row 1
  EXPECT_EQ(CellOf(list, 9, 10).attr, tui::Attr(14, 1));
  EXPECT_EQ(CellOf(list, 5, 12).ch, 0xC0);  // three rows: the frame ends on row 12
  EXPECT_NE(RowOf(list, 12).find(" Enter to View "), std::string::npos);

  EXPECT_EQ(Args("PKUNZIP.EXE"), (Strings{"C:\\FILES\\THREE.ZIP", "C:\\MRVIEW\\", "B.TXT"}));
  EXPECT_EQ(Folder("PKUNZIP.EXE"), Host("MRVIEW").string());
  EXPECT_EQ(Args("LISTS.COM"), (Strings{"C:\\MRVIEW\\B.TXT"}));
  EXPECT_FALSE(ScratchExists());
  // Texts drawn just before a long read, a child program or a screen that redraws at once
  // are sent to the terminal first.
  EXPECT_TRUE(WasShown("Searching for \"C:\\FILES\\THREE.ZIP\""));
  EXPECT_TRUE(WasShown("B.TXT successfully extracted to C:\\MRVIEW\\!"));
  EXPECT_TRUE(WasShown("C:\\MRVIEW\\B.TXT deleted."));
}

// Only the file name's extension chooses the family: an archive in a folder with a dot in
// its name is listed like any other.
TEST_F(ArchiveViewerTest, ArchivesInAFolderWithADotAreListed) {
  for (const std::string extension : {".ZIP", ".ARJ", ".ARC", ".LZH", ".ZOO"}) {
    SCOPED_TRACE(extension);
    shown_.clear();
    WriteHostFile("FILES/V1.0/SET" + extension, Archive(extension, {"README.TXT"}));
    tui::ScriptKeys({key::Esc});
    view::ViewEntry("C:\\FILES\\V1.0\\SET" + extension);
    EXPECT_EQ(tui::ScriptLeft(), 0u);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(RowOf(AtWait(1), 4).substr(28, 7), "      1");
    EXPECT_EQ(RowOf(AtWait(1), 9).substr(8, 12), "README.TXT  ");
  }
}

// A caller's damaged or fake upload never ends the sysop's session: the reader's message,
// a key, and back to the list.
TEST_F(ArchiveViewerTest, ADamagedArchiveShowsItsMessageAndGoesBack) {
  struct Case {
    std::string file, bytes, message;
  };
  const std::vector<Case> cases = {
      {"FAKE.ZOO", "ZOO", "C:\\FILES\\FAKE.ZOO is damaged: its header is cut short"},
      {"FAKE.ARC", "MZ\x90", "C:\\FILES\\FAKE.ARC is damaged: it does not begin"},
      {"FAKE.PAK", "PK\x03\x04", "C:\\FILES\\FAKE.PAK is damaged: it does not begin"},
      {"FAKE.SDN", "SDN", "C:\\FILES\\FAKE.SDN is damaged: it does not begin"},
      // A message longer than the row goes on two.
      {"LONGFOLD/DEEPFOLD/FAKE.ZOO", "ZOO\x01",
       "C:\\FILES\\LONGFOLD\\DEEPFOLD\\FAKE.ZOO is damaged: its header is cut short or has a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    shown_.clear();
    WriteHostFile("FILES/" + c.file, c.bytes);
    tui::ScriptClick(10, 10);  // a mouse press does not answer the key wait
    tui::ScriptKeys({'x'});
    std::string path = "C:\\FILES\\" + c.file;
    std::replace(path.begin(), path.end(), '/', '\\');
    view::ViewEntry(path);
    EXPECT_EQ(tui::ScriptLeft(), 0u);
    ASSERT_FALSE(shown_.empty());
    EXPECT_NE(RowOf(shown_.back(), 12).find(c.message), std::string::npos)
        << RowOf(shown_.back(), 12);
    EXPECT_EQ(RowOf(shown_.back(), 25).substr(33, 13), "Press any key");
    if (c.file.size() > 8) {
      EXPECT_NE(RowOf(shown_.back(), 13).find("wrong signature."), std::string::npos);
    }
  }
}

// A damaged archive found inside another: the message, and its extracted copy deleted with
// MRVIEW as after any other member.
TEST_F(ArchiveViewerTest, ADamagedArchiveInsideAnotherLeavesNoCopyBehind) {
  WriteHostFile("FILES/OUTER.ZIP", tools::WriteZip({{"INNER.ZOO", "ZOO"}}));
  RealProgram("unzip");
  tui::ScriptKeys({key::Enter, 'x'});
  view::ViewEntry("C:\\FILES\\OUTER.ZIP");
  EXPECT_EQ(tui::ScriptLeft(), 0u);
  ASSERT_EQ(shown_.size(), 2u);
  EXPECT_NE(RowOf(AtWait(2), 12).find("C:\\MRVIEW\\INNER.ZOO is damaged"), std::string::npos)
      << RowOf(AtWait(2), 12);
  EXPECT_FALSE(ScratchExists());
}

// Years after 1999 as every other date: two digits, the year modulo 100.
TEST_F(ArchiveViewerTest, ZipAndArjRowsShowTheYearInTwoDigits) {
  for (const std::string extension : {".ZIP", ".ARJ"}) {
    SCOPED_TRACE(extension);
    shown_.clear();
    const tools::ArchiveMember member{"NEW.TXT", "new", dos::PackDosDate(2026, 12, 1),
                                      dos::PackDosTime(8, 15, 0)};
    WriteHostFile("FILES/NEW" + extension, extension == ".ZIP"
                                               ? tools::WriteZip({member})
                                               : tools::WriteArj({member}, "NEW.ARJ"));
    tui::ScriptKeys({key::Esc});
    view::ViewEntry("C:\\FILES\\NEW" + extension);
    ASSERT_EQ(shown_.size(), 1u);
    const std::string row = RowOf(AtWait(1), 9);
    EXPECT_NE(row.find(" 12/01/26 08:15 "), std::string::npos) << row;
  }
}

// A start folder nine levels deep makes a command tail longer than the 126 characters of
// DOS: only a DOS program's tail is cut, so the stand-in gets the member's whole name. A
// PKUNZIP.EXE beside it that the host cannot start (a DOS program on a FAT mount looks
// executable) does not hide the stand-in.
TEST_F(ArchiveViewerTest, ADeepStartFolderAndADosArchiverTheHostCannotStart) {
  std::string start = "C:", folder;
  for (int i = 1; i <= 9; ++i) {
    start += "\\FOLDER0" + std::to_string(i);
    folder += "FOLDER0" + std::to_string(i) + "/";
  }
  fs::create_directories(Host(folder));
  ASSERT_EQ(dos::ChangeDirectory(start), dos::kOk);
  bbs::ChangeRunFacts([&](bbs::RunFacts& f) { f.StartupDirectory = start + "\\"; });
  WriteHostFile("UPLOADS/ARCHIVES/THREE.ZIP", Archive(".ZIP", {"FIRST.TXT", "SECOND.TXT"}));
  RealProgram("unzip");
  Pager();
  for (bool beside : {false, true}) {
    SCOPED_TRACE(beside ? "a DOS PKUNZIP.EXE in the start folder" : "no DOS archiver");
    if (beside) {
      WriteHostFile(folder + "PKUNZIP.EXE", std::string("MZ\x90\0", 4) + "a DOS program");
      fs::permissions(Host(folder + "PKUNZIP.EXE"), fs::perms::owner_all);
    }
    fs::remove(bin_ / "viewed");
    tui::ScriptKeys({key::Down, key::Enter});
    view::ViewEntry("C:\\UPLOADS\\ARCHIVES\\THREE.ZIP");
    EXPECT_EQ(tui::ScriptLeft(), 0u);
    EXPECT_EQ(Bin("viewed"), "text of SECOND.TXT\n");
    EXPECT_FALSE(fs::exists(Host(folder + "MRVIEW")));
  }
}

TEST_F(ArchiveViewerTest, TheStandInExtractsTheSameMemberAndNeitherSaysNotFound) {
  for (bool stand_in : {true, false}) {
    SCOPED_TRACE(stand_in ? "unzip" : "no archiver");
    shown_.clear();
    fs::remove(bin_ / "unzip");
    fs::remove(bin_ / "pager.log");
    WriteHostFile("FILES/THREE.ZIP", Archive(".ZIP", {"A.TXT", "B.TXT", "C.TXT"}));
    Pager();
    if (stand_in) RealProgram("unzip");
    tui::ScriptKeys({key::Down, key::Enter});
    if (!stand_in) tui::ScriptKeys({'x'});
    view::ViewEntry("C:\\FILES\\THREE.ZIP");
    EXPECT_EQ(tui::ScriptLeft(), 0u);
    if (stand_in) {
      EXPECT_EQ(Bin("viewed"), "text of B.TXT\n");
      EXPECT_EQ(Bin("beside"), "B.TXT\n");
      EXPECT_FALSE(ScratchExists());
    } else {
      EXPECT_EQ(RowOf(shown_.back(), 3).substr(2, 46),
                "PKUNZIP.EXE not found in path.  Press any key!");
      EXPECT_EQ(CellOf(shown_.back(), 3, 3).attr, tui::Attr(14, 3));
      EXPECT_FALSE(Ran("pager"));
    }
  }
}

// Each stand-in extracts exactly the named member, also one whose name begins with "-"
// and one with a code page letter (8Eh, Ä), which each stand-in spells its own way.
TEST_F(ArchiveViewerTest, EveryArchiverStandInExtractsOneNamedMember) {
  struct Case {
    std::string extension, program;
  };
  const std::vector<Case> cases = {
      {".ZIP", "unzip"}, {".ZIP", "unar"},    {".ARJ", "arj"}, {".ARJ", "unar"}, {".LZH", "lha"},
      {".LZH", "unar"},  {".ARC", "nomarch"}, {".ARC", "arc"}, {".ARC", "unar"},
  };
  // arc refuses paths of 80 characters and more: the archives lie in a short folder.
  char short_folder[] = "/tmp/mvXXXXXX";
  ASSERT_NE(::mkdtemp(short_folder), nullptr);
  std::string error;
  ASSERT_TRUE(dos::MapDrive('D', short_folder, &error)) << error;
  for (const Case& c : cases) {
    for (int row : {1, 2, 3}) {
      SCOPED_TRACE(c.program + " " + c.extension + " row " + std::to_string(row));
      fs::remove_all(bin_);
      fs::create_directories(bin_);
      Pager();
      RealProgram(c.program);
      std::ofstream(std::string(short_folder) + "/SET" + c.extension, std::ios::binary)
          << Archive(c.extension, {"README.TXT", "-X.TXT",
                                   "\x8E"
                                   "NDERN.TXT",
                                   "OTHER.TXT"});
      for (int down = 1; down < row; ++down) tui::ScriptKeys({key::Down});
      tui::ScriptKeys({key::Enter});
      view::ViewEntry("D:\\SET" + c.extension);
      EXPECT_EQ(tui::ScriptLeft(), 0u);
      const std::string member = Strings{"README.TXT", "-X.TXT",
                                         "\x8E"
                                         "NDERN.TXT"}[row - 1];
      EXPECT_EQ(Bin("viewed"), "text of " + member + "\n");
      EXPECT_EQ(Bin("beside"), member + "\n");
      EXPECT_FALSE(ScratchExists());
    }
  }
  fs::remove_all(short_folder);
}

TEST_F(ArchiveViewerTest, EmptyTotalsShowAHundredPercentAndAnEmptyListWaitsForEsc) {
  struct Case {
    std::string file;
    std::string bytes;
    std::string title, stored, percent;
    int rows;
  };
  const std::vector<Case> cases = {
      {"E.ARC", "\x1A", " ARC File Content Viewer", "Files stored in ARC : ", "100.00%", 0},
      {"E.ZOO", Archive(".ZOO", {}), " ZOO File Content Viewer",
       "Files stored in ZOO : ", "100.00%", 0},
      {"E.ZIP", tools::WriteZip({{"EMPTY.TXT", ""}}), " ZIP File Content Viewer",
       "Files stored in zip : ", "100.000%", 1},
      {"E.LZH", tools::WriteLzh({{"EMPTY.TXT", ""}}), " LZH File Content Viewer",
       "Files stored in LZH : ", "100.000%", 1},
      {"E.ARJ", tools::WriteArj({{"EMPTY.TXT", ""}}, "E.ARJ"), " ARJ File Content Viewer",
       "Files stored in ARJ : ", "100.000%", 1},
  };
  FakeProgram("LISTS.COM");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    shown_.clear();
    std::string bytes = c.bytes;
    if (c.file == "E.ARC") bytes.push_back('\0');
    WriteHostFile("FILES/" + c.file, bytes);
    // Enter on no rows does nothing; Esc leaves.
    if (c.rows == 0) tui::ScriptKeys({key::Enter});
    tui::ScriptKeys({key::Esc});
    view::ViewEntry("C:\\FILES\\" + c.file);
    EXPECT_EQ(tui::ScriptLeft(), 0u);
    const Grid& screen = shown_.back();
    EXPECT_NE(RowOf(screen, 1).find(c.title), std::string::npos);
    EXPECT_EQ(RowOf(screen, 4).substr(6, c.stored.size()), c.stored);
    EXPECT_EQ(RowOf(screen, 5).substr(35 - c.percent.size(), c.percent.size()), c.percent);
    EXPECT_EQ(CellOf(screen, 35, 5).attr, tui::Attr(14, 1));
    EXPECT_EQ(CellOf(screen, 5, 9 + c.rows).ch, 0xC0);  // the frame's bottom
    EXPECT_NE(RowOf(screen, 9 + c.rows).find(" Enter to View "), std::string::npos);
  }
  EXPECT_FALSE(Ran("LISTS.COM"));
  EXPECT_FALSE(Ran("PKUNZIP.EXE"));
}

TEST_F(ArchiveViewerTest, EveryMemberIsListedAndScrollingBackRestoresTheFrame) {
  Strings names;
  for (int i = 1; i <= 600; ++i) names.push_back("F" + std::to_string(i) + ".TXT");
  WriteHostFile("FILES/MANY.ZIP", Archive(".ZIP", names));
  for (int i = 0; i < 15; ++i) tui::ScriptKeys({key::Down});
  for (int i = 0; i < 15; ++i) tui::ScriptKeys({key::Up});
  tui::ScriptKeys({key::End, key::Esc});
  view::ViewEntry("C:\\FILES\\MANY.ZIP");
  EXPECT_EQ(tui::ScriptLeft(), 0u);

  const tui::Cell line{0xB3, tui::Attr(9, 1)};
  EXPECT_EQ(RowOf(AtWait(1), 4).substr(6, 29), "Files stored in zip :     600");
  EXPECT_EQ(CellOf(AtWait(1), 73, 9), line);
  EXPECT_EQ(CellOf(AtWait(1), 73, 23), (tui::Cell{0x19, tui::Attr(14, 1)}));
  EXPECT_EQ(CellOf(AtWait(16), 73, 9), (tui::Cell{0x18, tui::Attr(14, 1)}));
  EXPECT_EQ(CellOf(AtWait(31), 73, 9), line);
  EXPECT_EQ(CellOf(AtWait(31), 73, 10), line);
  // End: the last of the 600 on the last row, and no down arrow.
  EXPECT_EQ(RowOf(AtWait(32), 23).substr(8, 12), "F600.TXT    ");
  EXPECT_EQ(CellOf(AtWait(32), 73, 23), line);
}

// A ZIP inside an ARJ: extracted, shown in a ZIP viewer of its own, a member of it viewed
// from there, and both copies deleted with MRVIEW.
TEST_F(ArchiveViewerTest, AZipInsideAnArjOpensANestedViewer) {
  const std::string inner = tools::WriteZip(Members({"README.TXT", "NOTES.TXT"}));
  WriteHostFile(
      "FILES/OUTER.ARJ",
      tools::WriteArj({{"INNER.ZIP", inner, dos::PackDosDate(1994, 3, 7), 0}}, "OUTER.ARJ"));
  RealProgram("arj");
  RealProgram("unzip");
  Pager();
  tui::ScriptKeys({key::Enter, key::Down, key::Enter});
  view::ViewEntry("C:\\FILES\\OUTER.ARJ");
  EXPECT_EQ(tui::ScriptLeft(), 0u);
  EXPECT_NE(RowOf(AtWait(1), 1).find(" ARJ File Content Viewer"), std::string::npos);
  const Grid& nested = AtWait(2);
  EXPECT_NE(RowOf(nested, 1).find(" ZIP File Content Viewer"), std::string::npos);
  EXPECT_EQ(RowOf(nested, 3).substr(25, 34), "Current file : C:\\MRVIEW\\INNER.ZIP");
  EXPECT_EQ(RowOf(nested, 4).substr(6, 29), "Files stored in zip :       2");
  EXPECT_EQ(Bin("viewed"), "text of NOTES.TXT\n");
  EXPECT_EQ(Bin("beside"), "INNER.ZIP\nNOTES.TXT\n");
  EXPECT_FALSE(ScratchExists());

  // Esc in the nested viewer: back, and the copy deleted.
  shown_.clear();
  tui::ScriptKeys({key::Enter, key::Esc});
  view::ViewEntry("C:\\FILES\\OUTER.ARJ");
  EXPECT_EQ(tui::ScriptLeft(), 0u);
  EXPECT_NE(RowOf(AtWait(2), 1).find(" ZIP File Content Viewer"), std::string::npos);
  EXPECT_FALSE(ScratchExists());
}

// What a nested visit leaves in MRVIEW goes with the outer member; what was there before
// the visit stays.
TEST_F(ArchiveViewerTest, LeftoversOfANestedVisitGoWithTheOuterMember) {
  for (bool kept : {false, true}) {
    SCOPED_TRACE(kept ? "a file was there before" : "MRVIEW made by the visit");
    fs::remove_all(Host("MRVIEW"));
    if (kept) WriteHostFile("MRVIEW/KEEP.TXT", "the sysop's");
    RealProgram("arj");
    // The inner archiver also leaves a stray file, read-only, beside the member.
    FakeProgram("PKUNZIP.EXE", "printf x > \"$3\"; printf y > STRAY.TMP; /bin/chmod a-w STRAY.TMP");
    FakeProgram("LISTS.COM");
    const std::string inner = tools::WriteZip(Members({"README.TXT"}));
    WriteHostFile(
        "FILES/OUTER.ARJ",
        tools::WriteArj({{"INNER.ZIP", inner, dos::PackDosDate(1994, 3, 7), 0}}, "OUTER.ARJ"));
    tui::ScriptKeys({key::Enter, key::Enter});
    view::ViewEntry("C:\\FILES\\OUTER.ARJ");
    EXPECT_EQ(tui::ScriptLeft(), 0u);
    EXPECT_EQ(Args("LISTS.COM"), (Strings{"C:\\MRVIEW\\README.TXT"}));
    EXPECT_EQ(ScratchExists(), kept);
    if (kept) {
      EXPECT_EQ(ReadHostFile("MRVIEW/KEEP.TXT"), "the sysop's");
      EXPECT_EQ(std::distance(fs::directory_iterator(Host("MRVIEW")), fs::directory_iterator()), 1);
    }
    fs::remove(bin_ / "arj");
  }
}

TEST_F(ArchiveViewerTest, ZooAndPakShowTheNoticeAndSdnCannotBeViewed) {
  const Strings notice = {
      "Only \"ARC\", \"ARJ\", \"LZH\" and \"ZIP\" files support extracting one file",
      "to a specified directory.  \"PAK\" & \"ZOO\" files only extract to the",
      "same directory as the main file and are not supported by MORVEL ",
      "because of their lack of this feature.",
  };
  for (const std::string file : {"X.ZOO", "X.PAK", "X.SDN"}) {
    SCOPED_TRACE(file);
    shown_.clear();
    const std::string extension = file.substr(1);
    WriteHostFile("FILES/" + file, Archive(extension == ".ZOO" ? ".ZOO" : ".ARC", {"A.TXT"}));
    tui::ScriptKeys({key::Enter, 'x'});
    view::ViewEntry("C:\\FILES\\" + file);
    EXPECT_EQ(tui::ScriptLeft(), 0u);
    const Grid& screen = shown_.back();
    if (file == "X.SDN") {
      EXPECT_NE(RowOf(screen, 13).find("Unable to view C:\\FILES\\X.SDN contents."),
                std::string::npos);
    } else {
      for (int i = 0; i < 4; ++i) {
        const std::string row = RowOf(screen, 12 + i);
        const size_t at = row.find(notice[i]);
        ASSERT_NE(at, std::string::npos) << row;
        EXPECT_EQ(CellOf(screen, static_cast<int>(at) + 1, 12 + i).attr, tui::Attr(15, 1));
      }
      EXPECT_EQ(CellOf(screen, 5, 11).ch, 0xDA);
    }
    EXPECT_EQ(RowOf(screen, 25).substr(33, 13), "Press any key");
    EXPECT_TRUE(ScratchExists());  // made on Enter, removed only by a deletion
  }
}

// Names an archive makes up to reach outside MRVIEW, and a name cut to its first 12
// characters: nothing is extracted anywhere else, and nothing is deleted.
TEST_F(ArchiveViewerTest, MemberNamesNeverLeadOutsideTheScratchFolder) {
  struct Case {
    std::string stored, program, shown;
  };
  const std::vector<Case> cases = {
      {"../../EVIL.TXT", "unzip", "../."},       {"../../EVIL.TXT", "unar", "../."},
      {"../../EVIL.TXT", "PKUNZIP.EXE", "../."}, {"C:\\EVIL.TXT", "unzip", "EVIL.TXT"},
      {"C:\\EVIL.TXT", "unar", "EVIL.TXT"},      {"LONGNAME.TEXT", "unzip", "LONGNAME.TEX"},
  };
  bbs::ChangeRunFacts([&](bbs::RunFacts& f) { f.StartupDirectory = "C:\\A\\B\\"; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored + " with " + c.program);
    shown_.clear();
    fs::remove_all(bin_);
    fs::create_directories(bin_);
    FakeProgram("LISTS.COM");
    if (c.program == "PKUNZIP.EXE") {
      FakeProgram("PKUNZIP.EXE");
    } else {
      RealProgram(c.program);
    }
    WriteHostFile("FILES/CRAFTED.ZIP", tools::WriteZip(Members({c.stored})));
    tui::ScriptKeys({key::Enter, 'x'});
    view::ViewEntry("C:\\FILES\\CRAFTED.ZIP");
    EXPECT_EQ(tui::ScriptLeft(), 0u);
    EXPECT_NE(
        RowOf(shown_.back(), 13).find("Unable to extract " + c.shown + " to C:\\A\\B\\MRVIEW\\!"),
        std::string::npos)
        << RowOf(shown_.back(), 13);
    EXPECT_FALSE(Ran("LISTS.COM"));
    if (c.program == "PKUNZIP.EXE") {
      EXPECT_FALSE(Ran("PKUNZIP.EXE"));
    }
    // An archiver that ran and did not extract the member is named.
    if (c.stored == "LONGNAME.TEXT") {
      EXPECT_NE(RowOf(shown_.back(), 14).find("/unzip (for PKUNZIP.EXE)"), std::string::npos)
          << RowOf(shown_.back(), 14);
    }
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
      if (entry.path().filename().string().find("EVIL") == std::string::npos) continue;
      EXPECT_EQ(entry.path().parent_path(), Host("A/B/MRVIEW")) << entry.path();
    }
    EXPECT_FALSE(fs::exists(root_.parent_path() / "EVIL.TXT"));
  }
}

// MRVIEW linked to another folder, or a file under that name: nothing is extracted, and
// nothing there written or deleted.
TEST_F(ArchiveViewerTest, AScratchFolderThatIsALinkOrAFileIsRefused) {
  WriteHostFile("FILES/ONE.ZIP", Archive(".ZIP", {"OK.TXT"}));
  FakeProgram("PKUNZIP.EXE", "printf 'from the archive' > \"$2/$3\"");
  FakeProgram("LISTS.COM");
  for (bool link : {true, false}) {
    SCOPED_TRACE(link ? "a link" : "a file");
    fs::remove_all(Host("MRVIEW"));
    WriteHostFile("ELSEWHERE/OK.TXT", "the sysop's");
    if (link) {
      fs::create_directory_symlink(Host("ELSEWHERE"), Host("MRVIEW"));
    } else {
      WriteHostFile("MRVIEW", "a file");
    }
    tui::ScriptKeys({key::Enter, 'x'});
    view::ViewEntry("C:\\FILES\\ONE.ZIP");
    EXPECT_EQ(tui::ScriptLeft(), 0u);
    EXPECT_EQ(ReadHostFile("ELSEWHERE/OK.TXT"), "the sysop's");
    EXPECT_TRUE(Args("PKUNZIP.EXE").empty());
    bool refused = false;
    for (const Grid& grid : shown_) {
      refused = refused ||
                RowOf(grid, 13).find("C:\\MRVIEW\\ is not a plain folder") != std::string::npos;
    }
    EXPECT_TRUE(refused);
  }
  fs::remove(Host("MRVIEW"));
}

TEST_F(ArchiveViewerTest, OnlyAFileInsideTheScratchFolderIsDeleted) {
  WriteHostFile("FILES/KEEP.TXT", "mine");
  fs::create_directories(Host("MRVIEW"));
  tui::ScriptKeys({'x'});
  view::DeleteExtractedMember("C:\\FILES\\KEEP.TXT");
  EXPECT_EQ(ReadHostFile("FILES/KEEP.TXT"), "mine");
  EXPECT_NE(RowOf(shown_.back(), 13).find("Cannot delete C:\\FILES\\KEEP.TXT."), std::string::npos);
  // A read-only copy in MRVIEW is the program's own: deleted, and MRVIEW with it.
  WriteHostFile("MRVIEW/RO.TXT", "x");
  fs::permissions(Host("MRVIEW/RO.TXT"), fs::perms::owner_read);
  view::DeleteExtractedMember("C:\\MRVIEW\\RO.TXT");
  EXPECT_FALSE(ScratchExists());
  EXPECT_EQ(tui::ScriptLeft(), 0u);
}

}  // namespace
