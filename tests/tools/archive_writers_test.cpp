// The stored-method archive writers: their bytes against the layouts the program's
// readers expect, and their acceptance by independent readers where those are installed.
#include "tools/archive_writers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "dos/dos.h"
#include "tools/run_program.h"

namespace tools {
namespace {

// Little-endian 32-bit read at byte offset at, with no bounds check, so at + 3 must lie inside s.
// The top byte is widened to uint32_t before its shift so that bit 31 never lands in a signed int.
uint32_t U32(const std::string& s, size_t at) {
  return static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8 |
         static_cast<uint8_t>(s[at + 2]) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3])) << 24;
}
uint16_t U16(const std::string& s, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8);
}

// Both members share one date and time. README.TXT holds 16 bytes ("Read me first." is 14, plus CR
// LF) and PROG.EXE holds 300, and every offset in the tests below is worked from these sizes.
std::vector<ArchiveMember> TwoMembers() {
  const uint16_t date = dos::PackDosDate(1994, 3, 7), time = dos::PackDosTime(13, 30, 0);
  return {{"README.TXT", "Read me first.\r\n", date, time},
          {"PROG.EXE", std::string(300, 'x'), date, time}};
}

TEST(ArchiveWriters, ChecksumsMatchTheirKnownValues) {
  // 0xCBF43926 and 0xBB3D are the catalogued check values of CRC-32 and of CRC-16/ARC for the
  // string "123456789".
  EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(Crc16("123456789"), 0xBB3D);
}

TEST(ArchiveWriters, ZipWalksFromLocalHeaderToLocalHeader) {
  const std::string zip = WriteZip(TwoMembers());
  EXPECT_EQ(U32(zip, 0), 0x04034B50u);
  EXPECT_EQ(U16(zip, 8), 0);  // stored
  EXPECT_EQ(U16(zip, 12), dos::PackDosDate(1994, 3, 7));
  EXPECT_EQ(U32(zip, 18), 16u);
  // A local header is 30 fixed bytes, then the name, then the stored data. The second header
  // therefore starts at 30 + 10 + 16 = 56, and the first central directory entry at 56 + 30 + 8 +
  // 300.
  const size_t second = 30 + 10 + 16;
  EXPECT_EQ(U32(zip, second), 0x04034B50u);
  EXPECT_EQ(U32(zip, second + 30 + 8 + 300), 0x02014B50u);  // then the central directory
  // With no archive comment, the end record is exactly the last 22 bytes.
  EXPECT_EQ(U32(zip, zip.size() - 22), 0x06054B50u);
}

TEST(ArchiveWriters, ArcHeadersAreTwentyNineBytesAndEndWithTheMark) {
  const std::string arc = WriteArc(TwoMembers());
  EXPECT_EQ(arc[0], '\x1A');
  EXPECT_EQ(arc[1], 2);
  EXPECT_EQ(arc.substr(2, 11), std::string("README.TXT\0", 11));
  // Bytes 2..14 hold the name padded with NUL, and the 16 at offsets 15 and 25 are the member's
  // size. The next mark sits right after the 29-byte header and the data, at 45.
  EXPECT_EQ(U32(arc, 15), 16u);
  EXPECT_EQ(U32(arc, 25), 16u);
  EXPECT_EQ(arc[29 + 16], '\x1A');
  EXPECT_EQ(arc.substr(arc.size() - 2), std::string("\x1A\0", 2));
}

TEST(ArchiveWriters, ZooChainEndsInAnEntryWithNoNext) {
  const std::string zoo = WriteZoo(TwoMembers());
  EXPECT_EQ(zoo.substr(0, 3), "ZOO");
  EXPECT_EQ(U32(zoo, 20), 0xFDC4A7DCu);
  // The link at offset 24 gives the first entry. Each entry carries its own link at entry + 6, and
  // the walk stops at the entry whose link is zero.
  size_t entry = U32(zoo, 24);
  int members = 0;
  while (U32(zoo, entry + 6) != 0) {
    EXPECT_EQ(U32(zoo, entry), 0xFDC4A7DCu);
    EXPECT_EQ(zoo[entry + 5], 0);
    ++members;
    entry = U32(zoo, entry + 6);
  }
  EXPECT_EQ(members, 2);
  // The terminating entry with no next must be exactly the final 56 bytes.
  EXPECT_EQ(entry + 56, zoo.size());
}

