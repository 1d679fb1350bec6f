// FileExists, FileSizeOf and CopyFile on a mapped drive.
#include "bbs/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <utility>

#include "dos/dos.h"
#include "support/faults.h"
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

// A copy cut off at every point it passes, by a full disk or by a kill: under the target's
// name there is either what was there before or the whole copy, never a part; a failure
// says so (the caller keeps the source); the scratch copy is never left but by a kill,
// and then the next start's sweep takes it.
TEST_F(Files, ACopyCutOffAnywhereNeverLeavesAPartOrLosesTheFileThere) {
  const std::string big(3 << 20, 'b');
  WriteHostFile("A/BIG.DAT", big);
  for (const char* there : {"", "the file the target folder holds"}) {
    for (bool replace : {false, true}) {
      const auto reset = [&] {
        std::filesystem::remove_all(Host("B"));
        std::filesystem::create_directories(Host("B"));
        if (*there) WriteHostFile("B/BIG.DAT", there);
      };
      const auto copy = [&] { return CopyFile("C:\\A\\BIG.DAT", "C:\\B\\BIG.DAT", replace); };
      reset();
      const int points = testing_support::CountFaultPoints([&] { copy(); });
      for (auto action :
           {dos::FaultAction::kFail, dos::FaultAction::kStop, dos::FaultAction::kTear}) {
        for (int n = 1; n <= points; ++n) {
          SCOPED_TRACE(std::string(*there ? "onto a file, " : "") + (replace ? "replace, " : "") +
                       "action " + std::to_string(static_cast<int>(action)) + " at point " +
                       std::to_string(n));
          reset();
          const auto end = testing_support::RunInChild(
              copy, dos::FaultPlan{dos::FaultOp::kAny, n, action, dos::kDiskFull});
          const bool named = std::filesystem::exists(Host("B/BIG.DAT"));
          const std::string now = named ? ReadHostFile("B/BIG.DAT") : "";
          if (*there) {
            EXPECT_TRUE(now == there || (replace && now == big));
          } else {
            EXPECT_TRUE(!named || now == big);
          }
          if (end.ending == testing_support::Ending::kFinished && end.code != 0) {
            EXPECT_FALSE(std::filesystem::exists(Host("B/MORVEL.CP$")));
            if (*there && !replace) {
              EXPECT_EQ(now, there);
            }
          }
          EXPECT_EQ(std::filesystem::file_size(Host("A/BIG.DAT")), big.size());
        }
      }
      reset();
      EXPECT_EQ(copy(), *there && !replace ? 5 : 0);
      EXPECT_EQ(ReadHostFile("B/BIG.DAT"), *there && !replace ? std::string(there) : big);
    }
  }
}

}  // namespace
// A scratch file another MORVEL holds while it writes it (a copy into the same folder, a
// new FILES.BBS) is its work in progress: the start-up sweep leaves it, and a copy needing
// the name is refused rather than cutting it short; one nobody holds is a crash's leftover.
TEST_F(Files, AScratchAnotherMorvelHoldsIsLeftAlone) {
  WriteHostFile("PLX/FBOARDS.DAT", "");
  WriteHostFile("A/NEW.ZIP", "new upload");
  WriteHostFile("B/MORVEL.CP$", "half of another copy");
  WriteHostFile("B/FILESBBS.$$$", "half of another FILES.BBS");
  {
    testing_support::HeldFile copying(Host("B/MORVEL.CP$"));
    testing_support::HeldFile exporting(Host("B/FILESBBS.$$$"));
    EXPECT_EQ(DeleteUnlessHeld("C:\\B\\MORVEL.CP$"), dos::kLockViolation);
    EXPECT_EQ(DeleteUnlessHeld("C:\\B\\FILESBBS.$$$"), dos::kLockViolation);
    EXPECT_EQ(CopyFile("C:\\A\\NEW.ZIP", "C:\\B\\NEW.ZIP"), 3);
    EXPECT_FALSE(std::filesystem::exists(Host("B/NEW.ZIP")));
    EXPECT_EQ(ReadHostFile("B/MORVEL.CP$"), "half of another copy");
    EXPECT_EQ(ReadHostFile("B/FILESBBS.$$$"), "half of another FILES.BBS");
  }
  EXPECT_EQ(DeleteUnlessHeld("C:\\B\\FILESBBS.$$$"), dos::kOk);
  EXPECT_EQ(CopyFile("C:\\A\\NEW.ZIP", "C:\\B\\NEW.ZIP"), 0);
  EXPECT_EQ(ReadHostFile("B/NEW.ZIP"), "new upload");
  EXPECT_FALSE(std::filesystem::exists(Host("B/MORVEL.CP$")));
  EXPECT_FALSE(std::filesystem::exists(Host("B/FILESBBS.$$$")));
}

}  // namespace bbs
