// The LZH directory reader. Each member is a header followed by its packed data, and a
// header-size byte of 0 closes the archive; the reader hops from header to header. It
// checks no signature: any file that reaches it is read as LZH.
#include <algorithm>
#include <array>
#include <vector>

#include "view/readers.h"

namespace view {

namespace {

// Level 0 and 1 headers (level byte at 20 is 0 or 1):
//
//   0    1     2          7        11         15     17     19     20      21  22
//   +----+-----+----------+--------+----------+------+------+------+-------+---+--------
//   | S  | sum | "-lh5-"  | packed | original | time | date | attr | level | N | name (N)
//   +----+-----+----------+--------+----------+------+------+------+-------+---+--------
//
// S counts the bytes from offset 2 to the end of the header; the next header is at
// S + 2 + packed (a level-1 header's extension headers are counted in "packed").
//
// Level 2 headers (level byte 2): a 16-bit total header size T and a Unix time stamp, the
// names in extension headers:
//
//   0     2          7        11         15          19     20      21    23   24      26
//   +-----+----------+--------+----------+-----------+------+-------+-----+----+-------+---
//   |  T  | "-lh5-"  | packed | original | Unix time | attr | level | CRC | OS | next  | ext
//   +-----+----------+--------+----------+-----------+------+-------+-----+----+-------+---
//
// Each extension header is its type byte, its data and the 16-bit size of the one after it
// ("next" counts all three); type 01h holds the file name. The next member is at T + packed.
constexpr size_t kHeaderRead = 34;
constexpr int kMethodCharOffset = 5, kPackedOffset = 7, kOriginalOffset = 11, kTimeOffset = 15,
              kDateOffset = 17, kUnixTimeOffset = 15, kLevelOffset = 20, kNameLengthOffset = 21,
              kNameOffset = 22, kFirstExtensionSizeOffset = 24, kLevel2FixedSize = 26;
constexpr uint8_t kLevel2 = 2, kFileNameExtension = 0x01;

std::string_view MethodText(uint8_t c) {
  static constexpr std::string_view kTexts[] = {"Stored   ", "LZH Type1", "LZH Type2",
                                                "LZH Type3", "LZH Type4", "LZH Type5"};
  return c >= '0' && c <= '5' ? kTexts[c - '0'] : "Unknown  ";
}

// Bytes past the end of the archive read as 0.
std::vector<uint8_t> ReadPadded(ArchiveSource& source, int64_t at, size_t n) {
  std::vector<uint8_t> bytes(n, 0);
  source.ReadAt(at, bytes.data(), n);
  return bytes;
}

// The file name extension header of a level-2 header of total size total.
std::string Level2Name(const std::vector<uint8_t>& header) {
  size_t at = kLevel2FixedSize;
  size_t size = Le16(&header[kFirstExtensionSizeOffset]);
  while (size >= 3 && at + size <= header.size()) {
    if (header[at] == kFileNameExtension) {
      return std::string(reinterpret_cast<const char*>(&header[at + 1]), size - 3);
    }
    at += size;
    size = Le16(&header[at - 2]);
  }
  return {};
}

// Only hours 13 to 24 are folded; a stored hour past 24 shows as it is.
std::string TwelveHourTime(int hour, int minute) {
  char suffix = hour > 11 ? 'p' : 'a';
  if (hour > 12 && hour <= 24) hour -= 12;
  return TimeText(hour, minute) + suffix;
}

}  // namespace

ReaderOutcome ReadLzhDirectory(const ArchiveRequest& request, MemberTable& table) {
  table = MemberTable{};
  table.CurrentArchive = request.path;
  ArchiveSource& source = *request.source;
  for (int64_t at = 0; at < source.Size();) {
    std::vector<uint8_t> h = ReadPadded(source, at, kHeaderRead);
    if (h[0] == 0) break;
    int64_t packed = Le32(&h[kPackedOffset]), original = Le32(&h[kOriginalOffset]);
    std::string stored;
    DosDateTime when;
    int64_t header_length = 0;
    if (h[kLevelOffset] == kLevel2) {
      header_length = Le16(&h[0]);
      std::vector<uint8_t> whole =
          ReadPadded(source, at, std::max<size_t>(header_length, kLevel2FixedSize));
      stored = Level2Name(whole);
      when = LocalDateTime(Le32(&h[kUnixTimeOffset]));
    } else {
      header_length = h[0] + 2;
      // The whole name is read, not only what lies in the first 34 bytes.
      stored = [&] {
        std::vector<uint8_t> name = ReadPadded(source, at + kNameOffset, h[kNameLengthOffset]);
        return std::string(name.begin(), name.end());
      }();
      when = UnpackDosDateTime(Le16(&h[kDateOffset]), Le16(&h[kTimeOffset]));
    }
    std::string date = DosDateText(when);
    AddMember(
        table,
        MemberRow(SplitDosPath(stored), original, packed, SavingPercent(packed, original),
                  MethodText(h[kMethodCharOffset]), date, TwelveHourTime(when.hour, when.minute)),
        original, packed, {stored, at, at + header_length, packed, original, h[kMethodCharOffset]});
    at += header_length + packed;  // always forward: both are unsigned and the first is >= 1
  }
  return {};
}

}  // namespace view
