// What the files of the DOS layer share among themselves: the drive table with each
// drive's current directory, DOS path parsing and resolution to host paths, the
// per-folder case-folding cache, and a few conversions. Nothing outside src/dos includes
// this.
#pragma once

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dos/dos.h"

namespace dos::internal {

struct DriveState {
  std::string folder;            // host folder, absolute, no trailing "/" (except "/")
  std::vector<std::string> cwd;  // current directory below the root, DOS components
};
struct LayerState {
  std::array<DriveState, 26> drives;  // index 0 is A:
  char current = 'C';
};
LayerState& State();
bool IsMapped(char letter);
DriveState& Drive(char letter);  // letter must be A..Z (either case)

std::string Upper(std::string_view s);
// Host path of a name inside a host folder.
std::string Join(const std::string& folder, std::string_view name);
// A path component as the DOS file system read it: spaces ignored, trailing dots
// dropped ("FILES   .BBS" -> "FILES.BBS"); "." and ".." are kept as they are.
std::string CleanComponent(std::string_view part);

// A DOS path taken apart: its drive and its components from the root, "." and ".."
// already applied (never above the root), case as given.
struct ParsedPath {
  char drive = 0;
  bool explicit_drive = false;
  std::vector<std::string> parts;
};
// False when the drive is not mapped.
bool ParsePath(std::string_view dos_path, ParsedPath& out);
std::string FormatPath(char drive, const std::vector<std::string>& parts);

// A DOS path found on the host. Every folder on the way exists; the last component may
// not (then `host` spells it as given and `exists` is false).
struct Resolved {
  ParsedPath dos;
  std::string parent;  // host folder holding the last component ("" for a drive root)
  std::string host;
  bool exists = false;
};
// 0, kInvalidDrive or kPathNotFound.
int Resolve(std::string_view dos_path, Resolved& out);

// ---- Folder cache ----
enum class Lookup { kFound, kNameMissing, kFolderMissing };
// The host name that a DOS name stands for in a host folder: among the visible (8.3)
// names equal to it ignoring case, the exact spelling when present, else the first in
// byte order.
Lookup LookupName(const std::string& folder, std::string_view name, std::string* host_name);
// Every name a host folder holds, from the cache (one scan while the folder is unchanged):
// the visible (8.3) names by their upper-case DOS form, each with its host spellings in
// byte order, and how many host names have no 8.3 form. nullptr when the folder is missing
// or cannot be read. Good until the next call into the cache.
struct FolderListing {
  std::unordered_map<std::string, std::vector<std::string>> names;
  int invalid = 0;
};
const FolderListing* ListFolder(const std::string& folder);
// Which of several host spellings of one DOS name a lookup of `wanted` picks.
const std::string& PreferredSpelling(const std::vector<std::string>& spellings,
                                     std::string_view wanted);
// After the layer created, renamed or deleted `host_path` in `folder`: the cached names
// take in what the folder now holds under that name, and the folder's new stamp.
void NoteChange(const std::string& folder, const std::string& host_path);
// Drops what is known of a folder (one that was removed).
void ForgetFolder(const std::string& folder);
void ForgetAllFolders();

// ---- Conversions ----
// A read (writing false) or write failure as a DOS error: EIO is a read or write fault.
int IoError(int err, bool writing);
// DOS attributes of a stat result (folder 10h; file 20h, plus 01h without owner write).
uint8_t AttributesOf(const struct stat& st);
// Packed DOS date (high word) and time (low word) of a host time, local time, clamped to
// the years 1980 to 2107 the format can hold.
uint32_t PackFileTime(const struct timespec& t);

// ---- Fault injection ----
extern bool faults_armed;
// Counts the point, then fails (a DOS error), stops the process, or lets it go on (0) as
// the plan says. A torn write puts the first half of data on fd before stopping.
int FaultHere(FaultOp op, int fd, const void* data, size_t n);
// The injection point before every change on a disk; one branch while no plan is armed.
inline int FaultPoint(FaultOp op, int fd = -1, const void* data = nullptr, size_t n = 0) {
  return __builtin_expect(faults_armed, false) ? FaultHere(op, fd, data, n) : 0;
}

}  // namespace dos::internal
