// The start-up sweep over every area's folders for what an interrupted write left behind.
#include <set>
#include <string>
#include <vector>

#include "bbs/areas_data.h"
#include "bbs/dirfile.h"
#include "bbs/files.h"
#include "bbs/helpers.h"

namespace bbs {
namespace {

// Deletes what the pattern finds in the folder (a folder that is not there holds nothing),
// but for a file another MORVEL holds while it writes it.
void DeleteFound(const std::string& folder, std::string_view pattern) {
  std::vector<dos::SearchRec> found;
  if (dos::FindFiles(folder + std::string(pattern), 0, found) != dos::kOk) return;
  for (const dos::SearchRec& file : found) DeleteUnlessHeld(folder + file.name);
}

}  // namespace

std::vector<std::string> SweepAreaFolders() {
  std::set<std::string> lists, folders;
  ForEachArea([&](int32_t, const AreaRecord& area) {
    if (area.DirFileName.empty()) return;
    lists.insert(DirFilePath(area));
    if (!area.DownloadPath.empty()) folders.insert(AddBackslash(area.DownloadPath));
  });
  std::vector<std::string> unrecovered;
  for (const std::string& list : lists) {
    if (RecoverDirFile(list) != dos::kOk) unrecovered.push_back(list);
  }
  // A new FILES.BBS that never took the old one's place, and a copy that never took its
  // name: neither is anybody's file, unless a MORVEL running now is still writing it.
  for (const std::string& folder : folders) {
    DeleteFound(folder, kFilesBbsScratch);
    DeleteFound(folder, kCopyScratch);
  }
  return unrecovered;
}

}  // namespace bbs
