#include "fileops/picker.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "fileops/ops_fixture.h"

namespace fileops {
namespace {

namespace fs = std::filesystem;
namespace key = tui::key;

using PickerTest = OpsTest;

std::string Text(int x, int y, int length) {
  return tui::RowText(y).substr(x - 1, length);
}

TEST_F(PickerTest, FrameRowsAndTheFullNameOnTheBottomEdge) {
  const std::string long_name = "Utilities for DOS and Windows, all kinds";  // 40 > 39
  WriteHostFile("PLX/FBOARDS.DAT", Area("Short", "S", "C:\\S\\") +
                                       Area(long_name.substr(0, 39), "U", "C:\\U\\") +
                                       Area("^1Col^2our", "C", "C:\\C\\"));
  tui::ScriptKeys({key::Down, key::Esc});
  const std::string before = ReadHostFile("FILES/UTILS/UTILS.DIR");
  AreaPicker(1, kUtils);
  EXPECT_EQ(ReadHostFile("FILES/UTILS/UTILS.DIR"), before);  // Esc moves nothing
  // Frame and caption.
  EXPECT_EQ(tui::CellAt(51, 3).ch, 0xDA);
  EXPECT_EQ(tui::CellAt(79, 3).ch, 0xBF);
  EXPECT_EQ(tui::CellAt(51, 3).attr, tui::Attr(14, 1));
  EXPECT_EQ(Text(60, 3, 11), " Area Name ");
  EXPECT_EQ(tui::CellAt(60, 3).attr, tui::Attr(15, 3));
  // Rows: one space, 26 characters of the name; plain and highlighted colours.
  EXPECT_EQ(Text(52, 4, 27), " Short                     ");
  EXPECT_EQ(tui::CellAt(53, 4).attr, tui::Attr(11, 1));
  EXPECT_EQ(Text(52, 5, 27), " " + long_name.substr(0, 26));
  EXPECT_EQ(tui::CellAt(53, 5).attr, tui::Attr(14, 4));
  EXPECT_EQ(Text(52, 6, 8), " Colour ");
  // The highlighted name in full, ending at column 79, not running into row 24.
  const std::string label = " " + long_name.substr(0, 39) + " ";
  EXPECT_EQ(Text(80 - static_cast<int>(label.size()), 23, static_cast<int>(label.size())), label);
  EXPECT_EQ(tui::CellAt(60, 23).attr, tui::Attr(14, 3));
  EXPECT_EQ(tui::RowText(24), std::string(80, ' '));

  // A short name is centred on the edge between its corners.
  tui::ScriptKeys({key::Esc});
  AreaPicker(1, kUtils);
  EXPECT_EQ(tui::CellAt(51, 23).ch, 0xC0);
  EXPECT_EQ(tui::CellAt(79, 23).ch, 0xD9);
  EXPECT_EQ(Text(62, 23, 7), " Short ");
}

// Typing an area's name moves the highlight to it, colour codes or not.
TEST_F(PickerTest, TypingANameFindsTheArea) {
  WriteHostFile("PLX/FBOARDS.DAT", Area("Short", "S", "C:\\S\\") +
                                       Area("Utilities", "U", "C:\\U\\") +
                                       Area("^1Col^2our", "C", "C:\\C\\"));
  tui::ScriptKeys({'c', 'o', key::Esc});
  AreaPicker(1, kUtils);
  EXPECT_NE(tui::RowText(23).find(" Colour "), std::string::npos);
  EXPECT_EQ(tui::CellAt(53, 6).attr, tui::Attr(14, 4));
}

TEST_F(PickerTest, UpToNineteenAreasWrapMoreScroll) {
  std::string areas;
  for (int i = 1; i <= 19; ++i) areas += Area("Area " + std::to_string(i), "A", "C:\\A\\");
  WriteHostFile("PLX/FBOARDS.DAT", areas);
  // Down from the last wraps to the first; Up from the first to the last.
  tui::ScriptKeys({key::End, key::Down, key::Esc});
  AreaPicker(1, kUtils);
  EXPECT_EQ(tui::CellAt(53, 4).attr, tui::Attr(14, 4));
  EXPECT_EQ(tui::CellAt(79, 22).ch, 0xB3);

  WriteHostFile("PLX/FBOARDS.DAT", areas + Area("Area 20", "A", "C:\\A\\"));
  tui::ScriptKeys({key::End, key::Down, key::Esc});
  AreaPicker(1, kUtils);
  EXPECT_EQ(Text(52, 22, 9), " Area 20 ");
  EXPECT_EQ(tui::CellAt(53, 22).attr, tui::Attr(14, 4));
  EXPECT_EQ(tui::CellAt(79, 4).ch, 0x18);
  EXPECT_EQ(tui::CellAt(79, 4).attr, tui::Attr(15, 1));
  EXPECT_EQ(tui::CellAt(79, 22).ch, 0xB3);
}

TEST_F(PickerTest, NoFboardsShowsNothing) {
  fs::remove(Host("PLX/FBOARDS.DAT"));
  AreaPicker(1, kUtils);  // no key asked for
  EXPECT_EQ(Text(51, 3, 29), std::string(29, ' '));
}

}  // namespace
}  // namespace fileops
