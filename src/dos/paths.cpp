// DOS paths: 8.3 names, parsing against the current drive and directory, resolution to
// host paths ignoring case, and the current-directory services.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "dos/dos.h"
#include "dos/internal.h"
#include "tui/text.h"

namespace dos {
namespace internal {

std::string Upper(std::string_view s) {
  return tui::UpperCaseText(s);
}

// Adds the separator only when the folder does not already end in one, so the root "/" joined with
// "A" gives "/A" and not "//A".
std::string Join(const std::string& folder, std::string_view name) {
  std::string out = folder;
  if (out.empty() || out.back() != '/') out += '/';
  out += name;
  return out;
}

// Spaces are dropped anywhere in the component, not only at the ends. The "." and ".." check comes
// before the trailing dots are stripped, so "..." ends up as "", which ParsePath then skips.
std::string CleanComponent(std::string_view part) {
  std::string out;
  for (char c : part) {
    if (c != ' ') out += c;
  }
  if (out == "." || out == "..") return out;
  while (!out.empty() && out.back() == '.') out.pop_back();
  return out;
}

// A relative path starts from the drive's stored cwd, and an absolute one from the root. Empty
// components from doubled separators are skipped. For example, with cwd {PLX}, "..\X" gives {X},
// and "C:" alone gives C's cwd.
bool ParsePath(std::string_view path, ParsedPath& out) {
  out = ParsedPath{};
  out.drive = State().current;
  if (path.size() >= 2 && path[1] == ':') {
    out.drive = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
    out.explicit_drive = true;
    path.remove_prefix(2);
  }
  if (!IsMapped(out.drive)) return false;
  bool absolute = !path.empty() && (path[0] == '\\' || path[0] == '/');
  if (!absolute) out.parts = Drive(out.drive).cwd;
  size_t start = 0;
  // The "<=" lets the text after the last separator be taken as the final component; a trailing
  // separator yields an empty part that is ignored.
  while (start <= path.size()) {
    size_t end = path.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = path.size();
    std::string part = CleanComponent(path.substr(start, end - start));
    if (part == "..") {
      // As on DOS, ".." at a drive root stays at the root.
      if (!out.parts.empty()) out.parts.pop_back();
    } else if (!part.empty() && part != ".") {
      out.parts.push_back(std::move(part));
    }
    start = end + 1;
  }
  return true;
}

// A drive root has no parts and formats as "C:\".
std::string FormatPath(char drive, const std::vector<std::string>& parts) {
  std::string out{drive, ':'};
  for (const auto& part : parts) out += "\\" + part;
  if (parts.empty()) out += '\\';
  return out;
}

// Each folder on the way is looked up ignoring case through the folder cache, and the next folder
// is built from its host spelling. Only the last component may be missing.
int Resolve(std::string_view dos_path, Resolved& out) {
  out = Resolved{};
  if (!ParsePath(dos_path, out.dos)) return kInvalidDrive;
  std::string folder = Drive(out.dos.drive).folder;
  const auto& parts = out.dos.parts;
  if (parts.empty()) {
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kPathNotFound;
    out.host = folder;
    out.exists = true;
    return kOk;
  }
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string name;
    Lookup found = LookupName(folder, parts[i], &name);
    bool last = i + 1 == parts.size();
    // A missing folder fails even for the last component, and a missing name fails everywhere
    // except at the last component.
    if (found == Lookup::kFolderMissing || (found == Lookup::kNameMissing && !last)) {
      return kPathNotFound;
    }
    if (last) {
      out.parent = folder;
      out.exists = found == Lookup::kFound;
      out.host = Join(folder, out.exists ? name : parts[i]);
    } else {
      folder = Join(folder, name);
    }
  }
  return kOk;
}

}  // namespace internal

using namespace internal;

