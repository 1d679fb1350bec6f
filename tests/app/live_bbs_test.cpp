// MORVEL's writes beside a running BBS: a second writer (a thread with its own open of the
// list, taking the same lock a BBS under a DOS emulator takes) appends uploads or counts
// downloads while a compaction, a lost-file scan, an import, a sort or a header check
// works on the list. Every append must be there once, every MORVEL entry once, and no
// counted download lost.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <thread>

#include "areas/missing_dir.h"
#include "bbs/areas_data.h"
#include "bbs/dirfile.h"
#include "bbs/helpers.h"
#include "filelist/sort.h"
#include "filelist/sort_dir_files.h"
#include "fileops/files_bbs.h"
#include "fileops/lost_files.h"
#include "support/bbs_fixture.h"

namespace {

namespace fs = std::filesystem;
using dir_files::Bytes;
using dir_files::Entry;
using dir_files::Records;
constexpr size_t kRecord = bbs::kFileEntrySize;

// A BBS node: every write under an open file description lock on the whole list, waited
// for as long as it takes, the list either opened for each write or held open throughout.
class BbsNode {
 public:
  BbsNode(fs::path list, bool hold_open) : list_(std::move(list)), hold_open_(hold_open) {}
  ~BbsNode() { Stop(); }

  // Appends "BBSnnnnn.ZIP" uploads until stopped.
  void StartAppending() {
    thread_ = std::thread([this] {
      for (int n = 0; !stop_; ++n) {
        WithLockedList([&](int fd) {
          const off_t at = ::lseek(fd, 0, SEEK_END) / kRecord * kRecord;
          const std::string bytes = Bytes(Entry(Name(n), 1));
          ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), at), static_cast<ssize_t>(kRecord));
        });
        ++appended_;
        Pause();
      }
    });
  }

  // Counts a download of the named entries in turn (found by name, as they move) until
  // stopped.
  void StartCounting(std::vector<std::string> names) {
    thread_ = std::thread([this, names = std::move(names)] {
      for (size_t n = 0; !stop_; ++n) {
        const std::string& name = names[n % names.size()];
        bool counted = false;
        WithLockedList([&](int fd) {
          std::vector<uint8_t> record(kRecord);
          for (off_t at = kRecord; ::pread(fd, record.data(), kRecord, at) == kRecord;
               at += kRecord) {
            bbs::FileEntry entry = bbs::DecodeFileEntry(record.data());
            if (entry.FileName != name) continue;
            ++entry.Downloads;
            const auto out = bbs::EncodeFileEntry(entry);
            ASSERT_EQ(::pwrite(fd, out.data(), kRecord, at), static_cast<ssize_t>(kRecord));
            counted = true;
            break;
          }
        });
        if (counted) ++counts_[name];
        ++rounds_;
        Pause();
      }
    });
  }

  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (held_ >= 0) ::close(held_);
    held_ = -1;
  }
  int appended() const { return appended_; }
  int rounds() const { return rounds_; }
  const std::map<std::string, int>& counts() const { return counts_; }
  static std::string Name(int n) {
    char name[13];
    std::snprintf(name, sizeof name, "BBS%05d.ZIP", n % 100000);
    return name;
  }

 private:
  template <typename Work>
  void WithLockedList(Work work) {
    int fd = held_ >= 0 ? held_ : ::open(list_.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLKW, &lock), 0);
    work(fd);
    lock.l_type = F_UNLCK;
    ::fcntl(fd, F_OFD_SETLK, &lock);
    if (hold_open_) {
      held_ = fd;
    } else {
      ::close(fd);
    }
  }
  void Pause() { std::this_thread::sleep_for(std::chrono::microseconds(300)); }

  fs::path list_;
  bool hold_open_;
  int held_ = -1;
  std::atomic<bool> stop_{false};
  std::atomic<int> appended_{0};
  std::atomic<int> rounds_{0};
  std::map<std::string, int> counts_;
  std::thread thread_;
};

