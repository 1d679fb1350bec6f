// The case-folding cache: for each host folder looked into, its visible (8.3) names by
// their upper-case DOS form. A folder's entry holds as long as the folder's modification
// time (to the nanosecond) and identity stay the same, so thousands of lookups in one
// area cost one scan; changes made through the layer drop the entry at once.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <unordered_map>

#include "dos/dos.h"
#include "dos/internal.h"

namespace dos::internal {
namespace {

struct FolderNames {
  dev_t device = 0;
  ino_t inode = 0;
  struct timespec mtime {};
  // A folder changed within the clock tick of its scan may change again without its time
  // moving; such an entry is rescanned at its next use.
  bool settled = false;
  std::unordered_map<std::string, std::vector<std::string>> names;  // sorted spellings
};

// Beyond this many folders the cache starts afresh (a walk over a whole drive).
constexpr size_t kMaxFolders = 4096;

std::unordered_map<std::string, FolderNames>& Cache() {
  static std::unordered_map<std::string, FolderNames> cache;
  return cache;
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool Before(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

bool Scan(const std::string& folder, const struct stat& st, FolderNames& out) {
  // File systems stamp times from the coarse clock; read it before the scan so that any
  // later change is stamped at or after it.
  struct timespec scan_time {};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &scan_time);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return false;
  out = FolderNames{};
  out.device = st.st_dev;
  out.inode = st.st_ino;
  out.mtime = st.st_mtim;
  out.settled = Before(st.st_mtim, scan_time);
  while (struct dirent* entry = ::readdir(dir)) {
    std::string_view name = entry->d_name;
    if (!IsValid83(name)) continue;
    out.names[Upper(name)].emplace_back(name);
  }
  ::closedir(dir);
  for (auto& [upper, spellings] : out.names) std::sort(spellings.begin(), spellings.end());
  return true;
}

const FolderNames* Current(const std::string& folder) {
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    Cache().erase(folder);
    return nullptr;
  }
  auto& cache = Cache();
  auto it = cache.find(folder);
  if (it != cache.end() && it->second.settled && it->second.device == st.st_dev &&
      it->second.inode == st.st_ino && SameTime(it->second.mtime, st.st_mtim)) {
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
  auto it = names->names.find(Upper(name));
  if (it == names->names.end()) return Lookup::kNameMissing;
  if (host_name) *host_name = PreferredSpelling(it->second, name);
  return Lookup::kFound;
}

void ForgetFolder(const std::string& folder) {
  Cache().erase(folder);
}

void ForgetAllFolders() {
  Cache().clear();
}

}  // namespace dos::internal
