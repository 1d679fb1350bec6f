// DOS paths: 8.3 names, parsing against the current directory, case-insensitive lookups
// and the current-directory services.
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "dos/dos.h"
#include "support/testing.h"

namespace {

namespace fs = std::filesystem;

class PathsTest : public testing_support::DosTest {
 protected:
  // The whole content of a file read through the layer, or "error N".
  std::string ReadDos(std::string_view path) {
    dos::File f;
    if (int e = dos::Open(path, f, dos::Access::kReadOnly)) return "error " + std::to_string(e);
    std::string bytes(static_cast<size_t>(dos::Size(f)), '\0');
    bytes.resize(dos::Read(f, bytes.data(), bytes.size()));
    dos::Close(f);
    return bytes;
  }
};

// Code page letters 80h-FFh are name characters (a host name in UTF-8 that fits 8.3 in
// bytes is seen as its code page 437 letters); control bytes and the characters DOS
// reserves are not.
TEST(IsValid83, Table) {
  const std::pair<const char*, bool> cases[] = {
      {"FILES.BBS", true},     {"files.bbs", true},
      {"README", true},        {"A", true},
      {"ABCDEFGH.XYZ", true},  {"!#$%&'(.)-@", true},
      {"^_`{}~.A", true},      {"ABCDEFGHI", false},
      {"A.ABCD", false},       {"", false},
      {".BBS", false},         {"README.", false},
      {"A.B.C", false},        {"MY FILE.TXT", false},
      {"A+B.TXT", false},      {"LongFileName", false},
      {"A*.TXT", false},       {"\x8ENDERN.TXT", true},
      {"caf\xC3\xA9", true},   {"\xE1\xFF.\x80", true},
      {"A\x1B[2J.TXT", false}, {"A\x7F.TXT", false},
      {"A\x01", false},        {"A|B.TXT", false},
      {"A<B>.TXT", false},     {"A\"B.TXT", false},
      {"A:B", false},          {"A?.TXT", false},
      {"A\\B", false},         {"A/B", false},
      {"..", false},
  };
  for (const auto& [name, valid] : cases) EXPECT_EQ(dos::IsValid83(name), valid) << name;
}

TEST_F(PathsTest, FullPathsFollowTheDosRules) {
  fs::create_directories(Host("PLX"));
  ASSERT_EQ(dos::ChangeDirectory("C:\\PLX"), 0);
  const std::pair<const char*, const char*> cases[] = {
      {"FILES.BBS", "C:\\PLX\\FILES.BBS"},
      {"..\\X", "C:\\X"},
      {"\\..\\..\\A", "C:\\A"},
      {"..\\..\\..", "C:\\"},
      {"C:", "C:\\PLX"},
      {"c:sub/./file", "C:\\PLX\\sub\\file"},
      {"", "C:\\PLX"},
      {"FILES   .BBS", "C:\\PLX\\FILES.BBS"},
      {"README  .   ", "C:\\PLX\\README"},
      {"\\AREA 1\\\\X.ZIP", "C:\\AREA1\\X.ZIP"},
      {"Q:\\X", ""},
  };
  for (const auto& [path, full] : cases) EXPECT_EQ(dos::FullPath(path), full) << path;
}

// Lookups ignore case and prefer the exact spelling; host names without an 8.3 form
// are invisible, never truncated into a name DOS could use.
TEST_F(PathsTest, LookupsSeeEightThreeNamesIgnoringCase) {
  WriteHostFile("Area/Files.Bbs", "mixed");
  WriteHostFile("Area/readme", "lower");
  WriteHostFile("Area/README", "upper");
  WriteHostFile("LongFileName.txt", "long");
  WriteHostFile("My Folder/A.TXT", "x");
  WriteHostFile("A+B.TXT", "x");
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\AREA\\FILES.BBS", "mixed"},
      {"area\\files.bbs", "mixed"},
      {"AREA\\FILES   .BBS", "mixed"},
      {"AREA\\readme", "lower"},
      {"AREA\\README", "upper"},
      {"AREA\\ReadMe", "upper"},  // neither spelling exact: the first in byte order
      {"LongFileName.txt", "error 2"},
      {"LONGFILE.TXT", "error 2"},
      {"A+B.TXT", "error 2"},
      {"My Folder\\A.TXT", "error 3"},
  };
  for (const auto& [path, content] : cases) EXPECT_EQ(ReadDos(path), content) << path;
  dos::File f;
  EXPECT_EQ(dos::Create("LongFileName.txt", f), dos::kPathNotFound);
  EXPECT_EQ(ReadHostFile("LongFileName.txt"), "long");
}

