// The ANSI viewer: a BBS screen drawn as a caller sees it, through the console's ANSI.SYS
// emulation, byte after byte from the top left.
#include <algorithm>
#include <array>

#include "dos/console.h"
#include "dos/dos.h"
#include "tui/keys.h"
#include "tui/screen.h"
#include "tui/text.h"
#include "view/screen_parts.h"
#include "view/view.h"

namespace view {
namespace {

// Case-sensitive, as written: a lower-case ".ans" is not taken for one.
constexpr std::array<std::string_view, 7> kAnsiExtensions = {".AMS", ".CTS", ".WIN", ".GMS",
                                                             ".CLR", ".GBS", ".ANS"};
constexpr char kCtrlZ = 0x1A;
constexpr size_t kChunk = 64 * 1024;

constexpr Colours kFrameInside{15, 0};  // the refusal's frame and its two lines
constexpr Colours kFrameLine{12, 0};
constexpr Colours kBar{14, 1};  // the title row and the bottom row
constexpr int kFrameLeft = 3, kFrameTop = 11, kFrameRight = 78;

void Frame(int bottom) {
  tui::ClearRect(kFrameLeft, kFrameTop, kFrameRight, bottom, kFrameInside.fg, kFrameInside.bg);
  tui::DrawBox(kFrameLeft, kFrameTop, kFrameRight, bottom, kFrameLine.fg, kFrameLine.bg, 1);
}

void Bar(int y, const std::string& text) {
  tui::ClearRect(1, y, tui::kColumns, y, kBar.fg, kBar.bg);
  tui::WriteCentred(y, kBar.fg, kBar.bg, text);
}

// The file's bytes up to the end or a Ctrl-Z; false when it cannot be opened.
bool SendToConsole(const std::string& path) {
  dos::File file;
  if (dos::Open(path, file, dos::Access::kReadOnly) != dos::kOk) return false;
  dos::ConsoleSetWindow(1, 1, tui::kColumns, tui::kRows, 0x07);
  dos::ConsoleSetCursor(1, 1);
  dos::ConsoleSetAnsi(true);
  std::string buffer(kChunk, '\0');
  for (;;) {
    const size_t n = dos::Read(file, buffer.data(), buffer.size());
    if (n == 0) break;
    const std::string_view bytes(buffer.data(), n);
    const size_t end = bytes.find(kCtrlZ);
    dos::ConsoleWrite(bytes.substr(0, end));
    if (end != std::string_view::npos) break;
  }
  dos::ConsoleSetAnsi(false);
  dos::Close(file);
  return true;
}

}  // namespace

void ViewAnsiFile(const std::string& path) {
  tui::ClearWorkArea();
  Frame(16);
  const std::string extension = tui::PathPart(3, path);
  if (std::find(kAnsiExtensions.begin(), kAnsiExtensions.end(), extension) ==
      kAnsiExtensions.end()) {
    Frame(15);
    tui::WriteCentred(12, kFrameInside.fg, kFrameInside.bg,
                      "MORVEL supports .AMS,.CTS,.WIN,.GMS,.GBS,.ANS,.CLR files.");
    tui::WriteCentred(14, kFrameInside.fg, kFrameInside.bg,
                      "File probably not an ANSI file, exiting.");
    tui::PauseOrKey(250);
    return;
  }
  tui::ClearWorkArea();
  const std::string upper = tui::UpperCaseText(path);
  if (!SendToConsole(path)) tui::WriteCentred(13, 11, 0, upper + "- File not found.");
  Bar(1, "View of " + upper);
  Bar(tui::kRows, " Press ENTER to continue");
  for (;;) {
    const tui::KeyCode code = tui::GetKey();
    if (code == tui::key::Enter || code == tui::key::LeftButton) return;
  }
}

}  // namespace view
