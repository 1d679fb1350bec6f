// What really lies in an area's download folder: every file with its size, sorted by
// name, in a window along the right side of the screen. For looking only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace filelist {

// Whether the listing shows a directory entry of these attributes: everything but an
// entry that is exactly a system file, a volume label or a folder.
bool DiskListingShows(uint8_t attributes);

// One row: the name left-justified in 12 columns, a blank, the size with thousands
// separators right-justified in 12 (in K, M, G or T units when it would not fit).
std::string DiskListingRow(std::string_view name, int64_t size);

struct DiskListing {
  std::vector<std::string> rows;  // sorted as texts, in byte order
  int passed_over = 0;            // host names with no 8.3 form, which DOS cannot see
};
// The rows of a folder ("C:\FILES\UTILS\"); a folder that cannot be searched has none.
DiskListing ReadDiskListing(std::string_view folder);

// Shows the listing of the folder until a closing key. A folder with nothing to list
// shows "Nothing to do in " + folder in a box and waits for a key.
void ShowDiskListing(const std::string& folder);

}  // namespace filelist
