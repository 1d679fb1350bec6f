// The list's write paths beside a running BBS: appends at the true end, record updates
// over the record's current bytes, and the compaction that drops entries in place. Each
// runs under the list's write lock and, where a crash could leave it half done, behind the
// rollback journal (dirfile_safe.cpp).
#include <algorithm>
#include <array>
#include <cstring>

#include "bbs/dirfile.h"
#include "bbs/dirfile_internal.h"

namespace bbs {
namespace {

constexpr size_t kRecord = kFileEntrySize;

// The appends' one write, from record `at` on: a failure keeps the whole records that
// landed and cuts a fragment of one away.
int WriteAppended(DirFile& dir, int32_t at, const std::vector<uint8_t>& bytes, int32_t* landed) {
  const int64_t offset = int64_t{at} * int64_t{kRecord};
  size_t written = 0;
  int error = dos::TrySeek(dir.file, offset);
  if (error == dos::kOk) error = dos::TryWrite(dir.file, bytes.data(), bytes.size(), &written);
  if (error == dos::kOk && written != bytes.size()) error = dos::kWriteFault;
  *landed = static_cast<int32_t>(written / kRecord);
  if (error != dos::kOk && written % kRecord != 0) {
    dos::TryTruncate(dir.file, offset + int64_t{*landed} * int64_t{kRecord});
  }
  if (error == dos::kOk) error = dos::TryFlushData(dir.file);
  return error;
}

// Appends the encoded records under the lock and a journal of the old length; `header`,
// when given, is written as record 0 with the new count.
AppendResult Append(DirFile& dir, const std::vector<uint8_t>& bytes, const FileEntry* header) {
  AppendResult result;
  if (bytes.empty()) return result;
  ListLock lock(dir);
  if ((result.error = lock.error())) return result;
  const int32_t at = RecordCount(dir);
  PendingJournal journal;
  journal.path = DirJournalPath(dir.file.path);
  if ((result.error =
           internal::WriteJournalFile(int64_t{at} * int64_t{kRecord}, {}, {}, journal))) {
    return result;
  }
  int32_t landed = 0;
  result.error = WriteAppended(dir, at, bytes, &landed);
  if (landed > 0) {
    result.first = at;
    result.appended = landed;
  }
  if (header && landed > 0) {
    FileEntry counted = *header;
    counted.Blocks = Held16(RecordCount(dir) - 1);
    const auto encoded = EncodeFileEntry(counted);
    int e = internal::WriteAt(dir.file, 0, encoded.data(), encoded.size());
    if (e == dos::kOk) e = dos::TryFlushData(dir.file);
    if (result.error == dos::kOk) result.error = e;
  }
  // What landed is whole on the disk: the journal has nothing more to say.
  internal::DropJournal(journal);
  return result;
}

std::vector<uint8_t> Encoded(const std::vector<FileEntry>& entries) {
  std::vector<uint8_t> bytes;
  bytes.reserve(entries.size() * kRecord);
  for (const FileEntry& entry : entries) {
    const auto one = EncodeFileEntry(entry);
    bytes.insert(bytes.end(), one.begin(), one.end());
  }
  return bytes;
}

// The compaction of an open list, under its lock.
int Compact(DirFile& dir, const std::function<bool(int32_t, const FileEntryView&)>& keep,
            const std::function<void(int32_t)>& progress, RebuildResult& result) {
  ListLock lock(dir);
  if (lock.error()) return lock.error();
  const int64_t length = dos::Size(dir.file);
  const int32_t records = RecordCount(dir);
  if (records == 0) return dos::kOk;  // no header, nothing to keep or drop
  std::vector<uint8_t> image;
  int32_t got = 0;
  if (int e = ReadRecordBytes(dir, 0, records, image, &got)) return e;
  if (got != records) return dos::kReadFault;
  // The kept records from the first dropped one on, in order: what moves down.
  int32_t first_dropped = 0;
  std::vector<uint8_t> moving;
  for (int32_t r = 1; r < records; ++r) {
    const uint8_t* record = &image[static_cast<size_t>(r) * kRecord];
    const bool kept = keep(r, ViewFileEntry(record));
    if (progress) progress(r);
    if (!kept) {
      ++result.dropped;
      if (first_dropped == 0) first_dropped = r;
    } else {
      ++result.kept;
      if (first_dropped > 0) moving.insert(moving.end(), record, record + kRecord);
    }
  }
  if (result.dropped == 0) return dos::kOk;
  // The header and every record from the first dropped one on go to the journal.
  std::vector<uint32_t> journaled{0};
  for (int32_t r = first_dropped; r < records; ++r) journaled.push_back(static_cast<uint32_t>(r));
  PendingJournal journal;
  journal.path = DirJournalPath(dir.file.path);
  if (int e = internal::WriteJournalFile(length, image, journaled, journal)) return e;
  const int64_t cut_to =
      int64_t{first_dropped} * int64_t{kRecord} + static_cast<int64_t>(moving.size());
  int error = internal::WriteAt(dir.file, int64_t{first_dropped} * int64_t{kRecord}, moving.data(),
                                moving.size());
  if (error == dos::kOk) error = dos::TryFlushData(dir.file);
  if (error == dos::kOk) error = internal::CommitCut(journal, cut_to, length);
  if (error == dos::kOk) {
    // Past the commit a failure is finished by the next open, never undone.
    error = internal::CutTail(dir.file, cut_to, length, &result.carried);
    if (error == dos::kOk) return internal::DropJournal(journal);
    dos::Close(journal.file);
    return error;
  }
  // Not committed: the old records go back now; should that fail too, the journal stays
  // for the next open.
  dos::Close(journal.file);
  if (internal::WriteAt(dir.file, int64_t{first_dropped} * int64_t{kRecord},
                        &image[static_cast<size_t>(first_dropped) * kRecord],
                        image.size() - static_cast<size_t>(first_dropped) * kRecord) == dos::kOk &&
      dos::TryFlushData(dir.file) == dos::kOk) {
    internal::DeleteFlushed(journal.path);
  }
  return error;
}

}  // namespace

AppendResult AppendRecords(DirFile& dir, const std::vector<FileEntry>& entries,
                           const FileEntry& header) {
  return Append(dir, Encoded(entries), &header);
}

int32_t AppendRecord(DirFile& dir, const FileEntry& entry, int* error) {
  const AppendResult result = Append(dir, Encoded({entry}), nullptr);
  if (error) *error = result.error;
  return result.error == dos::kOk ? result.first : -1;
}

int UpdateRecord(DirFile& dir, int32_t index, const std::function<void(FileEntry&)>& change) {
  ListLock lock(dir);
  if (lock.error()) return lock.error();
  if (index < 1 || index >= RecordCount(dir)) return dos::kReadFault;
  FileEntry entry;
  if (int e = ReadRecord(dir, index, entry)) return e;
  change(entry);
  if (int e = WriteRecord(dir, index, entry)) return e;
  return dos::TryFlushData(dir.file);
}

int UpdateRecords(DirFile& dir, const std::vector<int32_t>& records,
                  const std::function<bool(int32_t, FileEntry&)>& change, int32_t* changed) {
  if (changed) *changed = 0;
  ListLock lock(dir);
  if (lock.error()) return lock.error();
  std::vector<uint8_t> now;
  int32_t count = 0;
  if (int e = ReadRecordBytes(dir, 0, RecordCount(dir), now, &count)) return e;
  // The new list as the records it holds now, those that change pointing at their new
  // bytes: no second image of a list that may hold hundreds of thousands of entries.
  std::vector<const uint8_t*> new_records(static_cast<size_t>(count));
  for (int32_t r = 0; r < count; ++r) new_records[r] = &now[static_cast<size_t>(r) * kRecord];
  std::vector<int32_t> rising = records;
  std::sort(rising.begin(), rising.end());
  rising.erase(std::unique(rising.begin(), rising.end()), rising.end());
  std::vector<std::array<uint8_t, kRecord>> updated;
  updated.reserve(rising.size());
  std::vector<uint32_t> written;
  for (int32_t r : rising) {
    if (r < 1 || r >= count) continue;
    FileEntry entry = DecodeFileEntry(new_records[r]);
    if (!change(r, entry)) continue;
    updated.push_back(EncodeFileEntry(entry));
    new_records[r] = updated.back().data();
    written.push_back(static_cast<uint32_t>(r));
  }
  if (int e = WriteRecordsJournaled(dir, now, new_records, written)) return e;
  if (changed) *changed = static_cast<int32_t>(written.size());
  return dos::kOk;
}

RebuildResult CompactDirFile(std::string_view dos_path,
                             const std::function<bool(int32_t, const FileEntryView&)>& keep,
                             const std::function<void(int32_t)>& progress) {
  RebuildResult result;
  DirFile dir;
  if ((result.error = OpenDirFile(dos_path, dir))) return result;
  const int error = Compact(dir, keep, progress, result);
  CloseDirFile(dir);
  if (error) return RebuildResult{error, 0, 0, 0};
  return result;
}

}  // namespace bbs
