// The entry operations as data: entries in, list bytes, files on disk and the typed result
// out, no screen.
#include "fileops/entry_ops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "dos/dos.h"
#include "fileops/ops_fixture.h"

namespace fileops {
namespace {

namespace fs = std::filesystem;

// Fixture over OpsTest that reads area records, builds requests and gathers outcomes. It also
// writes list records straight to disk, the way the BBS would while an operation is running.
class EntryOpsTest : public OpsTest {
 protected:
  // Reads the area record the ref points at. A failed read is reported as a test failure, but the
  // record is still returned as the read left it.
  static bbs::AreaRecord AreaOf(const bbs::AreaRef& ref) {
    bbs::AreaRecord area;
    EXPECT_TRUE(bbs::ReadAreaRecord(ref.record, area));
    return area;
  }
  // Builds a request that names list records by number. dry_run defaults to false, so most tests
  // change the disk.
  static OpsRequest Records(std::vector<int32_t> records, bool dry_run = false) {
    OpsRequest request;
    request.records = std::move(records);
    request.dry_run = dry_run;
    return request;
  }
  // Keeps only each entry's outcome, in the order of result.entries, so a whole run can be
  // compared against one expected vector.
  static std::vector<EntryOutcome> Outcomes(const OpsResult& result) {
    std::vector<EntryOutcome> outcomes;
    for (const EntryResult& r : result.entries) outcomes.push_back(r.outcome);
    return outcomes;
  }
  // A record's bytes on disk overwritten, as the BBS would write them.
  void WriteRecordOnDisk(const std::string& relative, int record, const bbs::FileEntry& entry) {
    // Encodes the entry and writes it over the record at record * kFileEntrySize. The header is
    // record 0, so entries count from 1.
    const auto bytes = bbs::EncodeFileEntry(entry);
    // The file is opened for both in and out, so it is not truncated. Opening it for out alone
    // would empty the list before the write.
    std::fstream file(Host(relative), std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(record) * bbs::kFileEntrySize);
    file.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  void AppendOnDisk(const std::string& relative, const bbs::FileEntry& entry) {
    // ios::app writes at the current end of the file, like an upload the BBS adds while an
    // operation runs.
    const auto bytes = bbs::EncodeFileEntry(entry);
    std::ofstream(Host(relative), std::ios::app | std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
};

// Short names so the case tables below fit on one line.
constexpr EntryOutcome kDone = EntryOutcome::kDone;
constexpr EntryOutcome kNotFound = EntryOutcome::kNotFound;
constexpr EntryOutcome kSkipped = EntryOutcome::kSkipped;

TEST_F(EntryOpsTest, RemoveDropsEveryEntryAskedForInOneChange) {
  // Each case lists the records asked for, the names left in UTILS.DIR and one outcome per asked
  // record. Record 9 lies past the five entries and record 0 is the header, so both are not found.
  // A request that finds nothing leaves all five names.
  const struct {
    std::vector<int32_t> records;
    std::vector<std::string> left;
    std::vector<EntryOutcome> outcomes;
  } cases[] = {
      {{2, 4}, {"FILE0001.ZIP", "FILE0003.ZIP", "FILE0005.ZIP"}, {kDone, kDone}},
      {{5, 1}, {"FILE0002.ZIP", "FILE0003.ZIP", "FILE0004.ZIP"}, {kDone, kDone}},
      {{3, 9, 0}, kFiveBut3, {kDone, kNotFound, kNotFound}},
      {{9}, kFive, {kNotFound}},
  };
  for (const auto& c : cases) {
    Reset();
    std::vector<int32_t> read;
    OpsCallbacks callbacks;
    callbacks.record_read = [&read](int32_t n) { read.push_back(n); };
    const OpsResult result = RemoveEntriesCore(AreaOf(kUtils), Records(c.records), callbacks);
    // After the change the header holds the count of entries left, for example 3 after two of five
    // are dropped.
    int header = 0;
    EXPECT_EQ(Names("FILES/UTILS/UTILS.DIR", &header), c.left);
    EXPECT_EQ(header, static_cast<int>(c.left.size()));
    EXPECT_EQ(Outcomes(result), c.outcomes);
    EXPECT_EQ(result.stopped, OpsStop::kNone);
    // One pass over the list (the header first), or none when there is nothing to drop.
    if (c.left.size() < kFive.size()) {
      // Five entries read as record numbers 1 to 6 in one pass.
      EXPECT_EQ(read, (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
    } else {
      EXPECT_TRUE(read.empty());
    }
  }
}

TEST_F(EntryOpsTest, DryRunsChangeNoByteAndCountWhatTheRunWould) {
  // The SAFE folder exists so the move choice could succeed if this were not a dry run.
  fs::create_directories(Host("SAFE"));
  const std::string utils = ReadHostFile("FILES/UTILS/UTILS.DIR");
  const std::string games = ReadHostFile("FILES/GAMES/GAMES.DIR");
  OpsCallbacks callbacks;
  callbacks.file_choice = [](const std::string&) {
    return FileChoice{FileAction::kMoveTo, "C:\\SAFE", false};
  };
  // Records 3 and 2 in that order. entries[0] below is record 3, so results follow the order of
  // the request.
  const OpsRequest dry = Records({3, 2}, true);
  const OpsResult removed = RemoveEntriesCore(AreaOf(kUtils), dry, callbacks);
  // Of records 2 and 3, only FILE0003.ZIP has a file, so both entries count as done but only one
  // copy is counted.
  EXPECT_EQ(removed.done, 2);
  EXPECT_EQ(removed.files_copied, 1);
  const OpsResult offline = OfflineEntriesCore(AreaOf(kUtils), dry, callbacks);
  // The offline result reports Blocks 0 for record 3 while the list on disk keeps its old value.
  EXPECT_EQ(offline.entries[0].entry.Blocks, 0);
  const OpsResult online = OnlineEntriesCore(AreaOf(kUtils), dry);
  // 14 is the length of "the third file", the fixture's content for FILE0003.ZIP.
  EXPECT_EQ(online.entries[0].size, 14);
  EXPECT_EQ(online.entries[0].entry.Blocks, 1);
  const OpsResult moved = TransferEntriesCore(AreaOf(kUtils), AreaOf(kGames), false, dry);
  EXPECT_EQ(moved.done, 2);
  EXPECT_EQ(moved.files_copied, 1);
  // After all four dry runs, both lists are byte for byte unchanged and the file has not moved.
  EXPECT_EQ(ReadHostFile("FILES/UTILS/UTILS.DIR"), utils);
  EXPECT_EQ(ReadHostFile("FILES/GAMES/GAMES.DIR"), games);
  EXPECT_TRUE(fs::exists(Host("FILES/UTILS/FILE0003.ZIP")));
  EXPECT_FALSE(fs::exists(Host("SAFE/FILE0003.ZIP")));
  EXPECT_FALSE(fs::exists(Host("FILES/GAMES/FILE0003.ZIP")));
}

TEST_F(EntryOpsTest, OfflineAndOnlineChangeBlocksAndKeepTheOtherFields) {
  // Files of two sizes, so online has different Blocks values to work out.
  WriteHostFile("FILES/UTILS/FILE0001.ZIP", std::string(50, 'x'));
  WriteHostFile("FILES/UTILS/FILE0002.ZIP", std::string(1000, 'x'));
  const OpsResult offline = OfflineEntriesCore(AreaOf(kUtils), Records({1, 2}));
  EXPECT_EQ(offline.done, 2);
  std::string list = ReadHostFile("FILES/UTILS/UTILS.DIR");
  EXPECT_EQ(Entry(list, 1).Blocks, 0);
  EXPECT_EQ(Entry(list, 2).Blocks, 0);
  EXPECT_EQ(Entry(list, 3).Blocks, 1);
  // A download the BBS counts between the two is kept.
  bbs::FileEntry counted = Entry(list, 2);
  counted.Downloads = 41;
  WriteRecordOnDisk("FILES/UTILS/UTILS.DIR", 2, counted);

  // Record 4 has no file. Its entry is entries[2], and it gets size -1.
  const OpsResult online = OnlineEntriesCore(AreaOf(kUtils), Records({1, 2, 4}));
  list = ReadHostFile("FILES/UTILS/UTILS.DIR");
  EXPECT_EQ(Entry(list, 1).Blocks, 1);  // 50 bytes: online, not left at 0
  EXPECT_EQ(Entry(list, 2).Blocks, 7);
  EXPECT_EQ(Entry(list, 2).Downloads, 41);
  EXPECT_EQ(Entry(list, 4).Blocks, 0);  // no file
  EXPECT_EQ(online.entries[0].size, 50);
  EXPECT_EQ(online.entries[2].size, -1);
  EXPECT_EQ(Entry(list, 0).Blocks, 5);
}

// What the BBS does between the read and the change: an entry taken out (another entry
// now in its record) is not found and not touched; an append is kept.
TEST_F(EntryOpsTest, ChangesMadeMeanwhileAreKept) {
  OpsCallbacks callbacks;
  // Fires as the operation handles an entry. When FILE0002.ZIP is reached, record 4 is replaced by
  // another name and an upload is appended, both before the removal is written.
  callbacks.entry = [this](const bbs::FileEntry& entry) {
    if (entry.FileName != "FILE0002.ZIP") return;
    WriteRecordOnDisk("FILES/UTILS/UTILS.DIR", 4, testing_support::MakeEntry("OTHER   .ZIP", "x"));
    AppendOnDisk("FILES/UTILS/UTILS.DIR", testing_support::MakeEntry("UPLOAD  .ZIP", "new"));
  };
  const OpsResult removed = RemoveEntriesCore(AreaOf(kUtils), Records({2, 4}), callbacks);
  // Record 4 now holds OTHER, not the entry asked for, so it is reported as not found and left in
  // the list.
  EXPECT_EQ(Outcomes(removed), (std::vector<EntryOutcome>{kDone, kNotFound}));
  EXPECT_EQ(Names("FILES/UTILS/UTILS.DIR"),
            (std::vector<std::string>{"FILE0001.ZIP", "FILE0003.ZIP", "OTHER   .ZIP",
                                      "FILE0005.ZIP", "UPLOAD  .ZIP"}));

  Reset();
  OpsCallbacks offline_callbacks;
  // While record 1 is taken offline, record 2 is replaced. Its new entry must keep its own Blocks
  // untouched.
  offline_callbacks.entry = [this](const bbs::FileEntry& entry) {
    if (entry.FileName != "FILE0001.ZIP") return;
    WriteRecordOnDisk("FILES/UTILS/UTILS.DIR", 2, testing_support::MakeEntry("OTHER   .ZIP", "x"));
  };
  const OpsResult offline = OfflineEntriesCore(AreaOf(kUtils), Records({1, 2}), offline_callbacks);
  EXPECT_EQ(Outcomes(offline), (std::vector<EntryOutcome>{kDone, kNotFound}));
  const std::string list = ReadHostFile("FILES/UTILS/UTILS.DIR");
  EXPECT_EQ(Entry(list, 1).Blocks, 0);
  EXPECT_EQ(Entry(list, 2).FileName, "OTHER   .ZIP");
  EXPECT_EQ(Entry(list, 2).Blocks, testing_support::MakeEntry("OTHER   .ZIP", "x").Blocks);
}

TEST_F(EntryOpsTest, FileChoicesAfterTheEntryHasGone) {
  // SAFE is needed by the move case and is made again after each Reset.
  fs::create_directories(Host("SAFE"));
  const struct {
    FileChoice choice;
    const char* where;  // where the file ends up, nullptr: nowhere
    int copy;
  } cases[] = {
      {{FileAction::kKeep, "", false}, "FILES/UTILS/FILE0003.ZIP", -1},
      {{FileAction::kDelete, "", false}, nullptr, -1},
      {{FileAction::kMoveTo, "c:\\safe", false}, "SAFE/FILE0003.ZIP", 0},
      {{FileAction::kMoveTo, "c:\\new", true}, "NEW/FILE0003.ZIP", 0},
      {{FileAction::kMoveTo, "c:\\nowhere", false}, "FILES/UTILS/FILE0003.ZIP", 3},
  };
  for (const auto& c : cases) {
    Reset();
    fs::create_directories(Host("SAFE"));
    OpsCallbacks callbacks;
    std::vector<std::string> asked;
    callbacks.file_choice = [&](const std::string& name) {
      asked.push_back(name);
      return c.choice;
    };
    const OpsResult result = RemoveEntriesCore(AreaOf(kUtils), Records({2, 3}), callbacks);
    // Record 2 has no file on disk, so the choice is asked only for record 3.
    EXPECT_EQ(asked, std::vector<std::string>{"FILE0003.ZIP"}) << "only a file that is there";
    // entries[1] is record 3, the second record asked for.
    EXPECT_EQ(result.entries[1].copy, c.copy) << c.choice.folder;
    EXPECT_EQ(result.entries[1].file_there, true);
    int whole = 0;
    // The file must end up in exactly one of these places, or in none when it was deleted.
    for (const char* path : {"FILES/UTILS/FILE0003.ZIP", "SAFE/FILE0003.ZIP", "NEW/FILE0003.ZIP"}) {
      if (fs::exists(Host(path))) {
        EXPECT_STREQ(path, c.where) << c.choice.folder;
        ++whole;
      }
    }
    EXPECT_EQ(whole, c.where ? 1 : 0) << c.choice.folder;
  }
}

// Another file under the target name is replaced only when the answer is Overwrite; a
// skipped move changes nothing for that entry, and the others still move.
TEST_F(EntryOpsTest, ATakenTargetNameIsAskedAbout) {
  // Each answer runs on a fresh tree. FILE0001.ZIP gets a file in UTILS, and GAMES already holds a
  // different FILE0003.ZIP.
  for (const Overwrite answer : {Overwrite::kSkip, Overwrite::kOverwrite}) {
    Reset();
    WriteHostFile("FILES/UTILS/FILE0001.ZIP", "the first file");
    WriteHostFile("FILES/GAMES/FILE0003.ZIP", "a game of that name");
    std::vector<std::string> asked;
    OpsCallbacks callbacks;
    callbacks.exists = [&](const std::string& name, const std::string& folder) {
      asked.push_back(name + " in " + folder);
      return answer;
    };
    const OpsResult result =
        TransferEntriesCore(AreaOf(kUtils), AreaOf(kGames), false, Records({1, 3}), callbacks);
    // The question gives the bare name and the target folder in DOS form, with a trailing
    // backslash. FILE0001.ZIP has no clash, so it is never asked about.
    EXPECT_EQ(asked, std::vector<std::string>{"FILE0003.ZIP in C:\\FILES\\GAMES\\"});
    const bool skipped = answer == Overwrite::kSkip;
    EXPECT_EQ(Outcomes(result), (std::vector<EntryOutcome>{kDone, skipped ? kSkipped : kDone}));
    EXPECT_EQ(ReadHostFile("FILES/GAMES/FILE0003.ZIP"),
              skipped ? "a game of that name" : "the third file");
    EXPECT_EQ(fs::exists(Host("FILES/UTILS/FILE0003.ZIP")), skipped);
    // On skip, record 3 stays in UTILS (4 of 5 left) and GAMES gains only FILE0001 (2 + 1). On
    // overwrite the counts are 3 and 4.
    EXPECT_EQ(Names("FILES/UTILS/UTILS.DIR").size(), skipped ? 4u : 3u);
    EXPECT_EQ(Names("FILES/GAMES/GAMES.DIR").size(), skipped ? 3u : 4u);
    EXPECT_EQ(ReadHostFile("FILES/GAMES/FILE0001.ZIP"), "the first file");
  }
}

TEST_F(EntryOpsTest, CopyLeavesTheSourceAsItWas) {
  const std::string utils = ReadHostFile("FILES/UTILS/UTILS.DIR");
  // The third argument true asks for a copy: the source list and files stay as they were.
  const OpsResult result =
      TransferEntriesCore(AreaOf(kUtils), AreaOf(kGames), true, Records({2, 3}));
  EXPECT_EQ(result.done, 2);
  EXPECT_EQ(result.files_copied, 1);
  EXPECT_EQ(ReadHostFile("FILES/UTILS/UTILS.DIR"), utils);
  int header = 0;
  EXPECT_EQ(
      Names("FILES/GAMES/GAMES.DIR", &header),
      (std::vector<std::string>{"DOOM    .ZIP", "TETRIS  .ZIP", "FILE0002.ZIP", "FILE0003.ZIP"}));
  EXPECT_EQ(header, 4);
  EXPECT_EQ(ReadHostFile("FILES/GAMES/FILE0003.ZIP"), "the third file");
  EXPECT_TRUE(fs::exists(Host("FILES/UTILS/FILE0003.ZIP")));
}

TEST_F(EntryOpsTest, AListThatCannotBeReadStopsEveryEntry) {
  // UTILS.DIR is deleted, so every operation that reads it fails before it changes anything.
  fs::remove(Host("FILES/UTILS/UTILS.DIR"));
  // All three results are built before the loop, one run for each operation.
  for (const OpsResult& result :
       {RemoveEntriesCore(AreaOf(kUtils), Records({1, 2})),
        OfflineEntriesCore(AreaOf(kUtils), Records({1, 2})),
        TransferEntriesCore(AreaOf(kUtils), AreaOf(kGames), false, Records({1, 2}))}) {
    EXPECT_EQ(result.stopped, OpsStop::kReadingList);
    EXPECT_EQ(result.error, dos::kFileNotFound);
    // failed counts every asked record, here 2, when the list itself cannot be read.
    EXPECT_EQ(result.failed, 2);
  }
  const OpsResult to_missing =
      TransferEntriesCore(AreaOf(kGames), AreaOf(kUtils), false, Records({1}));
  EXPECT_EQ(to_missing.stopped, OpsStop::kTargetList);
  EXPECT_EQ(Names("FILES/GAMES/GAMES.DIR").size(), 2u);
}

// Marked entries 2, 4 and 6 of eight in one change while the BBS appends an upload: the
// upload stays, and the file choice is applied to each file that is there.
TEST_F(EntryOpsTest, MarkedEntriesGoInOneChangeAndEachFileIsOffered) {
  // Eight numbered entries, with files only for 2, 4, 6 and 7. Record 7 has a file but is not
  // marked, so it must not be offered.
  WriteHostFile("FILES/UTILS/UTILS.DIR",
                testing_support::DirBytes(testing_support::NumberedEntries(8)));
  for (const char* name : {"FILE0002.ZIP", "FILE0004.ZIP", "FILE0006.ZIP", "FILE0007.ZIP"}) {
    WriteHostFile(std::string("FILES/UTILS/") + name, name);
  }
  std::vector<std::string> offered;
  std::vector<int32_t> read;
  OpsCallbacks callbacks;
  callbacks.entry = [this](const bbs::FileEntry& entry) {
    if (entry.FileName == "FILE0004.ZIP") {
      // Appended while the operation handles record 4, which lies between the read and the single
      // change.
      AppendOnDisk("FILES/UTILS/UTILS.DIR", testing_support::MakeEntry("UPLOAD  .ZIP", "new"));
    }
  };
  callbacks.record_read = [&read](int32_t n) { read.push_back(n); };
  callbacks.file_choice = [&offered](const std::string& name) {
    offered.push_back(name);
    return FileChoice{FileAction::kDelete, "", false};
  };
  const OpsResult result = RemoveEntriesCore(AreaOf(kUtils), Records({2, 4, 6}), callbacks);
  EXPECT_EQ(result.done, 3);
  EXPECT_EQ(result.files_deleted, 3);
  EXPECT_EQ(offered, (std::vector<std::string>{"FILE0002.ZIP", "FILE0004.ZIP", "FILE0006.ZIP"}));
  int header = 0;
  EXPECT_EQ(Names("FILES/UTILS/UTILS.DIR", &header),
            (std::vector<std::string>{"FILE0001.ZIP", "FILE0003.ZIP", "FILE0005.ZIP",
                                      "FILE0007.ZIP", "FILE0008.ZIP", "UPLOAD  .ZIP"}));
  // Eight entries, less three removed, plus the upload gives 6.
  EXPECT_EQ(header, 6);
  EXPECT_EQ(read.front(), 1);
  // Record 1 read only once shows that the list was passed over a single time for all three
  // entries.
  EXPECT_EQ(std::count(read.begin(), read.end(), 1), 1) << "one pass over the list";
  for (const char* name : {"FILE0002.ZIP", "FILE0004.ZIP", "FILE0006.ZIP"}) {
    EXPECT_FALSE(fs::exists(Host(std::string("FILES/UTILS/") + name))) << name;
  }
  EXPECT_TRUE(fs::exists(Host("FILES/UTILS/FILE0007.ZIP")));
}

// A move of several where one file cannot be copied (a folder holds its name in the target,
// and Overwrite cannot replace it): that entry and its file stay, the others move.
TEST_F(EntryOpsTest, AMoveOfSeveralWithOneFailingMovesTheOthers) {
  WriteHostFile("FILES/UTILS/FILE0001.ZIP", "the first file");
  // A folder under the target name: Overwrite is answered, but the copy still fails.
  fs::create_directories(Host("FILES/GAMES/FILE0003.ZIP"));
  OpsCallbacks callbacks;
  callbacks.exists = [](const std::string&, const std::string&) { return Overwrite::kOverwrite; };
  const OpsResult result =
      TransferEntriesCore(AreaOf(kUtils), AreaOf(kGames), false, Records({1, 3, 5}), callbacks);
  EXPECT_EQ(Outcomes(result), (std::vector<EntryOutcome>{kDone, EntryOutcome::kFailed, kDone}));
  // The copy error is kept on the entry, and the run is not stopped.
  EXPECT_EQ(result.entries[1].copy, 3);
  EXPECT_EQ(result.stopped, OpsStop::kNone);
  // Only records 1 and 5 leave UTILS. Record 3 stays in the list, and its file stays in place.
  EXPECT_EQ(Names("FILES/UTILS/UTILS.DIR"),
            (std::vector<std::string>{"FILE0002.ZIP", "FILE0003.ZIP", "FILE0004.ZIP"}));
  EXPECT_EQ(
      Names("FILES/GAMES/GAMES.DIR"),
      (std::vector<std::string>{"DOOM    .ZIP", "TETRIS  .ZIP", "FILE0001.ZIP", "FILE0005.ZIP"}));
  EXPECT_EQ(ReadHostFile("FILES/UTILS/FILE0003.ZIP"), "the third file");
  EXPECT_EQ(ReadHostFile("FILES/GAMES/FILE0001.ZIP"), "the first file");
  EXPECT_FALSE(fs::exists(Host("FILES/UTILS/FILE0001.ZIP")));
}

}  // namespace
}  // namespace fileops
