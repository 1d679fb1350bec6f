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
#include "tui/text.h"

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
    {"PKUNZIP.EXE",
     "unzip",
     {"-o", "-qq", "-j", "-C", "$1", "-d", "$2", "\\=3"},
     false,
     NameForm::kInfoZip},
    // -e 437: names read as DOS wrote them, whatever unar would guess.
    {"PKUNZIP.EXE",
     "unar",
     {"-q", "-f", "-D", "-e", "437", "-o", "$2", "$1", "--", "=3"},
     false,
     NameForm::kUtf8},
    // e: without stored folders; -y: yes to every question (overwrite).
    {"ARJ.EXE", "arj", {"e", "-y", "$2", "--", "=4"}, false},
    {"ARJ.EXE",
     "unar",
     {"-q", "-f", "-D", "-e", "437", "-o", "$3", "$2", "--", "=4"},
     false,
     NameForm::kUtf8},
    // e f q i w=: extract, overwrite, quietly, without stored folders, into MRVIEW.
    {"LHA.EXE", "lha", {"efqiw=$3", "$2", "=4"}, false, NameForm::kLatin1Utf8},
    {"LHA.EXE",
     "unar",
     {"-q", "-f", "-D", "-e", "437", "-o", "$3", "$2", "--", "=4"},
     false,
     NameForm::kUtf8},
    // -U: the names as stored (upper case in a DOS archive), which the match needs.
    {"PKXARC.COM", "nomarch", {"-U", "$1", "--", "=3"}, false, NameForm::kSevenBit},
    {"PKXARC.COM", "arc", {"xo", "$1", "=3"}, false},
    {"PKXARC.COM",
     "unar",
     {"-q", "-f", "-D", "-e", "437", "-o", "$2", "$1", "--", "=3"},
     false,
     NameForm::kUtf8},
};

// unzip's ISO 8859-1 spelling of the code page 437 letters 80h-FFh, as it writes them to
// disk (it matches the same spelling); letters without one become a look-alike.
constexpr uint8_t kInfoZipLetters[128] = {
    0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7, 0xEA, 0xEB, 0xE8, 0xEF, 0xEE, 0xEC, 0xC4, 0xC5,
    0xC9, 0xE6, 0xC6, 0xF4, 0xF6, 0xF2, 0xFB, 0xF9, 0xFF, 0xD6, 0xDC, 0xF8, 0xA3, 0xD8, 0xD7, 0x83,
    0xE1, 0xED, 0xF3, 0xFA, 0xF1, 0xD1, 0xAA, 0xBA, 0xBF, 0xAE, 0xAC, 0xBD, 0xBC, 0xA1, 0xAB, 0xBB,
    0xA6, 0xA6, 0xA6, 0xA6, 0xA6, 0xC1, 0xC2, 0xC0, 0xA9, 0xA6, 0xA6, 0x2B, 0x2B, 0xA2, 0xA5, 0x2B,
    0x2B, 0x2D, 0x2D, 0x2B, 0x2D, 0x2B, 0xE3, 0xC3, 0x2B, 0x2B, 0x2D, 0x2D, 0xA6, 0x2D, 0x2B, 0xA4,
    0xF0, 0xD0, 0xCA, 0xCB, 0xC8, 0x69, 0xCD, 0xCE, 0xCF, 0x2B, 0x2B, 0xA6, 0x5F, 0xA6, 0xCC, 0xAF,
    0xD3, 0xDF, 0xD4, 0xD2, 0xF5, 0xD5, 0xB5, 0xFE, 0xDE, 0xDA, 0xDB, 0xD9, 0xFD, 0xDD, 0xAF, 0xB4,
    0xAD, 0xB1, 0x3D, 0xBE, 0xB6, 0xA7, 0xF7, 0xB8, 0xB0, 0xA8, 0xB7, 0xB9, 0xB3, 0xB2, 0xA6, 0xA0,
};

std::string NameInForm(std::string_view name, NameForm form) {
  if (form == NameForm::kUtf8) return tui::Cp437ToUtf8(name);
  std::string out;
  for (const char ch : name) {
    const auto c = static_cast<uint8_t>(ch);
    if (c < 0x80 || form == NameForm::kAsStored) {
      out += ch;
    } else if (form == NameForm::kInfoZip) {
      out += static_cast<char>(kInfoZipLetters[c - 0x80]);
    } else if (form == NameForm::kLatin1Utf8) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (const char low = static_cast<char>(c & 0x7F); low == '/') {
      out += '_';
    } else if (low != '\0') {
      out += low;
    }
  }
  return out;
}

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

}  // namespace

std::string FindHostProgram(std::string_view wanted) {
  const std::string name(wanted);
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

namespace {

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
  words[0] = FindHostProgram(words[0]);
  if (words[0].empty()) return {};
  return words;
}

}  // namespace

std::span<const StandIn> StandInTable() {
  return kStandIns;
}

bool HostCanStart(const std::string& host_path) {
  static constexpr char kElfMagic[4] = {0x7F, 'E', 'L', 'F'};
  const int fd = ::open(host_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char lead[4] = {};
  const ssize_t got = ::read(fd, lead, sizeof lead);
  ::close(fd);
  return (got == 4 && std::memcmp(lead, kElfMagic, sizeof kElfMagic) == 0) ||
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
    } else if (std::string host = FindHostProgram(std::string(row.program)); !host.empty()) {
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
      if (arg[at] == '=') {
        // A name that the stand-in's spelling empties would match every member.
        *word = NameInForm(*word, program.stand_in->names);
        if (word->empty()) return {};
      }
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

std::string StoredName(const ExternalProgram& program, std::string_view name) {
  return NameInForm(name, program.stand_in ? program.stand_in->names : NameForm::kAsStored);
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
