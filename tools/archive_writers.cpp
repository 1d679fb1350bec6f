#include "tools/archive_writers.h"

#include <array>

#include "dos/bytes.h"

namespace tools {
namespace {

void Put8(std::string& out, unsigned v) {
  out += static_cast<char>(v & 0xFF);
}
void Put16(std::string& out, unsigned v) {
  dos::AppendLe16(out, static_cast<uint16_t>(v));
}
void Put32(std::string& out, uint32_t v) {
  dos::AppendLe32(out, v);
}
void Set16(std::string& out, size_t at, unsigned v) {
  dos::StoreLe16(reinterpret_cast<uint8_t*>(out.data() + at), static_cast<uint16_t>(v));
}

// A fixed-width name field ended by NUL bytes (ARC's and ZOO's 13-byte short names).
void PutName(std::string& out, const std::string& name, size_t width) {
  std::string field = name.substr(0, width - 1);
  field.resize(width, '\0');
  out += field;
}

template <uint32_t kPolynomial, typename T>
T ReflectedCrc(const std::string& bytes, T crc) {
  static const auto table = [] {
    std::array<T, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ kPolynomial : c >> 1;
      t[i] = static_cast<T>(c);
    }
    return t;
  }();
  for (unsigned char b : bytes) crc = static_cast<T>(table[(crc ^ b) & 0xFF] ^ (crc >> 8));
  return crc;
}

}  // namespace

uint32_t Crc32(const std::string& bytes) {
  return ReflectedCrc<0xEDB88320u, uint32_t>(bytes, 0xFFFFFFFFu) ^ 0xFFFFFFFFu;
}

uint16_t Crc16(const std::string& bytes) {
  return ReflectedCrc<0xA001u, uint16_t>(bytes, 0);
}

// ZIP: per member a local header, the name and the data; then the central directory and
// its end record.
//
//   local  0 50 4B 03 04 | 4 version 10 | 6 flags | 8 method 0 | 10 time | 12 date
//         14 CRC-32 | 18 compressed size | 22 size | 26 name length | 28 extra length | 30 name
//   central 0 50 4B 01 02 | 4 made by | 6 needed | 8 flags | 10 method | 12 time | 14 date
//         16 CRC-32 | 20 compressed | 24 size | 28 name length | 30 extra | 32 comment
//         34 disk | 36 internal attr | 38 external attr | 42 local header offset | 46 name
//   end    0 50 4B 05 06 | 4 disk | 6 disk of directory | 8 entries here | 10 entries
//         12 directory size | 16 directory offset | 20 comment length
// The part the local and the central header share: from "version needed" to the extra
// field length.
void PutZipCommon(std::string& out, const ArchiveMember& m, uint32_t crc) {
  Put16(out, 10);  // version needed: 1.0, stored
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, m.dos_time);
  Put16(out, m.dos_date);
  Put32(out, crc);
  Put32(out, static_cast<uint32_t>(m.data.size()));
  Put32(out, static_cast<uint32_t>(m.data.size()));
  Put16(out, static_cast<unsigned>(m.name.size()));
  Put16(out, 0);
}

std::string WriteZip(const std::vector<ArchiveMember>& members) {
  std::string out, central;
  for (const auto& m : members) {
    const uint32_t crc = Crc32(m.data);
    const uint32_t offset = static_cast<uint32_t>(out.size());
    Put32(out, 0x04034B50);
    PutZipCommon(out, m, crc);
    out += m.name;
    out += m.data;

    Put32(central, 0x02014B50);
    Put16(central, 20);  // made by: MS-DOS, version 2.0
    PutZipCommon(central, m, crc);
    Put16(central, 0);
    Put16(central, 0);
    Put16(central, 0);
    Put32(central, 0x20);  // DOS archive attribute
    Put32(central, offset);
    central += m.name;
  }
  const uint32_t directory_offset = static_cast<uint32_t>(out.size());
  out += central;
  Put32(out, 0x06054B50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, static_cast<unsigned>(members.size()));
  Put16(out, static_cast<unsigned>(members.size()));
  Put32(out, static_cast<uint32_t>(central.size()));
  Put32(out, directory_offset);
  Put16(out, 0);
  return out;
}

