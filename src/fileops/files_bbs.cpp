// FILES.BBS read into an index once, the import of descriptions and the safe export.
#include "fileops/files_bbs.h"

#include <unordered_map>

#include "bbs/areas_data.h"
#include "bbs/dirfile.h"
#include "bbs/files.h"
#include "bbs/helpers.h"
#include "bbs/list_image.h"
#include "dos/dos.h"
#include "fileops/screen_state.h"
#include "tui/text.h"

namespace fileops {

namespace {

constexpr size_t kMaxLine = 255;
constexpr size_t kNameColumns = 12;
constexpr char kCtrlZ = '\x1A';

bool LacksDescription(const bbs::FileEntry& entry) {
  return !entry.Description.empty() && entry.Description[0] == '.';
}

// A record whose name is empty and whose first character byte is a blank is a free slot
// that FILES.BBS does not mention.
bool IsBlankSlot(const bbs::FileEntry& entry) {
  return entry.raw[0] == 0 && entry.raw[1] == ' ';
}

// The whole text of a file, or a DOS error.
int ReadWholeFile(const std::string& path, std::string& text) {
  dos::File file;
  if (int error = bbs::OpenForReading(path, file); error != dos::kOk) return error;
  text.resize(static_cast<size_t>(dos::Size(file)));
  text.resize(dos::Read(file, text.data(), text.size()));
  dos::Close(file);
  return dos::kOk;
}

// Writes `text` as the file at `path` without ever leaving a part of it there: a scratch
// file beside it takes the text and is flushed, then replaces the old file in one step.
// On failure the scratch file is removed and the old file is untouched.
int WriteFileSafely(const std::string& folder, const std::string& path, const std::string& text) {
  const std::string scratch = folder + kFilesBbsScratch;
  // One left by a crash (or made read-only by an older MORVEL) would refuse every export.
  if (uint8_t attributes = 0; dos::GetAttributes(scratch, &attributes) == dos::kOk) {
    dos::SetAttributes(scratch, dos::kArchive);
    dos::Delete(scratch);
  }
  dos::File file;
  if (int error = dos::Create(scratch, file); error != dos::kOk) return error;
  size_t written = 0;
  int error = dos::TryWrite(file, text.data(), text.size(), &written);
  if (error == dos::kOk) error = dos::TryFlush(file);
  dos::Close(file);
  // The old file stays open to lend its permissions once the new one has its name: given
  // them before, a read-only scratch could be neither renamed nor deleted.
  dos::File old;
  const bool had_old = bbs::OpenForReading(path, old) == dos::kOk;
  if (error == dos::kOk) error = dos::Replace(scratch, path);
  if (error != dos::kOk) dos::Delete(scratch);
  if (error == dos::kOk && had_old) {
    // The new FILES.BBS keeps who may read and write the old one.
    if (dos::File now; bbs::OpenForReading(path, now) == dos::kOk) {
      error = dos::CopyPermissions(old, now);
      dos::Close(now);
    }
  }
  if (had_old) dos::Close(old);
  return error;
}

// The lines of the FILES.BBS there now, by name: an entry without a description of its
// own is written out with the line that described it.
std::unordered_map<std::string, std::string> DescribingLines(const std::string& path) {
  std::unordered_map<std::string, std::string> lines;
  std::string text;
  if (ReadWholeFile(path, text) != dos::kOk) return lines;
  for (const std::string& line : DosTextLines(text)) {
    FilesBbsIndex one;
    IndexFilesBbsText(line, one);
    for (const auto& [key, description] : one.descriptions) {
      if (description != ".") lines.emplace(key, line);
    }
  }
  return lines;
}

}  // namespace

std::string FilesBbsKey(std::string_view name) {
  std::string key = bbs::RemoveSpaces(name);
  if (!key.empty() && key.back() == '.') key.pop_back();
  return key;
}

std::vector<std::string> DosTextLines(std::string_view text) {
  text = text.substr(0, text.find(kCtrlZ));
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = std::min(text.find_first_of("\r\n", at), text.size());
    lines.emplace_back(text.substr(at, std::min(end - at, kMaxLine)));
    at = end;
    if (at < text.size() && text[at] == '\r') ++at;
    if (at < text.size() && text[at] == '\n') ++at;
  }
  return lines;
}

void IndexFilesBbsText(std::string_view text, FilesBbsIndex& index) {
  for (const std::string& line : DosTextLines(text)) {
    // The name must be followed by blanks up to column 12; a line whose first 12
    // characters hold part of a description names no file.
    std::string key = FilesBbsKey(std::string_view(line).substr(0, kNameColumns));
    if (key.empty() || index.descriptions.count(key) != 0) continue;
    const std::string_view rest =
        std::string_view(line).substr(std::min(line.size(), kNameColumns));
    std::string description = tui::TrimCharacter(rest, 'L', ' ');
    if (description.empty()) description.push_back('.');
    index.descriptions.emplace(std::move(key), std::move(description));
  }
}

std::string FilesBbsPath(const bbs::AreaRecord& area) {
  return bbs::AddBackslash(area.DownloadPath) + "FILES.BBS";
}

