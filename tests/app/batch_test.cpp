// The batch commands as a sysop's script runs them: the real binary on a copy of the demo
// installation, its report, its exit code, and what it leaves on disk.
#include <gtest/gtest.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>

#include "app/startup.h"
#include "bbs/areas_data.h"
#include "bbs/records.h"
#include "bbs/state.h"
#include "dos/dos.h"
#include "fileops/data_screens.h"
#include "fileops/lost_files.h"
#include "fileops/screen_state.h"
#include "support/process.h"
#include "tools/archive_writers.h"
#include "tools/demo.h"
#include "tui/headless.h"
#include "tui/keys.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Process;
using testing_support::ProcessResult;
using testing_support::RunProcess;

// Every file under a folder with its bytes and modification time, and every folder.
struct Snapshot {
  // Each file maps its path relative to the root to its bytes and its modification time. A rewrite
  // with the same bytes still counts as a change.
  std::map<std::string, std::pair<std::string, fs::file_time_type>> files;
  // Folders are kept apart so that a dry run that only creates an empty folder still shows.
  std::vector<std::string> folders;
  // The defaulted comparison compares both members. The map is already ordered, and Take sorts the
  // folders, so iteration order does not matter.
  bool operator==(const Snapshot&) const = default;
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

Snapshot Take(const fs::path& root) {
  Snapshot s;
  // Everything under root_ is taken: the demo copy and any file a test writes there.
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string rel = fs::relative(e.path(), root).string();
    if (e.is_directory()) {
      s.folders.push_back(rel);
    } else {
      s.files[rel] = {ReadFile(e.path()), fs::last_write_time(e.path())};
    }
  }
  // recursive_directory_iterator gives no fixed order, so the folders are sorted before two
  // snapshots are compared.
  std::sort(s.folders.begin(), s.folders.end());
  return s;
}

// The numbers of the plain total line ("Total: 19 areas; 140 entries, 52 records moved").
std::map<std::string, long> PlainTotals(const std::string& out) {
  std::map<std::string, long> totals;
  // Only the first "Total: " line is read. Output without one gives an empty map, and callers that
  // use operator[] then read 0.
  const size_t at = out.find("Total: ");
  if (at == std::string::npos) return totals;
  // With no newline after the total, find returns npos and substr stops at the end of the text.
  const std::string line = out.substr(at, out.find('\n', at) - at);
  // Each match is a number, then a label of letters, dots and spaces taken as short as possible up
  // to a comma, semicolon, line end or " (". "Total: 20 areas (2 not done)" gives only areas→20,
  // because ")" closes no label.
  static const std::regex number(R"((\d+) ([a-zA-Z. ]+?)(,|;|$| \())");
  for (std::sregex_iterator it(line.begin(), line.end(), number), end; it != end; ++it) {
    // A label that appears twice keeps its last number.
    totals[(*it)[2]] = std::stol((*it)[1]);
  }
  return totals;
}

// Each test gets its own demo copy named by process id and test name, and runs the real binary
// with drive C mapped to it and C:\PLX as the BBS.
class Batch : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("morvel-batch-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    std::string error;
    ASSERT_TRUE(tools::CreateDemoInstallation(root_.string(), demo_, &error)) << error;
  }
  // Permissions are restored first, because a test makes a list read-only. Error codes keep a
  // failing removal from throwing out of TearDown.
  void TearDown() override {
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(root_, ec)) {
      ::chmod(e.path().c_str(), e.is_directory() ? 0755 : 0644);
    }
    fs::remove_all(root_, ec);
    // The jq input file sits beside root_, not inside it, so a Jq call between two snapshots of
    // root_ does not show as a change.
    fs::remove(root_.string() + "-report.json", ec);
  }
  fs::path Drive(const std::string& relative) const {
    return fs::path(demo_.drive_c_host) / relative;
  }
  ProcessResult Morvel(std::vector<std::string> args) const {
    Process p;
    // The drive mapping and BBS come first; each test passes only the command and its options.
    p.argv = {MORVEL_BINARY, "--drive", "C=" + demo_.drive_c_host, "--bbs", "C:\\PLX"};
    p.argv.insert(p.argv.end(), args.begin(), args.end());
    p.cwd = demo_.drive_c_host;
    p.capture_stderr = true;
    return RunProcess(p);
  }
  // One number of the JSON report, read with jq.
  std::string Jq(const std::string& json, const std::string& filter) const {
    const fs::path file = root_.string() + "-report.json";
    std::ofstream(file) << json;
    Process p;
    p.argv = {"jq", "-r", filter, file.string()};
    p.capture_stderr = true;
    const ProcessResult r = RunProcess(p);
    EXPECT_EQ(r.status, 0) << "jq: " << r.err << json;
    // Trailing newlines are cut so results compare as plain strings. If jq prints only newlines,
    // find_last_not_of gives npos and npos + 1 wraps to 0, giving an empty string.
    return r.out.substr(0, r.out.find_last_not_of('\n') + 1);
  }
  std::vector<fs::path> DirFiles() const {
    std::vector<fs::path> dirs;
    for (const auto& e : fs::recursive_directory_iterator(demo_.drive_c_host)) {
      // The extension is compared case-sensitively, so only upper-case .DIR names are found.
      if (e.path().extension() == ".DIR") dirs.push_back(e.path());
    }
    return dirs;
  }
  fs::path root_;
  tools::DemoInstallation demo_;
};

