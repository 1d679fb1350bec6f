// The demo installation: what it holds, that one date gives one installation, that an
// existing demo is left alone, that MORVEL starts on it, and that independent readers
// accept its archives.
#include "tools/demo.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "app/startup.h"
#include "bbs/areas_data.h"
#include "bbs/helpers.h"
#include "bbs/records.h"
#include "bbs/state.h"
#include "dos/dos.h"
#include "fileops/data_screens.h"
#include "tools/run_program.h"
#include "tui/headless.h"

namespace tools {
namespace {

namespace fs = std::filesystem;

// Reads the whole file. A missing file leaves the stream failed and yields an empty string.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Cuts a .DIR list into fixed-size records, and the loop bound drops a trailing partial record.
// Entry 0 is the header, whose Blocks counts the entries after it.
std::vector<bbs::FileEntry> ReadDir(const fs::path& path) {
  const std::string bytes = Slurp(path);
  std::vector<bbs::FileEntry> entries;
  for (size_t at = 0; at + bbs::kFileEntrySize <= bytes.size(); at += bbs::kFileEntrySize) {
    entries.push_back(bbs::DecodeFileEntry(reinterpret_cast<const uint8_t*>(bytes.data() + at)));
  }
  return entries;
}

// Each test gets its own base folder, keyed by process and test name. The date is fixed because
// the generated lists depend on it.
class Demo : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = fs::temp_directory_path() /
            ("morvel-demo-test-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(base_);
    dos::SetToday(dos::Date{1994, 7, 4, 1});
  }
  void TearDown() override {
    dos::SetToday(std::nullopt);
    std::error_code ec;
    fs::remove_all(base_, ec);
  }
  // Builds the demo under base_/name, or finds an existing one. A failure is recorded, but the
  // result is still returned so the test can inspect created.
  DemoInstallation Create(const std::string& name) {
    DemoInstallation demo;
    std::string error;
    EXPECT_TRUE(CreateDemoInstallation((base_ / name).string(), demo, &error)) << error;
    return demo;
  }
  fs::path base_;
};

TEST_F(Demo, HoldsTheBbsFilesItPromises) {
  const DemoInstallation demo = Create("one");
  EXPECT_TRUE(demo.created);
  EXPECT_EQ(demo.bbs_dir_dos, "C:\\PLX\\");
  const fs::path c = demo.drive_c_host;
  EXPECT_EQ(c, base_ / "one" / "C");

  const std::string status = Slurp(c / "PLX/STATUS.DAT");
  // STATUS.DAT must be exactly one status record.
  ASSERT_EQ(status.size(), bbs::kStatusRecordSize);
  const auto record = bbs::DecodeStatusRecord(reinterpret_cast<const uint8_t*>(status.data()));
  EXPECT_EQ(record.BbsVersion, "2.6d");
  EXPECT_FALSE(record.SysopName.empty());
  EXPECT_FALSE(record.BbsName.empty());
  EXPECT_EQ(record.PrimaryDataDir, "C:\\PLX\\DATA\\");
  EXPECT_EQ(record.SecondaryDataDir, "C:\\PLX\\MSGS\\");

  const std::string fboards = Slurp(c / "PLX/DATA/FBOARDS.DAT");
  ASSERT_EQ(fboards.size() % bbs::kAreaRecordSize, 0u);
  std::vector<bbs::AreaRecord> areas;
  for (size_t at = 0; at < fboards.size(); at += bbs::kAreaRecordSize) {
    areas.push_back(bbs::DecodeAreaRecord(reinterpret_cast<const uint8_t*>(fboards.data() + at)));
  }
  int used = 0, free_slots = 0, at_marks = 0, quote_marks = 0, cd_roms = 0, coloured = 0;
  for (size_t i = 0; i < areas.size(); ++i) {
    const auto& a = areas[i];
    // An unnamed record is a free slot, and it must lie strictly between the first and the last
    // record.
    if (a.AreaName.empty()) {
      ++free_slots;
      EXPECT_GT(i, 0u);
      EXPECT_LT(i + 1, areas.size());
      continue;
    }
    ++used;
    // The leading '@' and '`' are distinct DirFileName forms, and each must appear in exactly one
    // area.
    at_marks += a.DirFileName[0] == '@';
    quote_marks += a.DirFileName[0] == '`';
    cd_roms += a.IsCdRom();
    // An area counts as coloured when stripping colour codes changes its name.
    coloured += bbs::StripColourCodes(a.AreaName) != a.AreaName;
    EXPECT_EQ(a.DownloadPath.back(), '\\');
  }
  EXPECT_GE(used, 18);
  EXPECT_EQ(free_slots, 1);
  EXPECT_EQ(at_marks, 1);
  EXPECT_EQ(quote_marks, 1);
  EXPECT_EQ(cd_roms, 1);
  EXPECT_GE(coloured, 2);

  EXPECT_TRUE(fs::exists(c / "PLX/DATA/SYSOP.DIR"));
  EXPECT_TRUE(fs::exists(c / "PLX/MSGS/CDROM.DIR"));
  EXPECT_FALSE(fs::exists(c / "PLX/FILES/COMMS/COMMS.DIR"));
  EXPECT_TRUE(fs::exists(c / "PLX/FILES/COMMS/TELIX322.ZIP"));
  // A list with no files still holds its header, whose count is 0.
  const auto empty = ReadDir(c / "PLX/FILES/NEWAREA/NEWAREA.DIR");
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_EQ(empty[0].Blocks, 0);

  // Across all lists: offline entries, "." descriptions, every status flag, dates on both
  // sides of 1985..1999, headers that count their entries.
  int offline = 0, no_description = 0, early = 0, late = 0, downloaded = 0;
  uint8_t flags_seen = 0;
  for (auto& p : fs::recursive_directory_iterator(c)) {
    if (p.path().extension() != ".DIR") continue;
    const auto entries = ReadDir(p.path());
    ASSERT_FALSE(entries.empty());
    // A list of 5 records has a header Blocks of 4.
    EXPECT_EQ(entries[0].Blocks, entries.size() - 1) << p.path();
    for (size_t i = 1; i < entries.size(); ++i) {
      const auto& e = entries[i];
      EXPECT_EQ(e.FileName, bbs::PadFileName(e.FileName));
      EXPECT_EQ(e.UploadDay, bbs::DayNumberOfDate(e.UploadDate));
      offline += e.Blocks == 0;
      no_description += e.Description == ".";
      // Characters 6-7 of the upload date are the two-digit year. 80..84 counts as early, and
      // anything below 80 counts as late, past 1999.
      const int yy = bbs::ParseNumber(e.UploadDate.substr(6, 2));
      early += yy >= 80 && yy < 85;
      late += yy < 80;
      downloaded += e.Downloads > 0;
      // The low two bits of StatusFlags select one of bits 0..3. Seeing bits 0, 1 and 2 means that
      // flag values 0, 1 and 2 each occurred.
      flags_seen |= static_cast<uint8_t>(1 << (e.StatusFlags & 3));
    }
  }
  EXPECT_GE(offline, 3);
  EXPECT_GE(no_description, 3);
  EXPECT_GE(early, 2);
  EXPECT_GE(late, 2);
  EXPECT_GE(downloaded, 20);
  EXPECT_EQ(flags_seen & 0x7, 0x7);  // validated, not validated, owner restricted

  EXPECT_TRUE(fs::exists(c / "PLX/FILES/UPLOADS/NEWGAME.ZIP"));  // a lost file
  EXPECT_NE(Slurp(c / "PLX/FILES/TEXT/FILES.BBS").find("BBSLIST.TXT   Local BBS numbers"),
            std::string::npos);
  EXPECT_EQ(Slurp(c / "PLX/FILES/GIFS/SUNSET.GIF").substr(0, 6), "GIF89a");
  EXPECT_EQ(Slurp(c / "PLX/FILES/ANSI/WELCOME.ANS").substr(0, 2), "\x1B[");
  struct stat st;
  ASSERT_EQ(::stat((c / "CDROM/SHAREWAR/CDINDEX.TXT").c_str(), &st), 0);
  // No write bit may be set on the CD-ROM area's file, for any of owner, group or others.
  EXPECT_EQ(st.st_mode & 0222, 0u);
}

TEST_F(Demo, OneDateGivesOneInstallation) {
  // Two builds on the same fixed date must match path for path in content and in modification
  // time. Directories compare with empty content.
  const fs::path a = Create("a").drive_c_host, b = Create("b").drive_c_host;
  std::map<std::string, std::pair<std::string, int64_t>> files_a;
  for (auto& p : fs::recursive_directory_iterator(a)) {
    struct stat st;
    ::stat(p.path().c_str(), &st);
    files_a[fs::relative(p.path(), a).string()] = {p.is_regular_file() ? Slurp(p.path()) : "",
                                                   static_cast<int64_t>(st.st_mtime)};
  }
  size_t compared = 0;
  for (auto& p : fs::recursive_directory_iterator(b)) {
    const std::string rel = fs::relative(p.path(), b).string();
    // Every path in b must exist in a, and the equal count checked below rules out extra paths in
    // a.
    ASSERT_TRUE(files_a.count(rel)) << rel;
    struct stat st;
    ::stat(p.path().c_str(), &st);
    EXPECT_EQ(files_a[rel].first, p.is_regular_file() ? Slurp(p.path()) : "") << rel;
    EXPECT_EQ(files_a[rel].second, static_cast<int64_t>(st.st_mtime)) << rel;
    ++compared;
  }
  EXPECT_EQ(compared, files_a.size());
  EXPECT_GT(compared, 80u);

  // Another day moves the dates of the recent uploads.
  dos::SetToday(dos::Date{1994, 7, 5, 2});
  const fs::path c = Create("c").drive_c_host;
  EXPECT_NE(Slurp(a / "PLX/FILES/UPLOADS/UPLOADS.DIR"), Slurp(c / "PLX/FILES/UPLOADS/UPLOADS.DIR"));
}

TEST_F(Demo, AnExistingDemoIsLeftAlone) {
  const DemoInstallation first = Create("d");
  const fs::path list = fs::path(first.drive_c_host) / "PLX/FILES/TEXT/TEXT.DIR";
  std::ofstream(list, std::ios::app) << "sysop's own change";
  const DemoInstallation second = Create("d");
  EXPECT_FALSE(second.created);
  EXPECT_EQ(second.drive_c_host, first.drive_c_host);
  EXPECT_EQ(second.bbs_dir_dos, "C:\\PLX\\");
  EXPECT_NE(Slurp(list).find("sysop's own change"), std::string::npos);
}

// STATUS.DAT marks a finished demo: a run that fails part-way leaves none, and the next
// run builds the whole installation over what the failed one left.
TEST_F(Demo, AnInterruptedDemoIsBuiltAgain) {
  // A plain file named HOBBIES sits where an area's folder belongs, so the build fails part-way.
  const fs::path c = base_ / "cut" / "C";
  fs::create_directories(c / "PLX/FILES");
  std::ofstream(c / "PLX/FILES/HOBBIES") << "a file where an area's folder belongs";
  DemoInstallation demo;
  std::string error;
  EXPECT_FALSE(CreateDemoInstallation((base_ / "cut").string(), demo, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(fs::exists(c / "PLX/STATUS.DAT"));

  // With the obstacle gone, the rebuild must report created and match a fresh build byte for byte.
  fs::remove(c / "PLX/FILES/HOBBIES");
  EXPECT_TRUE(Create("cut").created);
  const fs::path fresh = Create("fresh").drive_c_host;
  EXPECT_EQ(Slurp(c / "PLX/STATUS.DAT"), Slurp(fresh / "PLX/STATUS.DAT"));
  EXPECT_EQ(Slurp(c / "CDROM/SHAREWAR/CDINDEX.TXT"), Slurp(fresh / "CDROM/SHAREWAR/CDINDEX.TXT"));
  EXPECT_EQ(Slurp(c / "PLX/FILES/HOBBIES/HOBBIES.DIR"),
            Slurp(fresh / "PLX/FILES/HOBBIES/HOBBIES.DIR"));
}

TEST_F(Demo, MorvelStartsOnIt) {
  const DemoInstallation demo = Create("run");
  dos::ClearDrives();
  std::string error;
  // MORVEL runs against the demo's C folder mapped as the only drive.
  ASSERT_TRUE(dos::MapDrive('C', demo.drive_c_host, &error)) << error;
  ASSERT_EQ(dos::ChangeDirectory("C:\\"), 0);
  tui::UseHeadless();
  // One key is scripted for the start-up screen to read.
  tui::ScriptKeys({' '});
  app::StartUp(demo.bbs_dir_dos);
  EXPECT_EQ(bbs::Facts().FboardsDirectory, "C:\\PLX\\DATA\\");
  EXPECT_EQ(bbs::Facts().BbsVersion, "2.6d");
  EXPECT_NE(tui::RowText(19).find("C:\\PLX\\DATA\\"), std::string::npos);
  fileops::LoadAreaTable();
  ASSERT_GE(fileops::AreaTable.size(), 18u);
  // The rows after the free slot still address their own records.
  for (const auto& row : fileops::AreaTable) {
    bbs::AreaRecord area;
    ASSERT_TRUE(bbs::ReadAreaRecord(row.record, area));
    // Each row's record number must read back a record whose plain name, cut to 20 characters,
    // begins at index 5 of the row text.
    EXPECT_EQ(row.text.substr(5, 35).find(bbs::StripColourCodes(area.AreaName).substr(0, 20)), 0u);
  }
  bbs::AreaRecord sysop;
  ASSERT_TRUE(bbs::ReadAreaRecord(9, sysop));
  EXPECT_EQ(bbs::DirFilePath(sysop), "C:\\PLX\\DATA\\SYSOP.DIR");
  // The drives are cleared so that the demo folder does not stay mapped once this test ends.
  dos::ClearDrives();
}

// Every archive of the demo, of every family, is listed by an independent reader.
TEST_F(Demo, IndependentReadersAcceptItsArchives) {
  if (!ProgramInstalled("lsar")) GTEST_SKIP() << "lsar (Debian package unar) is not installed";
  const fs::path c = Create("lsar").drive_c_host;
  std::map<std::string, int> families;
  for (auto& p : fs::recursive_directory_iterator(c)) {
    const std::string ext = p.path().extension().string();
    if (ext != ".ZIP" && ext != ".ARC" && ext != ".PAK" && ext != ".ZOO" && ext != ".LZH" &&
        ext != ".ARJ") {
      continue;
    }
    const ProgramOutput out = RunProgram("lsar", {"-t", p.path().string()});
    EXPECT_EQ(out.status, 0) << p.path() << ":\n" << out.text;
    EXPECT_NE(out.text.find("README.TXT"), std::string::npos) << p.path() << ":\n" << out.text;
    ++families[ext];
  }
  // Each of the six extensions must have been found and listed at least once.
  EXPECT_EQ(families.size(), 6u);
}

}  // namespace
}  // namespace tools
