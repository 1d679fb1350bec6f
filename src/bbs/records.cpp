#include "bbs/records.h"

#include <algorithm>
#include <cstring>

#include "dos/bytes.h"

namespace bbs {
namespace {

// A string field: one length byte, then `width` bytes of text. A length byte above the
// width reads as the width.
struct StringField {
  size_t offset;
  size_t width;
};

std::string_view ViewString(const uint8_t* bytes, StringField f) {
  size_t length = std::min<size_t>(bytes[f.offset], f.width);
  return std::string_view(reinterpret_cast<const char*>(bytes + f.offset + 1), length);
}

std::string GetString(const uint8_t* bytes, StringField f) {
  return std::string(ViewString(bytes, f));
}

// Writes the field only when its value changed, so an unchanged field keeps its bytes
// exactly (an over-long length byte and the bytes past the text included). A changed
// field gets its new length and text; the bytes after the text are left as they were,
// as the BBS itself leaves them.
void PutString(uint8_t* bytes, StringField f, const std::string& value) {
  if (GetString(bytes, f) == value) return;
  size_t length = std::min(value.size(), f.width);
  bytes[f.offset] = static_cast<uint8_t>(length);
  std::memcpy(bytes + f.offset + 1, value.data(), length);
}

uint16_t GetU16(const uint8_t* bytes, size_t offset) {
  return dos::Le16(bytes + offset);
}

void PutU16(uint8_t* bytes, size_t offset, uint16_t value) {
  dos::StoreLe16(bytes + offset, value);
}

// STATUS.DAT, first record (6253 bytes); only these five fields are read:
//
//   762  SecondaryDataDir  length byte + text
//   814  PrimaryDataDir    length byte + text
//   858  BbsName           length byte + text
//   909  SysopName         length byte + text
//  1004  BbsVersion        length byte + text
//
// Each field's width is taken as the room up to the next field, at most the 80 characters
// the program keeps of any of them.
constexpr StringField kSecondaryDataDir{762, 51};
constexpr StringField kPrimaryDataDir{814, 43};
constexpr StringField kBbsName{858, 50};
constexpr StringField kSysopName{909, 80};
constexpr StringField kBbsVersion{1004, 80};

// FBOARDS.DAT record (132 bytes):
//
//   0        40       49            80          127   128     131
//   +--------+--------+-------------+-----------+-----+-------+
//   |AreaName|DirFile |DownloadPath |UploadPath |Flags|unused |
//   | 1+39   | 1+8    | 1+30        | 1+46      |  1  |   4   |
//   +--------+--------+-------------+-----------+-----+-------+
constexpr StringField kAreaName{0, 39};
constexpr StringField kDirFileName{40, 8};
constexpr StringField kDownloadPath{49, 30};
constexpr StringField kUploadPath{80, 46};
constexpr size_t kAreaFlags = 127;

// .DIR record (147 bytes):
//
//   0        13           92   94  95   97          134       143   145  146
//   +--------+------------+----+---+----+-----------+---------+-----+----+----+
//   |FileName|Description |DLs |?? |Blks|UploadedBy |UplDate  |Day  |Stat|Pts |
//   | 1+12   | 1+78       | 2  | 1 | 2  | 1+36      | 1+8     | 2   | 1  | 1  |
//   +--------+------------+----+---+----+-----------+---------+-----+----+----+
constexpr StringField kFileName{0, kFileNameLength};
constexpr StringField kDescription{13, kDescriptionLength};
constexpr size_t kDownloads = 92;
constexpr size_t kBlocks = 95;
constexpr StringField kUploadedBy{97, kUploadedByLength};
constexpr StringField kUploadDate{134, 8};
constexpr size_t kUploadDay = 143;
constexpr size_t kStatusFlags = 145;
constexpr size_t kFilePoints = 146;

}  // namespace

StatusRecord DecodeStatusRecord(const uint8_t* bytes) {
  StatusRecord r;
  r.SecondaryDataDir = GetString(bytes, kSecondaryDataDir);
  r.PrimaryDataDir = GetString(bytes, kPrimaryDataDir);
  r.BbsName = GetString(bytes, kBbsName);
  r.SysopName = GetString(bytes, kSysopName);
  r.BbsVersion = GetString(bytes, kBbsVersion);
  return r;
}

void EncodeStatusRecord(const StatusRecord& record, uint8_t* bytes) {
  PutString(bytes, kSecondaryDataDir, record.SecondaryDataDir);
  PutString(bytes, kPrimaryDataDir, record.PrimaryDataDir);
  PutString(bytes, kBbsName, record.BbsName);
  PutString(bytes, kSysopName, record.SysopName);
  PutString(bytes, kBbsVersion, record.BbsVersion);
}

AreaRecord DecodeAreaRecord(const uint8_t* bytes) {
  AreaRecord r;
  std::memcpy(r.raw.data(), bytes, kAreaRecordSize);
  r.AreaName = GetString(bytes, kAreaName);
  r.DirFileName = GetString(bytes, kDirFileName);
  r.DownloadPath = GetString(bytes, kDownloadPath);
  r.UploadPath = GetString(bytes, kUploadPath);
  r.AreaFlags = bytes[kAreaFlags];
  return r;
}

std::array<uint8_t, kAreaRecordSize> EncodeAreaRecord(const AreaRecord& record) {
  auto bytes = record.raw;
  PutString(bytes.data(), kAreaName, record.AreaName);
  PutString(bytes.data(), kDirFileName, record.DirFileName);
  PutString(bytes.data(), kDownloadPath, record.DownloadPath);
  PutString(bytes.data(), kUploadPath, record.UploadPath);
  bytes[kAreaFlags] = record.AreaFlags;
  return bytes;
}

FileEntry DecodeFileEntry(const uint8_t* bytes) {
  FileEntry e;
  std::memcpy(e.raw.data(), bytes, kFileEntrySize);
  e.FileName = GetString(bytes, kFileName);
  e.Description = GetString(bytes, kDescription);
  e.Downloads = GetU16(bytes, kDownloads);
  e.Blocks = GetU16(bytes, kBlocks);
  e.UploadedBy = GetString(bytes, kUploadedBy);
  e.UploadDate = GetString(bytes, kUploadDate);
  e.UploadDay = GetU16(bytes, kUploadDay);
  e.StatusFlags = bytes[kStatusFlags];
  e.FilePoints = bytes[kFilePoints];
  return e;
}

std::array<uint8_t, kFileEntrySize> EncodeFileEntry(const FileEntry& entry) {
  auto bytes = entry.raw;
  PutString(bytes.data(), kFileName, entry.FileName);
  PutString(bytes.data(), kDescription, entry.Description);
  PutU16(bytes.data(), kDownloads, entry.Downloads);
  PutU16(bytes.data(), kBlocks, entry.Blocks);
  PutString(bytes.data(), kUploadedBy, entry.UploadedBy);
  PutString(bytes.data(), kUploadDate, entry.UploadDate);
  PutU16(bytes.data(), kUploadDay, entry.UploadDay);
  bytes[kStatusFlags] = entry.StatusFlags;
  bytes[kFilePoints] = entry.FilePoints;
  return bytes;
}

FileEntryView ViewFileEntry(const uint8_t* bytes) {
  FileEntryView v;
  v.FileName = ViewString(bytes, kFileName);
  v.Description = ViewString(bytes, kDescription);
  v.UploadedBy = ViewString(bytes, kUploadedBy);
  v.Downloads = GetU16(bytes, kDownloads);
  v.Blocks = GetU16(bytes, kBlocks);
  v.UploadDay = GetU16(bytes, kUploadDay);
  v.FilePoints = bytes[kFilePoints];
  return v;
}

FileEntry BlankFileEntry() {
  std::array<uint8_t, kFileEntrySize> zero{};
  return DecodeFileEntry(zero.data());
}

}  // namespace bbs
