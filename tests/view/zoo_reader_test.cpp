// The ZOO reader on crafted archives (no Debian archiver writes ZOO).
#include <gtest/gtest.h>

#include "view/archive_tools.h"

namespace {

using view::ReadResult;
using view_test::Bytes;
using view_test::DosDate;
using view_test::DosTime;

// The ZOO signature, written at offset 20 of the archive header and at the start of every entry.
const std::string kSignature = "\xDC\xA7\xC4\xFD";

// One directory entry. An empty `long_name` or `dir` is left out entirely, and a nonzero `deleted`
// marks the entry as deleted.
struct Entry {
  std::string short_name{}, long_name{}, dir{};
  uint32_t original = 1000, packed = 400;
  uint8_t method = 1, deleted = 0;
  uint16_t date = DosDate(1994, 3, 7), time = DosTime(13, 30);
};

// A 34-byte archive header, then the entries chained in order and the closing entry.
// next_override replaces the next offset of the first entry.
std::string Archive(const std::vector<Entry>& entries, int64_t next_override = -1) {
  Bytes b;
  // The header is 20 bytes of text, the signature, the first entry's offset of 34 and 6 zero
  // bytes, which makes exactly 34 bytes.
  b.Fixed("ZOO 2.10 Archive.\x1A", 20).Text(kSignature).U32(34).Zeros(6);
  for (size_t i = 0; i <= entries.size(); ++i) {
    size_t at = b.size();
    if (i == entries.size()) {  // closing entry: next offset 0, no names
      // The closing entry is 56 bytes: signature, type and method bytes, a next offset of 0, then
      // 46 zero bytes.
      b.Text(kSignature).U8(2).U8(0).U32(0).Zeros(56 - 10);
      break;
    }
    const Entry& e = entries[i];
    std::string long_name = e.long_name.empty() ? "" : e.long_name + '\0';
    std::string dir = e.dir.empty() ? "" : e.dir + '\0';
    // The fixed part runs 58 bytes, up to the two name-length bytes. The first entry, at 34 with
    // no names and 400 packed bytes, points on to 492.
    size_t next = at + 58 + long_name.size() + dir.size() + e.packed;
    if (i == 0 && next_override >= 0) next = static_cast<size_t>(next_override);
    b.Text(kSignature).U8(2).U8(e.method).U32(static_cast<uint32_t>(next)).U32(0);
    b.U16(e.date).U16(e.time).U16(0).U32(e.original).U32(e.packed).U8(0).U8(0);
    b.U8(e.deleted).U8(0).U32(0).U8(0).U8(0).Fixed(e.short_name, 13).Zeros(5);
    b.U8(static_cast<unsigned>(long_name.size())).U8(static_cast<unsigned>(dir.size()));
    b.Text(long_name).Text(dir).Zeros(e.packed);
  }
  return b.b;
}

view_test::Listed List(const std::string& bytes) {
  return view_test::ListBytes(view::ReadZooDirectory, bytes, "X.ZOO");
}

// The deleted entry adds neither a row nor anything to the totals, which stay at 1000 and 400.
// Short names are shown in upper case.
TEST(ZooReader, ListsLiveMembersAndLeavesDeletedOnesOut) {
  Entry a{.short_name = "readme.txt"};
  Entry gone{.short_name = "old.txt", .original = 5000, .packed = 10, .deleted = 1};
  Entry c{.short_name = "main.c", .original = 0, .packed = 0, .method = 0};
  auto listed = List(Archive({a, gone, c}));
  EXPECT_EQ(listed.outcome.result, ReadResult::kListed);
  ASSERT_EQ(listed.table.MemberCount, 2);
  EXPECT_EQ(listed.table.Rows[0], "README.TXT       1000      400  60% Crunched  03/07/94 13:30");
  EXPECT_EQ(listed.table.Rows[1], "MAIN.C              0        0   0% Stored    03/07/94 13:30");
  EXPECT_EQ(listed.table.TotalOriginal, 1000);
  EXPECT_EQ(listed.table.TotalCompressed, 400);
}

TEST(ZooReader, NamesFromLongNameOrDirectoryAndShortName) {
  // The long name wins over the short one. The directory is joined with "/", and no second slash
  // is added when it already ends in one.
  Entry longer{.short_name = "readme.fir", .long_name = "readme.first", .dir = "docs"};
  Entry prefixed{.short_name = "main.c", .dir = "src"};
  Entry slashed{.short_name = "x.h", .dir = "inc/"};
  Entry unknown{.short_name = "a", .method = 2};
  auto rows = List(Archive({longer, prefixed, slashed, unknown})).table.Rows;
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(view_test::SplitRow(rows[0]).name, "README.FIRST");
  EXPECT_EQ(view_test::SplitRow(rows[1]).name, "SRC/MAIN.C");
  EXPECT_EQ(view_test::SplitRow(rows[2]).name, "INC/X.H");
  EXPECT_EQ(view_test::SplitRow(rows[3]).method, "Unknown! ");
}

TEST(ZooReader, FoldsFieldsThatRunPastTheirRange) {
  Entry odd{.short_name = "a",
            .original = 1000,
            .packed = 1500,
            .date = static_cast<uint16_t>(23 << 9 | 14 << 5 | 9),  // year 23 + 80, month 14
            .time = static_cast<uint16_t>(25 << 11 | 61 << 5)};
  Entry empty{.short_name = "b", .original = 0, .packed = 0};
  Entry shrunk{.short_name = "c", .original = 1000, .packed = 0};
  auto rows = List(Archive({odd, empty, shrunk})).table.Rows;
  ASSERT_EQ(rows.size(), 3u);
  auto f = view_test::SplitRow(rows[0]);
  EXPECT_EQ(f.date, "02/09/03");
  EXPECT_EQ(f.time, "01:01");
  EXPECT_EQ(f.percent, -50);
  EXPECT_EQ(view_test::SplitRow(rows[1]).percent, 0);
  // 1000 bytes packed into 0 are expected to show 99%, not 100%.
  EXPECT_EQ(view_test::SplitRow(rows[2]).percent, 99);
}

TEST(ZooReader, DamageEndsTheListing) {
  std::string good = Archive({Entry{.short_name = "a"}});
  std::string bad_entry = good;
  // Offset 34 is the first byte of the first entry's signature.
  bad_entry[34] = 'X';
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"begins with ZIP", "ZIP" + good.substr(3)},
      {"header cut short", good.substr(0, 26)},
      {"wrong header signature", good.substr(0, 20) + "ABCD" + good.substr(24)},
      {"wrong entry signature", bad_entry},
      {"entry cut short", good.substr(0, 34 + 40)},
      {"ends in the names",
       Archive({Entry{.short_name = "a", .long_name = "long.name", .packed = 0}})
           .substr(0, 34 + 58 + 3)},
      {"chain points to itself", Archive({Entry{.short_name = "a"}}, 34)},
      {"chain points back", Archive({Entry{.short_name = "a"}}, 10)},
      {"chain points past the end", Archive({Entry{.short_name = "a"}}, 1 << 20)},
  };
  for (const Case& c : cases) {
    auto listed = List(c.bytes);
    EXPECT_EQ(listed.outcome.result, ReadResult::kDamage) << c.what;
    EXPECT_NE(listed.outcome.message.find("X.ZOO"), std::string::npos) << c.what;
  }
}

}  // namespace
