// The real binary in a real terminal: start-up, the screens' colours, the way out, the
// too-small notice, the key codes, and a walk from the area list into a file list.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tmux_session.h"

namespace {

namespace fs = std::filesystem;

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!e2e::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    dir_ = fs::temp_directory_path() /
           ("morvel-e2e-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string Demo() const { return (dir_ / "demo").string(); }
  // Runs MORVEL on the demo from a shell that then prints the exit status and whether the
  // terminal echoes again.
  std::vector<std::string> DemoThenTerminalReport() const {
    const std::string script =
        "\"$0\" --demo \"$1\"; status=$?; echo; echo \"exit=$status\"; "
        "case \" $(stty -a | tr '\\n;' '  ') \" in *' -echo '*) echo ECHO:off;; *) echo "
        "ECHO:on;; esac";
    return {"sh", "-c", script, MORVEL_BINARY, Demo()};
  }
  // Past the start-up key and the question about missing .DIR files ("No"), onto the
  // area list.
  void ToAreaList(e2e::TmuxSession& s) {
    ASSERT_TRUE(s.WaitFor("Press any key")) << s.Capture();
    s.SendKeys({"Enter"});
    ASSERT_TRUE(s.WaitFor("Want to create new .DIR files")) << s.Capture();
    s.SendKeys({"Right", "Enter"});
    ASSERT_TRUE(s.WaitFor("Area Name")) << s.Capture();
  }
  fs::path dir_;
};

TEST_F(EndToEnd, TitleRowPatternAndBoxInTheirColours) {
  e2e::TmuxSession s({MORVEL_BINARY, "--demo", Demo()}, dir_.string());
  ASSERT_TRUE(s.WaitFor("Press any key")) << s.Capture();
  auto lines = s.Lines();
  ASSERT_GE(lines.size(), 25u);
  EXPECT_NE(lines[0].find("MORVEL - The P.L.X. File Area Manager"), std::string::npos);
  EXPECT_EQ(lines[1].rfind("<<>> MORVEL <<>>", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2].rfind("<>> MORVEL <<>>", 0), 0u) << lines[2];
  EXPECT_NE(lines[5].find("┌"), std::string::npos) << lines[5];
  EXPECT_NE(lines[5].find(" MORVEL "), std::string::npos) << lines[5];
  EXPECT_NE(lines[20].find("┘"), std::string::npos) << lines[20];

  std::string coloured = s.Capture(true);
  // Title row: yellow on blue; pattern: blue on black; box frame: light blue on blue.
  auto first_row = coloured.substr(0, coloured.find('\n'));
  EXPECT_NE(first_row.find("44m"), std::string::npos) << first_row;
  EXPECT_TRUE(first_row.find("93m") != std::string::npos ||
              first_row.find("1;33") != std::string::npos ||
              first_row.find("[1m") != std::string::npos)
      << first_row;
  size_t second = coloured.find('\n') + 1;
  auto second_row = coloured.substr(second, coloured.find('\n', second) - second);
  EXPECT_NE(second_row.find("34m"), std::string::npos) << second_row;
  s.SendKeys({"Enter", "Right", "Enter", "Escape"});
  EXPECT_EQ(s.WaitExit(), 0) << s.Capture();
}

TEST_F(EndToEnd, EscGivesTheTerminalBackWithTheClosingLineLast) {
  e2e::TmuxSession s(DemoThenTerminalReport(), dir_.string());
  ToAreaList(s);
  s.SendKeys({"Escape"});
  ASSERT_TRUE(s.WaitFor("exit=")) << s.Capture();
  EXPECT_EQ(s.WaitExit(), 0) << s.Capture();
  std::string screen = s.Capture();
  EXPECT_NE(screen.find("exit=0"), std::string::npos) << screen;
  // The closing line is the last thing the program printed, just before the shell's echo.
  size_t closing = screen.rfind("MORVEL - P.L.X. File Area Manager run complete.");
  ASSERT_NE(closing, std::string::npos) << screen;
  std::string after = screen.substr(closing);
  const std::string closing_line = "MORVEL - P.L.X. File Area Manager run complete.";
  std::string between =
      after.substr(closing_line.size(), after.find("exit=") - closing_line.size());
  EXPECT_EQ(between.find_first_not_of(" \n"), std::string::npos) << between;
  EXPECT_NE(after.find("exit=0"), std::string::npos);
  EXPECT_NE(after.find("ECHO:on"), std::string::npos) << "terminal echo not given back: " << after;
  EXPECT_EQ(s.Query("#{alternate_on}"), "0\n") << "still on the alternate screen";
}

// The pid of MORVEL below the pane's shells (first children down); -1 when not found.
int MorvelPid(e2e::TmuxSession& s) {
  int pid = std::stoi(s.Query("#{pane_pid}"));
  for (int depth = 0; depth < 4 && pid > 0; ++depth) {
    const std::string proc = "/proc/" + std::to_string(pid);
    std::string comm;
    std::getline(std::ifstream(proc + "/comm"), comm);
    if (comm == "morvel") return pid;
    std::ifstream children(proc + "/task/" + std::to_string(pid) + "/children");
    pid = -1;
    children >> pid;
  }
  return -1;
}

TEST_F(EndToEnd, EveryFatalSignalGivesTheTerminalBack) {
  // After the program: its exit status, whether the terminal echoes, and no mouse mode.
  const std::string script =
      "ulimit -c 0; \"$0\" --demo \"$1\"; status=$?; echo; echo \"exit=$status\"; "
      "case \" $(stty -a | tr '\\n;' '  ') \" in *' -echo '*) echo ECHO:off;; *) echo ECHO:on;; "
      "esac";
  const int signals[] = {SIGQUIT, SIGABRT, SIGBUS,  SIGFPE, SIGUSR1,
                         SIGUSR2, SIGALRM, SIGTERM, SIGHUP, SIGINT};
  // Keeps the tmux server up between the sessions: one that ends with the last session
  // races with the next session's start.
  e2e::TmuxSession keeper({"sleep", "60"}, dir_.string());
  for (int signal_number : signals) {
    SCOPED_TRACE(signal_number);
    e2e::TmuxSession s({"sh", "-c", script, MORVEL_BINARY, Demo()}, dir_.string());
    ASSERT_TRUE(s.WaitFor("Press any key")) << s.Capture();
    const int pid = MorvelPid(s);
    ASSERT_GT(pid, 0);
    // Ignored: a write past the size limit or into a closed pipe fails as a write instead.
    ::kill(pid, SIGXFSZ);
    ::kill(pid, SIGPIPE);
    ::kill(pid, signal_number);
    ASSERT_TRUE(s.WaitFor("ECHO:")) << s.Capture();
    const std::string screen = s.Capture();
    EXPECT_EQ(screen.find("exit=0"), std::string::npos) << screen;
    EXPECT_NE(screen.find("ECHO:on"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Press any key"), std::string::npos) << "still on MORVEL's screen";
    EXPECT_EQ(s.Query("#{alternate_on}"), "0\n");
    EXPECT_EQ(s.Query("#{mouse_standard_flag}#{mouse_button_flag}#{mouse_any_flag}"), "000\n");
  }
}

TEST_F(EndToEnd, AStartThatFailsSaysWhyInTheShellWithExitCodeOne) {
  fs::create_directories(dir_ / "c");
  // A line stands in for the shell's prompt above the program, as in a real session.
  const std::string script =
      "echo '$ morvel'; \"$0\" --drive C=\"$1\" 'C:\\NOBBS'; echo \"exit=$?\"";
  e2e::TmuxSession s({"sh", "-c", script, MORVEL_BINARY, (dir_ / "c").string()}, dir_.string());
  ASSERT_TRUE(s.WaitFor("No P.L.X. BBS files found in")) << s.Capture();
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitFor("exit=")) << s.Capture();
  const std::string screen = s.Capture();
  EXPECT_NE(screen.find("morvel: No P.L.X. BBS files found in C:\\NOBBS\\\nexit=1"),
            std::string::npos)
      << screen;
  EXPECT_EQ(s.Query("#{alternate_on}"), "0\n");
}

TEST_F(EndToEnd, ATerminalThatCannotPlaceTheCursorGetsOneLineAndExitCodeTwo) {
  const std::string script = "TERM=dumb \"$0\" --demo \"$1\"; echo \"exit=$?\"";
  e2e::TmuxSession s({"sh", "-c", script, MORVEL_BINARY, Demo()}, dir_.string());
  ASSERT_TRUE(s.WaitFor("exit=")) << s.Capture();
  const std::string screen = s.Capture();
  EXPECT_NE(screen.find("cannot place the cursor"), std::string::npos) << screen;
  EXPECT_NE(screen.find("exit=2"), std::string::npos) << screen;
}

TEST_F(EndToEnd, TooSmallTerminalShowsANoticeUntilResized) {
  e2e::TmuxSession s({MORVEL_BINARY, "--demo", Demo()}, dir_.string(), 60, 20);
  ASSERT_TRUE(s.WaitFor("80 x 25")) << s.Capture();
  EXPECT_NE(s.Capture().find("60 x 20"), std::string::npos) << s.Capture();
  s.Resize(80, 25);
  ASSERT_TRUE(s.WaitFor("MORVEL - The P.L.X. File Area Manager")) << s.Capture();
  EXPECT_EQ(s.Capture().find("60 x 20"), std::string::npos);
  s.SendKeys({"Enter", "Right", "Enter", "Escape"});
  EXPECT_EQ(s.WaitExit(), 0) << s.Capture();
}

// True when the line after the one holding `first` holds `next`.
bool NextLineHas(e2e::TmuxSession& s, const std::string& first, const std::string& next) {
  const auto lines = s.Lines();
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i].find(first) != std::string::npos) {
      return lines[i + 1].find(next) != std::string::npos;
    }
  }
  return false;
}

