// External programs by their DOS names: the DOS program where the sysop has one, else a
// stand-in from a Debian package, and the run that clears the screen around it.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "dos/dos.h"
#include "tui/display.h"
#include "tui/screen.h"

namespace dos {
namespace {

constexpr size_t kMaxTail = 126;

// The stand-ins, in the order they are tried for one DOS name.
//
// The archivers extract exactly the one named member into MRVIEW without asking and
// without its stored folder; MORVEL runs them with MRVIEW current, which is where the
// ones without a target folder option put it. Their tails: PKUNZIP.EXE and PKXARC.COM get
// " ARCHIVE MRVIEW\ MEMBER", ARJ.EXE and LHA.EXE " e ARCHIVE MRVIEW\ MEMBER". A member
// name may begin with "-", so it must never be read as an option: after "--" where the
// tool honours it, escaped as a pattern for unzip (which has no "--"), and as it is for
// lha and arc, which take every word after the archive as a name.
constexpr StandIn kStandIns[] = {
    {"LISTS.COM", "$PAGER", {"$1"}, false},
    {"LISTS.COM", "less", {"$1"}, false},
    {"VPIC.EXE", "chafa", {"--size=$size", "$1"}, true},
    {"AAPLAY.EXE", "mpv", {"--really-quiet", "$1"}, false},
    {"AAPLAY.EXE", "ffplay", {"-autoexit", "-loglevel", "quiet", "$1"}, false},
    // -j: no stored folders; -C: names ignore case, as on DOS; a backslash before the
    // name makes its first character a plain one in unzip's pattern.
    {"PKUNZIP.EXE", "unzip", {"-o", "-qq", "-j", "-C", "$1", "-d", "$2", "\\=3"}, false},
    {"PKUNZIP.EXE", "unar", {"-q", "-f", "-D", "-o", "$2", "$1", "--", "=3"}, false},
    // e: without stored folders; -y: yes to every question (overwrite).
    {"ARJ.EXE", "arj", {"e", "-y", "$2", "--", "=4"}, false},
    {"ARJ.EXE", "unar", {"-q", "-f", "-D", "-o", "$3", "$2", "--", "=4"}, false},
    // e f q i w=: extract, overwrite, quietly, without stored folders, into MRVIEW.
    {"LHA.EXE", "lha", {"efqiw=$3", "$2", "=4"}, false},
    {"LHA.EXE", "unar", {"-q", "-f", "-D", "-o", "$3", "$2", "--", "=4"}, false},
    // -U: the names as stored (upper case in a DOS archive), which the match needs.
    {"PKXARC.COM", "nomarch", {"-U", "$1", "--", "=3"}, false},
    {"PKXARC.COM", "arc", {"xo", "$1", "=3"}, false},
    {"PKXARC.COM", "unar", {"-q", "-f", "-D", "-o", "$2", "$1", "--", "=3"}, false},
};

// A DOS command tail holds at most 126 characters; a stand-in takes its words whole.
std::string_view DosTail(std::string_view tail) {
  return tail.substr(0, std::min(tail.size(), kMaxTail));
}

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    const size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

bool Executable(const std::string& host) {
  struct stat st;
  return ::stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(host.c_str(), X_OK) == 0;
}

// A host program by its exact name along PATH (a name with a "/" is taken as it is).
std::string HostProgram(const std::string& name) {
  if (name.empty()) return "";
  if (name.find('/') != std::string::npos) return Executable(name) ? name : "";
  const char* path = std::getenv("PATH");
  std::string_view folders = path ? path : "";
  for (size_t start = 0; start <= folders.size();) {
    size_t end = folders.find(':', start);
    if (end == std::string_view::npos) end = folders.size();
    std::string folder(folders.substr(start, end - start));
    if (!folder.empty()) {
      std::string candidate = folder + "/" + name;
      if (Executable(candidate)) return candidate;
    }
    start = end + 1;
  }
  return "";
}

std::string UpperCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string TerminalSize() {
  struct winsize ws {};
  int columns = 80, rows = 25;
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 1) {
    columns = ws.ws_col;
    rows = ws.ws_row;
  }
  return std::to_string(columns) + "x" + std::to_string(rows - 1);
}

// Word n (from 1) of the tail, or nullopt.
std::optional<std::string> TailWord(const std::vector<std::string>& words, std::string_view n) {
  size_t index = 0;
  auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), index);
  if (ec != std::errc() || end != n.data() + n.size() || index < 1 || index > words.size()) {
    return std::nullopt;
  }
  return words[index - 1];
}

// Where the "$N" or "=N" that ends an argument begins (digits only after it), or npos.
size_t PlaceholderAt(std::string_view arg) {
  const size_t digits = arg.find_last_not_of("0123456789");
  if (digits == std::string_view::npos || digits + 1 == arg.size()) return std::string_view::npos;
  return arg[digits] == '$' || arg[digits] == '=' ? digits : std::string_view::npos;
}

