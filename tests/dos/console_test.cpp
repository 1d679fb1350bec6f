// The console writer's teletype rules in the cell grid.
#include "dos/console.h"

#include "support/testing.h"
#include "tui/screen.h"

namespace {

// Straight from the grid, so that these tests need nothing of the drawing code.
tui::Cell At(int x, int y) {
  // x and y are 1-based; rows are stored one after another, kColumns cells each.
  return tui::Cells()[(y - 1) * tui::kColumns + (x - 1)];
}
std::string RowText(int y) {
  std::string row;
  for (int x = 1; x <= tui::kColumns; ++x) row += static_cast<char>(At(x, y).ch);
  return row;
}
void Fill(int y, char ch) {
  for (int x = 1; x <= tui::kColumns; ++x) tui::Cells()[(y - 1) * tui::kColumns + (x - 1)].ch = ch;
}

class ConsoleTest : public ::testing::Test {
 protected:
  // ControlCharacters calls this again before each case, so each case starts in the full 80×25
  // window with the cursor at home.
  void SetUp() override {
    tui::UseHeadless();
    dos::ConsoleSetWindow(1, 1, 80, 25, 0x07);
    dos::ConsoleSetCursor(1, 1);
  }
  void TearDown() override { dos::ConsoleSetWindow(1, 1, 80, 25, 0x07); }
  // Trailing spaces are trimmed so expected rows can be written short.
  static std::string Row(int y) {
    std::string row = RowText(y);
    return row.substr(0, row.find_last_not_of(' ') + 1);
  }
  static std::pair<int, int> Cursor() {
    auto at = dos::ConsoleCursor();
    return {at.x, at.y};
  }
};

TEST_F(ConsoleTest, ControlCharacters) {
  struct Case {
    const char* bytes;
    const char* row1;
    const char* row2;
    std::pair<int, int> cursor;
  };
  // LF moves down but keeps the column, so "def" starts in column 4. CR returns to column 1 and
  // overwrites. Backspace moves left without erasing and stops at column 1. Tab goes to the next
  // of columns 9, 17 and so on, even from column 9 itself. BEL prints nothing.
  const Case cases[] = {
      {"Hello", "Hello", "", {6, 1}},
      {"Hello\r\nWorld", "Hello", "World", {6, 2}},
      {"abc\ndef", "abc", "   def", {7, 2}},
      {"abcdef\rXY", "XYcdef", "", {3, 1}},
      {"abc\b\bX", "aX", "", {3, 1}},
      {"\b\bab", "ab", "", {3, 1}},
      {"a\tb", "a       b", "", {10, 1}},
      {"\tb", "        b", "", {10, 1}},
      {"abcdefgh\tX", "abcdefgh        X", "", {18, 1}},
      {"a\ab\x07", "ab", "", {3, 1}},
  };
  for (const auto& c : cases) {
    SetUp();
    dos::ConsoleWrite(c.bytes);
    EXPECT_EQ(Row(1), c.row1) << c.bytes;
    EXPECT_EQ(Row(2), c.row2) << c.bytes;
    EXPECT_EQ(Cursor(), c.cursor) << c.bytes;
  }
}

TEST_F(ConsoleTest, LongLinesWrapAndTheLastRowScrolls) {
  std::string line(85, 'x');
  dos::ConsoleWrite(line);
  EXPECT_EQ(Row(1), std::string(80, 'x'));
  EXPECT_EQ(Row(2), "xxxxx");
  EXPECT_EQ(Cursor(), std::make_pair(6, 2));
  dos::ConsoleSetCursor(1, 1);
  for (int i = 1; i <= 26; ++i) dos::ConsoleWrite("line " + std::to_string(i) + "\r\n");
  EXPECT_EQ(Row(1), "line 3");
  EXPECT_EQ(Row(24), "line 26");
  EXPECT_EQ(Row(25), "");
  EXPECT_EQ(Cursor(), std::make_pair(1, 25));
  EXPECT_EQ(At(1, 25).attr, 0x07);
}

TEST_F(ConsoleTest, WritesStayInsideTheWindowInItsColour) {
  Fill(1, '.');
  Fill(4, '.');
  // Window columns 11–20, rows 2–3. The ten digits fill row 2 and "abc" wraps to row 3. The CRLF
  // at the bottom scrolls, XY lands on row 3, and the LF scrolls again, keeping column 13 for Z.
  // The tab then reaches window column 9, screen column 19, for T.
  dos::ConsoleSetWindow(11, 2, 20, 3, tui::Attr(14, 1));
  EXPECT_EQ(Cursor(), std::make_pair(11, 2));  // moved inside
  dos::ConsoleWrite("0123456789abc\r\nXY\nZ\tT");
  EXPECT_EQ(Row(1), std::string(80, '.'));
  EXPECT_EQ(Row(4), std::string(80, '.'));
  EXPECT_EQ(RowText(2).substr(10, 10), "XY        ");
  EXPECT_EQ(RowText(3).substr(10, 10), "  Z     T ");
  EXPECT_EQ(At(13, 3).attr, tui::Attr(14, 1));
  EXPECT_EQ(Cursor(), std::make_pair(20, 3));
}

}  // namespace
