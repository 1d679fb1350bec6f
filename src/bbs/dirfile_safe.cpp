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
//   then 8 bytes Check64 of every byte before it
//   and, only once a compaction's moved records are on the disk, a cut block:
//        8 bytes  the length the list is cut to, 8 bytes  where the cut part ends (what
//        lies past it the BBS appended: it moves down), 8 bytes  Check64 of those 16
// A journal of any other length or check was cut off while it was written: the list had
// not been touched yet, and the journal is deleted. Without a cut block the journal is
// rolled back: its records are put back, and a fragment of a record past the length it
// recorded (an append cut off in the middle: its journal holds no record) is cut away.
// With one, the compaction is finished instead: what the BBS appended since went to the
// shortened list and must stay there. The first form, "MVJRNL1", held m
// single records (4 bytes number, 147 bytes) and ended in a 4-byte FNV-1a hash; a crash
// under an earlier MORVEL may have left one, and it is rolled back the same way. Once the
// list's new records are on the disk, the magic is overwritten with "MVJRNL-" and 1Ah
// before the journal is deleted: should the deletion be lost, the check fails and the
// journal goes unread.
#include <algorithm>
#include <bit>
#include <cstring>

#include "bbs/dirfile.h"
#include "bbs/dirfile_internal.h"
#include "bbs/files.h"
#include "dos/bytes.h"

