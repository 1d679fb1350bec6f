// The find and dupes commands on a copy of the demo installation: the JSON shapes, the
// record numbers they give against the .DIR files themselves, and their command-line
// mistakes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tools/demo.h"
#include "bbs/records.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Process;
using testing_support::ProcessResult;
using testing_support::RunProcess;

// Each test gets its own copy of the demo installation and runs the real binary against it, with
// drive C mapped to the copy's host folder and C:\PLX as the BBS.
class BatchSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep separate test processes, and the tests of one
    // process, out of each other's folders.
    root_ = fs::temp_directory_path() /
            ("morvel-search-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears anything an earlier run left before reaching TearDown, so the demo is built in an
    // empty folder.
    fs::remove_all(root_);
    std::string error;
    ASSERT_TRUE(tools::CreateDemoInstallation(root_.string(), demo_, &error)) << error;
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path Drive(const std::string& relative) const {
    return fs::path(demo_.drive_c_host) / relative;
  }
  ProcessResult Run(const std::vector<std::string>& argv) const {
    Process p;
    p.argv = argv;
    p.cwd = demo_.drive_c_host;
    p.capture_stderr = true;
    return RunProcess(p);
  }
  ProcessResult Morvel(const std::vector<std::string>& args) const {
    // The drive mapping and BBS come first, so each test passes only the command and its options.
    std::vector<std::string> argv = {MORVEL_BINARY, "--drive", "C=" + demo_.drive_c_host, "--bbs",
                                     "C:\\PLX"};
    argv.insert(argv.end(), args.begin(), args.end());
    return Run(argv);
  }
  // The command's JSON report through a jq filter, one line per result.
  std::string Jq(const std::vector<std::string>& args, const std::string& filter) const {
    const ProcessResult r = Morvel(args);
    EXPECT_EQ(r.status, 0) << r.err;
    // The report file is inside root_, so TearDown removes it with the copy.
    const fs::path file = root_.string() + "/report.json";
    std::ofstream(file) << r.out;
    // -r prints strings without quotes and -c puts each result on one line, so expected values
    // compare as exact text, each line ending in a newline.
    const ProcessResult q = Run({"jq", "-r", "-c", filter, file.string()});
    EXPECT_EQ(q.status, 0) << q.err << r.out;
    return q.out;
  }
  // The stored name of record `record` of a .DIR file, without its padding.
  std::string NameInList(const std::string& dir, int record) const {
    std::ifstream in(Drive(dir), std::ios::binary);
    // Records have a fixed size, so record n starts at n times kFileEntrySize. Reading the list
    // directly checks that the JSON's record numbers point at the right entry.
    std::string bytes(bbs::kFileEntrySize, '\0');
    in.seekg(static_cast<std::streamoff>(record) * bbs::kFileEntrySize);
    in.read(bytes.data(), bbs::kFileEntrySize);
    const bbs::FileEntry e = bbs::DecodeFileEntry(reinterpret_cast<const uint8_t*>(bytes.data()));
    std::string name;
    // Every space is dropped, not only the trailing padding.
    for (char c : e.FileName) {
      if (c != ' ') name += c;
    }
    return name;
  }
  fs::path root_;
  tools::DemoInstallation demo_;
};

TEST_F(BatchSearch, FindGivesTheEntriesWhereTheyAre) {
  // jq's keys sorts the names, so this fixes the exact set of fields in a match, whatever order
  // the report writes them in.
  EXPECT_EQ(Jq({"find", "*.zip", "--json"}, ".matches[0] | keys"),
            "[\"area\",\"area_name\",\"date\",\"description\",\"name\",\"record\",\"size\"]\n");
  EXPECT_EQ(Jq({"find", "doom", "--json"},
               ".matches[] | [.area, .area_name, .record, .name, .size] | @csv"),
            "6,\"Games - Shareware\",1,\"DOOM1_9.ZIP\",32938\n");
  EXPECT_EQ(NameInList("PLX/FILES/GAMES/GAMES.DIR", 1), "DOOM1_9.ZIP");
  // Every word, any case; an entry whose file is gone has no size.
  EXPECT_EQ(
      Jq({"find", "--text", "ARCHIVE", "offline", "--json"}, ".matches[] | [.name, .size] | @csv"),
      "\"GONE.ZIP\",\n");
  // The ZIP matches come from eleven different areas.
  EXPECT_EQ(Jq({"find", "*.zip", "--json"}, "[.matches[].area] | unique | length"), "11\n");

  const ProcessResult plain = Morvel({"find", "DOOM"});
  EXPECT_EQ(plain.status, 0);
  EXPECT_NE(plain.out.find("   6 Games - Shareware    #1     DOOM1_9.ZIP       32938 "),
            std::string::npos)
      << plain.out;
  // The total counts every area searched, not only the one with a match.
  EXPECT_NE(plain.out.find("Total: 1 found in 20 areas"), std::string::npos);
}

TEST_F(BatchSearch, DupesByNameAndByContent) {
  EXPECT_EQ(Jq({"dupes", "--json"}, ".groups[] | [.entries[] | [.area, .record, .name]]"),
            "[[0,1,\"FILES.BBS\"],[5,1,\"FILES.BBS\"]]\n");
  EXPECT_EQ(NameInList("PLX/FILES/TEXT/TEXT.DIR", 1), "FILES.BBS");
  // Before the copy below, no two files in the demo have the same bytes.
  EXPECT_EQ(Jq({"dupes", "--content", "--json"}, ".groups | length"), "0\n");
  // LORD.ZIP given DOOM1_9.ZIP's bytes: one group of two, whatever the names.
  fs::copy_file(Drive("PLX/FILES/GAMES/DOOM1_9.ZIP"), Drive("PLX/FILES/GAMES/LORD.ZIP"),
                fs::copy_options::overwrite_existing);
  // The overwritten file keeps its own entry, record 3 of area 6, and now reports DOOM1_9.ZIP's
  // size.
  EXPECT_EQ(Jq({"dupes", "--content", "--json"},
               ".groups[] | [.entries[] | [.area, .record, .name, .size]]"),
            "[[6,1,\"DOOM1_9.ZIP\",32938],[6,3,\"LORD.ZIP\",32938]]\n");
  const ProcessResult plain = Morvel({"dupes", "--content"});
  EXPECT_EQ(plain.status, 0);
  EXPECT_NE(plain.out.find("Total: 1 groups, 2 entries, in 20 areas; "), std::string::npos)
      << plain.out;
}

TEST_F(BatchSearch, MistakesOnTheCommandLine) {
  // Each is a misuse of the options. Every one must exit with code 2, print nothing on standard
  // output and give a message beginning "morvel: ".
  const std::vector<std::vector<std::string>> mistakes = {
      {"find"},
      {"find", "--text"},
      {"find", "A*", "B*"},
      {"find", "A*", "--all"},
      {"dupes", "--area", "1"},
      {"dupes", "--text"},
      {"find", "A*", "--content"},
      {"dupes", "--dry-run"},
  };
  for (const auto& args : mistakes) {
    const ProcessResult r = Morvel(args);
    // The first two words identify the failing case.
    EXPECT_EQ(r.status, 2) << args[0] << " " << (args.size() > 1 ? args[1] : "");
    EXPECT_EQ(r.out, "");
    // rfind from position 0 checks that the message starts with the prefix.
    EXPECT_EQ(r.err.rfind("morvel: ", 0), 0u) << r.err;
  }
}

}  // namespace