TEST_F(Batch, SortingTwiceMovesNothingTheSecondTime) {
  const ProcessResult first = Morvel({"sort", "--all", "--key", "size", "--descending"});
  ASSERT_EQ(first.status, 0) << first.err << first.out;
  // The first run must have had work to do, or the second run proves nothing.
  EXPECT_GT(PlainTotals(first.out)["records moved"], 0) << first.out;

  // Aged lists show any write in their modification time.
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  // The snapshot is taken after aging, so only the second sort is compared against it.
  for (const fs::path& dir : DirFiles()) fs::last_write_time(dir, old);
  const Snapshot before = Take(root_);
  const ProcessResult second = Morvel({"sort", "--all", "--key", "size", "--descending"});
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(PlainTotals(second.out)["records moved"], 0) << second.out;
  // The second run still sees every entry; it just moves none.
  EXPECT_EQ(PlainTotals(second.out)["entries"], PlainTotals(first.out)["entries"]);
  EXPECT_TRUE(Take(root_) == before);
}

// A sort of many areas is shared out among several processes: the report still names
// every area once, in order, with what a sort of that area alone reports.
TEST_F(Batch, ASortOfEveryAreaReportsWhatEachAreaAloneReports) {
  // A dry run reports every area without writing, so the per-area runs that follow see the same
  // lists.
  const ProcessResult all = Morvel({"sort", "--all", "--key", "name", "--dry-run", "--json"});
  ASSERT_EQ(all.status, 0) << all.err;
  const int areas = std::stoi(Jq(all.out, ".areas | length"));
  // With fewer areas the work might never be split, and the comparison would test nothing.
  ASSERT_GE(areas, 8) << "too few areas to share out";
  for (int n = 0; n < areas; ++n) {
    const ProcessResult one =
        Morvel({"sort", "--area", std::to_string(n), "--key", "name", "--dry-run", "--json"});
    ASSERT_EQ(one.status, 0) << one.err;
    // Both sides are jq's printed text of one area's object, so every field must match, not only
    // the counts.
    EXPECT_EQ(Jq(all.out, ".areas[" + std::to_string(n) + "]"), Jq(one.out, ".areas[0]"));
  }
}

TEST_F(Batch, DryRunChangesNothingAndCountsWhatTheRunThenDoes) {
  // The commands run in order on one copy, so each sees what the ones before it left. Each real
  // run must still find something to change.
  const std::vector<std::vector<std::string>> commands = {
      {"sort", "--all", "--key", "name"},
      {"sort", "--all", "--key", "date", "--descending"},
      {"check", "--create"},
      {"lost", "--all"},
      {"import", "--all"},
      {"export", "--all"},
  };
  for (const auto& command : commands) {
    SCOPED_TRACE(command.front() + " " + command.back());
    const Snapshot before = Take(root_);
    std::vector<std::string> dry = command;
    // Both flags go after the command's own options.
    dry.insert(dry.end(), {"--dry-run", "--json"});
    const ProcessResult would = Morvel(dry);
    ASSERT_EQ(would.status, 0) << would.err;
    // The snapshot holds modification times, so a dry run that rewrites a file with the same bytes
    // still fails here.
    EXPECT_TRUE(Take(root_) == before) << "the dry run changed a file or made a folder";

    std::vector<std::string> real = command;
    real.push_back("--json");
    const ProcessResult did = Morvel(real);
    ASSERT_EQ(did.status, 0) << did.err;
    // The whole total object, as jq prints it, must be the same for the dry and the real run.
    EXPECT_EQ(Jq(would.out, ".total"), Jq(did.out, ".total"));
    EXPECT_EQ(Jq(would.out, ".dry_run"), "true");
    EXPECT_FALSE(Take(root_) == before) << "the real run changed nothing";
  }
}

