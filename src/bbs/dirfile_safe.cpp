// Changing many records of a .DIR file so that a crash at any moment leaves the list
// whole: the append, the rebuild through a new file put in the list's place, the in-place
// write behind a rollback journal, and the recovery that whoever opens a list runs first.
//
// The journal NAME.DJ$ beside NAME.DIR, little-endian:
//   0   8 bytes  "MVJRNL2" and 1Ah
//   8   8 bytes  the list's length in bytes when the journal was written
//   16  4 bytes  m, the number of runs of neighbouring records held
//   20  m times  4 bytes first record number, 4 bytes count c, then the c records'
//                original bytes (147 each)
//   end 8 bytes  Check64 of every byte before it
// A journal of any other length or check was cut off while it was written: the list had
// not been touched yet, and the journal is deleted. The first form, "MVJRNL1", held m
// single records (4 bytes number, 147 bytes) and ended in a 4-byte FNV-1a hash; a crash
// under an earlier MORVEL may have left one, and it is rolled back the same way. Once the
// list's new records are on the disk, the magic is overwritten with "MVJRNL-" and 1Ah
// before the journal is deleted: should the deletion be lost, the check fails and the
// journal goes unread.
#include <algorithm>
#include <bit>
#include <cstring>

#include "bbs/dirfile.h"
#include "bbs/files.h"
#include "dos/bytes.h"

namespace bbs {
namespace {

constexpr size_t kRecord = kFileEntrySize;
constexpr char kJournalMagic[8] = {'M', 'V', 'J', 'R', 'N', 'L', '2', '\x1A'};
constexpr char kJournalMagicV1[8] = {'M', 'V', 'J', 'R', 'N', 'L', '1', '\x1A'};
constexpr size_t kJournalHead = 20;
constexpr size_t kRunHead = 8;
constexpr size_t kV1Item = 4 + kRecord;
// Journal bytes gathered before a write; a longer run goes out straight from the image.
constexpr size_t kStage = 64 * 1024;
// How much is written before the disk is set to work on it.
constexpr size_t kFlushStep = 1 << 20;
// Records read and written at a time by the rebuild.
constexpr int32_t kChunkRecords = 512;

uint32_t Fnv1a(const uint8_t* p, size_t n) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
  return h;
}

// A 64-bit check over a stream of bytes that may arrive in pieces of any size. It takes
// 32 bytes at a time in four lanes that do not wait on each other, so a journal of 5 MB is
// checked in a fraction of a millisecond (FNV-1a, a byte at a time, took five).
struct Check64 {
  static constexpr uint64_t kP1 = 0x9E3779B185EBCA87u, kP2 = 0xC2B2AE3D27D4EB4Fu,
                            kP3 = 0x165667B19E3779F9u;
  uint64_t lane[4] = {kP1 + kP2, kP2, 0, 0 - kP1};
  uint8_t carry[32] = {};
  size_t carried = 0;
  uint64_t length = 0;

