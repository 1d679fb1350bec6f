// The rules every reader shares: the row layout, both percent values, the 8.3 split and the
// choice of family from a name.
#include "view/members.h"

#include <gtest/gtest.h>

#include "view/archive_tools.h"
#include "view/readers.h"

namespace {

TEST(SavingPercent, FollowsTheDescribedArithmeticIn64Bits) {
  struct Case {
    int64_t compressed, original, expected;
  } cases[] = {
      {400, 1000, 60},
      {1000, 1000, 0},
      {0, 1000, 100},
      {1200, 1000, -20},
      {5, 0, 0},
      {2000, 5000, 60},
      {25, 3000, 100},   // 2500 / 3000 drops to 0
      {1999, 3000, 34},  // 66.63 drops to 66
      // Beyond 21,474,836 bytes the product no longer fits 32 bits.
      {30000000, 60000000, 50},
      {3000000000LL, 4000000000LL, 25},
  };
  // The cases follow 100 minus compressed * 100 / original with the division truncated: 1999 * 100
  // / 3000 = 66, and 100 - 66 = 34; an original of 0 gives 0.
  for (const Case& c : cases) {
    EXPECT_EQ(view::SavingPercent(c.compressed, c.original), c.expected)
        << c.compressed << " of " << c.original;
  }
}

TEST(SizeRatioPercent, GivesOneHundredForEmptyTotalsAndRoundsToTheDecimals) {
  struct Case {
    int64_t compressed, original;
    int decimals;
    const char* expected;
  } cases[] = {
      {1400, 2000, 3, "70.000%"}, {0, 0, 2, "100.00%"},       {0, 0, 3, "100.000%"},
      {10, 0, 3, "100.000%"},     {4327, 10000, 2, "43.27%"}, {1, 3, 2, "33.33%"},
      {2, 3, 3, "66.667%"},       {3000, 1000, 2, "300.00%"},
  };
  // The ratio is compressed over original as a percent, rounded to the given decimals (2 of 3 is
  // 66.667% at three); any original of 0 gives 100, whatever the compressed size.
  for (const Case& c : cases) {
    EXPECT_EQ(view::SizeRatioPercent(c.compressed, c.original, c.decimals), c.expected);
  }
}

TEST(SplitDosPath, KeepsBaseAndExtensionOfTheLastBackslashPart) {
  struct Case {
    const char* stored;
    const char* expected;
  } cases[] = {
      {"README.TXT", "README.TXT"},
      {"DOCS/MANUAL.TXT", "DOCS/MAN.TXT"},
      {"SUB\\FILE.DAT", "FILE.DAT"},
      {"C:FILE.DAT", "FILE.DAT"},
      {"LONGFILENAME.TEXT", "LONGFILE.TEX"},
      {"NOEXT", "NOEXT"},
      {"A.B.C", "A.B.C"},
      {"DIR\\", ""},
  };
  // Only a backslash or a drive colon starts the last part and a slash does not, so DOCS/MANUAL is
  // cut to its first 8 characters, DOCS/MAN; a trailing backslash leaves nothing.
  for (const Case& c : cases) EXPECT_EQ(view::SplitDosPath(c.stored), c.expected) << c.stored;
}

TEST(MemberRow, LaysOutTheFieldsInFixedColumns) {
  // The name fills 12 columns, each size 9, the percent 4 before its sign, then the method, date
  // and time, each after one blank.
  EXPECT_EQ(view::MemberRow("README.TXT", 1000, 1000, 0, "Stored   ", "03/07/94", "10:00"),
            "README.TXT       1000     1000   0% Stored    03/07/94 10:00");
  // A longer name and wider numbers stay whole.
  EXPECT_EQ(
      view::MemberRow("DOC\\README.TXT", 123456789, 5, -900, "Method 1 ", "01/15/105", "09:05"),
      "DOC\\README.TXT 123456789        5 -900% Method 1  01/15/105 09:05");
}

TEST(UnpackDosDateTime, SplitsThePackedPair) {
  // 0x1AE7 splits into year bits 13 (1980 + 13 = 1993), month 7 and day 7; the time's low five
  // bits count two-second steps, so 7 gives 14 seconds.
  view::DosDateTime t = view::UnpackDosDateTime(0x1AE7, (13 << 11) | (30 << 5) | 7);
  EXPECT_EQ(t.year, 1993);
  EXPECT_EQ(t.month, 7);
  EXPECT_EQ(t.day, 7);
  EXPECT_EQ(t.hour, 13);
  EXPECT_EQ(t.minute, 30);
  EXPECT_EQ(t.second, 14);
}

// The family comes from the file name's extension alone: folders with dots in their names
// (C:\FILES\V1.0\) choose nothing, and the case is compared as written.
TEST(ArchiveKindOf, TakesTheFamilyFromTheFileNamesExtension) {
  using view::MemberExtraction;
  struct Case {
    const char* path;
    view::DirectoryReader reader;  // nullptr: not an archive
    MemberExtraction extraction;
  } cases[] = {
      {"C:\\FILES\\X.ARC", view::ReadArcDirectory, MemberExtraction::kArchiver},
      {"X.PAK", view::ReadArcDirectory, MemberExtraction::kNotice},
      {"X.SDN", view::ReadArcDirectory, MemberExtraction::kUnable},
      {"X.ARJ", view::ReadArjDirectory, MemberExtraction::kArchiver},
      {"X.LZH", view::ReadLzhDirectory, MemberExtraction::kArchiver},
      {"X.ZIP", view::ReadZipDirectory, MemberExtraction::kArchiver},
      {"X.ZOO", view::ReadZooDirectory, MemberExtraction::kNotice},
      {"C:\\FILES\\V1.0\\X.ZIP", view::ReadZipDirectory, MemberExtraction::kArchiver},
      {"/SRV/BBS/V1.0/X.ARJ", view::ReadArjDirectory, MemberExtraction::kArchiver},
      {"C:X.LZH", view::ReadLzhDirectory, MemberExtraction::kArchiver},
      {"X.ZIP.ARJ", view::ReadArjDirectory, MemberExtraction::kArchiver},
      {"C:\\OLD.ZIP\\README.TXT", nullptr, {}},
      {"C:\\OLD.ZIP\\README", nullptr, {}},
      {"x.zip", nullptr, {}},
      {"README.TXT", nullptr, {}},
      {"X.LHA", nullptr, {}},
  };
  // A null reader means ArchiveKindOf found no family; otherwise the family gives the reader and
  // the suffix says how a member is extracted, so .ARC, .PAK and .SDN share one reader but differ
  // there.
  for (const Case& c : cases) {
    const view::ArchiveKind kind = view::ArchiveKindOf(c.path);
    if (c.reader == nullptr) {
      EXPECT_EQ(kind.family, nullptr) << c.path;
      continue;
    }
    ASSERT_NE(kind.family, nullptr) << c.path;
    EXPECT_EQ(kind.family->reader, c.reader) << c.path;
    EXPECT_EQ(kind.suffix->extraction, c.extraction) << c.path;
  }
}

TEST(MemorySource, ReadsOnlyWhatIsThere) {
  view::MemorySource source("ABCDEF");
  char buffer[8] = {};
  // ReadAt returns how many bytes it copied: from offset 4 of six bytes that is 2, and at the end
  // or before the start it is 0.
  EXPECT_EQ(source.ReadAt(4, buffer, 8), 2u);
  EXPECT_EQ(std::string(buffer, 2), "EF");
  EXPECT_EQ(source.ReadAt(6, buffer, 1), 0u);
  EXPECT_EQ(source.ReadAt(-1, buffer, 1), 0u);
  // ReadExact succeeds only when every requested byte is there: 3 + 4 runs past 6, while 2 + 4
  // just fits.
  EXPECT_FALSE(view::ReadExact(source, 3, buffer, 4));
  EXPECT_TRUE(view::ReadExact(source, 2, buffer, 4));
}

}  // namespace

