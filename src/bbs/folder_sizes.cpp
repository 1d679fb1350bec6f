/*
 * Sizes a download folder's entries from one directory search: ReadFolderSizes maps each name
 * found to its length, and SizeOfEntry answers from that map for an upper-case 8.3 name, opening
 * the file for any other.
 */
#include "bbs/folder_sizes.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "bbs/files.h"
#include "bbs/helpers.h"
#include "dos/dos.h"

namespace bbs {

FolderSizes ReadFolderSizes(const std::string& folder) {
  FolderSizes sizes{folder, {}};
  std::vector<dos::SearchRec> found;
  // A failed search leaves the map empty, so plain names then size as -1.
  if (dos::FindFiles(folder + "*.*", 0, found) != dos::kOk) return sizes;
  sizes.by_name.reserve(found.size());
  for (dos::SearchRec& rec : found) sizes.by_name.emplace(std::move(rec.name), rec.size);
  return sizes;
}

std::string DiskName(std::string_view stored_name) {
  std::string name = RemoveSpaces(stored_name);
  while (!name.empty() && name.back() == '.') name.pop_back();
  return name;
}

int64_t SizeOfEntry(const FolderSizes& sizes, std::string_view stored_name) {
  const std::string name = DiskName(stored_name);
  const bool plain = dos::IsValid83(name) && std::none_of(name.begin(), name.end(), [](char c) {
                       return std::islower(static_cast<unsigned char>(c));
                     });
  // The stored spelling is opened as it stands, spaces and dots included.
  if (!plain) return FileSizeOf(sizes.folder + std::string(stored_name));
  const auto it = sizes.by_name.find(name);
  return it == sizes.by_name.end() ? -1 : it->second;
}

}  // namespace bbs