namespace bbs {
namespace internal {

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

}  // namespace internal
namespace {

constexpr size_t kRecord = kFileEntrySize;
constexpr char kJournalMagic[8] = {'M', 'V', 'J', 'R', 'N', 'L', '2', '\x1A'};
constexpr char kJournalMagicV1[8] = {'M', 'V', 'J', 'R', 'N', 'L', '1', '\x1A'};
constexpr size_t kJournalHead = 20;
constexpr size_t kRunHead = 8;
constexpr size_t kV1Item = 4 + kRecord;
constexpr size_t kCutBlock = 24;
// Written over the magic of a journal whose list has all its new records on the disk: a
// journal that reads so is deleted unread, whether or not its own deletion was saved.
constexpr char kJournalEnded[8] = {'M', 'V', 'J', 'R', 'N', 'L', '-', '\x1A'};
// Journal bytes gathered before a write; a longer run goes out straight from the image.
constexpr size_t kStage = 64 * 1024;
// How much is written before the disk is set to work on it.
constexpr size_t kFlushStep = 1 << 20;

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

using internal::DeleteFlushed;
using internal::WriteAt;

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

// Records of a long run taken at a time into the journal: a source that reads them from
// the list holds no more than this many in memory.
constexpr uint32_t kJournalPiece = 4096;

// Writes the journal of `records` (in rising order) into a new, empty file, the old bytes
// of each run a piece at a time from `source`.
int WriteJournal(dos::File& file, int64_t list_length, const std::vector<uint32_t>& records,
                 const internal::OldRecords& source) {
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
    for (uint32_t k = first, end = first + count; k < end && sink.error == dos::kOk;) {
      const uint32_t n = std::min(end - k, kJournalPiece);
      int error = dos::kOk;
      const uint8_t* bytes = source(k, n, &error);
      if (bytes == nullptr) return error;
      sink.Put(bytes, size_t{n} * kRecord);
      k += n;
    }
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
  bool cut = false;  // a compaction with its moved records on the disk
  int64_t cut_to = 0, cut_from = 0;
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
  // The runs are walked within the file's bytes first, to find where the check lies.
  const size_t size = bytes.size();
  size_t at = kJournalHead;
  for (uint32_t m = dos::Le32(&bytes[16]); m > 0; --m) {
    if (size - at < kRunHead) return false;
    const uint64_t count = dos::Le32(&bytes[at + 4]);
    at += kRunHead;
    if (count * kRecord > size - at) return false;
    at += count * kRecord;
  }
  if (size - at < 8 || Check64Of(bytes.data(), at) != dos::Le64(&bytes[at])) return false;
  const size_t end = at;
  // A cut block counts only whole, with its check: one torn while it was written leaves
  // the journal as it was before it, to be rolled back.
  const uint8_t* cut = &bytes[end + 8];
  if (size - end == 8 + kCutBlock && Check64Of(cut, 16) == dos::Le64(cut + 16)) {
    journal.cut = true;
    journal.cut_to = static_cast<int64_t>(dos::Le64(cut));
    journal.cut_from = static_cast<int64_t>(dos::Le64(cut + 8));
  }
  for (at = kJournalHead; at < end;) {
    const uint64_t first = dos::Le32(&bytes[at]);
    const uint64_t count = dos::Le32(&bytes[at + 4]);
    at += kRunHead;
    for (uint64_t k = 0; k < count; ++k, at += kRecord) {
      if (!journal.Hold(first + k, &bytes[at])) return false;
    }
  }
  return true;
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
// length it recorded and the list as it is now: what the BBS appended since stays) and cuts
// away a fragment past that length.
int PutBack(dos::File& list, const Journal& journal) {
  const int64_t size = dos::Size(list);
  const int64_t end = std::min(journal.list_length, size);
  std::vector<uint32_t> inside;
  for (uint32_t r : journal.records) {
    if (static_cast<int64_t>(r + 1) * static_cast<int64_t>(kRecord) <= end) inside.push_back(r);
  }
  if (int e = WriteRecordsOf(list, inside, [&](uint32_t r) { return &journal.image[r * kRecord]; }))
    return e;
  const int64_t fragment = size > journal.list_length ? (size - journal.list_length) % kRecord : 0;
  if (fragment > 0) return dos::TryTruncate(list, size - fragment);
  return dos::kOk;
}

// True when a compaction's cut is still to be made: the part to cut is there, holding
// the old bytes it held (once cut, what the BBS appends there differs from them).
bool CutPending(dos::File& list, const Journal& journal) {
  if (dos::Size(list) < journal.cut_from) return false;
  const int64_t to = std::min(journal.list_length, journal.cut_from);
  for (int64_t at = journal.cut_to; at + static_cast<int64_t>(kRecord) <= to; at += kRecord) {
    uint8_t now[kRecord];
    size_t got = 0;
    if (dos::TryReadAt(list, at, now, kRecord, &got) != dos::kOk || got != kRecord) return false;
    if (std::memcmp(now, &journal.image[static_cast<size_t>(at)], kRecord) != 0) return false;
  }
  return true;
}

// Puts what a journal says right in the list, under the list's lock, flushes the list and
// deletes the journal.
int RollBack(std::string_view list_path, std::string_view journal_path) {
  // The journal is read under the list's lock: a writer holds that lock from before it
  // makes its journal until the journal is ended, so what is read then is a journal whose
  // writer is gone (or one ended meanwhile), never one still being written or used. A
  // list that cannot be opened for writing cannot have a live writer either.
  dos::File list;
  int open_error = dos::Open(list_path, list);
  if (open_error == dos::kOk) open_error = dos::LockFile(list);
  const auto done = [&list](int error) {
    dos::Close(list);
    return error;
  };
  if (open_error == dos::kLockViolation) return done(open_error);
  std::vector<uint8_t> bytes;
  if (int e = ReadWholeFile(journal_path, bytes)) {
    return done(e == dos::kFileNotFound ? dos::kOk : e);
  }
  Journal journal;
  if (ParseJournal(bytes, journal)) {
    if (open_error) return done(open_error);
    int error = dos::kOk;
    if (!journal.cut) error = PutBack(list, journal);
    if (error == dos::kOk && journal.cut) {
      // Once cut, only the header's count may be left to bring up to date.
      const int64_t size = dos::Size(list);
      error = CutPending(list, journal)
                  ? internal::CutTail(list, journal.cut_to, journal.cut_from, nullptr)
                  : internal::CutTail(list, size, size, nullptr);
    }
    if (error == dos::kOk) error = dos::TryFlush(list);
    if (error) return done(error);
  }
  const int error = DeleteFlushed(journal_path);
  if (error == dos::kOk || journal.records.empty()) return done(error);
  // One that cannot be deleted (a folder that may be written to but not deleted from)
  // must never be put back again over what is changed later: it is marked ended.
  dos::File file;
  if (dos::Open(journal_path, file) != dos::kOk) return done(error);
  int marked =
      WriteAt(file, 0, reinterpret_cast<const uint8_t*>(kJournalEnded), sizeof kJournalEnded);
  if (marked == dos::kOk) marked = dos::TryFlushData(file);
  dos::Close(file);
  return done(marked == dos::kOk ? dos::kOk : error);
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

namespace internal {

int WriteJournalFile(int64_t list_length, const std::vector<uint32_t>& records,
                     const OldRecords& source, PendingJournal& pending) {
  if (int e = dos::Create(pending.path, pending.file)) return e;
  int error = WriteJournal(pending.file, list_length, records, source);
  if (error == dos::kOk) error = dos::TryFlushWithFolder(pending.file, pending.path);
  if (error) {
    dos::Close(pending.file);
    DeleteFlushed(pending.path);
    return error;
  }
  return dos::kOk;
}

int WriteJournalFile(int64_t list_length, const std::vector<uint8_t>& old_bytes,
                     const std::vector<uint32_t>& records, PendingJournal& pending) {
  return WriteJournalFile(
      list_length, records,
      [&](uint32_t first, uint32_t, int*) { return &old_bytes[size_t{first} * kRecord]; }, pending);
}

int WriteRecords(dos::File& file, const std::vector<uint32_t>& records,
                 const std::function<const uint8_t*(uint32_t)>& source) {
  return WriteRecordsOf(file, records, source);
}

uint64_t CheckOf(const uint8_t* bytes, size_t n) {
  return Check64Of(bytes, n);
}

int PutBackJournaled(dos::File& list, PendingJournal& pending, int64_t below) {
  dos::Close(pending.file);
  std::vector<uint8_t> bytes;
  Journal journal;
  int error = ReadWholeFile(pending.path, bytes);
  if (error == dos::kOk && !ParseJournal(bytes, journal)) error = dos::kReadFault;
  bytes = {};
  if (error) return error;
  std::erase_if(journal.records,
                [&](uint32_t r) { return int64_t{r + 1} * static_cast<int64_t>(kRecord) > below; });
  error = WriteRecordsOf(list, journal.records,
                         [&](uint32_t r) { return &journal.image[size_t{r} * kRecord]; });
  if (error == dos::kOk) error = dos::TryFlush(list);
  if (error == dos::kOk) error = DeleteFlushed(pending.path);
  return error;
}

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

int DropJournal(PendingJournal& pending) {
  dos::Close(pending.file);
  dos::DeleteInBackground(pending.path);
  return dos::kOk;
}

int CommitCut(PendingJournal& pending, int64_t cut_to, int64_t cut_from) {
  uint8_t block[kCutBlock];
  dos::StoreLe64(block, static_cast<uint64_t>(cut_to));
  dos::StoreLe64(block + 8, static_cast<uint64_t>(cut_from));
  dos::StoreLe64(block + 16, Check64Of(block, 16));
  const int64_t end = dos::Size(pending.file);
  if (int e = WriteAt(pending.file, end, block, sizeof block)) return e;
  return dos::TryFlushData(pending.file);
}

int CutTail(dos::File& list, int64_t cut_to, int64_t cut_from, int32_t* carried) {
  // Whole records past the cut are the BBS's appends: they move down, as many as come
  // while they are moved, and the list is cut after the last.
  int64_t moved = 0;
  std::vector<uint8_t> chunk;
  for (;;) {
    const int64_t past = (dos::Size(list) - cut_from) / static_cast<int64_t>(kRecord) *
                         static_cast<int64_t>(kRecord);
    if (past <= moved) break;
    chunk.resize(static_cast<size_t>(past - moved));
    size_t got = 0;
    if (int e = dos::TryReadAt(list, cut_from + moved, chunk.data(), chunk.size(), &got)) return e;
    if (got != chunk.size()) return dos::kReadFault;
    if (int e = WriteAt(list, cut_to + moved, chunk.data(), chunk.size())) return e;
    moved = past;
  }
  if (int e = dos::TryTruncate(list, cut_to + moved)) return e;
  if (carried) *carried = static_cast<int32_t>(moved / static_cast<int64_t>(kRecord));
  // The header counts what the list now holds.
  uint8_t header[kRecord];
  size_t got = 0;
  if (int e = dos::TryReadAt(list, 0, header, kRecord, &got)) return e;
  if (got != kRecord) return dos::kOk;
  StoreEntryCount(header, (cut_to + moved) / static_cast<int64_t>(kRecord) - 1);
  if (int e = WriteAt(list, 0, header, kRecord)) return e;
  return dos::TryFlushData(list);
}

}  // namespace internal

namespace {

using internal::EndJournal;

// kOk when the list still holds `old_bytes` from its start, kListChanged when it does
// not. Read a piece at a time: a list of hundreds of thousands of entries is not held twice.
int StillAsRead(DirFile& dir, const std::vector<uint8_t>& old_bytes) {
  constexpr int32_t kPiece = 4096;
  const auto records = static_cast<int32_t>(old_bytes.size() / kRecord);
  std::vector<uint8_t> now;
  for (int32_t first = 0; first < records; first += kPiece) {
    const int32_t count = std::min(kPiece, records - first);
    int32_t got = 0;
    if (int e = ReadRecordBytes(dir, first, count, now, &got)) return e;
    if (got != count || std::memcmp(now.data(), &old_bytes[static_cast<size_t>(first) * kRecord],
                                    now.size()) != 0) {
      return kListChanged;
    }
  }
  return dos::kOk;
}

// Once the journal is written: a last look under the lock at what was read to decide the
// write (kListChanged, nothing written, when another program changed it meanwhile), the
// changed records, their flush, the journal's end.
int FinishJournal(DirFile& dir, PendingJournal& pending, const std::vector<uint8_t>& old_bytes,
                  const std::vector<const uint8_t*>& new_records,
                  const std::vector<uint32_t>& changed) {
  // The lock is held (since before the journal was begun): the last look is taken while the
  // journal is still on its way to the disk.
  int error = StillAsRead(dir, old_bytes);
  if (pending.writer.joinable()) pending.writer.join();
  // A journal that could not be written left nothing behind, and the list was not touched.
  if (pending.error) return pending.error;
  if (error != dos::kOk) {
    dos::Close(pending.file);
    DeleteFlushed(pending.path);
    return error;
  }
  error = WriteRecordsOf(dir.file, changed, [&](uint32_t k) { return new_records[k]; });
  if (error == dos::kOk) error = dos::TryFlushData(dir.file);
  if (error == dos::kOk) error = EndJournal(pending);
  if (error == dos::kOk) return dos::kOk;
  dos::Close(pending.file);
  // Put the old bytes back now; should that fail too, the journal stays for the next open.
  if (WriteRecordsOf(dir.file, changed, [&](uint32_t k) { return &old_bytes[k * kRecord]; }) ==
          dos::kOk &&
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
  return WriteRecordsJournaled(dir, old_bytes, new_records, ChangedRecords(old_bytes, new_records));
}

int WriteRecordsJournaled(DirFile& dir, const std::vector<uint8_t>& old_bytes,
                          const std::vector<const uint8_t*>& new_records,
                          const std::vector<uint32_t>& changed) {
  if (changed.empty()) return dos::kOk;
  ListLock lock(dir);
  if (lock.error()) return lock.error();
  PendingJournal pending;
  pending.path = DirJournalPath(dir.file.path);
  pending.error = internal::WriteJournalFile(dos::Size(dir.file), old_bytes, changed, pending);
  return FinishJournal(dir, pending, old_bytes, new_records, changed);
}

void BeginJournaledWrite(DirFile& dir, const std::vector<uint8_t>& old_bytes,
                         PendingJournal& pending) {
  pending.path = DirJournalPath(dir.file.path);
  pending.started = true;
  pending.lock.emplace(dir);
  if ((pending.error = pending.lock->error()) != dos::kOk) return;
  const int64_t list_length = dos::Size(dir.file);
  pending.writer = std::jthread([&pending, &old_bytes, list_length] {
    std::vector<uint32_t> every(old_bytes.size() / kRecord);
    for (size_t k = 0; k < every.size(); ++k) every[k] = static_cast<uint32_t>(k);
    pending.error = internal::WriteJournalFile(list_length, old_bytes, every, pending);
  });
}

int FinishJournaledWrite(DirFile& dir, PendingJournal& pending,
                         const std::vector<uint8_t>& old_bytes,
                         const std::vector<const uint8_t*>& new_records,
                         const std::vector<uint32_t>& changed) {
  const int error = FinishJournal(dir, pending, old_bytes, new_records, changed);
  pending.lock.reset();
  return error;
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
