// Changing many records of a .DIR file safely: the compaction, the batched append, the
// header refresh and the journaled in-place write cut off at every point a disk change
// passes, then the next open; appends the BBS makes meanwhile; a backup a crash left; the
// file's identity.
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "bbs/areas_data.h"
#include "bbs/dirfile.h"
#include "dos/bytes.h"
#include "filelist/sort_dir_files.h"
#include "support/bbs_fixture.h"
#include "support/faults.h"

namespace bbs {
namespace {

namespace fs = std::filesystem;
using dir_files::Bytes;
using dir_files::DirBytes;
using dir_files::Entry;
using dos::FaultAction;
using dos::FaultOp;
using dos::FaultPlan;
using testing_support::CountFaultPoints;
using testing_support::Ending;
using testing_support::RunInChild;

constexpr char kList[] = "C:\\PLX\\AREA.DIR";
constexpr FaultAction kActions[] = {FaultAction::kFail, FaultAction::kStop, FaultAction::kTear};

const char* Name(FaultAction action) {
  return action == FaultAction::kFail ? "fail" : action == FaultAction::kStop ? "stop" : "tear";
}

std::vector<FileEntry> SixEntries() {
  return {Entry("A.ZIP", 1), Entry("B.ZIP", 2), Entry("C.ZIP", 3),
          Entry("D.ZIP", 4), Entry("E.ZIP", 5), Entry("F.ZIP", 6)};
}

// A header with bytes of its own besides the count, as lists refreshed from the working
// record have.
std::string ListBytes(const std::vector<FileEntry>& entries) {
  FileEntry header = Entry("HEADER.TXT");
  header.Blocks = static_cast<uint16_t>(entries.size());
  std::string out = Bytes(header);
  for (const auto& e : entries) out += Bytes(e);
  return out;
}

class DirFileSafeTest : public BbsTest {
 protected:
  void SetUp() override {
    BbsTest::SetUp();
    Fresh();
  }
  void Fresh() {
    fs::remove_all(Host("PLX"));
    WriteHostFile("PLX/AREA.DIR", ListBytes(SixEntries()));
  }
  std::string List() const { return ReadHostFile("PLX/AREA.DIR"); }
  bool Beside(const char* ext) const {
    dos::WaitForBackgroundDeletes();
    return fs::exists(Host(std::string("PLX/AREA.") + ext));
  }
  // The next open, which puts back whatever a crash left half done.
  void OpenNext() {
    DirFile dir;
    ASSERT_EQ(OpenDirFile(kList, dir), 0);
    CloseDirFile(dir);
    EXPECT_FALSE(Beside("DJ$"));
    EXPECT_FALSE(Beside("DT$"));
  }
  // Runs op cut off at every point of every kind, then the next open; the list must be
  // exactly `before` or exactly `after`. `check` looks at what a failed point left, before
  // the next open.
  void EveryPoint(const std::function<int()>& op, const std::string& before,
                  const std::string& after,
                  const std::function<void(const testing_support::ChildEnd&)>& check = {}) {
    const int points = CountFaultPoints([&] { op(); });
    Fresh();
    ASSERT_GT(points, 0);
    int old_seen = 0, new_seen = 0;
    for (FaultAction action : kActions) {
      for (int n = 1; n <= points; ++n) {
        SCOPED_TRACE(std::string(Name(action)) + " at point " + std::to_string(n));
        Fresh();
        const auto end = RunInChild(op, FaultPlan{FaultOp::kAny, n, action, dos::kDiskFull});
        if (action == FaultAction::kFail) {
          EXPECT_TRUE(end.ending == Ending::kFinished || end.ending == Ending::kFatal);
          if (check) check(end);
        } else {
          EXPECT_EQ(end.ending, Ending::kStopped);
        }
        OpenNext();
        const std::string now = List();
        EXPECT_TRUE(now == before || now == after);
        if (now == before) ++old_seen;
        if (now == after) ++new_seen;
      }
    }
    // Both endings are met: the table reaches past the point the new list takes over.
    EXPECT_GT(old_seen, 0);
    EXPECT_GT(new_seen, 0);
    Fresh();
    EXPECT_EQ(RunInChild(op), (testing_support::ChildEnd{Ending::kFinished, 0}));
    EXPECT_EQ(List(), after);
  }
};

int DropSecondAndFifth() {
  return CompactDirFile(kList, [](int32_t r, const FileEntryView&) { return r != 2 && r != 5; })
      .error;
}

std::vector<FileEntry> SecondAndFifthDropped() {
  auto kept = SixEntries();
  kept.erase(kept.begin() + 4);
  kept.erase(kept.begin() + 1);
  return kept;
}

ino_t Inode(const fs::path& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// What a BBS that takes no lock does on an upload: one record written at the end.
void BbsAppends(const fs::path& list, const FileEntry& entry) {
  std::FILE* f = std::fopen(list.c_str(), "ab");
  ASSERT_NE(f, nullptr);
  const std::string bytes = Bytes(entry);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

TEST_F(DirFileSafeTest, ACompactionCutOffAnywhereLeavesTheOldListOrTheNew) {
  EveryPoint(DropSecondAndFifth, ListBytes(SixEntries()), ListBytes(SecondAndFifthDropped()));
}

TEST_F(DirFileSafeTest, ACompactionCutOffAfterItsMovesFinishesWithTheBbsAppendsKept) {
  // Stopped at the cut, with the moved records on the disk and the journal marked for the
  // cut; the BBS appends an upload before anyone opens the list again.
  const ino_t inode = Inode(Host("PLX/AREA.DIR"));
  EXPECT_EQ(RunInChild(DropSecondAndFifth, FaultPlan{FaultOp::kTruncate, 1, FaultAction::kStop}),
            (testing_support::ChildEnd{Ending::kStopped, 0}));
  ASSERT_TRUE(Beside("DJ$"));
  BbsAppends(Host("PLX/AREA.DIR"), Entry("LATE.ZIP", 9));
  OpenNext();
  auto expected = SecondAndFifthDropped();
  expected.push_back(Entry("LATE.ZIP", 9));
  EXPECT_EQ(List(), ListBytes(expected));
  EXPECT_EQ(Inode(Host("PLX/AREA.DIR")), inode);
}

TEST_F(DirFileSafeTest, ACompactionKeepsTheHeaderBytesPermissionsFileAndCounts) {
  fs::permissions(Host("PLX/AREA.DIR"), fs::perms(0640));
  const ino_t inode = Inode(Host("PLX/AREA.DIR"));
  std::vector<int32_t> seen;
  const RebuildResult result = CompactDirFile(
      kList, [](int32_t r, const FileEntryView& e) { return r != 3 && e.FileName != "E.ZIP"; },
      [&](int32_t r) { seen.push_back(r); });
  EXPECT_EQ(result.error, 0);
  EXPECT_EQ(result.kept, 4);
  EXPECT_EQ(result.dropped, 2);
  EXPECT_EQ(result.carried, 0);
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(List(), ListBytes({Entry("A.ZIP", 1), Entry("B.ZIP", 2), Entry("D.ZIP", 4),
                               Entry("F.ZIP", 6)}));
  EXPECT_EQ(fs::status(Host("PLX/AREA.DIR")).permissions(), fs::perms(0640));
  EXPECT_EQ(Inode(Host("PLX/AREA.DIR")), inode);
  EXPECT_FALSE(Beside("DJ$"));
}

TEST_F(DirFileSafeTest, RecordsTheBbsAppendsDuringACompactionAreCarriedOver) {
  // A BBS that takes no lock adds an upload while the list is being read, and another as
  // the last record is read.
  const RebuildResult result = CompactDirFile(
      kList, [](int32_t r, const FileEntryView&) { return r != 1; },
      [&](int32_t r) {
        if (r == 2) BbsAppends(Host("PLX/AREA.DIR"), Entry("NEW1.ZIP", 7));
        if (r == 6) BbsAppends(Host("PLX/AREA.DIR"), Entry("NEW2.ZIP", 8));
      });
  EXPECT_EQ(result.error, 0);
  EXPECT_EQ(result.kept, 5);
  EXPECT_EQ(result.dropped, 1);
  EXPECT_EQ(result.carried, 2);
  auto expected = SixEntries();
  expected.erase(expected.begin());
  expected.push_back(Entry("NEW1.ZIP", 7));
  expected.push_back(Entry("NEW2.ZIP", 8));
  EXPECT_EQ(List(), ListBytes(expected));
}

TEST_F(DirFileSafeTest, ACompactionOfAReadOnlyListChangesNothing) {
  const std::string before = List();
  fs::permissions(Host("PLX/AREA.DIR"), fs::perms(0444));
  EXPECT_EQ(DropSecondAndFifth(), dos::kAccessDenied);
  EXPECT_EQ(List(), before);
  EXPECT_FALSE(Beside("DJ$"));
  EXPECT_EQ(
      CompactDirFile("C:\\PLX\\NONE.DIR", [](int32_t, const FileEntryView&) { return true; }).error,
      dos::kFileNotFound);
}

TEST_F(DirFileSafeTest, AHeaderRefreshCutOffAnywhereKeepsEveryEntry) {
  // A list whose header counts too few; the refresh writes the working record with the
  // right count.
  const std::string entries = ListBytes(SixEntries()).substr(kFileEntrySize);
  const std::string before = DirBytes({}, 2) + entries;
  FileEntry working = Entry("WORK.ZIP");
  working.Blocks = 6;
  const std::string after = Bytes(working) + entries;
  const auto refresh = [] {
    DirFile dir;
    if (int e = OpenDirFile(kList, dir)) return e;
    if (int e = WriteHeader(dir, Entry("WORK.ZIP"))) return e;
    CloseDirFile(dir);
    return 0;
  };
  const int points = CountFaultPoints([&] { refresh(); });
  for (FaultAction action : kActions) {
    for (int n = 1; n <= points; ++n) {
      SCOPED_TRACE(std::string(Name(action)) + " at point " + std::to_string(n));
      WriteHostFile("PLX/AREA.DIR", before);
      RunInChild(refresh, FaultPlan{FaultOp::kAny, n, action, dos::kDiskFull});
      OpenNext();
      const std::string now = List();
      // The entries are never touched; the header is the old one or the new one, save
      // that a torn write may leave the bytes before the count (which no reader
      // interprets) half new.
      EXPECT_EQ(now.substr(kFileEntrySize), entries);
      const uint16_t count = DecodeFileEntry(reinterpret_cast<const uint8_t*>(now.data())).Blocks;
      EXPECT_TRUE(count == 2 || count == 6) << count;
      if (action != FaultAction::kTear) {
        EXPECT_TRUE(now == before || now == after);
      }
    }
  }
  WriteHostFile("PLX/AREA.DIR", before);
  EXPECT_EQ(refresh(), 0);
  EXPECT_EQ(List(), after);
}

// The sort's write: entries reversed, the header count corrected.
int WriteReversed() {
  DirFile dir;
  if (int e = OpenDirFile(kList, dir)) return e;
  std::vector<uint8_t> old_bytes;
  ReadRecordBytes(dir, 0, RecordCount(dir), old_bytes, nullptr);
  std::vector<uint8_t> new_bytes = old_bytes;
  for (size_t k = 1, n = old_bytes.size() / kFileEntrySize - 1; k <= n; ++k) {
    std::copy_n(&old_bytes[(n + 1 - k) * kFileEntrySize], kFileEntrySize,
                &new_bytes[k * kFileEntrySize]);
  }
  StoreEntryCount(new_bytes.data(), 6);
  const int error = WriteRecordsJournaled(dir, old_bytes, new_bytes);
  CloseDirFile(dir);
  return error;
}

TEST_F(DirFileSafeTest, AJournaledWriteCutOffAnywhereLeavesTheOldListOrTheNew) {
  auto entries = SixEntries();
  const std::string before = DirBytes(entries, 0);
  std::reverse(entries.begin(), entries.end());
  const std::string after = DirBytes(entries);
  // A failure reports its error with the list as it was, even before the next open; one
  // met after the new records are on the disk (ending the journal) is got round and
  // reports success.
  EveryPoint(
      [&] {
        WriteHostFile("PLX/AREA.DIR", before);
        return WriteReversed();
      },
      before, after,
      [&](const testing_support::ChildEnd& end) {
        EXPECT_EQ(List(), end.code == 0 ? after : before) << "returned " << end.code;
      });
}

// One entry changed in place (a detail save, taking a file offline or back online): a cut
// anywhere leaves the entry as it was or as it is meant to be, never a part of each.
TEST_F(DirFileSafeTest, AnEntryChangedInPlaceCutOffAnywhereIsOldOrNew) {
  const auto entries = SixEntries();
  const std::string before = DirBytes(entries);
  auto changed = entries;
  changed[2].Description = "Words typed in the detail editor";
  changed[2].Downloads = 7;
  const std::string after = DirBytes(changed);
  EveryPoint(
      [&] {
        WriteHostFile("PLX/AREA.DIR", before);
        DirFile dir;
        if (int e = OpenDirFile(kList, dir)) return e;
        const int error = UpdateRecord(dir, 3, [](FileEntry& e) {
          e.Description = "Words typed in the detail editor";
          e.Downloads = 7;
        });
        CloseDirFile(dir);
        return error;
      },
      before, after,
      [&](const testing_support::ChildEnd& end) {
        EXPECT_EQ(List(), end.code == 0 ? after : before) << "returned " << end.code;
      });
}

// A list long enough that UpdateRecords goes through it in several windows, and the
// records an update changes: runs in the first window, across the border of the first
// and second, and in the last.
struct LongList {
  std::vector<FileEntry> entries;
  std::vector<int32_t> changed;
  LongList() {
    for (int n = 1; n <= 9000; ++n) {
      char name[13];
      std::snprintf(name, sizeof name, "N%07d.ZIP", n);
      entries.push_back(Entry(name, static_cast<uint16_t>(n)));
    }
    for (auto [first, end] : {std::pair{100, 200}, {4000, 4200}, {8900, 8990}}) {
      for (int32_t r = first; r < end; ++r) changed.push_back(r);
    }
  }
  std::string Before() const { return DirBytes(entries); }
  // The new words written over each record's bytes (what the old text had past their
  // length stays, as the BBS's own bytes do).
  std::string After() const {
    auto records = dir_files::Records(Before());
    for (int32_t r : changed) records[static_cast<size_t>(r)].Description = "New words";
    std::string out;
    for (const FileEntry& record : records) out += Bytes(record);
    return out;
  }
};

int UpdateDescriptions(const LongList& list, const std::function<void(int32_t)>& meanwhile = {}) {
  DirFile dir;
  if (int e = OpenDirFile(kList, dir)) return e;
  int32_t written = 0;
  const int error = UpdateRecords(
      dir, list.changed,
      [&](int32_t record, FileEntry& entry) {
        if (meanwhile) meanwhile(record);
        entry.Description = "New words";
        return true;
      },
      &written);
  CloseDirFile(dir);
  return error == 0 && written != static_cast<int32_t>(list.changed.size()) ? 99 : error;
}

TEST_F(DirFileSafeTest, AnUpdateInManyWindowsCutOffAnywhereLeavesTheOldListOrTheNew) {
  const LongList list;
  const std::string before = list.Before(), after = list.After();
  EveryPoint(
      [&] {
        WriteHostFile("PLX/AREA.DIR", before);
        return UpdateDescriptions(list);
      },
      before, after,
      [&](const testing_support::ChildEnd& end) {
        EXPECT_TRUE(List() == (end.code == 0 ? after : before)) << "returned " << end.code;
      });
}

// A program that takes no lock changes a record the update has decided on, in a later
// window than one already written: nothing of the update stays, the other program's
// change does, and no journal is left.
TEST_F(DirFileSafeTest, AnUpdateWhoseRecordChangedMeanwhileIsPutBack) {
  const LongList list;
  WriteHostFile("PLX/AREA.DIR", list.Before());
  FileEntry counted = list.entries[4099];  // record 4100, in the second window
  counted.Downloads = 7;
  const int error = UpdateDescriptions(list, [&](int32_t record) {
    if (record != 4101) return;
    std::FILE* f = std::fopen(Host("PLX/AREA.DIR").c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    std::fseek(f, 4100 * static_cast<long>(kFileEntrySize), SEEK_SET);
    std::fwrite(Bytes(counted).data(), 1, kFileEntrySize, f);
    std::fclose(f);
  });
  EXPECT_EQ(error, kListChanged);
  auto expected = list.entries;
  expected[4099] = counted;
  EXPECT_TRUE(List() == DirBytes(expected));
  EXPECT_FALSE(Beside("DJ$"));
}

TEST_F(DirFileSafeTest, ARollBackKeepsTheFileAndWhatTheBbsAppendedSince) {
  const std::string before = List();
  struct stat st_before;
  ASSERT_EQ(::stat(Host("PLX/AREA.DIR").c_str(), &st_before), 0);
  // Cut off after the journal is on the disk and the first records are written.
  const int journal_points = 4;  // create, write, flush, folder flush
  EXPECT_EQ(
      RunInChild(WriteReversed, FaultPlan{FaultOp::kAny, journal_points + 1, FaultAction::kTear}),
      (testing_support::ChildEnd{Ending::kStopped, 0}));
  ASSERT_TRUE(Beside("DJ$"));
  EXPECT_NE(List(), before);
  // The BBS appends an upload to the half-written list before anyone opens it.
  WriteHostFile("PLX/AREA.DIR", List() + Bytes(Entry("LATE.ZIP", 9)));
  OpenNext();
  EXPECT_EQ(List(), before + Bytes(Entry("LATE.ZIP", 9)));
  struct stat st_after;
  ASSERT_EQ(::stat(Host("PLX/AREA.DIR").c_str(), &st_after), 0);
  EXPECT_EQ(st_after.st_ino, st_before.st_ino);
}

// A journal of the first form, as an earlier MORVEL wrote it: single records, FNV-1a.
std::string FirstFormJournal(const std::string& list, const std::vector<uint32_t>& records) {
  std::string out("MVJRNL1\x1A", 8);
  dos::AppendLe32(out, static_cast<uint32_t>(list.size()));
  dos::AppendLe32(out, 0);  // the high half of the list's length
  dos::AppendLe32(out, static_cast<uint32_t>(records.size()));
  for (uint32_t r : records) {
    dos::AppendLe32(out, r);
    out += list.substr(r * kFileEntrySize, kFileEntrySize);
  }
  uint32_t h = 2166136261u;
  for (unsigned char c : out) h = (h ^ c) * 16777619u;
  dos::AppendLe32(out, h);
  return out;
}

TEST_F(DirFileSafeTest, AJournalAnEarlierVersionLeftIsRolledBackAndAnEndedOneIsNot) {
  const std::string before = List();
  auto reversed = SixEntries();
  std::reverse(reversed.begin(), reversed.end());
  const std::string after = ListBytes(reversed);
  // Cut off with records 1 to 3 written: the first form puts them back.
  WriteHostFile("PLX/AREA.DIR",
                after.substr(0, 4 * kFileEntrySize) + before.substr(4 * kFileEntrySize));
  WriteHostFile("PLX/AREA.DJ$", FirstFormJournal(before, {1, 2, 3, 4, 5, 6}));
  OpenNext();
  EXPECT_EQ(List(), before);

  // Ended: the list holds its new records, and the journal goes unread.
  ASSERT_EQ(WriteReversed(), 0);
  ASSERT_EQ(List(), after);
  std::string ended = FirstFormJournal(before, {1, 2, 3, 4, 5, 6});
  ended.replace(0, 8, std::string("MVJRNL-\x1A", 8));
  WriteHostFile("PLX/AREA.DJ$", ended);
  OpenNext();
  EXPECT_EQ(List(), after);
}

TEST_F(DirFileSafeTest, ABackupACrashLeftIsRestoredNeverDeleted) {
  const std::string list = List();
  fs::rename(Host("PLX/AREA.DIR"), Host("PLX/AREA.BAK"));
  OpenNext();
  EXPECT_EQ(List(), list);
  EXPECT_FALSE(Beside("BAK"));
  // Beside a list that is there, a backup is nobody's to delete.
  WriteHostFile("PLX/AREA.BAK", "older");
  OpenNext();
  EXPECT_EQ(ReadHostFile("PLX/AREA.BAK"), "older");
  EXPECT_EQ(List(), list);
}

// The sort's write stopped after the journal and the first new records are on the disk.
bool StopMidWrite() {
  return RunInChild(WriteReversed, FaultPlan{FaultOp::kAny, 6, FaultAction::kStop}).ending ==
         Ending::kStopped;
}

TEST_F(DirFileSafeTest, OpeningToReadRecoversAndAListThatCannotBeIsMarked) {
  const std::string before = List();
  const auto cut_off_sort = [&] {
    WriteHostFile("PLX/AREA.DIR", before);
    ASSERT_TRUE(StopMidWrite());
    ASSERT_TRUE(Beside("DJ$"));
    ASSERT_NE(List(), before);
  };
  const auto opened_unrecovered = [] {
    DirFile dir;
    EXPECT_EQ(OpenDirFileForReading(kList, dir), 0);
    CloseDirFile(dir);
    return dir.unrecovered;
  };
  cut_off_sort();
  EXPECT_FALSE(opened_unrecovered());
  EXPECT_EQ(List(), before);
  EXPECT_FALSE(Beside("DJ$"));

  // On a medium that cannot be written the list is shown as it is, marked, and nothing
  // is touched.
  cut_off_sort();
  const std::string mixed = List();
  fs::permissions(Host("PLX/AREA.DIR"), fs::perms(0444));
  EXPECT_TRUE(opened_unrecovered());
  EXPECT_EQ(List(), mixed);
  EXPECT_TRUE(Beside("DJ$"));
  fs::permissions(Host("PLX/AREA.DIR"), fs::perms(0644));
}

// A journal rolled back that cannot then be deleted is marked ended: a later change to the
// list is never undone by rolling it back again.
TEST_F(DirFileSafeTest, ARolledBackJournalThatStaysIsNeverAppliedAgain) {
  const std::string before = List();
  ASSERT_TRUE(StopMidWrite());
  dos::SetFaultPlan(FaultPlan{FaultOp::kDelete, 1, FaultAction::kFail, dos::kAccessDenied});
  DirFile dir;
  EXPECT_EQ(OpenDirFile(kList, dir), 0);
  dos::SetFaultPlan(std::nullopt);
  EXPECT_EQ(List(), before);
  ASSERT_TRUE(Beside("DJ$"));
  // The BBS counts a download of the first entry.
  EXPECT_EQ(UpdateRecord(dir, 1, [](FileEntry& e) { e.Downloads = 5; }), 0);
  CloseDirFile(dir);
  const std::string counted = List();
  OpenNext();
  EXPECT_EQ(List(), counted);
}

TEST_F(DirFileSafeTest, TheStartUpSweepPutsEveryAreaRight) {
  ChangeRunFacts([](RunFacts& f) { f.FboardsDirectory = "C:\\PLX\\"; });
  AreaRecord area = BlankArea();
  area.AreaName = "Area";
  area.DirFileName = "AREA";
  area.DownloadPath = "C:\\PLX\\";
  std::string fboards;
  for (const AreaRecord& one : {area, [&] {
         // An area on a disk not mounted: the sweep makes no folder for it.
         AreaRecord away = area;
         away.DirFileName = "AWAY";
         away.DownloadPath = "C:\\NOTHERE\\";
         return away;
       }()}) {
    const auto encoded = EncodeAreaRecord(one);
    fboards.append(encoded.begin(), encoded.end());
  }
  WriteHostFile("PLX/FBOARDS.DAT", fboards);
  const std::string before = List();
  ASSERT_TRUE(StopMidWrite());
  WriteHostFile("PLX/FILESBBS.$$$", "half a new FILES.BBS");
  WriteHostFile("PLX/MORVEL.CP$", "half a copy");
  WriteHostFile("PLX/KEEP.CP", "somebody's file");
  {
    // While another MORVEL holds its copy, the sweep leaves it.
    testing_support::HeldFile copying(Host("PLX/MORVEL.CP$"));
    EXPECT_TRUE(SweepAreaFolders().empty());
    EXPECT_TRUE(fs::exists(Host("PLX/MORVEL.CP$")));
    EXPECT_FALSE(fs::exists(Host("PLX/FILESBBS.$$$")));
    WriteHostFile("PLX/FILESBBS.$$$", "half a new FILES.BBS");
  }
  EXPECT_TRUE(SweepAreaFolders().empty());
  EXPECT_EQ(List(), before);
  EXPECT_FALSE(Beside("DJ$"));
  EXPECT_FALSE(fs::exists(Host("PLX/FILESBBS.$$$")));
  EXPECT_FALSE(fs::exists(Host("PLX/MORVEL.CP$")));
  EXPECT_TRUE(fs::exists(Host("PLX/KEEP.CP")));
  EXPECT_FALSE(fs::exists(Host("NOTHERE")));
}

TEST_F(DirFileSafeTest, BatchedAppendsCutOffAnywhereLeaveTheOldRecordsAndAWholePrefix) {
  const std::vector<FileEntry> added = {Entry("G.ZIP", 7), Entry("H.ZIP", 8), Entry("I.ZIP", 9)};
  const auto append = [&] {
    Fresh();
    DirFile dir;
    if (int e = OpenDirFile(kList, dir)) return e;
    const AppendResult result = AppendRecords(dir, added, Entry("WORK.ZIP"));
    CloseDirFile(dir);
    return result.error != 0 ? result.error : 100 + result.appended;
  };
  const std::string old_entries = ListBytes(SixEntries()).substr(kFileEntrySize);
  const int points = CountFaultPoints([&] { append(); });
  std::set<size_t> prefixes;
  for (FaultAction action : kActions) {
    for (int n = 1; n <= points; ++n) {
      SCOPED_TRACE(std::string(Name(action)) + " at point " + std::to_string(n));
      const auto end = RunInChild(append, FaultPlan{FaultOp::kAny, n, action, dos::kDiskFull});
      OpenNext();
      const std::string now = List();
      ASSERT_EQ(now.size() % kFileEntrySize, 0u);
      ASSERT_GE(now.size(), kFileEntrySize + old_entries.size());
      EXPECT_EQ(now.substr(kFileEntrySize, old_entries.size()), old_entries);
      const size_t landed = now.size() / kFileEntrySize - 7;
      ASSERT_LE(landed, added.size());
      std::string prefix;
      for (size_t k = 0; k < landed; ++k) prefix += Bytes(added[k]);
      EXPECT_EQ(now.substr(kFileEntrySize + old_entries.size()), prefix);
      // A failure reports what landed.
      if (end.ending == Ending::kFinished && end.code >= 100) {
        EXPECT_EQ(static_cast<size_t>(end.code - 100), landed);
      }
      prefixes.insert(landed);
    }
  }
  EXPECT_TRUE(prefixes.count(0) && prefixes.count(3));
  EXPECT_EQ(append(), 103);
  FileEntry header = Entry("WORK.ZIP");
  header.Blocks = 9;
  EXPECT_EQ(List(),
            Bytes(header) + old_entries + Bytes(added[0]) + Bytes(added[1]) + Bytes(added[2]));
}

// A list another program holds locked past the wait is "in use": nothing is written.
TEST_F(DirFileSafeTest, AListLockedByAnotherProgramIsLeftAsItIs) {
  const std::string before = List();
  dos::File other;
  ASSERT_EQ(dos::Open(kList, other), 0);
  ASSERT_EQ(dos::LockFile(other), 0);
  dos::SetLockWait(30);
  DirFile dir;
  ASSERT_EQ(OpenDirFile(kList, dir), 0);
  EXPECT_EQ(AppendRecords(dir, {Entry("G.ZIP", 7)}, Entry("WORK.ZIP")).error, dos::kLockViolation);
  EXPECT_EQ(WriteRecord(dir, 1, Entry("X.ZIP")), dos::kLockViolation);
  EXPECT_EQ(UpdateRecord(dir, 1, [](FileEntry& e) { e.Downloads = 9; }), dos::kLockViolation);
  CloseDirFile(dir);
  EXPECT_EQ(DropSecondAndFifth(), dos::kLockViolation);
  dos::SetLockWait(5000);
  dos::Close(other);
  EXPECT_EQ(List(), before);
  EXPECT_FALSE(Beside("DJ$"));
}

TEST_F(DirFileSafeTest, AppendingPutsTheRecordAfterTheLastWholeOne) {
  WriteHostFile("PLX/AREA.DIR", List() + "partial");
  DirFile dir;
  ASSERT_EQ(OpenDirFile(kList, dir), 0);
  const AppendResult appended = AppendRecords(dir, {Entry("G.ZIP", 7)}, Entry("WORK.ZIP"));
  EXPECT_EQ(appended.first, 7);
  EXPECT_EQ(appended.error, 0);
  CloseDirFile(dir);
  auto entries = SixEntries();
  entries.push_back(Entry("G.ZIP", 7));
  EXPECT_EQ(List().substr(kFileEntrySize), ListBytes(entries).substr(kFileEntrySize));
}

}  // namespace
}  // namespace bbs
