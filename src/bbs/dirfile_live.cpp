// The list's write paths beside a running BBS: appends at the true end, record updates
// over the record's current bytes, and the compaction that drops entries in place. Each
// runs under the list's write lock and, where a crash could leave it half done, behind the
// rollback journal (dirfile_safe.cpp).
#include <algorithm>
#include <array>
#include <bit>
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

// Appends the encoded records under the lock and a journal of the old length; `header` is
// written as record 0 with the new count.
AppendResult Append(DirFile& dir, const std::vector<uint8_t>& bytes, const FileEntry& header) {
  AppendResult result;
  if (bytes.empty()) return result;
  ListLock lock(dir);
  if ((result.error = lock.error())) return result;
  const int32_t at = RecordCount(dir);
  PendingJournal journal;
  journal.path = DirJournalPath(dir.file.path);
  if ((result.error = internal::WriteJournalFile(int64_t{at} * int64_t{kRecord},
                                                 std::vector<uint32_t>{}, {}, journal))) {
    return result;
  }
  int32_t landed = 0;
  result.error = WriteAppended(dir, at, bytes, &landed);
  if (landed > 0) {
    result.first = at;
    result.appended = landed;
  }
  if (landed > 0) {
    int e = WriteHeader(dir, header);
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

// UpdateRecords goes through the list a window of records at a time, so that a list of
// hundreds of thousands of entries is never held whole: it decides every change first,
// keeping of each changed record only the bytes that differ; writes the journal from the
// records as they stand; then reads each window again, checks that its changed records are
// still what the changes were decided on, and writes them with their new bytes.
constexpr int32_t kWindow = 4096;

struct Patches {
  std::vector<uint32_t> records;  // the changed records, rising
  // For each changed record in turn: where its new bytes differ from the old ones (a byte
  // for the first, one for the length) and those bytes.
  std::vector<uint8_t> spans;
  // Each window's first record, a check of its changed records' old bytes, and how many of
  // `records` lie in it.
  struct Window {
    int32_t from;
    uint64_t check;
    size_t changed;
  };
  std::vector<Window> windows;
};

// Exactly `n` records from `first` on, or a DOS error.
int ReadWhole(DirFile& dir, int32_t first, int32_t n, std::vector<uint8_t>& bytes) {
  int32_t got = 0;
  if (int e = ReadRecordBytes(dir, first, n, bytes, &got)) return e;
  return got == n ? dos::kOk : dos::kReadFault;
}

uint64_t Mixed(uint64_t check, const uint8_t* record) {
  return std::rotl(check, 7) ^ internal::CheckOf(record, kRecord);
}

// The records of `rising` (in bounds) that lie in the window of rising[k], as [k, end).
size_t WindowEnd(const std::vector<int32_t>& rising, size_t k) {
  const int32_t limit = rising[k] / kWindow * kWindow + kWindow;
  size_t end = k;
  while (end < rising.size() && rising[end] < limit) ++end;
  return end;
}

int Decide(DirFile& dir, const std::vector<int32_t>& rising,
           const std::function<bool(int32_t, FileEntry&)>& change, Patches& patches) {
  std::vector<uint8_t> window;
  for (size_t k = 0; k < rising.size();) {
    const size_t end = WindowEnd(rising, k);
    const int32_t from = rising[k];
    if (int e = ReadWhole(dir, from, rising[end - 1] + 1 - from, window)) return e;
    uint64_t check = 0;
    const size_t before = patches.records.size();
    for (; k < end; ++k) {
      const uint8_t* old = &window[static_cast<size_t>(rising[k] - from) * kRecord];
      FileEntry entry = DecodeFileEntry(old);
      if (!change(rising[k], entry)) continue;
      const auto now = EncodeFileEntry(entry);
      size_t first = 0, last = kRecord;
      while (first < kRecord && now[first] == old[first]) ++first;
      while (last > first && now[last - 1] == old[last - 1]) --last;
      patches.records.push_back(static_cast<uint32_t>(rising[k]));
      patches.spans.push_back(static_cast<uint8_t>(first));
      patches.spans.push_back(static_cast<uint8_t>(last - first));
      patches.spans.insert(patches.spans.end(), now.begin() + first, now.begin() + last);
      check = Mixed(check, old);
    }
    if (patches.records.size() > before) {
      patches.windows.push_back({from, check, patches.records.size() - before});
    }
  }
  return dos::kOk;
}

// Writes the patches window by window; *written_below is where the records that may have
// been written end. kListChanged, with nothing more written, when a window's changed
// records are no longer what was decided on (a program that does not lock changed one).
int Patch(DirFile& dir, const Patches& patches, int64_t* written_below) {
  std::vector<uint8_t> window;
  std::vector<uint32_t> these;
  size_t next = 0, span = 0;
  for (const Patches::Window& at : patches.windows) {
    const int32_t from = at.from;
    const uint64_t check = at.check;
    const size_t end = next + at.changed;
    const auto to = static_cast<int32_t>(patches.records[end - 1]) + 1;
    if (int e = ReadWhole(dir, from, to - from, window)) return e;
    uint64_t now = 0;
    these.assign(patches.records.begin() + static_cast<ptrdiff_t>(next),
                 patches.records.begin() + static_cast<ptrdiff_t>(end));
    for (uint32_t r : these) {
      uint8_t* record = &window[static_cast<size_t>(r - from) * kRecord];
      now = Mixed(now, record);
      const size_t at = patches.spans[span], n = patches.spans[span + 1];
      std::memcpy(record + at, &patches.spans[span + 2], n);
      span += 2 + n;
    }
    if (now != check) return kListChanged;
    *written_below = int64_t{to} * int64_t{kRecord};
    if (int e = internal::WriteRecords(dir.file, these, [&](uint32_t r) {
          return &window[static_cast<size_t>(r - from) * kRecord];
        })) {
      return e;
    }
    next = end;
  }
  return dos::kOk;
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
  return Append(dir, Encoded(entries), header);
}

int UpdateRecord(DirFile& dir, int32_t index, const std::function<void(FileEntry&)>& change) {
  ListLock lock(dir);
  if (lock.error()) return lock.error();
  if (index < 1 || index >= RecordCount(dir)) return dos::kReadFault;
  // Through the journal as any change in place: a 147-byte write may straddle two of the
  // disk's blocks, and a cut between them would leave part of each entry.
  return UpdateRecords(dir, {index}, [&](int32_t, FileEntry& entry) {
    change(entry);
    return true;
  });
}

int UpdateRecords(DirFile& dir, const std::vector<int32_t>& records,
                  const std::function<bool(int32_t, FileEntry&)>& change, int32_t* changed) {
  if (changed) *changed = 0;
  ListLock lock(dir);
  if (lock.error()) return lock.error();
  const int32_t count = RecordCount(dir);
  std::vector<int32_t> rising;
  rising.reserve(records.size());
  for (int32_t r : records) {
    if (r >= 1 && r < count) rising.push_back(r);
  }
  std::sort(rising.begin(), rising.end());
  rising.erase(std::unique(rising.begin(), rising.end()), rising.end());
  Patches patches;
  if (int e = Decide(dir, rising, change, patches)) return e;
  if (patches.records.empty()) return dos::kOk;
  PendingJournal journal;
  journal.path = DirJournalPath(dir.file.path);
  std::vector<uint8_t> piece;
  const auto as_now = [&](uint32_t first, uint32_t n, int* error) -> const uint8_t* {
    *error = ReadWhole(dir, static_cast<int32_t>(first), static_cast<int32_t>(n), piece);
    return *error == dos::kOk ? piece.data() : nullptr;
  };
  if (int e = internal::WriteJournalFile(dos::Size(dir.file), patches.records, as_now, journal)) {
    return e;
  }
  int64_t written_below = 0;
  int error = Patch(dir, patches, &written_below);
  if (error == dos::kOk) error = dos::TryFlushData(dir.file);
  if (error == dos::kOk) error = internal::EndJournal(journal);
  if (error != dos::kOk) {
    internal::PutBackJournaled(dir.file, journal, written_below);
    return error;
  }
  if (changed) *changed = static_cast<int32_t>(patches.records.size());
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
