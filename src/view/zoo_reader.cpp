// The ZOO directory reader. A ZOO archive chains its directory entries: the archive header
// points at the first entry and each entry at the next, so the reader follows the chain.
#include <algorithm>
#include <array>
#include <cstring>

#include "tui/text.h"
#include "view/readers.h"

namespace view {

namespace {

// Archive header:
//
//   0       3            20            24            28
//   +-------+---  ...  --+-------------+-------------+---
//   | "ZOO" |   (text)   | DC A7 C4 FD | first entry |
//   +-------+---  ...  --+-------------+-------------+---
//
// Directory entry, a fixed part of 56 bytes and then two lengths and two strings:
//
//   0             4    5     6      10     14     16     18    20         24       28
//   +-------------+----+-----+------+------+------+------+-----+----------+--------+--
//   | DC A7 C4 FD |type|meth | next | data | date | time | CRC | original | packed |
//   +-------------+----+-----+------+------+------+------+-----+----------+--------+--
//   28        30        31    38                           51    56  57  58      58+L
//   +---------+---------+-----+----------------------------+-----+---+---+-------+------+
//   | version | deleted | ... | short name, NUL-ended (13) | ... | L | D | long  | dir  |
//   +---------+---------+-----+----------------------------+-----+---+---+-------+------+
//
// The entry whose next offset is 0 closes the chain and has no names.
constexpr uint8_t kSignature[4] = {0xDC, 0xA7, 0xC4, 0xFD};
constexpr int64_t kHeaderSignatureOffset = 20, kFirstEntryOffset = 24;
constexpr size_t kFixedPart = 56;
constexpr int kMethodOffset = 5, kNextOffset = 6, kDataOffset = 10, kDateOffset = 14,
              kTimeOffset = 16, kOriginalOffset = 20, kPackedOffset = 24, kDeletedOffset = 30,
              kShortNameOffset = 38, kShortNameField = 13;

std::string_view MethodText(uint8_t method) {
  switch (method) {
    case 0:
      return "Stored   ";
    case 1:
      return "Crunched ";
    default:
      return "Unknown! ";
  }
}

// Zoo writes its names with a closing NUL, counted in the length.
std::string UpToNul(const uint8_t* bytes, size_t n) {
  const void* nul = std::memchr(bytes, 0, n);
  return std::string(reinterpret_cast<const char*>(bytes),
                     nul ? static_cast<const uint8_t*>(nul) - bytes : n);
}

// The stored fields can run past their ranges; they are folded back once, as shown.
std::string Row(const uint8_t* entry, const std::string& name) {
  DosDateTime when = UnpackDosDateTime(Le16(entry + kDateOffset), Le16(entry + kTimeOffset));
  int month = when.month > 12 ? when.month - 12 : when.month;
  int year = when.year - 1900 > 99 ? when.year - 2000 : when.year - 1900;
  int hour = when.hour > 23 ? when.hour - 24 : when.hour;
  int minute = when.minute > 59 ? when.minute - 60 : when.minute;
  int64_t original = Le32(entry + kOriginalOffset);
  int64_t packed = Le32(entry + kPackedOffset);
  int64_t percent = std::min<int64_t>(SavingPercent(packed, original), 99);
  return MemberRow(tui::UpperCaseText(name), original, packed, percent,
                   MethodText(entry[kMethodOffset]), DateText(month, when.day, year),
                   TimeText(hour, minute));
}

}  // namespace

ReaderOutcome ReadZooDirectory(const ArchiveRequest& request, MemberTable& table) {
  table = MemberTable{};
  table.CurrentArchive = request.path;
  ArchiveSource& source = *request.source;
  uint8_t header[kFirstEntryOffset + 4];
  if (!ReadExact(source, 0, header, 3) || std::memcmp(header, "ZOO", 3) != 0) {
    return Damaged(request, "it does not begin with ZOO.");
  }
  if (!ReadExact(source, 0, header, sizeof header) ||
      std::memcmp(header + kHeaderSignatureOffset, kSignature, 4) != 0) {
    return Damaged(request, "its header is cut short or has a wrong signature.");
  }
  int64_t at = Le32(header + kFirstEntryOffset);
  for (;;) {
    std::array<uint8_t, kFixedPart + 2> entry{};
    if (!ReadExact(source, at, entry.data(), kFixedPart) ||
        std::memcmp(entry.data(), kSignature, 4) != 0) {
      return Damaged(request, "a directory entry is cut short or has a wrong signature.");
    }
    int64_t next = Le32(&entry[kNextOffset]);
    if (next == 0) break;
    // The chain only ever runs forward; one that turns back would go round for ever.
    if (next <= at) return Damaged(request, "its directory chain turns back.");
    if (!ReadExact(source, at + kFixedPart, &entry[kFixedPart], 2)) {
      return Damaged(request, "it ends in the middle of the names.");
    }
    size_t long_length = entry[kFixedPart], dir_length = entry[kFixedPart + 1];
    uint8_t names[255 * 2];
    if (!ReadExact(source, at + kFixedPart + 2, names, long_length + dir_length)) {
      return Damaged(request, "it ends in the middle of the names.");
    }
    const std::string long_name = UpToNul(names, long_length);
    std::string dir = UpToNul(names + long_length, dir_length);
    if (!dir.empty() && dir.back() != '/') dir += '/';
    const uint8_t* field = &entry[kShortNameOffset];
    const std::string short_name =
        static_cast<char>(field[0]) + UpToNul(field + 1, kShortNameField - 1);
    if (entry[kDeletedOffset] != 1) {
      const int64_t original = Le32(&entry[kOriginalOffset]), packed = Le32(&entry[kPackedOffset]);
      // The row shows a long name without its folder; the stored name keeps the folder.
      const std::string row_name = long_name.empty() ? dir + short_name : long_name;
      const std::string stored = dir + (long_name.empty() ? short_name : long_name);
      AddMember(table, Row(entry.data(), row_name), original, packed,
                {stored, at, Le32(&entry[kDataOffset]), packed, original, entry[kMethodOffset]});
    }
    at = next;
  }
  return {};
}

}  // namespace view
