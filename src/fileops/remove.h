// Taking one entry out of the open area's list, offline and back online, and what may
// then happen to its file: deleted, or copied elsewhere and deleted. The current area is
// the one whose record the file list editor loaded (bbs::CurrentArea); entries are named
// by their .DIR record number (1 is the first entry).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "bbs/records.h"

namespace fileops {

// F3: the entry leaves the list; its file may be deleted or moved to another folder.
void RemoveEntry(int32_t record, std::string_view name);
// F4: the entry stays with Blocks 0; its file may be deleted or moved to another folder.
void MakeOffline(int32_t record, std::string_view name);
// F6: Blocks set again from the size of the file on disk.
void ReturnOnline(int32_t record, std::string_view name);

// Rebuilds the current area's .DIR file without `record`, showing "Entries added : " and
// the number of records read so far (header included) on `counter_row`. The new list is
// whole on the disk before it takes the old one's place; on failure the old list stays
// and the DOS error is returned (0 when done).
int DropDirEntry(int32_t record, int counter_row);
// Reads entry `record` of the current area's list into the working record; false when
// the list cannot be opened or holds no such entry.
bool ReadWorkingEntry(int32_t record);
// True for an entry's file name (spaces removed) that can only name a file in the area's
// own folder: no folder part, no drive, no wildcard. Other names are never deleted,
// copied or moved.
bool IsPlainFileName(const std::string& name);
// Deletes the file when a search finds it; a failing delete is not reported.
void DeleteIfExists(std::string_view dos_path);

// The texts of CopyFile's results. The remove screen words result 1 a little
// differently from the offline screen and the move between areas.
enum class CopyTexts { kRemove, kOther };
std::string CopyResultText(int result, CopyTexts texts);

// The field settings the file operations set before their menus and questions.
void UseOperationFieldSettings();
// " Press any key " centred on row 22 in yellow on cyan, then a key wait.
void PressAnyKey();

// Blocks for a file of `size` bytes: 128-byte blocks, truncated, 0 for a missing file,
// held at 65535 for 8 MiB and more.
uint16_t BlocksForSize(int64_t size);

}  // namespace fileops