  static uint64_t Round(uint64_t lane, uint64_t word) {
    return std::rotl(lane + word * kP2, 31) * kP1;
  }
  void Block(const uint8_t* p) {
    for (int k = 0; k < 4; ++k) lane[k] = Round(lane[k], dos::Le64(p + 8 * k));
  }
  void Add(const uint8_t* p, size_t n) {
    length += n;
    if (carried > 0) {
      const size_t take = std::min(n, sizeof carry - carried);
      std::memcpy(carry + carried, p, take);
      carried += take;
      p += take;
      n -= take;
      if (carried < sizeof carry) return;
      Block(carry);
      carried = 0;
    }
    for (; n >= sizeof carry; p += sizeof carry, n -= sizeof carry) Block(p);
    std::memcpy(carry, p, n);
    carried = n;
  }
  uint64_t Value() const {
    Check64 end = *this;
    std::memset(end.carry + carried, 0, sizeof carry - carried);
    end.Block(end.carry);
    uint64_t h = std::rotl(end.lane[0], 1) + std::rotl(end.lane[1], 7) +
                 std::rotl(end.lane[2], 12) + std::rotl(end.lane[3], 18);
    h ^= length;
    h = (h ^ (h >> 33)) * kP2;
    h = (h ^ (h >> 29)) * kP3;
    return h ^ (h >> 32);
  }
};

uint64_t Check64Of(const uint8_t* p, size_t n) {
  Check64 check;
  check.Add(p, n);
  return check.Value();
}

// The path with the extension of its last component replaced.
std::string WithExtension(std::string_view dos_path, std::string_view ext) {
  const size_t name = dos_path.find_last_of("\\:") + 1;  // npos + 1 == 0
  const size_t dot = dos_path.find('.', name);
  return std::string(dos_path.substr(0, dot)) + "." + std::string(ext);
}

bool Exists(std::string_view dos_path) {
  uint8_t attributes = 0;
  return dos::GetAttributes(dos_path, &attributes) == dos::kOk;
}

// Deletes a name and makes the deletion survive a power cut.
int DeleteFlushed(std::string_view dos_path) {
  if (int e = dos::Delete(dos_path)) return e;
  return dos::FlushFolderOf(dos_path);
}

int WriteAt(dos::File& file, int64_t offset, const uint8_t* bytes, size_t n) {
  if (int e = dos::TrySeek(file, offset)) return e;
  size_t written = 0;
  if (int e = dos::TryWrite(file, bytes, n, &written)) return e;
  return written == n ? dos::kOk : dos::kWriteFault;
}

// Writes n bytes at the file's position and sets the disk to work on them once a
// megabyte has gathered (`unflushed` counts it across calls), so that the flush which
// follows waits for little more than the last one.
int WriteAhead(dos::File& file, const uint8_t* p, size_t n, size_t& unflushed) {
  size_t written = 0;
  if (int e = dos::TryWrite(file, p, n, &written)) return e;
  if (written != n) return dos::kWriteFault;
  if ((unflushed += n) >= kFlushStep) {
    dos::StartFlush(file);
    unflushed = 0;
  }
  return dos::kOk;
}

// Where each record of an image starts.
std::vector<const uint8_t*> RecordsOf(const std::vector<uint8_t>& image) {
  std::vector<const uint8_t*> records(image.size() / kRecord);
  for (size_t k = 0; k < records.size(); ++k) records[k] = &image[k * kRecord];
  return records;
}

// Record numbers in rising order as runs of neighbours: {first, count}.
std::vector<std::pair<uint32_t, uint32_t>> RunsOf(const std::vector<uint32_t>& records) {
  std::vector<std::pair<uint32_t, uint32_t>> runs;
  for (size_t k = 0; k < records.size();) {
    size_t end = k + 1;
    while (end < records.size() && records[end] == records[end - 1] + 1) ++end;
    runs.emplace_back(records[k], static_cast<uint32_t>(end - k));
    k = end;
  }
  return runs;
}

// Writes the given records (rising numbers) over the list, record k's bytes from
// `source(k)`: each run of neighbours gathered in a stage and written in large pieces.
template <typename Source>
int WriteRecordsOf(dos::File& file, const std::vector<uint32_t>& records, Source source) {
  constexpr size_t kStageRecords = 1024;
  std::vector<uint8_t> stage;
  stage.reserve(kStageRecords * kRecord);
  size_t unflushed = 0;
  for (const auto& [first, count] : RunsOf(records)) {
    if (int e = dos::TrySeek(file, int64_t{first} * int64_t{kRecord})) return e;
    for (uint32_t k = first, end = first + count; k < end;) {
      stage.clear();
      for (; k < end && stage.size() < kStageRecords * kRecord; ++k) {
        const uint8_t* bytes = source(k);
        stage.insert(stage.end(), bytes, bytes + kRecord);
      }
      if (int e = WriteAhead(file, stage.data(), stage.size(), unflushed)) return e;
    }
  }
  return dos::kOk;
}

// The journal's bytes on their way to the file: small pieces gathered in a stage, a long
// run written straight from the list's image, the check kept over all of them.
struct JournalSink {
  dos::File& file;
  Check64 check;
  std::vector<uint8_t> stage;
  int error = dos::kOk;
  size_t unflushed = 0;

