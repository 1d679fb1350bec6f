/*
 * Tests the drawing primitives of the 80-column text grid on a headless display, reading the
 * result back through RowText, CellAt and Cells. Coordinates are 1-based, rows run to kRows, and
 * colours are built with Attr(foreground, background). SetUp starts each test on a fresh headless
 * display. The table-driven tests call UseHeadless again per case so one case's output never shows
 * in the next.
 */
#include "tui/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tui/headless.h"

namespace tui {
namespace {

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { display_ = &UseHeadless(); }
  // Fills the grid with a character so untouched cells stand out.
  static void FillGrid(char ch) {
    // Full 80-character rows in 7 on 0, so any cell a call left alone keeps both the fill
    // character and that colour.
    for (int y = 1; y <= kRows; ++y) WriteAt(1, y, 7, 0, std::string(80, ch));
  }
  // x is 1-based, hence the x - 1 offset into the row string.
  static std::string Text(int x, int y, int n) { return RowText(y).substr(x - 1, n); }
  HeadlessDisplay* display_ = nullptr;
};

// The start column is 40 - length / 2 with integer division, never below 1. For example 33 → 40 -
// 16 = 24, 34 → 23, 79 → 40 - 39 = 1, and 80 → 0, which becomes 1. An empty text writes nothing.
TEST_F(ScreenTest, WriteCentredStartsAtFortyMinusHalfTheLength) {
  struct Case {
    int length, start;
  } cases[] = {{33, 24}, {34, 23}, {79, 1}, {1, 40}, {0, 40}, {80, 1}, {95, 1}};
  for (const Case& c : cases) {
    UseHeadless();
    WriteCentred(5, 14, 1, std::string(c.length, 'X'));
    const std::string row = RowText(5);
    if (c.length == 0) {
      EXPECT_EQ(row, std::string(80, ' '));
      continue;
    }
    EXPECT_EQ(static_cast<int>(row.find('X')) + 1, c.start) << c.length;
    // The run of X's is min(length, 80) wide, so a 95-character text is cut at column 80.
    EXPECT_EQ(row.find_last_of('X') - row.find('X') + 1,
              static_cast<size_t>(std::min(c.length, 80)));
    EXPECT_EQ(CellAt(c.start, 5).attr, Attr(14, 1));
    // A text too long to centre starts at column 1 and never reaches the row above.
    EXPECT_EQ(RowText(4), std::string(80, ' ')) << c.length;
  }
}

TEST_F(ScreenTest, WriteCentredInStartsInTheMiddleOrAtTheLeftEdge) {
  WriteCentredIn(10, 20, 3, 15, 1, "ABC");  // 11 columns: (11 - 3) div 2 = 4
  EXPECT_EQ(Text(14, 3, 3), "ABC");
  // Twelve characters do not fit the 11 columns, so the text starts at the left edge, column 10.
  WriteCentredIn(10, 20, 4, 15, 1, "ABCDEFGHIJKL");
  EXPECT_EQ(Text(10, 4, 12), "ABCDEFGHIJKL");
}

TEST_F(ScreenTest, WriteAtRunsOnToTheNextRowAndStopsAtTheGridsEnd) {
  FillGrid('.');
  // Columns 78 to 80 take "ABC". "DE" carries on at columns 1 and 2 of row 4 in the same colour,
  // and column 3 keeps the fill.
  WriteAt(78, 3, 14, 4, "ABCDE");
  EXPECT_EQ(Text(78, 3, 3), "ABC");
  EXPECT_EQ(Text(1, 4, 3), "DE.");
  EXPECT_EQ(CellAt(2, 4).attr, Attr(14, 4));

  // On the last row the text stops at column 80: only "XY" lands, and nothing wraps round to row
  // 1.
  WriteAt(79, 25, 14, 4, "XYZW");
  EXPECT_EQ(Text(79, 25, 2), "XY");
  EXPECT_EQ(RowText(1), std::string(80, '.'));

  // Texts are cut to 80 characters: the 81st never reaches the next row.
  WriteAt(1, 10, 7, 0, std::string(81, '#'));
  EXPECT_EQ(RowText(10), std::string(80, '#'));
  EXPECT_EQ(Text(1, 11, 1), ".");
}

TEST_F(ScreenTest, AttrIsBackgroundTimesSixteenPlusForegroundUnmasked) {
  // background * 16 + foreground: 1 * 16 + 14 = 0x1E, 4 * 16 + 15 = 0x4F, and 12 * 16 + 7 = 0xC7,
  // with the background not masked.
  EXPECT_EQ(Attr(14, 1), 0x1E);
  EXPECT_EQ(Attr(15, 4), 0x4F);
  EXPECT_EQ(Attr(7, 12), 0xC7);  // a bright background sets the blink bit
}

TEST_F(ScreenTest, ReplicateGivesOneCharacterBeyondEighty) {
  struct Case {
    int n;
    std::string expected;
  } cases[] = {{0, ""}, {-3, ""}, {5, "xxxxx"}, {80, std::string(80, 'x')}, {81, "x"}, {200, "x"}};
  for (const Case& c : cases) EXPECT_EQ(Replicate('x', c.n), c.expected) << c.n;
}

TEST_F(ScreenTest, ClearRectWiderThanTheScreenIsNarrowedToColumnEighty) {
  FillGrid('.');
  // The right edge 120 becomes 80, so columns 5 to 80 of rows 3 and 4 are blanked in 15 on 4.
  // Columns 1 to 4 and row 5 keep the fill.
  ClearRect(5, 3, 120, 4, 15, 4);
  for (int y : {3, 4}) {
    EXPECT_EQ(RowText(y), std::string(4, '.') + std::string(76, ' ')) << y;
    EXPECT_EQ(CellAt(80, y).attr, Attr(15, 4));
    EXPECT_EQ(CellAt(4, y).attr, Attr(7, 0));
  }
  EXPECT_EQ(RowText(5), std::string(80, '.'));
}

TEST_F(ScreenTest, DrawBoxStylesDrawTheFrameOnly) {
  struct Case {
    int style;
    uint8_t tl, tr, bl, br, h, v;
  } cases[] = {
      {0, ' ', ' ', ' ', ' ', ' ', ' '},          {1, 0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3},
      {2, 0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA},    {3, 0xD6, 0xB7, 0xD3, 0xBD, 0xC4, 0xBA},
      {4, 0xD5, 0xB8, 0xD4, 0xBE, 0xCD, 0xB3},    {7, 7, 7, 7, 7, 7, 7},
      {0xB1, 0xB1, 0xB1, 0xB1, 0xB1, 0xB1, 0xB1},
  };
  for (const Case& c : cases) {
    UseHeadless();
    FillGrid('.');
    // Styles 0 to 4 each pick a fixed set of frame characters. Any other value draws the whole
    // frame with itself (7, 0xB1). Only the frame is written: the interior and the cells beside it
    // keep the fill.
    DrawBox(10, 5, 20, 9, 14, 1, c.style);
    EXPECT_EQ(CellAt(10, 5).ch, c.tl) << c.style;
    EXPECT_EQ(CellAt(20, 5).ch, c.tr) << c.style;
    EXPECT_EQ(CellAt(10, 9).ch, c.bl) << c.style;
    EXPECT_EQ(CellAt(20, 9).ch, c.br) << c.style;
    EXPECT_EQ(CellAt(11, 5).ch, c.h) << c.style;
    EXPECT_EQ(CellAt(19, 9).ch, c.h) << c.style;
    EXPECT_EQ(CellAt(10, 7).ch, c.v) << c.style;
    EXPECT_EQ(CellAt(20, 8).ch, c.v) << c.style;
    EXPECT_EQ(CellAt(15, 7).ch, '.') << c.style;  // interior left as it was
    EXPECT_EQ(CellAt(9, 7).ch, '.') << c.style;
    EXPECT_EQ(CellAt(21, 5).ch, '.') << c.style;
    EXPECT_EQ(CellAt(10, 5).attr, Attr(14, 1));
  }
}

TEST_F(ScreenTest, DrawFilledBoxClearsTheInterior) {
  FillGrid('.');
  // Same frame as DrawBox with style 2. The interior is also blanked in the box colour.
  DrawFilledBox(10, 5, 20, 9, 14, 1, 2);
  EXPECT_EQ(Text(11, 7, 9), std::string(9, ' '));
  EXPECT_EQ(CellAt(15, 6).attr, Attr(14, 1));
  EXPECT_EQ(CellAt(10, 5).ch, 0xC9);
}

TEST_F(ScreenTest, DrawVLineRunsFromTheSmallerRowAndChoosesItsCharacterByStyle) {
  FillGrid('.');
  // The rows are given as 10 then 4, and the line still covers rows 4 to 10.
  DrawVLine(79, 10, 4, 14, 1, 1);
  for (int y = 1; y <= kRows; ++y) {
    EXPECT_EQ(CellAt(79, y).ch, y >= 4 && y <= 10 ? 0xB3 : '.') << y;
  }
  struct Case {
    int style;
    uint8_t ch;
  } cases[] = {{0, ' '},  {1, 0xB3}, {2, 0xBA}, {3, 0xB3}, {4, 0xBA},   {5, 5},
               {6, 0xB3}, {7, 0xBA}, {8, 0xB3}, {9, 0xBA}, {0xDB, 0xDB}};
  for (const Case& c : cases) {
    // Styles 1–4 and 6–9 alternate between two line characters, 0 draws a blank, and 5 and 0xDB
    // draw themselves.
    DrawVLine(3, 2, 2, 14, 1, c.style);
    EXPECT_EQ(CellAt(3, 2).ch, c.ch) << c.style;
  }
}

TEST_F(ScreenTest, SaveAndRestoreRectCopyTheCellsRowAfterRow) {
  ShowTitleScreen();
  const auto before = Cells();
  RectBuffer buffer;
  SaveRect(5, 1, 14, 3, buffer);
  // 10 columns × 3 rows = 30 cells, stored row after row. Index 10 is therefore the first cell of
  // the second row, (5, 2).
  ASSERT_EQ(buffer.size(), 30u);
  EXPECT_EQ(buffer[10], CellAt(5, 2));
  ClearRect(1, 1, 80, 5, 0, 7);
  RestoreRect(5, 1, 14, 3, buffer);
  for (int y = 1; y <= 3; ++y) {
    for (int x = 5; x <= 14; ++x) EXPECT_EQ(CellAt(x, y), before[(y - 1) * 80 + x - 1]);
  }
  // The column just left of the rectangle keeps the clear colour, so the restore touches only the
  // saved cells.
  EXPECT_EQ(CellAt(4, 1), (Cell{' ', Attr(0, 7)}));
}

TEST_F(ScreenTest, FlashPromptShowsTheTextWaitsAndPutsTheScreenBack) {
  ShowTitleScreen();
  WriteAt(60, 12, 12, 4, "under the prompt");
  const auto before = Cells();
  std::string shown;
  // The idle hook runs while FlashPrompt waits for its key, capturing the prompt as shown. The 21
  // characters take columns 70–80 of row 12 (11 characters) and columns 1–10 of row 13.
  KeyIdleHook = [&] { shown = RowText(12).substr(69, 11) + RowText(13).substr(0, 10); };
  ScriptKeys({'y'});
  // The prompt runs past column 80 onto the next row; both parts come back.
  EXPECT_EQ(FlashPrompt(70, 12, 15, 0, "Delete this file? Y/N"), 'y');
  KeyIdleHook = nullptr;
  EXPECT_EQ(shown, "Delete this file? Y/N");
  // Once the key is read, every cell is back as it was, including the text under the prompt. The
  // key is also returned to the caller.
  EXPECT_TRUE(Cells() == before);
  EXPECT_GE(display_->presents, 1);
}

TEST_F(ScreenTest, CursorShapesAndState) {
  int x, y, start, end;
  CursorBlock();
  SetCursorPos(12, 7);
  GetCursorState(x, y, start, end);
  EXPECT_EQ((std::array{x, y, start, end}), (std::array{12, 7, 4, 7}));
  CursorNormal();
  GetCursorState(x, y, start, end);
  EXPECT_EQ((std::array{start, end}), (std::array{6, 7}));
  CursorOff();
  GetCursorState(x, y, start, end);
  // A start line greater than the end line is the off state.
  EXPECT_EQ((std::array{start, end}), (std::array{14, 0}));
  SetCursorShape(0x26, 0x37);  // only the low four bits are reported
  GetCursorState(x, y, start, end);
  EXPECT_EQ((std::array{start, end}), (std::array{6, 7}));
}

// RestoreScreenMode puts back the cursor shape saved by SaveScreenMode (here the normal 6..7). It
// also homes the cursor and fills the grid with blanks in 0x07.
TEST_F(ScreenTest, RestoreScreenModeClearsTheGridAndPutsTheStartCursorBack) {
  InitVideo();
  CursorNormal();
  SaveScreenMode();
  ShowTitleScreen();  // turns the cursor off
  SetCursorPos(30, 9);
  RestoreScreenMode();
  for (const Cell& cell : Cells()) ASSERT_EQ(cell, (Cell{' ', 0x07}));
  int x, y, start, end;
  GetCursorState(x, y, start, end);
  EXPECT_EQ((std::array{x, y, start, end}), (std::array{1, 1, 6, 7}));
}

TEST_F(ScreenTest, ShowTitleScreenDrawsTheTitleBarPatternAndStatusRow) {
  ShowTitleScreen();
  const std::string title = "MORVEL - The P.L.X. File Area Manager";
  // The 37-character title is centred: 21 + 37 + 22 = 80 columns.
  EXPECT_EQ(RowText(1), std::string(21, ' ') + title + std::string(22, ' '));
  for (int x = 1; x <= 80; ++x) {
    EXPECT_EQ(CellAt(x, 1).attr, Attr(14, 1)) << x;
    EXPECT_EQ(CellAt(x, 25), (Cell{' ', Attr(14, 1)})) << x;
  }
  int x, y, start, end;
  GetCursorState(x, y, start, end);
  // start > end means the cursor is off, as after CursorOff.
  EXPECT_GT(start, end);
}

TEST_F(ScreenTest, BackgroundPatternRunsDiagonallyInBlueOnBlack) {
  DrawBackgroundPattern();
  struct Case {
    int row;
    std::string begins;
  } cases[] = {
      {2, "<<>> MORVEL <<>>"}, {3, "<>> MORVEL <<>>"}, {13, " <<>> MORVEL"}, {24, "L <<>> MORVEL"}};
  for (const Case& c : cases) EXPECT_EQ(Text(1, c.row, c.begins.size()), c.begins) << c.row;
  // Rows repeat every 12 rows, matching the 12-character unit of the pattern. Each row starts one
  // character further along the pattern than the row above.
  EXPECT_EQ(RowText(14), RowText(2));
  // 72 = 6 × 12, so column 73 of row 2 starts the pattern afresh.
  EXPECT_EQ(RowText(2).substr(72), "<<>> MOR");
  for (int y = 2; y <= 24; ++y) {
    for (int x = 1; x <= 80; ++x) ASSERT_EQ(CellAt(x, y).attr, Attr(1, 0)) << x << "," << y;
  }
}

// Rows 2–24 become blanks in 15 on 0, row 1 is left as it was, and the cursor goes to 1, 1.
TEST_F(ScreenTest, ClearWorkAreaBlanksRowsTwoToTwentyFourAndHomesTheCursor) {
  ShowTitleScreen();
  const std::string title_row = RowText(1);
  SetCursorPos(40, 12);
  ClearWorkArea();
  for (int y = 2; y <= 24; ++y) {
    for (int x = 1; x <= 80; ++x) ASSERT_EQ(CellAt(x, y), (Cell{' ', Attr(15, 0)}));
  }
  EXPECT_EQ(RowText(1), title_row);
  int x, y, start, end;
  GetCursorState(x, y, start, end);
  EXPECT_EQ((std::array{x, y}), (std::array{1, 1}));
}

}  // namespace
}  // namespace tui
