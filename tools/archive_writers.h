// Writers of stored (uncompressed) archives in the real layout of each family MORVEL
// reads: ZIP, ARC (and PAK, which is ARC under another name), ZOO, LZH and ARJ. The demo
// installation uses them, so its archives come from the program's own code and can be
// checked by the program's readers and by independent ones alike.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct ArchiveMember {
  std::string name;  // as stored: "README.TXT", "DOCS/MANUAL.TXT"
  std::string data;
  uint16_t dos_date = 0;  // packed: day | month << 5 | (year - 1980) << 9
  uint16_t dos_time = 0;  // packed: minute << 5 | hour << 11 (seconds / 2 in bits 0-4)
};

// The CRC-32 of ZIP and ARJ, and the CRC-16 (polynomial A001h) of ARC, ZOO and LZH.
uint32_t Crc32(const std::string& bytes);
uint16_t Crc16(const std::string& bytes);

std::string WriteZip(const std::vector<ArchiveMember>& members);
std::string WriteArc(const std::vector<ArchiveMember>& members);
std::string WriteZoo(const std::vector<ArchiveMember>& members);
std::string WriteLzh(const std::vector<ArchiveMember>& members);
std::string WriteArj(const std::vector<ArchiveMember>& members, const std::string& archive_name);

}  // namespace tools