TEST_F(EndToEnd, KeysScreenShowsTheCodesOfKeysAndTheWheel) {
  e2e::TmuxSession s({MORVEL_BINARY, "--keys"}, dir_.string());
  ASSERT_TRUE(s.WaitFor("Esc twice leaves")) << s.Capture();
  s.SendKeys({"F1"});
  ASSERT_TRUE(s.WaitFor("Key code 187")) << s.Capture();
  s.SendKeys({"Up"});
  ASSERT_TRUE(s.WaitFor("Key code 200")) << s.Capture();
  s.SendKeys({"M-d"});
  ASSERT_TRUE(s.WaitFor("Key code 160")) << s.Capture();
  // Characters without a code page 437 glyph are ignored, never taken for the ncurses key
  // of the same number (U+0109 is F1's, U+0161 Shift-Tab's); Alt-Backspace is dropped.
  s.SendLiteral("\u0109\u0161\u0105\u0152\u010d");
  s.SendKeys({"M-BSpace", "x"});
  ASSERT_TRUE(s.WaitFor("Key code 120")) << s.Capture();
  // Nothing came between Alt-D and the x.
  EXPECT_TRUE(NextLineHas(s, "Key code 160", "Key code 120")) << s.Capture();
  // Keys pressed while the too-small notice hides the screen are discarded.
  s.Resize(80, 24);
  ASSERT_TRUE(s.WaitFor("80 x 24")) << s.Capture();
  s.SendKeys({"y", "Enter"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  s.Resize(80, 25);
  s.SendKeys({"z"});
  ASSERT_TRUE(s.WaitFor("Key code 122")) << s.Capture();
  EXPECT_TRUE(NextLineHas(s, "Key code 120", "Key code 122")) << s.Capture();
  // A wheel turn towards the user, as an xterm-style terminal reports it (button 65).
  s.SendLiteral(std::string("\x1b[M") + static_cast<char>(32 + 65) + static_cast<char>(32 + 40) +
                static_cast<char>(32 + 12));
  ASSERT_TRUE(s.WaitFor("Key code 129")) << s.Capture();
  s.SendKeys({"Escape"});
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  s.SendKeys({"Escape"});
  EXPECT_EQ(s.WaitExit(), 0) << s.Capture();
}

TEST_F(EndToEnd, EnterOpensAFileListAndEscReturnsToTheSameArea) {
  e2e::TmuxSession s({MORVEL_BINARY, "--demo", Demo()}, dir_.string());
  ToAreaList(s);
  s.SendKeys({"Down", "Down"});
  ASSERT_TRUE(s.WaitFor(" Area #2 : ")) << s.Capture();
  auto before = s.Lines();
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitFor("Filename      Size")) << s.Capture();
  s.SendKeys({"Escape"});
  ASSERT_TRUE(s.WaitFor(" Area #2 : ")) << s.Capture();
  EXPECT_EQ(s.Lines(), before);
  s.SendKeys({"Escape"});
  EXPECT_EQ(s.WaitExit(), 0) << s.Capture();
}

TEST_F(EndToEnd, F7HandsTheTerminalToTheListerAndTakesItBackWhole) {
  e2e::TmuxSession s(DemoThenTerminalReport(), dir_.string(), 80, 25,
                     {"PAGER=less", "LESS=-PsLESS-IS-SHOWING"});
  ToAreaList(s);
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitFor("Filename      Size")) << s.Capture();
  const auto before = s.Lines();
  s.SendKeys({"F7"});
  ASSERT_TRUE(s.WaitFor("LESS-IS-SHOWING")) << s.Capture();
  EXPECT_EQ(s.Capture().find("Filename      Size"), std::string::npos) << "screen not handed over";
  s.SendKeys({"q"});
  ASSERT_TRUE(s.WaitFor("Filename      Size")) << s.Capture();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(s.Lines(), before) << s.Capture();
  // Keys work as before: back to the area list and out.
  s.SendKeys({"Escape"});
  ASSERT_TRUE(s.WaitFor("Area Name")) << s.Capture();
  s.SendKeys({"Escape"});
  ASSERT_TRUE(s.WaitFor("exit=")) << s.Capture();
  EXPECT_NE(s.Capture().find("exit=0"), std::string::npos) << s.Capture();
  EXPECT_NE(s.Capture().find("ECHO:on"), std::string::npos) << s.Capture();
  EXPECT_EQ(s.Query("#{alternate_on}"), "0\n");
}