class LiveBbsTest : public bbs::BbsTest {
 protected:
  void SetUp() override {
    BbsTest::SetUp();
    area_ = BlankArea();
    area_.AreaName = "Uploads";
    area_.DirFileName = "UPLOADS";
    area_.DownloadPath = "C:\\FILES\\";
    fs::create_directories(Host("FILES"));
  }
  void WriteList(const std::vector<bbs::FileEntry>& entries) {
    std::string bytes = dir_files::DirBytes(entries);
    WriteHostFile("FILES/UPLOADS.DIR", bytes);
  }
  std::vector<bbs::FileEntry> ListEntries() {
    auto records = Records(ReadHostFile("FILES/UPLOADS.DIR"));
    records.erase(records.begin());
    return records;
  }
  std::map<std::string, int> NameCounts() {
    std::map<std::string, int> counts;
    for (const auto& entry : ListEntries()) ++counts[bbs::RemoveSpaces(entry.FileName)];
    return counts;
  }
  fs::path ListPath() const { return Host("FILES/UPLOADS.DIR"); }
  // Runs `op` while a node appends, and checks that every upload it made is there once.
  void WhileAppending(bool hold_open, const std::function<void()>& op,
                      std::map<std::string, int>* counts = nullptr) {
    BbsNode node(ListPath(), hold_open);
    node.StartAppending();
    // The node is at work before MORVEL starts and goes on until it ends.
    while (node.appended() < 3) std::this_thread::yield();
    op();
    const int before_stop = node.appended();
    node.Stop();
    const auto names = NameCounts();
    for (int n = 0; n < node.appended(); ++n) {
      const auto found = names.find(BbsNode::Name(n));
      EXPECT_TRUE(found != names.end() && found->second == 1)
          << BbsNode::Name(n) << " of " << node.appended() << " (" << before_stop << ")";
    }
    if (counts) *counts = names;
  }
  bbs::AreaRecord area_;
};

std::vector<bbs::FileEntry> Numbered(int count, const char* prefix = "F") {
  std::vector<bbs::FileEntry> entries;
  for (int n = 0; n < count; ++n) {
    char name[13];
    std::snprintf(name, sizeof name, "%s%07d.ZIP", prefix, n);
    entries.push_back(Entry(name, 2));
  }
  return entries;
}

TEST_F(LiveBbsTest, ACompactionOf60000EntriesKeepsEveryAppend) {
  for (bool hold_open : {false, true}) {
    SCOPED_TRACE(hold_open ? "list held open" : "opened per append");
    WriteList(Numbered(60000));
    std::map<std::string, int> names;
    bbs::RebuildResult result;
    WhileAppending(
        hold_open,
        [&] {
          result = bbs::CompactDirFile(
              "C:\\FILES\\UPLOADS.DIR",
              [](int32_t record, const bbs::FileEntryView&) { return record != 7; });
        },
        &names);
    EXPECT_EQ(result.error, 0);
    EXPECT_EQ(result.dropped, 1);
    EXPECT_EQ(names.count("F0000006.ZIP"), 0u);
    int kept = 0;
    for (const auto& [name, count] : names) {
      if (name[0] == 'F') {
        EXPECT_EQ(count, 1) << name;
        ++kept;
      }
    }
    EXPECT_EQ(kept, 59999);
  }
}

TEST_F(LiveBbsTest, LostImportSortAndCheckKeepEveryAppend) {
  // 1,500 files on disk without entries, FILES.BBS describing the first ones; the list
  // holds entries without descriptions for the import.
  std::string files_bbs;
  for (int n = 0; n < 1500; ++n) {
    char name[13];
    std::snprintf(name, sizeof name, "L%07d.ZIP", n);
    WriteHostFile(std::string("FILES/") + name, "x");
    if (n < 100) files_bbs += std::string(name) + "  Lost file " + std::to_string(n) + "\r\n";
  }
  auto listed = Numbered(300);
  for (int n = 0; n < 300; n += 2) {
    listed[n].Description = ".";
    files_bbs += bbs::RemoveSpaces(listed[n].FileName) + "  Filled " + std::to_string(n) + "\r\n";
  }
  WriteHostFile("FILES/FILES.BBS", files_bbs);
  const struct {
    const char* name;
    std::function<void()> op;
  } operations[] = {
      {"lost",
       [&] {
         const fileops::LostFilesResult result = fileops::AddLostFilesCore(area_, false);
         EXPECT_EQ(result.error, 0);
         EXPECT_EQ(result.added, 1501);  // FILES.BBS has no entry either
       }},
      {"import",
       [&] {
         const fileops::ImportResult result = fileops::ImportFilesBbsCore(area_, false);
         EXPECT_EQ(result.write_error, 0);
         EXPECT_EQ(result.added, 150);
       }},
      {"sort",
       [&] {
         filelist::SortRequest request;
         request.key = filelist::SortKey::kName;
         request.descending = true;
         EXPECT_EQ(filelist::SortAreaList(area_, request).error, 0);
       }},
      {"check", [&] { EXPECT_EQ(areas::CheckDirList(area_, false).write_error, 0); }},
  };
  for (const auto& operation : operations) {
    for (bool hold_open : {false, true}) {
      SCOPED_TRACE(std::string(operation.name) + (hold_open ? ", list held open" : ""));
      for (const auto& entry : fs::directory_iterator(Host("FILES"))) {
        if (entry.path().extension() == ".DJ$") fs::remove(entry.path());
      }
      WriteList(listed);
      std::map<std::string, int> names;
      WhileAppending(hold_open, operation.op, &names);
      for (const auto& entry : listed) {
        EXPECT_EQ(names[bbs::RemoveSpaces(entry.FileName)], 1) << entry.FileName;
      }
      if (std::string(operation.name) == "lost") {
        for (int n = 0; n < 1500; n += 149) {
          char name[13];
          std::snprintf(name, sizeof name, "L%07d.ZIP", n);
          EXPECT_EQ(names[name], 1) << name;
        }
      }
    }
  }
}

