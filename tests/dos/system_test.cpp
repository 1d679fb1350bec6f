// Program lookup along PATH, and the date.
#include <stdlib.h>

#include <filesystem>

#include "dos/dos.h"
#include "support/testing.h"

namespace {

namespace fs = std::filesystem;

// Fixture that saves PATH in SetUp and restores it in TearDown, because the test rewrites it.
class FindProgramTest : public testing_support::DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    const char* path = std::getenv("PATH");
    saved_path_ = path ? path : "";
  }
  void TearDown() override {
    ::setenv("PATH", saved_path_.c_str(), 1);
    DosTest::TearDown();
  }
  // Writes a script stub with mode 0755, or 0644 so that a file that exists but cannot run can be
  // tested.
  void MakeProgram(const std::string& relative, bool executable = true) {
    WriteHostFile(relative, "#!/bin/sh\n");
    fs::permissions(Host(relative), executable ? fs::perms(0755) : fs::perms(0644));
  }
  std::string saved_path_;
};

// The empty element between the two PATH folders is passed over; names match ignoring case, bin1
// beats bin2 by PATH order, the current DOS folder PLX beats PATH, and a full DOS path is resolved
// directly.
TEST_F(FindProgramTest, CurrentDirectoryFirstThenPath) {
  MakeProgram("bin1/Lists.Com");
  MakeProgram("bin2/vpic.exe");
  MakeProgram("bin2/LISTS.COM");
  MakeProgram("bin2/NOTEXEC.EXE", false);
  MakeProgram("PLX/vpic.EXE");
  ::setenv("PATH", (Host("bin1").string() + "::" + Host("bin2").string()).c_str(), 1);
  EXPECT_EQ(dos::FindProgram("LISTS.COM"), Host("bin1/Lists.Com").string());
  EXPECT_EQ(dos::FindProgram("Vpic.Exe"), Host("bin2/vpic.exe").string());
  ASSERT_EQ(dos::ChangeDirectory("PLX"), 0);
  EXPECT_EQ(dos::FindProgram("VPIC.EXE"), Host("PLX/vpic.EXE").string());
  EXPECT_EQ(dos::FindProgram("NOTEXEC.EXE"), "");
  EXPECT_EQ(dos::FindProgram("LISTS"), "");  // the DOS name, extension and all
  EXPECT_EQ(dos::FindProgram("PKUNZIP.EXE"), "");
  EXPECT_EQ(dos::FindProgram("C:\\BIN2\\VPIC.EXE"), Host("bin2/vpic.exe").string());
}

// A fixed date is returned as set, day of week included; clearing it with nullopt brings back the
// real date, which is checked only against ranges.
TEST(Today, FixedAndFreed) {
  dos::SetToday(dos::Date{1994, 7, 4, 1});
  EXPECT_EQ(dos::Today().year, 1994);
  EXPECT_EQ(dos::Today().day_of_week, 1);
  dos::SetToday(std::nullopt);
  dos::Date today = dos::Today();
  EXPECT_GE(today.year, 2024);
  EXPECT_TRUE(today.month >= 1 && today.month <= 12 && today.day >= 1 && today.day <= 31);
  EXPECT_TRUE(today.day_of_week >= 0 && today.day_of_week <= 6);
}

}  // namespace
