// The ARC, PAK and SDN reader on crafted archives and on archives made by arc.
#include <gtest/gtest.h>

#include "view/archive_tools.h"

namespace {

using view::ReadResult;
using view_test::Bytes;
using view_test::DosDate;
using view_test::DosTime;

// One member header (29 bytes, 25 for method 1) and its data.
Bytes& Member(Bytes& b, uint8_t method, const std::string& name, uint32_t packed, uint32_t original,
              uint16_t date = DosDate(1994, 3, 7), uint16_t time = DosTime(13, 30),
              uint8_t marker = 0x1A) {
  // The header is the marker, the method, a 13-byte name, the packed size, the date, the time and
  // a zeroed 16-bit field. That is 25 bytes, and methods other than 1 add the 4-byte original
  // size.
  b.U8(marker).U8(method).Fixed(name, 13).U32(packed).U16(date).U16(time).U16(0);
  if (method != 1) b.U32(original);
  // Method 30 is a directory entry, so no data follows: its members come next as headers of their
  // own. For every other method, packed zero bytes stand in for the data the reader must skip to
  // reach the next header.
  if (method != 30) b.Zeros(packed);
  return b;
}

view_test::Listed List(const Bytes& b) {
  return view_test::ListBytes(view::ReadArcDirectory, b.b, "C:\\FILES\\X.ARC");
}

// The marker 0x1A followed by method 0 ends the archive.
TEST(ArcReader, EndMarkAloneGivesNoRows) {
  Bytes b;
  b.U8(0x1A).U8(0);
  auto listed = List(b);
  EXPECT_EQ(listed.outcome.result, ReadResult::kListed);
  EXPECT_EQ(listed.table.MemberCount, 0);
  EXPECT_EQ(listed.table.TotalCompressed, 0);
  // Zero over zero reports 100.00%.
  EXPECT_EQ(view::SizeRatioPercent(0, 0, 2), "100.00%");
}

TEST(ArcReader, ListsEveryMethodTextWithItsRow) {
  struct Case {
    uint8_t method;
    const char* text;
  } cases[] = {{1, "Stored  "}, {2, "Stored  "},  {3, "Packed  "}, {4, "Squeezed"},
               {5, "crunched"}, {6, "Crunched"},  {7, "Squashed"}, {8, "Crunched"},
               {9, "Squashed"}, {11, "Distlled"}, {40, "Distlled"}};
  for (const Case& c : cases) {
    Bytes b;
    Member(b, c.method, "readme.txt", 400, 1000).U8(0x1A).U8(0);
    auto listed = List(b);
    ASSERT_EQ(listed.table.Rows.size(), 1u) << int(c.method);
    int64_t original = c.method == 1 ? 400 : 1000;  // method 1 has no original size field
    EXPECT_EQ(listed.table.Rows[0],
              view::MemberRow("README.TXT", original, 400, c.method == 1 ? 0 : 60, c.text,
                              "03/07/94", "13:30"));
  }
}

// A packs 1000 into 0, which would be 100%, so it shows as 99. B grows 1000 to 1200, giving (1000
// - 1200) / 1000 = -20. C has an original size of 0 and gives 0, with no division by zero.
TEST(ArcReader, CapsThePercentAt99AndKeepsNegativeValues) {
  Bytes b;
  Member(b, 8, "A", 0, 1000);
  Member(b, 8, "B", 1200, 1000);
  Member(b, 8, "C", 5, 0);
  b.U8(0x1A).U8(0);
  auto rows = List(b).table.Rows;
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(view_test::SplitRow(rows[0]).percent, 99);
  EXPECT_EQ(view_test::SplitRow(rows[1]).percent, -20);
  EXPECT_EQ(view_test::SplitRow(rows[2]).percent, 0);
}

// DOCS counts toward the three members but not the totals: compressed 10 + 40 = 50 and original 10
// + 100 = 110, without its 77. Its row shows zero sizes.
TEST(ArcReader, DirectoryEntriesAreListedButLeftOutOfTheTotals) {
  Bytes b;
  Member(b, 30, "DOCS", 77, 77);  // its members follow as headers of their own
  Member(b, 2, "NOTE.TXT", 10, 10);
  b.U8(0x1A).U8(31);  // end of directory: no row
  Member(b, 8, "TOP.TXT", 40, 100);
  b.U8(0x1A).U8(0);
  auto listed = List(b);
  ASSERT_EQ(listed.table.MemberCount, 3);
  auto dir = view_test::SplitRow(listed.table.Rows[0]);
  EXPECT_EQ(dir.name, "DOCS");
  EXPECT_EQ(dir.original, 0);
  EXPECT_EQ(dir.compressed, 0);
  EXPECT_EQ(dir.percent, 0);
  EXPECT_EQ(dir.method, "Dir     ");
  EXPECT_EQ(listed.table.TotalCompressed, 50);
  EXPECT_EQ(listed.table.TotalOriginal, 110);
}

TEST(ArcReader, DatesAndTimesInTwoDigits) {
  Bytes b;
  // In DOS format 0x1AE7 holds year bits 13 (1980 + 13 = 1993), month 7 and day 7, which gives
  // 07/07/93.
  Member(b, 2, "A", 1, 1, 0x1AE7, DosTime(9, 5));
  Member(b, 2, "B", 1, 1, DosDate(2004, 12, 31), DosTime(23, 59));
  b.U8(0x1A).U8(0);
  auto rows = List(b).table.Rows;
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(view_test::SplitRow(rows[0]).date, "07/07/93");
  EXPECT_EQ(view_test::SplitRow(rows[0]).time, "09:05");
  // 2004 keeps only its last two digits, "04".
  EXPECT_EQ(view_test::SplitRow(rows[1]).date, "12/31/04");
}

// ODD has marker 0x42 in place of 0x1A. It is still listed, the walk then stops, so NEVER is not
// counted, and the result is still kListed.
TEST(ArcReader, AHeaderWithoutTheMarkerIsListedAndEndsTheWalk) {
  Bytes archive;
  Member(archive, 2, "FIRST", 1, 1);
  Member(archive, 2, "ODD", 1, 1, DosDate(1994, 3, 7), DosTime(1, 1), 0x42);
  Member(archive, 2, "NEVER", 1, 1);
  archive.U8(0x1A).U8(0);
  auto listed = List(archive);
  EXPECT_EQ(listed.outcome.result, ReadResult::kListed);
  ASSERT_EQ(listed.table.MemberCount, 2);
  EXPECT_EQ(view_test::SplitRow(listed.table.Rows[1]).name, "ODD");
}

// Running off the end before an end mark, or inside a header's fixed part, gives kReadFailed. A
// header cut inside its original size, text with no ARC header ("PK\x03\x04" opens a ZIP), and
// empty input give kDamage.
TEST(ArcReader, FailuresAreReportedByKind) {
  Bytes good;
  Member(good, 8, "A", 10, 20);
  struct Case {
    const char* what;
    std::string bytes;
    ReadResult expected;
  } cases[] = {
      {"no end mark", good.b, ReadResult::kReadFailed},
      {"cut in the fixed part",
       good.b + "\x1A\x08"
                "ABC",
       ReadResult::kReadFailed},
      {"cut in the original size", good.b.substr(0, 27), ReadResult::kDamage},
      {"not an ARC file", "PK\x03\x04", ReadResult::kDamage},
      {"empty", "", ReadResult::kDamage},
  };
  for (const Case& c : cases) {
    auto listed = view_test::ListBytes(view::ReadArcDirectory, c.bytes, "X.ARC");
    EXPECT_EQ(listed.outcome.result, c.expected) << c.what;
  }
  EXPECT_EQ(view_test::ListBytes(view::ReadArcDirectory, good.b, "X.ARC").outcome.message,
            "Cannot read the contents of X.ARC.");
}

TEST(ArcReader, MatchesWhatArcPutIn) {
  view_test::ScratchFolder folder;
  folder.Write("README.TXT", std::string(3000, 'a'));
  folder.Write("DATA.BIN", std::string("\x01\x02\x03\x04\x05", 5));
  std::string out;
  // arc a builds T.ARC from both files. arc v then writes its listing into out.
  ASSERT_EQ(view_test::RunTool({"arc", "a", "T.ARC", "README.TXT", "DATA.BIN"}, folder.path, &out),
            0);
  ASSERT_EQ(view_test::RunTool({"arc", "v", "T.ARC"}, folder.path, &out), 0);
  view::HostFileSource source;
  ASSERT_TRUE(source.Open(folder.path / "T.ARC"));
  view::MemberTable table;
  ASSERT_EQ(view::ReadArcDirectory({&source, "T.ARC"}, table).result, ReadResult::kListed);
  ASSERT_EQ(table.MemberCount, 2);
  // arc v: Name Length Stowage SF Size-now Date(3 words) Time CRC
  int row = 0;
  for (const std::string& line : view_test::Lines(out)) {
    auto w = view_test::Words(line);
    // Only member lines have 10 words that start with a member's name. Headings and totals are
    // skipped.
    if (w.size() != 10 || (w[0] != "README.TXT" && w[0] != "DATA.BIN")) continue;
    auto f = view_test::SplitRow(table.Rows[row++]);
    EXPECT_EQ(f.name, w[0]);
    EXPECT_EQ(f.original, std::stoll(w[1]));
    EXPECT_EQ(f.compressed, std::stoll(w[4]));
    // The date and time come from the fixed stamp ScratchFolder::Write puts on each file, which
    // arc stores.
    EXPECT_EQ(f.date, "03/07/94");
    EXPECT_EQ(f.time, "13:30");
  }
  EXPECT_EQ(row, 2);
}

}  // namespace
