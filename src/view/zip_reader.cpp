// The ZIP directory reader. It walks the local headers from the start of the file, one
// member after the other, and stops at the first record that is not a local header, which
// in a sound archive is the central directory. The central directory is read only when a
// member's local header leaves its sizes to a data descriptor.
#include <algorithm>
#include <cstring>
#include <vector>

#include "view/readers.h"

namespace view {

namespace {

// Local file header:
//
//   0             4     6     8      10     12     14    18       22         26    28    30
//   +-------------+-----+-----+------+------+------+-----+--------+----------+-----+-----+
//   | 50 4B 03 04 | ver |flags|method| time | date | CRC | packed | original | N   | X   |
//   +-------------+-----+-----+------+------+------+-----+--------+----------+-----+-----+
//   then the name (N bytes), the extra field (X bytes) and the packed data.
//
// Flag bit 3: the sizes follow the data in a data descriptor ([50 4B 07 08] CRC packed
// original; 8-byte sizes for Zip64), and the local header holds 0. Sizes of FFFFFFFFh stand
// for the 8-byte sizes of the Zip64 extra block (id 0001h: original, then packed).
constexpr uint8_t kLocalSignature[4] = {'P', 'K', 3, 4};
constexpr size_t kLocalHeaderSize = 30;
constexpr int kFlagsOffset = 6, kMethodOffset = 8, kTimeOffset = 10, kDateOffset = 12,
              kCrcOffset = 14, kPackedOffset = 18, kOriginalOffset = 22, kNameLengthOffset = 26,
              kExtraLengthOffset = 28;
constexpr uint16_t kEncryptedFlag = 1 << 0, kDataDescriptorFlag = 1 << 3;
constexpr size_t kListedNameLimit = 79;
constexpr uint32_t kZip64Mark = 0xFFFFFFFF;
constexpr uint16_t kZip64ExtraId = 0x0001;
// No member is larger than this; a size beyond it is damage, not a member.
constexpr uint64_t kAbsurdSize = uint64_t{1} << 48;

// Central directory header, read for data-descriptor members only:
//
//   0             4        20       24         28  30  32  34 ... 42           46
//   +-------------+--------+--------+----------+---+---+---+-----+------------+------
//   | 50 4B 01 02 |  ...   | packed | original | N | X | K | ... | local head | name, extra,
//   comment
//   +-------------+--------+--------+----------+---+---+---+-----+------------+------
//
// End of central directory (EOCD), within the last 64 KiB + 22 bytes:
//
//   0             4   ...   10        12        16          20
//   +-------------+---------+---------+---------+-----------+---------+
//   | 50 4B 05 06 |   ...   | entries | CD size | CD offset | comment |
//   +-------------+---------+---------+---------+-----------+---------+
//
// Zip64 moves the last three to the Zip64 EOCD record ([50 4B 06 06] ... entries at 32,
// CD size at 40, CD offset at 48), found through the locator ([50 4B 06 07], record offset
// at 8) just before the EOCD.
constexpr size_t kCentralHeaderSize = 46, kEocdSize = 22, kLocatorSize = 20, kZip64EocdSize = 56;
constexpr int kCentralCrcOffset = 16, kCentralPackedOffset = 20, kCentralOriginalOffset = 24,
              kCentralNameLengthOffset = 28, kCentralExtraLengthOffset = 30,
              kCentralCommentLengthOffset = 32, kCentralLocalOffset = 42;
constexpr int kEocdCdSizeOffset = 12, kEocdCdOffsetOffset = 16;
constexpr int kLocatorRecordOffset = 8, kZip64CdSizeOffset = 40, kZip64CdOffsetOffset = 48;

struct CentralSizes {
  uint64_t local_offset = 0, packed = 0, original = 0;
  uint32_t crc = 0;
  bool zip64 = false;
};

std::string_view MethodText(uint16_t method) {
  static constexpr std::string_view kTexts[] = {"Stored   ", "Shrunk   ", "Reduced 1",
                                                "Reduced 2", "Reduced 3", "Reduced 4",
                                                "Imploded ", "Unknown ",  "Deflated "};
  return method < std::size(kTexts) ? kTexts[method] : "Unknown ";
}

bool HasSignature(const uint8_t* p, uint8_t third, uint8_t fourth) {
  return p[0] == 'P' && p[1] == 'K' && p[2] == third && p[3] == fourth;
}

// The Zip64 extra block's 8-byte values, in their order, within an extra field.
std::vector<uint64_t> Zip64Values(const uint8_t* extra, size_t length) {
  std::vector<uint64_t> values;
  for (size_t at = 0; at + 4 <= length;) {
    uint16_t id = Le16(extra + at), size = Le16(extra + at + 2);
    if (at + 4 + size > length) break;
    if (id == kZip64ExtraId) {
      for (size_t v = 0; v + 8 <= size; v += 8) values.push_back(Le64(extra + at + 4 + v));
      break;
    }
    at += 4 + size;
  }
  return values;
}

// Where the central directory lies, from the EOCD (and the Zip64 records it points to).
bool FindCentralDirectory(ArchiveSource& source, int64_t* cd_offset, int64_t* cd_size) {
  int64_t size = source.Size();
  int64_t tail_start = std::max<int64_t>(0, size - static_cast<int64_t>(kEocdSize + 0xFFFF));
  std::vector<uint8_t> tail(static_cast<size_t>(size - tail_start));
  if (!ReadExact(source, tail_start, tail.data(), tail.size())) return false;
  for (int64_t i = static_cast<int64_t>(tail.size()) - kEocdSize; i >= 0; --i) {
    const uint8_t* eocd = tail.data() + i;
    if (!HasSignature(eocd, 5, 6)) continue;
    uint64_t offset = Le32(eocd + kEocdCdOffsetOffset), length = Le32(eocd + kEocdCdSizeOffset);
    int64_t locator_at = tail_start + i - static_cast<int64_t>(kLocatorSize);
    uint8_t locator[kLocatorSize], record[kZip64EocdSize];
    if (locator_at >= 0 && ReadExact(source, locator_at, locator, kLocatorSize) &&
        HasSignature(locator, 6, 7)) {
      uint64_t record_at = Le64(locator + kLocatorRecordOffset);
      if (record_at < static_cast<uint64_t>(size) &&
          ReadExact(source, static_cast<int64_t>(record_at), record, kZip64EocdSize) &&
          HasSignature(record, 6, 6)) {
        offset = Le64(record + kZip64CdOffsetOffset);
        length = Le64(record + kZip64CdSizeOffset);
      }
    }
    if (offset > static_cast<uint64_t>(size) || length > static_cast<uint64_t>(size) - offset) {
      return false;
    }
    *cd_offset = static_cast<int64_t>(offset);
    *cd_size = static_cast<int64_t>(length);
    return true;
  }
  return false;
}

// The sizes the central directory gives each member, by local header offset.
std::vector<CentralSizes> ReadCentralDirectory(ArchiveSource& source) {
  std::vector<CentralSizes> members;
  int64_t cd_offset = 0, cd_size = 0;
  if (!FindCentralDirectory(source, &cd_offset, &cd_size)) return members;
  std::vector<uint8_t> cd(static_cast<size_t>(cd_size));
  if (!ReadExact(source, cd_offset, cd.data(), cd.size())) return members;
  for (size_t at = 0; at + kCentralHeaderSize <= cd.size();) {
    const uint8_t* h = cd.data() + at;
    if (!HasSignature(h, 1, 2)) break;
    size_t name_length = Le16(h + kCentralNameLengthOffset);
    size_t extra_length = Le16(h + kCentralExtraLengthOffset);
    size_t comment_length = Le16(h + kCentralCommentLengthOffset);
    size_t total = kCentralHeaderSize + name_length + extra_length + comment_length;
    if (at + total > cd.size()) break;
    CentralSizes m{Le32(h + kCentralLocalOffset), Le32(h + kCentralPackedOffset),
                   Le32(h + kCentralOriginalOffset), Le32(h + kCentralCrcOffset), false};
    // The Zip64 block holds only the values whose 32-bit fields are FFFFFFFFh, in this order.
    std::vector<uint64_t> wide = Zip64Values(h + kCentralHeaderSize + name_length, extra_length);
    size_t next = 0;
    for (uint64_t* field : {&m.original, &m.packed, &m.local_offset}) {
      if (*field == kZip64Mark && next < wide.size()) {
        *field = wide[next++];
        m.zip64 = true;
      }
    }
    members.push_back(m);
    at += total;
  }
  std::sort(members.begin(), members.end(), [](const CentralSizes& a, const CentralSizes& b) {
    return a.local_offset < b.local_offset;
  });
  return members;
}

const CentralSizes* FindMember(const std::vector<CentralSizes>& members, int64_t offset) {
  auto it =
      std::lower_bound(members.begin(), members.end(), static_cast<uint64_t>(offset),
                       [](const CentralSizes& m, uint64_t at) { return m.local_offset < at; });
  return it != members.end() && it->local_offset == static_cast<uint64_t>(offset) ? &*it : nullptr;
}

// Length of the data descriptor after a member's data: with or without its signature, with
// 4- or 8-byte sizes. The form after which the next record begins wins.
int64_t DescriptorLength(ArchiveSource& source, int64_t at, bool zip64) {
  uint8_t lead[4];
  bool signed_form = ReadExact(source, at, lead, 4) && HasSignature(lead, 7, 8);
  int64_t base = signed_form ? 4 : 0;
  int64_t forms[2] = {base + (zip64 ? 20 : 12), base + (zip64 ? 12 : 20)};
  for (int64_t length : forms) {
    uint8_t next[4];
    if (ReadExact(source, at + length, next, 4) && next[0] == 'P' && next[1] == 'K') {
      return length;
    }
  }
  return forms[0];
}

}  // namespace

ReaderOutcome ReadZipDirectory(const ArchiveRequest& request, MemberTable& table) {
  table = MemberTable{};
  table.CurrentArchive = request.path;
  ArchiveSource& source = *request.source;
  uint8_t lead[4];
  if (!ReadExact(source, 0, lead, 4) || std::memcmp(lead, kLocalSignature, 4) != 0) {
    return {ReadResult::kMessage, table.CurrentArchive + " isn't an zip file!"};
  }
  std::vector<CentralSizes> central;
  bool central_read = false;
  std::vector<uint8_t> variable;
  for (int64_t at = 0;;) {
    uint8_t h[kLocalHeaderSize];
    if (!ReadExact(source, at, h, kLocalHeaderSize) || !HasSignature(h, 3, 4)) break;
    size_t name_length = Le16(h + kNameLengthOffset), extra_length = Le16(h + kExtraLengthOffset);
    variable.resize(name_length + extra_length);
    if (!ReadExact(source, at + kLocalHeaderSize, variable.data(), name_length)) break;
    uint16_t flags = Le16(h + kFlagsOffset);
    uint64_t packed = Le32(h + kPackedOffset), original = Le32(h + kOriginalOffset);
    uint32_t crc = Le32(h + kCrcOffset);
    bool zip64 = false;
    if (packed == kZip64Mark || original == kZip64Mark || (flags & kDataDescriptorFlag)) {
      if (ReadExact(source, at + kLocalHeaderSize + name_length, variable.data() + name_length,
                    extra_length)) {
        std::vector<uint64_t> wide = Zip64Values(variable.data() + name_length, extra_length);
        zip64 = !wide.empty();
        if ((packed == kZip64Mark || original == kZip64Mark) && wide.size() >= 2) {
          original = wide[0];
          packed = wide[1];
        }
      }
    }
    if (flags & kDataDescriptorFlag) {
      if (!central_read) {
        central = ReadCentralDirectory(source);
        central_read = true;
      }
      if (const CentralSizes* m = FindMember(central, at)) {
        packed = m->packed;
        original = m->original;
        crc = m->crc;
        zip64 = zip64 || m->zip64;
      }
    }
    if (packed > kAbsurdSize || original > kAbsurdSize) break;
    auto packed64 = static_cast<int64_t>(packed), original64 = static_cast<int64_t>(original);

    std::string stored(reinterpret_cast<const char*>(variable.data()),
                       std::min(name_length, kListedNameLimit));
    DosDateTime when = UnpackDosDateTime(Le16(h + kDateOffset), Le16(h + kTimeOffset));
    std::string date = DosDateText(when);
    std::string time = TimeText(when.hour, when.minute);
    const int64_t data = at + static_cast<int64_t>(kLocalHeaderSize + name_length + extra_length);
    AddMember(
        table,
        MemberRow(SplitDosPath(stored), original64, packed64, SavingPercent(packed64, original64),
                  MethodText(Le16(h + kMethodOffset)), date, time),
        original64, packed64,
        {std::string(reinterpret_cast<const char*>(variable.data()), name_length), at, data,
         packed64, original64, Le16(h + kMethodOffset), crc, (flags & kEncryptedFlag) != 0});

    at = data + packed64;
    if (flags & kDataDescriptorFlag) at += DescriptorLength(source, at, zip64);
  }
  return {};
}

}  // namespace view
