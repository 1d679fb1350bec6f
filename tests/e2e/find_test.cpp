// Finding in the real binary on the demo installation grown by a 3,000-entry list: a name
// typed in the area list and in the long file list lands on it; Alt-F with a wildcard
// shows hits of several areas, and Enter opens the right list at the right entry.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tools/demo.h"
#include "filelist/load_fixture.h"
#include "tmux_session.h"

namespace {

namespace fs = std::filesystem;

TEST(FindEndToEnd, TypeAheadInALongListAndAltFAcrossAreas) {
  if (!e2e::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  const fs::path dir =
      fs::temp_directory_path() / ("morvel-e2e-find-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  tools::DemoInstallation demo;
  std::string error;
  ASSERT_TRUE(tools::CreateDemoInstallation(dir.string(), demo, &error)) << error;
  std::ofstream(fs::path(demo.drive_c_host) / "PLX/FILES/TEXT/TEXT.DIR", std::ios::binary)
      << testing_support::DirBytes(testing_support::NumberedEntries(3000));

  e2e::TmuxSession s({MORVEL_BINARY, "--drive", "C=" + demo.drive_c_host, "C:\\PLX"}, dir.string());
  ASSERT_TRUE(s.WaitFor("Press any key")) << s.Capture();
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitFor("Want to create new .DIR files")) << s.Capture();
  s.SendKeys({"Right", "Enter"});
  ASSERT_TRUE(s.WaitFor(" Area #0 : ")) << s.Capture();

  // The area list: "text" lands on area 5, whose list has 3,000 entries.
  s.SendLiteral("text");
  ASSERT_TRUE(s.WaitFor(" Area #5 : Text Files & Docs ")) << s.Capture();
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitFor("Files: 3000")) << s.Capture();
  s.SendLiteral("file2345");
  ASSERT_TRUE(s.WaitFor("Selected: 2345 ")) << s.Capture();
  EXPECT_NE(s.Capture().find("FILE2345.ZIP"), std::string::npos) << s.Capture();
  s.SendKeys({"Escape"});
  ASSERT_TRUE(s.WaitFor(" Area #5 : ")) << s.Capture();

  // Alt-F with a wildcard: hits in areas 1, 6 and 17.
  s.SendKeys({"M-f"});
  ASSERT_TRUE(s.WaitFor("Find: ")) << s.Capture();
  s.SendLiteral("l*.zip");
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitFor(" 3 found in 20 areas ")) << s.Capture();
  const std::string hits = s.Capture();
  EXPECT_NE(hits.find("   1 Utilities for DOS  LIST90H.ZIP"), std::string::npos) << hits;
  EXPECT_NE(hits.find("   6 Games - Shareware  LORD.ZIP"), std::string::npos) << hits;
  EXPECT_NE(hits.find("  17 Business & Finance LEDGER.ZIP"), std::string::npos) << hits;
  // Enter on the second hit: the Games list at LORD.ZIP, its third entry.
  s.SendKeys({"Down", "Enter"});
  ASSERT_TRUE(s.WaitFor(" Area #6 : ")) << s.Capture();
  ASSERT_TRUE(s.WaitFor("Selected: 3 ")) << s.Capture();
  // Esc there comes back to the hits; Esc again to the area list, and Esc leaves.
  s.SendKeys({"Escape"});
  ASSERT_TRUE(s.WaitFor(" 3 found in 20 areas ")) << s.Capture();
  s.SendKeys({"Escape"});
  ASSERT_TRUE(s.WaitFor(" Area #5 : ")) << s.Capture();
  s.SendKeys({"Escape"});
  EXPECT_EQ(s.WaitExit(), 0) << s.Capture();
  fs::remove_all(dir);
}

}  // namespace