TEST_F(PathsTest, CreatedNamesAreSpelledAsGiven) {
  dos::File f;
  ASSERT_EQ(dos::Create("NewFile.Txt", f), 0);
  dos::Write(f, "abc", 3);
  dos::Close(f);
  EXPECT_EQ(ReadHostFile("NewFile.Txt"), "abc");
  // Creating it again by another spelling replaces the same file.
  ASSERT_EQ(dos::Create("NEWFILE.TXT", f), 0);
  dos::Close(f);
  EXPECT_TRUE(fs::exists(Host("NewFile.Txt")));
  EXPECT_FALSE(fs::exists(Host("NEWFILE.TXT")));
  EXPECT_EQ(ReadHostFile("NewFile.Txt"), "");
}

TEST_F(PathsTest, TheFolderCacheSeesFilesMadeBehindItsBack) {
  WriteHostFile("AREA/A.TXT", "a");
  EXPECT_EQ(ReadDos("AREA\\A.TXT"), "a");
  EXPECT_EQ(ReadDos("AREA\\B.TXT"), "error 2");
  WriteHostFile("AREA/b.txt", "b");
  EXPECT_EQ(ReadDos("AREA\\B.TXT"), "b");
  fs::remove(Host("AREA/b.txt"));
  WriteHostFile("AREA/B.TXT", "B");
  EXPECT_EQ(ReadDos("AREA\\B.TXT"), "B");
  fs::remove(Host("AREA/A.TXT"));
  EXPECT_EQ(ReadDos("AREA\\A.TXT"), "error 2");
}

// Sets a host folder's modification time `seconds` from now.
void DateFolder(const fs::path& folder, time_t seconds) {
  const struct timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) + seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);
}

std::string Numbered(const char* format, int i) {
  char name[32];
  std::snprintf(name, sizeof name, format, i);
  return name;
}

TEST_F(PathsTest, AFolderDatedAheadIsScannedOnceLikeOneDatedInThePast) {
  constexpr int kFiles = 4000;
  constexpr time_t kYear = 365 * 24 * 3600;
  for (const std::string folder : {"PAST", "AHEAD"}) {
    fs::create_directories(Host(folder));
    for (int i = 0; i < kFiles; ++i) WriteHostFile(folder + Numbered("/f%05d.zip", i), "");
  }
  DateFolder(root_, -kYear);
  DateFolder(Host("PAST"), -kYear);
  DateFolder(Host("AHEAD"), kYear);
  ASSERT_EQ(ReadDos("NONE"), "error 2");  // the drive's root is scanned here
  for (const std::string folder : {"PAST", "AHEAD"}) {
    SCOPED_TRACE(folder);
    const int64_t before = dos::FolderScans();
    for (int i = 0; i < kFiles; ++i) {
      dos::File f;
      ASSERT_EQ(dos::Open(folder + Numbered("\\F%05d.ZIP", i), f, dos::Access::kReadOnly), 0);
      dos::Close(f);
    }
    EXPECT_EQ(dos::FolderScans() - before, 1);
  }
  // A change still shows: the folder's stamp moves, whatever its date.
  WriteHostFile("AHEAD/new.zip", "");
  DateFolder(Host("AHEAD"), kYear);
  EXPECT_EQ(ReadDos("AHEAD\\NEW.ZIP"), "");
}

