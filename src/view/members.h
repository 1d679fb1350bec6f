// What the archive viewers list: the member rows, the counts and totals, the byte access
// every directory reader goes through, and the rules the five readers share (the packed DOS
// date and time, the 8.3 split of a stored name, the row layout and both percent values).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dos/bytes.h"
#include "dos/dos.h"

namespace view {

// ---- Byte access ----------------------------------------------------------------------
// The archive's bytes, read at any offset. Readers never see a file handle, so they run the
// same on a file, on memory (tests, fuzzing) or on anything else.
struct ArchiveSource {
  virtual ~ArchiveSource() = default;
  // Copies up to n bytes from offset; fewer only where the archive ends. A negative offset
  // or one past the end gives 0.
  virtual size_t ReadAt(int64_t offset, void* buffer, size_t n) = 0;
  virtual int64_t Size() = 0;
};

struct MemorySource : ArchiveSource {
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  size_t ReadAt(int64_t offset, void* buffer, size_t n) override;
  int64_t Size() override { return static_cast<int64_t>(bytes_.size()); }

 private:
  std::string_view bytes_;
};

// A host file read through a small window: the readers hop from header to header, and a
// large archive is never read whole when only its headers are wanted.
struct HostFileSource : ArchiveSource {
  HostFileSource() = default;
  HostFileSource(const HostFileSource&) = delete;
  HostFileSource& operator=(const HostFileSource&) = delete;
  ~HostFileSource() override;
  // Opens read-only; false (with errno kept) when it cannot be opened.
  bool Open(const std::string& host_path);
  // Opens a file of a folder held open, by its DOS name.
  bool Open(const dos::FolderHandle& folder, std::string_view name);
  const std::string& HostPath() const { return file_.path; }
  size_t ReadAt(int64_t offset, void* buffer, size_t n) override;
  int64_t Size() override { return size_; }

 private:
  dos::File file_;
  int64_t size_ = 0;
  std::vector<uint8_t> window_;
  int64_t window_start_ = 0;
};

// Exactly n bytes at offset, or false.
bool ReadExact(ArchiveSource& source, int64_t offset, void* buffer, size_t n);

using dos::Le16;
using dos::Le32;
using dos::Le64;

// ---- What a reader gives the viewer ------------------------------------------------------
// Where a member lies and how it is kept, as its header says: what reading its bytes needs
// (the description an upload carries in its FILE_ID.DIZ), beside the row the viewer shows.
struct MemberPlace {
  std::string stored_name;  // as stored, folders included ("SUB/FILE_ID.DIZ")
  int64_t header = 0;       // offset of the member's header
  int64_t data = 0;         // offset of its packed data, which runs for `packed` bytes
  int64_t packed = 0;
  int64_t original = 0;
  int method = 0;          // the header's method number (ZIP, ARJ, ARC, ZOO)
  uint32_t crc = 0;        // ZIP: the CRC-32 of the original bytes
  bool encrypted = false;  // ZIP and ARJ say so in their flags
};

// No row limit: an archive of any size lists every member. Totals are 64-bit.
struct MemberTable {
  std::string CurrentArchive;     // the path as shown after "Current file : "
  std::vector<std::string> Rows;  // one MemberRow per listed member, in archive order
  int64_t MemberCount = 0;
  int64_t TotalCompressed = 0;
  int64_t TotalOriginal = 0;
  std::vector<MemberPlace> Places;  // one per row, in the same order
};

// What the reader was asked to list.
struct ArchiveRequest {
  ArchiveSource* source = nullptr;
  // Upper-cased and blank-free, as the viewer works with it; shown and used in messages.
  std::string path;
};

// How a reader ended. The viewer acts on each: kReadFailed shows "Cannot read the contents
// of ..."; kDamage shows the reader's message until a key and goes back (a caller's upload
// never ends the sysop's session); kMessage shows the message over an empty list.
enum class ReadResult { kListed, kReadFailed, kDamage, kMessage };
struct ReaderOutcome {
  ReadResult result = ReadResult::kListed;
  std::string message;  // for everything but kListed
};
// "Cannot read the contents of " + path + ".", the viewer's text for an unreadable archive.
std::string CannotReadText(std::string_view path);
ReaderOutcome ReadFailed(const ArchiveRequest& request);
ReaderOutcome Damaged(const ArchiveRequest& request, std::string_view what);

// ---- Shared rules ----------------------------------------------------------------------
// The MS-DOS packed pair: date bits 0-4 day, 5-8 month, 9-15 year - 1980; time bits 0-4
// seconds / 2, 5-10 minute, 11-15 hour. Fields are taken as stored, unchecked.
struct DosDateTime {
  int year = 1980, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
DosDateTime UnpackDosDateTime(uint16_t date, uint16_t time);
// A Unix time stamp in the host's local time.
DosDateTime LocalDateTime(int64_t unix_time);

// The DOS 8.3 split of a stored name: the directory runs to the last "\" or ":" ("/" is an
// ordinary character); the base name follows up to the first ".", at most 8 characters;
// the extension is that "." and what follows, at most 4. Gives base + extension.
std::string SplitDosPath(std::string_view stored_name);

// 100 - compressed * 100 / original (the fraction dropped), 0 when original is 0. 64-bit,
// so large members give the true value.
int64_t SavingPercent(int64_t compressed, int64_t original);
// The summary's "% of Original size": 100 when either total is 0 or less, else
// compressed / original * 100, with the given decimals and a "%".
std::string SizeRatioPercent(int64_t total_compressed, int64_t total_original, int decimals);

// A number of at least two digits: 5 -> "05", 105 -> "105".
std::string TwoDigits(int n);
// month "/" day "/" year and hour ":" minute, each number in at least two digits.
std::string DateText(int month, int day, int year);
// The date of a member as every date in MORVEL shows it: MM/DD/YY, the year modulo 100.
std::string DosDateText(const DosDateTime& when);
std::string TimeText(int hour, int minute);
// The name padded to 12 (a longer one stays whole), both sizes right-aligned in 8 and the
// percent value in 3 (wider numbers stay whole), "% ", the method text, date and time.
std::string MemberRow(std::string_view name, int64_t original, int64_t compressed, int64_t percent,
                      std::string_view method, std::string_view date, std::string_view time);
// Appends the row and the member's place, and counts the member and its sizes in the totals.
void AddMember(MemberTable& table, std::string row, int64_t original, int64_t compressed,
               MemberPlace place = {});

}  // namespace view
