#include "view/member_bytes.h"

#include <gtest/gtest.h>

#include "tools/archive_writers.h"
#include "view/archive_tools.h"

namespace view {
namespace {

// A ZIP member's bytes as the description reader takes them, from a stored archive the
// program's own writer makes and then spoils in one way per case.
TEST(ReadPlacedMember, ZipMemberIsReadOnlyWhenWholeAndPlain) {
  const std::string text = "A description";
  const std::string sound = tools::WriteZip({{"FILE_ID.DIZ", text}});
  constexpr size_t kFlags = 6, kMethod = 8, kDataStart = 30 + 11;
  const struct {
    const char* what;
    size_t at;  // the byte changed (npos: none)
    char value;
    size_t cut;  // bytes kept (npos: all)
    MemberRead status;
  } cases[] = {
      {"sound", std::string::npos, 0, std::string::npos, MemberRead::kRead},
      {"encrypted", kFlags, 1, std::string::npos, MemberRead::kEncrypted},
      {"imploded", kMethod, 6, std::string::npos, MemberRead::kFailed},
      {"data changed", kDataStart + 2, 'X', std::string::npos, MemberRead::kFailed},
      {"cut in the data", std::string::npos, 0, kDataStart + 4, MemberRead::kFailed},
  };
  for (const auto& c : cases) {
    std::string bytes = sound;
    if (c.at != std::string::npos) bytes[c.at] = c.value;
    bytes = bytes.substr(0, c.cut);
    const view_test::Listed listed = view_test::ListBytes(ReadZipDirectory, bytes, "X.ZIP");
    ASSERT_EQ(listed.table.Places.size(), 1u) << c.what;
    MemorySource source(bytes);
    const MemberBytes member =
        ReadPlacedMember(ReadZipDirectory, source, listed.table.Places[0]);
    EXPECT_EQ(member.status, c.status) << c.what;
    EXPECT_EQ(member.bytes, c.status == MemberRead::kRead ? text : "") << c.what;
    EXPECT_EQ(member.stored_name, "FILE_ID.DIZ") << c.what;
  }
}

// The size below which the scan does not open a file to look for FILE_ID.DIZ: each family's
// reader finds a member named "A" in a hand-made archive of exactly that many bytes, so no
// file it could find a named member in is ever passed over.
TEST(SmallestWithMember, EachReaderFindsANamedMemberInThatManyBytes) {
  using namespace std::string_literals;
  const auto zeros = [](size_t n) { return std::string(n, '\0'); };
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      // Marker, method 1 (no original size), "A" in the 13-byte name field, packed, date,
      // time, CRC.
      {"X.ARC", "\x1A\x01"s + "A" + zeros(12) + zeros(10)},
      // Main header with basic size 0; at 10 a header of basic size 2, first 1: its name is
      // the byte at 10 + 4 + 1; the reader takes 34 bytes there.
      {"X.ARJ", "\x60\xEA"s + zeros(8) + "\x60\xEA\x02\x00\x01"s + "A" + zeros(28)},
      // Level 0: size, sum, method, packed, original, time, date, attribute, level, name
      // length 1, "A".
      {"X.LZH", "\x15\x00-lh0-"s + zeros(13) + "\x00\x01"s + "A"},
      // The local header with a name of one byte.
      {"X.ZIP", "PK\x03\x04"s + zeros(22) + "\x01\x00\x00\x00"s + "A"},
      // "ZOO", then the first entry at 3; its fields overlap the archive header's signature
      // (entry 17) and first-entry offset (entry 21, which reads 3); next at entry 6 is 4,
      // the short name "A" at entry 38, both name lengths 0 at entry 56. (The chain then
      // runs into damage at 4; the member before it stays listed.)
      {"X.ZOO", "ZOO\xDC\xA7\xC4\xFD"s + zeros(2) + "\x04\x00\x00\x00"s + zeros(7) +
                    "\xDC\xA7\xC4\xFD\x03\x00\x00\x00"s + zeros(13) + "A" + zeros(19)},
  };
  for (const auto& c : cases) {
    const FamilyRow* row = FamilyOf(c.name);
    ASSERT_NE(row, nullptr) << c.name;
    EXPECT_EQ(static_cast<int64_t>(c.bytes.size()), row->smallest_with_member) << c.name;
    const view_test::Listed listed = view_test::ListBytes(row->reader, c.bytes, c.name);
    ASSERT_FALSE(listed.table.Places.empty()) << c.name;
    EXPECT_EQ(listed.table.Places[0].stored_name, "A") << c.name;
  }
}

}  // namespace
}  // namespace view
