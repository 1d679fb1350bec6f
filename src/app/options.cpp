/*
 * Turns the command line into an Options value and builds the help text from the same two tables.
 * Command rows give each command's name, help and whether it needs --area or --all. Option rows
 * give each option's value form, a bit mask of the runs it belongs with, its help, and a function
 * that stores it in Options. ParseCommandLine walks argv once, applying rows and sorting bare
 * words. CheckWhere and a series of rules then reject bad combinations through CommandLineError,
 * which exits with 2. SetUpDrives and BbsDirectoryArgument come later, to map the drives and turn
 * the BBS argument into a DOS path.
 */
#include "app/options.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "bbs/state.h"
#include "dos/dos.h"

namespace app {
namespace {

// Each Command gets one bit, so testing whether an option is allowed with a run is a single AND
// against its row's mask. The kNone bit stands for the screens. Every enumerator must be below 32
// for the shift to fit.
constexpr unsigned Bit(Command c) {
  return 1u << static_cast<int>(c);
}
constexpr unsigned kScreen = Bit(Command::kNone);
// The commands that take entry NAMEs after their options; CommandTakesNames tests this mask.
constexpr unsigned kOnEntries = Bit(Command::kRemove) | Bit(Command::kOffline) |
                                Bit(Command::kOnline) | Bit(Command::kMove) | Bit(Command::kCopy);
// The commands that may change lists; only these accept --dry-run.
constexpr unsigned kWriters = Bit(Command::kSort) | Bit(Command::kLost) | Bit(Command::kImport) |
                              Bit(Command::kExport) | Bit(Command::kCheck) | kOnEntries;
// Only remove and offline choose what happens to the entries' files (--delete-file or
// --move-file).
constexpr unsigned kFileChoice = Bit(Command::kRemove) | Bit(Command::kOffline);
// Move and copy must be given a target area with --to M.
constexpr unsigned kBetweenAreas = Bit(Command::kMove) | Bit(Command::kCopy);
constexpr unsigned kSearches = Bit(Command::kFind) | Bit(Command::kDupes);
// The commands that work area by area (the searches always read every area).
constexpr unsigned kAreaCommands = kWriters | Bit(Command::kAreas);
constexpr unsigned kCommands = kAreaCommands | kSearches;
// Options with this mask, such as --drive and --help, are accepted with the screens and with every
// command.
constexpr unsigned kAnywhere = kScreen | kCommands;

// Rows print in the help in table order, each command name followed by its synopsis and then its
// help text.
struct CommandRow {
  Command command;
  const char* name;
  const char* synopsis;  // what follows the name in the help
  const char* help;
  bool needs_scope;  // --area N or --all must say which areas
};
// RowOf falls back to the first row when a command is not found, so areas must stay first.
constexpr CommandRow kCommandRows[] = {
    {Command::kAreas, "areas", "", "every area: number, name, .DIR path, entries, what is missing",
     false},
    {Command::kSort, "sort", " --key K [--descending]", "sort the lists by key K (see --key)",
     true},
    {Command::kLost, "lost", "", "add lost files (descriptions from FILES.BBS)", true},
    {Command::kImport, "import", "", "fill missing descriptions from FILES.BBS", true},
    {Command::kExport, "export", "", "write FILES.BBS from the list", true},
    {Command::kCheck, "check", " [--create]",
     "refresh every header; report (or create) missing .DIR files", false},
    {Command::kRemove, "remove", " --area N NAME...",
     "remove entries (files kept; see --delete-file, --move-file)", true},
    {Command::kOffline, "offline", " --area N NAME...",
     "take entries offline, Blocks 0 (files as for remove)", true},
    {Command::kOnline, "online", " --area N NAME...", "put entries online, Blocks from the file",
     true},
    {Command::kMove, "move", " --area N --to M NAME...", "move entries and their files to area M",
     true},
    {Command::kCopy, "copy", " --area N --to M NAME...", "copy entries and their files to area M",
     true},
    {Command::kFind, "find", " PATTERN | --text WORD...",
     "entries of every area by name (* and ?) or description words", false},
    {Command::kDupes, "dupes", " [--content]",
     "entries that share a name, or files that share their bytes", false},
};

struct KeyName {
  const char* word;
  filelist::SortKey key;
};
// Both "uploader" and "owner" map to kOwner, and KeyWords lists both, in table order.
constexpr KeyName kKeyNames[] = {
    {"name", filelist::SortKey::kName},
    {"description", filelist::SortKey::kDescription},
    {"size", filelist::SortKey::kSize},
    {"date", filelist::SortKey::kDate},
    {"downloads", filelist::SortKey::kDownloads},
    {"uploader", filelist::SortKey::kOwner},
    {"owner", filelist::SortKey::kOwner},  // the word the screens use
    {"ext", filelist::SortKey::kExt},
    {"points", filelist::SortKey::kPoints},
};

// Joins the key words with single spaces for error messages, e.g. "name description size date
// downloads uploader owner ext points".
std::string KeyWords() {
  std::string words;
  for (const KeyName& k : kKeyNames) words += std::string(words.empty() ? "" : " ") + k.word;
  return words;
}

// --help and --version call this from their row as soon as they are parsed. The run then ends with
// 0 before any later argument or combination is checked.
[[noreturn]] void PrintAndEnd(const std::string& text) {
  std::cout << text;
  std::exit(0);
}

// kOptionalValue takes the next argument only when it does not begin with '-', or a value given
// after '='.
enum class Takes { kNothing, kValue, kOptionalValue };

struct OptionRow {
  const char* name;
  const char* value;  // the value's name in the help, or ""
  Takes takes;
  unsigned where;    // the runs it goes with (kScreen and command bits)
  const char* help;  // '\n' starts a continuation line
  // Called once for each time the option appears; a repeated value option either appends or
  // overwrites, as its function chooses.
  void (*apply)(Options& options, const std::string& value);
};

void AddArea(Options& o, const std::string& v) {
  // Only 1 to 5 decimal digits pass, so stoi cannot overflow. For example, "007" becomes 7, while
  // "-1", "3a" and "" are refused. A leading zero or the number 0 itself is not refused here.
  const bool digits =
      !v.empty() && v.size() <= 5 && v.find_first_not_of("0123456789") == std::string::npos;
  if (!digits) CommandLineError("--area needs an area number, not \"" + v + "\"");
  o.areas.push_back(std::stoi(v));
}

void SetKey(Options& o, const std::string& v) {
  for (const KeyName& k : kKeyNames) {
    if (v == k.word) {
      o.key = k.key;
      o.key_given = true;
      return;
    }
  }
  CommandLineError("unknown sort key \"" + v + "\" (one of: " + KeyWords() + ")");
}

// Checks the value with AddArea through a throwaway Options, so --to accepts exactly what --area
// does; a repeated --to keeps the last one.
void SetTo(Options& o, const std::string& v) {
  Options area;
  AddArea(area, v);
  o.to_area = area.areas.front();
}

// The help lists options in this order, and FindOption matches a name only exactly (no
// abbreviations).
const OptionRow kOptionRows[] = {
    {"--drive", "X=FOLDER", Takes::kValue, kAnywhere,
     "map DOS drive X: (C..Z) to a host folder; repeatable.\n"
     "Without it MORVEL_DRIVES=\"C=/srv/bbs;D=/mnt/cdrom\" is used,\n"
     "and without that C: is the host root /.",
     [](Options& o, const std::string& v) { o.drives.push_back(v); }},
    {"--bbs", "DIR", Takes::kValue, kAnywhere,
     "the BBS main directory (the one holding STATUS.DAT), as a DOS\n"
     "path or a host path inside a mapped drive; the same as BBSDIR.\n"
     "Without either, MORVEL_BBS=DIR is used.",
     [](Options& o, const std::string& v) {
       // This catches a second --bbs; a bare BBSDIR alongside --bbs is caught after the loop, in
       // ParseCommandLine.
       if (o.bbs_dir) CommandLineError("only one BBS directory may be given");
       o.bbs_dir = v;
     }},
    {"--no-mouse", "", Takes::kNothing, kScreen,
     "leave the mouse to the terminal (its own text selection works).",
     [](Options& o, const std::string&) { o.mouse = false; }},
    {"--demo", "[FOLDER]", Takes::kOptionalValue, kScreen,
     "create a demo installation in FOLDER (default ./morvel-demo)\n"
     "unless one is there, and run on it.",
     [](Options& o, const std::string& v) {
       o.demo = true;
       // "--demo" with no folder leaves demo_folder as Options sets it.
       if (!v.empty()) o.demo_folder = v;
     }},
    {"--list", "FILE", Takes::kValue, kScreen,
     "print the member list of an archive (ARC PAK SDN ZOO ZIP LZH ARJ).",
     [](Options& o, const std::string& v) { o.list_file = v; }},
    {"--keys", "", Takes::kNothing, kScreen,
     "show the key code of every key and mouse action (Esc twice leaves).",
     [](Options& o, const std::string&) { o.keys = true; }},
    {"--area", "N", Takes::kValue, kAreaCommands,
     "work on area N, as the area list numbers it; repeatable.", AddArea},
    {"--all", "", Takes::kNothing, kAreaCommands, "work on every area.",
     [](Options& o, const std::string&) { o.all = true; }},
    {"--key", "K", Takes::kValue, Bit(Command::kSort),
     "sort key: name description size date downloads uploader (or\n"
     "owner) ext points.",
     SetKey},
    {"--descending", "", Takes::kNothing, Bit(Command::kSort),
     "sort from the largest value down (else ascending).",
     [](Options& o, const std::string&) { o.descending = true; }},
    {"--create", "", Takes::kNothing, Bit(Command::kCheck),
     "create a .DIR file (one entry for FILES.BBS) where none is or it\n"
     "holds no entry, and the missing folders of the areas.",
     [](Options& o, const std::string&) { o.create = true; }},
    {"--to", "M", Takes::kValue, kBetweenAreas, "the area move and copy put the entries in.",
     SetTo},
    {"--delete-file", "", Takes::kNothing, kFileChoice, "delete the entries' files too.",
     [](Options& o, const std::string&) { o.delete_file = true; }},
    {"--move-file", "DIR", Takes::kValue, kFileChoice,
     "move the entries' files to folder DIR (it must exist; a file\n"
     "already there is left alone and the file kept).",
     [](Options& o, const std::string& v) { o.move_file = v; }},
    {"--text", "", Takes::kNothing, Bit(Command::kFind),
     "find entries whose description holds every word given (any case).",
     [](Options& o, const std::string&) { o.text = true; }},
    {"--content", "", Takes::kNothing, Bit(Command::kDupes),
     "files whose bytes are the same, whatever their names.",
     [](Options& o, const std::string&) { o.content = true; }},
    {"--dry-run", "", Takes::kNothing, kWriters, "report what would change, and change nothing.",
     [](Options& o, const std::string&) { o.dry_run = true; }},
    {"--json", "", Takes::kNothing, kCommands,
     "report as one JSON document instead of plain lines.",
     [](Options& o, const std::string&) { o.json = true; }},
    {"--help", "", Takes::kNothing, kAnywhere, "show this text.",
     [](Options&, const std::string&) { PrintAndEnd(HelpText()); }},
    {"--version", "", Takes::kNothing, kAnywhere, "show the version.",
     [](Options&, const std::string&) {
       PrintAndEnd(std::string("MORVEL ") + kVersion +
                   ", the P.L.X. File Area Manager (for P.L.X. BBS 2.6d)\n");
     }},
};

const OptionRow* FindOption(const std::string& name) {
  // "-h" is the only short spelling; it is looked up as "--help".
  const std::string wanted = name == "-h" ? "--help" : name;
  for (const OptionRow& row : kOptionRows) {
    if (wanted == row.name) return &row;
  }
  return nullptr;
}

const CommandRow* FindCommand(const std::string& word) {
  for (const CommandRow& row : kCommandRows) {
    if (word == row.name) return &row;
  }
  return nullptr;
}

// A bare word that is neither a command nor a path (no "/", "\\", ":" or "."), and names
// no folder here, is a mistyped command rather than a BBS directory.
bool MistypedCommand(const std::string& word) {
  // With an error_code, exists reports false instead of throwing when the path cannot be checked.
  // For example, "srot" with no such folder here is refused, while "PLX" naming a folder here
  // becomes the BBS directory.
  std::error_code ec;
  return word.find_first_of("/\\:.") == std::string::npos && !std::filesystem::exists(word, ec);
}

const CommandRow& RowOf(Command command) {
  for (const CommandRow& row : kCommandRows) {
    if (row.command == command) return row;
  }
  // The fallback is reached for kNone, which has no row; CommandName handles kNone before calling
  // this.
  return kCommandRows[0];
}

// Each option goes with the runs its row names.
void CheckWhere(const Options& options, const std::vector<const OptionRow*>& used) {
  // Runs after the whole command line is read, so an option may come before or after its command:
  // "--area 3 sort" is accepted. Only the first option that does not fit is reported.
  for (const OptionRow* row : used) {
    if (row->where & Bit(options.command)) continue;
    if (options.command == Command::kNone) {
      CommandLineError(std::string(row->name) + " goes with a command (see morvel --help)");
    }
    CommandLineError(std::string(row->name) + " does not go with " + CommandName(options.command));
  }
}

}  // namespace

const char* CommandName(Command command) {
  // The screens (kNone) have no command name, so this returns an empty string.
  return command == Command::kNone ? "" : RowOf(command).name;
}

bool CommandTakesNames(Command command) {
  return (Bit(command) & kOnEntries) != 0;
}

// Command lines are padded to at least 31 columns and option lines to at least 20. A longer left
// part still gets two spaces before its help. For example, "  sort --key K [--descending]" is 29
// characters and is padded to 31.
std::string HelpText() {
  std::string text =
      "Usage: morvel [--drive X=FOLDER]... [--no-mouse] [--bbs DIR | BBSDIR]\n"
      "       morvel [--drive X=FOLDER]... [--bbs DIR] COMMAND [--area N]... [--all]\n"
      "              [--dry-run] [--json]\n"
      "       morvel --demo [FOLDER]\n"
      "       morvel --list FILE\n"
      "       morvel --keys\n"
      "\n"
      "MORVEL, the P.L.X. File Area Manager, works on a P.L.X. BBS 2.6d installation.\n"
      "BBSDIR is the BBS main directory (the one holding STATUS.DAT), as a DOS path (C:\\PLX)\n"
      "or a host path inside a mapped drive; without it MORVEL_BBS=DIR is used. Naming none,\n"
      "the screens search every drive; a command searches only the drives that --drive or\n"
      "MORVEL_DRIVES maps.\n"
      "\n"
      "Commands (they draw nothing and ask nothing; for scripts and the nightly event):\n";
  for (const CommandRow& row : kCommandRows) {
    std::string left = std::string("  ") + row.name + row.synopsis;
    left.resize(std::max<size_t>(left.size() + 2, 31), ' ');
    text += left + row.help + "\n";
  }
  text += "\nOptions:\n";
  for (const OptionRow& row : kOptionRows) {
    std::string left = std::string("  ") + row.name + (*row.value ? " " : "") + row.value;
    left.resize(std::max<size_t>(left.size() + 2, 20), ' ');
    std::string help = row.help;
    // Each '\n' in an option's help ends one output line; the following text starts under the help
    // column, after 20 spaces.
    for (size_t at; (at = help.find('\n')) != std::string::npos;) {
      text += left + help.substr(0, at) + "\n";
      left.assign(20, ' ');
      help.erase(0, at + 1);
    }
    text += left + help + "\n";
  }
  text +=
      "\n"
      "Exit codes of the commands: 0 all done; 1 some area could not be done (the others\n"
      "were); 2 a mistake on the command line, a bad drive map or no BBS found.\n";
  return text;
}

// Exits with 2 and never returns, so the checks below call it without a return after it.
void CommandLineError(const std::string& message) {
  std::cerr << "morvel: " << message << "\n";
  std::exit(2);
}

void FboardsUnreadable(int error) {
  // The FBOARDS.DAT path comes from the BBS facts already read, so this is meant for after the BBS
  // is found.
  CommandLineError("cannot read " + bbs::Facts().FboardsDirectory + "FBOARDS.DAT: error " +
                   std::to_string(error) + " (" + dos::ErrorText(error) + ")");
}

Options ParseCommandLine(int argc, char** argv) {
  Options options;
  std::vector<std::string> positional;
  std::vector<const OptionRow*> used;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // A bare word becomes the command only while none is set yet. After find, every bare word is a
    // pattern or search word, even a command name. After a command that takes names, every bare
    // word is an entry name. Before any command, a word that looks like a mistyped command stops
    // the run. Anything else is kept as a possible BBS directory. A lone "-" is also treated as a
    // bare word.
    if (arg.size() < 2 || arg[0] != '-') {
      if (const CommandRow* row = FindCommand(arg); row && options.command == Command::kNone) {
        options.command = row->command;
      } else if (options.command == Command::kFind) {
        options.find.push_back(arg);
      } else if (CommandTakesNames(options.command)) {
        options.names.push_back(arg);
      } else if (options.command == Command::kNone && MistypedCommand(arg)) {
        const std::string rest = ", and no folder of that name here (see morvel --help)";
        CommandLineError("unknown command " + arg + rest);
      } else {
        positional.push_back(arg);
      }
      continue;
    }
    // "--name=value" puts the value after the '='; "--name value" takes the next argument for
    // kValue, even when it begins with '-'.
    const size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const OptionRow* row = FindOption(name);
    if (!row) CommandLineError("unknown option " + name + " (see morvel --help)");
    std::string value;
    if (equals != std::string::npos) {
      if (row->takes == Takes::kNothing) CommandLineError(name + " takes no value");
      value = arg.substr(equals + 1);
    } else if (row->takes == Takes::kValue) {
      if (i + 1 >= argc) CommandLineError(name + " needs " + row->value);
      value = argv[++i];
    } else if (row->takes == Takes::kOptionalValue && i + 1 < argc && argv[i + 1][0] != '-') {
      value = argv[++i];
    }
    row->apply(options, value);
    used.push_back(row);
  }
  CheckWhere(options, used);

