// Directory search: DOS wildcard matching in the 11-character form of a name, and the
// listing of a folder with the DOS attribute rule.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <map>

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
// and anything that is neither file nor folder left out.
bool Visible(const std::string& host, SearchRec& rec) {
  struct stat st;
  if (::lstat(host.c_str(), &st) != 0) return false;
  bool link = S_ISLNK(st.st_mode);
  if (link && ::stat(host.c_str(), &st) != 0) return false;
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
  DIR* dir = ::opendir(folder.host.c_str());
  if (dir == nullptr) return kPathNotFound;
  // Every visible name by its DOS form; several host spellings of one DOS name are listed
  // once, as the spelling a lookup finds.
  std::map<std::string, std::vector<std::string>> by_dos_name;
  int skipped = 0;
  while (struct dirent* entry = ::readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (!IsValid83(name)) {
      ++skipped;
      continue;
    }
    by_dos_name[Upper(name)].emplace_back(name);
  }
  ::closedir(dir);

  bool wants_folders = (attr & kDirectory) != 0;
  if (wants_folders && !folder.dos.parts.empty()) {
    if (WildcardMatch(name_pattern, ".")) out.push_back(DotEntry(".", folder.host));
    if (WildcardMatch(name_pattern, "..")) out.push_back(DotEntry("..", folder.host + "/.."));
  }
  for (auto& [dos_name, spellings] : by_dos_name) {
    std::sort(spellings.begin(), spellings.end());
    skipped += static_cast<int>(spellings.size()) - 1;
    if (!WildcardMatch(name_pattern, dos_name)) continue;
    SearchRec rec;
    rec.name = dos_name;
    if (!Visible(Join(folder.host, PreferredSpelling(spellings, dos_name)), rec)) continue;
    if (AttributesPass(rec.attr, attr)) out.push_back(std::move(rec));
  }
  if (passed_over) *passed_over = skipped;
  return out.empty() ? kNoMoreFiles : kOk;
}

}  // namespace dos
