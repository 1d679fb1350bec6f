// The drive table: mapping, parsing of drive maps, and the two directions
// between DOS and host paths.
#include <unistd.h>

#include <filesystem>

#include "dos/dos.h"
#include "support/testing.h"

namespace {

namespace fs = std::filesystem;

class DrivesTest : public testing_support::DosTest {};

TEST_F(DrivesTest, DriveMapsParseOrSayWhatIsWrong) {
  fs::create_directories(Host("CD"));
  WriteHostFile("PLAIN.TXT", "x");
  const std::string root = root_.string(), cd = Host("CD").string();
  struct Case {
    std::string spec;
    bool ok;
    std::string message_part;
  };
  // Entries may be split by ';' or ',', with spaces around them, a colon after the letter and a
  // trailing separator. Only C: to Z: may be mapped.
  const Case cases[] = {
      {"C=" + root + ";D=" + cd, true, ""},
      {"c:=" + root + " , d:=" + cd + ";", true, ""},
      {"D=" + cd, true, ""},
      {"", false, "No drive mapping"},
      {"C", false, "not of the form C=/folder"},
      {"CD=" + cd, false, "not of the form C=/folder"},
      {"=" + cd, false, "not of the form C=/folder"},
      {"A=" + cd, false, "not one of C: to Z:"},
      {"D=", false, "No folder given for drive D:"},
      {"D=" + root + "/NO-SUCH", false, "does not exist"},
      {"D=" + root + "/PLAIN.TXT", false, "is not a folder"},
  };
  for (const auto& c : cases) {
    dos::ClearDrives();
    std::string error;
    EXPECT_EQ(dos::MapDrives(c.spec, &error), c.ok) << c.spec;
    if (!c.ok) {
      EXPECT_NE(error.find(c.message_part), std::string::npos) << c.spec << ": " << error;
    }
  }
  // A bad entry leaves the table as it was.
  dos::ClearDrives();
  std::string error;
  // E's missing folder fails the whole call, so D, though valid, is not mapped.
  EXPECT_FALSE(dos::MapDrives("D=" + cd + ";E=" + root + "/NO-SUCH", &error));
  EXPECT_EQ(dos::DriveFolder('D'), "");
  // A trailing slash on the folder is dropped from what DriveFolder gives back.
  EXPECT_TRUE(dos::MapDrives("D=" + cd + "/", &error));
  EXPECT_EQ(dos::DriveFolder('D'), cd);
}

TEST_F(DrivesTest, HostAndDosPathsMapBothWays) {
  fs::create_directories(Host("plx/files"));
  fs::create_directories(Host("CD/Disk1"));
  fs::create_directories(Host("Long folder name"));
  std::string error;
  ASSERT_TRUE(dos::MapDrive('D', Host("CD").string(), &error)) << error;

  EXPECT_EQ(dos::DosPath(root_.string()), "C:\\");
  EXPECT_EQ(dos::DosPath(Host("plx/files").string()), "C:\\PLX\\FILES");
  EXPECT_EQ(dos::DosPath(Host("plx/files/").string() + "../NEW.TXT"), "C:\\PLX\\NEW.TXT");
  // The longest drive folder wins.
  EXPECT_EQ(dos::DosPath(Host("CD/Disk1").string()), "D:\\DISK1");
  // This shares the root's spelling as a prefix but is not inside it, so it maps to no drive.
  EXPECT_EQ(dos::DosPath(root_.string() + "-elsewhere"), std::nullopt);
  // A host name with spaces and over eight letters has no DOS form.
  EXPECT_EQ(dos::DosPath(Host("Long folder name").string()), std::nullopt);

  // HostPath finds existing host names whatever their case. A last name not on disk keeps the
  // spelling given (NEW.TXT).
  EXPECT_EQ(dos::HostPath("C:\\PLX\\FILES"), Host("plx/files").string());
  EXPECT_EQ(dos::HostPath("d:\\disk1\\NEW.TXT"), Host("CD/Disk1/NEW.TXT").string());
  int e = 0;
  // An unmapped letter fails with kInvalidDrive, and a missing folder inside the path with
  // kPathNotFound.
  EXPECT_EQ(dos::HostPath("Q:\\X", &e), std::nullopt);
  EXPECT_EQ(e, dos::kInvalidDrive);
  EXPECT_EQ(dos::HostPath("C:\\NOPE\\X", &e), std::nullopt);
  EXPECT_EQ(e, dos::kPathNotFound);
}

TEST_F(DrivesTest, TheHostRootIsTheDefaultDrive) {
  // An existing C: mapping is kept. Only with the table cleared does C: become "/", where C:\TMP
  // finds /tmp.
  dos::UseDefaultDrives();
  EXPECT_EQ(dos::DriveFolder('C'), root_.string());
  dos::ClearDrives();
  dos::UseDefaultDrives();
  EXPECT_EQ(dos::DriveFolder('C'), "/");
  EXPECT_EQ(dos::HostPath("C:\\TMP"), "/tmp");
}

class HostCwdTest : public testing_support::DosTest {
 protected:
  // AdoptHostCurrentDirectory reads the process's working directory, which these tests change. It
  // is saved here and restored in TearDown, along with removing the folder outside the root.
  void SetUp() override {
    DosTest::SetUp();
    saved_ = fs::current_path();
  }
  void TearDown() override {
    fs::current_path(saved_);
    std::error_code ec;
    fs::remove_all(outside(), ec);
    DosTest::TearDown();
  }
  fs::path outside() const { return root_.string() + "-outside"; }
  fs::path saved_;
};

TEST_F(HostCwdTest, StartDirectoryInsideADrive) {
  fs::create_directories(Host("plx"));
  // On a case-sensitive host, "plx" and "PLX" are two folders behind one DOS name.
  fs::create_directories(Host("PLX"));
  fs::current_path(Host("plx"));
  dos::AdoptHostCurrentDirectory();
  EXPECT_EQ(dos::CurrentDrive(), 'C');
  EXPECT_EQ(dos::CurrentDirectory(), "C:\\PLX");
  EXPECT_EQ(dos::HostPath(""), Host("plx").string());  // the folder itself, not its twin
}

TEST_F(HostCwdTest, StartDirectoryOutsideEveryDriveGetsADriveOfItsOwn) {
  std::string error;
  ASSERT_TRUE(dos::MapDrive('Z', Host("").string(), &error));
  fs::create_directories(outside());
  fs::current_path(outside());
  dos::AdoptHostCurrentDirectory();
  // With Z: already taken, the outside folder is given Y:, mapped to its canonical path.
  EXPECT_EQ(dos::CurrentDrive(), 'Y');
  EXPECT_EQ(dos::CurrentDirectory(), "Y:\\");
  EXPECT_EQ(dos::DriveFolder('Y'), fs::canonical(outside()).string());
}

TEST_F(DrivesTest, DriveSpace) {
  EXPECT_GT(dos::DiskSize('C'), 0);
  // 0 stands for the current drive and lower-case letters are accepted. An unmapped drive gives -1
  // for both sizes.
  EXPECT_GE(dos::DiskFree(0), 0);
  EXPECT_LE(dos::DiskFree('c'), dos::DiskSize('C'));
  EXPECT_EQ(dos::DiskFree('Q'), -1);
  EXPECT_EQ(dos::DiskSize('Q'), -1);
  // The kernel's own figure, in bytes: a whole number of KiB.
  EXPECT_GT(dos::MemoryAvailable(), 0);
  EXPECT_EQ(dos::MemoryAvailable() % 1024, 0);
}

}  // namespace