  // A megabyte at most at a time, so that the disk starts on a long run before all of it
  // is written.
  void Write(const uint8_t* p, size_t n) {
    for (size_t done = 0; done < n && error == dos::kOk;) {
      const size_t piece = std::min(n - done, kFlushStep);
      error = WriteAhead(file, p + done, piece, unflushed);
      done += piece;
    }
  }
  void Drain() {
    if (!stage.empty()) Write(stage.data(), stage.size());
    stage.clear();
  }
  void Put(const uint8_t* p, size_t n) {
    check.Add(p, n);
    PutUnchecked(p, n);
  }
  void PutUnchecked(const uint8_t* p, size_t n) {
    if (stage.size() + n > kStage) Drain();
    if (n >= kStage) return Write(p, n);
    stage.insert(stage.end(), p, p + n);
  }
};

// Writes the journal of `records` (in rising order) of the image `old_bytes` into a new,
// empty file.
int WriteJournal(dos::File& file, int64_t list_length, const std::vector<uint8_t>& old_bytes,
                 const std::vector<uint32_t>& records) {
  const auto runs = RunsOf(records);
  JournalSink sink{file, {}, {}};
  sink.stage.reserve(kStage);
  uint8_t head[kJournalHead];
  std::memcpy(head, kJournalMagic, sizeof kJournalMagic);
  dos::StoreLe64(head + 8, static_cast<uint64_t>(list_length));
  dos::StoreLe32(head + 16, static_cast<uint32_t>(runs.size()));
  sink.Put(head, sizeof head);
  for (const auto& [first, count] : runs) {
    uint8_t run_head[kRunHead];
    dos::StoreLe32(run_head, first);
    dos::StoreLe32(run_head + 4, count);
    sink.Put(run_head, sizeof run_head);
    sink.Put(&old_bytes[static_cast<size_t>(first) * kRecord], count * kRecord);
  }
  uint8_t tail[8];
  dos::StoreLe64(tail, sink.check.Value());
  sink.PutUnchecked(tail, sizeof tail);
  sink.Drain();
  return sink.error;
}

// A whole journal taken apart; false for one that was cut off or is not a journal.
struct Journal {
  int64_t list_length = 0;
  std::vector<uint32_t> records;
  std::vector<uint8_t> image;  // record k's original bytes at k * kRecord

