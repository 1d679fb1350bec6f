/*
 * Tests LoadFileList against a BBS laid out on the host disk, with FBOARDS.DAT in C:\PLX\. Each
 * test writes the area records and a .DIR file, loads one area by its AreaRef, and then checks the
 * FileList rows, the text left on screen and fileops::CurrentArea. Each row takes its size from
 * the file found on disk, even when the file's case differs from the entry's. Further tests cover
 * the error boxes, a list on a read-only mount, the entry count RefreshDirHeader writes into
 * record 0, and the SizeText and FileListRow formatters that build the rows.
 */
#include "filelist/load.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cctype>
#include <ctime>

#include "bbs/dirfile.h"
#include "bbs/state.h"
#include "dos/dos.h"
#include "filelist/detail.h"
#include "filelist/load_fixture.h"
#include "fileops/data_screens.h"
#include "fileops/screen_state.h"
#include "support/testing.h"
#include "tui/screen.h"

namespace filelist {
namespace {

using testing_support::AreaSpec;
using testing_support::DirBytes;
using testing_support::MakeEntry;

class LoadFileListTest : public testing_support::DosTest {
 protected:
  // PrimaryDataDir is set as well as the FBOARDS folder because an area whose DirFileName starts
  // with "@" reads its list from there, as MarkedAreaAndRecordPosition shows.
  void SetUp() override {
    DosTest::SetUp();
    bbs::ChangeRunFacts([&](bbs::RunFacts& f) { f.FboardsDirectory = "C:\\PLX\\"; });
    bbs::ChangeRunFacts([&](bbs::RunFacts& f) { f.PrimaryDataDir = "C:\\PLX\\DATA\\"; });
    // The files lie on disk in lower case, as a Linux upload folder usually has them.
    std::filesystem::create_directories(Host("files/utils"));
  }
  // Specs become area records in order, so the first spec is record 0.
  void WriteAreas(const std::vector<AreaSpec>& areas) {
    WriteHostFile("PLX/FBOARDS.DAT", testing_support::FboardsBytes(areas));
  }
};

TEST_F(LoadFileListTest, RowsTakeTheirSizeFromTheDisk) {
  // The ^A is a colour code: the progress box shows the name without it, while CurrentArea keeps
  // the name as stored.
  WriteAreas({{"^AUtilities", "UTILS", "C:\\FILES\\UTILS\\"}});
  const std::string long_text(78, 'd');
  WriteHostFile("files/utils/UTILS.DIR",
                DirBytes({MakeEntry("PKZ204G .EXE", "PKZip 2.04g", 1234, "12/31/93"),
                          MakeEntry("README  .   ", "Read me first", 7),
                          MakeEntry("EMPTY   .TXT", "Nothing in it"),
                          MakeEntry("GONE    .ZIP", "Removed from disk", 65535),
                          MakeEntry("LONG    .TXT", long_text),
                          MakeEntry("Mixed   .Txt", "Spelled as one of two files"),
                          MakeEntry("SUBDIR  .   ", "A folder, not a file")}));
  // The host names are lower case and the entries upper case, so every size below proves a
  // case-blind lookup; Mixed.Txt and MIXED.TXT both match "Mixed   .Txt", and the row takes 2, the
  // size of the exactly spelled one.
  WriteHostFile("files/utils/pkz204g.exe", std::string(202574, 'x'));
  WriteHostFile("files/utils/readme", "0123456789");
  WriteHostFile("files/utils/empty.txt", "");
  WriteHostFile("files/utils/long.txt", "x");
  WriteHostFile("files/utils/Mixed.Txt", "12");
  WriteHostFile("files/utils/MIXED.TXT", "123");
  std::filesystem::create_directories(Host("files/utils/subdir"));

  LoadFileList({1, 0});

  // Columns are name 12, size 8, downloads 3 and date 8, each followed by a space, so the
  // description starts at column 35 and is cut to 42 characters to end at 77. Download counts too
  // wide for three columns are shown in K: 1234/1024 gives 1K and 65535/1024 gives 63K. An empty
  // file, a missing one and a folder all read Offline.
  const std::vector<std::string> want = {
      "PKZ204G .EXE   202574  1K 12/31/93 PKZip 2.04g",
      "README  .          10   7 07/04/94 Read me first",
      "EMPTY   .TXT  Offline   0 07/04/94 Nothing in it",
      "GONE    .ZIP  Offline 63K 07/04/94 Removed from disk",
      "LONG    .TXT        1   0 07/04/94 " + std::string(42, 'd'),
      "Mixed   .Txt        2   0 07/04/94 Spelled as one of two files",
      "SUBDIR  .     Offline   0 07/04/94 A folder, not a file",
  };
  ASSERT_EQ(FileList.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(FileList[i], want[i]) << i;
  EXPECT_EQ(FileList[4].size(), 77u);
  // The progress box: the area name without colour codes, the path read, the count.
  EXPECT_NE(tui::RowText(11).find(" Utilities "), std::string::npos);
  EXPECT_NE(tui::RowText(13).find("Reading C:\\FILES\\UTILS\\UTILS.DIR"), std::string::npos);
  EXPECT_EQ(tui::RowText(15).substr(30, 15), "Files loaded: 7");
  EXPECT_EQ(tui::CellAt(45, 15).attr, tui::Attr(15, 1));
  EXPECT_EQ(fileops::CurrentArea.AreaName, "^AUtilities");
}

// A folder stamped a year ahead (a restored backup, a share whose clock runs fast) costs
// the load no more folder scans than one stamped a year ago.
TEST_F(LoadFileListTest, AFolderDatedAheadLoadsWithTheScansOfOneDatedInThePast) {
  // With 4000 names, any per-name folder scan would show up as thousands of scans, so the check of
  // one scan per load leaves no room for rescans.
  constexpr int kEntries = 4000;
  constexpr time_t kYear = 365 * 24 * 3600;
  std::vector<bbs::FileEntry> entries = testing_support::NumberedEntries(kEntries);
  // Every other name stored in lower case: those are looked up one by one.
  for (size_t i = 0; i < entries.size(); i += 2) {
    for (char& c : entries[i].FileName) c = static_cast<char>(std::tolower(c));
  }
  WriteAreas({{"Past", "PAST", "C:\\FILES\\PAST\\"}, {"Ahead", "AHEAD", "C:\\FILES\\AHEAD\\"}});
  for (const std::string folder : {"past", "ahead"}) {
    WriteHostFile("files/" + folder + "/" + folder + ".dir", DirBytes(entries));
    // Files exist for entries 1, 4, 7 and so on, 1334 in all, under the entry's own spelling, so
    // entry 1 (lower case) has a size and entry 2 is Offline.
    for (int i = 1; i <= kEntries; i += 3) {
      WriteHostFile("files/" + folder + "/" + entries[i - 1].FileName, "x");
    }
  }
  // Only the modification time is moved, and UTIME_OMIT keeps the access time. The root, PLX and
  // files folders go a year back, so the two area folders are the only difference between the
  // loads.
  auto date = [this](const std::string& folder, time_t seconds) {
    const struct timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) + seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, Host(folder).c_str(), times, 0), 0);
  };
  for (const char* folder : {"", "PLX", "files"}) date(folder, -kYear);
  date("files/past", -kYear);
  date("files/ahead", kYear);

