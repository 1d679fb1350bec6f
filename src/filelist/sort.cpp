// The sort command's screens and the sort of one .DIR file on disk.
#include "filelist/sort.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>

#include "bbs/area_walk.h"
#include "bbs/dirfile.h"
#include "bbs/helpers.h"
#include "bbs/list_image.h"
#include "bbs/state.h"
#include "dos/dos.h"
#include "fileops/screen_state.h"
#include "tui/field.h"
#include "tui/screen.h"

namespace filelist {
namespace {

constexpr size_t kRecord = bbs::kFileEntrySize;

struct KeyText {
  const char* sorting_by;
  bool descending_first;
};
// By menu word: Name Description Size Date Downloads Owner Ext Points.
constexpr std::array<KeyText, 8> kKeys{{
    {"Sorting by File name", false},
    {"Sorting by Description", false},
    {"Sorting by File size", true},
    {"Sorting by File date", true},
    {"Sorting by Downloads", true},
    {"Sorting by Uploader", true},
    {"Sorting by Extension", false},
    {"Sorting by File Points", true},
}};

// The two menus and the banner; false when the user chose Quit.
bool AskKeyAndDirection(SortKey& key, bool& descending) {
  tui::ShowTitleScreen();
  tui::ClearRect(1, 25, 80, 25, 14, 1);
  tui::WriteCentred(25, 15, 1, "MORVEL Sort Utility Section");
  tui::UseBlueQuestionSettings(9, 15);

  tui::DrawFilledBox(5, 12, 75, 15, 9, 1, 1);
  tui::WriteCentred(12, 15, 3, " Sort Field ");
  int choice = 1;
  tui::ChoiceMenu(12, 13, "", "Name Description Size Date Downloads Owner Ext Points Quit", choice);
  if (choice == 9) return false;
  key = static_cast<SortKey>(choice);
  const KeyText& text = kKeys[choice - 1];

  tui::WriteCentred(12, 15, 3, " Sort Order ");
  int direction = text.descending_first ? 2 : 1;
  tui::ChoiceMenu(28, 14, "", "Ascending Descending Quit", direction);
  if (direction == 3) return false;
  descending = direction == 2;

  tui::DrawFilledBox(5, 8, 75, 17, 9, 1, 1);
  tui::WriteCentred(
      10, 11, 1,
      descending ? "Sort will be in Descending order" : "Sort will be in Ascending order");
  tui::WriteCentred(9, 11, 1, text.sorting_by);
  return true;
}

void ClosingBox(int top, int bottom, int row, const std::string& message) {
  tui::ClearRect(1, 2, 80, 24, 14, 1);
  tui::DrawBackgroundPattern();
  tui::DrawFilledBox(5, top, 75, bottom, 9, 1, 1);
  tui::WriteCentred(row, 11, 1, message);
  tui::WriteCentred(bottom, 14, 1, " Press any key to continue ");
  tui::GetKey();
}

void LineOnRow(int row, const std::string& text) {
  tui::ClearRect(6, row, 74, row, 11, 1);
  tui::WriteCentred(row, 11, 1, text);
}

// A list left unsorted is held on screen until a key: the next line (or the closing box)
// would otherwise cover it before it could be read.
bool NotSorted(const std::string& what, int error) {
  LineOnRow(15, what + " - " + std::to_string(error) + "  Press any key");
  tui::GetKey();
  return false;
}

// The spinner at column 40, row 14, in the state the method leaves it after `steps`
// advances. The sort runs in memory, so it is drawn once per phase, not per exchange.
void DrawSpinner(int64_t steps, bool by_exchange) {
  struct State {
    char ch;
    int fg;
  };
  static constexpr std::array<State, 7> kStates{
      {{'.', 15}, {'/', 7}, {'|', 9}, {'\\', 12}, {'*', 11}, {'x', 3}, {'X', 14}}};
  const State& state = kStates[steps % 7];
  const int fg = (state.ch == '\\' && !by_exchange) ? 1 : state.fg;
  tui::WriteAt(40, 14, fg, 1, std::string(1, state.ch));
}

std::string ShownDirPath(const bbs::AreaRecord& area) {
  if (area.IsMarked()) return bbs::DirFilePath(area);
  return area.DownloadPath + area.DirFileName + ".DIR";
}

// Sorts records 1..n of the open file once; a header count that disagrees with the
// records present is corrected, and the file's length is never changed. A dry run only
// counts. Returns bbs::kListChanged when the BBS changed a record between the read and the
// write (nothing was written then).
int SortOnce(bbs::DirFile& dir, const SortRequest& request, SortOutcome& outcome) {
  const int32_t records = bbs::RecordCount(dir);
  const auto n = static_cast<int32_t>(bbs::EntriesOf(records));
  std::vector<uint8_t> old_bytes;
  if (int error = bbs::ReadRecordBytes(dir, 0, records, old_bytes, nullptr)) {
    outcome.error = error;
    return 0;
  }
  // Through the journal: a crash, a kill or a hang-up in the middle leaves the list as it
  // was, to be put back whole by whoever opens it next. When the records will move, the
  // journal is written while the method works out how.
  bbs::PendingJournal journal;
  SortHooks hooks;
  hooks.count_exchanges = request.count_exchanges;
  int write_error = 0;
  hooks.before_moves = [&] {
    if (!request.dry_run) bbs::BeginJournaledWrite(dir, old_bytes, journal);
  };
  hooks.with_order = [&](const std::vector<int32_t>& order) {
    // The new list, record by record, as places in the old one.
    std::array<uint8_t, kRecord> header{};
    std::vector<const uint8_t*> new_records(static_cast<size_t>(records));
    if (records > 0) {
      std::memcpy(header.data(), old_bytes.data(), kRecord);
      bbs::StoreEntryCount(header.data(), n);
      outcome.header_fixed = std::memcmp(old_bytes.data(), header.data(), kRecord) != 0;
      new_records[0] = header.data();
    }
    for (int32_t k = 1; k <= n; ++k) new_records[k] = &old_bytes[(order[k - 1] + 1) * kRecord];
    const std::vector<uint32_t> changed = bbs::ChangedRecords(old_bytes, new_records);
    outcome.moved = static_cast<int32_t>(changed.size()) - (outcome.header_fixed ? 1 : 0);
    if (request.dry_run) return;
    // Records already in order journal only what changes (a header to correct, if any).
    write_error = journal.started
                      ? bbs::FinishJournaledWrite(dir, journal, old_bytes, new_records, changed)
                      : bbs::WriteRecordsJournaled(dir, old_bytes, new_records, changed);
  };
  const SortRun run =
      SortRecords(old_bytes.data() + kRecord, n, request.key, request.descending, hooks);
  outcome.entries = n;
  outcome.method = run.method;
  outcome.exchanges = run.exchanges;
  outcome.insertions = run.insertions;
  return write_error;
}

// The sort, redone on what the list holds now when the BBS changed a record meanwhile; the
// last try holds the list's lock from the read on, so a BBS that locks cannot change it
// again. A list that still changed (a BBS that does not lock, writing all the time) is
// reported as in use.
void SortOpenFile(bbs::DirFile& dir, const SortRequest& request, SortOutcome& outcome) {
  constexpr int kTries = 3;
  for (int attempt = 1;; ++attempt) {
    std::optional<bbs::ListLock> hold;
    if (attempt == kTries && !request.dry_run) {
      hold.emplace(dir);
      if (hold->error()) {
        outcome.error = hold->error();
        return;
      }
    }
    const bool missing = outcome.missing;
    outcome = SortOutcome{};
    outcome.missing = missing;
    const int error = SortOnce(dir, request, outcome);
    if (error == 0 || outcome.error != 0) return;
    if (error != bbs::kListChanged) {
      // The list is as it was; the caller decides what the sysop is told.
      outcome.error = error;
      outcome.write_failed = true;
      return;
    }
    if (attempt == kTries) {
      outcome.error = dos::kLockViolation;
      return;
    }
  }
}

// The spinner as the record-by-record method would leave it.
void DrawFinalSpinner(const SortOutcome& outcome) {
  int64_t steps = 0;
  if (outcome.method == SortMethod::kReverse) steps = outcome.exchanges;
  if (outcome.method == SortMethod::kFrontInsertion) steps = outcome.insertions;
  if (outcome.method == SortMethod::kQuicksort) steps = 1 + outcome.exchanges;
  if (outcome.method == SortMethod::kNothing) steps = std::max(outcome.entries - 1, 0);
  DrawSpinner(steps, outcome.method != SortMethod::kFrontInsertion && outcome.exchanges > 0);
}

}  // namespace

SortOutcome SortAreaList(const bbs::AreaRecord& area, const SortRequest& request) {
  SortOutcome outcome;
  const std::string path = bbs::DirFilePath(area);
  bbs::DirFile dir;
  if (int open_error = bbs::OpenDirFile(path, dir); open_error != 0) {
    // There but not writable: creating it anew would empty it.
    if (!bbs::MeansNoFile(open_error)) {
      outcome.error = open_error;
      return outcome;
    }
    outcome.missing = true;
    if (!request.create_missing || request.dry_run) return outcome;
    if (int error = bbs::CreateDirFile(path, dir); error != 0) {
      outcome.error = error;
      outcome.create_failed = true;
      return outcome;
    }
    if (int error = bbs::WriteRecord(dir, 0, bbs::BlankFileEntry())) {
      outcome.error = error;
      bbs::CloseDirFile(dir);
      return outcome;
    }
  }
  SortOpenFile(dir, request, outcome);
  bbs::CloseDirFile(dir);
  return outcome;
}

namespace {

// SortDirFile for the area record already read.
bool SortAreaDirFile(const bbs::AreaRecord& area, SortKey key, bool descending,
                     SortTotals& totals) {
  fileops::CurrentArea = area;
  const std::string name = bbs::StripColourCodes(area.AreaName);
  LineOnRow(12, "Loading " + ShownDirPath(area));

  SortRequest request;
  request.key = key;
  request.descending = descending;
  const SortOutcome outcome = SortAreaList(area, request);
  // A list left as it was by a failed write is a disk error the sysop must not miss.
  if (outcome.write_failed) dos::FatalDiskError(outcome.error, bbs::DirFilePath(area));
  if (outcome.error != 0) {
    return NotSorted(
        (outcome.create_failed ? "Cannot create " : "Cannot open ") + bbs::DirFilePath(area),
        outcome.error);
  }
  LineOnRow(13, "Updating " + name + " .DIR file.");
  DrawFinalSpinner(outcome);

  LineOnRow(15, name + " - " + std::to_string(outcome.entries) + " files, now sorted.");
  totals.bases += 1;
  totals.files += outcome.entries;
  return true;
}

}  // namespace

bool SortDirFile(int32_t record, SortKey key, bool descending, SortTotals& totals) {
  bbs::AreaRecord area;
  if (int error = 0; !bbs::ReadAreaRecord(record, area, &error)) {
    return NotSorted("Cannot read FBOARDS.DAT", error);
  }
  return SortAreaDirFile(area, key, descending, totals);
}

void SortOneArea(const bbs::AreaRef& area) {
  SortKey key;
  bool descending = false;
  if (!AskKeyAndDirection(key, descending)) return;
  SortTotals totals;
  if (!SortDirFile(area.record, key, descending, totals)) return;
  ClosingBox(12, 14, 13,
             "Sorted \"" + bbs::StripColourCodes(fileops::CurrentArea.AreaName) + "\" - " +
                 std::to_string(totals.files) + " files.");
}

void SortAllAreas() {
  SortKey key;
  bool descending = false;
  if (!AskKeyAndDirection(key, descending)) return;
  SortTotals totals;
  bbs::WalkAreas([&](const bbs::AreaVisit& visit) {
    SortAreaDirFile(visit.area, key, descending, totals);
    tui::ClearRect(6, 16, 74, 16, 14, 1);
    tui::WriteCentred(16, 11, 1,
                      "Sorted " + std::to_string(totals.files) + " files in " +
                          std::to_string(totals.bases) + " bases thusfar...");
  });
  ClosingBox(11, 15, 13,
             "Completed Sorting " + std::to_string(totals.files) + " files in " +
                 std::to_string(totals.bases) + " bases.");
}

}  // namespace filelist
