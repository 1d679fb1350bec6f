// FILES.BBS read into an index once, the import of descriptions and the safe export.
#include "fileops/files_bbs.h"

#include <algorithm>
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
  // One left by a crash (or made read-only by an older MORVEL) would refuse every export;
  // one another MORVEL is writing now is its own, and this export is refused instead.
  if (uint8_t attributes = 0; dos::GetAttributes(scratch, &attributes) == dos::kOk) {
    dos::SetAttributes(scratch, dos::kArchive);
    if (int error = bbs::DeleteUnlessHeld(scratch); error == dos::kLockViolation) return error;
  }
  dos::File file;
  if (int error = dos::CreateHeld(scratch, file); error != dos::kOk) return error;
  size_t written = 0;
  int error = dos::TryWrite(file, text.data(), text.size(), &written);
  if (error == dos::kOk) error = dos::TryFlush(file);
  // The old file stays open to lend its permissions once the new one has its name: given
  // them before, a read-only scratch could be neither renamed nor deleted.
  dos::File old;
  const bool had_old = bbs::OpenForReading(path, old) == dos::kOk;
  if (error == dos::kOk) error = dos::Replace(scratch, path);
  if (error != dos::kOk) dos::Delete(scratch);
  dos::Close(file);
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

}  // namespace

std::string FilesBbsKey(std::string_view name) {
  std::string key = bbs::RemoveSpaces(name);
  if (!key.empty() && key.back() == '.') key.pop_back();
  return key;
}

namespace {

// Calls `each` with every line of DOS text, as DosTextLines splits it.
template <typename Each>
void ForEachDosLine(std::string_view text, Each each) {
  text = text.substr(0, text.find(kCtrlZ));
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = std::min(text.find_first_of("\r\n", at), text.size());
    each(text.substr(at, std::min(end - at, kMaxLine)));
    at = end;
    if (at < text.size() && text[at] == '\r') ++at;
    if (at < text.size() && text[at] == '\n') ++at;
  }
}

bool KeyBefore(const FilesBbsIndex::Line& a, const FilesBbsIndex::Line& b) {
  return a.Key() != b.Key() ? a.Key() < b.Key() : a.at < b.at;
}

// One FILES.BBS line taken apart: the key of the name in its first 12 columns (empty when
// they hold no name: the name must be followed by blanks up to column 12, and a line whose
// first 12 characters hold part of a description names no file) and the description after
// them, leading blanks removed.
struct ParsedLine {
  std::string key;
  std::string_view description;
};
ParsedLine ParseFilesBbsLine(std::string_view line) {
  ParsedLine parsed{FilesBbsKey(line.substr(0, kNameColumns)), {}};
  std::string_view rest = line.substr(std::min(line.size(), kNameColumns));
  rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
  parsed.description = rest;
  return parsed;
}

// True when the description is one: not empty, not ".".
bool Describes(std::string_view description) {
  return !description.empty() && description != ".";
}

// Indexes index.text from `from` on (a text just added).
void IndexFrom(size_t from, FilesBbsIndex& index) {
  const std::string_view all = index.text;
  ForEachDosLine(all.substr(from), [&](std::string_view line) {
    const ParsedLine parsed = ParseFilesBbsLine(line);
    if (parsed.key.empty()) return;
    FilesBbsIndex::Line indexed;
    indexed.at = static_cast<size_t>(parsed.description.data() - all.data());
    indexed.length = static_cast<uint8_t>(parsed.description.size());
    indexed.key_length = static_cast<uint8_t>(parsed.key.size());
    std::copy(parsed.key.begin(), parsed.key.end(), indexed.key.begin());
    index.lines.push_back(indexed);
  });
  // By key, the first line of a name (the lowest place) first; the others go.
  std::sort(index.lines.begin(), index.lines.end(), KeyBefore);
  const auto last = std::unique(index.lines.begin(), index.lines.end(),
                                [](const auto& a, const auto& b) { return a.Key() == b.Key(); });
  index.lines.erase(last, index.lines.end());
}

// The lines of the FILES.BBS there now, by name (the first line of each): an entry without
// a description of its own is written out with the line that described it.
std::unordered_map<std::string, std::string> DescribingLines(const std::string& path) {
  std::unordered_map<std::string, std::string> lines;
  std::string text;
  if (ReadWholeFile(path, text) != dos::kOk) return lines;
  ForEachDosLine(text, [&lines](std::string_view line) {
    const ParsedLine parsed = ParseFilesBbsLine(line);
    // A key the lookup would file under another (a name ending in two dots) finds no line.
    if (!parsed.key.empty() && FilesBbsKey(parsed.key) == parsed.key &&
        Describes(parsed.description)) {
      lines.emplace(parsed.key, std::string(line));
    }
  });
  return lines;
}

}  // namespace

