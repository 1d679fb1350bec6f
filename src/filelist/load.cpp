#include "filelist/load.h"

#include <algorithm>

#include "bbs/dirfile.h"
#include "bbs/files.h"
#include "bbs/folder_sizes.h"
#include "bbs/helpers.h"
#include "bbs/list_image.h"
#include "bbs/state.h"
#include "dos/dos.h"
#include "fileops/screen_state.h"
#include "tui/keys.h"
#include "tui/screen.h"
#include "tui/text.h"

namespace filelist {

std::vector<std::string> FileList;

namespace {

constexpr size_t kRowWidth = 77;
constexpr int kSizeWidth = 8;
constexpr int kDownloadsWidth = 3;
// Records read from the .DIR file at a time.
constexpr size_t kChunkRecords = 512;

void ShowLoadFailure(int error) {
  tui::ClearWorkArea();
  tui::WriteCentred(12, 14, 1,
                    "Error reading the .DIR file list. - error " + std::to_string(error));
  tui::WriteCentred(16, 14, 1, "Press any key");
  tui::GetKey();
}

std::string ReadingText(const bbs::AreaRecord& area, const std::string& dir_path) {
  std::string text = "Reading " + dir_path;
  if (area.IsMarked()) text += " and Filesizes from CD...";
  return text;
}

}  // namespace

std::string SizeText(int64_t size) {
  if (size <= 0) return " Offline";
  return tui::FitNumber(size, kSizeWidth);
}

std::string FileListRow(const bbs::FileEntry& entry, int64_t size) {
  // A count that does not fit its three columns is shown in units ("1K"), never cut.
  const std::string downloads = tui::FitNumber(entry.Downloads, kDownloadsWidth);
  // Name and date are padded so that every row keeps its columns, whatever the length
  // bytes of the record say; the row is built in one block of its final size.
  std::string row;
  row.reserve(kRowWidth);
  row += tui::LeftJustify(entry.FileName, 12, ' ');
  row += ' ';
  row += SizeText(size);
  row += ' ';
  row += downloads;
  row += ' ';
  row += tui::LeftJustify(entry.UploadDate, 8, ' ');
  row += ' ';
  row.append(entry.Description, 0, kRowWidth - row.size());
  return row;
}

void LoadFileList(const bbs::AreaRef& area) {
  FileList.clear();
  tui::ShowTitleScreen();
  tui::DrawFilledBox(5, 9, 75, 16, 9, 1, 1);
  int error = 0;
  if (!bbs::ReadAreaRecord(area.record, fileops::CurrentArea, &error)) {
    // The record of the area opened before must not stand in for this one: the editor's
    // caption and the operations would name, and act on, the wrong area.
    fileops::CurrentArea = bbs::AreaRecord{};
    tui::WriteAt(13, 1, 12, 1, "IOResult " + std::to_string(error));
    ShowLoadFailure(error);
    return;
  }
  const bbs::AreaRecord& record = fileops::CurrentArea;
  tui::WriteCentred(10, 14, 1, "Area");
  tui::WriteCentred(11, 11, 1, bbs::StripColourCodes(record.AreaName));
  tui::WriteAt(31, 15, 14, 1, "Files loaded: ");
  const std::string dir_path = bbs::DirFilePath(record);
  tui::WriteCentred(13, 15, 1, ReadingText(record, dir_path));

  bbs::DirFile dir;
  if (int error = bbs::OpenDirFileForReading(dir_path, dir); error != 0) {
    ShowLoadFailure(error);
    return;
  }
  if (dir.unrecovered) {
    // A crash's half-written list on a medium that cannot be written: shown as it is.
    tui::WriteCentred(16, 14, 1, "Cut off by a crash; read-only, so not put right");
  }
  const bbs::FolderSizes sizes = bbs::ReadFolderSizes(bbs::EnsureDirectory(record.DownloadPath));
  const int32_t entries = static_cast<int32_t>(bbs::EntriesOf(bbs::RecordCount(dir)));
  FileList.reserve(entries);
  std::vector<uint8_t> chunk;
  for (int32_t done = 0; done < entries;) {
    const int32_t want = std::min<int32_t>(kChunkRecords, entries - done);
    int32_t got = 0;
    if (int error = bbs::ReadRecordBytes(dir, 1 + done, want, chunk, &got)) {
      dos::FatalDiskError(error, dir.file.path);
    }
    for (int32_t i = 0; i < got; ++i) {
      const bbs::FileEntry entry = bbs::DecodeFileEntry(&chunk[i * bbs::kFileEntrySize]);
      FileList.push_back(FileListRow(entry, bbs::SizeOfEntry(sizes, entry.FileName)));
      tui::WriteAt(45, 15, 15, 1, std::to_string(FileList.size()));
    }
    // A file cut short while it was read ends the list at its last whole record.
    if (got < want) break;
    done += got;
  }
  bbs::CloseDirFile(dir);
}

}  // namespace filelist