TEST_F(Batch, JsonHoldsTheNumbersOfThePlainReport) {
  // Each command is run twice, plain and with --json, and the two reports are compared.
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"areas"},
        std::vector<std::string>{"sort", "--all", "--key", "ext", "--dry-run"},
        std::vector<std::string>{"check", "--dry-run"},
        std::vector<std::string>{"import", "--all", "--dry-run"}}) {
    SCOPED_TRACE(command.front());
    const ProcessResult plain = Morvel(command);
    std::vector<std::string> with_json = command;
    with_json.push_back("--json");
    const ProcessResult json = Morvel(with_json);
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(json.status, 0) << json.err;
    const auto totals = PlainTotals(plain.out);
    // at() throws when the plain total has no such label, which fails the case instead of
    // comparing against a silent 0.
    EXPECT_EQ(Jq(json.out, ".total.areas"), std::to_string(totals.at("areas")));
    EXPECT_EQ(Jq(json.out, ".total.entries"), std::to_string(totals.at("entries")));
    // Area by area: the number and the entries of each plain line.
    std::string plain_rows;
    std::istringstream lines(plain.out);
    // A row is leading spaces, the area number, then the first "N entries" on the line. "   6
    // Games ... 12 entries" gives "6 12". The total line begins with "Total" and never matches.
    static const std::regex row(R"(^ *(\d+) .*?(\d+) entries)");
    for (std::string line; std::getline(lines, line);) {
      std::smatch m;
      if (std::regex_search(line, m, row)) plain_rows += m[1].str() + " " + m[2].str() + "\n";
    }
    // jq string interpolation gives one "area entries" line per area. Jq cut the last newline, so
    // it is added back.
    EXPECT_EQ(Jq(json.out, ".areas[] | \"\\(.area) \\(.entries)\"") + "\n", plain_rows);
  }
  // The listing names what is missing: the demo has an area without a list.
  const ProcessResult areas = Morvel({"areas", "--json"});
  // index() is non-null when the missing text contains ".DIR file", so at least one area must
  // report such a gap.
  EXPECT_NE(Jq(areas.out, "[.areas[] | select(.missing | index(\".DIR file\"))] | length"), "0");
}

TEST_F(Batch, LostAddsWhatTheScreenWouldAdd) {
  // A second copy of the demo, for the F9 screen.
  const fs::path screen_copy = root_.string() + "-screen";
  fs::remove_all(screen_copy);
  // The screen copy is made before any run, so both copies start from the same files.
  fs::copy(root_, screen_copy, fs::copy_options::recursive);
  const ProcessResult would = Morvel({"lost", "--all", "--dry-run", "--json"});
  // The first area where the dry run would add more than one file. jq prints null when there is
  // none.
  const std::string area = Jq(would.out, "[.areas[] | select(.added > 1) | .area][0]");
  ASSERT_NE(area, "null") << would.out;

  // Only that area is processed, because the screen below handles a single area.
  const ProcessResult run = Morvel({"lost", "--area", area});
  ASSERT_EQ(run.status, 0) << run.err;

  // The screen, in this process, on the other copy and with the same date.
  dos::ClearDrives();
  std::string error;
  ASSERT_TRUE(dos::MapDrive('C', (screen_copy / "C").string(), &error)) << error;
  ASSERT_EQ(dos::ChangeDirectory("C:\\"), 0);
  bbs::ResetRunState();
  // FboardsDirectory ends with a backslash.
  bbs::ChangeRunFacts([&](bbs::RunFacts& f) { f.FboardsDirectory = "C:\\PLX\\"; });
  ASSERT_EQ(app::ReadStatusFile(), 0);
  ASSERT_EQ(fileops::ReadAreaTable(), 0);
  ASSERT_TRUE(
      bbs::ReadAreaRecord(fileops::AreaTable[std::stoi(area)].record, fileops::CurrentArea));
  tui::UseHeadless();
  // The headless screen takes its keys from this script; one Enter is all it gets.
  tui::ScriptKeys({tui::key::Enter});
  fileops::AddLostFiles();

  int lists = 0;
  // Every list is compared, not only the chosen area's, so neither path may touch another list.
  for (const fs::path& dir : DirFiles()) {
    const fs::path twin = screen_copy / "C" / fs::relative(dir, demo_.drive_c_host);
    EXPECT_EQ(ReadFile(dir), ReadFile(twin)) << dir;
    ++lists;
  }
  // Guards against DirFiles finding nothing, which would make the loop pass without comparing.
  EXPECT_GT(lists, 10);
  // TearDown removes only root_ and the report file, so this copy beside root_ is removed here.
  fs::remove_all(screen_copy);
}

