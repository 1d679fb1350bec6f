// The drive table: letters C to Z mapped to host folders, the DOS form of host paths,
// and the space on a drive.
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <filesystem>

#include "dos/dos.h"
#include "dos/internal.h"

namespace dos {
namespace internal {

// A function-local static, so every caller shares one drive table, built on first use.
LayerState& State() {
  static LayerState state;
  return state;
}

DriveState& Drive(char letter) {
  // The letter is upper-cased, then 'A' is subtracted to give the index, so 'd' and 'D' both reach
  // slot 3. Callers pass a letter; IsMapped checks the range before it calls here.
  return State().drives[std::toupper(static_cast<unsigned char>(letter)) - 'A'];
}

bool IsMapped(char letter) {
  letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  // A drive counts as mapped only while its folder string is non-empty; clearing the folder unmaps
  // it.
  return letter >= 'A' && letter <= 'Z' && !Drive(letter).folder.empty();
}

}  // namespace internal

namespace {

using namespace internal;

std::string& StartFolder() {
  static std::string start;
  return start;
}

std::string HostCurrentDirectory() {
  char buffer[PATH_MAX];
  // If the working directory cannot be read, the root stands in, so later path building still gets
  // an absolute path.
  if (::getcwd(buffer, sizeof buffer) == nullptr) return "/";
  return buffer;
}

// Absolute and lexically normal, without a trailing "/" (the root stays "/").
std::string NormalHostPath(const std::string& path) {
  std::filesystem::path p(path);
  // A relative path is joined to the host working directory before normalising, so "a/../b" run in
  // /x gives "/x/b".
  if (p.is_relative()) p = std::filesystem::path(HostCurrentDirectory()) / p;
  std::string s = p.lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

std::optional<std::string> RealHostPath(const std::string& path) {
  char buffer[PATH_MAX];
  // realpath follows symbolic links and fails for a path that does not exist; that failure becomes
  // nullopt.
  if (::realpath(path.c_str(), buffer) == nullptr) return std::nullopt;
  return std::string(buffer);
}

// Length of the part of `host` that `folder` covers, or -1 when it lies outside.
int CoveredLength(const std::string& host, const std::string& folder) {
  // The root covers every path with length 0. The remainder then keeps its leading "/", and the
  // splitter below skips the empty piece this leaves.
  if (folder == "/") return 0;
  if (host.compare(0, folder.size(), folder) != 0) return -1;
  // This boundary check stops folder "/home/a" from covering "/home/ab". It still covers "/home/a"
  // itself and "/home/a/b".
  if (host.size() != folder.size() && host[folder.size()] != '/') return -1;
  return static_cast<int>(folder.size());
}

// The DOS form of an absolute host path through the drive folders as `folder_of` gives
// them; the longest covering folder wins. Names keep their host case unless `upper`.
template <typename FolderOf>
std::optional<std::string> DosPathThrough(const std::string& host, bool upper, FolderOf folder_of) {
  char best = 0;
  int best_length = -1;
  for (char letter = 'C'; letter <= 'Z'; ++letter) {
    if (!IsMapped(letter)) continue;
    std::optional<std::string> folder = folder_of(letter);
    if (!folder) continue;
    int length = CoveredLength(host, *folder);
    // The comparison is strict, so when two folders cover equally the earlier letter wins. With
    // C=/ and D=/srv, the path "/srv/x" scores 0 on C and 4 on D, so it goes to D.
    if (length > best_length) best = letter, best_length = length;
  }
  if (best == 0) return std::nullopt;
  std::vector<std::string> parts;
  std::string rest = host.substr(best_length);
  size_t start = 0;
  while (start < rest.size()) {
    size_t end = rest.find('/', start);
    if (end == std::string::npos) end = rest.size();
    // Empty pieces, from a leading slash or a doubled one, add no name.
    if (end > start) {
      std::string_view part(rest.data() + start, end - start);
      // A host name with no 8.3 form cannot be reached from DOS.
      if (!IsValid83(part)) return std::nullopt;
      parts.push_back(upper ? Upper(part) : std::string(part));
    }
    start = end + 1;
  }
  return FormatPath(best, parts);
}

std::optional<std::string> DosForm(const std::string& host_path, bool upper) {
  std::string host = NormalHostPath(host_path);
  // First the lexical folders are tried. Only on a miss are both sides resolved through symbolic
  // links; a drive whose folder cannot be resolved is skipped.
  auto plain = DosPathThrough(
      host, upper, [](char letter) -> std::optional<std::string> { return Drive(letter).folder; });
  if (plain) return plain;
  // The same folder reached through symbolic links (getcwd gives the resolved path).
  std::optional<std::string> real = RealHostPath(host);
  if (!real) return std::nullopt;
  return DosPathThrough(*real, upper,
                        [](char letter) { return RealHostPath(Drive(letter).folder); });
}

std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

bool MapOne(std::string_view item, std::string* error) {
  size_t eq = item.find('=');
  // Without an "=" the letter stays empty and fails the check below, so eq + 1 is reached only
  // when "=" is present.
  std::string letter = eq == std::string_view::npos ? "" : Trim(item.substr(0, eq));
  // Both "C" and "C:" are accepted before the equals sign.
  if (letter.size() == 2 && letter[1] == ':') letter.pop_back();
  if (letter.size() != 1 || !std::isalpha(static_cast<unsigned char>(letter[0]))) {
    if (error) {
      *error = "Drive mapping \"" + std::string(item) + "\" is not of the form C=/folder";
    }
    return false;
  }
  // Whether the letter lies in range is checked by MapDrive, which rejects A and B.
  return MapDrive(letter[0], Trim(item.substr(eq + 1)), error);
}

int64_t DriveSpace(char drive, bool free_space) {
  // Drive 0 means the current drive.
  if (drive == 0) drive = CurrentDrive();
  if (!IsMapped(drive)) return -1;
  struct statvfs vfs;
  if (::statvfs(Drive(drive).folder.c_str(), &vfs) != 0) return -1;
  // f_bavail counts the blocks an unprivileged user may still use. Multiplied by the fragment size
  // f_frsize, it gives bytes.
  uint64_t blocks = free_space ? vfs.f_bavail : vfs.f_blocks;
  return static_cast<int64_t>(blocks * vfs.f_frsize);
}

}  // namespace

bool MapDrive(char letter, const std::string& host_folder, std::string* error) {
  letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  auto fail = [&](const std::string& message) {
    if (error) *error = message;
    return false;
  };
  if (letter < 'C' || letter > 'Z') {
    return fail(std::string("Drive letter ") + letter + ": is not one of C: to Z:");
  }
  std::string name = std::string(1, letter) + ":";
  if (host_folder.empty()) return fail("No folder given for drive " + name);
  struct stat st;
  if (::stat(host_folder.c_str(), &st) != 0) {
    return fail("The folder " + host_folder + " for drive " + name + " does not exist");
  }
  if (!S_ISDIR(st.st_mode)) {
    return fail(host_folder + " for drive " + name + " is not a folder");
  }
  // The folder is stored normalised, so later prefix matching compares like with like. The rest of
  // the drive's state starts again from its default.
  Drive(letter) = DriveState{NormalHostPath(host_folder), {}};
  return true;
}

bool MapDrives(std::string_view spec, std::string* error) {
  // All or nothing: a bad entry leaves the table as it was.
  LayerState saved = State();
  bool any = false;
  size_t start = 0;
  // Using <= lets the piece after the last separator be read. For "C=/a;;D=/b" there are three
  // pieces, and the empty middle one is skipped.
  while (start <= spec.size()) {
    size_t end = spec.find_first_of(";,", start);
    if (end == std::string_view::npos) end = spec.size();
    std::string item = Trim(spec.substr(start, end - start));
    if (!item.empty()) {
      if (!MapOne(item, error)) {
        State() = saved;
        return false;
      }
      any = true;
    }
    start = end + 1;
  }
  if (!any) {
    if (error) *error = "No drive mapping given (expected C=/folder)";
    return false;
  }
  return true;
}

void ClearDrives() {
  // Pending background deletes finish before the table they may rely on is reset.
  WaitForBackgroundDeletes();
  State() = LayerState{};
  StartFolder().clear();
  ForgetAllFolders();
}

std::string DriveFolder(char letter) {
  return IsMapped(letter) ? Drive(letter).folder : "";
}

void UseDefaultDrives() {
  for (char letter = 'C'; letter <= 'Z'; ++letter) {
    // Any existing mapping leaves the table alone; the root becomes C: only when none exists.
    if (IsMapped(letter)) return;
  }
  Drive('C') = DriveState{"/", {}};
}

void AdoptHostCurrentDirectory() {
  std::string cwd = NormalHostPath(HostCurrentDirectory());
  // In the host's case, so that of two folders differing only in case the right one is
  // current.
  std::optional<std::string> start = DosForm(cwd, false);
  // When no drive reaches the working directory, it is mapped to the highest free letter,
  // searching down from Z.
  for (char letter = 'Z'; !start && letter >= 'C'; --letter) {
    if (!IsMapped(letter) && MapDrive(letter, cwd, nullptr)) start = std::string(1, letter) + ":\\";
  }
  // The start folder is recorded only once the change of directory succeeds, and it is kept in the
  // DOS form that CurrentDirectory reports.
  if (start && ChangeDirectory(*start) == kOk) StartFolder() = CurrentDirectory();
}

std::string StartDirectory() {
  return StartFolder();
}

std::optional<std::string> DosPath(const std::string& host_path) {
  return DosForm(host_path, true);
}

int64_t DiskFree(char drive) {
  return DriveSpace(drive, true);
}
int64_t DiskSize(char drive) {
  return DriveSpace(drive, false);
}

}  // namespace dos
