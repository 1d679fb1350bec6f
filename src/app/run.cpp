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

#include "app/demo.h"
#include "app/startup.h"
#include "areas/area_list.h"
#include "areas/missing_dir.h"
#include "bbs/state.h"
#include "dos/dos.h"
#include "tui/display.h"
#include "tui/field.h"
#include "tui/keys.h"
#include "tui/screen.h"
#include "tui/text.h"
#include "view/list_command.h"

namespace app {
namespace {

constexpr const char* kVersion = "1.0";
constexpr const char* kClosingLine = "MORVEL - P.L.X. File Area Manager run complete.";

constexpr const char* kUsage =
    "Usage: morvel [--drive X=FOLDER]... [--no-mouse] [BBSDIR]\n"
    "       morvel --demo [FOLDER]\n"
    "       morvel --list FILE\n"
    "       morvel --keys\n"
    "\n"
    "MORVEL, the P.L.X. File Area Manager, works on a P.L.X. BBS 2.6d installation.\n"
    "BBSDIR is the BBS main directory (the one holding STATUS.DAT), as a DOS path (C:\\PLX)\n"
    "or a host path inside a mapped drive. Without it every drive is searched.\n"
    "\n"
    "  --drive X=FOLDER  map DOS drive X: (C..Z) to a host folder; repeatable.\n"
    "                    Without it MORVEL_DRIVES=\"C=/srv/bbs;D=/mnt/cdrom\" is used,\n"
    "                    and without that C: is the host root /.\n"
    "  --no-mouse        leave the mouse to the terminal (its own text selection works).\n"
    "  --demo [FOLDER]   create a demo installation in FOLDER (default ./morvel-demo)\n"
    "                    unless one is there, and run on it.\n"
    "  --list FILE       print the member list of an archive (ARC PAK SDN ZOO ZIP LZH ARJ).\n"
    "  --keys            show the key code of every key and mouse action (Esc twice leaves).\n"
    "  --help, --version\n";

struct Options {
  std::vector<std::string> drives;
  std::optional<std::string> bbs_dir;
  bool mouse = true;
  bool keys = false;
  bool demo = false;
  std::string demo_folder = "morvel-demo";
  std::optional<std::string> list_file;
};

[[noreturn]] void CommandLineError(const std::string& message) {
  std::cerr << "morvel: " << message << "\n";
  std::exit(2);
}

Options ParseCommandLine(int argc, char** argv) {
  Options options;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      std::exit(0);
    } else if (arg == "--version") {
      std::cout << "MORVEL " << kVersion
                << ", the P.L.X. File Area Manager (for P.L.X. BBS 2.6d)\n";
      std::exit(0);
    } else if (arg == "--drive") {
      if (i + 1 >= argc) CommandLineError("--drive needs X=FOLDER");
      options.drives.push_back(argv[++i]);
    } else if (arg.rfind("--drive=", 0) == 0) {
      options.drives.push_back(arg.substr(8));
    } else if (arg == "--no-mouse") {
      options.mouse = false;
    } else if (arg == "--keys") {
      options.keys = true;
    } else if (arg == "--demo") {
      options.demo = true;
      if (i + 1 < argc && argv[i + 1][0] != '-') options.demo_folder = argv[++i];
    } else if (arg == "--list") {
      if (i + 1 >= argc) CommandLineError("--list needs a FILE");
      options.list_file = argv[++i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      CommandLineError("unknown option " + arg + " (see morvel --help)");
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() > 1) CommandLineError("only one BBS directory may be given");
  if (!positional.empty()) {
    if (options.demo) CommandLineError("--demo takes no BBS directory");
    options.bbs_dir = positional.front();
  }
  return options;
}

void SetUpDrives(const Options& options) {
  std::string error;
  if (!options.drives.empty()) {
    for (const std::string& spec : options.drives) {
      if (!dos::MapDrives(spec, &error)) CommandLineError(error);
    }
  } else if (const char* env = std::getenv("MORVEL_DRIVES"); env && *env) {
    if (!dos::MapDrives(env, &error)) CommandLineError("MORVEL_DRIVES: " + error);
  }
  dos::UseDefaultDrives();
  dos::AdoptHostCurrentDirectory();
}

// A DOS path (letter and colon) is taken as it stands; anything else is a host path that
// must lie inside a mapped drive.
std::string BbsDirectoryArgument(const std::string& arg) {
  if (arg.size() >= 2 && std::isalpha(static_cast<unsigned char>(arg[0])) && arg[1] == ':') {
    if (dos::DriveFolder(arg[0]).empty()) {
      CommandLineError(std::string("drive ") + static_cast<char>(std::toupper(arg[0])) +
                       ": is not mapped (use --drive)");
    }
    return arg;
  }
  char* resolved = ::realpath(arg.c_str(), nullptr);
  std::string host = resolved ? resolved : arg;
  std::free(resolved);
  if (!host.empty() && host[0] != '/') {
    char cwd[4096];
    if (::getcwd(cwd, sizeof cwd)) host = std::string(cwd) + "/" + host;
  }
  auto dos_path = dos::DosPath(host);
  if (!dos_path) {
    // Inside a drive, a folder on the way whose name DOS cannot spell is what stops it:
    // the nearest folder above with a DOS form has that folder just below it.
    for (std::filesystem::path at = host; at.has_relative_path(); at = at.parent_path()) {
      if (dos::DosPath(at.parent_path().string())) {
        CommandLineError(arg + ": the folder name \"" + at.filename().string() +
                         "\" is not a valid DOS 8.3 name");
      }
    }
    CommandLineError(arg + " lies outside every mapped drive (use --drive)");
  }
  return *dos_path;
}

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
    if (lines.size() > 15) lines.erase(lines.begin());
    tui::ClearRect(11, 7, 69, 21, 15, 1);
    for (size_t i = 0; i < lines.size(); ++i) {
      tui::WriteAt(13, 7 + static_cast<int>(i), i + 1 == lines.size() ? 14 : 11, 1, lines[i]);
    }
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
  tui::SetMouseTextCursor(29);
  tui::CursorOff();
  areas::CreateMissingDirFiles();
  tui::CursorOff();
  tui::ShowTitleScreen();
  areas::AreaListScreen();
  tui::CursorNormal();
  std::string start = bbs::StartupDirectory;
  if (start.size() > 3 && start.back() == '\\') start.pop_back();
  dos::ChangeDirectory(start);  // a failure here is not reported
  tui::RestoreScreenMode();
  tui::WriteAt(1, 1, 7, 0, kClosingLine);
  tui::SetCursorPos(3, 1);
}

int Main(int argc, char** argv) {
  Options options = ParseCommandLine(argc, argv);

  if (options.list_file) return view::ListArchive(*options.list_file, std::cout, std::cerr);

  SetUpDrives(options);
  std::optional<std::string> bbs_dir;
  if (options.demo) {
    tools::DemoInstallation demo;
    std::string error;
    if (!tools::CreateDemoInstallation(options.demo_folder, demo, &error)) {
      CommandLineError("cannot create the demo installation: " + error);
    }
    dos::ClearDrives();
    if (!dos::MapDrive('C', demo.drive_c_host, &error)) CommandLineError(error);
    dos::AdoptHostCurrentDirectory();
    bbs_dir = demo.bbs_dir_dos;
    if (demo.created)
      std::cout << "morvel: demo installation created in " << options.demo_folder << "\n";
  } else if (options.bbs_dir) {
    bbs_dir = BbsDirectoryArgument(*options.bbs_dir);
  }

  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    CommandLineError("the screen needs a terminal on standard input and output");
  }
  if (!tui::OpenTerminal(tui::TerminalOptions{options.mouse})) {
    const char* term = std::getenv("TERM");
    CommandLineError(std::string("the terminal (TERM=") + (term ? term : "") +
                     ") is unknown or cannot place the cursor");
  }
  InitialiseModules();
  tui::ClearRect(1, 1, 80, tui::ScreenRows, 7, 0);

  if (options.keys) {
    KeysScreen();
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