// A file the BBS lists while the scan runs (an upload finished meanwhile) is not listed a
// second time.
TEST_F(LiveBbsTest, LostDoesNotListAFileTheBbsListedMeanwhile) {
  for (const char* name : {"A.ZIP", "B.ZIP", "C.ZIP"})
    WriteHostFile(std::string("FILES/") + name, "x");
  WriteList(Numbered(2));
  bool listed = false;
  const fileops::LostFilesResult result =
      fileops::AddLostFilesCore(area_, false, [&](const fileops::LostFilesResult&) {
        if (listed) return;
        listed = true;
        std::ofstream(ListPath(), std::ios::binary | std::ios::app) << Bytes(Entry("B.ZIP", 1));
      });
  EXPECT_EQ(result.added, 2);
  const auto names = NameCounts();
  for (const char* name : {"A.ZIP", "B.ZIP", "C.ZIP"}) EXPECT_EQ(names.at(name), 1) << name;
}

TEST_F(LiveBbsTest, NoDownloadCountedDuringASortOrAnImportIsLost) {
  auto entries = Numbered(400);
  std::string files_bbs;
  for (int n = 0; n < 400; n += 2) {
    entries[n].Description = ".";
    files_bbs += bbs::RemoveSpaces(entries[n].FileName) + "  Filled\r\n";
  }
  WriteHostFile("FILES/FILES.BBS", files_bbs);
  std::vector<std::string> counted;
  for (int n = 0; n < 400; n += 7) counted.push_back(entries[n].FileName);
  const struct {
    const char* name;
    std::function<void()> op;
  } operations[] = {
      {"sort",
       [&] {
         for (auto key : {filelist::SortKey::kDescription, filelist::SortKey::kName}) {
           filelist::SortRequest request;
           request.key = key;
           request.descending = true;
           EXPECT_EQ(filelist::SortAreaList(area_, request).error, 0);
         }
       }},
      {"import", [&] { EXPECT_EQ(fileops::ImportFilesBbsCore(area_, false).write_error, 0); }},
      {"entries changed one at a time (a detail save, offline, online)",
       [&] {
         bbs::DirFile dir;
         ASSERT_EQ(bbs::OpenDirFile(bbs::DirFilePath(area_), dir), 0);
         for (int32_t record = 1; record <= 400; record += 3) {
           EXPECT_EQ(bbs::UpdateRecord(dir, record,
                                       [](bbs::FileEntry& e) { e.Description = "Saved"; }),
                     0);
         }
         bbs::CloseDirFile(dir);
       }},
  };
  for (const auto& operation : operations) {
    SCOPED_TRACE(operation.name);
    WriteList(entries);
    BbsNode node(ListPath(), true);
    node.StartCounting(counted);
    while (node.rounds() < static_cast<int>(counted.size())) std::this_thread::yield();
    for (int round = 0; round < 5; ++round) operation.op();
    node.Stop();
    for (const auto& entry : ListEntries()) {
      const auto found = node.counts().find(entry.FileName);
      EXPECT_EQ(entry.Downloads, found == node.counts().end() ? 0 : found->second)
          << entry.FileName;
    }
  }
}

// Another MORVEL opening the list (which puts right what a crash left) while a sort writes
// it: the sort's journal is never taken for a crash's, so the sorted list is never rolled
// back to its old order behind the sort, nor its journal deleted under it.
TEST_F(LiveBbsTest, AnotherMorvelOpeningTheListNeverUndoesASort) {
  auto entries = Numbered(30000);
  std::mt19937 rng(7041994);
  const pid_t other = ::fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    for (;;) {
      bbs::DirFile dir;
      if (bbs::OpenDirFileForReading(bbs::DirFilePath(area_), dir) == dos::kOk) {
        bbs::CloseDirFile(dir);
      }
    }
  }
  for (int round = 0; round < 6; ++round) {
    std::shuffle(entries.begin(), entries.end(), rng);
    WriteList(entries);
    filelist::SortRequest request;
    request.key = filelist::SortKey::kName;
    EXPECT_EQ(filelist::SortAreaList(area_, request).error, 0);
    // Time for the other to act on what it saw during the sort.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::vector<std::string> listed, wanted;
    for (const auto& entry : ListEntries()) listed.push_back(entry.FileName);
    for (const auto& entry : entries) wanted.push_back(entry.FileName);
    std::sort(wanted.begin(), wanted.end());
    EXPECT_TRUE(listed == wanted) << "round " << round;
  }
  ::kill(other, SIGKILL);
  ::waitpid(other, nullptr, 0);
}

}  // namespace
