// The ARJ directory reader. The archive is a main header, then a local header and the
// packed data for each member, and an empty header at the end; the reader hops from
// header to header.
#include <cstring>
#include <vector>

#include "view/readers.h"

namespace view {

namespace {

// Main and local headers share one layout:
//
//   0       2       4     5     6      7    8     9      10    11    12     14     16
//   +-------+-------+-----+-----+------+----+-----+------+-----+-----+------+------+--------
//   | 60 EA | basic |first| ver | need | OS |flags|method| type| res | time | date | packed
//   +-------+-------+-----+-----+------+----+-----+------+-----+-----+------+------+--------
//   16       20         24       4 + first
//   +--------+----------+-- ... --+--------------------+-----------------+-----+---------+
//   | packed | original |   ...   | name, NUL-ended    | comment, NUL    | CRC | ext = 0 |
//   +--------+----------+-- ... --+--------------------+-----------------+-----+---------+
//
// "basic" counts the bytes from offset 4 to the end of the comment; "first" the fixed part
// from offset 4 (30 in the DOS era, 46 today), so the name starts at 4 + first. A header
// takes basic + 10 bytes (identifier, size, CRC and the extension size), and the packed
// data follows. Where the OS byte says Unix (2), the time stamp at 12 is a Unix time.
constexpr size_t kHeaderRead = 34;
constexpr int kBasicSizeOffset = 2, kFirstSizeOffset = 4, kHostOsOffset = 7, kMethodOffset = 9,
              kTimeOffset = 12, kDateOffset = 14, kUnixTimeOffset = 12, kPackedOffset = 16,
              kOriginalOffset = 20, kFirstSizeBase = 4, kHeaderOverhead = 10, kFlagsOffset = 8;
constexpr uint8_t kGarbledFlag = 0x01;  // the member is encrypted
constexpr uint8_t kUnixHost = 2;
constexpr size_t kNameLimit = 255;

std::string_view MethodText(uint8_t method) {
  static constexpr std::string_view kTexts[] = {"Stored   ", "Method 1 ", "Method 2 ", "Method 3 ",
                                                "Method 4 "};
  return method < std::size(kTexts) ? kTexts[method] : "Unknown ";
}

// The identifier EA60h, or the same bytes swapped.
bool IsHeaderId(const uint8_t* p) {
  return (p[0] == 0x60 && p[1] == 0xEA) || (p[0] == 0xEA && p[1] == 0x60);
}

}  // namespace

ReaderOutcome ReadArjDirectory(const ArchiveRequest& request, MemberTable& table) {
  table = MemberTable{};
  table.CurrentArchive = request.path;
  ArchiveSource& source = *request.source;
  uint8_t h[kHeaderRead];
  if (!ReadExact(source, 0, h, 4) || !IsHeaderId(h)) {
    return {ReadResult::kMessage, table.CurrentArchive + " isn't an ARJ file!"};
  }
  std::vector<uint8_t> names;
  // Every step is at least kHeaderOverhead bytes, so the walk always moves forward.
  for (int64_t at = Le16(h + kBasicSizeOffset) + kHeaderOverhead;;) {
    if (!ReadExact(source, at, h, kHeaderRead) || !IsHeaderId(h)) break;
    size_t basic = Le16(h + kBasicSizeOffset), first = h[kFirstSizeOffset];
    if (basic == 0) break;
    if (first > basic) break;  // the name would start past the end of the header
    names.resize(basic - first);
    if (!ReadExact(source, at + kFirstSizeBase + static_cast<int64_t>(first), names.data(),
                   names.size())) {
      break;
    }
    const void* nul = names.empty() ? nullptr : std::memchr(names.data(), 0, names.size());
    size_t name_length = nul ? static_cast<const uint8_t*>(nul) - names.data() : names.size();
    std::string name(reinterpret_cast<const char*>(names.data()),
                     std::min(name_length, kNameLimit));

    int64_t packed = Le32(h + kPackedOffset), original = Le32(h + kOriginalOffset);
    DosDateTime when = h[kHostOsOffset] == kUnixHost
                           ? LocalDateTime(Le32(h + kUnixTimeOffset))
                           : UnpackDosDateTime(Le16(h + kDateOffset), Le16(h + kTimeOffset));
    std::string date = DosDateText(when);
    std::string time = TimeText(when.hour, when.minute);
    AddMember(table,
              MemberRow(name, original, packed, SavingPercent(packed, original),
                        MethodText(h[kMethodOffset]), date, time),
              original, packed,
              {name, at, at + static_cast<int64_t>(basic) + kHeaderOverhead, packed, original,
               h[kMethodOffset], 0, (h[kFlagsOffset] & kGarbledFlag) != 0});
    at += static_cast<int64_t>(basic) + packed + kHeaderOverhead;
  }
  return {};
}

}  // namespace view
