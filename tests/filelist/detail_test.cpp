// The record detail editor: the ring of fields, each field's rule, and the save.
#include "filelist/detail.h"

#include <gtest/gtest.h>

#include "filelist/sort_dir_files.h"
#include "fileops/screen_state.h"
#include "support/screens.h"
#include "support/testing.h"
#include "tui/field.h"
#include "tui/screen.h"
#include "tui/text.h"

namespace filelist {
namespace {

using dir_files::Entry;
using dir_files::Records;
namespace key = tui::key;

constexpr const char* kDir = "C:\\FILES\\AREA1.DIR";

class DetailTest : public testing_support::DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    dir_files::UsePlxGlobals();
    tui::InitFieldSettings();
    fileops::CurrentArea = bbs::AreaRecord{};
    fileops::CurrentArea.AreaName = "Area one";
    fileops::CurrentArea.DirFileName = "AREA1";
    fileops::CurrentArea.DownloadPath = "C:\\FILES\\";
    WriteHostFile("FILES/X128.BIN", std::string(128, 'x'));
    WriteHostFile("FILES/X127.BIN", std::string(127, 'x'));
    WriteHostFile("FILES/EMPTY.TXT", "");
    bbs::FileEntry restricted = Entry("X127    .BIN", 9);
    restricted.StatusFlags = 2;
    restricted.FilePoints = 12;
    restricted.Downloads = 345;
    bbs::FileEntry bad_date = Entry("GONE    .ZIP", 4, "99/99/99", 0);
    entries_ = {Entry("X128    .BIN", 1), restricted, bad_date, Entry("EMPTY   .TXT", 3)};
    WriteHostFile("FILES/AREA1.DIR", dir_files::DirBytes(entries_));
    // Rows as they stand at every key wait, before the save box covers them.
    tui::KeyIdleHook = [this] {
      waits_.clear();
      for (int row = 1; row <= 25; ++row) waits_.push_back(tui::RowText(row));
      tui::GetCursorState(cursor_x_, cursor_y_, shape_start_, shape_end_);
    };
  }
  void TearDown() override {
    tui::KeyIdleHook = nullptr;
    DosTest::TearDown();
  }
  static void Type(std::string_view text) {
    for (char c : text) tui::ScriptKeys({static_cast<tui::KeyCode>(c)});
  }
  bbs::FileEntry Saved(int index) { return Records(ReadHostFile("FILES/AREA1.DIR"))[index]; }
  // Row y as it stood at the last key wait, from column x on.
  std::string Seen(int y, int x, size_t n) const { return waits_[y - 1].substr(x - 1, n); }
  void Edit(int index) {
    EditFileRecord(kDir, index);
    EXPECT_EQ(tui::ScriptLeft(), 0u);
  }

  std::vector<bbs::FileEntry> entries_;
  std::vector<std::string> waits_;
  int cursor_x_ = 0, cursor_y_ = 0, shape_start_ = 0, shape_end_ = 0;
};

TEST_F(DetailTest, EscOnTheFirstFieldWritesTheEntryBackUnchanged) {
  const std::string before = ReadHostFile("FILES/AREA1.DIR");
  DetailField = 1;
  tui::ScriptKeys({key::Esc});
  Edit(2);
  EXPECT_EQ(ReadHostFile("FILES/AREA1.DIR").substr(147), before.substr(147));
  EXPECT_EQ(DetailField, 1);
  EXPECT_NE(tui::RowText(14).find("*.DIR file entry saved"), std::string::npos);
  EXPECT_NE(tui::RowText(12).find("Saving *.DIR file entry........."), std::string::npos);

  // The editor opens where it was left: Enter moves to the description, Esc leaves it there.
  tui::ScriptKeys({key::Enter, key::Esc});
  Edit(2);
  EXPECT_EQ(DetailField, 2);
  tui::ScriptKeys({key::Esc});
  Edit(2);
  EXPECT_EQ(cursor_y_, 20);
  EXPECT_EQ(cursor_x_, 2);
  // The editor's end keys hold only while it runs.
  EXPECT_EQ(tui::FieldSettings.EndKeys, std::set<tui::KeyCode>{key::Enter});

  // Esc keeps what another program stored, even where typing would have changed it.
  bbs::FileEntry odd = Entry("readme  .   ");
  odd.Description = "   spaced";
  WriteHostFile("FILES/AREA1.DIR", dir_files::DirBytes({odd}));
  for (int field : {1, 2}) {
    DetailField = field;
    tui::ScriptKeys({key::Esc});
    Edit(1);
    EXPECT_EQ(ReadHostFile("FILES/AREA1.DIR").substr(147), dir_files::Bytes(odd));
  }
}

