// FileExists, FileSizeOf and CopyFile on a mapped drive.
#include "bbs/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <utility>

#include "dos/dos.h"
#include "support/testing.h"

namespace bbs {
namespace {

class Files : public testing_support::DosTest {};

TEST_F(Files, ExistsAndSizeCases) {
  WriteHostFile("PLX/FILES.BBS", "hello");
  WriteHostFile("PLX/EMPTY.TXT", "");
  std::filesystem::create_directories(Host("PLX/SUB"));
  struct Case {
    const char* path;
    bool exists;
    int64_t size;
  };
  const Case cases[] = {
      {"C:\\PLX\\FILES.BBS", true, 5},    {"c:\\plx\\files.bbs", true, 5},
      {"C:\\PLX\\FILES   .BBS", true, 5}, {"C:\\PLX\\EMPTY.TXT", true, 0},
      {"C:\\PLX\\SUB", true, -1},         {"C:\\PLX\\*.BBS", true, -1},
      {"C:\\PLX\\NONE.TXT", false, -1},   {"C:\\NOWHERE\\X.TXT", false, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FileExists(c.path), c.exists) << c.path;
    EXPECT_EQ(FileSizeOf(c.path), c.size) << c.path;
  }
}

TEST_F(Files, ReadOnlyFilesAreStillSizedAndCopied) {
  WriteHostFile("CD/DISC.TXT", "from the disc");
  ::chmod(Host("CD/DISC.TXT").c_str(), 0444);
  EXPECT_EQ(FileSizeOf("C:\\CD\\DISC.TXT"), 13);
  EXPECT_EQ(CopyFile("C:\\CD\\DISC.TXT", "C:\\COPY.TXT"), 0);
  EXPECT_EQ(ReadHostFile("COPY.TXT"), "from the disc");
}

TEST_F(Files, CopyCopiesAndReplaces) {
  std::string big(10000, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  WriteHostFile("A/BIG.DAT", big);
  WriteHostFile("B/BIG.DAT", "old contents that are longer than nothing");
  std::filesystem::create_directories(Host("B"));
  // Another file under the target name is kept unless replacing it was asked for.
  EXPECT_EQ(CopyFile("C:\\A\\BIG.DAT", "C:\\B\\BIG.DAT"), 5);
  EXPECT_EQ(ReadHostFile("B/BIG.DAT"), "old contents that are longer than nothing");
  EXPECT_EQ(CopyFile("C:\\A\\BIG.DAT", "C:\\B\\BIG.DAT", true), 0);
  EXPECT_EQ(ReadHostFile("B/BIG.DAT"), big);
  EXPECT_EQ(ReadHostFile("A/BIG.DAT"), big);
}

// However the two paths are spelled, one file is never copied onto itself (which would
// empty it), and the failures say which side failed.
TEST_F(Files, CopyResultCases) {
  WriteHostFile("A/SRC.TXT", "precious");
  std::filesystem::create_directories(Host("B"));
  ASSERT_EQ(::link(Host("A/SRC.TXT").c_str(), Host("B/LINK.TXT").c_str()), 0);
  struct Case {
    const char* source;
    const char* target;
    int result;
  };
  const Case cases[] = {
      {"C:\\A\\SRC.TXT", "C:\\A\\SRC.TXT", 1},        {"C:\\A\\SRC.TXT", "c:\\a\\src.txt", 1},
      {"C:\\A\\SRC.TXT", "C:\\B\\..\\A\\SRC.TXT", 1}, {"C:\\A\\SRC.TXT", "C:\\A\\SRC.TXT.", 1},
      {"C:\\A\\SRC.TXT", "C:\\A\\SRC     .TXT", 1},   {"C:\\A\\SRC.TXT", "C:\\B\\LINK.TXT", 1},
      {"C:\\A\\NONE.TXT", "C:\\B\\NEW.TXT", 2},       {"C:\\A\\SRC.TXT", "C:\\MISSING\\NEW.TXT", 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CopyFile(c.source, c.target), c.result) << c.source << " -> " << c.target;
    EXPECT_EQ(ReadHostFile("A/SRC.TXT"), "precious") << c.target;
  }
  EXPECT_FALSE(std::filesystem::exists(Host("B/NEW.TXT")));
}

TEST_F(Files, CopyFromTheCurrentDirectoryByRelativeName) {
  WriteHostFile("A/SRC.TXT", "x");
  ASSERT_EQ(dos::ChangeDirectory("C:\\A"), 0);
  EXPECT_EQ(CopyFile("SRC.TXT", "C:\\A\\SRC.TXT"), 1);
  EXPECT_EQ(CopyFile("SRC.TXT", "..\\DST.TXT"), 0);
  EXPECT_EQ(ReadHostFile("DST.TXT"), "x");
}

// A copy cut off by a full disk, at its write or at the flush of its data or of its name,
// reports 4, leaves no partial target, and keeps the source.
TEST_F(Files, AFailedCopyLeavesNoPartialTarget) {
  const std::string big(3 << 20, 'b');
  WriteHostFile("A/BIG.DAT", big);
  std::filesystem::create_directories(Host("B"));
  const std::pair<dos::FaultOp, int> points[] = {
      {dos::FaultOp::kWrite, 1}, {dos::FaultOp::kFlush, 1}, {dos::FaultOp::kFlush, 2}};
  for (const auto& [op, n] : points) {
    dos::SetFaultPlan(dos::FaultPlan{op, n, dos::FaultAction::kFail, dos::kDiskFull});
    EXPECT_EQ(CopyFile("C:\\A\\BIG.DAT", "C:\\B\\BIG.DAT"), 4) << n;
    dos::SetFaultPlan(std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(Host("B/BIG.DAT"))) << n;
    EXPECT_EQ(std::filesystem::file_size(Host("A/BIG.DAT")), big.size());
  }
}

}  // namespace
}  // namespace bbs