// ARC: per member a 29-byte header and the data; 1Ah 00h closes the archive.
//
//   0 1Ah | 1 method (2: stored) | 2 name, 13 bytes NUL-ended | 15 compressed size
//   19 date | 21 time | 23 CRC-16 | 25 size
std::string WriteArc(const std::vector<ArchiveMember>& members) {
  std::string out;
  for (const auto& m : members) {
    Put8(out, 0x1A);
    Put8(out, 2);
    PutName(out, m.name, 13);
    Put32(out, static_cast<uint32_t>(m.data.size()));
    Put16(out, m.dos_date);
    Put16(out, m.dos_time);
    Put16(out, Crc16(m.data));
    Put32(out, static_cast<uint32_t>(m.data.size()));
    out += m.data;
  }
  Put8(out, 0x1A);
  Put8(out, 0);
  return out;
}

// ZOO: a 42-byte archive header, then a chain of directory entries, each followed by its
// member's data; an entry whose next offset is 0 closes the chain.
//
//   header 0 text, 20 bytes | 20 DC A7 C4 FD | 24 first entry | 28 minus first entry
//          32 major 2 | 33 minor 0 | 34 type 1 | 35 comment offset | 39 comment length
//          41 version data
//   entry  0 DC A7 C4 FD | 4 type 2 | 5 method 0 | 6 next entry | 10 data offset
//         14 date | 16 time | 18 CRC-16 of the data | 20 size | 24 size now | 28 major
//         29 minor | 30 deleted | 31 structure | 32 comment offset | 36 comment length
//         38 short name, 13 bytes | 51 variable part length | 53 time zone
//         54 CRC-16 of the entry (taken with these two bytes 0) | 56 long name length
//         57 directory name length | 58 long name | directory name
constexpr uint32_t kZooTag = 0xFDC4A7DC;
constexpr size_t kZooHeader = 42, kZooEntry = 56;

std::string ZooEntry(const ArchiveMember* m, uint32_t next, uint32_t data_offset) {
  std::string e;
  Put32(e, kZooTag);
  Put8(e, 2);
  Put8(e, 0);
  Put32(e, next);
  Put32(e, data_offset);
  Put16(e, m ? m->dos_date : 0);
  Put16(e, m ? m->dos_time : 0);
  Put16(e, m ? Crc16(m->data) : 0);
  Put32(e, m ? static_cast<uint32_t>(m->data.size()) : 0);
  Put32(e, m ? static_cast<uint32_t>(m->data.size()) : 0);
  Put8(e, 1);
  Put8(e, 0);
  Put8(e, 0);
  Put8(e, 0);
  Put32(e, 0);
  Put16(e, 0);
  PutName(e, m ? m->name : std::string(), 13);
  Put16(e, m ? 2 : 0);
  Put8(e, 127);  // time zone not known
  Put16(e, 0);
  if (m) {
    Put8(e, 0);  // short names only
    Put8(e, 0);
  }
  Set16(e, 54, Crc16(e));
  return e;
}

std::string WriteZoo(const std::vector<ArchiveMember>& members) {
  std::string out("ZOO 2.10 Archive.\x1A", 18);
  out.resize(20, '\0');
  Put32(out, kZooTag);
  Put32(out, kZooHeader);
  Put32(out, static_cast<uint32_t>(-static_cast<int32_t>(kZooHeader)));
  Put8(out, 2);
  Put8(out, 0);
  Put8(out, 1);
  Put32(out, 0);
  Put16(out, 0);
  Put8(out, 0);
  for (const auto& m : members) {
    const size_t entry_size = kZooEntry + 2;
    const uint32_t data_offset = static_cast<uint32_t>(out.size() + entry_size);
    const uint32_t next = static_cast<uint32_t>(data_offset + m.data.size());
    out += ZooEntry(&m, next, data_offset);
    out += m.data;
  }
  out += ZooEntry(nullptr, 0, 0);
  return out;
}

