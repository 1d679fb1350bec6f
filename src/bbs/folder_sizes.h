// The sizes of the files in a download folder, from one read of the folder: work over many
// entries of an area (loading its list, finding entries, comparing files) sizes each entry
// in memory instead of opening its file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace bbs {

struct FolderSizes {
  std::string folder;                                // EnsureDirectory form
  std::unordered_map<std::string, int64_t> by_name;  // DOS names, as a search gives them
};
FolderSizes ReadFolderSizes(const std::string& folder);

// The stored name as the file system reads it: spaces ignored, trailing dots dropped
// ("README  .   " is the file README).
std::string DiskName(std::string_view stored_name);

// What opening the entry's file would give: its length, or -1. A name the folder's search
// cannot answer for exactly (lower-case letters, which a lookup matches by spelling first,
// or no 8.3 form) is opened as before.
int64_t SizeOfEntry(const FolderSizes& sizes, std::string_view stored_name);

}  // namespace bbs