// The program's own creates, renames and deletes are written into the cached names: a
// loop over a folder rescans it once, and every lookup sees the change just made.
TEST_F(PathsTest, OwnChangesKeepTheFolderCache) {
  fs::create_directories(Host("AREA"));
  WriteHostFile("AREA/keep.txt", "k");
  DateFolder(root_, -3600);
  DateFolder(Host("AREA"), -3600);
  ASSERT_EQ(ReadDos("AREA\\KEEP.TXT"), "k");
  const int64_t before = dos::FolderScans();
  for (int i = 0; i < 1000; ++i) {
    const std::string name = "AREA\\" + Numbered("New%05d.Txt", i);
    dos::File f;
    ASSERT_EQ(dos::Create(name, f), 0);
    dos::Close(f);
    ASSERT_EQ(ReadDos(name), "");
  }
  EXPECT_EQ(dos::FolderScans(), before);

  EXPECT_EQ(dos::Rename("AREA\\NEW00001.TXT", "AREA\\MOVED.TXT"), 0);
  EXPECT_EQ(ReadDos("AREA\\NEW00001.TXT"), "error 2");
  EXPECT_EQ(ReadDos("AREA\\MOVED.TXT"), "");
  EXPECT_EQ(dos::Rename("AREA\\MOVED.TXT", "AREA\\Moved.TXT"), 0);  // a change of case
  EXPECT_TRUE(fs::exists(Host("AREA/Moved.TXT")));
  EXPECT_EQ(ReadDos("AREA\\MOVED.TXT"), "");
  EXPECT_EQ(dos::Replace("AREA\\NEW00002.TXT", "AREA\\KEEP.TXT"), 0);
  EXPECT_EQ(ReadDos("AREA\\NEW00002.TXT"), "error 2");
  EXPECT_EQ(ReadDos("AREA\\KEEP.TXT"), "");
  EXPECT_TRUE(fs::exists(Host("AREA/keep.txt")));
  EXPECT_EQ(dos::Delete("AREA\\NEW00003.TXT"), 0);
  EXPECT_EQ(ReadDos("AREA\\NEW00003.TXT"), "error 2");
  EXPECT_EQ(dos::MakeDirectory("AREA\\SUB"), 0);
  EXPECT_EQ(dos::ChangeDirectory("AREA\\SUB"), 0);
  EXPECT_EQ(dos::ChangeDirectory("\\"), 0);
  EXPECT_EQ(dos::RemoveDirectory("AREA\\SUB"), 0);
  EXPECT_EQ(dos::ChangeDirectory("AREA\\SUB"), dos::kPathNotFound);
  // A failed change leaves the names as they are on disk.
  EXPECT_EQ(dos::Rename("AREA\\NEW00004.TXT", "AREA\\NEW00005.TXT"), dos::kAccessDenied);
  EXPECT_EQ(ReadDos("AREA\\NEW00004.TXT"), "");
  EXPECT_EQ(dos::FolderScans(), before);
}

// A search takes its names from the same cache: a folder searched again (the start-up
// sweep, then the lost-file scan) is listed once, and what another program adds still shows.
TEST_F(PathsTest, SearchesShareTheFolderCache) {
  fs::create_directories(Host("AREA"));
  for (int i = 0; i < 100; ++i) WriteHostFile("AREA" + Numbered("/f%05d.zip", i), "x");
  DateFolder(root_, -3600);
  DateFolder(Host("AREA"), -3600);
  ASSERT_EQ(ReadDos("NONE"), "error 2");  // the drive's root is scanned here
  const int64_t before = dos::FolderScans();
  std::vector<dos::SearchRec> found;
  ASSERT_EQ(dos::FindFiles("AREA\\*.ZIP", 0, found), 0);
  EXPECT_EQ(found.size(), 100u);
  EXPECT_EQ(dos::FindFiles("AREA\\FILESBBS.$$$", 0, found), dos::kNoMoreFiles);
  ASSERT_EQ(dos::FindFiles("AREA\\f00042.zip", 0, found), 0);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].name, "F00042.ZIP");
  EXPECT_EQ(dos::FolderScans() - before, 1);
  EXPECT_EQ(ReadDos("AREA\\F00007.ZIP"), "x");  // a lookup takes the same names
  EXPECT_EQ(dos::FolderScans() - before, 1);
  WriteHostFile("AREA/NEW.ZIP", "new");
  ASSERT_EQ(dos::FindFiles("AREA\\NEW.ZIP", 0, found), 0);
  EXPECT_EQ(found[0].size, 3);
  ASSERT_EQ(dos::FindFiles("AREA\\*.*", 0, found), 0);
  EXPECT_EQ(found.size(), 101u);
}