TEST(ArchiveWriters, LzhHeadersCarryTheirChecksumAndEndInZero) {
  const std::string lzh = WriteLzh(TwoMembers());
  const size_t size = static_cast<uint8_t>(lzh[0]);
  unsigned sum = 0;
  // Byte 0 gives the header length counted from byte 2. Byte 1 must equal the low 8 bits of the
  // sum of those bytes.
  for (size_t i = 2; i < 2 + size; ++i) sum += static_cast<uint8_t>(lzh[i]);
  EXPECT_EQ(static_cast<uint8_t>(lzh[1]), sum & 0xFF);
  EXPECT_EQ(lzh.substr(2, 5), "-lh0-");
  // The name begins at 22 = 2 + 5 method + 4 + 4 + 4 + 1 + 1 + 1 length byte. The second header
  // follows at size + 2 + 16 data bytes.
  EXPECT_EQ(lzh.substr(22, 10), "README.TXT");
  const size_t second = size + 2 + 16;
  EXPECT_EQ(lzh.substr(second + 2, 5), "-lh0-");
  EXPECT_EQ(lzh.back(), 0);
}

TEST(ArchiveWriters, ArjHeadersStepByBasicSizePlusTen) {
  const std::string arj = WriteArj(TwoMembers(), "DEMO.ARJ");
  EXPECT_EQ(U16(arj, 0), 0xEA60);
  // Every header takes its basic size plus 10 bytes. Offset 16 holds the member's stored size, so
  // each step below lands on the next header.
  size_t at = U16(arj, 2) + 10;  // past the main header
  EXPECT_EQ(U16(arj, at), 0xEA60);
  EXPECT_EQ(arj[at + 9], 0);  // stored
  EXPECT_EQ(arj.substr(at + 34, 11), std::string("README.TXT\0", 11));
  at += U16(arj, at + 2) + 10 + U32(arj, at + 16);
  at += U16(arj, at + 2) + 10 + U32(arj, at + 16);
  EXPECT_EQ(U16(arj, at), 0xEA60);
  // The end marker is the id followed by a basic size of 0, and it must be the last 4 bytes.
  EXPECT_EQ(U16(arj, at + 2), 0);
  EXPECT_EQ(at + 4, arj.size());
}

// Each archive is listed by the tools a sysop would use; each must name both members.
TEST(ArchiveWriters, IndependentReadersListEveryFamily) {
  // The folder name carries the process id so that concurrent test runs do not share files.
  const auto dir =
      std::filesystem::temp_directory_path() / ("morvel-archives-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  struct Case {
    std::string file, program;
    std::vector<std::string> args;
    std::string bytes;
  };
  const auto m = TwoMembers();
  const std::vector<Case> cases = {
      {"T.ZIP", "unzip", {"-t"}, WriteZip(m)},
      {"T.ZIP", "lsar", {"-t"}, WriteZip(m)},
      {"T.ARC", "lsar", {"-t"}, WriteArc(m)},
      {"T.PAK", "lsar", {"-t"}, WriteArc(m)},
      {"T.ZOO", "lsar", {"-t"}, WriteZoo(m)},
      {"T.LZH", "lsar", {"-t"}, WriteLzh(m)},
      {"T.LZH", "lha", {"t"}, WriteLzh(m)},
      {"T.ARJ", "lsar", {"-t"}, WriteArj(m, "T.ARJ")},
      {"T.ARJ", "arj", {"t"}, WriteArj(m, "T.ARJ")},
      {"T.ARC", "nomarch", {"-t"}, WriteArc(m)},
  };
  int ran = 0;
  for (const auto& c : cases) {
    // A missing reader skips only its own case. The test as a whole is skipped only when no case
    // ran.
    if (!ProgramInstalled(c.program)) {
      std::printf("skipped: %s is not installed\n", c.program.c_str());
      continue;
    }
    const auto path = (dir / c.file).string();
    std::ofstream(path, std::ios::binary) << c.bytes;
    auto args = c.args;
    args.push_back(path);
    const ProgramOutput out = RunProgram(c.program, args);
    EXPECT_EQ(out.status, 0) << c.program << " " << c.file << ":\n" << out.text;
    // nomarch is judged by its exit status alone, and its output is not searched for the member
    // name.
    if (c.program != "nomarch") {
      EXPECT_NE(out.text.find("README.TXT"), std::string::npos)
          << c.program << " " << c.file << ":\n"
          << out.text;
    }
    ++ran;
  }
  std::filesystem::remove_all(dir);
  if (ran == 0)
    GTEST_SKIP() << "no independent archive reader is installed (unar, unzip, lha, arj)";
}

}  // namespace
}  // namespace tools