  // Takes record r's original bytes; false for a record past the list's length then,
  // which no journal of ours holds.
  bool Hold(uint64_t r, const uint8_t* bytes) {
    if ((r + 1) * kRecord > static_cast<uint64_t>(list_length)) return false;
    records.push_back(static_cast<uint32_t>(r));
    if (image.size() < (r + 1) * kRecord) image.resize((r + 1) * kRecord);
    std::memcpy(&image[r * kRecord], bytes, kRecord);
    return true;
  }
};

bool ParseJournalV1(const std::vector<uint8_t>& bytes, Journal& journal) {
  const uint32_t m = dos::Le32(&bytes[16]);
  if (bytes.size() != kJournalHead + static_cast<uint64_t>(m) * kV1Item + 4 ||
      Fnv1a(bytes.data(), bytes.size() - 4) != dos::Le32(&bytes[bytes.size() - 4])) {
    return false;
  }
  for (size_t at = kJournalHead; at + 4 < bytes.size(); at += kV1Item) {
    if (!journal.Hold(dos::Le32(&bytes[at]), &bytes[at + 4])) return false;
  }
  return true;
}

bool ParseJournal(const std::vector<uint8_t>& bytes, Journal& journal) {
  if (bytes.size() < kJournalHead + 4) return false;
  journal.list_length = static_cast<int64_t>(dos::Le64(&bytes[8]));
  if (std::memcmp(bytes.data(), kJournalMagicV1, sizeof kJournalMagicV1) == 0) {
    return ParseJournalV1(bytes, journal);
  }
  if (bytes.size() < kJournalHead + 8 ||
      std::memcmp(bytes.data(), kJournalMagic, sizeof kJournalMagic) != 0) {
    return false;
  }
  const size_t end = bytes.size() - 8;
  if (Check64Of(bytes.data(), end) != dos::Le64(&bytes[end])) return false;
  size_t at = kJournalHead;
  for (uint32_t m = dos::Le32(&bytes[16]); m > 0; --m) {
    if (end - at < kRunHead) return false;
    const uint64_t first = dos::Le32(&bytes[at]);
    const uint64_t count = dos::Le32(&bytes[at + 4]);
    at += kRunHead;
    if (count * kRecord > end - at) return false;
    for (uint64_t k = 0; k < count; ++k, at += kRecord) {
      if (!journal.Hold(first + k, &bytes[at])) return false;
    }
  }
  return at == end;
}

int ReadWholeFile(std::string_view dos_path, std::vector<uint8_t>& bytes) {
  dos::File file;
  if (int e = OpenForReading(dos_path, file)) return e;
  bytes.resize(static_cast<size_t>(dos::Size(file)));
  size_t got = 0;
  int error = dos::TryReadAt(file, 0, bytes.data(), bytes.size(), &got);
  bytes.resize(got);
  dos::Close(file);
  return error;
}

// Puts the journal's records back into the list (only those that lie inside both the
// length it recorded and the list as it is now: what the BBS appended since stays), flushes
// the list, then deletes the journal.
int RollBack(std::string_view list_path, std::string_view journal_path) {
  std::vector<uint8_t> bytes;
  if (int e = ReadWholeFile(journal_path, bytes)) return e;
  Journal journal;
  if (ParseJournal(bytes, journal)) {
    dos::File list;
    if (int e = dos::Open(list_path, list)) return e;
    const int64_t end = std::min(journal.list_length, dos::Size(list));
    std::vector<uint32_t> inside;
    for (uint32_t r : journal.records) {
      if (static_cast<int64_t>(r + 1) * static_cast<int64_t>(kRecord) <= end) inside.push_back(r);
    }
    int error = WriteRecordsOf(list, inside,
                               [&](uint32_t r) { return &journal.image[r * kRecord]; });
    if (error == dos::kOk) error = dos::TryFlush(list);
    dos::Close(list);
    if (error) return error;
  }
  return DeleteFlushed(journal_path);
}

// What the rebuild carries from the old list into the new one.
struct RebuildCopy {
  dos::File& old_list;
  dos::File& new_list;
  const std::function<bool(int32_t, const FileEntry&)>& keep;
  const std::function<void(int32_t)>& progress;
  RebuildResult result;
  int32_t read = 1;  // records of the old list read so far (the header is read first)
  std::vector<uint8_t> chunk;

