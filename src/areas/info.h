// The two read-only information screens of the area list: the system (free memory, the
// program's directories, free space of the current drive) and every drive's space.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace areas {

// Each shows its screen, waits for one key and returns.
void ShowSystemInfo();
void ShowDriveInfo();

// A drive's 29 columns: free space and size with thousands commas, each right-aligned in
// 14 (in K, M, G or T units when wider), or the dotted line when the drive cannot be read.
std::string DriveSpaceText(int64_t free, int64_t size);
// The BBS name in the drive screen's bottom title: without a leading "The " (any case).
std::string BbsNameWithoutThe(std::string_view name);

}  // namespace areas
