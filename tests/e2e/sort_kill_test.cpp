// The real binary killed with SIGKILL while it sorts a 250,000-entry list, at several
// moments: after recovery the list holds every entry exactly once, in its old order or
// sorted.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bbs/dirfile.h"
#include "bbs/helpers.h"
#include "bbs/records.h"
#include "dos/dos.h"
#include "tmux_session.h"
#include "tools/demo.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
// More entries than a header counts, so that the sort lasts long enough for the kills to
// land in each of its steps.
constexpr int kEntries = 250000;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string Encoded(const bbs::FileEntry& e) {
  const auto raw = bbs::EncodeFileEntry(e);
  return std::string(raw.begin(), raw.end());
}

// The header and the entries with distinct names in shuffled order.
std::string BigList(int count = kEntries) {
  std::vector<int> numbers(count);
  for (int i = 0; i < count; ++i) numbers[i] = i;
  std::shuffle(numbers.begin(), numbers.end(), std::mt19937(7041994));
  bbs::FileEntry header = bbs::BlankFileEntry();
  header.Blocks = 65535;
  std::string out = Encoded(header);
  for (int n : numbers) {
    bbs::FileEntry e = bbs::BlankFileEntry();
    e.FileName = bbs::PadFileName("F" + std::to_string(10000 + n) + ".ZIP");
    e.Description = "Entry " + std::to_string(n);
    e.Blocks = static_cast<uint16_t>(n % 5000);
    e.UploadedBy = "Sysop";
    e.UploadDate = "07/04/94";
    out += Encoded(e);
  }
  return out;
}

// The entry records (all but the header) of a list, sorted: equal for two lists that
// hold the same entries, each as often, in any order.
std::vector<std::string> Multiset(const std::string& list) {
  std::vector<std::string> records;
  for (size_t at = bbs::kFileEntrySize; at + bbs::kFileEntrySize <= list.size();
       at += bbs::kFileEntrySize) {
    records.push_back(list.substr(at, bbs::kFileEntrySize));
  }
  std::sort(records.begin(), records.end());
  return records;
}