  // Reads the old list's records from `read` up to `end` and writes those to keep after
  // what the new list holds; with `filter` false every one is kept (carried over).
  int CopyUpTo(int32_t end, bool filter) {
    while (read < end) {
      const int32_t want = std::min(kChunkRecords, end - read);
      chunk.resize(static_cast<size_t>(want) * kRecord);
      size_t got = 0;
      if (int e = dos::TryReadAt(old_list, int64_t{read} * int64_t{kRecord}, chunk.data(),
                                 chunk.size(), &got)) {
        return e;
      }
      if (got < chunk.size()) return dos::kReadFault;
      size_t kept = 0;
      for (int32_t i = 0; i < want; ++i) {
        const uint8_t* record = &chunk[static_cast<size_t>(i) * kRecord];
        const bool keep_it = !filter || keep(read + i, DecodeFileEntry(record));
        if (keep_it) std::memmove(&chunk[kept++ * kRecord], record, kRecord);
        if (filter) (keep_it ? result.kept : result.dropped) += 1;
        if (!filter) result.carried += 1;
        if (filter && progress) progress(read + i);
      }
      size_t written = 0;
      if (int e = dos::TryWrite(new_list, chunk.data(), kept * kRecord, &written)) return e;
      if (written != kept * kRecord) return dos::kWriteFault;
      read += want;
    }
    return dos::kOk;
  }
};

// The rebuild's work between the open old list and the created new one; the new list is
// flushed and every record the BBS appended to the old one is in it when this returns 0.
int WriteRebuilt(dos::File& old_list, dos::File& new_list, RebuildCopy& copy) {
  if (int e = dos::CopyPermissions(old_list, new_list)) return e;
  std::array<uint8_t, kRecord> header{};
  size_t got = 0;
  if (int e = dos::TryReadAt(old_list, 0, header.data(), kRecord, &got)) return e;
  if (got < kRecord) return dos::kReadFault;
  if (int e = WriteAt(new_list, 0, header.data(), kRecord)) return e;
  const auto whole_records = [&] {
    return static_cast<int32_t>(dos::Size(old_list) / static_cast<int64_t>(kRecord));
  };
  if (int e = copy.CopyUpTo(whole_records(), true)) return e;
  // Appends that came while the list was read, then while the new one was flushed: the
  // last look at the old list's length is taken just before it is replaced.
  for (;;) {
    if (int e = copy.CopyUpTo(whole_records(), false)) return e;
    StoreEntryCount(header.data(), copy.result.kept + copy.result.carried);
    if (int e = WriteAt(new_list, 0, header.data(), kRecord)) return e;
    if (int e = dos::TryFlush(new_list)) return e;
    if (whole_records() == copy.read) return dos::kOk;
  }
}

}  // namespace

std::string DirJournalPath(std::string_view dos_path) {
  return WithExtension(dos_path, "DJ$");
}
std::string DirRebuildPath(std::string_view dos_path) {
  return WithExtension(dos_path, "DT$");
}
std::string DirBackupPath(std::string_view dos_path) {
  return WithExtension(dos_path, "BAK");
}

int32_t AppendRecord(DirFile& dir, const FileEntry& entry, int* error) {
  const int32_t index = RecordCount(dir);
  const auto bytes = EncodeFileEntry(entry);
  int e = WriteAt(dir.file, int64_t{index} * int64_t{kRecord}, bytes.data(), bytes.size());
  if (e == dos::kOk) e = dos::TryFlush(dir.file);
  if (error) *error = e;
  return e == dos::kOk ? index : -1;
}

RebuildResult RebuildDirFile(std::string_view dos_path,
                             const std::function<bool(int32_t, const FileEntry&)>& keep,
                             const std::function<void(int32_t)>& progress) {
  RebuildResult failed;
  DirFile old_list;
  if ((failed.error = OpenDirFile(dos_path, old_list))) return failed;
  if (RecordCount(old_list) == 0) {
    // No header, nothing to keep or drop: the file is left as it is.
    CloseDirFile(old_list);
    return {};
  }
  const std::string new_path = DirRebuildPath(old_list.file.path);
  dos::File new_list;
  if ((failed.error = dos::Create(new_path, new_list))) {
    CloseDirFile(old_list);
    return failed;
  }
  RebuildCopy copy{old_list.file, new_list, keep, progress, {}, 1, {}};
  int error = WriteRebuilt(old_list.file, new_list, copy);
  dos::Close(new_list);
  if (error == dos::kOk) error = dos::Replace(new_path, old_list.file.path);
  CloseDirFile(old_list);
  if (error) {
    // The list was never touched; the half-made new one goes.
    DeleteFlushed(new_path);
    failed.error = error;
    return failed;
  }
  return copy.result;
}

