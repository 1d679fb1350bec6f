#include "fileops/lost_files.h"

#include <algorithm>

#include "bbs/areas_data.h"
#include "bbs/dirfile.h"
#include "bbs/files.h"
#include "bbs/helpers.h"
#include "bbs/list_image.h"
#include "bbs/state.h"
#include "dos/dos.h"
#include "fileops/files_bbs.h"
#include "fileops/screen_state.h"
#include "tui/keys.h"
#include "tui/screen.h"
#include "tui/text.h"

namespace fileops {

namespace {

// Reads the names of the entries from record `from` on; gives back the records read, or
// -1 with *error set when the list could not be read (the names are then not all known).
int32_t ReadNamesFrom(bbs::DirFile& dir, ListedNames& listed, int* error, int32_t from = 1) {
  const int32_t records = bbs::RecordCount(dir);
  *error = bbs::ForEachDirRecord(dir, from, [&listed](int32_t, const uint8_t* bytes) {
    listed.names.insert(FilesBbsKey(bbs::ViewFileEntry(bytes).FileName));
  });
  return *error == dos::kOk ? records : -1;
}

// Never offered as files: a .DIR list in the folder (the area's own or another's), the
// journal or new copy that lies beside a list while it is written, a new FILES.BBS before
// it takes the old one's place and a copy before it takes its name (left by a crash, until
// the next start).
constexpr std::string_view kListExtensions[] = {".DIR", ".DJ$", ".DT$"};
bool IsListOrScratch(std::string_view name) {
  const std::string upper = tui::UpperCaseText(name);
  if (upper == kFilesBbsScratch || upper == bbs::kCopyScratch) return true;
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos) return false;
  const std::string extension = tui::UpperCaseText(name.substr(dot));
  return std::find(std::begin(kListExtensions), std::end(kListExtensions), extension) !=
         std::end(kListExtensions);
}

// The added files whose description came from FILES.BBS, and from the file itself.
int32_t FromFilesBbs(const std::vector<LostFile>& files) {
  return static_cast<int32_t>(
      std::count_if(files.begin(), files.end(), [](const LostFile& f) { return f.from_files_bbs; }));
}
int32_t FromArchive(const std::vector<LostFile>& files) {
  return static_cast<int32_t>(std::count_if(files.begin(), files.end(), [](const LostFile& f) {
    return !f.from_files_bbs && f.description != ".";
  }));
}

// What every entry of one scan shares: the sysop as uploader, today's date and its day
// number (one date for the whole scan, even one that runs past midnight).
bbs::FileEntry UploadBySysopToday() {
  bbs::FileEntry entry = bbs::BlankFileEntry();
  entry.UploadedBy = bbs::Facts().SysopName.substr(0, bbs::kUploadedByLength);
  entry.UploadDate = bbs::TodayString();
  entry.UploadDay = bbs::DayNumberOfDate(entry.UploadDate);
  return entry;
}

bbs::FileEntry EntryFromUpload(const bbs::FileEntry& upload, std::string_view disk_name,
                               int64_t size, std::string_view description) {
  bbs::FileEntry entry = upload;
  entry.FileName = bbs::PadFileName(disk_name).substr(0, 12);
  entry.Description = std::string(description.substr(0, bbs::kDescriptionLength));
  entry.Blocks = LostFileBlocks(size);
  return entry;
}

}  // namespace

int ReadListedNames(const bbs::AreaRecord& area, ListedNames& listed) {
  bbs::DirFile dir;
  if (int error = bbs::OpenDirForRun(area, true, dir); error != dos::kOk) return error;
  int error = dos::kOk;
  ReadNamesFrom(dir, listed, &error);
  bbs::CloseDirFile(dir);
  return error;
}

bool IsListed(const ListedNames& listed, std::string_view disk_name) {
  return listed.names.count(FilesBbsKey(disk_name)) != 0;
}

uint16_t LostFileBlocks(int64_t size) {
  if (size <= 0) return 0;
  return std::max<uint16_t>(bbs::Held16(size / bbs::kBlockSize), 1);
}

bbs::FileEntry LostFileEntry(std::string_view disk_name, int64_t size,
                             std::string_view description) {
  return EntryFromUpload(UploadBySysopToday(), disk_name, size, description);
}

