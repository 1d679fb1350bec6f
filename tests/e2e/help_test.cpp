// The help box in the real binary on the demo installation: `?` and Alt-H in the area list,
// the file list and the entry editor show that screen's keys, and any key brings the
// screen back exactly as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tmux_session.h"

namespace {

namespace fs = std::filesystem;

// Waits until the screen is the given one again; false on time-out.
bool WaitForScreen(e2e::TmuxSession& s, const std::string& screen, int timeout_ms = 5000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < end) {
    if (s.Capture(true) == screen) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// Shows the help with `key`, checks that it names `line`, closes it with `close` and checks
// that the screen, colours included, is back.
void HelpAndBack(e2e::TmuxSession& s, const std::string& key, const std::string& title,
                 const std::string& line, const std::string& close) {
  const std::string before = s.Capture(true);
  s.SendKeys({key});
  ASSERT_TRUE(s.WaitFor(" " + title + " ")) << s.Capture();
  EXPECT_NE(s.Capture().find(line), std::string::npos) << s.Capture();
  EXPECT_NE(s.Capture().find(" Press any key "), std::string::npos) << s.Capture();
  s.SendKeys({close});
  EXPECT_TRUE(WaitForScreen(s, before)) << s.Capture();
}

TEST(HelpEndToEnd, EveryScreenShowsItsKeysAndComesBack) {
  if (!e2e::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  const fs::path dir =
      fs::temp_directory_path() / ("morvel-e2e-help-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  {
    e2e::TmuxSession s({MORVEL_BINARY, "--demo", (dir / "demo").string()}, dir.string());
    ASSERT_TRUE(e2e::ToAreaList(s)) << s.Capture();
    s.SendKeys({"Down"});
    ASSERT_TRUE(s.WaitFor(" Area #1 : ")) << s.Capture();

    // The closing key does nothing else: Escape would leave MORVEL, F3 would remove.
    HelpAndBack(s, "?", "Area List Keys", "leave MORVEL", "Escape");
    HelpAndBack(s, "M-h", "Area List Keys", "make the .DIR files that areas lack", "Space");

    s.SendKeys({"Up", "Enter"});
    ASSERT_TRUE(s.WaitFor("QMODEM45.ZIP")) << s.Capture();
    s.SendKeys({"Down", "Space"});
    ASSERT_TRUE(s.WaitFor("Tagged: 1")) << s.Capture();
    HelpAndBack(s, "?", "File List Keys", "remove the entry (the marked ones, if any); then their files", "F3");
    HelpAndBack(s, "M-h", "File List Keys", "mark or unmark the entry", "Escape");

    s.SendKeys({"Enter"});
    ASSERT_TRUE(s.WaitFor("Press ESC to exit")) << s.Capture();
    HelpAndBack(s, "M-h", "Entry Editor Keys", "empty the field", "Up");
    s.SendKeys({"Escape"});
    ASSERT_TRUE(s.WaitFor("Tagged:")) << s.Capture();
    EXPECT_NE(s.Capture().find("QMODEM45.ZIP"), std::string::npos) << s.Capture();
    s.SendKeys({"Escape"});
    ASSERT_TRUE(s.WaitFor(" Area #0 : ")) << s.Capture();
    s.SendKeys({"Escape"});
    EXPECT_EQ(s.WaitExit(), 0) << s.Capture();
  }
  fs::remove_all(dir);
}

}  // namespace
