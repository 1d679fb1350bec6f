/*
 * Searches a DOS folder and makes a fixed-width name-and-size row for each entry that may be
 * shown. It sorts those rows and runs them in a pick list in a window on the right, using drawing
 * callbacks defined here. The frame and row callbacks capture the local listing and folder by
 * reference, which holds because RunPickList returns before they go out of scope. Whatever key
 * ends the list, control goes back to the caller.
 */
#include "filelist/disk_listing.h"

#include <algorithm>

#include "bbs/helpers.h"
#include "dos/dos.h"
#include "tui/keys.h"
#include "tui/picklist.h"
#include "tui/screen.h"
#include "tui/text.h"

namespace filelist {

namespace {

namespace key = tui::key;

constexpr int kNameWidth = 12;
constexpr int kSizeWidth = 12;
// The window: columns 51 to 79, rows from 2, at most 20 list rows.
constexpr int kLeft = 51;
constexpr int kRight = 79;
constexpr int kCaptionLeft = 52;
constexpr int kCaptionRight = 78;
constexpr int kPageRows = 20;
constexpr int kRuleLength = 24;

// The captions sit between the corners of the frame.
constexpr size_t kCaptionWidth = kCaptionRight - kCaptionLeft + 1;

// Drawn on row 10 with a black background before any frame exists, so the sysop sees progress
// while the folder is read and sorted.
void StatusText(std::string_view text) {
  tui::WriteCentredIn(kCaptionLeft, kRight, 10, 11, 0, text);
}

void DrawCaption(int row, const std::string& text) {
  // The rule is drawn first and the caption is centred over it, so the text sits in the middle of
  // a line of kRuleLength characters.
  tui::WriteCentredIn(kCaptionLeft, kCaptionRight, row, 9, 1, std::string(kRuleLength, '\xC4'));
  tui::WriteCentredIn(kCaptionLeft, kCaptionRight, row, 15, 1, text.substr(0, kCaptionWidth));
}

void DrawRow(const tui::PickList& list, int32_t index, bool highlighted,
             const std::vector<std::string>& rows, const std::string& folder) {
  // Row indexes from the pick list start at 1, hence rows[index - 1].
  tui::WriteAt(kCaptionLeft, tui::RowOnScreen(list, index), highlighted ? 15 : 14,
               highlighted ? 4 : 1, " " + rows[index - 1] + " ");
  // Both captions are redrawn with every row, so the "n of m" count at the bottom follows the
  // highlight.
  DrawCaption(list.Top, " " + folder.substr(0, 26) + " ");
  DrawCaption(list.Bottom,
              " " + std::to_string(list.CurrentIndex) + " of " + std::to_string(list.Count) + " ");
}

// Names the host has but DOS cannot see are said on a line of their own, so that the
// sysop knows why a file of the folder is missing from the list.
void ShowPassedOver(int row, int passed_over) {
  if (passed_over == 0) return;
  tui::WriteCentredIn(kLeft, kRight, row, 14, 1,
                      " " + std::to_string(passed_over) + " non-8.3 names not listed ");
}

void ShowNothingToDo(const std::string& folder, int passed_over) {
  tui::DrawFilledBox(12, 10, 68, 14, 14, 1, 1);
  tui::WriteCentred(11, 15, 1, "Nothing to do in " + folder);
  if (passed_over > 0) {
    tui::WriteCentred(12, 11, 1, std::to_string(passed_over) + " non-8.3 names passed over");
  }
  tui::WriteCentred(14, 14, 3, " Press any key ");
  tui::GetKey();
}

// Every ending key goes back: the listing only shows.
constexpr tui::EndKey kListingKeys[] = {
    {key::Esc, {"Esc Enter", "back to the file list"}, false},
    {key::Enter, {}, false},
    {key::RightButton, {}, false},
    {key::LeftButton, {}, false},
};

}  // namespace

bool DiskListingShows(uint8_t attributes) {
  return attributes != dos::kSystem && attributes != dos::kVolumeLabel &&
         attributes != dos::kDirectory;
}

std::string DiskListingRow(std::string_view name, int64_t size) {
  static constexpr char kUnits[] = {'K', 'M', 'G', 'T'};
  std::string size_text = bbs::GroupThousands(size);
  // For example, 1,234,567,890,123 is 17 characters; one division gives "1,205,632,705K" (14,
  // still too wide), and a second gives "1,177,375M", which fits. The loop stops after T even if
  // the text is still too wide.
  for (size_t unit = 0; size_text.size() > kSizeWidth && unit < sizeof kUnits; ++unit) {
    size /= 1024;
    size_text = bbs::GroupThousands(size) + kUnits[unit];
  }
  return tui::LeftJustify(name, kNameWidth, ' ') + " " +
         tui::RightJustify(size_text, kSizeWidth, ' ');
}

DiskListing ReadDiskListing(std::string_view folder) {
  DiskListing listing;
  std::vector<dos::SearchRec> found;
  dos::FindFiles(bbs::AddBackslash(folder) + "*.*", dos::kAnyFile, found, &listing.passed_over);
  listing.rows.reserve(found.size());
  for (const dos::SearchRec& entry : found) {
    if (DiskListingShows(entry.attr))
      listing.rows.push_back(DiskListingRow(entry.name, entry.size));
  }
  return listing;
}

void ShowDiskListing(const std::string& folder) {
  StatusText("Loading directory from DOS");
  DiskListing listing = ReadDiskListing(folder);
  // With no rows, no list window is opened at all.
  if (listing.rows.empty()) {
    ShowNothingToDo(folder, listing.passed_over);
    return;
  }
  StatusText("Sorting Directories");
  // The name fills the row's first 12 columns, so sorting the texts sorts by the padded name.
  std::sort(listing.rows.begin(), listing.rows.end());

  const std::vector<std::string>& rows = listing.rows;
  tui::PickList list;
  list.AnchorColumn = kLeft;
  list.AnchoredLeft = true;
  list.TopRow = 2;
  list.PageRowsWanted = kPageRows;
  list.Width = kRight - kLeft + 1;
  tui::UseEndKeys(list, kListingKeys);
  list.HelpTitle = "Disk Listing Keys";
  list.DrawFrame = [&listing](const tui::PickList& l) {
    tui::DrawFilledBox(kLeft, l.Top, kRight, l.Bottom, 9, 1, 1);
    ShowPassedOver(l.Bottom + 1, listing.passed_over);
  };
  list.DrawRow = [&rows, &folder](const tui::PickList& l, int32_t index, bool highlighted) {
    DrawRow(l, index, highlighted, rows, folder);
  };
  list.DrawScrollMarks = [](const tui::PickList& l) {
    // The arrows go one row inside the frame's top and bottom edges, in the right-hand border
    // column.
    tui::DrawScrollArrows(l, kRight, l.Top + 1, l.Bottom - 1, 15, 1, 9, 1);
  };
  tui::RunPickList(list, static_cast<int32_t>(rows.size()));
}

}  // namespace filelist
