// Loading an area's .DIR file into the rows the file list editor shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bbs/areas_data.h"
#include "bbs/records.h"

namespace filelist {

// One row per entry record, in record order (row k is record k), each at most 77
// characters: name (1-12), size (14-21), downloads (23-25), date (27-34), description
// (36 on). No row limit.
extern std::vector<std::string> FileList;

// Reads the area's record into the current area record and its .DIR file into FileList,
// with a progress box. A .DIR file that cannot be opened is reported on screen (after a
// key) and leaves the list empty.
void LoadFileList(const bbs::AreaRef& area);

// The 8-column size of a row: the byte count right-justified, " Offline" for a missing
// or empty file, and K, M, G or T units for a count of more than 8 digits.
std::string SizeText(int64_t size);
// The row of one entry whose disk file has `size` bytes (-1: absent).
std::string FileListRow(const bbs::FileEntry& entry, int64_t size);

}  // namespace filelist