namespace {

TEST(HostFileSource, ReadsLikeMemoryAcrossItsWindow) {
  view_test::ScratchFolder folder;
  std::string bytes = view_test::Noise(200000);
  folder.Write("BIG.BIN", bytes);
  view::HostFileSource file;
  ASSERT_TRUE(file.Open(folder.path / "BIG.BIN"));
  view::MemorySource memory(bytes);
  EXPECT_EQ(file.Size(), memory.Size());
  struct Read {
    int64_t offset;
    size_t n;
  } reads[] = {{0, 30},     {65530, 20}, {65536, 1}, {10, 70000},   {131000, 1000}, {199990, 30},
               {200000, 1}, {-5, 10},    {5, 0},     {100, 150000}, {65535, 65537}, {3, 4}};
  for (const Read& r : reads) {
    std::string a(r.n, '\0'), b(r.n, '\0');
    size_t got_file = file.ReadAt(r.offset, a.data(), r.n);
    size_t got_memory = memory.ReadAt(r.offset, b.data(), r.n);
    EXPECT_EQ(got_file, got_memory) << r.offset << "+" << r.n;
    EXPECT_EQ(a, b) << r.offset << "+" << r.n;
  }
  view::HostFileSource missing;
  // Open fails both for a missing path and for a folder.
  EXPECT_FALSE(missing.Open((folder.path / "NONE.BIN").string()));
  EXPECT_FALSE(missing.Open(folder.path.string()));  // a folder is no archive
}

}  // namespace
