// Directory search: DOS wildcard matching in the 11-character form of a name, and the
// listing of a folder with the DOS attribute rule.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "dos/dos.h"
#include "dos/internal.h"

namespace dos {

using namespace internal;

namespace {

// The 11-character form in which DOS compared names: the name part padded to 8, the
// extension padded to 3. A "*" fills the rest of its part with "?".
//
//   "X?.DAT"   -> "X?      DAT"
//   "*.*"      -> "???????????"
//   "*"        -> "????????   "   (names without an extension only)
//   "README"   -> "README     "
using FcbName = std::array<char, 11>;

void FillPart(std::string_view part, char* dest, size_t width) {
  for (size_t i = 0; i < part.size() && i < width; ++i) {
    if (part[i] == '*') {
      std::fill(dest + i, dest + width, '?');
      return;
    }
    dest[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(part[i])));
  }
}

FcbName Expand(std::string_view name) {
  FcbName out;
  out.fill(' ');
  if (name == "." || name == "..") {
    std::copy(name.begin(), name.end(), out.begin());
    return out;
  }
  size_t dot = name.find('.');
  FillPart(name.substr(0, dot), out.data(), 8);
  if (dot != std::string_view::npos) FillPart(name.substr(dot + 1), out.data() + 8, 3);
  return out;
}

// The DOS rule: hidden, system and directory entries only when the search asks for them.
bool AttributesPass(uint8_t entry, uint8_t asked) {
  return (entry & ~asked & (kHidden | kSystem | kDirectory)) == 0;
}

struct Entry {
  std::string host_name;
  SearchRec rec;
};

// Stats a directory entry as a search sees it: links to files followed, links to folders
// and anything that is neither file nor folder left out. The name is looked up relative to
// the folder's handle, so the folder's own path is walked once per search, not per file.
bool Visible(int folder_fd, const std::string& name, SearchRec& rec) {
  struct stat st;
  if (::fstatat(folder_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  bool link = S_ISLNK(st.st_mode);
  if (link && ::fstatat(folder_fd, name.c_str(), &st, 0) != 0) return false;
  if (S_ISDIR(st.st_mode) ? link : !S_ISREG(st.st_mode)) return false;
  rec.attr = AttributesOf(st);
  rec.size = S_ISDIR(st.st_mode) ? 0 : st.st_size;
  rec.time = PackFileTime(st.st_mtim);
  return true;
}

SearchRec DotEntry(const std::string& name, const std::string& host) {
  SearchRec rec{name, kDirectory, 0, 0};
  struct stat st;
  if (::stat(host.c_str(), &st) == 0) rec.time = PackFileTime(st.st_mtim);
  return rec;
}

// Splits a search pattern into its folder ("C:\PLX\", "C:", "") and its name pattern.
void SplitPattern(std::string_view pattern, std::string_view& folder, std::string_view& name) {
  size_t cut = pattern.find_last_of("\\/");
  if (cut == std::string_view::npos && pattern.size() >= 2 && pattern[1] == ':') cut = 1;
  size_t name_at = cut == std::string_view::npos ? 0 : cut + 1;
  folder = pattern.substr(0, name_at);
  name = pattern.substr(name_at);
}

}  // namespace

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  FcbName p = Expand(pattern), n = Expand(Upper(name));
  for (size_t i = 0; i < p.size(); ++i) {
    if (p[i] != '?' && p[i] != n[i]) return false;
  }
  return true;
}

int FindFiles(std::string_view pattern, uint8_t attr, std::vector<SearchRec>& out,
              int* passed_over) {
  out.clear();
  if (passed_over) *passed_over = 0;
  std::string_view folder_part, name_part;
  SplitPattern(pattern, folder_part, name_part);
  std::string name_pattern = CleanComponent(name_part);
  Resolved folder;
  // A search names a folder that must exist (an unmapped drive included) and a name in it.
  if (Resolve(folder_part, folder) != kOk || !folder.exists || name_pattern.empty()) {
    return kPathNotFound;
  }
  // The names come from the folder cache: a folder searched several times in one run (the
  // start-up sweep, then the command) is listed once while it stays unchanged.
  const FolderListing* listing = ListFolder(folder.host);
  if (listing == nullptr) return kPathNotFound;
  // Several host spellings of one DOS name are listed once, as the spelling a lookup finds.
  int skipped = listing->invalid;
  if (passed_over) {
    for (const auto& entry : listing->names) skipped += static_cast<int>(entry.second.size()) - 1;
  }
  std::vector<std::pair<std::string_view, const std::string*>> matches;
  const auto take = [&](const std::string& dos_name, const std::vector<std::string>& spellings) {
    matches.emplace_back(dos_name, &PreferredSpelling(spellings, dos_name));
  };
  if (name_pattern.find_first_of("*?") == std::string::npos && IsValid83(name_pattern)) {
    // A plain 8.3 name matches its own DOS form only.
    const auto it = listing->names.find(Upper(name_pattern));
    if (it != listing->names.end()) take(it->first, it->second);
  } else {
    for (const auto& [dos_name, spellings] : listing->names) {
      if (WildcardMatch(name_pattern, dos_name)) take(dos_name, spellings);
    }
  }
  std::sort(matches.begin(), matches.end());
  const int folder_fd = ::open(folder.host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd < 0) return kPathNotFound;

  out.reserve(matches.size() + 2);
  bool wants_folders = (attr & kDirectory) != 0;
  if (wants_folders && !folder.dos.parts.empty()) {
    if (WildcardMatch(name_pattern, ".")) out.push_back(DotEntry(".", folder.host));
    if (WildcardMatch(name_pattern, "..")) out.push_back(DotEntry("..", folder.host + "/.."));
  }
  for (const auto& [dos_name, spelling] : matches) {
    SearchRec rec;
    rec.name = dos_name;
    if (!Visible(folder_fd, *spelling, rec)) continue;
    if (AttributesPass(rec.attr, attr)) out.push_back(std::move(rec));
  }
  ::close(folder_fd);
  if (passed_over) *passed_over = skipped;
  return out.empty() ? kNoMoreFiles : kOk;
}

}  // namespace dos