namespace {

// Letters, digits, the punctuation DOS allows, and the code page letters 80h-FFh
// ("\x8ENDERN.TXT" is ÄNDERN.TXT); never a control byte or \ / : * ? " < > | + , ; = [ ].
bool IsNameChar(unsigned char c) {
  // The c != 0 test is needed because strchr would otherwise match the string's terminating zero.
  return std::isalnum(c) || c >= 0x80 || (c != 0 && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr);
}

bool IsFolder(const std::string& host) {
  struct stat st;
  return ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// True when the path is the current directory of its drive or lies above it.
bool HoldsCurrentDirectory(const ParsedPath& path) {
  // Compares the path and the cwd by upper-case form, as a prefix. For example, cwd {PLX,FILES}
  // with path {plx} gives true.
  const auto& cwd = Drive(path.drive).cwd;
  if (path.parts.size() > cwd.size()) return false;
  for (size_t i = 0; i < path.parts.size(); ++i) {
    if (Upper(path.parts[i]) != Upper(cwd[i])) return false;
  }
  return true;
}

}  // namespace

// Only the first dot splits the name, so "A.B.C" has the extension "B.C", which fails because '.'
// is not a name character. A trailing dot ("A.") also fails.
bool IsValid83(std::string_view name) {
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string_view::npos && ext.empty()) return false;
  for (char c : base) {
    if (!IsNameChar(static_cast<unsigned char>(c))) return false;
  }
  for (char c : ext) {
    if (!IsNameChar(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

std::string FullPath(std::string_view dos_path) {
  ParsedPath parsed;
  // An unmapped drive gives "", and the case of the components is kept as given.
  if (!ParsePath(dos_path, parsed)) return "";
  return FormatPath(parsed.drive, parsed.parts);
}

std::optional<std::string> HostPath(std::string_view dos_path, int* error) {
  Resolved r;
  int e = Resolve(dos_path, r);
  if (error) *error = e;
  if (e != kOk) return std::nullopt;
  return r.host;
}

char CurrentDrive() {
  return State().current;
}

std::string CurrentDirectory(char drive) {
  if (drive == 0) drive = State().current;
  // A drive of 0 means the current drive, and the letter is accepted in either case.
  drive = static_cast<char>(std::toupper(static_cast<unsigned char>(drive)));
  if (!IsMapped(drive)) return "";
  return Upper(FormatPath(drive, Drive(drive).cwd));
}

int ChangeDirectory(std::string_view dos_path) {
  if (dos_path.empty()) return kPathNotFound;
  Resolved r;
  if (int e = Resolve(dos_path, r)) return e;
  if (!r.exists || !IsFolder(r.host)) return kPathNotFound;
  // The cwd keeps the components as the caller spelled them, not their host spelling. The current
  // drive changes only when a drive was given.
  Drive(r.dos.drive).cwd = r.dos.parts;
  if (r.dos.explicit_drive) State().current = r.dos.drive;
  return kOk;
}

int MakeDirectory(std::string_view dos_path) {
  Resolved r;
  if (int e = Resolve(dos_path, r)) return e;
  if (r.exists) return kAccessDenied;
  // A name DOS could not spell would be invisible once made.
  if (!IsValid83(r.dos.parts.back())) return kPathNotFound;
  const int error = ::mkdir(r.host.c_str(), 0777) != 0 ? ErrorFromErrno(errno) : kOk;
  // NoteChange runs even when mkdir failed, so the cache takes in whatever the folder now holds
  // under that name.
  NoteChange(r.parent, r.host);
  return error;
}

int RemoveDirectory(std::string_view dos_path) {
  Resolved r;
  if (int e = Resolve(dos_path, r)) return e;
  if (r.dos.parts.empty()) return kAccessDenied;
  if (!r.exists || !IsFolder(r.host)) return kPathNotFound;
  constexpr int kCurrentDirectory = 16;
  if (HoldsCurrentDirectory(r.dos)) return kCurrentDirectory;
  const int error = ::rmdir(r.host.c_str()) != 0 ? ErrorFromErrno(errno) : kOk;
  NoteChange(r.parent, r.host);
  // After a successful removal, the removed folder's own cache entry is dropped too.
  if (error == kOk) ForgetFolder(r.host);
  return error;
}

}  // namespace dos