TEST_F(Batch, LostCountsDescriptionsFromArchivesAndWhatWasNotRead) {
  fs::path folder;
  for (const auto& e : fs::recursive_directory_iterator(demo_.drive_c_host)) {
    // If several folders hold NEWGAME.ZIP, the last one found is used.
    if (e.path().filename() == "NEWGAME.ZIP") folder = e.path().parent_path();
  }
  ASSERT_FALSE(folder.empty());
  std::ofstream(folder / "NEWDIZ.ZIP", std::ios::binary)
      << tools::WriteZip({{"FILE_ID.DIZ", "A new upload\r\nwith a FILE_ID.DIZ\r\n"}});
  std::string secret = tools::WriteZip({{"FILE_ID.DIZ", "Encrypted"}});
  secret[6] |= 1;  // the local header's flag: encrypted
  std::ofstream(folder / "SECRET.ZIP", std::ios::binary) << secret;

  // The dry run leaves the files as they are, so the JSON run after it sees the same state.
  const ProcessResult would = Morvel({"lost", "--all", "--dry-run"});
  const ProcessResult json = Morvel({"lost", "--all", "--json"});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_NE(would.out.find("entries would be added, 1 descriptions from FILES.BBS, 1 descriptions "
                           "from FILE_ID.DIZ"),
            std::string::npos)
      << would.out;
  EXPECT_NE(would.out.find("; 1 FILE_ID.DIZ not read (1 encrypted)"), std::string::npos)
      << would.out;
  // Only NEWDIZ.ZIP's description is read; SECRET.ZIP's counts as not read.
  EXPECT_EQ(Jq(json.out, ".total.diz"), "1");
  EXPECT_EQ(Jq(json.out, "[.areas[].notes[] | select(contains(\"FILE_ID.DIZ\"))] | length"), "1");
}

