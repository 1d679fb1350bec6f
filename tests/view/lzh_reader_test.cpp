// The LZH reader on crafted archives and on archives made by lha at header levels 0, 1, 2.
#include <gtest/gtest.h>

#include "view/archive_tools.h"

namespace {

using view_test::Bytes;
using view_test::DosDate;
using view_test::DosTime;

// A level-0 header and its data.
Bytes& Member(Bytes& b, const std::string& method, const std::string& name, uint32_t packed,
              uint32_t original, uint16_t time = DosTime(13, 30),
              uint16_t date = DosDate(1994, 3, 7)) {
  // 22 counts the method (5), both sizes (4 + 4), time and date (2 + 2), attribute, level and name
  // length (1 each) and the CRC (2); for "README.TXT" that gives 32.
  unsigned size = static_cast<unsigned>(22 + name.size());  // offset 2 to the CRC's end
  b.U8(size).U8(0).Text(method).U32(packed).U32(original).U16(time).U16(date);
  // Attribute 0x20, level 0, the name's length and bytes, a CRC of 0, then packed zero bytes
  // standing for the member's data.
  b.U8(0x20).U8(0).U8(static_cast<unsigned>(name.size())).Text(name).U16(0).Zeros(packed);
  return b;
}

std::vector<std::string> Rows(const Bytes& b) {
  return view_test::ListBytes(view::ReadLzhDirectory, b.b, "X.LZH").table.Rows;
}

TEST(LzhReader, ListsAMemberWithA12HourTime) {
  Bytes b;
  // The single 0 after the member is a header size of 0, which is the end mark.
  Member(b, "-lh5-", "README.TXT", 2000, 5000).U8(0);
  auto rows = Rows(b);
  ASSERT_EQ(rows.size(), 1u);
  // 13:30 prints as 01:30p, and 2000 packed of 5000 gives a 60% saving.
  EXPECT_EQ(rows[0], "README.TXT       5000     2000  60% LZH Type5 03/07/94 01:30p");
}

TEST(LzhReader, TimesMethodsNamesAndPercents) {
  struct Case {
    std::string method, name;
    uint32_t packed, original;
    uint16_t time, date;
    const char *listed, *text, *date_text, *time_text;
    int percent;
  } cases[] = {
      {"-lh0-", "DIR\\A.TXT", 10, 10, DosTime(0, 5), DosDate(2005, 1, 15), "A.TXT", "Stored   ",
       "01/15/05", "00:05a", 0},
      {"-lz5-", "B", 5, 0, DosTime(12, 0), DosDate(1994, 3, 7), "B", "LZH Type5", "03/07/94",
       "12:00p", 0},
      {"-lhd-", "C", 0, 0, DosTime(11, 59), DosDate(1994, 3, 7), "C", "Unknown  ", "03/07/94",
       "11:59a", 0},
      {"-lh1-", "GREW.BIN", 150, 100, DosTime(23, 1), DosDate(1994, 3, 7), "GREW.BIN", "LZH Type1",
       "03/07/94", "11:01p", -50},
      {"-lh5-", "A_LONG_NAME.TEXT", 1, 2, DosTime(13, 0), DosDate(1994, 3, 7), "A_LONG_N.TEX",
       "LZH Type5", "03/07/94", "01:00p", 50},
      {"-lh5-", "D", 1, 2, DosTime(24, 0), DosDate(1994, 3, 7), "D", "LZH Type5", "03/07/94",
       "12:00p", 50},
      {"-lh5-", "E", 1, 2, DosTime(25, 7), DosDate(1994, 3, 7), "E", "LZH Type5", "03/07/94",
       "25:07p", 50},
  };
  Bytes b;
  // All seven members go into one archive, so each row is matched to its case by position.
  for (const Case& c : cases) Member(b, c.method, c.name, c.packed, c.original, c.time, c.date);
  auto rows = Rows(b);  // no end mark: the archive simply ends after the last member
  ASSERT_EQ(rows.size(), std::size(cases));
  for (size_t i = 0; i < rows.size(); ++i) {
    auto f = view_test::SplitRow(rows[i]);
    EXPECT_EQ(f.name, cases[i].listed) << i;
    EXPECT_EQ(f.method, cases[i].text) << i;
    EXPECT_EQ(f.date, cases[i].date_text) << i;
    // Hour 0 prints as 00 with a, hours 12 and 24 both as 12:00p, and hour 25 stays 25:07p.
    EXPECT_EQ(f.time, cases[i].time_text) << i;
    // An original size of 0 gives 0, and 150 packed of 100 gives -50.
    EXPECT_EQ(f.percent, cases[i].percent) << i;
  }
}

TEST(LzhReader, EndMarkAndForeignBytes) {
  Bytes b;
  // The end mark after the first member stops the reader before it reaches NEVER.
  Member(b, "-lh5-", "A", 3, 9).U8(0);
  Member(b, "-lh5-", "NEVER", 3, 9);
  EXPECT_EQ(Rows(b).size(), 1u);
  // Empty input lists no members.
  EXPECT_TRUE(Rows(Bytes{}).empty());
  // Huge sizes just walk off the end of the file.
  Bytes wild;
  // Header size 30, the method, then both sizes 0xFFFFFFFF with only 40 bytes after them.
  wild.U8(30).U8(0).Text("-lh5-").U32(0xFFFFFFFF).U32(0xFFFFFFFF).Zeros(40);
  auto listed = view_test::ListBytes(view::ReadLzhDirectory, wild.b, "X.LZH");
  // The member is still counted, and its original size adds up as 4294967295 rather than -1.
  EXPECT_EQ(listed.table.MemberCount, 1);
  EXPECT_EQ(listed.table.TotalOriginal, 0xFFFFFFFFLL);
}

TEST(LzhReader, ReadsLevel2Headers) {
  // 26 fixed bytes, a common header (3 + 2 CRC), the file name and the directory.
  Bytes ext;
  // The common header: next size 5, type 0, then a two-byte CRC.
  ext.U16(5).U8(0x00).U16(0);
  // Each extension's size is 3 plus its data; type 1 carries the file name and type 2 the
  // directory.
  ext.U16(3 + 8).U8(0x01).Text("NOTE.TXT");
  ext.U16(3 + 4).U8(0x02).Text("DOC\xFF");
  // A next size of 0 ends the extension headers.
  ext.U16(0);
  Bytes b;
  // 24 bytes come before ext, whose first two bytes are the first extension's size, which gives
  // the 26 fixed bytes named above.
  unsigned total = static_cast<unsigned>(24 + ext.size());
  // 7 March 1994 13:30 UTC
  b.U16(total).Text("-lh5-").U32(12).U32(100).U32(763047000).U8(0x20).U8(2).U16(0).U8('U');
  // 12 zero bytes match the packed size of 12, then the end mark.
  b.Text(ext.b).Zeros(12).U8(0);
  view_test::ScratchFolder utc;  // fixes the time zone
  auto rows = Rows(b);
  ASSERT_EQ(rows.size(), 1u);
  // The name comes from the type 1 extension; 12 packed of 100 gives 88%.
  EXPECT_EQ(rows[0], "NOTE.TXT          100       12  88% LZH Type5 03/07/94 01:30p");
}

TEST(LzhReader, MatchesWhatLhaPutInAtEveryHeaderLevel) {
  view_test::ScratchFolder folder;
  folder.Write("README.TXT", std::string(3000, 'r'));
  folder.Write("DOC/NOTE.TXT", "a short note");
  folder.Write("NOISE.BIN", view_test::Noise(4000));
  // lha's a0, a1 and a2 commands make one archive at each header level.
  for (char level : {'0', '1', '2'}) {
    SCOPED_TRACE(level);
    std::string archive = std::string("L") + level + ".LZH";
    ASSERT_EQ(view_test::RunTool({"lha", std::string("a") + level, archive, "README.TXT",
                                  "DOC/NOTE.TXT", "NOISE.BIN"},
                                 folder.path, nullptr),
              0);
    view::HostFileSource source;
    ASSERT_TRUE(source.Open(folder.path / archive));
    uint8_t level_byte = 0;
    // The first header's level byte sits at offset 20 at every level, so the archive is checked to
    // be at the wanted level before it is read.
    ASSERT_TRUE(view::ReadExact(source, 20, &level_byte, 1));
    EXPECT_EQ(level_byte, level - '0');
    view::MemberTable table;
    view::ReadLzhDirectory({&source, archive}, table);
    std::string listing;
    ASSERT_EQ(view_test::RunTool({"lha", "v", archive}, folder.path, &listing), 0);
    // lha v: [os] packed original ratio method crc month day year name
    size_t row = 0;
    for (const std::string& line : view_test::Lines(listing)) {
      auto w = view_test::Words(line);
      // Only lines of exactly ten words whose first word begins with '[' are member rows.
      if (w.size() != 10 || w[0].front() != '[') continue;
      ASSERT_LT(row, table.Rows.size());
      auto f = view_test::SplitRow(table.Rows[row++]);
      // lha prints the stored path, so only the part after the last slash is kept, then put
      // through the same 8.3 split the reader uses.
      std::string stored = w[9].substr(w[9].find_last_of('/') + 1);
      EXPECT_EQ(f.name, view::SplitDosPath(stored));
      EXPECT_EQ(f.original, std::stoll(w[2]));
      // A level-1 header counts its extension headers in the packed size.
      if (level == '1') {
        EXPECT_GE(f.compressed, std::stoll(w[1]));
      } else {
        EXPECT_EQ(f.compressed, std::stoll(w[1]));
      }
      // -lh0- members list as Stored, and any other method lha chose here as LZH Type5.
      EXPECT_EQ(f.method, w[4] == "-lh0-" ? "Stored   " : "LZH Type5");
      EXPECT_EQ(f.date, "03/07/94");
      EXPECT_EQ(f.time, "01:30p");
    }
    // Each of the three member rows that lha printed was matched.
    EXPECT_EQ(row, 3u);
    EXPECT_EQ(table.MemberCount, 3);
  }
}

}  // namespace
