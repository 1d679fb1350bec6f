/*
 * Tests one area's file list editor against the in-memory screen. The fixture writes a one-area
 * FBOARDS.DAT and that area's UTILS.DIR, queues keys, then runs FileListScreen through Show or the
 * whole EditFileList loop. Expectations read the cells, colours and footer counters left after the
 * last key, the picker's CurrentIndex and TopIndex, and the files on the host. Together they cover
 * the box size, scrolling, row layout, marks, key bar, the position after each operation and the
 * help box.
 */
#include "filelist/editor.h"

#include <gtest/gtest.h>

#include <cstring>

#include "bbs/state.h"
#include "filelist/load.h"
#include "filelist/load_fixture.h"
#include "support/fake_programs.h"
#include "support/screens.h"
#include "tui/screen.h"

namespace filelist {
namespace {

namespace key = tui::key;
using testing_support::DirBytes;
using testing_support::NumberedEntries;

const bbs::AreaRef kArea{1, 0};

// Fake external programs too, for F7.
class FileListEditorTest : public testing_support::ExternalProgramTest {
 protected:
  void SetUp() override {
    ExternalProgramTest::SetUp();
    // Points the run at C:\PLX\FBOARDS.DAT, whose one area keeps its files in C:\FILES\UTILS\, the
    // folder WriteEntries and the tests fill.
    bbs::ChangeRunFacts([&](bbs::RunFacts& f) { f.FboardsDirectory = "C:\\PLX\\"; });
    WriteHostFile("PLX/FBOARDS.DAT",
                  testing_support::FboardsBytes({{"Utilities", "UTILS", "C:\\FILES\\UTILS\\"}}));
  }
  void WriteEntries(const std::vector<bbs::FileEntry>& entries) {
    WriteHostFile("FILES/UTILS/UTILS.DIR", DirBytes(entries));
  }
  // Loads the list and shows it once with the given keys (Esc added).
  tui::PickResult Show(std::initializer_list<tui::KeyCode> keys) {
    // The list is reloaded from disk on each call while list_ persists as a member; the appended
    // Esc makes FileListScreen return after the given keys.
    LoadFileList(kArea);
    tui::ScriptKeys(keys);
    tui::ScriptKeys({key::Esc});
    return FileListScreen(kArea, list_);
  }
  tui::PickList list_;
};

std::string Text(int x, int y, int length) {
  return tui::RowText(y).substr(x - 1, length);
}

TEST_F(FileListEditorTest, FiveEntriesGiveASmallBox) {
  WriteEntries(NumberedEntries(5));
  // The five entries take rows 3 to 7, between a top edge on row 2 and a bottom edge on row 8.
  Show({key::End, key::Down});
  EXPECT_EQ(tui::CellAt(1, 2).ch, 0xDA);
  EXPECT_EQ(tui::CellAt(1, 8).ch, 0xC0);
  EXPECT_EQ(tui::CellAt(80, 8).ch, 0xD9);
  EXPECT_EQ(list_.CurrentIndex, 1);  // Down on entry 5 wrapped
  // The wheel does not wrap: MouseDown on the last entry stays on 5.
  Show({key::End, key::MouseDown});
  EXPECT_EQ(list_.CurrentIndex, 5);
  // No scroll marks in a list that fits: the frame line stays.
  EXPECT_EQ(tui::CellAt(80, 3).ch, 0xB3);
  // The caption on the bottom edge, the heading on the top edge.
  EXPECT_NE(tui::RowText(8).find(" Area #0 : C:\\FILES\\UTILS\\ : Utilities "), std::string::npos);
  EXPECT_EQ(tui::CellAt(40, 8).attr, tui::Attr(14, 3));
  EXPECT_EQ(Text(2, 2, 27), " Filename      Size    DLD ");
}

TEST_F(FileListEditorTest, ALongCaptionStaysBetweenTheCorners) {
  WriteHostFile("PLX/FBOARDS.DAT",
                testing_support::FboardsBytes(
                    {{std::string(39, 'N'), "UTILS", "C:\\FILES\\UTILS\\DDDDDDDD\\EEEE\\"}}));
  // Two entries put the bottom edge on row 5, and the over-long area name and path are cut so the
  // caption ends before column 80.
  WriteHostFile("FILES/UTILS/DDDDDDDD/EEEE/UTILS.DIR", DirBytes(NumberedEntries(2)));
  Show({});
  EXPECT_EQ(tui::CellAt(80, 4).ch, 0xB3);  // the last row's right edge
  EXPECT_EQ(tui::CellAt(1, 5).ch, 0xC0);
  EXPECT_EQ(tui::CellAt(80, 5).ch, 0xD9);
  EXPECT_EQ(Text(2, 5, 13), " Area #0 : C:");
}

TEST_F(FileListEditorTest, ThirtyEntriesPageDown) {
  WriteEntries(NumberedEntries(30));
  const tui::PickResult result = Show({key::PgDn});
  // A page is 21 rows here: PgDn from entry 1 lands on 22, and the top stops at 10 so entries 10
  // to 30 fill rows 3 to 23 with no blank rows.
  EXPECT_EQ(result.index, 22);
  EXPECT_EQ(list_.TopIndex, 10);
  EXPECT_EQ(Text(3, 3, 12), "FILE0010.ZIP");
  EXPECT_EQ(Text(3, 23, 12), "FILE0030.ZIP");
  EXPECT_EQ(tui::CellAt(80, 3).ch, 0x18);
  EXPECT_EQ(tui::CellAt(80, 3).attr, tui::Attr(11, 1));
  EXPECT_EQ(tui::CellAt(80, 22).ch, 0xB3);
  Show({key::Home, key::End, key::Down});
  EXPECT_EQ(list_.CurrentIndex, 30);  // no wrap in a list longer than its window
  Show({key::Home});
  EXPECT_EQ(tui::CellAt(80, 22).ch, 0x19);
}

TEST_F(FileListEditorTest, RowPiecesAndColours) {
  WriteEntries({testing_support::MakeEntry(
                    "PKZ204G .EXE", "The archiver that everyone uses, version 2.04g, shareware", 42,
                    "12/31/93"),
                testing_support::MakeEntry("README  .   ", "Plain")});
  WriteHostFile("FILES/UTILS/PKZ204G.EXE", std::string(2000, 'x'));
  Show({key::Down});
  // Row 1 is plain now: the pieces on blue, each in its own foreground.
  const struct {
    int x;
    const char* text;
    int fg;
  } pieces[] = {
      {2, " ", 15},           {3, "PKZ204G .EXE", 14},
      {15, "     2000 ", 11}, {25, " 42 ", 15},
      {29, "12/31/93 ", 11},  {38, "The archiver that everyone uses, version ", 14},
  };
  // Columns 3 to 14 hold the name, 15 to 24 the size, 25 to 28 the downloads, 29 to 37 the date
  // and 38 on the description; the size shown is the disk file's 2000 bytes.
  for (const auto& p : pieces) {
    EXPECT_EQ(Text(p.x, 3, static_cast<int>(strlen(p.text))), p.text) << p.x;
    EXPECT_EQ(tui::CellAt(p.x, 3).attr, tui::Attr(p.fg, 1)) << p.x;
  }
  // The description is cut at column 79; column 80 is the frame.
  EXPECT_EQ(Text(79, 3, 1), "2");
  EXPECT_EQ(tui::CellAt(80, 3).ch, 0xB3);
  // The highlighted row is on black.
  EXPECT_EQ(tui::CellAt(3, 4).attr, tui::Attr(14, 0));
  // README has no file on disk, so its size column reads Offline; CurrentFilePath joins the area
  // folder with the stored 12-character name, spaces and all.
  EXPECT_EQ(Text(15, 4, 10), "  Offline ");
  EXPECT_EQ(CurrentFilePath(), "C:\\FILES\\UTILS\\README  .   ");
}

TEST_F(FileListEditorTest, MarksAndCounters) {
  WriteEntries(NumberedEntries(5));
  // Space marks entry 1 without moving, and Down then leaves it, so Selected counts 2 while Tagged
  // counts 1.
  Show({key::Space, key::Down});
  EXPECT_EQ(tui::CellAt(2, 3).ch, 0xFE);
  EXPECT_EQ(tui::CellAt(3, 3).attr, tui::Attr(14, 4));  // marked, no longer highlighted
  EXPECT_EQ(tui::CellAt(2, 4).ch, ' ');
  EXPECT_EQ(Text(14, 25, 12), "Selected: 2 ");
  EXPECT_EQ(Text(31, 25, 10), "Tagged: 1 ");
  EXPECT_EQ(tui::CellAt(39, 25).attr, tui::Attr(15, 4));
  EXPECT_EQ(Text(1, 25, 10), "Files: 5  ");
  EXPECT_EQ(Text(49, 25, 31), "\xB3 Return to Edit \xB3 ESC to Quit ");

  // Ins marks every entry, giving Tagged: 5 and a mark on row 7, the fifth entry.
  Show({key::Ins});
  EXPECT_EQ(Text(31, 25, 10), "Tagged: 5 ");
  EXPECT_EQ(tui::CellAt(2, 7).ch, 0xFE);
  EXPECT_EQ(tui::CellAt(3, 7).attr, tui::Attr(14, 4));
  Show({key::Ins, key::Space, key::Del});
  EXPECT_EQ(Text(31, 25, 10), "Tagged: 0 ");
  EXPECT_EQ(tui::CellAt(2, 5).ch, ' ');
  // Space on the highlighted row: the mark shows at once, the row stays highlighted.
  Show({key::Home, key::Space});
  EXPECT_EQ(tui::CellAt(2, 3).ch, 0xFE);
  EXPECT_EQ(tui::CellAt(3, 3).attr, tui::Attr(14, 0));
}

TEST_F(FileListEditorTest, NumbersWiderThanTheirColumnsShowInUnits) {
  std::vector<bbs::FileEntry> entries = NumberedEntries(3000);
  const struct {
    uint16_t downloads;
    const char* shown;  // columns 25-27
  } cases[] = {{999, "999"}, {1234, " 1K"}, {65535, "63K"}};
  // Only the first three of the 3000 entries get special counts. 1234 / 1024 = 1 and 65535 / 1024
  // = 63, with the remainder dropped, so both fit the three columns with a K.
  for (size_t i = 0; i < std::size(cases); ++i) entries[i].Downloads = cases[i].downloads;
  WriteEntries(entries);
  Show({key::Down});
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(Text(25, 3 + static_cast<int>(i), 4), cases[i].shown + std::string(" "))
        << cases[i].downloads;
  }
  // Back to the first entry from the last: no digit of "3000" stays behind.
  Show({key::End, key::Home});
  // The trailing spaces check that the four-digit 3000 left no digit behind when the counter went
  // back to one digit.
  EXPECT_EQ(Text(14, 25, 17), "Selected: 1      ");
  EXPECT_EQ(Text(1, 25, 13), "Files: 3000  ");
  Show({key::Ins, key::Del});
  EXPECT_EQ(Text(31, 25, 18), "Tagged: 0         ");
}

TEST_F(FileListEditorTest, KeyBar) {
  WriteEntries(NumberedEntries(2));
  Show({});
  EXPECT_EQ(Text(1, 1, 21), " F1 Sort \xB3 F3 Del  \xB3 ");
  EXPECT_EQ(Text(61, 1, 20), " F9 Lost \xB3 F10 Dir  ");
  // The checks pick column 2 for a key name, 5 for its label, 10 for a separator and 80 for the
  // bar's blank end, each in its own foreground on background 4.
  EXPECT_EQ(tui::CellAt(2, 1).attr, tui::Attr(14, 4));
  EXPECT_EQ(tui::CellAt(5, 1).attr, tui::Attr(15, 4));
  EXPECT_EQ(tui::CellAt(10, 1).attr, tui::Attr(11, 4));
  EXPECT_EQ(tui::CellAt(80, 1).attr, tui::Attr(15, 4));
}

TEST_F(FileListEditorTest, PositionAcrossOperations) {
  WriteEntries(NumberedEntries(30));
  const struct {
    const char* what;
    std::vector<tui::KeyCode> keys;
    int selected_row;
    const char* selected;
  } cases[] = {
      // The operations' own key waits (and the picker's Esc) follow their keys.
      {"F4 keeps the highlight", {key::Down, key::Down, key::F4, key::Enter}, 5, "Selected: 3 "},
      {"F3 goes back to the first entry",
       {key::Down, key::Down, key::F3, key::Enter},
       3,
       "Selected: 1 "},
      {"F5 goes back to the first entry", {key::PgDn, key::F5, key::Esc}, 3, "Selected: 1 "},
      {"F6 works without a label", {key::Down, key::F6, key::Enter}, 4, "Selected: 2 "},
      {"F2 does nothing", {key::Down, key::F2}, 4, "Selected: 2 "},
      {"the marks are gone after an operation",
       {key::Space, key::F8, key::Left, key::Enter},
       3,
       "Selected: 1 "},
  };
  // Each key goes into the queue in its own call and the Esc after them leaves the editor; row 3
  // holds entry 1, so selected_row 5 means the third entry.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (tui::KeyCode k : c.keys) tui::ScriptKeys({k});
    tui::ScriptKeys({key::Esc});
    EditFileList(kArea);
    EXPECT_EQ(tui::CellAt(3, c.selected_row).attr, tui::Attr(14, 0));
    EXPECT_EQ(Text(14, 25, 12), c.selected);
    EXPECT_EQ(Text(31, 25, 10), "Tagged: 0 ");
    EXPECT_EQ(tui::CellAt(2, 3).ch, ' ');
    // Every case ends with the marks cleared and FileList empty, including the F2 case, which does
    // nothing else.
    EXPECT_TRUE(FileList.empty());
  }
}

