// The record detail editor. The entry is read from the .DIR file (not from the list row),
// edited in the shared working record, and written back whenever the editor is left.
#include "filelist/detail.h"

#include <algorithm>
#include <array>
#include <set>
#include <vector>

#include "bbs/files.h"
#include "bbs/helpers.h"
#include "bbs/list_image.h"
#include "bbs/state.h"
#include "filelist/sort.h"
#include "fileops/data_screens.h"
#include "fileops/screen_state.h"
#include "tui/field.h"
#include "tui/key_help.h"
#include "tui/screen.h"
#include "tui/text.h"

namespace filelist {

int DetailField = 1;

namespace {

constexpr int kValueColumn = 20;

struct FieldRow {
  const char* label;
  int row;
  int end_column;  // the value area runs from column 20 to here
};
// Ring fields 1-8 with the two shown-only rows (actual size, day number) in screen order.
constexpr std::array<FieldRow, 10> kRows{{
    {"Filename    : ", 8, 31},
    {"Description : ", 9, 77},
    {"Downloads   : ", 10, 24},
    {"Blocks      : ", 11, 24},
    {"Actual Size : ", 12, 30},
    {"Uploaded by : ", 13, 55},
    {"Upload Date : ", 14, 27},
    {"Upload DateN: ", 15, 24},
    {"File Status : ", 16, 33},
    {"File Points : ", 17, 22},
}};

void ShowValue(int row, const std::string& text) {
  tui::WriteAt(kValueColumn, row, 15, 1, text);
}

int64_t DiskSize() {
  return bbs::FileSizeOf(bbs::EnsureDirectory(fileops::CurrentArea.DownloadPath) +
                         fileops::WorkingRecord.FileName);
}

std::string SizeText(int64_t size, const char* offline) {
  if (size <= 0) return offline;
  return tui::LeftJustify(bbs::GroupThousands(size), 15, ' ');
}

const char* StatusText(uint8_t flags) {
  if (flags & 2) return "Owner Restricted ";
  if (flags & 1) return "Not Validated    ";
  return "Validated        ";
}

// "Reading " + the .DIR path, with the CD note for a marked area when asked.
std::string ReadingLine(const std::string& dir_path, bool cd_note) {
  std::string line = "Reading " + dir_path;
  if (cd_note && fileops::CurrentArea.IsMarked()) line += " and filesizes from CD...";
  return line;
}

// What the editor's start and every field share; the two differ in the cursor and the
// menu colours, and each field adds its own number and pop-up rules.
void SetEditSettings(bool cursor_at_start, tui::Colours selected_word, tui::Colours words) {
  auto& s = tui::FieldSettings;
  s.FillChar = ' ';
  s.EscAllowed = false;
  s.InsertAtStart = true;
  s.CursorAtStart = cursor_at_start;
  s.EmptyNumberAllowed = true;
  s.FieldColours = {14, 1};
  s.SelectedWordColours = selected_word;
  s.WordColours = words;
  s.PromptColours = {11, 1};
}

// error is the DOS error of the open, 0 for an entry that is not in the list. A list that
// is there but cannot be written (a read-only file or medium) is not "not found".
void NotFound(const std::string& dir_path, int error, int row, int fg, int bg) {
  const bool cannot_write = error != 0 && !bbs::MeansNoFile(error);
  tui::WriteCentred(row, fg, bg,
                    cannot_write ? dir_path + " cannot be written - error " + std::to_string(error)
                                 : dir_path + " not found, exiting");
  // The list editor redraws at once; the sysop must see why nothing was edited or saved.
  tui::WriteCentred(row + 2, 14, bg, " Press any key ");
  tui::GetKey();
}

bool LeftWithEsc() {
  return tui::LastFieldKey == tui::key::Esc;
}

void EditName() {
  std::string text = fileops::WorkingRecord.FileName;
  tui::ReadUpperText(kValueColumn, 8, 12, "", 0, text);
  // Esc keeps the stored name byte for byte (the reader upper-cases what it is given).
  if (!LeftWithEsc()) fileops::WorkingRecord.FileName = bbs::PadFileName(text).substr(0, 12);
  ShowValue(8, tui::LeftJustify(fileops::WorkingRecord.FileName, 12, ' '));
}

void EditDescription() {
  tui::RectBuffer below;
  tui::SaveRect(1, 20, tui::kColumns, 22, below);
  std::string text = fileops::WorkingRecord.Description;
  tui::ReadText(2, 20, 78, "", 0, text);
  if (!LeftWithEsc()) {
    // Leading spaces go; a description left empty is stored as "." (none yet).
    const size_t first = text.find_first_not_of(' ');
    fileops::WorkingRecord.Description = first == std::string::npos ? "." : text.substr(first);
  }
  tui::RestoreRect(1, 20, tui::kColumns, 22, below);
  text = fileops::WorkingRecord.Description;
  ShowValue(9, tui::LeftJustify(text.substr(0, 58), 58, ' '));
}

void RefreshBlocks() {
  const int64_t size = DiskSize();
  fileops::WorkingRecord.Blocks = size > 0 ? bbs::Held16(size / bbs::kBlockSize + 1) : 0;
  ShowValue(12, SizeText(size, "Offline    "));
  const uint16_t blocks = fileops::WorkingRecord.Blocks;
  ShowValue(11, tui::LeftJustify(blocks ? std::to_string(blocks) : "Offline", 11, ' '));
}

// Repeated until the text is a valid date; Esc keeps an old text only when it is valid.
void EditDate() {
  auto& s = tui::FieldSettings;
  s.InsertAtStart = false;
  s.CursorAtStart = true;
  std::string text = fileops::WorkingRecord.UploadDate;
  for (;;) {
    tui::ReadText(kValueColumn, 14, 8, "", 0, text);
    if (tui::IsValidDate(text)) break;
    text.clear();
  }
  // The BBS and the day number read the date by position: "070494" becomes "07/04/94".
  text = tui::DateByPosition(text);
  fileops::WorkingRecord.UploadDate = text;
  ShowValue(14, text);
  fileops::WorkingRecord.UploadDay = bbs::DayNumberOfDate(text);
  ShowValue(15, std::to_string(fileops::WorkingRecord.UploadDay) + "     ");
  s.InsertAtStart = true;
  s.CursorAtStart = false;
}

void EditStatus() {
  uint8_t& flags = fileops::WorkingRecord.StatusFlags;
  int choice = (flags & 2) ? 3 : (flags & 1) ? 2 : 1;
  tui::ChoiceMenu(kValueColumn, 16, "", "Validated Not_Validated Owner_Restricted", choice);
  flags = choice == 3 ? 2 : choice == 2 ? 1 : 0;
  ShowValue(16, tui::LeftJustify(StatusText(flags), 41, ' '));
}

// The record as it stands on disk now, with only the fields the sysop changed (edited
// differs from original) taken over: what the BBS changed meanwhile, a download counted
// while the description was typed, is kept.
bbs::FileEntry MergeEdits(const bbs::FileEntry& original, const bbs::FileEntry& edited,
                          bbs::FileEntry fresh) {
  const auto take = [&](auto bbs::FileEntry::*field) {
    if (edited.*field != original.*field) fresh.*field = edited.*field;
  };
  take(&bbs::FileEntry::FileName);
  take(&bbs::FileEntry::Description);
  take(&bbs::FileEntry::Downloads);
  take(&bbs::FileEntry::Blocks);
  take(&bbs::FileEntry::UploadedBy);
  take(&bbs::FileEntry::UploadDate);
  take(&bbs::FileEntry::UploadDay);
  take(&bbs::FileEntry::StatusFlags);
  take(&bbs::FileEntry::FilePoints);
  return fresh;
}

// The keys that end a field, and where each takes the editor.
enum class Ring { kNext, kPrevious, kLeave, kHelp };
struct RingKey {
  tui::KeyCode key;
  tui::KeyHelp help;
  Ring step;
};
constexpr RingKey kRingKeys[] = {
    {tui::key::Enter, {"Enter \x19", "keep the field and go to the next"}, Ring::kNext},
    {tui::key::LeftButton, {}, Ring::kNext},
    {tui::key::Down, {}, Ring::kNext},
    {tui::key::MouseDown, {}, Ring::kNext},
    {tui::key::Up, {"\x18", "keep the field and go to the one above"}, Ring::kPrevious},
    {tui::key::MouseUp, {}, Ring::kPrevious},
    {tui::key::Esc, {"Esc", "drop this field's typing, save the entry and leave"}, Ring::kLeave},
    {tui::key::RightButton, {}, Ring::kLeave},
    {'?',
     {"? Alt-H", "this list of keys (in Description and Uploaded by, ? is typed)"},
     Ring::kHelp},
    {tui::key::AltH, {}, Ring::kHelp},
};

// The fields whose text may hold a `?`: there only Alt-H shows the help.
constexpr int kDescriptionField = 2, kUploaderField = 5;

std::set<tui::KeyCode> FieldEndKeys(int field) {
  std::set<tui::KeyCode> keys = tui::KeysOf(kRingKeys);
  if (field == kDescriptionField || field == kUploaderField) keys.erase('?');
  return keys;
}

const RingKey* FindRingKey(tui::KeyCode key) {
  return tui::FindKeyRow(kRingKeys, key);
}

bool LeavesEditor(tui::KeyCode key) {
  const RingKey* ring = FindRingKey(key);
  return ring != nullptr && ring->step == Ring::kLeave;
}

void ShowDetailHelp() {
  std::vector<tui::KeyHelp> help = tui::HelpOf(kRingKeys);
  const std::vector<tui::KeyHelp> editing = tui::FieldEditingHelp();
  // The field's own keys before the help key's row, which closes the box's list.
  help.insert(help.end() - 1, editing.begin(), editing.end());
  tui::ShowKeyHelp("Entry Editor Keys", help);
}

}  // namespace

void ShowFileRecord() {
  const bbs::FileEntry& e = fileops::WorkingRecord;
  tui::DrawFilledBox(2, 6, 79, 19, 9, 1, 1);
  tui::WriteCentredIn(4, 76, 6, 15, 4, " Press ESC to exit ");
  const int64_t size = DiskSize();
  const std::array<std::string, 10> values{
      e.FileName,
      e.Description.substr(0, 58),
      std::to_string(e.Downloads),
      e.Blocks ? std::to_string(e.Blocks) : "Offline    ",
      SizeText(size, "Offline            "),
      e.UploadedBy,
      e.UploadDate,
      std::to_string(e.UploadDay),
      StatusText(e.StatusFlags),
      std::to_string(e.FilePoints),
  };
  for (size_t i = 0; i < kRows.size(); ++i) {
    const FieldRow& r = kRows[i];
    tui::WriteAt(6, r.row, 14, 1, r.label);
    tui::ClearRect(kValueColumn, r.row, r.end_column, r.row, 15, 1);
    ShowValue(r.row, values[i]);
  }
}

void EditCurrentField() {
  SetEditSettings(true, {15, 1}, {11, 1});
  tui::FieldSettings.EndKeys = FieldEndKeys(DetailField);
  tui::FieldSettings.ZeroShowsEmpty = false;
  tui::FieldSettings.MessageRow = 25;
  bbs::FileEntry& e = fileops::WorkingRecord;
  switch (DetailField) {
    case 1:
      EditName();
      break;
    case 2:
      EditDescription();
      break;
    case 3:
      tui::ReadWord(kValueColumn, 10, 5, "", 0, 0, 65535, e.Downloads);
      ShowValue(10, tui::LeftJustify(std::to_string(e.Downloads), 5, ' '));
      break;
    case 4:
      // Nothing is typed: the ring passes on in the direction of the last key.
      RefreshBlocks();
      break;
    case 5:
      tui::ReadText(kValueColumn, 13, 36, "", 0, e.UploadedBy);
      ShowValue(13, tui::LeftJustify(e.UploadedBy, 36, ' '));
      break;
    case 6:
      EditDate();
      break;
    case 7:
      EditStatus();
      break;
    default:
      tui::ReadByte(kValueColumn, 17, 3, "", 0, 0, 255, e.FilePoints);
      ShowValue(17, tui::LeftJustify(std::to_string(e.FilePoints), 3, ' '));
      break;
  }
  const RingKey* ring = FindRingKey(tui::LastFieldKey);
  if (ring == nullptr) return;
  switch (ring->step) {
    case Ring::kNext:
      DetailField = DetailField == 8 ? 1 : DetailField + 1;
      break;
    case Ring::kPrevious:
      DetailField = DetailField == 1 ? 8 : DetailField - 1;
      break;
    case Ring::kHelp:
      ShowDetailHelp();
      break;
    case Ring::kLeave:
      break;
  }
}

SaveResult SaveEntryCore(const std::string& dir_path, int32_t index, const bbs::FileEntry& original,
                         const bbs::FileEntry& edited, const bbs::FileEntry& header,
                         const std::function<void(const bbs::FileEntry&)>& saved_entry) {
  SaveResult result;
  bbs::DirFile dir;
  if (result.error = bbs::OpenDirFile(dir_path, dir); result.error != 0) return result;
  bool same = true;
  result.error = bbs::UpdateRecord(dir, index, [&](bbs::FileEntry& entry) {
    // A record that holds another entry by now (the list was compacted meanwhile) is left
    // as it is: the edits belong to the entry that was read.
    same = entry.FileName == original.FileName;
    if (!same) return;
    entry = MergeEdits(original, edited, entry);
    result.saved = entry;
  });
  if (result.error == dos::kReadFault || !same) {
    bbs::CloseDirFile(dir);
    result.error = 0;
    result.not_found = true;
    return result;
  }
  if (result.error == 0) {
    saved_entry(result.saved);
    result.error = bbs::WriteHeader(dir, header);
  }
  result.write_failed = result.error != 0;
  bbs::CloseDirFile(dir);
  return result;
}

void EditFileRecord(const std::string& dir_path, int32_t index) {
  SetEditSettings(false, {14, 1}, {15, 1});

  tui::ShowTitleScreen();
  tui::DrawFilledBox(5, 12, 75, 14, 9, 1, 1);
  tui::WriteCentred(13, 11, 1, ReadingLine(dir_path, true));

  bbs::DirFile dir;
  if (int error = bbs::OpenDirFile(dir_path, dir); error != 0) {
    NotFound(dir_path, error, 13, 11, 0);
    return;
  }
  if (index < 1 || index > bbs::RecordCount(dir) - 1) {
    // No such entry: reading past the end would be a fatal read fault.
    bbs::CloseDirFile(dir);
    NotFound(dir_path, 0, 13, 11, 0);
    return;
  }
  fileops::WriteWorkingHeader(dir);
  const bbs::FileEntry original = fileops::ReadRecord(dir, index);
  fileops::WorkingRecord = original;
  bbs::CloseDirFile(dir);

  ShowFileRecord();
  auto& s = tui::FieldSettings;
  s.FillChar = ' ';
  // The editor's end keys hold only while it runs: left in force, Esc and Down would end
  // every later menu with its highlighted word (a "Yes" the sysop never chose).
  const std::set<tui::KeyCode> previous_end_keys = s.EndKeys;
  s.EscAllowed = true;
  do {
    EditCurrentField();
  } while (!LeavesEditor(tui::LastFieldKey));
  s.EndKeys = previous_end_keys;

  tui::CursorOff();
  tui::DrawFilledBox(5, 10, 75, 16, 9, 1, 1);
  tui::WriteCentred(12, 11, 1, "Saving *.DIR file entry.........");
  tui::WriteCentred(13, 11, 1, ReadingLine(dir_path, false));
  const SaveResult saved =
      SaveEntryCore(dir_path, index, original, fileops::WorkingRecord, fileops::WorkingRecord,
                    [](const bbs::FileEntry& entry) { fileops::WorkingRecord = entry; });
  if (saved.error != 0 && !saved.write_failed) {
    NotFound(dir_path, saved.error, 14, 11, 1);
    return;
  }
  if (saved.not_found) {
    // The list was shortened while the entry was being edited (or its record holds
    // another entry by now): nothing is written over it.
    NotFound(dir_path, 0, 14, 11, 1);
    return;
  }
  // The screen decides: a list that could not be written ends the run, as it always has.
  if (saved.write_failed) dos::FatalDiskError(saved.error, dir_path);
  tui::WriteCentred(14, 11, 1, "*.DIR file entry saved");
}

}  // namespace filelist