TEST_F(DetailTest, ShowsEveryField) {
  DetailField = 5;
  tui::ScriptKeys({key::Esc});
  Edit(2);
  EXPECT_EQ(Seen(6, 31, 19), " Press ESC to exit ");
  EXPECT_EQ(Seen(8, 6, 26), "Filename    : X127    .BIN");
  EXPECT_EQ(Seen(10, 6, 17), "Downloads   : 345");
  EXPECT_EQ(Seen(11, 6, 15), "Blocks      : 9");
  EXPECT_EQ(Seen(12, 6, 17), "Actual Size : 127");
  EXPECT_EQ(Seen(13, 6, 19), "Uploaded by : Sysop");
  EXPECT_EQ(Seen(14, 6, 22), "Upload Date : 07/04/94");
  EXPECT_EQ(Seen(15, 6, 18), "Upload DateN: 3471");
  EXPECT_EQ(Seen(16, 6, 30), "File Status : Owner Restricted");
  EXPECT_EQ(Seen(17, 6, 16), "File Points : 12");
  EXPECT_EQ(tui::CellAt(6, 8).attr, tui::Attr(14, 1));
  EXPECT_EQ(tui::CellAt(20, 8).attr, tui::Attr(15, 1));
}

TEST_F(DetailTest, TypedNameIsPadded) {
  DetailField = 1;
  tui::ScriptKeys({key::AltD});
  Type("readme");
  tui::ScriptKeys({key::Enter, key::Esc});
  Edit(1);
  EXPECT_EQ(Saved(1).FileName, "README  .   ");
  EXPECT_EQ(tui::RowText(8).substr(19, 12), "README  .   ");
}

TEST_F(DetailTest, DescriptionRules) {
  struct Case {
    const char* typed;
    const char* stored;
  };
  for (const Case& c : {Case{"   abc", "abc"}, Case{"", "."}, Case{" ", "."}}) {
    SCOPED_TRACE(c.typed);
    tui::ShowTitleScreen();
    const std::string pattern = tui::RowText(21);
    DetailField = 2;
    tui::ScriptKeys({key::AltD});
    Type(c.typed);
    tui::ScriptKeys({key::Enter, key::Esc});
    Edit(1);
    EXPECT_EQ(Saved(1).Description, c.stored);
    EXPECT_EQ(Seen(9, 20, 58), tui::LeftJustify(c.stored, 58, ' '));
    EXPECT_EQ(tui::RowText(21), pattern);  // the rows below the box are given back
  }
}

