#include "tui/key_help.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/screens.h"
#include "tui/headless.h"

namespace tui {
namespace {

// A text longer than the box can be goes on over the next lines at a blank, under itself,
// so that no word of it is lost; the keys stay in their column.
TEST(KeyHelpTest, ALongTextGoesOnOverTheNextLines) {
  std::vector<testing_support::Screen> shown;
  testing_support::RecordScreens(UseHeadless(), shown);
  const std::string words =
      "one two three four five six seven eight nine ten eleven twelve thirteen fourteen "
      "fifteen sixteen";
  ScriptKeys({key::Esc});
  ShowKeyHelp("Long", {{"Ctrl-Long-Name", words}, {"X", "short"}});
  ASSERT_EQ(shown.size(), 1u);
  const auto lines = testing_support::HelpBoxLines(shown[0]);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].first, "Ctrl-Long-Name");
  EXPECT_EQ(lines[1].first, "");
  EXPECT_EQ(lines[0].second + " " + lines[1].second, words);
  EXPECT_EQ(lines[2], std::make_pair(std::string("X"), std::string("short")));
  EXPECT_EQ(testing_support::RowOf(shown[0], 1), std::string(80, ' '));
}

}  // namespace
}  // namespace tui
