// The case-folding cache: for each host folder looked into, its visible (8.3) names by
// their upper-case DOS form. A folder's entry holds as long as the folder's stamp
// (identity, size, modification and change times, to the nanosecond) stays the same, so
// thousands of lookups in one area cost one scan, whatever date the folder carries.
// Creates, renames and deletes made through the layer are written into the entry, so a
// loop that changes a large folder does not rescan it after every step.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <unordered_map>

#include "dos/dos.h"
#include "dos/internal.h"

namespace dos::internal {
namespace {

// What tells that a folder's names may have changed: any change of a name moves the
// modification time (and the change time), and on many file systems the size.
struct Stamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  struct timespec mtime {};
  struct timespec ctime {};
};

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool Before(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

Stamp StampOf(const struct stat& st) {
  return Stamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

bool SameFolder(const Stamp& a, const struct stat& st) {
  return a.device == st.st_dev && a.inode == st.st_ino;
}

bool Unchanged(const Stamp& a, const struct stat& st) {
  return SameFolder(a, st) && a.size == st.st_size && SameTime(a.mtime, st.st_mtim) &&
         SameTime(a.ctime, st.st_ctim);
}

struct FolderNames {
  Stamp stamp;
  FolderListing listing;
  // A folder changed while it was being scanned may change again within the same clock
  // tick without its time moving; such an entry is rescanned at its next use. Only the
  // scan's own ticks count: a folder dated in the future (clock skew on a share, a
  // restored backup, a disk image in local time) is as settled as one dated in the past.
  bool settled = false;
};

// Beyond this many folders the cache starts afresh (a walk over a whole drive).
constexpr size_t kMaxFolders = 4096;

std::unordered_map<std::string, FolderNames>& Cache() {
  static std::unordered_map<std::string, FolderNames> cache;
  return cache;
}

int64_t scans = 0;

bool Scan(const std::string& folder, const struct stat& st, FolderNames& out) {
  // File systems stamp times from the coarse clock (or a finer one, never behind it):
  // a change made during the scan is stamped between the coarse time before it and the
  // fine time after it.
  struct timespec scan_start {
  }, scan_end{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &scan_start);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return false;
  ++scans;
  out = FolderNames{};
  out.stamp = StampOf(st);
  while (struct dirent* entry = ::readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (!IsValid83(name)) {
      ++out.listing.invalid;
      continue;
    }
    out.listing.names[Upper(name)].emplace_back(name);
  }
  ::closedir(dir);
  ::clock_gettime(CLOCK_REALTIME, &scan_end);
  out.settled = Before(st.st_mtim, scan_start) || Before(scan_end, st.st_mtim);
  for (auto& [upper, spellings] : out.listing.names) std::sort(spellings.begin(), spellings.end());
  return true;
}

const FolderNames* Current(const std::string& folder) {
  // Nothing sees a name that is on its way out.
  WaitForBackgroundDeletes();
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    Cache().erase(folder);
    return nullptr;
  }
  auto& cache = Cache();
  auto it = cache.find(folder);
  if (it != cache.end() && it->second.settled && Unchanged(it->second.stamp, st)) {
    return &it->second;
  }
  if (it == cache.end()) {
    if (cache.size() >= kMaxFolders) cache.clear();
    it = cache.emplace(folder, FolderNames{}).first;
  }
  if (!Scan(folder, st, it->second)) {
    cache.erase(it);
    return nullptr;
  }
  return &it->second;
}

}  // namespace

const std::string& PreferredSpelling(const std::vector<std::string>& spellings,
                                     std::string_view wanted) {
  for (const auto& s : spellings) {
    if (s == wanted) return s;
  }
  return spellings.front();
}

Lookup LookupName(const std::string& folder, std::string_view name, std::string* host_name) {
  const FolderNames* names = Current(folder);
  if (names == nullptr) return Lookup::kFolderMissing;
  if (!IsValid83(name)) return Lookup::kNameMissing;
  auto it = names->listing.names.find(Upper(name));
  if (it == names->listing.names.end()) return Lookup::kNameMissing;
  if (host_name) *host_name = PreferredSpelling(it->second, name);
  return Lookup::kFound;
}

const FolderListing* ListFolder(const std::string& folder) {
  const FolderNames* names = Current(folder);
  return names == nullptr ? nullptr : &names->listing;
}

void NoteChange(const std::string& folder, const std::string& host_path) {
  auto& cache = Cache();
  auto it = cache.find(folder);
  if (it == cache.end()) return;
  FolderNames& entry = it->second;
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0 || !SameFolder(entry.stamp, st)) {
    cache.erase(it);
    return;
  }
  // What the folder holds under the name now, whatever the change came to (a rename
  // between two links of one file changes nothing, a failed one may have).
  const std::string name = host_path.substr(host_path.rfind('/') + 1);
  if (IsValid83(name)) {
    struct stat probe;
    const bool present = ::lstat(host_path.c_str(), &probe) == 0;
    const std::string upper = Upper(name);
    auto& spellings = entry.listing.names[upper];
    auto at = std::lower_bound(spellings.begin(), spellings.end(), name);
    const bool listed = at != spellings.end() && *at == name;
    if (present && !listed) spellings.insert(at, name);
    if (!present && listed) spellings.erase(at);
    if (spellings.empty()) entry.listing.names.erase(upper);
  }
  // The entry was current when the change began (the change looked its names up), so the
  // new stamp is the change's own.
  entry.stamp = StampOf(st);
}

void ForgetFolder(const std::string& folder) {
  Cache().erase(folder);
}

void ForgetAllFolders() {
  Cache().clear();
}

}  // namespace dos::internal

namespace dos {

int64_t FolderScans() {
  return internal::scans;
}

}  // namespace dos
