#include "fileops/marked.h"

#include <string>

#include "bbs/helpers.h"
#include "fileops/entry_ops.h"
#include "fileops/picker.h"
#include "fileops/remove.h"
#include "fileops/screen_state.h"
#include "tui/field.h"
#include "tui/screen.h"

namespace fileops {

namespace {

constexpr int kQuestionRow = 13;
constexpr int kCountRow = 15;
constexpr int kRecordsRow = 17;
// The summary: the counts, the files, an error that stopped the work, then a line for each
// entry that was not done (as many as fit above " Press any key ").
constexpr int kFirstNoteRow = 16;
constexpr int kLastNoteRow = 20;

std::string MarkedEntries(size_t n) {
  return std::to_string(n) + (n == 1 ? " marked entry" : " marked entries");
}

// Yes / No under the box's title, No in focus: only a deliberate Yes acts.
bool AskYes(const char* title, const std::string& question) {
  DrawOperationBox(title);
  UseOperationFieldSettings();
  const std::string words = "Yes No";
  const int x = (tui::kColumns - static_cast<int>(question.size() + words.size() + 2)) / 2 + 1;
  int choice = 2;
  tui::ChoiceMenu(x, kQuestionRow, question, words, choice);
  return choice == 1;
}

void ShowLine(int row, int fg, const std::string& text) {
  tui::ClearRect(6, row, 74, row, fg, 1);
  tui::WriteCentred(row, fg, 1, text.substr(0, 68));
}

// "<verb> 2 of 3: NAME" as each entry is reached.
void CountEntries(OpsCallbacks& callbacks, const char* verb, size_t total) {
  callbacks.entry = [verb, total, n = size_t{0}](const bbs::FileEntry& entry) mutable {
    ShowLine(kCountRow, 15,
             std::string(verb) + " " + std::to_string(++n) + " of " + std::to_string(total) + ": " +
                 bbs::RemoveSpaces(entry.FileName));
  };
  callbacks.record_read = [](int32_t read) { ShowRecordsRead(kRecordsRow, read); };
  callbacks.exists = AskOverwrite;
}

// One question for every file still in the folder once the list has changed, asked at the
// first of them with their count; its answer serves the rest.
struct OneFileQuestion {
  int files = 0;
  bool asked = false;
  FileChoice answer;
};
void AskOnceForFiles(OpsCallbacks& callbacks, const bbs::AreaRecord& area, OneFileQuestion& q,
                     FileChoice (*ask)(const std::string& prompt)) {
  callbacks.list_changed = [&area, &q](const bbs::FileEntry& entry) {
    q.files += FileInAreaFolder(area, bbs::RemoveSpaces(entry.FileName)) ? 1 : 0;
  };
  callbacks.file_choice = [&q, ask](const std::string&) {
    if (!q.asked) {
      q.asked = true;
      q.answer = ask(std::to_string(q.files) + (q.files == 1 ? " file exists" : " files exist") +
                     ", Do what? ");
    }
    return q.answer;
  };
}

std::string StopText(const OpsResult& result) {
  const bool reading =
      result.stopped == OpsStop::kReadingList || result.stopped == OpsStop::kTargetList;
  return std::string(reading ? "Error reading " : "Error writing ") + result.error_file + " - " +
         std::to_string(result.error);
}

// Why an entry was not done, or what went wrong with its file; empty when all went well.
// `sizes`: the entries were put online, and one without a file stays offline.
std::string NoteFor(const EntryResult& r, bool sizes) {
  switch (r.outcome) {
    case EntryOutcome::kNotFound:
      return "no longer in the list";
    case EntryOutcome::kSkipped:
    case EntryOutcome::kFailed:
      if (r.copy >= 0) return CopyResultText(r.copy, CopyTexts::kOther);
      return "error " + std::to_string(r.error);
    case EntryOutcome::kDone:
      if (r.copy > 0) return "entry done, file stays: " + CopyResultText(r.copy, CopyTexts::kOther);
      if (sizes && r.size <= 0) return "no file in the folder, so still offline";
      break;
  }
  return "";
}

void ShowSummary(const char* title, const char* done_word, const OpsResult& result,
                 bool sizes = false) {
  DrawOperationBox(title);
  const int32_t failed = result.failed + result.not_found;
  tui::WriteCentred(kQuestionRow, 11, 1,
                    std::to_string(result.done) + " " + done_word + ", " +
                        std::to_string(result.skipped) + " skipped, " + std::to_string(failed) +
                        " failed.");
  if (result.files_deleted > 0 || result.files_copied > 0) {
    tui::WriteCentred(14, 11, 1,
                      "Files deleted: " + std::to_string(result.files_deleted) +
                          "   Files moved: " + std::to_string(result.files_copied));
  }
  if (result.stopped != OpsStop::kNone) ShowLine(15, 14, StopText(result));
  int row = kFirstNoteRow;
  int untold = 0;
  for (const EntryResult& r : result.entries) {
    const std::string note = NoteFor(r, sizes);
    if (note.empty()) continue;
    if (row > kLastNoteRow) {
      ++untold;
      continue;
    }
    const std::string name = r.name.empty() ? "Entry " + std::to_string(r.record) : r.name;
    ShowLine(row++, 14, name + ": " + note);
  }
  if (untold > 0) ShowLine(kLastNoteRow + 1, 14, "... and " + std::to_string(untold) + " more");
  PressAnyKey();
}

OpsRequest Marked(const std::vector<int32_t>& records) {
  OpsRequest request;
  request.records = records;
  return request;
}

// Remove and offline: a Yes / No question, the core, then one question about the files.
struct AskedOperation {
  const char* title;
  const char* question;  // before "N marked entries"
  const char* question_end;
  const char* counting;  // the count line's verb
  const char* done;      // the summary's word for done
  FileChoice (*ask_file)(const std::string& prompt);
  OpsResult (*core)(const bbs::AreaRecord&, const OpsRequest&, const OpsCallbacks&);
};
// clang-format off
constexpr AskedOperation kRemove{" Remove marked entries ", "Remove the ", "? ", "Removing",
                                 "removed", AskRemovedFile, RemoveEntriesCore};
constexpr AskedOperation kOffline{" Make Offline ", "Take the ", " offline? ", "Offline",
                                  "taken offline", AskOfflineFile, OfflineEntriesCore};
// clang-format on

bool AskThenRun(const AskedOperation& op, const std::vector<int32_t>& records) {
  const std::string question = op.question + MarkedEntries(records.size()) + op.question_end;
  if (!AskYes(op.title, question)) return false;
  const bbs::AreaRecord& area = fileops::CurrentArea;
  OpsCallbacks callbacks;
  CountEntries(callbacks, op.counting, records.size());
  OneFileQuestion files;
  AskOnceForFiles(callbacks, area, files, op.ask_file);
  ShowSummary(op.title, op.done, op.core(area, Marked(records), callbacks));
  return true;
}

}  // namespace

bool RemoveMarked(const std::vector<int32_t>& records) {
  return AskThenRun(kRemove, records);
}

bool OfflineMarked(const std::vector<int32_t>& records) {
  return AskThenRun(kOffline, records);
}

void OnlineMarked(const std::vector<int32_t>& records) {
  const char* title = " Return Online ";
  DrawOperationBox(title);
  OpsCallbacks callbacks;
  CountEntries(callbacks, "Online", records.size());
  ShowSummary(title, "back online",
              OnlineEntriesCore(fileops::CurrentArea, Marked(records), callbacks), true);
}

bool MoveMarked(const std::vector<int32_t>& records, const bbs::AreaRef& source) {
  bbs::AreaRef target;
  if (!PickArea(target)) return false;
  const char* title = " Move marked entries ";
  DrawOperationBox(title);
  bbs::AreaRecord from, to;
  int error = 0;
  if (!bbs::ReadAreaRecord(source.record, from, &error) ||
      !bbs::ReadAreaRecord(target.record, to, &error)) {
    ShowLine(kQuestionRow, 11, "Error reading FBOARDS.DAT! IOResult " + std::to_string(error));
    PressAnyKey();
    return true;
  }
  ShowLine(kQuestionRow, 11,
           "Moving the " + MarkedEntries(records.size()) + " to Area #" +
               std::to_string(target.row - 1) + " : " + bbs::StripColourCodes(to.AreaName));
  OpsCallbacks callbacks;
  CountEntries(callbacks, "Moving", records.size());
  ShowSummary(title, "moved", TransferEntriesCore(from, to, false, Marked(records), callbacks));
  return true;
}

}  // namespace fileops