  // The folders both loads pass through are scanned here.
  ASSERT_TRUE(dos::HostPath("C:\\PLX\\FBOARDS.DAT"));
  ASSERT_TRUE(dos::HostPath("C:\\FILES\\PAST"));
  // Each load's scans are the difference of the global counter around it, so scans[record] holds
  // that load's scans alone.
  int64_t scans[2];
  for (int32_t record : {0, 1}) {
    const int64_t before = dos::FolderScans();
    LoadFileList({1, record});
    scans[record] = dos::FolderScans() - before;
    ASSERT_EQ(FileList.size(), static_cast<size_t>(kEntries));
    EXPECT_EQ(FileList[0].substr(13, 8), "       1");
    EXPECT_EQ(FileList[1].substr(13, 8), " Offline");
  }
  EXPECT_EQ(scans[0], 1);
  EXPECT_EQ(scans[1], 1);
}

// A folder bound read-only over itself, as a CD-ROM or a read-only mount presents its
// files: opening them read/write fails with error 19. Needs the right to mount.
struct ReadOnlyMount {
  std::string path;
  bool mounted = false;
  explicit ReadOnlyMount(const std::filesystem::path& folder) : path(folder.string()) {
    // Binding the folder onto itself makes a mount whose flags can be changed. It becomes
    // read-only only through the remount, so a failed remount undoes the bind and leaves mounted
    // false, and the test then skips.
    if (::mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0) return;
    mounted = true;
    if (::mount(nullptr, path.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
      Unmount();
    }
  }
  ~ReadOnlyMount() { Unmount(); }
  void Unmount() {
    // MNT_DETACH detaches lazily, so a handle still open in the folder does not stop it. Clearing
    // mounted makes the destructor do nothing after an explicit Unmount.
    if (mounted) ::umount2(path.c_str(), MNT_DETACH);
    mounted = false;
  }
};

TEST_F(LoadFileListTest, AListOnAReadOnlyMediumIsBrowsedAndWritesSayWhy) {
  WriteAreas({{"CD-ROM", "CDROM", "C:\\FILES\\UTILS\\"}});
  WriteHostFile("files/utils/CDROM.DIR", DirBytes({MakeEntry("ON      .ZIP", "On the disc", 4)}));
  WriteHostFile("files/utils/on.zip", std::string(300, 'z'));
  // What a crash left beside it cannot be put right there: the list is shown as it is,
  // with a notice.
  WriteHostFile("files/utils/CDROM.DJ$", "cut off");
  const std::string before = ReadHostFile("files/utils/CDROM.DIR");
  ReadOnlyMount read_only(Host("files/utils"));
  if (!read_only.mounted) GTEST_SKIP() << "no right to mount a read-only folder here";

  LoadFileList({1, 0});
  EXPECT_NE(tui::RowText(16).find("Cut off by a crash; read-only, so not put right"),
            std::string::npos)
      << tui::RowText(16);
  ASSERT_EQ(FileList.size(), 1u);
  EXPECT_EQ(FileList[0], "ON      .ZIP      300   4 07/04/94 On the disc");

  // 'k' answers the key wait after the write error; ScriptLeft of 0 shows it was consumed.
  tui::ScriptKeys({'k'});
  EditFileRecord("C:\\FILES\\UTILS\\CDROM.DIR", 1);
  EXPECT_NE(tui::RowText(13).find("C:\\FILES\\UTILS\\CDROM.DIR cannot be written - error 19"),
            std::string::npos);
  EXPECT_EQ(tui::ScriptLeft(), 0u);
  read_only.Unmount();
  EXPECT_EQ(ReadHostFile("files/utils/CDROM.DIR"), before);
}

TEST_F(LoadFileListTest, HeaderOnlyGivesAnEmptyList) {
  WriteAreas({{"Utilities", "UTILS", "C:\\FILES\\UTILS\\"}});
  WriteHostFile("files/utils/UTILS.DIR", DirBytes({}));
  // Prefilled so the empty result proves the load clears the list instead of appending to it.
  FileList.assign(3, "left over");
  LoadFileList({1, 0});
  EXPECT_TRUE(FileList.empty());
  EXPECT_EQ(tui::ScriptLeft(), 0u);
}

TEST_F(LoadFileListTest, MissingDirFileIsReported) {
  WriteAreas({{"Utilities", "UTILS", "C:\\FILES\\UTILS\\"}});
  tui::ScriptKeys({'x'});
  LoadFileList({1, 0});
  EXPECT_TRUE(FileList.empty());
  EXPECT_NE(tui::RowText(12).find("Error reading the .DIR file list."), std::string::npos);
  EXPECT_NE(tui::RowText(16).find("Press any key"), std::string::npos);
  EXPECT_EQ(tui::ScriptLeft(), 0u);
}

TEST_F(LoadFileListTest, UnreadableAreaFileIsReported) {
  std::filesystem::create_directories(Host("PLX"));
  // A previous area is set so that the checks below show a failed read of FBOARDS.DAT clears
  // CurrentArea instead of leaving the old area.
  fileops::CurrentArea.AreaName = "The area opened before";
  fileops::CurrentArea.DownloadPath = "C:\\OTHER\\";
  tui::ScriptKeys({'x'});
  LoadFileList({1, 0});
  EXPECT_EQ(fileops::CurrentArea.AreaName, "");
  EXPECT_EQ(fileops::CurrentArea.DownloadPath, "");
  EXPECT_TRUE(FileList.empty());
  EXPECT_EQ(tui::RowText(1).substr(12, 10), "IOResult 2");
  EXPECT_EQ(tui::CellAt(13, 1).attr, tui::Attr(12, 1));
  EXPECT_NE(tui::RowText(12).find("Error reading the .DIR file list."), std::string::npos);
}

TEST_F(LoadFileListTest, MarkedAreaAndRecordPosition) {
  // A free slot before the area: its list row is 1, its record 1.
  WriteAreas({{"", "", ""}, {"CD-ROM Area", "@CDROM", "C:\\FILES\\UTILS\\"}});
  WriteHostFile("PLX/DATA/CDROM.DIR", DirBytes({MakeEntry("README  .   ", "Read me")}));
  WriteHostFile("files/utils/readme", "abc");
  LoadFileList({1, 1});
  ASSERT_EQ(FileList.size(), 1u);
  EXPECT_EQ(FileList[0].substr(12, 10), "        3 ");
  EXPECT_EQ(fileops::CurrentArea.AreaName, "CD-ROM Area");
  EXPECT_NE(tui::RowText(13).find("Reading C:\\PLX\\DATA\\CDROM.DIR and Filesizes from CD..."),
            std::string::npos);
}

TEST_F(LoadFileListTest, RefreshDirHeaderCountsTheEntryRecords) {
  WriteAreas({{"Utilities", "UTILS", "C:\\FILES\\UTILS\\"}});
  bbs::AreaRecord area;
  ASSERT_TRUE(bbs::ReadAreaRecord(0, area));
  // Each file is sized to `records` zero-filled records, one header plus entries, and the header
  // must then count records - 1, capped at 65535: 4 records give 3, 65536 give 65535.
  const struct {
    int64_t records;  // in the file, header included
    uint16_t count;   // EntryCount written
  } cases[] = {
      {1, 0},
      {4, 3},
      {65536, 65535},
      // A list too long for the 16-bit count is recorded as 65535, not wrapped.
      {65537 + 4, 65535},
  };
  for (const auto& c : cases) {
    WriteHostFile("files/utils/UTILS.DIR", "");
    std::filesystem::resize_file(Host("files/utils/UTILS.DIR"),
                                 static_cast<uintmax_t>(c.records) * bbs::kFileEntrySize);
    // The header written takes its name from WorkingRecord, as the FileName check shows; the
    // file's length must not change.
    fileops::WorkingRecord = MakeEntry("LAST    .ZIP", "The entry last worked on");
    fileops::RefreshDirHeader(area);
    const std::string bytes = ReadHostFile("files/utils/UTILS.DIR");
    ASSERT_EQ(bytes.size(), static_cast<size_t>(c.records) * bbs::kFileEntrySize) << c.records;
    const bbs::FileEntry header =
        bbs::DecodeFileEntry(reinterpret_cast<const uint8_t*>(bytes.data()));
    EXPECT_EQ(header.Blocks, c.count) << c.records;
    EXPECT_EQ(header.FileName, "LAST    .ZIP");
  }
}

TEST_F(LoadFileListTest, RefreshDirHeaderReportsAMissingFile) {
  WriteAreas({{"Utilities", "UTILS", "C:\\FILES\\UTILS\\"}});
  bbs::AreaRecord area;
  ASSERT_TRUE(bbs::ReadAreaRecord(0, area));
  // With no UTILS.DIR on disk, the refresh reports error 2 and must not create the file.
  fileops::RefreshDirHeader(area);
  EXPECT_NE(tui::RowText(13).find("Error reading C:\\FILES\\UTILS\\UTILS.DIR - 2"),
            std::string::npos)
      << tui::RowText(13);
  EXPECT_FALSE(std::filesystem::exists(Host("files/utils/UTILS.DIR")));
}

TEST(SizeTextTest, FitsEightColumns) {
  const struct {
    int64_t size;
    const char* text;
  } cases[] = {
      {-1, " Offline"},
      {0, " Offline"},
      {1, "       1"},
      {99999999, "99999999"},
      {100000000, "  97656K"},
      {int64_t{5} << 40, "5242880M"},
      {int64_t{1} << 62, "4194304T"},
  };
  // Up to 99999999 the byte count fits the eight columns as it is. Larger sizes go to a larger
  // unit: 100000000/1024 = 97656K, 5<<40 needs ten digits in K and so shows as 5242880M, and 1<<62
  // shows as 2^22 = 4194304T.
  for (const auto& c : cases) EXPECT_EQ(SizeText(c.size), c.text) << c.size;
}

TEST(FileListRowTest, ShortFieldsKeepTheColumns) {
  // The 12 is the size. Short fields are padded to their widths: "A.B" to 12, the size
  // right-aligned in 8, the downloads in 3 and "1/2/94" to 8.
  bbs::FileEntry entry = MakeEntry("A.B", "Desc", 5, "1/2/94");
  EXPECT_EQ(FileListRow(entry, 12), "A.B                12   5 1/2/94   Desc");
}

}  // namespace
}  // namespace filelist