TEST_F(PathsTest, EachDriveKeepsItsOwnCurrentDirectory) {
  fs::create_directories(Host("PLX/SUB"));
  fs::create_directories(Host("CD/DISK1"));
  WriteHostFile("PLAIN.TXT", "x");
  std::string error;
  ASSERT_TRUE(dos::MapDrive('D', Host("CD").string(), &error));
  EXPECT_EQ(dos::ChangeDirectory("C:\\plx"), 0);
  EXPECT_EQ(dos::ChangeDirectory("D:\\DISK1"), 0);
  EXPECT_EQ(dos::CurrentDrive(), 'D');
  EXPECT_EQ(dos::CurrentDirectory(), "D:\\DISK1");
  EXPECT_EQ(dos::CurrentDirectory('C'), "C:\\PLX");
  EXPECT_EQ(dos::FullPath("C:SUB\\X"), "C:\\plx\\SUB\\X");
  EXPECT_EQ(dos::FullPath("X"), "D:\\DISK1\\X");
  // Without a drive letter the current drive's directory changes.
  EXPECT_EQ(dos::ChangeDirectory(".."), 0);
  EXPECT_EQ(dos::CurrentDirectory(), "D:\\");
  EXPECT_EQ(dos::ChangeDirectory("C:SUB"), 0);
  EXPECT_EQ(dos::CurrentDrive(), 'C');
  EXPECT_EQ(dos::CurrentDirectory(), "C:\\PLX\\SUB");
  EXPECT_EQ(dos::CurrentDirectory('D'), "D:\\");

  EXPECT_EQ(dos::ChangeDirectory("\\NOPE"), dos::kPathNotFound);
  EXPECT_EQ(dos::ChangeDirectory("\\PLAIN.TXT"), dos::kPathNotFound);
  EXPECT_EQ(dos::ChangeDirectory(""), dos::kPathNotFound);
  EXPECT_EQ(dos::ChangeDirectory("Q:\\"), dos::kInvalidDrive);
  EXPECT_EQ(dos::CurrentDirectory(), "C:\\PLX\\SUB");
  EXPECT_EQ(dos::CurrentDirectory('Q'), "");
}

TEST_F(PathsTest, MakeAndRemoveDirectories) {
  EXPECT_EQ(dos::MakeDirectory("NewDir"), 0);
  EXPECT_TRUE(fs::is_directory(Host("NewDir")));
  EXPECT_EQ(dos::MakeDirectory("NEWDIR"), dos::kAccessDenied);
  EXPECT_EQ(dos::MakeDirectory("NOPE\\SUB"), dos::kPathNotFound);
  EXPECT_EQ(dos::MakeDirectory("Long Folder Name"), dos::kPathNotFound);
  EXPECT_EQ(dos::MakeDirectory("Q:\\X"), dos::kInvalidDrive);
  EXPECT_EQ(dos::MakeDirectory("NEWDIR\\SUB"), 0);
  WriteHostFile("NewDir/SUB/F.TXT", "x");

  EXPECT_EQ(dos::RemoveDirectory("NEWDIR\\SUB"), dos::kAccessDenied);  // not empty
  EXPECT_EQ(dos::RemoveDirectory("NEWDIR\\SUB\\F.TXT"), dos::kPathNotFound);
  EXPECT_EQ(dos::RemoveDirectory("NOPE"), dos::kPathNotFound);
  EXPECT_EQ(dos::RemoveDirectory("C:\\"), dos::kAccessDenied);
  fs::remove(Host("NewDir/SUB/F.TXT"));
  ASSERT_EQ(dos::ChangeDirectory("NEWDIR\\SUB"), 0);
  EXPECT_EQ(dos::RemoveDirectory("C:\\NEWDIR\\SUB"), 16);  // the current directory
  ASSERT_EQ(dos::ChangeDirectory("\\"), 0);
  EXPECT_EQ(dos::RemoveDirectory("NEWDIR\\SUB"), 0);
  EXPECT_FALSE(fs::exists(Host("NewDir/SUB")));
}

}  // namespace
