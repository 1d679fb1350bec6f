// The BBS's own records: the STATUS.DAT status record (6253 bytes, five fields used), the
// FBOARDS.DAT area record (132 bytes) and the .DIR file entry (147 bytes). Each is kept as
// its raw bytes plus the decoded fields, so that writing an entry back changes only the
// bytes of the fields that changed: every byte the program does not own survives.
//
// Strings in these files are a length byte and a fixed number of code page 437 bytes; a
// length byte above the field's width is taken as the width.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace bbs {

// ---- STATUS.DAT -----------------------------------------------------------------------
constexpr size_t kStatusRecordSize = 6253;
struct StatusRecord {
  std::string SecondaryDataDir;  // offset 762
  std::string PrimaryDataDir;    // offset 814
  std::string BbsName;           // offset 858
  std::string SysopName;         // offset 909
  std::string BbsVersion;        // offset 1004
};
StatusRecord DecodeStatusRecord(const uint8_t* bytes);  // kStatusRecordSize bytes
// Writes the five fields into bytes (kStatusRecordSize), leaving every other byte alone.
void EncodeStatusRecord(const StatusRecord& record, uint8_t* bytes);

// ---- FBOARDS.DAT ----------------------------------------------------------------------
constexpr size_t kAreaRecordSize = 132;
struct AreaRecord {
  std::array<uint8_t, kAreaRecordSize> raw{};  // as read; encoding starts from these
  std::string AreaName;                        // 0, up to 39; empty marks a free slot
  std::string DirFileName;   // 40, up to 8; "@" or "`" first marks the .DIR's home
  std::string DownloadPath;  // 49, up to 30
  std::string UploadPath;    // 80, up to 46
  uint8_t AreaFlags = 0;     // 127, bit 0: CD-ROM area
  bool IsCdRom() const { return AreaFlags & 1; }
  bool IsMarked() const {
    return !DirFileName.empty() && (DirFileName[0] == '@' || DirFileName[0] == '`');
  }
};
AreaRecord DecodeAreaRecord(const uint8_t* bytes);  // kAreaRecordSize bytes
std::array<uint8_t, kAreaRecordSize> EncodeAreaRecord(const AreaRecord& record);

// ---- .DIR file entries ------------------------------------------------------------------
constexpr size_t kFileEntrySize = 147;
// The longest texts the FileName, Description and UploadedBy fields hold.
constexpr size_t kFileNameLength = 12;
constexpr size_t kDescriptionLength = 78;
constexpr size_t kUploadedByLength = 36;
constexpr int64_t kBlockSize = 128;  // Blocks counts blocks of this many bytes
// A 16-bit field (Blocks, the header's entry count, a day number) holds a value too large
// for it as 65535, never wrapped round to a small one.
inline uint16_t Held16(int64_t value) {
  return static_cast<uint16_t>(value < 0 ? 0 : value > UINT16_MAX ? UINT16_MAX : value);
}
struct FileEntry {
  std::array<uint8_t, kFileEntrySize> raw{};  // as read; encoding starts from these
  std::string FileName;                       // 0, 12 characters, PadFileName form "FILES   .BBS"
  std::string Description;                    // 13, up to 78; "." means none yet
  uint16_t Downloads = 0;                     // 92
  uint16_t Blocks = 0;                        // 95; 0 = offline. In record 0: EntryCount
  std::string UploadedBy;                     // 97, up to 36
  std::string UploadDate;                     // 134, 8 characters MM/DD/YY
  uint16_t UploadDay = 0;                     // 143, DayNumber of UploadDate
  uint8_t StatusFlags = 0;                    // 145, bit 0 not validated, bit 1 owner restricted
  uint8_t FilePoints = 0;                     // 146
};
FileEntry DecodeFileEntry(const uint8_t* bytes);  // kFileEntrySize bytes
// The entry's raw bytes with its fields written over them: a field that was not changed
// keeps its bytes exactly (text bytes past the length included).
std::array<uint8_t, kFileEntrySize> EncodeFileEntry(const FileEntry& entry);
// A record of all zero bytes (what entries built from scratch start from).
FileEntry BlankFileEntry();
// The fields of an entry that lists are ordered by, read in place (the texts point into
// the record's bytes): for work over many records that would not decode each one.
struct FileEntryView {
  std::string_view FileName, Description, UploadedBy;
  uint16_t Downloads = 0, Blocks = 0, UploadDay = 0;
  uint8_t FilePoints = 0;
};
FileEntryView ViewFileEntry(const uint8_t* bytes);  // kFileEntrySize bytes

}  // namespace bbs
