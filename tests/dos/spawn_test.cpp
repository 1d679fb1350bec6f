// Child programs: lookup by DOS name, the stand-ins' arguments, and what a run leaves
// behind (terminal, signals, current directory).
#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

#include "dos/dos.h"
#include "support/fake_programs.h"
#include "tui/screen.h"

namespace {

using testing_support::ExternalProgramTest;
using Strings = std::vector<std::string>;

// Fixture on the external-program base that also places the picture every tail below names.
class ChildProgramTest : public ExternalProgramTest {
 protected:
  void SetUp() override {
    ExternalProgramTest::SetUp();
    WriteHostFile("FILES/PHOTO.GIF", "GIF89a");
  }
  std::string HostFile(const std::string& relative) const { return Host(relative).string(); }
};

TEST_F(ChildProgramTest, TheDosProgramIsFoundIgnoringCaseAndGetsTheTailsWords) {
  FakeProgram("vpic.exe");
  FakeProgram("chafa");
  // Lookup finds vpic.exe despite the upper-case DOS name, and a null stand_in marks the program
  // itself rather than a replacement.
  const dos::ExternalProgram program = dos::LocateProgram("VPIC.EXE");
  ASSERT_TRUE(program.found());
  EXPECT_EQ(program.stand_in, nullptr);
  ASSERT_EQ(dos::ChangeDirectory("C:\\FILES"), dos::kOk);
  EXPECT_TRUE(dos::RunExternal(program, " C:\\FILES\\PHOTO.GIF /a /z"));
  EXPECT_EQ(Args("vpic.exe"), (Strings{"C:\\FILES\\PHOTO.GIF", "/a", "/z"}));
  // Started in the host folder of the current DOS directory.
  EXPECT_EQ(std::filesystem::canonical(Folder("vpic.exe")), std::filesystem::canonical(Host("FILES")));
  EXPECT_FALSE(Ran("chafa"));
  EXPECT_EQ(display_->suspends, 1);
  EXPECT_EQ(display_->resumes, 1);
  EXPECT_EQ(display_->suspended_key_waits, 0);
}

TEST_F(ChildProgramTest, StandInsTakeTheTailsPathsAsAbsoluteHostPaths) {
  struct Case {
    std::string dos_name;
    std::vector<std::string> installed;
    std::string pager;  // "" leaves PAGER unset
    std::string runs;
    Strings args;  // "@" stands for the picture's host path
    bool key_wait;
  };
  const std::vector<Case> cases = {
      {"Lists.Com", {"less"}, "", "less", {"@"}, false},
      {"Lists.Com", {"less", "mypager"}, "mypager -s", "mypager", {"-s", "@"}, false},
      {"Lists.Com", {"less"}, "notinstalled", "less", {"@"}, false},
      {"Aaplay.Exe", {"mpv", "ffplay"}, "", "mpv", {"--really-quiet", "@"}, false},
      {"Aaplay.Exe", {"ffplay"}, "", "ffplay", {"-autoexit", "-loglevel", "quiet", "@"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dos_name + " via " + c.runs);
    // The bin folder is emptied for each row so that programs from an earlier row cannot be found.
    std::filesystem::remove_all(bin_);
    std::filesystem::create_directories(bin_);
    for (const std::string& name : c.installed) FakeProgram(name);
    if (c.pager.empty()) {
      unsetenv("PAGER");
    } else {
      setenv("PAGER", c.pager.c_str(), 1);
    }
    const dos::ExternalProgram program = dos::LocateProgram(c.dos_name);
    ASSERT_TRUE(program.found());
    ASSERT_NE(program.stand_in, nullptr);
    EXPECT_TRUE(dos::RunExternal(program, " C:\\FILES\\PHOTO.GIF /a /z"));
    Strings expected = c.args;
    for (std::string& a : expected) {
      if (a == "@") a = HostFile("FILES/PHOTO.GIF");
    }
    EXPECT_EQ(Args(c.runs), expected);
  }
  // PAGER is cleared so that later tests see it unset.
  unsetenv("PAGER");
}

// With only chafa present, VPIC.EXE maps to it; chafa gets a --size= argument holding an x, then
// the host path, and one key is read while the display is still suspended.
TEST_F(ChildProgramTest, ThePictureStandInIsSizedToTheTerminalAndWaitsForAKey) {
  FakeProgram("chafa");
  const dos::ExternalProgram program = dos::LocateProgram("VPIC.EXE");
  ASSERT_TRUE(program.found());
  tui::ScriptKeys({'x'});
  EXPECT_TRUE(dos::RunExternal(program, " C:\\FILES\\PHOTO.GIF /a /z"));
  const Strings args = Args("chafa");
  ASSERT_EQ(args.size(), 2u);
  // A reverse find from position 0 succeeds only if the argument begins with --size=.
  EXPECT_EQ(args[0].rfind("--size=", 0), 0u) << args[0];
  EXPECT_NE(args[0].find('x'), std::string::npos) << args[0];
  EXPECT_EQ(args[1], HostFile("FILES/PHOTO.GIF"));
  EXPECT_EQ(display_->suspended_key_waits, 1);
  // Nothing of the script is left, so the wait read exactly the one key.
  EXPECT_EQ(tui::ScriptLeft(), 0u);
}

TEST_F(ChildProgramTest, WithNeitherTheProgramNorAStandInNothingIsFound) {
  EXPECT_FALSE(dos::LocateProgram("VPIC.EXE").found());
  EXPECT_FALSE(dos::LocateProgram("Lists.Com").found());
  setenv("PAGER", "", 1);
  EXPECT_FALSE(dos::LocateProgram("LISTS.COM").found());
  unsetenv("PAGER");
  EXPECT_FALSE(dos::RunExternal(dos::ExternalProgram{}, " C:\\FILES\\PHOTO.GIF"));
  EXPECT_EQ(display_->suspends, 0);
}

TEST_F(ChildProgramTest, AWordIsOneArgumentWhateverItHoldsAndNoShellSeesIt) {
  // Valid 8.3 names may hold $ ` ( ) & and -; a shell would act on them.
  WriteHostFile("FILES/-$(ID)`.T&", "text");
  FakeProgram("less");
  // If a shell expanded the tail, $(ID) would run this fake id, which creates SHELL-RAN; its
  // absence shows that the word reached less as a single argument.
  FakeProgram("id", "touch '" + (bin_ / "SHELL-RAN").string() + "'");
  EXPECT_TRUE(dos::RunExternal(dos::LocateProgram("LISTS.COM"), " C:\\FILES\\-$(ID)`.T&"));
  EXPECT_EQ(Args("less"), (Strings{HostFile("FILES/-$(ID)`.T&")}));
  // The host path is absolute, so the file name's leading "-" is not the start of the argument
  // less reads.
  EXPECT_EQ(Args("less")[0].front(), '/');
  EXPECT_FALSE(std::filesystem::exists(bin_ / "SHELL-RAN"));
  // The DOS program gets the word as it is, one argument.
  FakeProgram("LISTS.COM");
  EXPECT_TRUE(dos::RunExternal(dos::LocateProgram("LISTS.COM"), " C:\\FILES\\-$(ID)`.T&"));
  EXPECT_EQ(Args("LISTS.COM"), (Strings{"C:\\FILES\\-$(ID)`.T&"}));
}

TEST_F(ChildProgramTest, ATailIsCutTo126Characters) {
  FakeProgram("LISTS.COM");
  const std::string word(130, 'A');
  // The tail is a blank plus 130 characters, which makes 131; it is cut to 126, which leaves the
  // blank and 125 A's.
  EXPECT_TRUE(dos::RunExternal(dos::LocateProgram("LISTS.COM"), " " + word));
  EXPECT_EQ(Args("LISTS.COM"), (Strings{std::string(125, 'A')}));
}

// The cut is DOS's: a DOS program gets it also through the sysop's launcher, a stand-in
// gets the whole tail (a member name at the end of a long one).
TEST_F(ChildProgramTest, OnlyADosProgramsTailIsCut) {
  // The tail ends in a 130-character word, so any cut to 126 shortens that word.
  const std::string tail = " e C:\\FILES\\X.ARJ C:\\MRVIEW\\ " + std::string(130, 'N');
  FakeProgram("arj");
  dos::ExternalProgram stand_in = dos::LocateProgram("ARJ.EXE");
  ASSERT_NE(stand_in.stand_in, nullptr);
  EXPECT_EQ(dos::ProgramArguments(stand_in, tail).back(), std::string(130, 'N'));
  // A name that nomarch's seven bits would empty (80h alone) is not handed over at all.
  FakeProgram("nomarch");
  // An empty argument list means that nothing would be run.
  EXPECT_TRUE(
      dos::ProgramArguments(dos::LocateProgram("PKXARC.COM"), " C:\\X.ARC C:\\MRVIEW\\ \x80")
          .empty());

  WriteHostFile("ARJ.EXE", "MZ a DOS program");
  std::filesystem::permissions(Host("ARJ.EXE"), std::filesystem::perms::owner_all);
  FakeProgram("dosrun");
  setenv(dos::kLauncherVariable, "dosrun", 1);
  const dos::ExternalProgram dos_program = dos::LocateProgram("ARJ.EXE");
  // The launcher variable is read at lookup: it is unset before ProgramArguments, yet dosrun still
  // leads the list.
  unsetenv(dos::kLauncherVariable);
  EXPECT_EQ(dos_program.stand_in, nullptr);
  // The part of the tail before the N's is 29 characters, so the cut to 126 keeps 126 - 29 = 97
  // N's.
  EXPECT_EQ(dos::ProgramArguments(dos_program, tail),
            (Strings{(bin_ / "dosrun").string(), HostFile("ARJ.EXE"), "e", "C:\\FILES\\X.ARJ",
                     "C:\\MRVIEW\\", std::string(126 - (tail.size() - 130), 'N')}));
}

TEST_F(ChildProgramTest, AProgramThatCannotStartReportsThatItDidNotRun) {
  // The program is found but cannot start, so RunExternal reports false.
  BrokenProgram("VPIC.EXE");
  const dos::ExternalProgram program = dos::LocateProgram("VPIC.EXE");
  ASSERT_TRUE(program.found());
  EXPECT_FALSE(dos::RunExternal(program, " C:\\FILES\\PHOTO.GIF /a /z"));
  // The terminal came back all the same.
  EXPECT_EQ(display_->suspends, display_->resumes);
  // A stand-in whose path argument has no host form is not run.
  FakeProgram("less");
  EXPECT_FALSE(dos::RunExternal(dos::LocateProgram("LISTS.COM"), " Q:\\NOWHERE.TXT"));
  EXPECT_FALSE(Ran("less"));
}

TEST_F(ChildProgramTest, AfterTheRunTheScreenIsClearAndTheStartDirectoryIsCurrent) {
  char saved_host[PATH_MAX];
  ASSERT_NE(::getcwd(saved_host, sizeof saved_host), nullptr);
  // The host working directory is moved to the test root and adopted so that the start directory
  // is C:\; the saved folder is restored at the end.
  ASSERT_EQ(::chdir(root_.c_str()), 0);
  dos::AdoptHostCurrentDirectory();
  ASSERT_EQ(dos::StartDirectory(), "C:\\");
  ASSERT_EQ(dos::ChangeDirectory("C:\\FILES"), dos::kOk);
  FakeProgram("LISTS.COM", "cd /");
  tui::WriteAt(1, 1, 14, 1, "title");
  EXPECT_TRUE(dos::RunExternal(dos::LocateProgram("LISTS.COM"), " X"));
  EXPECT_EQ(dos::CurrentDirectory(), "C:\\");
  EXPECT_EQ(tui::CellAt(1, 1), (tui::Cell{' ', 0x07}));
  EXPECT_EQ(tui::CellAt(80, 25), (tui::Cell{' ', 0x07}));
  int x, y, start, end;
  tui::GetCursorState(x, y, start, end);
  EXPECT_GT(start, end) << "cursor left on";
  ASSERT_EQ(::chdir(saved_host), 0);
}

TEST_F(ChildProgramTest, InterruptsGoToTheChildNotToUs) {
  struct sigaction before {};
  sigaction(SIGINT, nullptr, &before);
  // Ctrl-C reaches the whole foreground group: the child sends it to us and to itself.
  FakeProgram("LISTS.COM", "kill -INT $PPID; kill -QUIT $PPID; kill -INT $$; sleep 5");
  const dos::ChildResult result = dos::RunChild({(bin_ / "LISTS.COM").string()});
  EXPECT_TRUE(result.started);
  EXPECT_EQ(result.signal, SIGINT);
  struct sigaction after {};
  sigaction(SIGINT, nullptr, &after);
  // The SIGINT disposition after the run equals the one before, so whatever was changed for the
  // child is undone.
  EXPECT_EQ(after.sa_handler, before.sa_handler);
  EXPECT_EQ(display_->resumes, 1);
}

// A child killed by SIGSEGV is reported as started with that signal, and the display is still
// suspended and resumed once each.
TEST_F(ChildProgramTest, AChildThatCrashesStillGivesTheTerminalBack) {
  FakeProgram("LISTS.COM", "kill -SEGV $$");
  const dos::ChildResult result = dos::RunChild({(bin_ / "LISTS.COM").string()});
  EXPECT_TRUE(result.started);
  EXPECT_EQ(result.signal, SIGSEGV);
  EXPECT_EQ(display_->suspends, 1);
  EXPECT_EQ(display_->resumes, 1);
}

}  // namespace
