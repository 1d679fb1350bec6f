// The command line: one table of options and one of commands, which the parser, the
// --help text and the manual page all follow.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "filelist/sort.h"

namespace app {

constexpr const char* kVersion = "1.0";

// The batch commands; kNone is the full-screen run.
enum class Command {
  kNone,
  kAreas,
  kSort,
  kLost,
  kImport,
  kExport,
  kCheck,
  kRemove,
  kOffline,
  kOnline,
  kMove,
  kCopy,  // on named entries of one area
  kFind,
  kDupes  // over every area
};

struct Options {
  std::vector<std::string> drives;
  std::optional<std::string> bbs_dir;  // --bbs DIR, or the one positional argument
  bool mouse = true;
  bool keys = false;
  bool demo = false;
  std::string demo_folder = "morvel-demo";
  std::optional<std::string> list_file;

  Command command = Command::kNone;
  std::vector<int> areas;  // --area N, as the area list numbers them
  bool all = false;
  bool dry_run = false;
  bool json = false;
  filelist::SortKey key = filelist::SortKey::kName;
  bool key_given = false;
  bool descending = false;
  bool create = false;
  std::vector<std::string> find;  // find: the pattern, or with --text the words
  bool text = false;
  bool content = false;
  std::vector<std::string> names;        // the entries' names (DOS wildcards allowed)
  std::optional<int> to_area;            // --to M: where move and copy put the entries
  bool delete_file = false;              // --delete-file
  std::optional<std::string> move_file;  // --move-file DIR
};

// Reads the command line. --help and --version print and end the program (0); a mistake
// ends it with one line on standard error and exit code 2.
Options ParseCommandLine(int argc, char** argv);
// The --help text, made from the tables.
std::string HelpText();
// The name of a command as typed ("sort").
const char* CommandName(Command command);
// True for the commands that work on named entries of one area.
bool CommandTakesNames(Command command);

// One line on standard error ("morvel: ..."), exit code 2.
[[noreturn]] void CommandLineError(const std::string& message);
// The same for FBOARDS.DAT of the BBS found, which could not be read (DOS error `error`).
[[noreturn]] void FboardsUnreadable(int error);
// The BBS main directory the sysop named: --bbs or the argument, else MORVEL_BBS.
std::optional<std::string> NamedBbs(const Options& options);
// True when --drive or MORVEL_DRIVES maps the drives (else C: is the host root).
bool DrivesNamed(const Options& options);
// Maps the drives from --drive or MORVEL_DRIVES (else C: is the host root) and adopts the
// host's current directory; a bad map is a command-line error.
void SetUpDrives(const Options& options);
// The BBS main directory as a DOS path: a DOS path as it stands, a host path through the
// drive table; a path outside every drive is a command-line error.
std::string BbsDirectoryArgument(const std::string& arg);

}  // namespace app
