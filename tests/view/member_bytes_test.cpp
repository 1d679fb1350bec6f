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

}  // namespace
}  // namespace view
