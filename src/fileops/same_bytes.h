// Telling which files hold the same bytes, for the duplicate search: files of one size
// only, their first 4 KB compared first (which tells most files apart at once), then the
// rest hashed, and the bytes of every file that a hash puts beside another compared.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fileops {

struct SizedFile {
  std::string path;  // DOS path
  int64_t size = 0;  // as the folder gave it; a file no longer that size is not read
};

struct SameBytesResult {
  std::vector<std::vector<size_t>> groups;  // indices into the files, two or more each
  int64_t compared = 0;                     // files of a shared size that were read
  int64_t unreadable = 0;                   // files that could not be read, left out
};

// Groups the files (sizes above 0) whose bytes are the same. `progress` is told how many
// files have been looked at of how many.
SameBytesResult GroupSameBytes(const std::vector<SizedFile>& files,
                               const std::function<void(int64_t done, int64_t total)>& progress);

}  // namespace fileops
