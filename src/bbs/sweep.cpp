// The start-up sweep over every area's folders for what an interrupted write left behind.
#include <set>
#include <string>
#include <vector>

#include "bbs/areas_data.h"
#include "bbs/dirfile.h"
#include "bbs/files.h"
#include "bbs/helpers.h"
#include "bbs/state.h"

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

std::vector<std::string> SweepAreaFolders(const std::vector<AreaRecord>& areas) {
  // Naming an area's folders here must not make them: a missing one holds nothing to put
  // right, and the sysop is asked about missing lists only after this.
  const bool making = Facts().MakeMissingFolders;
  ChangeRunFacts([](RunFacts& f) { f.MakeMissingFolders = false; });
  std::set<std::string> lists, folders;
  for (const AreaRecord& area : areas) {
    if (area.DirFileName.empty()) continue;
    lists.insert(DirFilePath(area));
    if (!area.DownloadPath.empty()) folders.insert(AddBackslash(area.DownloadPath));
  }
  ChangeRunFacts([making](RunFacts& f) { f.MakeMissingFolders = making; });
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

std::vector<std::string> SweepAreaFolders() {
  std::vector<AreaRecord> areas;
  ForEachArea([&](int32_t, const AreaRecord& area) { areas.push_back(area); });
  return SweepAreaFolders(areas);
}

}  // namespace bbs