// Polls a condition every 100 microseconds for up to five seconds.
template <typename Condition>
bool WaitUntil(Condition condition) {
  const auto give_up = Clock::now() + std::chrono::seconds(5);
  while (!condition()) {
    if (Clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return true;
}

// The first entry record of a list, as it is on the disk now.
std::string FirstEntry(const fs::path& list) {
  std::string record(bbs::kFileEntrySize, '\0');
  std::ifstream in(list, std::ios::binary);
  in.seekg(bbs::kFileEntrySize);
  in.read(record.data(), static_cast<std::streamsize>(record.size()));
  return record;
}

// The process the pane's shell started: the program itself.
pid_t ProgramPid(e2e::TmuxSession& s) {
  const std::string shell = s.Query("#{pane_pid}");
  const pid_t sh = std::stoi(shell);
  std::istringstream children(
      ReadFile("/proc/" + std::to_string(sh) + "/task/" + std::to_string(sh) + "/children"));
  pid_t pid = 0;
  children >> pid;
  return pid;
}

class SortKill : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!e2e::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    dir_ = fs::temp_directory_path() / ("morvel-e2e-kill-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    tools::DemoInstallation demo;
    std::string error;
    ASSERT_TRUE(tools::CreateDemoInstallation((dir_ / "demo").string(), demo, &error)) << error;
    drive_c_ = demo.drive_c_host;
    // One area, whose list is the big one.
    bbs::AreaRecord area;
    area.AreaName = "Big area";
    area.DirFileName = "BIG";
    area.DownloadPath = "C:\\BIG\\";
    area.UploadPath = "C:\\PLX\\UPLOAD\\";
    const auto raw = bbs::EncodeAreaRecord(area);
    WriteFile(fs::path(drive_c_) / "PLX" / "DATA" / "FBOARDS.DAT", std::string(raw.begin(), raw.end()));
    fs::create_directories(fs::path(drive_c_) / "BIG");
  }
  void TearDown() override {
    dos::ClearDrives();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path List() const { return fs::path(drive_c_) / "BIG" / "BIG.DIR"; }
  // Starts the program on the drive with the given command (its report thrown away).
  pid_t StartMorvel(const std::vector<std::string>& command) const {
    std::vector<std::string> words = {MORVEL_BINARY, "--drive", "C=" + drive_c_, "--bbs",
                                      "C:\\PLX"};
    words.insert(words.end(), command.begin(), command.end());
    const pid_t pid = ::fork();
    if (pid == 0) {
      std::vector<char*> argv;
      for (std::string& w : words) argv.push_back(w.data());
      argv.push_back(nullptr);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    return pid;
  }
  fs::path Journal() const { return fs::path(drive_c_) / "BIG" / "BIG.DJ$"; }

  fs::path dir_;
  std::string drive_c_;
};

TEST_F(SortKill, AKilledSortLosesNothing) {
  const std::string original = BigList();
  const std::vector<std::string> entries = Multiset(original);
  // The moments of the kills: a fixed time after the sort is chosen (reading, sorting or
  // writing the journal), as the journal appears, and as the first entry record of the
  // list changes (the write-back in place has begun) and a little after.
  struct Moment {
    const char* name;
    bool after_journal;
    bool after_first_change;
    int delay_ms;
  };
  const Moment moments[] = {
      {"30 ms after the sort is chosen", false, false, 30},
      {"as the journal appears", true, false, 0},
      {"as the first record changes", true, true, 0},
      {"1 ms after the first record changes", true, true, 1},
      {"3 ms after the first record changes", true, true, 3},
      {"10 ms after the first record changes", true, true, 10},
      {"200 ms after the first record changes", true, true, 200},
  };
  int in_place = 0, found_old = 0, found_sorted = 0;
  std::string sorted_list;
  for (const Moment& moment : moments) {
    SCOPED_TRACE(moment.name);
    WriteFile(List(), original);
    fs::remove(Journal());
    {
      e2e::TmuxSession s({MORVEL_BINARY, "--demo", (dir_ / "demo").string()}, dir_.string());
      ASSERT_TRUE(s.WaitFor("Press any key")) << s.Capture();
      s.SendKeys({"Enter"});
      ASSERT_TRUE(s.WaitFor("Want to create new .DIR files")) << s.Capture();
      s.SendKeys({"Right", "Enter"});
      ASSERT_TRUE(s.WaitFor("Area Name")) << s.Capture();
      const pid_t pid = ProgramPid(s);
      ASSERT_GT(pid, 0);
      s.SendKeys({"F1"});
      ASSERT_TRUE(s.WaitFor(" Sort Field ")) << s.Capture();
      s.SendKeys({"Enter"});
      ASSERT_TRUE(s.WaitFor(" Sort Order ")) << s.Capture();
      s.SendKeys({"Enter"});
      // The journal lives for milliseconds: a poll may miss the moment, and the kill then
      // lands a little later. Whatever moment it hits, nothing may be lost.
      if (moment.after_journal) WaitUntil([&] { return fs::exists(Journal()); });
      if (moment.after_first_change) {
        const std::string first = original.substr(bbs::kFileEntrySize, bbs::kFileEntrySize);
        WaitUntil([&] { return FirstEntry(List()) != first; });
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(moment.delay_ms));
      ASSERT_EQ(::kill(pid, SIGKILL), 0);
      s.WaitFor("[morvel exit");
      // A journal marked ended (its list was whole and new) does not count.
      in_place += fs::exists(Journal()) && ReadFile(Journal()).substr(0, 7) != "MVJRNL-" &&
                  ReadFile(List()) != original;
    }
    // The next open puts the list back.
    dos::ClearDrives();
    std::string error;
    ASSERT_TRUE(dos::MapDrive('C', drive_c_, &error)) << error;
    ASSERT_EQ(bbs::RecoverDirFile("C:\\BIG\\BIG.DIR"), 0);
    EXPECT_FALSE(fs::exists(Journal()));
    const std::string now = ReadFile(List());
    ASSERT_EQ(now.size(), original.size());
    EXPECT_EQ(Multiset(now), entries) << "entries lost or doubled";
    if (now == original) {
      ++found_old;
    } else {
      ++found_sorted;
      // Sorted by name, every time the same bytes.
      if (sorted_list.empty()) sorted_list = now;
      EXPECT_EQ(now, sorted_list);
      std::vector<std::string> names;
      for (size_t at = bbs::kFileEntrySize; at < now.size(); at += bbs::kFileEntrySize) {
        names.push_back(bbs::DecodeFileEntry(reinterpret_cast<const uint8_t*>(&now[at])).FileName);
      }
      EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    }
  }
  std::printf("killed %d times, %d with the list partly rewritten in place; after recovery "
              "%d lists as they were, %d sorted\n",
              static_cast<int>(std::size(moments)), in_place, found_old, found_sorted);
  EXPECT_GT(in_place, 0) << "no kill landed inside the write-back in place";
}

}  // namespace

namespace {

// The batch sort killed while it writes the list in place, then the read-only `areas`
// command, as a sysop's script or a boot-time check would run them next: the listing
// puts the list back (old or sorted, every entry once) and leaves no journal.
TEST_F(SortKill, AKilledBatchSortIsPutRightByTheReadOnlyListing) {
  const std::string original = BigList();
  const std::vector<std::string> entries = Multiset(original);
  const std::string first = original.substr(bbs::kFileEntrySize, bbs::kFileEntrySize);
  int in_place = 0;
  for (int delay_ms : {0, 1, 3}) {
    SCOPED_TRACE(std::to_string(delay_ms) + " ms after the first record changes");
    WriteFile(List(), original);
    fs::remove(Journal());
    const pid_t pid = StartMorvel({"sort", "--area", "0", "--key", "name"});
    ASSERT_GT(pid, 0);
    WaitUntil([&] { return FirstEntry(List()) != first; });
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    in_place += fs::exists(Journal()) && ReadFile(Journal()).substr(0, 7) != "MVJRNL-" &&
                ReadFile(List()) != original;

    const pid_t listing = StartMorvel({"areas"});
    ASSERT_EQ(::waitpid(listing, &status, 0), listing);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_FALSE(fs::exists(Journal()) && ReadFile(Journal()).substr(0, 7) != "MVJRNL-");
    const std::string now = ReadFile(List());
    ASSERT_EQ(now.size(), original.size());
    EXPECT_EQ(Multiset(now), entries) << "entries lost or doubled";
  }
  std::printf("batch sort killed 3 times, %d with the list partly rewritten in place\n", in_place);
  EXPECT_GT(in_place, 0) << "no kill landed inside the write-back in place";
}

// The batch sort of many areas, done by worker processes, killed while they write: the
// workers die with it, and every list is whole (old or sorted) once `areas` has run.
TEST_F(SortKill, AKilledSortOfManyAreasTakesItsWorkersWithIt) {
  constexpr int kAreas = 8;
  const std::string original = BigList(40000);
  const std::vector<std::string> entries = Multiset(original);
  const std::string first = original.substr(bbs::kFileEntrySize, bbs::kFileEntrySize);
  std::string fboards;
  std::vector<fs::path> lists;
  for (int a = 0; a < kAreas; ++a) {
    const std::string folder = "MANY" + std::to_string(a);
    bbs::AreaRecord area;
    area.AreaName = "Area " + folder;
    area.DirFileName = folder;
    area.DownloadPath = "C:\\" + folder + "\\";
    area.UploadPath = "C:\\PLX\\UPLOAD\\";
    const auto raw = bbs::EncodeAreaRecord(area);
    fboards.append(raw.begin(), raw.end());
    fs::create_directories(fs::path(drive_c_) / folder);
    lists.push_back(fs::path(drive_c_) / folder / (folder + ".DIR"));
  }
  WriteFile(fs::path(drive_c_) / "PLX" / "DATA" / "FBOARDS.DAT", fboards);
  for (int delay_ms : {0, 2}) {
    SCOPED_TRACE(std::to_string(delay_ms) + " ms after the first record changes");
    for (const fs::path& list : lists) WriteFile(list, original);
    const pid_t pid = StartMorvel({"sort", "--all", "--key", "name"});
    ASSERT_GT(pid, 0);
    WaitUntil([&] {
      return std::any_of(lists.begin(), lists.end(),
                         [&](const fs::path& list) { return FirstEntry(list) != first; });
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    std::vector<pid_t> workers;
    {
      std::istringstream children(ReadFile("/proc/" + std::to_string(pid) + "/task/" +
                                           std::to_string(pid) + "/children"));
      for (pid_t w; children >> w;) workers.push_back(w);
    }
    // The workers are held where they are, so that one left alive would stay so.
    for (pid_t w : workers) ::kill(w, SIGSTOP);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_FALSE(workers.empty()) << "the sort ended before it was killed";
    for (pid_t w : workers) {
      // Gone, or a zombie waiting for whoever adopted it: in neither case still writing.
      EXPECT_TRUE(WaitUntil([&] {
        const std::string stat = ReadFile("/proc/" + std::to_string(w) + "/stat");
        return stat.empty() || stat.find(") Z ") != std::string::npos;
      })) << "worker " << w << " outlived the command";
      ::kill(w, SIGKILL);
    }
    const pid_t listing = StartMorvel({"areas"});
    ASSERT_EQ(::waitpid(listing, &status, 0), listing);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    for (const fs::path& list : lists) {
      SCOPED_TRACE(list.string());
      const std::string now = ReadFile(list);
      ASSERT_EQ(now.size(), original.size());
      EXPECT_EQ(Multiset(now), entries) << "entries lost or doubled";
      EXPECT_FALSE(fs::exists(fs::path(list).replace_extension(".DJ$")));
    }
  }
}

}  // namespace
