// The three record codecs: decoding by offset, clamping of over-long length bytes, and
// encoding that gives back every byte the program does not own.
#include "bbs/records.h"

#include <gtest/gtest.h>

#include <vector>

namespace bbs {
namespace {

// Bytes that are no zeros anywhere: what a record looks like after years of BBS use.
std::vector<uint8_t> Noise(size_t n, uint8_t seed) {
  // The same seed always gives the same bytes, so a seed named in a failure can be rerun.
  std::vector<uint8_t> bytes(n);
  uint32_t state = seed * 2654435761u + 1;
  for (auto& b : bytes) {
    // Each byte is bits 16 to 23 of the running state.
    state = state * 1103515245u + 12345u;
    b = static_cast<uint8_t>(state >> 16);
  }
  return bytes;
}

// Writes a length byte at offset and the characters after it. Bytes past the text keep their
// noise, so decoding must stop at the length.
void PutString(std::vector<uint8_t>& bytes, size_t offset, const std::string& s) {
  bytes[offset] = static_cast<uint8_t>(s.size());
  std::copy(s.begin(), s.end(), bytes.begin() + static_cast<long>(offset) + 1);
}

// Field widths follow from the offsets. 0 to 13 holds a length byte plus 12 characters.
// Description runs from 13 up to the two-byte little-endian Downloads at 92. Byte 94 is read by no
// field here. Blocks sits at 95, the texts at 97 and 134, the day at 143 and single bytes at 145
// and 146.
TEST(FileEntryCodec, DecodesEveryFieldAtItsOffset) {
  auto bytes = Noise(kFileEntrySize, 1);
  PutString(bytes, 0, "FILES   .BBS");
  PutString(bytes, 13, "File listing of this area");
  bytes[92] = 0xD2, bytes[93] = 0x04;  // 1234
  bytes[95] = 0x10, bytes[96] = 0x27;  // 10000
  PutString(bytes, 97, "Marta Kowalczyk");
  PutString(bytes, 134, "07/04/94");
  bytes[143] = 0x8F, bytes[144] = 0x0D;  // 3471
  bytes[145] = 2;
  bytes[146] = 255;
  const FileEntry e = DecodeFileEntry(bytes.data());
  EXPECT_EQ(e.FileName, "FILES   .BBS");
  EXPECT_EQ(e.Description, "File listing of this area");
  EXPECT_EQ(e.Downloads, 1234);
  EXPECT_EQ(e.Blocks, 10000);
  EXPECT_EQ(e.UploadedBy, "Marta Kowalczyk");
  EXPECT_EQ(e.UploadDate, "07/04/94");
  EXPECT_EQ(e.UploadDay, 3471);
  EXPECT_EQ(e.StatusFlags, 2);
  EXPECT_EQ(e.FilePoints, 255);
}

// Length bytes above each field's width read as the width and never reach the next field.
TEST(RecordCodecs, LengthBytesAboveTheWidthAreClamped) {
  // Each width is the gap to the next field less its length byte: 13−0−1 = 12, 92−13−1 = 78,
  // 134−97−1 = 36 and 143−134−1 = 8. Every length byte set here is larger than its width.
  auto dir = Noise(kFileEntrySize, 2);
  dir[0] = 200, dir[13] = 255, dir[97] = 37, dir[134] = 9;
  const FileEntry e = DecodeFileEntry(dir.data());
  EXPECT_EQ(e.FileName.size(), 12u);
  EXPECT_EQ(e.Description.size(), 78u);
  EXPECT_EQ(e.UploadedBy.size(), 36u);
  EXPECT_EQ(e.UploadDate.size(), 8u);

  // Area widths by the same rule: 40−0−1 = 39, 49−40−1 = 8, 80−49−1 = 30 and 127−80−1 = 46. The
  // flags byte at 127 comes through as it is.
  auto area = Noise(kAreaRecordSize, 3);
  area[0] = 40, area[40] = 9, area[49] = 255, area[80] = 47;
  const AreaRecord a = DecodeAreaRecord(area.data());
  EXPECT_EQ(a.AreaName.size(), 39u);
  EXPECT_EQ(a.DirFileName.size(), 8u);
  EXPECT_EQ(a.DownloadPath.size(), 30u);
  EXPECT_EQ(a.UploadPath.size(), 46u);
  EXPECT_EQ(a.AreaFlags, area[127]);

  // Widths 814−762−1 = 51, 858−814−1 = 43 and 909−858−1 = 50. The two fields at 909 and 1004 each
  // read 80 characters.
  auto status = Noise(kStatusRecordSize, 4);
  status[762] = 255, status[814] = 255, status[858] = 255, status[909] = 255, status[1004] = 255;
  const StatusRecord s = DecodeStatusRecord(status.data());
  EXPECT_EQ(s.SecondaryDataDir.size(), 51u);
  EXPECT_EQ(s.PrimaryDataDir.size(), 43u);
  EXPECT_EQ(s.BbsName.size(), 50u);
  EXPECT_EQ(s.SysopName.size(), 80u);
  EXPECT_EQ(s.BbsVersion.size(), 80u);
}

// Decoding and encoding again gives every byte back: garbage after the texts, over-long
// length bytes and the bytes nobody interprets.
TEST(RecordCodecs, RoundTripsAreByteIdentical) {
  // Odd seeds also put an over-long length byte into each record. Encoding must write back that
  // byte (250, 99 or 200), not the clamped width the decoder reads.
  for (uint8_t seed = 0; seed < 50; ++seed) {
    auto dir = Noise(kFileEntrySize, seed);
    if (seed % 2) dir[13] = 250;
    const auto dir_again = EncodeFileEntry(DecodeFileEntry(dir.data()));
    EXPECT_TRUE(std::equal(dir.begin(), dir.end(), dir_again.begin())) << int(seed);

    auto area = Noise(kAreaRecordSize, seed);
    if (seed % 2) area[49] = 99;
    const auto area_again = EncodeAreaRecord(DecodeAreaRecord(area.data()));
    EXPECT_TRUE(std::equal(area.begin(), area.end(), area_again.begin())) << int(seed);

    auto status = Noise(kStatusRecordSize, seed);
    if (seed % 2) status[909] = 200;
    // EncodeStatusRecord fills a buffer it is handed instead of returning one. Starting from a
    // copy supplies every byte the status fields do not cover, and the whole buffer is then
    // compared.
    auto status_again = status;
    EncodeStatusRecord(DecodeStatusRecord(status.data()), status_again.data());
    EXPECT_EQ(status, status_again) << int(seed);
  }
}

TEST(RecordCodecs, AChangedFieldTouchesOnlyItsOwnBytes) {
  const auto before = Noise(kFileEntrySize, 7);
  FileEntry e = DecodeFileEntry(before.data());
  e.Description = "New words";
  e.Downloads = 7;
  const auto after = EncodeFileEntry(e);
  for (size_t i = 0; i < kFileEntrySize; ++i) {
    // "New words" takes the length byte at 13 and nine characters. The rest of the old description
    // field past them must still hold its old bytes.
    const bool description = i >= 13 && i < 13 + 1 + 9;
    const bool downloads = i == 92 || i == 93;
    if (!description && !downloads) {
      EXPECT_EQ(after[i], before[i]) << "offset " << i;
    }
  }
  const FileEntry again = DecodeFileEntry(after.data());
  EXPECT_EQ(again.Description, "New words");
  EXPECT_EQ(again.Downloads, 7);

  // A text longer than its field is cut to the width.
  AreaRecord a = DecodeAreaRecord(Noise(kAreaRecordSize, 8).data());
  // Eleven characters go into an eight-character field.
  a.DirFileName = "TOOLONGNAME";
  EXPECT_EQ(DecodeAreaRecord(EncodeAreaRecord(a).data()).DirFileName, "TOOLONGN");
}

// Both paths are 12 characters, hence length bytes of 12. Each text starts one past its length
// byte: 858→859, 909→910 and 1004→1005.
TEST(RecordCodecs, StatusFieldsLandAtTheirOffsets) {
  std::vector<uint8_t> bytes(kStatusRecordSize, 0);
  EncodeStatusRecord({"C:\\PLX\\MSGS\\", "C:\\PLX\\DATA\\", "Lighthouse", "Marta", "2.6d"},
                     bytes.data());
  EXPECT_EQ(bytes[762], 12);
  EXPECT_EQ(bytes[814], 12);
  EXPECT_EQ(std::string(bytes.begin() + 859, bytes.begin() + 869), "Lighthouse");
  EXPECT_EQ(std::string(bytes.begin() + 910, bytes.begin() + 915), "Marta");
  EXPECT_EQ(std::string(bytes.begin() + 1005, bytes.begin() + 1009), "2.6d");
}

// A blank entry encodes to zeros in all kFileEntrySize bytes.
TEST(RecordCodecs, BlankEntryIsAllZero) {
  const FileEntry e = BlankFileEntry();
  for (uint8_t b : EncodeFileEntry(e)) EXPECT_EQ(b, 0);
  EXPECT_TRUE(e.FileName.empty());
}

}  // namespace
}  // namespace bbs