int ReadFilesBbs(const bbs::AreaRecord& area, FilesBbsIndex& index) {
  std::string text;
  const int error = ReadWholeFile(FilesBbsPath(area), text);
  if (error == dos::kFileNotFound || error == dos::kPathNotFound) return dos::kOk;
  if (error != dos::kOk) return error;
  IndexFilesBbsText(text, index);
  return dos::kOk;
}

std::string LookupDescription(const FilesBbsIndex& index, std::string_view name) {
  const auto found = index.descriptions.find(FilesBbsKey(name));
  return found == index.descriptions.end() ? "." : found->second;
}

namespace {

// Only the Description field goes over each record as it stands under the list's lock, and
// only while the record still names the same file without a description: a download the
// BBS counted, or a description it wrote, since the list was read is kept. The changes
// that no longer apply are dropped from the result.
int WriteDescriptions(bbs::DirFile& dir, ImportResult& result) {
  std::vector<int32_t> records;
  records.reserve(result.changes.size());
  for (const DescriptionChange& change : result.changes) records.push_back(change.record);
  std::vector<bool> made(result.changes.size(), false);
  size_t next = 0;
  int32_t written = 0;
  const int error = bbs::UpdateRecords(
      dir, records,
      [&](int32_t record, bbs::FileEntry& entry) {
        while (next < result.changes.size() && result.changes[next].record < record) ++next;
        if (next == result.changes.size()) return false;
        const DescriptionChange& change = result.changes[next];
        if (change.record != record || entry.FileName != change.name || !LacksDescription(entry)) {
          return false;
        }
        entry.Description = change.description;
        made[next] = true;
        return true;
      },
      &written);
  if (error != dos::kOk) return error;
  size_t kept = 0;
  for (size_t k = 0; k < result.changes.size(); ++k) {
    if (made[k]) result.changes[kept++] = std::move(result.changes[k]);
  }
  result.changes.resize(kept);
  result.added = written;
  return dos::kOk;
}

}  // namespace

ImportResult ImportFilesBbsCore(const bbs::AreaRecord& area, bool dry_run,
                                const ImportProgress& progress) {
  ImportResult result;
  bbs::DirFile dir;
  if (result.dir_error = bbs::OpenDirForRun(area, dry_run, dir); result.dir_error != dos::kOk)
    return result;
  {
    // FILES.BBS and the image go before the write, which reads the list again under its
    // lock: one list in memory at a time.
    FilesBbsIndex index;
    result.files_bbs_error = ReadFilesBbs(area, index);
    const std::vector<uint8_t> image = bbs::ReadDirImage(dir, &result.dir_error);
    if (result.dir_error != dos::kOk) {
      bbs::CloseDirFile(dir);
      return result;
    }
    const std::string folder = bbs::AddBackslash(area.DownloadPath);
    for (int32_t record = 1; record < bbs::ImageRecords(image); ++record) {
      const bbs::FileEntry entry = bbs::ImageEntry(image, record);
      ++result.checked;
      if (LacksDescription(entry)) {
        std::string description = LookupDescription(index, entry.FileName);
        if (description == ".")
          description = ArchiveDescription(folder + FilesBbsKey(entry.FileName), result.diz);
        if (description != ".") {
          ++result.added;
          result.changes.push_back(
              {record, entry.FileName, description.substr(0, bbs::kDescriptionLength)});
        }
      }
      if (progress) progress(result);
    }
  }
  if (!dry_run) {
    if (result.added > 0) result.write_error = WriteDescriptions(dir, result);
    if (result.write_error == dos::kOk) result.write_error = bbs::WriteHeader(dir, WorkingRecord);
  }
  bbs::CloseDirFile(dir);
  return result;
}

std::string FilesBbsLine(const bbs::FileEntry& entry) {
  return tui::LeftJustify(entry.FileName, kNameColumns, ' ') + "  " + entry.Description;
}

ExportResult ExportFilesBbsCore(const bbs::AreaRecord& area, bool dry_run,
                                const ExportProgress& progress) {
  ExportResult result;
  result.path = FilesBbsPath(area);
  if (area.IsCdRom()) {
    result.cd_rom = true;
    return result;
  }
  bbs::DirFile dir;
  if (result.dir_error = bbs::OpenDirForRun(area, dry_run, dir); result.dir_error != dos::kOk)
    return result;
  const std::vector<uint8_t> image = bbs::ReadDirImage(dir, &result.dir_error);
  if (result.dir_error != dos::kOk) {
    bbs::CloseDirFile(dir);
    return result;
  }
  const auto describing = DescribingLines(result.path);
  std::string text;
  for (int32_t record = 1; record < bbs::ImageRecords(image); ++record) {
    const bbs::FileEntry entry = bbs::ImageEntry(image, record);
    if (IsBlankSlot(entry)) continue;
    const auto kept =
        LacksDescription(entry) ? describing.find(FilesBbsKey(entry.FileName)) : describing.end();
    text += kept != describing.end() ? kept->second : FilesBbsLine(entry);
    text += "\r\n";
    ++result.lines;
    if (progress) progress(result);
  }
  if (!dry_run) {
    result.write_error = WriteFileSafely(bbs::AddBackslash(area.DownloadPath), result.path, text);
    if (int e = bbs::WriteHeader(dir, WorkingRecord);
        e != dos::kOk && result.write_error == dos::kOk) {
      result.write_error = e;
    }
  }
  bbs::CloseDirFile(dir);
  return result;
}

}  // namespace fileops
