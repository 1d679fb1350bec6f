// The ARC directory reader, also used for PAK and SDN files. ARC has no central directory:
// each member is a header followed by its data, so the reader hops through the file.
#include <algorithm>
#include <array>
#include <vector>

#include "tui/text.h"
#include "view/readers.h"

namespace view {

namespace {

// Member header:
//
//   0    1    2                            15        19     21     23    25         29
//   +----+----+----------------------------+---------+------+------+-----+----------+
//   | 1A |meth| name, NUL-ended (13 bytes) | packed  | date | time | CRC | original |
//   +----+----+----------------------------+---------+------+------+-----+----------+
//
// The original size is absent when the method byte is 1 (the oldest stored form). Method 0
// ends the archive; method 31 (end of a directory) is the two first bytes alone; method 30
// opens a directory whose members follow as headers of their own.
constexpr uint8_t kMarker = 0x1A;
constexpr size_t kFixedPart = 23;  // offsets 2..24
constexpr int kNameOffset = 2, kNameField = 13, kPackedOffset = 15, kDateOffset = 19,
              kTimeOffset = 21, kOriginalOffset = 25;
constexpr uint8_t kEndOfArchive = 0, kOldStored = 1, kDirectory = 30, kEndOfDirectory = 31;

std::string_view MethodText(uint8_t method) {
  switch (method) {
    case 1:
    case 2:
      return "Stored  ";
    case 3:
      return "Packed  ";
    case 4:
      return "Squeezed";
    case 5:
      return "crunched";
    case 6:
    case 8:
      return "Crunched";
    case 7:
    case 9:
      return "Squashed";
    case kDirectory:
      return "Dir     ";
    default:
      return "Distlled";
  }
}

// The first byte is always taken, then up to the first NUL.
std::string ShortName(const uint8_t* field) {
  std::string name(1, static_cast<char>(field[0]));
  for (int i = 1; i < kNameField && field[i] != 0; ++i) name += static_cast<char>(field[i]);
  return tui::UpperCaseText(name);
}

}  // namespace

ReaderOutcome ReadArcDirectory(const ArchiveRequest& request, MemberTable& table) {
  table = MemberTable{};
  table.CurrentArchive = request.path;
  ArchiveSource& source = *request.source;
  uint8_t first = 0;
  if (!ReadExact(source, 0, &first, 1) || first != kMarker) {
    return Damaged(request, "it does not begin with an ARC header.");
  }
  int64_t at = 0;
  // The directories the walk is inside: a member's stored name is the path through them.
  std::vector<std::string> folders;
  for (;;) {
    uint8_t lead[2];
    if (!ReadExact(source, at, lead, 2)) {
      return ReadFailed(request);
    }
    uint8_t marker = lead[0], method = lead[1];
    if (method == kEndOfArchive) break;
    if (method == kEndOfDirectory && !folders.empty()) folders.pop_back();
    const int64_t header_at = at;
    at += 2;
    if (method != kEndOfDirectory) {
      std::array<uint8_t, kOriginalOffset + 4> header{};
      if (!ReadExact(source, at, header.data() + 2, kFixedPart)) {
        return ReadFailed(request);
      }
      at += kFixedPart;
      int64_t packed = Le32(&header[kPackedOffset]);
      int64_t original = packed;
      if (method != kOldStored) {
        if (!ReadExact(source, at, &header[kOriginalOffset], 4)) {
          return Damaged(request, "a member header is cut short.");
        }
        at += 4;
        original = Le32(&header[kOriginalOffset]);
      }
      if (method == kDirectory) packed = original = 0;
      DosDateTime when = UnpackDosDateTime(Le16(&header[kDateOffset]), Le16(&header[kTimeOffset]));
      int64_t percent = std::min<int64_t>(SavingPercent(packed, original), 99);
      std::string date = DosDateText(when);
      std::string time = TimeText(when.hour, when.minute);
      const std::string name = ShortName(&header[kNameOffset]);
      std::string stored;
      for (const std::string& folder : folders) stored += folder + "\\";
      // A directory's own sizes stay out of the totals; its members count themselves.
      AddMember(table, MemberRow(name, original, packed, percent, MethodText(method), date, time),
                original, packed, {stored + name, header_at, at, packed, original, method});
      if (method == kDirectory) folders.push_back(name);
      at += packed;
    }
    if (marker != kMarker) break;
  }
  return {};
}

}  // namespace view
