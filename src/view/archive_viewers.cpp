// The archive content viewer: one frame for every family. It lists an archive's members
// through the family's reader, shows the totals in a summary box, and hands the member
// chosen with Enter to the extraction. Everything that differs between families comes
// from the family's row.
#include "bbs/files.h"
#include "bbs/helpers.h"
#include "dos/dos.h"
#include "tui/keys.h"
#include "tui/picklist.h"
#include "tui/screen.h"
#include "tui/text.h"
#include "view/extract.h"
#include "view/readers.h"
#include "view/screen_parts.h"

namespace view {
namespace {

namespace key = tui::key;

constexpr Colours kBackdrop{11, 0};     // the whole screen behind everything
constexpr Colours kBar{14, 4};          // title and bottom bars
constexpr Colours kFrame{9, 1};         // the summary's and the list's lines
constexpr Colours kLabel{15, 1};        // the summary's labels, the list's inside
constexpr Colours kValue{14, 1};        // the summary's values, plain rows, scroll marks
constexpr Colours kHighlight{15, 3};    // the highlighted row, " Enter to View "
constexpr Colours kNotice{14, 0};       // "Cannot read ...", a damaged archive
constexpr Colours kSearching{12, 0};    // the progress text
constexpr Colours kListMessage{12, 4};  // a reader's message over the empty list
constexpr Colours kColumnHeader{11, 1};

constexpr int kBoxLeft = 5, kBoxRight = 73;
constexpr int kSummaryTop = 2, kSummaryBottom = 6;
constexpr int kListTop = 8, kPageRows = 15;
constexpr int kRowColumn = 7, kRowWidth = 63;
constexpr int kMessageRow = 12;
// "Current file : " ends at column 40; the path gets the rest of the row.
constexpr int kCurrentColumn = 41, kCurrentWidth = tui::kColumns - kCurrentColumn + 1;
// The summary's two columns of labels, and where their numbers end; the labels before
// them leave this room.
constexpr int kLeftLabel = 7, kLeftEnd = 35, kLeftWidth = 7;
constexpr int kRightLabel = 42, kRightEnd = 71, kRightWidth = 9;

void ClearScreen(Colours c) {
  tui::ClearRect(1, 1, tui::kColumns, tui::kRows, c.fg, c.bg);
}

void WriteEndingAt(int last_column, int y, std::string_view text) {
  tui::WriteAt(last_column + 1 - static_cast<int>(text.size()), y, kValue.fg, kValue.bg, text);
}

void WriteLabel(int x, int y, std::string_view text) {
  tui::WriteAt(x, y, kLabel.fg, kLabel.bg, text);
}

// Reading a large archive takes a moment: the text goes out before it.
void DrawProgress(const FamilyRow& family, const std::string& path) {
  if (family.progress == Progress::kTwoLines) {
    tui::WriteCentred(kMessageRow, kSearching.fg, kSearching.bg, "Searching \"" + path + "\" for");
    tui::WriteCentred(kMessageRow + 1, kNotice.fg, kNotice.bg, path);
  } else {
    tui::WriteCentred(kMessageRow, kSearching.fg, kSearching.bg, "Searching for \"" + path + "\"");
  }
  ShowNow();
}

void CannotRead(const std::string& path) {
  ClearScreen(kBackdrop);
  tui::WriteCentred(kMessageRow, kNotice.fg, kNotice.bg, CannotReadText(path));
  tui::PauseOrKey(1000);
}

// A damaged or fake archive is often a caller's upload: the reader says what is wrong
// and the sysop goes back to the list with a key. A message longer than the row (a deep
// path) goes on two, broken at a blank.
void Damaged(const std::string& message) {
  ClearScreen(kBackdrop);
  std::string first = message, second;
  if (message.size() > tui::kColumns) {
    const size_t blank = message.rfind(' ', tui::kColumns);
    const size_t cut = blank == std::string::npos ? tui::kColumns : blank;
    first = message.substr(0, cut);
    second = message.substr(blank == std::string::npos ? cut : cut + 1);
  }
  tui::WriteCentred(kMessageRow, kNotice.fg, kNotice.bg, first);
  tui::WriteCentred(kMessageRow + 1, kNotice.fg, kNotice.bg, KeepEnd(second, tui::kColumns));
  PressAnyKey();
}

void DrawScreen(const FamilyRow& family, const MemberTable& table) {
  ClearScreen(kBackdrop);
  tui::ClearRect(1, 1, tui::kColumns, 1, kBar.fg, kBar.bg);
  tui::WriteCentred(1, kBar.fg, kBar.bg, family.title);
  tui::DrawBackgroundPattern();
  tui::ClearRect(1, tui::kRows, tui::kColumns, tui::kRows, kBar.fg, kBar.bg);
  tui::WriteCentred(tui::kRows, 15, kBar.bg, " Press ESC to Exit ");

  tui::ClearRect(kBoxLeft, kSummaryTop + 1, kBoxRight, kListTop, kLabel.fg, kLabel.bg);
  const std::string line = tui::Replicate('\xC4', kBoxRight - kBoxLeft - 1);
  tui::WriteAt(kBoxLeft, kSummaryTop, kFrame.fg, kFrame.bg, "\xDA" + line + "\xBF");
  for (int y = kSummaryTop + 1; y < kSummaryBottom; ++y) {
    tui::WriteAt(kBoxLeft, y, kFrame.fg, kFrame.bg, "\xB3");
    tui::WriteAt(kBoxRight, y, kFrame.fg, kFrame.bg, "\xB3");
  }
  WriteLabel(26, 3, "Current file : ");
  tui::WriteAt(kCurrentColumn, 3, kValue.fg, kValue.bg,
               KeepEnd(table.CurrentArchive, kCurrentWidth));
  WriteLabel(kLeftLabel, 4, family.stored_label);
  WriteEndingAt(kLeftEnd, 4, tui::FitNumber(table.MemberCount, kLeftWidth));
  WriteLabel(kLeftLabel, 5, "% of Original size  : ");
  WriteEndingAt(
      kLeftEnd, 5,
      SizeRatioPercent(table.TotalCompressed, table.TotalOriginal, family.ratio_decimals));
  WriteLabel(kRightLabel, 4, "Size Compressed    : ");
  WriteEndingAt(kRightEnd, 4, tui::FitNumber(table.TotalCompressed, kRightWidth));
  WriteLabel(kRightLabel, 5, "Size Uncompressed  : ");
  WriteEndingAt(kRightEnd, 5, tui::FitNumber(table.TotalOriginal, kRightWidth));
  tui::WriteAt(kBoxLeft, kSummaryBottom, kFrame.fg, kFrame.bg, "\xC0" + line + "\xD9");
  tui::WriteAt(kBoxLeft + 1, kSummaryBottom + 1, kColumnHeader.fg, kColumnHeader.bg,
               family.column_header);
}

constexpr tui::EndKey kMemberKeys[] = {
    {key::Enter, {"Enter", "view the member: extracted and shown"}, true},
    {key::LeftButton, {}, true},
    {key::Esc, {"Esc", "leave the archive"}, false},
    {key::RightButton, {}, false},
};

tui::PickList MemberPickList(const std::vector<std::string>& rows) {
  tui::PickList list;
  list.AnchorColumn = kBoxLeft;
  list.Width = kBoxRight - kBoxLeft + 1;
  list.TopRow = kListTop;
  list.PageRowsWanted = kPageRows;
  tui::UseEndKeys(list, kMemberKeys);
  list.HelpTitle = "Archive Keys";
  list.DrawFrame = [](const tui::PickList& l) {
    tui::DrawBox(kBoxLeft, l.Top, kBoxRight, l.Bottom, kFrame.fg, kFrame.bg, 1);
    tui::ClearRect(kBoxLeft + 1, l.Top + 1, kBoxRight - 1, l.Bottom - 1, kLabel.fg, kLabel.bg);
    tui::WriteCentred(l.Bottom, kHighlight.fg, kHighlight.bg, " Enter to View ");
  };
  list.DrawRow = [&rows](const tui::PickList& l, int32_t index, bool highlighted) {
    const std::string& row = rows[index - 1];
    const Colours c = highlighted ? kHighlight : kValue;
    tui::WriteAt(
        kRowColumn, tui::RowOnScreen(l, index), c.fg, c.bg,
        "  " + tui::LeftJustify(std::string_view(row).substr(0, kRowWidth), kRowWidth, ' '));
  };
  // Typing a member's name finds it: the name is the row's first word.
  list.RowName = [&rows](int32_t index) {
    const std::string& row = rows[index - 1];
    const size_t start = std::min(row.find_first_not_of(' '), row.size());
    return row.substr(start, row.find(' ', start) - start);
  };
  list.DrawScrollMarks = [](const tui::PickList& l) {
    tui::DrawScrollArrows(l, kBoxRight, l.Top + 1, l.Bottom - 1, kValue.fg, kValue.bg, kFrame.fg,
                          kFrame.bg);
  };
  return list;
}

// The reader over the archive's bytes. A file that cannot be opened lists nothing and
// says so over the empty list, as the readers do for a file that is not theirs.
ReaderOutcome ReadMembers(const FamilyRow& family, const std::string& path, MemberTable& table) {
  table = MemberTable{};
  table.CurrentArchive = path;
  HostFileSource source;
  const std::optional<std::string> host = dos::HostPath(path);
  if (!host || !source.Open(*host)) return {ReadResult::kMessage, "Error opening " + path};
  return family.reader({&source, path}, table);
}

// The member name of a row: its first 12 characters without blanks.
std::string MemberNameOf(const std::string& row) {
  return bbs::RemoveSpaces(std::string_view(row).substr(0, 12));
}

}  // namespace

void ViewArchive(const FamilyRow& family, const std::string& given) {
  tui::CursorOff();
  const std::string& member_archive_path = given;
  if (bbs::FileSizeOf(given) < 1) return;
  ClearScreen(kBackdrop);
  const std::string path = tui::UpperCaseText(bbs::RemoveSpaces(given));
  DrawProgress(family, path);
  if (!bbs::FileExists(path)) {
    CannotRead(path);
    return;
  }
  MemberTable table;
  const ReaderOutcome outcome = ReadMembers(family, path, table);
  switch (outcome.result) {
    case ReadResult::kReadFailed:
      CannotRead(path);
      return;
    case ReadResult::kDamage:
      Damaged(outcome.message);
      return;
    case ReadResult::kListed:
    case ReadResult::kMessage:
      break;
  }
  DrawScreen(family, table);
  if (outcome.result == ReadResult::kMessage) {
    tui::WriteCentred(kMessageRow + 1, kListMessage.fg, kListMessage.bg, outcome.message);
  }

  tui::PickList list = MemberPickList(table.Rows);
  const auto count = static_cast<int32_t>(table.Rows.size());
  for (;;) {
    const tui::PickResult result = tui::RunPickList(list, count);
    const bool chosen = tui::Chooses(kMemberKeys, result.key);
    // With no rows there is nothing to choose: only Esc leaves.
    if (chosen && result.index == 0) continue;
    if (!chosen) return;
    std::string member = MemberNameOf(table.Rows[result.index - 1]);
    table = MemberTable{};
    ViewArchiveMember(member, member_archive_path);
    return;
  }
}

}  // namespace view