// F7 on a ZIP and on an ARJ entry: the archive viewer, Enter on README.TXT extracts it
// with the stand-in archiver and shows it in the lister, and the file list comes back
// whole with MRVIEW gone.
TEST_F(EndToEnd, F7OnArchivesShowsTheViewerAndAMemberInTheLister) {
  e2e::TmuxSession s({MORVEL_BINARY, "--demo", Demo()}, dir_.string(), 80, 25,
                     {"PAGER=less", "LESS=-PsLESS-IS-SHOWING"});
  ToAreaList(s);
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitFor("Filename      Size")) << s.Capture();
  struct Case {
    std::string entry, title;
  };
  for (const Case& c : {Case{"QMODEM45.ZIP", "ZIP File Content Viewer"},
                        Case{"SPACEWAR.ARJ", "ARJ File Content Viewer"}}) {
    SCOPED_TRACE(c.entry);
    s.SendKeys({"Down"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto before = s.Lines();
    s.SendKeys({"F7"});
    ASSERT_TRUE(s.WaitFor(c.title)) << s.Capture();
    ASSERT_TRUE(s.WaitFor("README.TXT")) << s.Capture();
    EXPECT_NE(s.Capture().find(c.entry), std::string::npos) << s.Capture();
    s.SendKeys({"Enter"});
    ASSERT_TRUE(s.WaitFor("LESS-IS-SHOWING")) << s.Capture();
    s.SendKeys({"q"});
    ASSERT_TRUE(s.WaitFor("Filename      Size")) << s.Capture();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(s.Lines(), before) << s.Capture();
    EXPECT_FALSE(fs::exists(dir_ / "MRVIEW"));
  }
  s.SendKeys({"Escape"});
  ASSERT_TRUE(s.WaitFor("Area Name")) << s.Capture();
  s.SendKeys({"Escape"});
  EXPECT_EQ(s.WaitExit(), 0) << s.Capture();
}

// F2 (with an area's detail), F3 and F10 each come back to the area list as it was.
TEST_F(EndToEnd, TotalsDriveAndSystemScreensReturnToTheSameArea) {
  e2e::TmuxSession s({MORVEL_BINARY, "--demo", Demo()}, dir_.string());
  ToAreaList(s);
  s.SendKeys({"Down"});
  ASSERT_TRUE(s.WaitFor(" Area #1 : ")) << s.Capture();
  const auto before = s.Lines();
  auto back_on_the_list = [&] {
    ASSERT_TRUE(s.WaitFor(" Area #1 : ")) << s.Capture();
    EXPECT_EQ(s.Lines(), before);
  };

  s.SendKeys({"F2"});
  ASSERT_TRUE(s.WaitFor("Average per area")) << s.Capture();
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitFor("Files this area:")) << s.Capture();
  s.SendKeys({"x"});
  ASSERT_TRUE(s.WaitFor("Press <CR> for Info")) << s.Capture();
  s.SendKeys({"Escape"});
  back_on_the_list();

  s.SendKeys({"F3"});
  ASSERT_TRUE(s.WaitFor("Drive Information")) << s.Capture();
  EXPECT_NE(s.Capture().find("Total Free:"), std::string::npos);
  s.SendKeys({"x"});
  back_on_the_list();

  s.SendKeys({"F10"});
  ASSERT_TRUE(s.WaitFor("Memory available")) << s.Capture();
  s.SendKeys({"x"});
  back_on_the_list();

  s.SendKeys({"Escape"});
  EXPECT_EQ(s.WaitExit(), 0) << s.Capture();
}

}  // namespace
