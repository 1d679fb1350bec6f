// The view dispatch: archives to their viewers, BBS screens to the ANSI viewer, program
// files refused, and the rest to external viewers by their DOS names.
#include <algorithm>
#include <array>

#include "bbs/files.h"
#include "bbs/helpers.h"
#include "dos/dos.h"
#include "tui/keys.h"
#include "tui/screen.h"
#include "tui/text.h"
#include "view/readers.h"
#include "view/screen_parts.h"
#include "view/view.h"

namespace view {
namespace {

enum class Action { kRefuse, kAnsi, kExternal };
// Where the "not found in path" text goes on row 3.
enum class Placement { kCentred, kColumn3 };

constexpr Colours kMessageBox{15, 4};
constexpr Colours kMessageText{14, 4};
constexpr int kNoticeBottom = 4, kFailureBottom = 24;

// What a file is shown with. An empty extension list is the last row: anything else.
struct ViewerRow {
  std::array<std::string_view, 9> extensions;
  Action action;
  std::string_view program;     // the DOS program looked up on the path
  std::string_view tail_after;  // the command tail is " " + file + this
  std::string_view not_found;   // shown when neither the program nor a stand-in is there
  Placement not_found_at;
};

constexpr ViewerRow kViewers[] = {
    {{".EXE", ".COM"}, Action::kRefuse, "", "", "", Placement::kCentred},
    {{".GIF", ".PCX", ".PIC", ".BIF", ".BMP", ".LBM", ".MAC", ".CUT", ".TGA"},
     Action::kExternal,
     "VPIC.EXE",
     " /a /z",
     "VPIC.EXE not found in path. Cannot view file.",
     Placement::kCentred},
    {{".FLI"},
     Action::kExternal,
     "Aaplay.Exe",
     "",
     "AAPLAY.EXE not found in path.  Cannot view file.",
     Placement::kColumn3},
    {{".AMS", ".CLR", ".CTS", ".WIN", ".GMS", ".GBS", ".ANS"},
     Action::kAnsi,
     "",
     "",
     "",
     Placement::kCentred},
    {{},
     Action::kExternal,
     "Lists.Com",
     "",
     "LISTS.COM not found in path.  Cannot view file.",
     Placement::kColumn3},
};

// Where ViewFile and ViewExtractedFile differ.
struct Variant {
  std::string_view program_file_text;
  bool refuse_archives;       // .ZOO and .PAK, which cannot be extracted member by member
  bool pattern_when_missing;  // the background pattern under the " was not found." box
  bool pattern_after_run;
};
constexpr Variant kSingleFile{
    .program_file_text = "MORVEL does not support viewing .EXE or .COM files. ",
    .refuse_archives = false,
    .pattern_when_missing = true,
    .pattern_after_run = true,
};
constexpr Variant kExtracted{
    .program_file_text = "MORVEL does not support viewing .EXE or .COM files.",
    .refuse_archives = true,
    .pattern_when_missing = false,
    .pattern_after_run = false,
};
constexpr std::string_view kArchiveText =
    "MORVEL does not support viewing .ZOO and .PAK internals.";

const ViewerRow& ViewerFor(std::string_view extension) {
  for (const ViewerRow& row : kViewers) {
    if (row.extensions[0].empty()) return row;
    // The unused places of a row are empty, and so is a name's missing extension.
    if (!extension.empty() &&
        std::find(row.extensions.begin(), row.extensions.end(), extension) != row.extensions.end()) {
      return row;
    }
  }
  return kViewers[std::size(kViewers) - 1];
}

void MessageBox(int bottom) {
  tui::ClearRect(1, 2, tui::kColumns, bottom, kMessageBox.fg, kMessageBox.bg);
  tui::DrawBox(1, 2, tui::kColumns, bottom, kMessageBox.fg, kMessageBox.bg, 1);
}

// The key wait, then the box is cleared.
void KeyWait(int bottom) {
  PressAnyKey();
  tui::ClearRect(1, 2, tui::kColumns, bottom, kMessageBox.fg, kMessageBox.bg);
}

void Notice(std::string_view text, Placement placement = Placement::kCentred) {
  MessageBox(kNoticeBottom);
  if (placement == Placement::kCentred) {
    tui::WriteCentred(3, kMessageText.fg, kMessageText.bg, text);
  } else {
    tui::WriteAt(3, 3, kMessageText.fg, kMessageText.bg, text);
  }
  KeyWait(kNoticeBottom);
}

void Show(const std::string& path, const Variant& variant) {
  const std::string file = bbs::RemoveSpaces(path);
  const std::string extension = tui::UpperCaseText(tui::PathPart(3, file));
  if (!bbs::FileExists(file)) {
    if (variant.pattern_when_missing) tui::DrawBackgroundPattern();
    Notice(tui::UpperCaseText(file) + " was not found.");
    return;
  }
  tui::ClearWorkArea();
  tui::DrawBackgroundPattern();
  const ViewerRow& row = ViewerFor(extension);
  if (row.action == Action::kRefuse) {
    Notice(variant.program_file_text);
    return;
  }
  if (variant.refuse_archives && (extension == ".ZOO" || extension == ".PAK")) {
    Notice(kArchiveText);
    return;
  }
  if (row.action == Action::kAnsi) {
    ViewAnsiFile(file);
    return;
  }
  const dos::ExternalProgram program = dos::LocateProgram(row.program);
  if (!program.found()) {
    Notice(row.not_found, row.not_found_at);
    return;
  }
  const bool ran = dos::RunExternal(program, " " + file + std::string(row.tail_after));
  tui::ClearWorkArea();
  if (variant.pattern_after_run) tui::DrawBackgroundPattern();
  tui::CursorOff();
  if (!ran) {
    MessageBox(kFailureBottom);
    tui::WriteCentred(13, kMessageText.fg, kMessageText.bg,
                      "Unable to view " + tui::UpperCaseText(file) + "!");
    tui::WriteCentred(14, kMessageText.fg, kMessageText.bg,
                      ProgramTriedLine(dos::ProgramTried(program), tui::kColumns - 4));
    KeyWait(kFailureBottom);
  }
}

}  // namespace

void ViewEntry(const std::string& path) {
  if (bbs::FileSizeOf(path) < 1) return;
  tui::ClearWorkArea();
  const std::string upper = tui::UpperCaseText(bbs::RemoveSpaces(path));
  if (!bbs::FileExists(upper)) {
    tui::WriteCentred(12, 14, 0, CannotReadText(upper));
    return;
  }
  if (const FamilyRow* family = FamilyOf(upper)) {
    ViewArchive(*family, upper);
  } else {
    ViewFile(upper);
  }
}

void ViewFile(const std::string& path) {
  Show(path, kSingleFile);
}

void ViewExtractedFile(const std::string& path) {
  Show(path, kExtracted);
}

}  // namespace view