TEST_F(DetailTest, BlocksComeFromTheDiskFile) {
  struct Case {
    int index;
    uint16_t blocks;
    std::string size_row, blocks_row;
  };
  const std::vector<Case> cases = {
      {1, 2, "128            ", "2          "},
      {2, 1, "127            ", "1          "},
      {3, 0, "Offline    ", "Offline    "},
      {4, 0, "Offline    ", "Offline    "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // Enter on the downloads field passes through the blocks field to the uploader.
    DetailField = 3;
    tui::ScriptKeys({key::Enter, key::Esc});
    Edit(c.index);
    EXPECT_EQ(Saved(c.index).Blocks, c.blocks);
    EXPECT_EQ(Seen(12, 20, c.size_row.size()), c.size_row);
    EXPECT_EQ(Seen(11, 20, c.blocks_row.size()), c.blocks_row);
    EXPECT_EQ(DetailField, 5);
  }
  EXPECT_EQ(Saved(0).Blocks, 4);  // the header keeps counting the entries
}

TEST_F(DetailTest, NumbersOutOfRangeAreRefused) {
  std::vector<std::string> row25;
  tui::KeyIdleHook = [&] { row25.push_back(tui::RowText(25)); };
  struct Case {
    int field;
    const char* typed;
    const char* message;
  };
  const Case cases[] = {
      {8, "300", "Error value must be in the range 0 to 255 - press any key to resume"},
      {3, "70000", "Error value must be in the range 0 to 65535 - press any key to resume"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    row25.clear();
    DetailField = c.field;
    tui::ScriptKeys({key::AltD});
    Type(c.typed);
    // Esc on the pop-up brings the old value back; Esc again leaves the editor.
    tui::ScriptKeys({key::Enter, key::Esc, key::Esc});
    Edit(2);
    bool seen = false;
    for (const auto& row : row25) seen = seen || row.find(c.message) != std::string::npos;
    EXPECT_TRUE(seen);
    EXPECT_EQ(Saved(2).FilePoints, 12);
    EXPECT_EQ(Saved(2).Downloads, 345);
    EXPECT_EQ(DetailField, c.field);
  }
}

TEST_F(DetailTest, DateIsCheckedAndGivesTheDayNumber) {
  DetailField = 6;
  Type("13/01/94");
  tui::ScriptKeys({key::Enter});
  Type("12/31/99");
  tui::ScriptKeys({key::Enter, key::Esc});  // Esc on the status menu
  Edit(1);
  EXPECT_EQ(Saved(1).UploadDate, "12/31/99");
  EXPECT_EQ(Saved(1).UploadDay, 5477);
  EXPECT_EQ(Seen(15, 20, 9), "5477     ");
  EXPECT_EQ(DetailField, 7);
}

TEST_F(DetailTest, DatesAreStoredAsTheBbsReadsThem) {
  struct Case {
    const char* typed;
    const char* stored;
    uint16_t day;
  };
  const Case cases[] = {
      {"070494", "07/04/94", 3471},  // digits only: rebuilt by position
      {"0704 94", "07/04/94", 3471},
      {"07-04-94", "07-04-94", 3471},  // digits in place: kept as typed
      {"12/13/26", "12/13/26", 15321},
      {"01/01/00", "01/01/00", 5478},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    DetailField = 6;
    tui::ScriptKeys({key::AltD});
    Type(c.typed);
    tui::ScriptKeys({key::Enter, key::Esc});
    Edit(1);
    EXPECT_EQ(Saved(1).UploadDate, c.stored);
    EXPECT_EQ(Saved(1).UploadDay, c.day);
  }
}

TEST_F(DetailTest, TheSaveKeepsWhatTheBbsChangedMeanwhile) {
  // The BBS counts a download (and the uploader's name is changed) while the sysop types
  // a new description: the save writes the description alone over the fresh record.
  tui::KeyIdleHook = [&] {
    if (tui::ScriptLeft() != 2) return;
    std::vector<bbs::FileEntry> now = entries_;
    now[1].Downloads = 346;
    now[1].UploadedBy = "Other";
    WriteHostFile("FILES/AREA1.DIR", dir_files::DirBytes(now));
  };
  DetailField = 2;
  tui::ScriptKeys({key::AltD});
  Type("new text");
  tui::ScriptKeys({key::Enter, key::Esc});
  Edit(2);
  const bbs::FileEntry saved = Saved(2);
  EXPECT_EQ(saved.Description, "new text");
  EXPECT_EQ(saved.Downloads, 346);
  EXPECT_EQ(saved.UploadedBy, "Other");
  EXPECT_EQ(saved.FilePoints, 12);
}

TEST_F(DetailTest, AStoredInvalidDateHoldsTheUserInTheField) {
  DetailField = 6;
  tui::ScriptKeys({key::Esc, key::Up, key::Esc});
  Type("01/01/95");
  tui::ScriptKeys({key::Enter, key::Esc});
  Edit(3);
  EXPECT_EQ(Saved(3).UploadDate, "01/01/95");
  EXPECT_EQ(Saved(3).UploadDay, 3652);
}

TEST_F(DetailTest, TheRingWrapsBothWays) {
  DetailField = 1;
  tui::ScriptKeys({key::Up, key::Esc});
  Edit(1);
  EXPECT_EQ(DetailField, 8);
  tui::ScriptKeys({key::Down, key::Esc});
  Edit(1);
  EXPECT_EQ(DetailField, 1);
  // Up from the uploader passes back through the blocks field to the downloads.
  DetailField = 5;
  tui::ScriptKeys({key::MouseUp, key::Esc});
  Edit(1);
  EXPECT_EQ(DetailField, 3);
}

TEST_F(DetailTest, StatusMenuOpensOnTheCurrentStatus) {
  struct Case {
    std::vector<tui::KeyCode> keys;
    uint8_t flags;
  };
  const std::vector<Case> cases = {
      {{key::Esc}, 2},
      {{key::Left, key::Esc}, 1},
      {{key::Right, key::Esc}, 0},
  };
  for (const Case& c : cases) {
    WriteHostFile("FILES/AREA1.DIR", dir_files::DirBytes(entries_));
    DetailField = 7;
    for (tui::KeyCode k : c.keys) tui::ScriptKeys({k});
    Edit(2);
    EXPECT_EQ(Saved(2).StatusFlags, c.flags);
  }
}

TEST_F(DetailTest, AMissingFileOrEntryIsReportedAndNothingWritten) {
  tui::ScriptKeys({'k'});
  EditFileRecord("C:\\FILES\\NONE.DIR", 1);
  EXPECT_NE(tui::RowText(13).find("C:\\FILES\\NONE.DIR not found, exiting"), std::string::npos);
  const std::string before = ReadHostFile("FILES/AREA1.DIR");
  tui::ScriptKeys({'k'});
  EditFileRecord(kDir, 9);
  EXPECT_EQ(ReadHostFile("FILES/AREA1.DIR"), before);
  EXPECT_EQ(tui::ScriptLeft(), 0u);

  // The list loses its last two entries while entry 4 is being edited: the save must not
  // write past the new end, which would leave a record of zeros in between.
  const std::string shortened = dir_files::DirBytes({entries_[0], entries_[1]});
  tui::KeyIdleHook = [&] { WriteHostFile("FILES/AREA1.DIR", shortened); };
  DetailField = 1;
  tui::ScriptKeys({key::Esc, 'k'});
  EditFileRecord(kDir, 4);
  EXPECT_EQ(ReadHostFile("FILES/AREA1.DIR"), shortened);
  EXPECT_NE(tui::RowText(14).find("not found, exiting"), std::string::npos);
  EXPECT_EQ(tui::ScriptLeft(), 0u);
}

// `?` and Alt-H show the editor's keys over the entry; the key that closes the box (Up,
// which would move to the field above) does nothing else, and the field is as it was.
// In the description and the uploader, `?` is text and only Alt-H shows the box.
TEST_F(DetailTest, HelpShowsTheKeysAndReturnsToTheField) {
  std::vector<testing_support::Screen> shown;
  testing_support::RecordScreens(*display_, shown);
  for (const tui::KeyCode help_key : {tui::KeyCode{'?'}, key::AltH}) {
    SCOPED_TRACE(static_cast<int>(help_key));
    shown.clear();
    DetailField = 3;
    tui::ScriptKeys({help_key, key::Up, key::Esc});
    Edit(2);
    EXPECT_EQ(DetailField, 3);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2], shown[0]);
    EXPECT_FALSE(testing_support::RowHolding(shown[1], " Entry Editor Keys ").empty());
    const std::vector<std::pair<std::string, std::string>> lines = {
        {"Enter \x19", "keep the field and go to the next"},
        {"\x18", "keep the field and go to the one above"},
        {"Esc", "drop this field's typing, save the entry and leave"},
        {"\x1B \x1A", "move the cursor in the field"},
        {"Home End", "the start or the end of the field"},
        {"Ins", "insert or overwrite"},
        {"Del", "delete the character at the cursor"},
        {"Backspace", "delete the character before the cursor"},
        {"Alt-D", "empty the field"},
        {"? Alt-H", "this list of keys (in Description and Uploaded by, ? is typed)"},
    };
    EXPECT_EQ(testing_support::HelpBoxLines(shown[1]), lines);
    EXPECT_EQ(dir_files::Bytes(Saved(2)), dir_files::Bytes(entries_[1]));
  }

  for (const int field : {2, 5}) {
    SCOPED_TRACE(field);
    shown.clear();
    DetailField = field;
    tui::ScriptKeys({'?', key::AltH, key::Esc, key::Enter, key::Esc});
    Edit(2);
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_TRUE(testing_support::HelpBoxLines(shown[1]).empty());
    EXPECT_FALSE(testing_support::HelpBoxLines(shown[2]).empty());
    const bbs::FileEntry saved = Saved(2);
    EXPECT_EQ((field == 2 ? saved.Description : saved.UploadedBy).substr(0, 1), "?");
  }
}

}  // namespace
}  // namespace filelist