  // --bbs and the bare BBSDIR together may name only one directory.
  if (positional.size() > 1 || (!positional.empty() && options.bbs_dir)) {
    CommandLineError("only one BBS directory may be given");
  }
  if (!positional.empty()) options.bbs_dir = positional.front();
  if (options.demo && options.bbs_dir) CommandLineError("--demo takes no BBS directory");
  // The screens need none of the command checks below.
  if (options.command == Command::kNone) return options;

  const CommandRow& command = RowOf(options.command);
  if (!options.areas.empty() && options.all) CommandLineError("give --area N or --all, not both");
  // Commands whose row does not need a scope (areas, check, find, dupes) are accepted without
  // --area or --all.
  if (command.needs_scope && options.areas.empty() && !options.all) {
    CommandLineError(std::string(command.name) + " needs --area N or --all");
  }
  if (options.command == Command::kFind && options.find.empty()) {
    CommandLineError(options.text ? "find --text needs at least one WORD"
                                  : "find needs a PATTERN (a name, * and ? as wildcards)");
  }
  // Without --text, find takes a single PATTERN, so an unquoted wildcard the shell expanded into
  // several words is refused here.
  if (options.command == Command::kFind && !options.text && options.find.size() > 1) {
    CommandLineError("find takes one PATTERN (quote it; use --text for words)");
  }
  if (CommandTakesNames(options.command)) {
    // Entry commands work on exactly one area, given as one --area N.
    if (options.all || options.areas.size() != 1) {
      CommandLineError(std::string(command.name) + " works on one area: give one --area N");
    }
    if (options.names.empty()) CommandLineError(std::string(command.name) + " needs NAME...");
    if ((Bit(options.command) & kBetweenAreas) && !options.to_area) {
      CommandLineError(std::string(command.name) + " needs --to M");
    }
    // The two file choices rule each other out; giving neither leaves the files where they are.
    if (options.delete_file && options.move_file) {
      CommandLineError("give --delete-file or --move-file, not both");
    }
  }
  // Sort has no default key; --key must be given.
  if (options.command == Command::kSort && !options.key_given) {
    CommandLineError("sort needs --key K (one of: " + KeyWords() + ")");
  }
  return options;
}