namespace {

// Written over the magic of a journal whose list has all its new records on the disk: a
// journal that reads so is deleted unread, whether or not its own deletion was saved.
constexpr char kJournalEnded[8] = {'M', 'V', 'J', 'R', 'N', 'L', '-', '\x1A'};

// Writes the journal of `records` of the image whole and flushed, its name saved in its
// folder, and leaves it open. On failure nothing is left behind.
int WriteJournalFile(int64_t list_length, const std::vector<uint8_t>& old_bytes,
                     const std::vector<uint32_t>& records, PendingJournal& pending) {
  if (int e = dos::Create(pending.path, pending.file)) return e;
  int error = WriteJournal(pending.file, list_length, old_bytes, records);
  if (error == dos::kOk) error = dos::TryFlush(pending.file);
  if (error == dos::kOk) error = dos::FlushFolderOf(pending.path);
  if (error) {
    dos::Close(pending.file);
    DeleteFlushed(pending.path);
    return error;
  }
  return dos::kOk;
}

// Marks the journal ended once the list's new records are on the disk, then deletes it.
// Should the mark not be saved, the journal's deletion is (with a flush of its folder).
int EndJournal(PendingJournal& pending) {
  size_t written = 0;
  int error = dos::TrySeek(pending.file, 0);
  if (error == dos::kOk) {
    error = dos::TryWrite(pending.file, kJournalEnded, sizeof kJournalEnded, &written);
  }
  if (error == dos::kOk && written != sizeof kJournalEnded) error = dos::kWriteFault;
  if (error == dos::kOk) error = dos::TryFlushData(pending.file);
  dos::Close(pending.file);
  if (error != dos::kOk) return DeleteFlushed(pending.path);
  // Left behind, an ended journal is deleted by the next open.
  dos::DeleteInBackground(pending.path);
  return dos::kOk;
}

// Once the journal is written: the changed records, their flush, the journal's end.
int FinishJournal(DirFile& dir, PendingJournal& pending, const std::vector<uint8_t>& old_bytes,
                  const std::vector<const uint8_t*>& new_records,
                  const std::vector<uint32_t>& changed) {
  if (pending.writer.joinable()) pending.writer.join();
  // A journal that could not be written left nothing behind, and the list was not touched.
  if (pending.error) return pending.error;
  int error = WriteRecordsOf(dir.file, changed, [&](uint32_t k) { return new_records[k]; });
  if (error == dos::kOk) error = dos::TryFlushData(dir.file);
  if (error == dos::kOk) error = EndJournal(pending);
  if (error == dos::kOk) return dos::kOk;
  dos::Close(pending.file);
  // Put the old bytes back now; should that fail too, the journal stays for the next open.
  if (WriteRecordsOf(dir.file, changed,
                     [&](uint32_t k) { return &old_bytes[k * kRecord]; }) == dos::kOk &&
      dos::TryFlush(dir.file) == dos::kOk) {
    DeleteFlushed(pending.path);
  }
  return error;
}

}  // namespace

std::vector<uint32_t> ChangedRecords(const std::vector<uint8_t>& old_bytes,
                                     const std::vector<const uint8_t*>& new_records) {
  std::vector<uint32_t> changed;
  for (size_t k = 0; k < new_records.size() && (k + 1) * kRecord <= old_bytes.size(); ++k) {
    if (std::memcmp(&old_bytes[k * kRecord], new_records[k], kRecord) != 0) {
      changed.push_back(static_cast<uint32_t>(k));
    }
  }
  return changed;
}

int WriteRecordsJournaled(DirFile& dir, const std::vector<uint8_t>& old_bytes,
                          const std::vector<uint8_t>& new_bytes) {
  const std::vector<const uint8_t*> new_records = RecordsOf(new_bytes);
  return WriteRecordsJournaled(dir, old_bytes, new_records,
                               ChangedRecords(old_bytes, new_records));
}