TEST_F(FileListEditorTest, F7ViewsTheHighlightedFileAndNothingForAnOfflineOne) {
  WriteEntries({testing_support::MakeEntry("README  .TXT", "Read me"),
                testing_support::MakeEntry("GONE    .TXT", "Offline")});
  WriteHostFile("FILES/UTILS/README.TXT", "text");
  FakeProgram("LISTS.COM");
  // F7 on README starts the fake LISTS.COM with the file's full path. F7 on the offline entry runs
  // nothing, so the program gets one call and the display is suspended once.
  tui::ScriptKeys({key::F7, key::Down, key::F7, key::Esc});
  EditFileList(kArea);
  EXPECT_EQ(Args("LISTS.COM"), (std::vector<std::string>{"C:\\FILES\\UTILS\\README.TXT"}));
  EXPECT_EQ(display_->suspends, 1);
  EXPECT_EQ(tui::ScriptLeft(), 0u);
}

TEST_F(FileListEditorTest, EmptyListShowsItsWindow) {
  WriteEntries({});
  // On an empty list none of these keys reads a further key, so only Esc ends the editor and the
  // queue is drained.
  tui::ScriptKeys(
      {key::Down, key::Space, key::Ins, key::Enter, key::F3, key::F7, key::LeftButton, key::Esc});
  EditFileList(kArea);
  // With no entries the box is only its top edge on row 2 and its bottom edge on row 3.
  EXPECT_EQ(tui::CellAt(1, 2).ch, 0xDA);
  EXPECT_EQ(tui::CellAt(1, 3).ch, 0xC0);
  EXPECT_EQ(Text(1, 25, 10), "Files: 0  ");
  EXPECT_EQ(Text(31, 25, 10), "Tagged: 0 ");
  EXPECT_EQ(tui::ScriptLeft(), 0u);
}

