// Changing many records of a .DIR file so that a crash at any moment leaves the list
// whole: the append, the rebuild through a new file put in the list's place, the in-place
// write behind a rollback journal, and the recovery that whoever opens a list runs first.
//
// The journal NAME.DJ$ beside NAME.DIR, little-endian:
//   0   8 bytes  "MVJRNL1" and 1Ah
//   8   8 bytes  the list's length in bytes when the journal was written
//   16  4 bytes  m, the number of records held
//   20  m times  4 bytes record number, then the record's 147 original bytes
//   end 4 bytes  FNV-1a hash of every byte before it
// A journal of any other length or hash was cut off while it was written: the list had
// not been touched yet, and the journal is deleted.
#include <algorithm>
#include <cstring>

#include "bbs/dirfile.h"
#include "bbs/files.h"
#include "dos/bytes.h"

namespace bbs {
namespace {

constexpr size_t kRecord = kFileEntrySize;
constexpr char kJournalMagic[8] = {'M', 'V', 'J', 'R', 'N', 'L', '1', '\x1A'};
constexpr size_t kJournalHead = 20;
constexpr size_t kJournalItem = 4 + kRecord;
// Records read and written at a time by the rebuild.
constexpr int32_t kChunkRecords = 512;

void AppendLe(std::vector<uint8_t>& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint32_t Fnv1a(const uint8_t* p, size_t n) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
  return h;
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

// Record numbers whose bytes differ in two images of equal length.
std::vector<uint32_t> ChangedRecords(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  std::vector<uint32_t> changed;
  for (size_t at = 0; at + kRecord <= a.size(); at += kRecord) {
    if (std::memcmp(&a[at], &b[at], kRecord) != 0) changed.push_back(at / kRecord);
  }
  return changed;
}

// Writes the given records of an image over the list, each run of neighbours in one write.
int WriteRecordsOf(dos::File& file, const std::vector<uint8_t>& image,
                   const std::vector<uint32_t>& records) {
  for (size_t k = 0; k < records.size();) {
    size_t end = k + 1;
    while (end < records.size() && records[end] == records[end - 1] + 1) ++end;
    const size_t at = static_cast<size_t>(records[k]) * kRecord;
    if (int e = WriteAt(file, at, &image[at], (end - k) * kRecord)) return e;
    k = end;
  }
  return dos::kOk;
}

std::vector<uint8_t> JournalBytes(int64_t list_length, const std::vector<uint8_t>& old_bytes,
                                  const std::vector<uint32_t>& records) {
  std::vector<uint8_t> out(kJournalMagic, kJournalMagic + sizeof kJournalMagic);
  AppendLe(out, static_cast<uint64_t>(list_length), 8);
  AppendLe(out, records.size(), 4);
  for (uint32_t r : records) {
    AppendLe(out, r, 4);
    out.insert(out.end(), &old_bytes[r * kRecord], &old_bytes[r * kRecord] + kRecord);
  }
  AppendLe(out, Fnv1a(out.data(), out.size()), 4);
  return out;
}

// A whole journal taken apart; false for one that was cut off or is not a journal.
struct Journal {
  int64_t list_length = 0;
  std::vector<uint32_t> records;
  std::vector<uint8_t> image;  // record k's original bytes at k * kRecord
};
bool ParseJournal(const std::vector<uint8_t>& bytes, Journal& journal) {
  if (bytes.size() < kJournalHead + 4 ||
      std::memcmp(bytes.data(), kJournalMagic, sizeof kJournalMagic) != 0) {
    return false;
  }
  const uint32_t m = dos::Le32(&bytes[16]);
  if (bytes.size() != kJournalHead + static_cast<uint64_t>(m) * kJournalItem + 4 ||
      Fnv1a(bytes.data(), bytes.size() - 4) != dos::Le32(&bytes[bytes.size() - 4])) {
    return false;
  }
  journal.list_length = static_cast<int64_t>(dos::Le64(&bytes[8]));
  for (size_t at = kJournalHead; at + 4 < bytes.size(); at += kJournalItem) {
    const uint32_t r = dos::Le32(&bytes[at]);
    journal.records.push_back(r);
    if (journal.image.size() < (r + 1) * kRecord) journal.image.resize((r + 1) * kRecord);
    std::memcpy(&journal.image[r * kRecord], &bytes[at + 4], kRecord);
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
    int error = WriteRecordsOf(list, journal.image, inside);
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

int WriteRecordsJournaled(DirFile& dir, const std::vector<uint8_t>& old_bytes,
                          const std::vector<uint8_t>& new_bytes) {
  const std::vector<uint32_t> changed = ChangedRecords(old_bytes, new_bytes);
  if (changed.empty()) return dos::kOk;
  const std::string journal_path = DirJournalPath(dir.file.path);
  const std::vector<uint8_t> journal = JournalBytes(dos::Size(dir.file), old_bytes, changed);
  dos::File file;
  if (int e = dos::Create(journal_path, file)) return e;
  int error = WriteAt(file, 0, journal.data(), journal.size());
  if (error == dos::kOk) error = dos::TryFlush(file);
  dos::Close(file);
  if (error == dos::kOk) error = dos::FlushFolderOf(journal_path);
  if (error) {
    // The list was not touched yet.
    DeleteFlushed(journal_path);
    return error;
  }
  error = WriteRecordsOf(dir.file, new_bytes, changed);
  if (error == dos::kOk) error = dos::TryFlush(dir.file);
  if (error == dos::kOk) error = DeleteFlushed(journal_path);
  if (error == dos::kOk) return dos::kOk;
  // Put the old bytes back now; should that fail too, the journal stays for the next open.
  if (WriteRecordsOf(dir.file, old_bytes, changed) == dos::kOk &&
      dos::TryFlush(dir.file) == dos::kOk) {
    DeleteFlushed(journal_path);
  }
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