std::vector<std::string> DosTextLines(std::string_view text) {
  std::vector<std::string> lines;
  ForEachDosLine(text, [&](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

void IndexFilesBbsText(std::string_view text, FilesBbsIndex& index) {
  const size_t from = index.text.size();
  index.text += text;
  IndexFrom(from, index);
}

std::string FilesBbsPath(const bbs::AreaRecord& area) {
  return bbs::AddBackslash(area.DownloadPath) + "FILES.BBS";
}

int ReadFilesBbs(const bbs::AreaRecord& area, FilesBbsIndex& index) {
  std::string text;
  const int error = ReadWholeFile(FilesBbsPath(area), text);
  if (error == dos::kFileNotFound || error == dos::kPathNotFound) return dos::kOk;
  if (error != dos::kOk) return error;
  // The text read becomes the index's own when it is the first: never held twice.
  const size_t from = index.text.size();
  if (from == 0) {
    index.text = std::move(text);
  } else {
    index.text += text;
  }
  IndexFrom(from, index);
  return dos::kOk;
}

const FilesBbsIndex::Line* FindDescription(const FilesBbsIndex& index, std::string_view name) {
  const std::string key = FilesBbsKey(name);
  const auto found = std::lower_bound(
      index.lines.begin(), index.lines.end(), key,
      [](const FilesBbsIndex::Line& line, std::string_view k) { return line.Key() < k; });
  if (found == index.lines.end() || found->Key() != key) return nullptr;
  return Describes(std::string_view(index.text).substr(found->at, found->length)) ? &*found
                                                                                  : nullptr;
}

std::string LookupDescription(const FilesBbsIndex& index, std::string_view name) {
  const FilesBbsIndex::Line* line = FindDescription(index, name);
  return line ? index.text.substr(line->at, line->length) : ".";
}

namespace {

// Only the Description field goes over each record as it stands under the list's lock, and
// only while the record still names the same file without a description: a download the
// BBS counted, or a description it wrote, since the list was read is kept. The changes
// that no longer apply are dropped from the result.
int WriteDescriptions(bbs::DirFile& dir, ImportResult& result) {
  std::vector<int32_t> records;
  records.reserve(result.taken.size());
  for (const TakenDescription& one : result.taken) records.push_back(one.record);
  std::vector<bool> made(result.taken.size(), false);
  int32_t written = 0;
  const int error = bbs::UpdateRecords(
      dir, records,
      [&](int32_t record, bbs::FileEntry& entry) {
        const auto found =
            std::lower_bound(result.taken.begin(), result.taken.end(), record,
                             [](const TakenDescription& one, int32_t r) { return one.record < r; });
        if (found == result.taken.end() || found->record != record ||
            entry.FileName != result.Name(*found) || !LacksDescription(entry)) {
          return false;
        }
        entry.Description = result.Description(*found);
        made[static_cast<size_t>(found - result.taken.begin())] = true;
        return true;
      },
      &written);
  if (error != dos::kOk) return error;
  size_t kept = 0;
  for (size_t k = 0; k < result.taken.size(); ++k) {
    if (made[k]) result.taken[kept++] = result.taken[k];
  }
  result.taken.resize(kept);
  result.added = written;
  return dos::kOk;
}

// Notes the description taken for one entry.
void Take(ImportResult& result, int32_t record, const bbs::FileEntry& entry, bool from_archive,
          size_t at, size_t length) {
  TakenDescription one;
  one.record = record;
  one.from_archive = from_archive;
  one.at = at;
  one.length = static_cast<uint8_t>(std::min(length, bbs::kDescriptionLength));
  one.name_length = static_cast<uint8_t>(std::min(entry.FileName.size(), one.name.size()));
  std::copy_n(entry.FileName.begin(), one.name_length, one.name.begin());
  result.taken.push_back(one);
  ++result.added;
}

}  // namespace

ImportResult ImportFilesBbsCore(const bbs::AreaRecord& area, bool dry_run,
                                const ImportProgress& progress) {
  ImportResult result;
  bbs::DirFile dir;
  if (result.dir_error = bbs::OpenDirForRun(area, dry_run, dir); result.dir_error != dos::kOk)
    return result;
  {
    // The list is read a piece at a time and FILES.BBS's text stays as it was read, the
    // descriptions taken pointing into it: a list of a quarter of a million entries is
    // imported in little more memory than FILES.BBS takes.
    FilesBbsIndex index;
    result.files_bbs_error = ReadFilesBbs(area, index);
    const std::string folder = bbs::AddBackslash(area.DownloadPath);
    result.dir_error = bbs::ForEachDirRecord(dir, 1, [&](int32_t record, const uint8_t* bytes) {
      const bbs::FileEntry entry = bbs::DecodeFileEntry(bytes);
      ++result.checked;
      if (LacksDescription(entry)) {
        if (const FilesBbsIndex::Line* line = FindDescription(index, entry.FileName)) {
          Take(result, record, entry, false, line->at, line->length);
        } else {
          const std::string description =
              ArchiveDescription(folder + FilesBbsKey(entry.FileName), result.diz);
          if (description != ".") {
            Take(result, record, entry, true, result.archive_texts.size(), description.size());
            result.archive_texts += description.substr(0, bbs::kDescriptionLength);
          }
        }
      }
      if (progress) progress(result);
    });
    if (result.dir_error != dos::kOk) {
      bbs::CloseDirFile(dir);
      // Nothing counts from a list that could not be read whole.
      ImportResult failed;
      failed.dir_error = result.dir_error;
      failed.files_bbs_error = result.files_bbs_error;
      return failed;
    }
    result.files_bbs = std::move(index.text);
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
