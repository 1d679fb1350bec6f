// The archive content viewer: one frame for the five families. It lists an archive's
// members through the family's reader, shows the totals in a summary box, and hands the
// member chosen with Enter to the extraction. Everything that differs between families
// comes from the family table.
#include <utility>

#include "bbs/files.h"
#include "bbs/helpers.h"
#include "dos/dos.h"
#include "tui/endprogram.h"
#include "tui/keys.h"
#include "tui/picklist.h"
#include "tui/screen.h"
#include "tui/text.h"
#include "view/extract.h"
#include "view/readers.h"

namespace view {
namespace {

namespace key = tui::key;

constexpr int kBoxLeft = 5, kBoxRight = 73;
constexpr int kListTop = 8, kPageRows = 15;
constexpr int kRowColumn = 7, kRowWidth = 63;
// "Current file : " ends at column 40; the path gets the rest of the row.
constexpr int kCurrentColumn = 41, kCurrentWidth = tui::kColumns - kCurrentColumn + 1;
// The numbers of the summary end at these columns; the labels before them leave this room.
constexpr int kLeftEnd = 35, kLeftWidth = 7;
constexpr int kRightEnd = 71, kRightWidth = 9;

void WriteEndingAt(int last_column, int y, std::string_view text) {
  tui::WriteAt(last_column + 1 - static_cast<int>(text.size()), y, 14, 1, text);
}

// A path too long for the row keeps its end, where the archive's own name is.
std::string ShownPath(const std::string& path) {
  if (static_cast<int>(path.size()) <= kCurrentWidth) return path;
  return "..." + path.substr(path.size() - (kCurrentWidth - 3));
}

void DrawProgress(const FamilyRow& family, const std::string& path) {
  if (family.two_line_progress) {
    tui::WriteCentred(12, 12, 0, "Searching \"" + path + "\" for");
    tui::WriteCentred(13, 14, 0, path);
  } else {
    tui::WriteCentred(12, 12, 0, "Searching for \"" + path + "\"");
  }
}

void CannotRead(const std::string& path) {
  tui::ClearRect(1, 1, tui::kColumns, tui::kRows, 11, 0);
  tui::WriteCentred(12, 14, 0, CannotReadText(path));
  tui::PauseOrKey(1000);
}

void DrawScreen(const FamilyRow& family, const MemberTable& table) {
  tui::ClearRect(1, 1, tui::kColumns, tui::kRows, 11, 0);
  tui::ClearRect(1, 1, tui::kColumns, 1, 14, 4);
  tui::WriteCentred(1, 14, 4, family.title_word);
  tui::DrawBackgroundPattern();
  tui::ClearRect(1, tui::kRows, tui::kColumns, tui::kRows, 14, 4);
  tui::WriteCentred(tui::kRows, 15, 4, " Press ESC to Exit ");

  tui::ClearRect(kBoxLeft, 3, kBoxRight, 8, 15, 1);
  const std::string line = tui::Replicate('\xC4', kBoxRight - kBoxLeft - 1);
  tui::WriteAt(kBoxLeft, 2, 9, 1, "\xDA" + line + "\xBF");
  for (int y = 3; y <= 5; ++y) {
    tui::WriteAt(kBoxLeft, y, 9, 1, "\xB3");
    tui::WriteAt(kBoxRight, y, 9, 1, "\xB3");
  }
  tui::WriteAt(26, 3, 15, 1, "Current file : ");
  tui::WriteAt(kCurrentColumn, 3, 14, 1, ShownPath(table.CurrentArchive));
  tui::WriteAt(7, 4, 15, 1, family.stored_word);
  WriteEndingAt(kLeftEnd, 4, tui::FitNumber(table.MemberCount, kLeftWidth));
  tui::WriteAt(7, 5, 15, 1, "% of Original size  : ");
  WriteEndingAt(
      kLeftEnd, 5,
      SizeRatioPercent(table.TotalCompressed, table.TotalOriginal, family.ratio_decimals));
  tui::WriteAt(42, 4, 15, 1, "Size Compressed    : ");
  WriteEndingAt(kRightEnd, 4, tui::FitNumber(table.TotalCompressed, kRightWidth));
  tui::WriteAt(42, 5, 15, 1, "Size Uncompressed  : ");
  WriteEndingAt(kRightEnd, 5, tui::FitNumber(table.TotalOriginal, kRightWidth));
  tui::WriteAt(kBoxLeft, 6, 9, 1, "\xC0" + line + "\xD9");
  tui::WriteAt(6, 7, 11, 1, family.column_header);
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
    tui::DrawBox(kBoxLeft, l.Top, kBoxRight, l.Bottom, 9, 1, 1);
    tui::ClearRect(kBoxLeft + 1, l.Top + 1, kBoxRight - 1, l.Bottom - 1, 15, 1);
    tui::WriteCentred(l.Bottom, 15, 3, " Enter to View ");
  };
  list.DrawRow = [&rows](const tui::PickList& l, int32_t index, bool highlighted) {
    const std::string& row = rows[index - 1];
    tui::WriteAt(
        kRowColumn, tui::RowOnScreen(l, index), highlighted ? 15 : 14, highlighted ? 3 : 1,
        "  " + tui::LeftJustify(std::string_view(row).substr(0, kRowWidth), kRowWidth, ' '));
  };
  list.DrawScrollMarks = [](const tui::PickList& l) {
    tui::DrawScrollArrows(l, kBoxRight, l.Top + 1, l.Bottom - 1, 14, 1, 9, 1);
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
  return family.reader({&source, path, false}, table);
}

// The member name of a row: its first 12 characters without blanks.
std::string MemberNameOf(const std::string& row) {
  return bbs::RemoveSpaces(std::string_view(row).substr(0, 12));
}

void RunViewer(const FamilyRow& family, const std::string& given) {
  tui::CursorOff();
  const std::string& member_archive_path = given;
  if (bbs::FileSizeOf(given) < 1) return;
  tui::ClearRect(1, 1, tui::kColumns, tui::kRows, 11, 0);
  const std::string path = tui::UpperCaseText(bbs::RemoveSpaces(given));
  DrawProgress(family, path);
  if (!bbs::FileExists(path) || !SuffixRuleOk(family, path)) {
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
      tui::EndProgram(0, outcome.message);
    case ReadResult::kListed:
    case ReadResult::kMessage:
      break;
  }
  DrawScreen(family, table);
  if (outcome.result == ReadResult::kMessage) tui::WriteCentred(13, 12, 4, outcome.message);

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

}  // namespace

void ViewArcArchive(const std::string& path) {
  RunViewer(FamilyRowOf(ArchiveFamily::kArc), path);
}
void ViewZooArchive(const std::string& path) {
  RunViewer(FamilyRowOf(ArchiveFamily::kZoo), path);
}
void ViewZipArchive(const std::string& path) {
  RunViewer(FamilyRowOf(ArchiveFamily::kZip), path);
}
void ViewLzhArchive(const std::string& path) {
  RunViewer(FamilyRowOf(ArchiveFamily::kLzh), path);
}
void ViewArjArchive(const std::string& path) {
  RunViewer(FamilyRowOf(ArchiveFamily::kArj), path);
}

}  // namespace view
