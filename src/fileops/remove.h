// The F3, F4 and F6 screens: taking one entry out of the open area's list, offline and
// back online, and what may then happen to its file: deleted, or copied elsewhere and
// deleted. The work is done by the cores of fileops/entry_ops.h; these screens draw and
// ask. The current area is the one whose record the file list editor loaded
// (fileops::CurrentArea); entries are named by their .DIR record number (1 is the first entry).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "bbs/records.h"
#include "fileops/entry_ops.h"

namespace fileops {

// F3: the entry leaves the list; its file may be deleted or moved to another folder.
void RemoveEntry(int32_t record, std::string_view name);
// F4: the entry stays with Blocks 0; its file may be deleted or moved to another folder.
void MakeOffline(int32_t record, std::string_view name);
// F6: Blocks set again from the size of the file on disk.
void ReturnOnline(int32_t record, std::string_view name);

// The texts of CopyFile's results. The remove screen words result 1 a little
// differently from the offline screen and the move between areas.
enum class CopyTexts { kRemove, kOther };
std::string CopyResultText(int result, CopyTexts texts);

// The screens' answer to "a different file already holds the name": "<name> already
// exists in <folder>" on row 23 and Overwrite / Skip below it, Skip in focus.
Overwrite AskOverwrite(const std::string& name, const std::string& folder);

// "Entries added : " and the records read so far on `row`, as a list is compacted.
void ShowRecordsRead(int row, int32_t records_read);

// The questions about a file whose entry is gone or offline, with the prompt before the
// words. Removed: Kill_It, Move/Then_Kill (into a folder made when missing) or Quit.
// Offline: Delete_It, Move_and_Delete_It (into a folder that must exist already) or
// Leave_It_Alone.
FileChoice AskRemovedFile(const std::string& prompt);
FileChoice AskOfflineFile(const std::string& prompt);

// The box of the offline, online and marked-entry screens: the title screen, a blue box on
// rows 11 to 22 and `title` on its top edge.
void DrawOperationBox(const char* title);

// The field settings the file operations set before their menus and questions.
void UseOperationFieldSettings();
// " Press any key " centred on row 22 in yellow on cyan, then a key wait.
void PressAnyKey();

}  // namespace fileops
