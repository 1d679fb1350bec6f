/*
 * Runs the two screens that search every area at once. Find asks for a name pattern or description
 * words, and the duplicates screen asks whether entries match by name or by bytes on disk. Each
 * then runs a fileops search while a ProgressBox repaints its progress, turns the result into
 * HitRow lines and hands them to ShowHits. ShowHits keeps a pick list over those rows, and on
 * Enter it runs EditFileList at the hit's entry, then comes back to the same hits. A failed read
 * of FBOARDS.DAT ends either screen with a Notice instead of a list.
 */
#include "filelist/find_screen.h"

#include <chrono>
#include <string>
#include <vector>

#include "bbs/helpers.h"
#include "filelist/editor.h"
#include "filelist/load.h"
#include "fileops/search.h"
#include "tui/display.h"
#include "tui/field.h"
#include "tui/picklist.h"
#include "tui/screen.h"
#include "tui/text.h"

namespace filelist {

namespace {

namespace key = tui::key;

// Width in characters of the Find field that ReadText reads.
constexpr int kPatternLength = 50;

// One row of a hit list: the entry it opens and its text.
struct HitRow {
  fileops::EntryRef entry;
  std::string text;
  // Find rows keep this colour; DuplicatesScreen sets 15 on odd-numbered groups.
  int fg = 11;
};

void DrawTitledBox(const std::string& title) {
  tui::ShowTitleScreen();
  tui::DrawFilledBox(5, 9, 75, 15, 9, 1, 1);
  tui::WriteCentred(9, 11, 2, title);
}

// The progress box while the lists are read; the terminal is brought up to date at most
// every 50 ms, so drawing never slows the reading.
class ProgressBox {
 public:
  explicit ProgressBox(const std::string& title) {
    DrawTitledBox(" " + title + " ");
    tui::CurrentDisplay().Present();
  }
  void Show(const fileops::SearchProgress& p) {
    const auto now = std::chrono::steady_clock::now();
    // Calls within 50 ms of the last drawing are dropped, so the final counts may never show.
    // shown_ starts at the clock's epoch, so the first call always draws.
    if (now - shown_ < std::chrono::milliseconds(50)) return;
    shown_ = now;
    tui::ClearRect(6, 11, 74, 13, 15, 1);
    // A nonzero files_total means the comparing phase. For example, files_done 0 of 40 reads
    // "Comparing file 1 of 40".
    if (p.files_total > 0) {
      tui::WriteCentred(11, 15, 1,
                        "Comparing file " + std::to_string(p.files_done + 1) + " of " +
                            std::to_string(p.files_total));
    } else {
      tui::WriteCentred(
          11, 15, 1,
          ("Reading area #" + std::to_string(p.area) + " : " + p.area_name).substr(0, 68));
      tui::WriteCentred(13, 14, 1, "Found: " + std::to_string(p.found));
    }
    tui::CurrentDisplay().Present();
  }