// LZH, level 0 headers; a header-size byte of 0 closes the archive.
//
//   0 header size (from offset 2 to the end of the header) | 1 checksum of those bytes
//   2 "-lh0-" | 7 compressed size | 11 size | 15 time | 17 date | 19 attribute 20h
//   20 level 0 | 21 name length N | 22 name | 22+N CRC-16 of the data
std::string WriteLzh(const std::vector<ArchiveMember>& members) {
  std::string out;
  for (const auto& m : members) {
    std::string h;
    h += "-lh0-";
    Put32(h, static_cast<uint32_t>(m.data.size()));
    Put32(h, static_cast<uint32_t>(m.data.size()));
    Put16(h, m.dos_time);
    Put16(h, m.dos_date);
    Put8(h, 0x20);
    Put8(h, 0);
    Put8(h, static_cast<unsigned>(m.name.size()));
    h += m.name;
    Put16(h, Crc16(m.data));
    unsigned sum = 0;
    for (unsigned char c : h) sum += c;
    Put8(out, static_cast<unsigned>(h.size()));
    Put8(out, sum);
    out += h;
    out += m.data;
  }
  Put8(out, 0);
  return out;
}

// ARJ: a main header, then per member a local header and the data; a header whose basic
// size is 0 closes the archive. Every header:
//
//   0 60 EA | 2 basic header size (offset 4 to the end of the comment)
//   4 first header size 30 | 5 archiver version | 6 version to extract | 7 host 0 (DOS)
//   8 flags | 9 method 0 (main header: security version) | 10 file type (2: main header)
//  11 reserved | 12 time | 14 date | 16 compressed size | 20 size | 24 CRC-32 of the data
//  28 file spec position | 30 access mode | 32 first chapter | 33 last chapter
//  34 name NUL comment NUL | CRC-32 of offsets 4.. | extended header size 0
std::string ArjHeader(uint8_t file_type, const ArchiveMember& m, const std::string& name) {
  std::string basic;
  Put8(basic, 30);
  Put8(basic, 11);
  Put8(basic, 1);
  Put8(basic, 0);
  Put8(basic, 0);
  Put8(basic, 0);
  Put8(basic, file_type);
  Put8(basic, 0);
  Put16(basic, m.dos_time);
  Put16(basic, m.dos_date);
  const bool main_header = file_type == 2;
  Put32(basic, main_header ? 0 : static_cast<uint32_t>(m.data.size()));
  Put32(basic, main_header ? 0 : static_cast<uint32_t>(m.data.size()));
  Put32(basic, main_header ? 0 : Crc32(m.data));
  Put16(basic, 0);
  Put16(basic, main_header ? 0 : 0x20);
  Put8(basic, 0);
  Put8(basic, 0);
  basic += name;
  Put8(basic, 0);
  Put8(basic, 0);  // no comment
  std::string out;
  Put16(out, 0xEA60);
  Put16(out, static_cast<unsigned>(basic.size()));
  out += basic;
  Put32(out, Crc32(basic));
  Put16(out, 0);
  return out;
}

std::string WriteArj(const std::vector<ArchiveMember>& members, const std::string& archive_name) {
  ArchiveMember main;
  if (!members.empty()) {
    main.dos_date = members.front().dos_date;
    main.dos_time = members.front().dos_time;
  }
  std::string out = ArjHeader(2, main, archive_name);
  for (const auto& m : members) {
    out += ArjHeader(0, m, m.name);
    out += m.data;
  }
  Put16(out, 0xEA60);
  Put16(out, 0);
  return out;
}

}  // namespace tools