int WriteRecordsJournaled(DirFile& dir, const std::vector<uint8_t>& old_bytes,
                          const std::vector<const uint8_t*>& new_records,
                          const std::vector<uint32_t>& changed) {
  if (changed.empty()) return dos::kOk;
  PendingJournal pending;
  pending.path = DirJournalPath(dir.file.path);
  pending.error = WriteJournalFile(dos::Size(dir.file), old_bytes, changed, pending);
  return FinishJournal(dir, pending, old_bytes, new_records, changed);
}

void BeginJournaledWrite(DirFile& dir, const std::vector<uint8_t>& old_bytes,
                         PendingJournal& pending) {
  pending.path = DirJournalPath(dir.file.path);
  pending.started = true;
  const int64_t list_length = dos::Size(dir.file);
  pending.writer = std::jthread([&pending, &old_bytes, list_length] {
    std::vector<uint32_t> every(old_bytes.size() / kRecord);
    for (size_t k = 0; k < every.size(); ++k) every[k] = static_cast<uint32_t>(k);
    pending.error = WriteJournalFile(list_length, old_bytes, every, pending);
  });
}

int FinishJournaledWrite(DirFile& dir, PendingJournal& pending,
                         const std::vector<uint8_t>& old_bytes,
                         const std::vector<const uint8_t*>& new_records,
                         const std::vector<uint32_t>& changed) {
  return FinishJournal(dir, pending, old_bytes, new_records, changed);
}

AppendResult AppendRecords(DirFile& dir, const std::vector<FileEntry>& entries,
                           const FileEntry& header) {
  AppendResult result;
  for (const FileEntry& entry : entries) {
    const int32_t at = AppendRecord(dir, entry, &result.error);
    if (at < 0) break;
    if (result.first < 0) result.first = at;
    ++result.appended;
  }
  if (RecordCount(dir) > 0) {
    FileEntry counted = header;
    counted.Blocks = Held16(RecordCount(dir) - 1);
    const auto bytes = EncodeFileEntry(counted);
    if (int e = WriteAt(dir.file, 0, bytes.data(), bytes.size()); e && !result.error) {
      result.error = e;
    }
  }
  return result;
}

int UpdateRecord(DirFile& dir, int32_t index, const std::function<void(FileEntry&)>& change) {
  if (index < 1 || index >= RecordCount(dir)) return dos::kReadFault;
  uint8_t bytes[kRecord];
  size_t got = 0;
  const int64_t at = int64_t{index} * int64_t{kRecord};
  if (int e = dos::TryReadAt(dir.file, at, bytes, kRecord, &got)) return e;
  if (got != kRecord) return dos::kReadFault;
  FileEntry entry = DecodeFileEntry(bytes);
  change(entry);
  const auto out = EncodeFileEntry(entry);
  if (int e = WriteAt(dir.file, at, out.data(), out.size())) return e;
  return dos::TryFlushData(dir.file);
}

RebuildResult CompactDirFile(std::string_view dos_path,
                             const std::function<bool(int32_t, const FileEntry&)>& keep,
                             const std::function<void(int32_t)>& progress) {
  return RebuildDirFile(dos_path, keep, progress);
}

int RecoverDirFile(std::string_view dos_path) {
  const std::string backup = DirBackupPath(dos_path);
  bool list_there = Exists(dos_path);
  if (!list_there && Exists(backup)) {
    // The older remove procedure renamed the list to its backup first: the backup is the
    // whole list.
    if (int e = dos::Rename(backup, dos_path)) return e;
    if (int e = dos::FlushFolderOf(dos_path)) return e;
    list_there = true;
  }
  const std::string journal = DirJournalPath(dos_path);
  if (Exists(journal)) {
    // Without its list a journal has nothing to restore, and would spoil a list made anew.
    if (int e = list_there ? RollBack(dos_path, journal) : DeleteFlushed(journal)) return e;
  }
  // A rebuild cut off before its new list took the list's place.
  const std::string rebuilt = DirRebuildPath(dos_path);
  if (list_there && Exists(rebuilt)) {
    if (int e = DeleteFlushed(rebuilt)) return e;
  }
  return dos::kOk;
}

}  // namespace bbs
