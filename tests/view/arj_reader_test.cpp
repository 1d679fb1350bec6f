// The ARJ reader on crafted archives and on archives made by arj with methods 0 to 4.
#include <gtest/gtest.h>

#include "view/archive_tools.h"

namespace {

using view::ReadResult;
using view_test::Bytes;
using view_test::DosDate;
using view_test::DosTime;

// One member header as Add writes it; every field has a default, so a test names only what it
// changes.
struct Header {
  std::string name{};
  uint32_t packed = 0, original = 0;
  uint8_t method = 0, host_os = 0;  // 0 MS-DOS
  // DOS date in the high 16 bits and DOS time in the low 16, the same order Add writes as one
  // little-endian 32-bit value.
  uint32_t stamp = static_cast<uint32_t>(DosDate(1994, 3, 7)) << 16 | DosTime(13, 30);
  // The fixed part's length; 30 is padded with zeros, 46 gives the larger fixed part with the time
  // read as Unix seconds.
  uint8_t first_size = 30;
  std::string comment{};
};

// A header (its fixed part padded to first_size), its CRC and extension size, its data.
Bytes& Add(Bytes& b, const Header& h) {
  // Twenty bytes are written before the padding, so first_size must be at least 20 or the zero
  // count below wraps around.
  Bytes fixed;
  fixed.U8(h.first_size).U8(11).U8(1).U8(h.host_os).U8(0).U8(h.method).U8(0).U8(0);
  fixed.U32(h.stamp).U32(h.packed).U32(h.original);
  fixed.Zeros(h.first_size - fixed.size());
  std::string names = h.name + '\0' + h.comment + '\0';
  // The header size counts the fixed part and both NUL-ended strings; for the main header that is
  // 30 + 6 ("X.ARJ") + 12 ("main header") = 48.
  b.U8(0x60).U8(0xEA).U16(static_cast<unsigned>(fixed.size() + names.size()));
  // The header CRC is written as zero and the extension size as zero, then packed zero bytes stand
  // in for the member's data.
  b.Text(fixed.b).Text(names).U32(0).U16(0).Zeros(h.packed);
  return b;
}

std::string Archive(const std::vector<Header>& members) {
  Bytes b;
  // The main header comes first and is not listed as a member.
  Add(b, {.name = "X.ARJ", .comment = "main header"});
  for (const Header& h : members) Add(b, h);
  // A header of size zero closes the walk; bytes after it are not read, as the trailing-bytes case
  // relies on.
  b.U8(0x60).U8(0xEA).U16(0);
  return b.b;
}

view_test::Listed List(const std::string& bytes, const std::string& path = "C:\\FILES\\X.ARJ") {
  return view_test::ListBytes(view::ReadArjDirectory, bytes, path);
}

TEST(ArjReader, ListsMembersUpToTheClosingHeader) {
  auto listed = List(Archive({{.name = "README.TXT", .packed = 1000, .original = 1000},
                              {.name = "PROG.EXE", .packed = 400, .original = 1000, .method = 1},
                              {.name = "EMPTY"}}) +
                     "trailing bytes");
  EXPECT_EQ(listed.outcome.result, ReadResult::kListed);
  EXPECT_EQ(listed.table.CurrentArchive, "C:\\FILES\\X.ARJ");
  ASSERT_EQ(listed.table.MemberCount, 3);
  // The percent is the share saved: 1000 stored as 1000 gives 0%, and 1000 packed to 400 gives
  // 60%.
  EXPECT_EQ(listed.table.Rows[0], "README.TXT       1000     1000   0% Stored    03/07/94 13:30");
  EXPECT_EQ(listed.table.Rows[1], "PROG.EXE         1000      400  60% Method 1  03/07/94 13:30");
  // An empty member has original size 0, and its percent still comes out 0.
  EXPECT_EQ(view_test::SplitRow(listed.table.Rows[2]).percent, 0);
  // 1000 + 400 + 0 packed bytes.
  EXPECT_EQ(listed.table.TotalCompressed, 1400);
}

TEST(ArjReader, NamesMethodsAndDates) {
  uint32_t in_2005 = static_cast<uint32_t>(DosDate(2005, 1, 15)) << 16 | DosTime(9, 5);
  auto listed = List(Archive({{.name = "DOC\\README.TXT", .method = 2},
                              {.name = "B", .method = 3, .stamp = in_2005},
                              {.name = "C", .method = 4},
                              {.name = "D", .method = 7}}));
  ASSERT_EQ(listed.table.MemberCount, 4);
  auto a = view_test::SplitRow(listed.table.Rows[0]);
  EXPECT_EQ(a.name, "DOC\\README.TXT");
  EXPECT_EQ(a.method, "Method 2 ");
  auto b = view_test::SplitRow(listed.table.Rows[1]);
  EXPECT_EQ(b.method, "Method 3 ");
  EXPECT_EQ(b.date, "01/15/05");
  EXPECT_EQ(b.time, "09:05");
  EXPECT_EQ(view_test::SplitRow(listed.table.Rows[2]).method, "Method 4 ");
  // Methods 0 to 4 have names; 7 falls to Unknown.
  EXPECT_EQ(view_test::SplitRow(listed.table.Rows[3]).method, "Unknown ");
}

TEST(ArjReader, TodaysHeadersWithA46ByteFixedPartAndUnixTimes) {
  view_test::ScratchFolder utc;  // fixes the time zone
  auto listed = List(Archive({{.name = "NEW.TXT",
                               .packed = 5,
                               .original = 10,
                               .host_os = 2,
                               .stamp = 763047000,  // 7 March 1994 13:30 UTC
                               .first_size = 46},
                              {.name = "OLD.TXT", .first_size = 30}}));
  ASSERT_EQ(listed.table.MemberCount, 2);
  auto f = view_test::SplitRow(listed.table.Rows[0]);
  EXPECT_EQ(f.name, "NEW.TXT");
  EXPECT_EQ(f.percent, 50);
  EXPECT_EQ(f.date, "03/07/94");
  EXPECT_EQ(f.time, "13:30");
  EXPECT_EQ(view_test::SplitRow(listed.table.Rows[1]).name, "OLD.TXT");
}

TEST(ArjReader, RefusesOtherFilesWithAMessage) {
  std::string good = Archive({{.name = "A"}});
  struct Case {
    const char* what;
    std::string bytes, path;
  } cases[] = {
      {"other first bytes", "MZ" + good.substr(2), "X.ARJ"},
  };
  for (const Case& c : cases) {
    auto listed = List(c.bytes, c.path);
    EXPECT_EQ(listed.outcome.result, ReadResult::kMessage) << c.what;
    EXPECT_EQ(listed.outcome.message, c.path + " isn't an ARJ file!") << c.what;
    EXPECT_EQ(listed.table.MemberCount, 0);
  }
  // The swapped identifier is accepted too.
  std::string swapped = good;
  // The two identifier bytes in the opposite order still start a listing.
  swapped[0] = '\xEA';
  swapped[1] = '\x60';
  EXPECT_EQ(List(swapped).table.MemberCount, 1);
}

TEST(ArjReader, BrokenHeadersEndTheWalkKeepingTheRows) {
  std::string two = Archive({{.name = "A", .packed = 3}, {.name = "B"}});
  // 4 bytes of identifier and size, 30 fixed, 6 for "X.ARJ\0", 12 for the comment, then 6 for CRC
  // and extension size.
  size_t main_length = 4 + 30 + 6 + 12 + 6;
  size_t second = main_length + 4 + 30 + 3 + 6 + 3;                  // "A", NUL, empty comment, NUL
  // Cutting 20 bytes into the second header keeps the first row only.
  EXPECT_EQ(List(two.substr(0, second + 20)).table.MemberCount, 1);  // short header
  std::string wrong = two;
  // A broken identifier on the second header ends the walk after one row.
  wrong[second] = 'X';
  EXPECT_EQ(List(wrong).table.MemberCount, 1);
  // A first header size beyond the basic header size, and a name without its NUL.
  Bytes b;
  Add(b, {.name = "X.ARJ"});
  // A basic size of 20 with a first size of 30 leaves the first member unreadable, so no rows at
  // all.
  b.U8(0x60).U8(0xEA).U16(20).U8(30).Zeros(40);
  EXPECT_EQ(List(b.b).table.MemberCount, 0);
}

TEST(ArjReader, MatchesWhatArjPutInForEveryMethod) {
  view_test::ScratchFolder folder;
  folder.Write("README.TXT", std::string(3000, 'r'));
  folder.Write("DOC/NOTE.TXT", "a short note, a short note, a short note");
  for (char method : {'0', '1', '2', '3', '4'}) {
    SCOPED_TRACE(method);
    std::string archive = std::string("M") + method + ".ARJ";
    // Each pass builds a real archive with one -m method and lists it both ways.
    ASSERT_EQ(view_test::RunTool(
                  {"arj", "a", std::string("-m") + method, archive, "README.TXT", "DOC/NOTE.TXT"},
                  folder.path, nullptr),
              0);
    view::HostFileSource source;
    ASSERT_TRUE(source.Open(folder.path / archive));
    view::MemberTable table;
    ASSERT_EQ(view::ReadArjDirectory({&source, archive}, table).result, ReadResult::kListed);
    ASSERT_EQ(table.MemberCount, 2);
    std::string listing;
    ASSERT_EQ(view_test::RunTool({"arj", "v", archive}, folder.path, &listing), 0);
    // arj v: "001) DOC/NOTE.TXT" then " 11 UNIX  original packed ratio date time ..."
    std::vector<std::string> lines = view_test::Lines(listing);
    size_t row = 0;
    // An index line is a counter of four characters ending in ")" plus the name; the line after it
    // holds original and packed sizes as its third and fourth words.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
      auto head = view_test::Words(lines[i]);
      if (head.size() != 2 || head[0].size() != 4 || head[0][3] != ')') continue;
      auto w = view_test::Words(lines[i + 1]);
      // Rows are matched in the order arj prints them, so the reader must keep archive order.
      auto f = view_test::SplitRow(table.Rows[row++]);
      EXPECT_EQ(f.name, head[1]);  // a stored path stays in the name
      EXPECT_EQ(f.original, std::stoll(w[2]));
      EXPECT_EQ(f.compressed, std::stoll(w[3]));
      EXPECT_EQ(f.method,
                method == '0' ? std::string("Stored   ") : std::string("Method ") + method + ' ');
      EXPECT_EQ(f.date, "03/07/94");
      EXPECT_EQ(f.time, "13:30");
    }
    // Both members were found in arj's listing and checked.
    EXPECT_EQ(row, 2u);
  }
}

}  // namespace