// `?` shows the file list's keys over a list with a mark; closing the box with F3 removes
// nothing, and the list, its mark and its counters are back as they were.
TEST_F(FileListEditorTest, HelpShowsTheKeysAndReturns) {
  WriteEntries(NumberedEntries(5));
  std::vector<testing_support::Screen> shown;
  testing_support::RecordScreens(*display_, shown);
  const tui::PickResult result = Show({key::Space, key::Down, '?', key::F3});
  EXPECT_EQ(result.key, key::Esc);
  // Index 2 is the entry Down reached, and the Esc in the result is the one Show appends.
  EXPECT_EQ(result.index, 2);
  // Five recorded screens: shown[2] is the list just before ?, shown[3] the help box, and shown[4]
  // the list redrawn after F3 closed the box.
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_EQ(shown[4], shown[2]);
  EXPECT_EQ(Text(31, 25, 9), "Tagged: 1");
  const testing_support::Screen& box = shown[3];
  EXPECT_FALSE(testing_support::RowHolding(box, " File List Keys ").empty());
  const std::vector<std::pair<std::string, std::string>> lines = {
      {"\x18 \x19", "move the highlight a row (the wheel too)"},
      {"PgUp PgDn", "a page up or down"},
      {"Home End", "the first or the last row"},
      {"Enter", "edit the entry field by field"},
      {"F1", "sort this area's list"},
      {"F3", "remove the entry (the marked ones, if any); then their files"},
      {"F4", "take the entry (the marked ones) offline; then their files"},
      {"F5", "move the entry (the marked ones) and files to another area"},
      {"F6", "put the entry (the marked ones) back online, size from file"},
      {"F7", "view the file"},
      {"F8", "FILES.BBS: fill descriptions from it, or write it anew"},
      {"F9", "add the folder's files that the list lacks"},
      {"F10", "list what lies in the area's folder"},
      {"Alt-F", "find a file in every area by name or description words"},
      {"Space", "mark or unmark the entry"},
      {"Ins", "mark every entry"},
      {"Del", "clear every mark"},
      {"Esc", "back to the area list"},
      {"? Alt-H", "this list of keys"},
  };
  EXPECT_EQ(testing_support::HelpBoxLines(box), lines);
  // F3 only closed the box: the DIR file is still byte for byte the five entries written at the
  // start.
  EXPECT_EQ(ReadHostFile("FILES/UTILS/UTILS.DIR"), DirBytes(NumberedEntries(5)));
}

}  // namespace
}  // namespace filelist