 private:
  std::chrono::steady_clock::time_point shown_{};
};

// The box the screen's question is asked in; Esc is allowed there and leaves.
void QuestionBox(const std::string& title) {
  // The field settings are reset before Esc is allowed. Each caller calls SetListFieldSettings
  // again after its question so that EscAllowed does not stay on.
  tui::SetListFieldSettings();
  tui::FieldSettings.EscAllowed = true;
  DrawTitledBox(title);
}

// A message in a box and a key.
void Notice(const std::string& text) {
  tui::DrawFilledBox(10, 11, 70, 13, 14, 4, 1);
  tui::WriteCentred(12, 15, 4, text.substr(0, 58));
  tui::GetKey();
}

// Area number is right-justified in 4, area name is cut and padded to 18, and file name is padded
// to 12 but not cut. Area 7 therefore starts "   7 ".
std::string AreaColumns(const fileops::EntryRef& e) {
  return tui::RightJustify(std::to_string(e.area), 4, ' ') + " " +
         tui::LeftJustify(e.area_name.substr(0, 18), 18, ' ') + " " +
         tui::LeftJustify(e.name, 12, ' ') + " ";
}

std::string FailureText(const std::vector<fileops::AreaFailure>& failures) {
  // Only the first failure is named; the count covers them all.
  if (failures.empty()) return "";
  const fileops::AreaFailure& f = failures.front();
  return std::to_string(failures.size()) + " list(s) could not be read: area #" +
         std::to_string(f.area) + ", error " + std::to_string(f.error);
}

// Shows the rows until Esc; Enter opens the highlighted entry's list there and comes back.
void ShowHits(const std::string& heading, const std::string& caption,
              const std::vector<HitRow>& rows) {
  tui::PickList list;
  list.AnchorColumn = 1;
  list.TopRow = 2;
  list.PageRowsWanted = 21;
  list.Width = 78;
  list.ExitKeys = {key::Esc, key::RightButton};
  list.AcceptKeys = {key::Enter, key::LeftButton};
  list.DrawFrame = [&](const tui::PickList& l) {
    tui::DrawFilledBox(1, l.Top, tui::kColumns, l.Bottom, 14, 1, 1);
    tui::WriteAt(2, l.Top, 14, 3, tui::LeftJustify(heading, 78, ' '));
    tui::WriteCentred(l.Bottom, 14, 3, (" " + caption + " ").substr(0, 77));
    if (rows.empty()) tui::WriteCentred(12, 15, 1, "Nothing found");
  };
  list.DrawRow = [&](const tui::PickList& l, int32_t index, bool highlighted) {
    // Pick-list indices start at 1, while rows starts at 0.
    const HitRow& row = rows[index - 1];
    tui::WriteAt(2, tui::RowOnScreen(l, index), highlighted ? 14 : row.fg, highlighted ? 4 : 1,
                 tui::LeftJustify(row.text.substr(0, 78), 78, ' '));
  };
  list.DrawScrollMarks = [](const tui::PickList& l) {
    tui::DrawScrollArrows(l, tui::kColumns, 3, 22, 11, 1, 14, 1);
  };
  list.RowName = [&](int32_t index) { return rows[index - 1].entry.name; };
  for (;;) {
    tui::ShowTitleScreen();
    tui::ClearRect(1, 1, tui::kColumns, 1, 14, 4);
    tui::WriteCentred(1, 14, 4, "Enter opens the entry's list   Esc returns");
    const tui::PickResult result = tui::RunPickList(list, static_cast<int32_t>(rows.size()));
    // An index of 0 names no row, so it leaves just as Esc does.
    if (result.key == key::Esc || result.key == key::RightButton || result.index == 0) return;
    const fileops::EntryRef& e = rows[result.index - 1].entry;
    // The editor starts on e.record, or on the first entry named e.name if that record changed.
    // The loop then redraws the hits, because the editor has replaced the screen.
    EditFileList({e.area + 1, e.area_record}, e.record, e.name);
  }
}

}  // namespace

void FindScreen() {
  QuestionBox(" Find in every area ");
  tui::WriteCentred(13, 11, 1, "A name (* and ? as wildcards), or \" and words of the description");
  std::string typed;
  tui::ReadText(8, 11, kPatternLength, "Find: ", 0, typed);
  // Esc is noted right after the field, before the settings are reset.
  const bool left = tui::LastFieldKey == key::Esc;
  tui::SetListFieldSettings();
  const fileops::FindQuery query = fileops::ParseFindText(typed);
  // Esc, or text that yields neither a pattern nor words, leaves without searching.
  if (left || (query.pattern.empty() && query.words.empty())) return;

  ProgressBox box("Finding " + tui::TrimCharacter(typed, 'B', ' '));
  const fileops::FindResult found =
      fileops::FindEntries(query, [&](const fileops::SearchProgress& p) { box.Show(p); });
  if (found.error != 0) {
    return Notice("FBOARDS.DAT cannot be read - error " + std::to_string(found.error));
  }
  std::vector<HitRow> rows;
  rows.reserve(found.matches.size());
  for (const fileops::FoundEntry& m : found.matches) {
    // The text is not cut here; DrawRow cuts each row to 78 columns when it draws it.
    rows.push_back({m, AreaColumns(m) + SizeText(m.size) + " " + tui::LeftJustify(m.date, 8, ' ') +
                           " " + m.description});
  }
  std::string caption =
      std::to_string(rows.size()) + " found in " + std::to_string(found.areas) + " areas";
  if (!found.failures.empty()) caption += "; " + FailureText(found.failures);
  ShowHits("   # Area               File name        Size Date     Description", caption, rows);
}

void DuplicatesScreen() {
  QuestionBox(" Duplicates in every area ");
  tui::WriteCentred(13, 11, 1, "Same name in the lists, or same bytes on disk whatever the name");
  int choice = 1;
  tui::ChoiceMenu(15, 11, "Find entries with the ", "Same_Name Same_Bytes Quit", choice);
  const bool left = tui::LastFieldKey == key::Esc;
  tui::SetListFieldSettings();
  // Choice 3 is Quit.
  if (left || choice == 3) return;

  // Choice 2 compares file bytes; choice 1 compares names.
  const bool by_content = choice == 2;
  ProgressBox box(by_content ? "Files with the same bytes" : "Entries with the same name");
  const auto progress = [&](const fileops::SearchProgress& p) { box.Show(p); };
  const fileops::DupesResult dupes =
      by_content ? fileops::FindContentDuplicates(progress) : fileops::FindNameDuplicates(progress);
  if (dupes.error != 0) {
    return Notice("FBOARDS.DAT cannot be read - error " + std::to_string(dupes.error));
  }
  std::vector<HitRow> rows;
  int64_t entries = 0;
  // g + 1 is the group number shown in the first column, so groups count from 1.
  for (size_t g = 0; g < dupes.groups.size(); ++g) {
    for (const fileops::EntryRef& e : dupes.groups[g].entries) {
      // Groups alternate in colour, so that each one reads as a block.
      rows.push_back({e,
                      tui::RightJustify(std::to_string(g + 1), 5, ' ') + " " + AreaColumns(e) +
                          (e.size >= 0 ? SizeText(e.size) : "") + "  record " +
                          std::to_string(e.record),
                      g % 2 == 0 ? 11 : 15});
      ++entries;
    }
  }
  std::string caption =
      std::to_string(dupes.groups.size()) + " groups, " + std::to_string(entries) + " entries";
  // Entries whose file is missing are reported only for the byte comparison.
  if (by_content && dupes.missing > 0) {
    caption += "; " + std::to_string(dupes.missing) + " entries without their file";
  }
  // Read failures are added to the caption after the counts.
  if (!dupes.failures.empty()) caption += "; " + FailureText(dupes.failures);
  ShowHits("Group    # Area               File name        Size", caption, rows);
}

}  // namespace filelist
