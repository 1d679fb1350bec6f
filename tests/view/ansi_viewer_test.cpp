// The ANSI viewer: a BBS screen through the console's ANSI.SYS emulation, compared cell by
// cell with a grid written out by hand.
#include <array>

#include "support/testing.h"
#include "tui/screen.h"
#include "view/view.h"

namespace {

namespace key = tui::key;
using tui::Attr;
using tui::Cell;

class AnsiViewerTest : public testing_support::DosTest {
 protected:
  // Trailing spaces are cut. For a blank row, find_last_not_of gives npos, npos + 1 wraps to 0,
  // and the row comes back empty.
  static std::string Row(int y) {
    std::string row = tui::RowText(y);
    return row.substr(0, row.find_last_not_of(' ') + 1);
  }
};

TEST_F(AnsiViewerTest, SequencesAndBoxCharactersDrawTheScreenACallerSees) {
  const std::string e = "\x1b[";
  WriteHostFile("ART/LOGON.ANS",
                e + "2J" + e + "2;1H" + e + "1;33;44mHi" + e + "0m \xC9\xCD\xBB\r\n" +  // row 2
                    e + "31mRed" +                                                      // row 3
                    e + "6;10HX" + e + "s" + e + "4;1H" + e + "7mR" + e + "u" + e + "0mY" + e +
                    "2AU" +                                    // up two rows from (12,6)
                    e + "2;80HWW" +                            // wraps onto row 3
                    e + "5;5Habcdef" + e + "5;7H" + e + "K" +  // erase to the end of the line
                    e + "1;32m\xB0\xB1\xB2" + e + "0m" +       // bright green shades
                    e + "99xZ" +                               // not ANSI.SYS: dropped
                    "\x1a" + "HIDDEN after Ctrl-Z\r\n");
  // Esc and 'a' come before Enter. The later check that no keys are left shows the viewer reads
  // past them to Enter.
  tui::ScriptKeys({key::Esc, 'a', key::Enter});
  view::ViewAnsiFile("C:\\ART\\LOGON.ANS");
  EXPECT_EQ(tui::ScriptLeft(), 0u) << "left before Enter";

  // Every cell starts as a space in attribute 0x07, the screen the sequence ESC[2J leaves behind.
  std::array<Cell, 80 * 25> want;
  want.fill(Cell{' ', 0x07});
  // x and y are 1-based screen positions, stored at (y-1)*80 + (x-1).
  auto put = [&want](int x, int y, std::string_view text, uint8_t attr) {
    for (char ch : text) want[(y - 1) * 80 + (x++ - 1)] = Cell{static_cast<uint8_t>(ch), attr};
  };
  put(1, 2, "Hi", Attr(14, 1));
  put(3, 2, " \xC9\xCD\xBB", 0x07);
  // The two Ws at column 80 of row 2 wrap: the second lands on column 1 of row 3, over the red R,
  // in 0x07 because ESC[0m came earlier.
  put(80, 2, "W", 0x07);
  put(1, 3, "W", 0x07);
  put(2, 3, "ed", Attr(4, 0));
  // ESC[7m swaps the red-on-black attribute still in force after the X, so the R is black on red,
  // Attr(0,4).
  put(1, 4, "R", Attr(0, 4));
  // ESC[u returns to just after the X at (11,6), where Y is written, which leaves the cursor at
  // (12,6). Two rows up gives (12,4).
  put(12, 4, "U", 0x07);
  // ESC[K at column 7 erases "cdef", and the shades are then written from column 7 onward.
  put(5, 5, "ab", 0x07);
  put(7, 5, "\xB0\xB1\xB2", Attr(10, 0));
  put(10, 5, "Z", 0x07);
  put(10, 6, "X", Attr(4, 0));
  put(11, 6, "Y", 0x07);
  // Only rows 2 to 24 hold the file. Rows 1 and 25 carry the viewer's title and prompt, which are
  // checked below.
  for (int y = 2; y <= 24; ++y) {
    for (int x = 1; x <= 80; ++x) {
      const Cell got = tui::CellAt(x, y);
      const Cell& expected = want[(y - 1) * 80 + (x - 1)];
      EXPECT_EQ(got.ch, expected.ch) << "character at " << x << "," << y;
      EXPECT_EQ(got.attr, expected.attr) << "attribute at " << x << "," << y;
    }
  }
  EXPECT_NE(Row(1).find("View of C:\\ART\\LOGON.ANS"), std::string::npos);
  EXPECT_EQ(tui::CellAt(1, 1).attr, Attr(14, 1));
  EXPECT_NE(Row(25).find(" Press ENTER to continue"), std::string::npos);
  EXPECT_EQ(tui::CellAt(80, 25).attr, Attr(14, 1));
}

TEST_F(AnsiViewerTest, ALongFileLeavesItsLastScreenful) {
  std::string text;
  for (int i = 1; i <= 40; ++i) text += "Line " + std::to_string(i) + "\r\n";
  WriteHostFile("ART/LONG.ANS", text);
  tui::ScriptKeys({key::Enter});
  view::ViewAnsiFile("C:\\ART\\LONG.ANS");
  EXPECT_EQ(Row(2), "Line 18");
  EXPECT_EQ(Row(24), "Line 40");
}

TEST_F(AnsiViewerTest, TheLeftButtonLeavesAndAMissingFileIsSaid) {
  tui::ScriptClick(40, 10);
  view::ViewAnsiFile("C:\\ART\\NONE.ANS");
  EXPECT_EQ(tui::ScriptLeft(), 0u);
  // The path runs straight into "- File not found." with no space between them.
  const size_t at = Row(13).find("C:\\ART\\NONE.ANS- File not found.");
  ASSERT_NE(at, std::string::npos) << Row(13);
  EXPECT_EQ(tui::CellAt(static_cast<int>(at) + 1, 13).attr, Attr(11, 0));
}

TEST_F(AnsiViewerTest, ALowerCaseExtensionIsNotTakenForAnAnsiFile) {
  WriteHostFile("ART/logon.ans", "\x1b[31mred");
  // The dispatch upper-cases the extension to choose; the viewer checks it as written.
  view::ViewExtractedFile("C:\\ART\\logon.ans");
  EXPECT_NE(Row(12).find("MORVEL supports .AMS,.CTS,.WIN,.GMS,.GBS,.ANS,.CLR files."),
            std::string::npos);
  EXPECT_NE(Row(14).find("File probably not an ANSI file, exiting."), std::string::npos);
  EXPECT_EQ(tui::CellAt(3, 15).ch, 0xC0);  // the smaller frame
  EXPECT_EQ(tui::ScriptLeft(), 0u);
}

}  // namespace
