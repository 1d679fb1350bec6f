// The file operations in the real binary on the demo installation: an entry removed with
// its file, and an entry moved to another area through the area picker.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tmux_session.h"

namespace {

namespace fs = std::filesystem;

// The host file that a DOS name in a demo folder stands for (names are found ignoring case).
bool HostFileExists(const fs::path& folder, const std::string& name) {
  std::string upper = name;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::string found = entry.path().filename().string();
    std::transform(found.begin(), found.end(), found.begin(), ::toupper);
    if (found == upper) return true;
  }
  return false;
}

TEST(FileOperationsEndToEnd, RemoveWithTheFileThenMoveToAnotherArea) {
  if (!e2e::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  const fs::path dir = fs::temp_directory_path() / ("morvel-e2e-ops-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path files = dir / "demo" / "C" / "PLX" / "FILES";
  e2e::TmuxSession s({MORVEL_BINARY, "--demo", (dir / "demo").string()}, dir.string());
  ASSERT_TRUE(e2e::ToAreaList(s)) << s.Capture();
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitFor("QMODEM45.ZIP")) << s.Capture();
  ASSERT_TRUE(HostFileExists(files / "UPLOADS", "QMODEM45.ZIP"));

  // F3 on an entry whose file is there; Kill_It.
  s.SendKeys({"Down", "F3"});
  ASSERT_TRUE(s.WaitFor("QMODEM45.ZIP Exists, Do what?")) << s.Capture();
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitFor(" Press any key ")) << s.Capture();
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitFor("SPACEWAR.ARJ")) << s.Capture();
  EXPECT_EQ(s.Capture().find("QMODEM45.ZIP"), std::string::npos) << s.Capture();
  EXPECT_FALSE(HostFileExists(files / "UPLOADS", "QMODEM45.ZIP"));

  // F5 on the next entry; the sixth area of the picker lies past FBOARDS.DAT's free slot.
  s.SendKeys({"Down", "F5"});
  ASSERT_TRUE(s.WaitFor(" Area Name ")) << s.Capture();
  s.SendKeys({"Down", "Down", "Down", "Down", "Down"});
  ASSERT_TRUE(s.WaitFor(" Text Files & Docs ")) << s.Capture();
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitFor("SPACEWAR.ARJ moved from Area #0 to Area #5")) << s.Capture();
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitFor("Filename      Size")) << s.Capture();
  EXPECT_EQ(s.Capture().find("SPACEWAR.ARJ"), std::string::npos) << s.Capture();
  EXPECT_TRUE(HostFileExists(files / "TEXT", "SPACEWAR.ARJ"));
  EXPECT_FALSE(HostFileExists(files / "UPLOADS", "SPACEWAR.ARJ"));

  // The entry is the last of the Text area's list.
  s.SendKeys({"Escape"});
  ASSERT_TRUE(s.WaitFor(" Area #0 : ")) << s.Capture();
  s.SendKeys({"Down", "Down", "Down", "Down", "Down"});
  ASSERT_TRUE(s.WaitFor(" Area #5 : ")) << s.Capture();
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitFor("Filename      Size")) << s.Capture();
  s.SendKeys({"End"});
  ASSERT_TRUE(s.WaitFor("SPACEWAR.ARJ")) << s.Capture();
  const auto lines = s.Lines();
  const auto bottom = std::find_if(lines.begin() + 2, lines.end(),
                                   [](const std::string& l) { return l.rfind("└", 0) == 0; });
  ASSERT_NE(bottom, lines.end()) << s.Capture();
  EXPECT_NE((bottom - 1)->find("SPACEWAR.ARJ"), std::string::npos) << s.Capture();
  s.SendKeys({"Escape", "Escape"});
  EXPECT_EQ(s.WaitExit(), 0) << s.Capture();
  fs::remove_all(dir);
}

// Two marked entries removed with their files: No (in focus) first changes nothing and
// keeps the marks, then Yes and one Kill_It for both files.
TEST(FileOperationsEndToEnd, MarkedEntriesRemovedTogether) {
  if (!e2e::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  const fs::path dir =
      fs::temp_directory_path() / ("morvel-e2e-marks-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path uploads = dir / "demo" / "C" / "PLX" / "FILES" / "UPLOADS";
  e2e::TmuxSession s({MORVEL_BINARY, "--demo", (dir / "demo").string()}, dir.string());
  ASSERT_TRUE(e2e::ToAreaList(s)) << s.Capture();
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitFor("SPACEWAR.ARJ")) << s.Capture();
  s.SendKeys({"Down", "Space", "Down", "Space"});
  ASSERT_TRUE(s.WaitFor("Tagged: 2")) << s.Capture();

  s.SendKeys({"F3"});
  ASSERT_TRUE(s.WaitFor("Remove the 2 marked entries?")) << s.Capture();
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitFor("Tagged: 2")) << s.Capture();
  // The question comes back for the same two: the No kept the marks and changed nothing.
  s.SendKeys({"F3"});
  ASSERT_TRUE(s.WaitFor("Remove the 2 marked entries?")) << s.Capture();
  EXPECT_TRUE(HostFileExists(uploads, "QMODEM45.ZIP"));
  EXPECT_TRUE(HostFileExists(uploads, "SPACEWAR.ARJ"));

  s.SendKeys({"Left", "Enter"});
  ASSERT_TRUE(s.WaitFor("2 files exist, Do what?")) << s.Capture();
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitFor("2 removed, 0 skipped, 0 failed.")) << s.Capture();
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitFor("Tagged: 0")) << s.Capture();
  const std::string screen = s.Capture();
  EXPECT_EQ(screen.find("QMODEM45.ZIP"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("SPACEWAR.ARJ"), std::string::npos) << screen;
  EXPECT_FALSE(HostFileExists(uploads, "QMODEM45.ZIP"));
  EXPECT_FALSE(HostFileExists(uploads, "SPACEWAR.ARJ"));
  s.SendKeys({"Escape", "Escape"});
  EXPECT_EQ(s.WaitExit(), 0) << s.Capture();
  fs::remove_all(dir);
}

}  // namespace
