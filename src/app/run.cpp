/*
 * Main reads the command line and takes its exits in a fixed order. First, --list prints an
 * archive listing. Otherwise the drives are mapped, and the BBS directory comes from the demo
 * installation or from the name given. A batch command then runs without any screen. Only the
 * full-screen run needs a terminal on both standard input and output: it opens it, brings up
 * video, keyboard and field settings, and then shows either the key-code screen for --keys or
 * RunProgram. RunProgram goes through start-up, the folder sweep, the .DIR offer and the area
 * list, then goes back to the start-up directory and screen mode.
 */
#include "app/run.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/batch.h"
#include "app/options.h"
#include "app/startup.h"
#include "areas/area_list.h"
#include "areas/missing_dir.h"
#include "bbs/dirfile.h"
#include "bbs/helpers.h"
#include "bbs/state.h"
#include "dos/dos.h"
#include "tools/demo.h"
#include "tui/display.h"
#include "tui/field.h"
#include "tui/keys.h"
#include "tui/screen.h"
#include "tui/text.h"
#include "view/list_command.h"

namespace app {
namespace {

constexpr const char* kClosingLine = "MORVEL - P.L.X. File Area Manager run complete.";

// --keys: the code of every key and mouse action as it arrives.
void KeysScreen() {
  tui::ShowTitleScreen();
  tui::DrawFilledBox(10, 4, 70, 22, 9, 1, 1);
  tui::WriteCentred(4, 11, 3, " Key codes ");
  tui::WriteCentred(5, 14, 1, "Press keys or use the mouse; Esc twice leaves.");
  std::vector<std::string> lines;
  tui::KeyCode previous = 0;
  for (;;) {
    tui::KeyCode code = tui::GetKey();
    std::string line = "Key code " + tui::Int32ToTextWidth(code, 3);
    if (auto cell = tui::LastPressCell()) {
      line += "  (mouse press at column " + std::to_string(cell->x) + ", row " +
              std::to_string(cell->y) + ")";
    } else if (code >= 32 && code < 127) {
      line += std::string("  '") + static_cast<char>(code) + "'";
    }
    lines.push_back(line);
    // Only the newest 15 lines are kept, which is exactly rows 7 to 21 inside the box that spans
    // rows 4 to 22.
    if (lines.size() > 15) lines.erase(lines.begin());
    tui::ClearRect(11, 7, 69, 21, 15, 1);
    for (size_t i = 0; i < lines.size(); ++i) {
      // The newest line, the last one in the vector, is drawn in colour 14 and the older ones in
      // colour 11.
      tui::WriteAt(13, 7 + static_cast<int>(i), i + 1 == lines.size() ? 14 : 11, 1, lines[i]);
    }
    // Leaving needs two Esc codes in a row; any other key in between resets previous, so Esc, A,
    // Esc stays on the screen.
    if (code == tui::key::Esc && previous == tui::key::Esc) break;
    previous = code;
  }
}

void InitialiseModules() {
  tui::InitVideo();
  tui::InitKeyboard();
  tui::SaveScreenMode();
  tui::InitFieldSettings();
}

}  // namespace

void RunProgram(const std::optional<std::string>& bbs_dir) {
  StartUp(bbs_dir);
  bbs::SweepAreaFolders();
  tui::CursorOff();
  areas::CreateMissingDirFiles();
  tui::CursorOff();
  tui::ShowTitleScreen();
  areas::AreaListScreen();
  tui::CursorNormal();
  dos::ChangeDirectory(bbs::RemoveBackslash(bbs::Facts().StartupDirectory));  // a failure here is not reported
  tui::RestoreScreenMode();
  tui::WriteAt(1, 1, 7, 0, kClosingLine);
  tui::SetCursorPos(3, 1);
}

int Main(int argc, char** argv) {
  dos::IgnoreFileSizeSignal();
  Options options = ParseCommandLine(argc, argv);

  // The --list path returns before drives are mapped or a terminal is checked, so it also works
  // with redirected output; its result is the exit code.
  if (options.list_file) return view::ListArchive(*options.list_file, std::cout, std::cerr);

  SetUpDrives(options);
  std::optional<std::string> bbs_dir;
  if (options.demo) {
    tools::DemoInstallation demo;
    std::string error;
    if (!tools::CreateDemoInstallation(options.demo_folder, demo, &error)) {
      CommandLineError("cannot create the demo installation: " + error);
    }
    // The demo replaces whatever SetUpDrives mapped: every drive is cleared, and only C: is
    // mapped, to the demo's host folder.
    dos::ClearDrives();
    if (!dos::MapDrive('C', demo.drive_c_host, &error)) CommandLineError(error);
    dos::AdoptHostCurrentDirectory();
    bbs_dir = demo.bbs_dir_dos;
    if (demo.created)
      std::cout << "morvel: demo installation created in " << options.demo_folder << "\n";
  } else if (const auto named = NamedBbs(options)) {
    bbs_dir = BbsDirectoryArgument(*named);
  }
  // Batch commands return here, before the terminal test, so they run from pipes and scripts.
  if (options.command != Command::kNone) return RunBatch(options, bbs_dir);

  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    CommandLineError("the screen needs a terminal on standard input and output");
  }
  if (!tui::OpenTerminal(tui::TerminalOptions{options.mouse})) {
    // TERM may be unset, and the message then reads "(TERM=)".
    const char* term = std::getenv("TERM");
    CommandLineError(std::string("the terminal (TERM=") + (term ? term : "") +
                     ") is unknown or cannot place the cursor");
  }
  InitialiseModules();
  tui::ClearRect(1, 1, 80, tui::kRows, 7, 0);

  if (options.keys) {
    KeysScreen();
    // The --keys screen skips start-up and the area list entirely, and gives the screen mode back
    // before the terminal is closed.
    tui::RestoreScreenMode();
    tui::CloseTerminal();
    return 0;
  }

  RunProgram(bbs_dir);
  tui::CloseTerminal();
  // The closing line also goes to the user's own terminal: it is the last thing printed.
  std::cout << kClosingLine << std::endl;
  return 0;
}

}  // namespace app