TEST_F(Batch, ExportThenImportGivesBackEveryDescription) {
  // An entry without a description that FILES.BBS describes keeps FILES.BBS's line in an
  // export and takes its words in an import: once through both, the round trip is exact.
  ASSERT_EQ(Morvel({"export", "--all"}).status, 0);
  ASSERT_EQ(Morvel({"import", "--all"}).status, 0);
  ASSERT_EQ(Morvel({"export", "--all"}).status, 0);
  // Every description of every list back to "none yet" (the CD-ROM area has no FILES.BBS of
  // its own to take them from, and is left as it is).
  std::map<fs::path, std::string> lists;
  for (const fs::path& dir : DirFiles()) {
    std::string bytes = ReadFile(dir);
    // CDROM.DIR is read but neither changed nor compared.
    if (dir.filename() == "CDROM.DIR") continue;
    lists[dir] = bytes;
    // Record 0 is the header, so entries start at one record in, and a trailing partial record is
    // not touched.
    for (size_t at = bbs::kFileEntrySize; at + bbs::kFileEntrySize <= bytes.size();
         at += bbs::kFileEntrySize) {
      bbs::FileEntry e = bbs::DecodeFileEntry(reinterpret_cast<const uint8_t*>(&bytes[at]));
      e.Description = ".";
      const auto raw = bbs::EncodeFileEntry(e);
      std::copy(raw.begin(), raw.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    }
    // The cleared list overwrites the original in place; lists keeps the bytes it must return to.
    std::ofstream(dir, std::ios::binary | std::ios::trunc) << bytes;
  }
  const ProcessResult import = Morvel({"import", "--all"});
  ASSERT_EQ(import.status, 0) << import.err;
  // More than twenty descriptions must be taken back from FILES.BBS.
  EXPECT_GT(PlainTotals(import.out)["descriptions filled"], 20) << import.out;
  for (const auto& [dir, bytes] : lists) EXPECT_EQ(ReadFile(dir), bytes) << dir;
  // And written out again, FILES.BBS is what it was.
  const fs::path files_bbs = Drive("PLX/FILES/UPLOADS/FILES.BBS");
  const std::string exported = ReadFile(files_bbs);
  ASSERT_EQ(Morvel({"export", "--all"}).status, 0);
  EXPECT_EQ(ReadFile(files_bbs), exported);
}

TEST_F(Batch, AReadOnlyListFailsItsAreaAndTheOthersAreDone) {
  // Area 0's list, as the listing names it.
  const ProcessResult areas = Morvel({"areas", "--json", "--area", "0"});
  // The JSON gives the DOS path, for example C:\PLX\...; the first three characters "C:\" are
  // dropped to leave a path relative to drive C's host folder.
  const std::string dos_path = Jq(areas.out, ".areas[0].dir");
  std::string host = dos_path.substr(3);
  std::replace(host.begin(), host.end(), '\\', '/');
  fs::path locked;
  for (const fs::path& dir : DirFiles()) {
    // Compared without case, because the DOS path and the host's file names may differ in case.
    if (strcasecmp(fs::relative(dir, demo_.drive_c_host).c_str(), host.c_str()) == 0) locked = dir;
  }
  ASSERT_FALSE(locked.empty()) << dos_path;
  ::chmod(locked.c_str(), 0444);
  const std::string locked_bytes = ReadFile(locked);

  const ProcessResult run = Morvel({"sort", "--all", "--key", "name", "--descending"});
  // One failed area turns the exit code to 1, while the other areas are still sorted.
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_NE(run.out.find("   0 "), std::string::npos);
  EXPECT_NE(run.out.find("error 5 (access denied) on " + dos_path), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("(1 not done)"), std::string::npos) << run.out;
  EXPECT_GT(PlainTotals(run.out)["records moved"], 0) << run.out;
  // The locked list keeps its bytes.
  EXPECT_EQ(ReadFile(locked), locked_bytes);

  // Ascending this time, so the other lists have records to move again; the locked area still
  // fails with DOS error 5.
  const ProcessResult json = Morvel({"sort", "--all", "--key", "name", "--json"});
  EXPECT_EQ(json.status, 1);
  EXPECT_EQ(Jq(json.out, ".total.failed"), "1");
  EXPECT_EQ(Jq(json.out, ".areas[0].error"), "5");
}

// Under a file size limit (ulimit -f) a write that passes it is a full disk: the area is
// reported, the old FILES.BBS kept, and the run ends with exit code 1, never by a signal.
TEST_F(Batch, AFileSizeLimitIsAFullDiskNotASilentEnd) {
  std::map<fs::path, std::string> before;
  for (const auto& e : fs::recursive_directory_iterator(demo_.drive_c_host)) {
    // FILES.BBS is found in any case of its name, and each copy's bytes are kept for comparison
    // afterwards.
    if (strcasecmp(e.path().filename().c_str(), "FILES.BBS") == 0)
      before[e.path()] = ReadFile(e.path());
  }
  ASSERT_FALSE(before.empty());
  Process p;
  // prlimit runs the binary with a file size limit of 64 bytes, smaller than the FILES.BBS files
  // it writes.
  p.argv = {"prlimit", "--fsize=64", MORVEL_BINARY, "--drive", "C=" + demo_.drive_c_host,
            "--bbs",   "C:\\PLX",    "export",      "--all"};
  p.cwd = demo_.drive_c_host;
  p.capture_stderr = true;
  // The report goes through a pipe, which the limit does not reach.
  p.stdout_pipe = true;
  const ProcessResult run = RunProcess(p);
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_NE(run.out.find("error 39 (disk full)"), std::string::npos) << run.out;
  // No FILES.BBS may be left cut short or replaced.
  for (const auto& [path, text] : before) EXPECT_EQ(ReadFile(path), text) << path;
}

TEST_F(Batch, MistakesAreOneLineAndExitCodeTwo) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // Each case is one bad command line and a piece of the one-line message it must give.
  const Case cases[] = {
      {{"sort", "--area", "999", "--key", "name"}, "there is no area 999"},
      {{"sort", "--all", "--key", "colour"}, "unknown sort key \"colour\""},
      {{"sort", "--all"}, "sort needs --key"},
      {{"sort", "--key", "name"}, "sort needs --area N or --all"},
      {{"check", "--key", "name"}, "--key does not go with check"},
      {{"areas", "--dry-run"}, "--dry-run does not go with areas"},
      {{"sort", "--area", "x1", "--key", "name"}, "--area needs an area number"},
      {{"--json"}, "--json goes with a command"},
      {{"check", "--bbs", "C:\\NOWHERE"}, "only one BBS directory"},
      {{"expotr", "--all"}, "unknown command expotr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const Snapshot before = Take(root_);
    const ProcessResult r = Morvel(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // Exactly one newline means the message is one line.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.out, "");
    // A mistake is caught before anything on disk is touched.
    EXPECT_TRUE(Take(root_) == before);
  }
  // No BBS where --bbs points: nothing is made there either.
  Process p;
  // No cwd is set, so the binary runs in the test's own working folder.
  p.argv = {MORVEL_BINARY, "--drive", "C=" + demo_.drive_c_host, "--bbs", "C:\\NOWHERE", "areas"};
  p.capture_stderr = true;
  const ProcessResult r = RunProcess(p);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("no P.L.X. BBS files found in C:\\NOWHERE"), std::string::npos) << r.err;
  // C:\NOWHERE would be the host's NOWHERE folder under drive C.
  EXPECT_FALSE(fs::exists(Drive("NOWHERE")));
}

TEST_F(Batch, AMissingDownloadOrListFolderFailsItsAreaAndIsNeverMade) {
  // Area 1 keeps its list in its download folder; area 8 in the data folder, its download
  // folder elsewhere. Both folders renamed away, as an unmounted disk leaves them.
  fs::rename(Drive("PLX/FILES/UTILS"), Drive("PLX/FILES/utils-away"));
  fs::rename(Drive("PLX/FILES/SYSOP"), Drive("PLX/FILES/sysop-away"));
  const std::vector<std::vector<std::string>> commands = {
      {"sort", "--all", "--key", "name"},
      {"sort", "--all", "--key", "size", "--dry-run"},
      {"lost", "--all"},
      {"import", "--all"},
      {"export", "--all"},
      {"check"},
  };
  // Each command, dry run or not, must name both areas, exit with 1, and create neither folder.
  for (const auto& command : commands) {
    SCOPED_TRACE(command.front() + " " + command.back());
    const ProcessResult run = Morvel(command);
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("   1 Utilities for DOS: error 3 (path not found) on "
                           "C:\\PLX\\FILES\\UTILS\\\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(
        run.out.find("   8 Sysop Only: error 3 (path not found) on C:\\PLX\\FILES\\SYSOP\\\n"),
        std::string::npos)
        << run.out;
    // The other 18 areas are still processed.
    EXPECT_NE(run.out.find("Total: 20 areas (2 not done)"), std::string::npos) << run.out;
    EXPECT_FALSE(fs::exists(Drive("PLX/FILES/UTILS")));
    EXPECT_FALSE(fs::exists(Drive("PLX/FILES/SYSOP")));
  }
  // The listing says what is missing and makes nothing either.
  const ProcessResult areas = Morvel({"areas"});
  EXPECT_EQ(areas.status, 0);
  // SYSOP.DIR lives in the data folder, so it can still be read and its entries counted.
  EXPECT_NE(areas.out.find("SYSOP.DIR: 2 entries; missing download folder"), std::string::npos)
      << areas.out;
  EXPECT_FALSE(fs::exists(Drive("PLX/FILES/SYSOP")));

  // check --create makes what it reports: both folders, and the list that went with one.
  const Snapshot before = Take(root_);
  // The dry run names the folders it would create and must leave the snapshot unchanged.
  const ProcessResult would = Morvel({"check", "--create", "--dry-run"});
  EXPECT_EQ(would.status, 0) << would.out;
  EXPECT_NE(would.out.find("C:\\PLX\\FILES\\SYSOP\\ would be created"), std::string::npos)
      << would.out;
  EXPECT_TRUE(Take(root_) == before);
  const ProcessResult made = Morvel({"check", "--create"});
  EXPECT_EQ(made.status, 0) << made.out;
  EXPECT_NE(made.out.find("C:\\PLX\\FILES\\UTILS\\ created"), std::string::npos) << made.out;
  EXPECT_TRUE(fs::is_directory(Drive("PLX/FILES/SYSOP")));
  // The list that was in UTILS is recreated along with its folder.
  EXPECT_TRUE(fs::exists(Drive("PLX/FILES/UTILS/UTILS.DIR")));
}

TEST_F(Batch, TheReportNamesTheBbsFirst) {
  const ProcessResult plain = Morvel({"areas", "--area", "0"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out.substr(0, plain.out.find('\n')),
            "BBS main directory C:\\PLX (" + Drive("PLX").string() + ")");
  const ProcessResult json = Morvel({"check", "--json", "--dry-run"});
  EXPECT_EQ(Jq(json.out, ".bbs"), "C:\\PLX");
  EXPECT_EQ(Jq(json.out, ".bbs_host"), Drive("PLX").string());

  // MORVEL_BBS names it when nothing on the command line does.
  Process p;
  // env sets MORVEL_BBS for the child; the command line has no --bbs.
  p.argv = {"env",
            "MORVEL_BBS=C:\\PLX",
            MORVEL_BINARY,
            "--drive",
            "C=" + demo_.drive_c_host,
            "areas",
            "--area",
            "0"};
  p.capture_stderr = true;
  const ProcessResult from_env = RunProcess(p);
  EXPECT_EQ(from_env.status, 0) << from_env.err;
  // The whole report must match the --bbs run.
  EXPECT_EQ(from_env.out, plain.out);

  // Named nowhere, and no drive mapped: no search of the whole host from "/".
  p.argv = {"env", "-u", "MORVEL_BBS", "-u", "MORVEL_DRIVES", MORVEL_BINARY, "areas"};
  const ProcessResult unnamed = RunProcess(p);
  EXPECT_EQ(unnamed.status, 2);
  EXPECT_EQ(unnamed.out, "");
  EXPECT_NE(unnamed.err.find("no BBS named: give its main directory with --bbs DIR or "
                             "MORVEL_BBS=DIR"),
            std::string::npos)
      << unnamed.err;
}

TEST_F(Batch, OwnerIsTheUploaderSortKey) {
  const ProcessResult owner = Morvel({"sort", "--all", "--key", "owner", "--dry-run", "--json"});
  const ProcessResult uploader =
      Morvel({"sort", "--all", "--key", "uploader", "--dry-run", "--json"});
  ASSERT_EQ(owner.status, 0) << owner.err;
  // The two keys must give byte-identical reports.
  EXPECT_EQ(owner.out, uploader.out);
  // A nonzero count shows the key actually orders something.
  EXPECT_NE(Jq(owner.out, ".total.moved"), "0");
}

}  // namespace

namespace {

// The entries of a host .DIR file: stored name without padding, and Blocks.
std::vector<std::pair<std::string, int>> Entries(const fs::path& dir_file) {
  const std::string bytes = ReadFile(dir_file);
  std::vector<std::pair<std::string, int>> entries;
  // Record 0 is the list header, so entries are read from record 1. A trailing partial record is
  // ignored.
  for (size_t at = bbs::kFileEntrySize; at + bbs::kFileEntrySize <= bytes.size();
       at += bbs::kFileEntrySize) {
    const auto e = bbs::DecodeFileEntry(reinterpret_cast<const uint8_t*>(&bytes[at]));
    std::string name;
    // Every space is dropped from the stored name.
    for (char c : e.FileName) {
      if (c != ' ') name += c;
    }
    entries.emplace_back(name, e.Blocks);
  }
  return entries;
}

// Names are compared exactly, in the upper case the lists store.
bool Lists(const fs::path& dir_file, const std::string& name) {
  for (const auto& [n, blocks] : Entries(dir_file)) {
    if (n == name) return true;
  }
  return false;
}

int HeaderCount(const fs::path& dir_file) {
  const std::string bytes = ReadFile(dir_file);
  // The header's Blocks field; the checks below expect it to equal the number of entries.
  return bbs::DecodeFileEntry(reinterpret_cast<const uint8_t*>(bytes.data())).Blocks;
}

}  // namespace

// Each entry command twice: a dry run that leaves every byte as it was, then the real run,
// with the lists, the header counts and the files as a sysop would check them.
TEST_F(Batch, EntryCommandsDryThenForReal) {
  const fs::path utils = Drive("PLX/FILES/UTILS/UTILS.DIR");
  const fs::path archive = Drive("PLX/FILES/ARCHIVE/ARCHIVE.DIR");
  // Target folder for --move-file, seen as C:\ATTIC.
  fs::create_directories(Drive("ATTIC"));
  // The cases run in order on one copy, and each check sees what earlier cases did. For example,
  // LIST90H.ZIP is the second entry only after the removals before it.
  const struct {
    std::vector<std::string> args;
    std::function<void()> check;
  } cases[] = {
      // Several names, a wildcard and either case, one list change.
      {{"remove", "--area", "1", "y2k*.zip", "SHEZ.ZIP", "--delete-file"},
       [&] {
         EXPECT_FALSE(Lists(utils, "Y2KFIX.ZIP"));
         EXPECT_FALSE(Lists(utils, "SHEZ.ZIP"));
         // Two entries removed leave five, so UTILS.DIR started with seven.
         EXPECT_EQ(Entries(utils).size(), 5u);
         EXPECT_EQ(HeaderCount(utils), 5);
         EXPECT_FALSE(fs::exists(Drive("PLX/FILES/UTILS/Y2KFIX.ZIP")));
         EXPECT_FALSE(fs::exists(Drive("PLX/FILES/UTILS/SHEZ.ZIP")));
       }},
      // Without a file choice the file stays.
      {{"remove", "--area", "1", "4DOS50.ZIP"},
       [&] {
         EXPECT_FALSE(Lists(utils, "4DOS50.ZIP"));
         EXPECT_TRUE(fs::exists(Drive("PLX/FILES/UTILS/4DOS50.ZIP")));
       }},
      {{"offline", "--area", "1", "LIST90H.ZIP", "--move-file", "C:\\ATTIC"},
       [&] {
         // An offline entry stays in the list with Blocks 0, while its file moves to the target
         // folder.
         EXPECT_EQ(Entries(utils)[1], std::make_pair(std::string("LIST90H.ZIP"), 0)) << "kept";
         EXPECT_FALSE(fs::exists(Drive("PLX/FILES/UTILS/LIST90H.ZIP")));
         EXPECT_TRUE(fs::exists(Drive("ATTIC/LIST90H.ZIP")));
       }},
      {{"online", "--area", "1", "PKZ204G.EXE"},
       [&] {
         const auto size = fs::file_size(Drive("PLX/FILES/UTILS/PKZ204G.EXE"));
         EXPECT_EQ(Entries(utils).front().first, "PKZ204G.EXE");
         // The online entry goes first, with Blocks equal to the file size in 128-byte units, at
         // least 1. A 300-byte file gives 2; a 100-byte file gives 1.
         EXPECT_EQ(Entries(utils).front().second, std::max<int>(size / 128, 1));
       }},
      {{"move", "--area", "2", "--to", "1", "TOOLKIT.ZIP"},
       [&] {
         EXPECT_FALSE(Lists(archive, "TOOLKIT.ZIP"));
         // A moved entry is appended at the end of the target list.
         EXPECT_EQ(Entries(utils).back().first, "TOOLKIT.ZIP");
         // Both headers must follow the changed entry counts.
         EXPECT_EQ(HeaderCount(archive), static_cast<int>(Entries(archive).size()));
         EXPECT_EQ(HeaderCount(utils), static_cast<int>(Entries(utils).size()));
         EXPECT_FALSE(fs::exists(Drive("PLX/FILES/ARCHIVE/TOOLKIT.ZIP")));
         EXPECT_TRUE(fs::exists(Drive("PLX/FILES/UTILS/TOOLKIT.ZIP")));
       }},
      {{"copy", "--area", "2", "--to", "1", "ARJDOCS.ARJ"},
       [&] {
         // A copy keeps the source entry and file, and the two files match.
         EXPECT_TRUE(Lists(archive, "ARJDOCS.ARJ"));
         EXPECT_EQ(Entries(utils).back().first, "ARJDOCS.ARJ");
         EXPECT_EQ(ReadFile(Drive("PLX/FILES/ARCHIVE/ARJDOCS.ARJ")),
                   ReadFile(Drive("PLX/FILES/UTILS/ARJDOCS.ARJ")));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.args.back());
    const Snapshot before = Take(root_);
    std::vector<std::string> dry = c.args;
    dry.push_back("--dry-run");
    const ProcessResult dry_run = Morvel(dry);
    EXPECT_EQ(dry_run.status, 0) << dry_run.err << dry_run.out;
    EXPECT_TRUE(Take(root_) == before) << "the dry run changed something";
    const ProcessResult real = Morvel(c.args);
    ASSERT_EQ(real.status, 0) << real.err << real.out;
    // The dry run's counts are the real run's.
    EXPECT_EQ(dry_run.out.substr(0, dry_run.out.find(':')), real.out.substr(0, real.out.find(':')));
    // The check runs after the real run, against what it left on disk.
    c.check();
  }
}

// A name that matches nothing is named and gives exit code 1; the other names are done.
// Another file under the target name is never replaced: that entry stays where it was.
TEST_F(Batch, UnmatchedNamesAndTakenTargetNamesAreReported) {
  const fs::path utils = Drive("PLX/FILES/UTILS/UTILS.DIR");
  const fs::path archive = Drive("PLX/FILES/ARCHIVE/ARCHIVE.DIR");
  // NOSUCH.ZIP matches nothing, so the exit code is 1, yet SHEZ.ZIP is still removed.
  const ProcessResult r = Morvel({"remove", "--area", "1", "NOSUCH.ZIP", "SHEZ.ZIP", "--json"});
  EXPECT_EQ(r.status, 1) << r.err << r.out;
  EXPECT_EQ(Jq(r.out, ".areas[0].removed"), "1");
  EXPECT_EQ(Jq(r.out, ".total.unmatched"), "1");
  EXPECT_EQ(Jq(r.out, ".areas[0].notes[0]"), "no entry matches NOSUCH.ZIP");
  EXPECT_FALSE(Lists(utils, "SHEZ.ZIP"));

  // Puts a different file under the target name before the move.
  std::ofstream(Drive("PLX/FILES/UTILS/TOOLKIT.ZIP")) << "a different file";
  const ProcessResult moved = Morvel({"move", "--area", "2", "--to", "1", "TOOLKIT.ZIP", "--json"});
  // A skipped entry, unlike an unmatched name, leaves the exit code at 0.
  EXPECT_EQ(moved.status, 0) << moved.err << moved.out;
  EXPECT_EQ(Jq(moved.out, ".total.skipped"), "1");
  EXPECT_TRUE(Lists(archive, "TOOLKIT.ZIP"));
  EXPECT_FALSE(Lists(utils, "TOOLKIT.ZIP"));
  EXPECT_EQ(ReadFile(Drive("PLX/FILES/UTILS/TOOLKIT.ZIP")), "a different file");
  // The source entry and file stay in area 2, and the other file in UTILS keeps its content.
  EXPECT_TRUE(fs::exists(Drive("PLX/FILES/ARCHIVE/TOOLKIT.ZIP")));
}