std::optional<std::string> NamedBbs(const Options& options) {
  // --bbs or a bare BBSDIR comes first; MORVEL_BBS is used only when it is set and not empty.
  if (options.bbs_dir) return options.bbs_dir;
  if (const char* env = std::getenv("MORVEL_BBS"); env && *env) return std::string(env);
  return std::nullopt;
}

bool DrivesNamed(const Options& options) {
  const char* env = std::getenv("MORVEL_DRIVES");
  return !options.drives.empty() || (env && *env);
}

// Any --drive replaces MORVEL_DRIVES entirely, since the variable is read only when no --drive is
// given. A bad spec stops the run with 2. The default drives and the host's current directory are
// then applied in both cases.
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
  // A letter and a colon count as a DOS path. Only the drive's mapping is checked here; the rest
  // of the path is returned as typed.
  if (arg.size() >= 2 && std::isalpha(static_cast<unsigned char>(arg[0])) && arg[1] == ':') {
    if (dos::DriveFolder(arg[0]).empty()) {
      CommandLineError(std::string("drive ") + static_cast<char>(std::toupper(arg[0])) +
                       ": is not mapped (use --drive)");
    }
    return arg;
  }
  // realpath resolves "..", "." and links but fails on a path that does not exist. In that case
  // the argument is used as typed, and a relative one is made absolute with the current directory.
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
    // Reached when no folder on the way has a DOS form, so the path lies under no mapped drive.
    CommandLineError(arg + " lies outside every mapped drive (use --drive)");
  }
  return *dos_path;
}

}  // namespace app
