// Which files hold the same bytes: the head that tells most files apart, the full hash
// behind it, files too large to hold in memory, and files that change or vanish meanwhile.
#include "fileops/same_bytes.h"

#include <gtest/gtest.h>

#include "support/testing.h"

namespace fileops {
namespace {

class SameBytesTest : public testing_support::DosTest {
 protected:
  // Writes C:\F\<name> and gives it as a file to compare.
  SizedFile File(const std::string& name, const std::string& bytes) {
    WriteHostFile("F/" + name, bytes);
    return {"C:\\F\\" + name, static_cast<int64_t>(bytes.size())};
  }
};

TEST_F(SameBytesTest, SameHeadDifferentTailAndEveryPath) {
  std::string tail(10000, 'h');
  std::string other_tail = tail;
  other_tail.back() = 'x';                      // the same first 4 KB, one byte apart at the end
  std::string big(8 * 1024 * 1024 + 100, 'b');  // past what is read whole
  std::string other_big = big;
  other_big[5 * 1024 * 1024] = 'x';
  const std::vector<SizedFile> files = {
      File("A1", tail),     File("A2", other_tail), File("A3", tail), File("S1", "small"),
      File("S2", "small"),  File("S3", "smalx"),    File("B1", big),  File("B2", other_big),
      File("B3", big),      File("E1", ""),         File("E2", ""),  // empty files are never a
                                                                     // group
      File("U1", "alone!"),                                          // no other file of its size
  };
  const SameBytesResult same = GroupSameBytes(files, {});
  EXPECT_EQ(same.groups, (std::vector<std::vector<size_t>>{{0, 2}, {3, 4}, {6, 8}}));
  EXPECT_EQ(same.compared, 9);
  EXPECT_EQ(same.unreadable, 0);
}

TEST_F(SameBytesTest, FilesThatChangedOrWentAreLeftOut) {
  std::vector<SizedFile> files = {File("A1", std::string(5000, 'a')),
                                  File("A2", std::string(5000, 'a')),
                                  File("A3", std::string(5000, 'a'))};
  files.push_back({"C:\\F\\GONE", 5000});
  WriteHostFile("F/A3", std::string(5001, 'a'));  // grown since its folder was read
  int64_t last_total = 0;
  const SameBytesResult same =
      GroupSameBytes(files, [&](int64_t, int64_t total) { last_total = total; });
  EXPECT_EQ(same.groups, (std::vector<std::vector<size_t>>{{0, 1}}));
  EXPECT_EQ(same.unreadable, 2);
  EXPECT_EQ(same.compared, 2);
  EXPECT_EQ(last_total, 4);
}

}  // namespace
}  // namespace fileops