// The program and leading words named by an environment variable, the program found along
// PATH; empty when the variable is unset or blank or its program is not installed.
std::vector<std::string> ProgramFromVariable(const std::string& variable) {
  const char* value = std::getenv(variable.c_str());
  std::vector<std::string> words = Words(value ? value : "");
  if (words.empty()) return {};
  words[0] = HostProgram(words[0]);
  if (words[0].empty()) return {};
  return words;
}

}  // namespace

std::span<const StandIn> StandInTable() {
  return kStandIns;
}

bool HostCanStart(const std::string& host_path) {
  const int fd = ::open(host_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char lead[4] = {};
  const ssize_t got = ::read(fd, lead, sizeof lead);
  ::close(fd);
  return (got == 4 && std::memcmp(lead, "\x7F" "ELF", 4) == 0) ||
         (got >= 2 && lead[0] == '#' && lead[1] == '!');
}

ExternalProgram LocateProgram(std::string_view dos_name) {
  ExternalProgram program;
  program.host_path = FindProgram(dos_name);
  if (program.found()) {
    if (HostCanStart(program.host_path)) return program;
    program.launcher = ProgramFromVariable(kLauncherVariable);
    if (!program.launcher.empty()) return program;
  }
  const std::string wanted = UpperCase(dos_name);
  for (const StandIn& row : kStandIns) {
    if (row.dos_name != wanted) continue;
    std::vector<std::string> words;
    if (row.program.starts_with('$')) {
      words = ProgramFromVariable(std::string(row.program.substr(1)));
    } else if (std::string host = HostProgram(std::string(row.program)); !host.empty()) {
      words = {host};
    }
    if (words.empty()) continue;
    ExternalProgram stand_in;
    stand_in.host_path = words[0];
    stand_in.stand_in = &row;
    stand_in.lead_args.assign(words.begin() + 1, words.end());
    return stand_in;
  }
  return program;
}

std::vector<std::string> ProgramArguments(const ExternalProgram& program, std::string_view tail) {
  if (program.stand_in == nullptr) {
    std::vector<std::string> argv = program.launcher;
    argv.push_back(program.host_path);
    const std::vector<std::string> words = Words(DosTail(tail));
    argv.insert(argv.end(), words.begin(), words.end());
    return argv;
  }
  const std::vector<std::string> words = Words(tail);
  std::vector<std::string> argv{program.host_path};
  argv.insert(argv.end(), program.lead_args.begin(), program.lead_args.end());
  for (std::string_view arg : program.stand_in->args) {
    if (arg.empty()) break;
    std::string value(arg);
    if (const size_t at = arg.find("$size"); at != std::string_view::npos) {
      value = std::string(arg.substr(0, at)) + TerminalSize() + std::string(arg.substr(at + 5));
    } else if (const size_t at = PlaceholderAt(arg); at != std::string_view::npos) {
      std::optional<std::string> word = TailWord(words, arg.substr(at + 1));
      if (!word) return {};
      if (arg[at] == '$') {
        const std::string full = FullPath(*word);
        std::optional<std::string> host;
        if (!full.empty()) host = HostPath(full);
        if (!host || !host->starts_with('/')) return {};
        *word = *host;
      }
      value = std::string(arg.substr(0, at)) + *word;
    }
    argv.push_back(std::move(value));
  }
  return argv;
}

std::string ProgramTried(const ExternalProgram& program) {
  if (!program.found()) return "";
  std::string text;
  for (const std::string& word : program.launcher) text += word + " ";
  text += program.host_path;
  if (program.stand_in != nullptr) {
    text += " (for " + std::string(program.stand_in->dos_name) + ")";
  } else if (program.launcher.empty() && !HostCanStart(program.host_path)) {
    text += std::string(" (a DOS program: no ") + kLauncherVariable + ")";
  }
  return text;
}

bool RunExternal(const ExternalProgram& program, std::string_view tail) {
  const std::string start = StartDirectory().empty() ? CurrentDirectory() : StartDirectory();
  // What the caller drew last (a message, a progress text) reaches the terminal before
  // the child has it.
  tui::CurrentDisplay().Present();
  tui::ClearWorkArea();
  tui::ClearRect(1, 1, tui::kColumns, tui::kRows, 7, 0);
  tui::CursorNormal();
  const std::vector<std::string> argv = ProgramArguments(program, tail);
  bool ran = false;
  if (program.found() && !argv.empty()) {
    ran = RunChild(argv, program.stand_in != nullptr && program.stand_in->key_wait).started;
  }
  tui::ClearRect(1, 1, tui::kColumns, tui::kRows, 7, 0);
  tui::CursorOff();
  ChangeDirectory(start);
  return ran;
}

}  // namespace dos