LostFilesResult AddLostFilesCore(const bbs::AreaRecord& area, bool dry_run,
                                 const LostFilesProgress& progress) {
  using Stop = LostFilesResult::Stop;
  LostFilesResult result;
  bbs::DirFile dir;
  if (result.error = bbs::OpenDirForRun(area, dry_run, dir); result.error != dos::kOk) {
    result.stopped = Stop::kReading;
    return result;
  }
  ListedNames listed;
  const int32_t read = ReadNamesFrom(dir, listed, &result.error);
  if (read < 0) {
    // Without every name listed, files already in the list would be added again.
    result.stopped = Stop::kReading;
    bbs::CloseDirFile(dir);
    return result;
  }
  FilesBbsIndex index;
  result.files_bbs_error = ReadFilesBbs(area, index);

  std::vector<dos::SearchRec> found;
  const std::string folder = bbs::EnsureDirectory(area.DownloadPath);
  // A folder that cannot be searched holds nothing to add.
  dos::FindFiles(folder + "*.*", 0, found, &result.passed_over);
  // The archives' descriptions are read relative to the folder, resolved once.
  dos::FolderHandle handle;
  dos::OpenFolder(folder, handle);
  const bbs::FileEntry upload = UploadBySysopToday();
  std::vector<bbs::FileEntry> entries;
  entries.reserve(found.size());
  result.files.reserve(found.size());
  for (const dos::SearchRec& file : found) {
    ++result.seen;
    if (progress) progress(result);
    if (IsListed(listed, file.name) || IsListOrScratch(file.name)) continue;
    std::string description = LookupDescription(index, file.name);
    const bool from_files_bbs = description != ".";
    if (!from_files_bbs) description = ArchiveDescription(handle, file, result.diz);
    entries.push_back(EntryFromUpload(upload, file.name, file.size, description));
    const bbs::FileEntry& entry = entries.back();
    ++result.added;
    if (from_files_bbs) ++result.described;
    result.files.push_back(
        {file.name, file.size, entry.Blocks, entry.Description, from_files_bbs});
    if (progress) progress(result);
  }
  dos::CloseFolder(handle);
  // The counts of the files kept after some were taken off the end or out of the middle.
  const auto recount = [&result] {
    result.added = static_cast<int32_t>(result.files.size());
    result.described = FromFilesBbs(result.files);
    result.diz.described = FromArchive(result.files);
  };
  if (!dry_run && !entries.empty()) {
    // One append for the whole scan, at the list's true end under its lock: what the BBS
    // added meanwhile stays, a file it listed meanwhile is not listed twice, and the counts
    // are what landed.
    bbs::ListLock lock(dir);
    ListedNames since;
    int error = dos::kOk;
    if (lock.error() == dos::kOk && ReadNamesFrom(dir, since, &error, read) > read) {
      for (size_t k = entries.size(); k-- > 0;) {
        if (!IsListed(since, result.files[k].name)) continue;
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(k));
        result.files.erase(result.files.begin() + static_cast<std::ptrdiff_t>(k));
      }
      recount();
    }
    // A list that could not be read again is not appended to: the BBS may have listed
    // some of these files meanwhile.
    const bbs::AppendResult appended = error != dos::kOk
                                           ? bbs::AppendResult{error, -1, 0}
                                           : bbs::AppendRecords(dir, entries, WorkingRecord);
    if (appended.error != dos::kOk) {
      result.stopped = Stop::kAppending;
      result.error = appended.error;
      result.files.resize(static_cast<size_t>(appended.appended));
      recount();
      if (progress) progress(result);
    }
  }
  bbs::CloseDirFile(dir);
  return result;
}

void AddLostFiles() {
  using Stop = LostFilesResult::Stop;
  tui::ShowTitleScreen();
  tui::DrawFilledBox(25, 8, 57, 18, 9, 1, 1);
  tui::WriteCentred(8, 11, 3, " Add Lost Files ");
  tui::WriteAt(30, 10, 14, 1, "DOS Files checked: 0");
  tui::WriteAt(30, 12, 14, 1, "PLX Files added  : 0");
  tui::WriteAt(30, 14, 14, 1, "FBBS Desc's added: 0");
  tui::WriteAt(30, 15, 14, 1, "DIZ Desc's added : 0");
  const LostFilesResult result =
      AddLostFilesCore(fileops::CurrentArea, false, [](const LostFilesResult& counts) {
        tui::WriteAt(49, 10, 15, 1, std::to_string(counts.seen));
        if (counts.added > 0) tui::WriteAt(49, 12, 15, 1, std::to_string(counts.added));
        if (counts.described > 0) tui::WriteAt(49, 14, 15, 1, std::to_string(counts.described));
        if (counts.diz.described > 0)
          tui::WriteAt(49, 15, 15, 1, std::to_string(counts.diz.described));
      });
  if (result.stopped == Stop::kReading) {
    tui::WriteCentred(11, 14, 1, "Error reading the .DIR file list.");
    return;
  }
  if (result.files_bbs_error != dos::kOk) ShowFilesBbsReadError(fileops::CurrentArea);
  if (result.stopped == Stop::kAppending) {
    // The entries appended before stay; the sysop must see why the scan stopped short.
    tui::WriteCentred(8, 14, 1,
                      "Error writing the .DIR file list - " + std::to_string(result.error));
    tui::WriteCentred(18, 14, 3, " Press any key ");
    tui::GetKey();
    return;
  }
  if (result.added == 0) tui::WriteAt(49, 12, 11, 1, "None");
  if (result.described == 0) tui::WriteAt(49, 14, 11, 1, "None");
  if (result.diz.described == 0) tui::WriteAt(49, 15, 11, 1, "None");
  // Archives whose description could not be read keep ".": the sysop may fill them by hand.
  if (result.diz.NotRead() > 0)
    tui::WriteCentredIn(26, 56, 9, 14, 1,
                        std::to_string(result.diz.NotRead()) + " FILE_ID.DIZ not read");
  tui::WriteAt(30, 16, 15, 1, "Lost file scan complete");
  if (result.passed_over > 0) {
    // Names the BBS cannot see either: say so, or the sysop wonders why they were not added.
    tui::WriteCentredIn(26, 56, 17, 11, 1,
                        std::to_string(result.passed_over) + " non-8.3 names passed over");
  }
  tui::WriteAt(35, 18, 14, 3, " Press any key ");
  tui::GetKey();
}

}  // namespace fileops
