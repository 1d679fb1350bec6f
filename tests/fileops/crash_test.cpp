// Remove and move cut off at every change they make on the disk (a failure, a stop as a
// crash would, a torn write): afterwards every entry is in a whole list (a moved one in
// one list or both, never in neither), the file is whole in at least one folder, and the
// lists open as the next run would open them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "bbs/dirfile.h"
#include "fileops/entry_ops.h"
#include "fileops/move.h"
#include "fileops/ops_fixture.h"
#include "fileops/remove.h"
#include "support/faults.h"

namespace fileops {
namespace {

namespace fs = std::filesystem;
namespace key = tui::key;
using dos::FaultAction;
using testing_support::Ending;

struct Scenario {
  const char* name;
  std::function<void()> keys;  // the answers the screens ask for
  std::function<void()> run;
  const char* moved;                 // the entry that leaves the Utilities list
  bool may_vanish;                   // removed: it may be gone from every list
  bool same_list;                    // moved within Utilities: there once or twice
  std::vector<const char*> folders;  // where its file may end up whole
};

class CrashTest : public OpsTest {
 protected:
  // The children answer from a copy of the script, so what they leave unread stays here:
  // every run starts from its own answers alone.
  static void Answer(const Scenario& s) {
    while (tui::ScriptLeft() > 0) tui::GetKey();
    s.keys();
  }
  // The entries of a list the next run opens (a torn tail shorter than a record is no
  // entry: readers and appends go by whole records).
  std::vector<std::string> OpenedNames(const char* dos_path, const char* host_path) {
    bbs::DirFile dir;
    EXPECT_EQ(bbs::OpenDirFile(dos_path, dir), 0) << dos_path;
    if (dir.file.is_open()) bbs::CloseDirFile(dir);
    return Names(host_path);
  }

  void Check(const Scenario& s, const std::string& where) {
    const auto utils = OpenedNames("C:\\FILES\\UTILS\\UTILS.DIR", "FILES/UTILS/UTILS.DIR");
    const auto games = OpenedNames("C:\\FILES\\GAMES\\GAMES.DIR", "FILES/GAMES/GAMES.DIR");
    for (const std::string& name : kFive) {
      const auto in_utils = std::count(utils.begin(), utils.end(), name);
      const auto in_games = std::count(games.begin(), games.end(), name);
      if (name != s.moved) {
        EXPECT_EQ(in_utils, 1) << where << " " << name;
        continue;
      }
      EXPECT_LE(in_utils, s.same_list ? 2 : 1) << where;
      EXPECT_LE(in_games, 1) << where;
      if (!s.may_vanish) {
        EXPECT_GE(in_utils + in_games, 1) << where << " lost " << name;
      }
    }
    EXPECT_EQ(std::count(games.begin(), games.end(), "DOOM    .ZIP"), 1) << where;
    EXPECT_EQ(std::count(games.begin(), games.end(), "TETRIS  .ZIP"), 1) << where;
    if (s.folders.empty()) return;
    bool whole = false;
    for (const char* folder : s.folders) {
      const fs::path file = Host(std::string(folder) + "/FILE0003.ZIP");
      whole = whole || (fs::exists(file) &&
                        ReadHostFile(std::string(folder) + "/FILE0003.ZIP") == "the third file");
    }
    EXPECT_TRUE(whole) << where << ": the file is whole nowhere";
  }
};

TEST_F(CrashTest, EveryEntryAndFileSurvivesACutAnywhere) {
  const auto enters = [] { tui::ScriptKeys({key::Enter, key::Enter, key::Enter, key::Enter}); };
  const Scenario scenarios[] = {
      {"remove, kill the file",
       enters,
       [] { RemoveEntry(3, ""); },
       "FILE0003.ZIP",
       true,
       false,
       {}},
      {"remove, move the file elsewhere",
       [] {
         tui::ScriptKeys({key::Right, key::Enter});
         Type("c:\\archive");
         tui::ScriptKeys({key::Enter, key::Enter});
       },
       [] { RemoveEntry(3, ""); },
       "FILE0003.ZIP",
       true,
       false,
       {"FILES/UTILS", "ARCHIVE"}},
      {"move with its file",
       enters,
       [] { MoveToArea(3, kUtils, kGames); },
       "FILE0003.ZIP",
       false,
       false,
       {"FILES/UTILS", "FILES/GAMES"}},
      {"move an offline entry",
       enters,
       [] { MoveToArea(2, kUtils, kGames); },
       "FILE0002.ZIP",
       false,
       false,
       {}},
      {"move to its own area",
       enters,
       [] { MoveToArea(2, kUtils, kUtils); },
       "FILE0002.ZIP",
       false,
       true,
       {}},
  };
  for (const Scenario& s : scenarios) {
    Reset();
    Answer(s);
    const int points = testing_support::CountFaultPoints(s.run);
    ASSERT_GT(points, 3) << s.name;
    for (FaultAction action : {FaultAction::kStop, FaultAction::kFail, FaultAction::kTear}) {
      for (int n = 1; n <= points; ++n) {
        Reset();
        Answer(s);
        const auto end = testing_support::RunInChild(
            [&s] {
              s.run();
              return 0;
            },
            dos::FaultPlan{dos::FaultOp::kAny, n, action, dos::kDiskFull});
        const std::string where = std::string(s.name) + ", action " +
                                  std::to_string(static_cast<int>(action)) + " at point " +
                                  std::to_string(n);
        EXPECT_NE(end.ending, Ending::kCrashed) << where << " code " << end.code;
        Check(s, where);
      }
    }
  }
}

}  // namespace
}  // namespace fileops

namespace fileops {
namespace {

// The cores with several entries at once, cut off at every change: each entry that stays is
// in its list once; each moved one in one list or both, its file whole in one folder or both.
TEST_F(CrashTest, SeveralEntriesSurviveACutAnywhere) {
  const auto area = [](const bbs::AreaRef& ref) {
    bbs::AreaRecord record;
    bbs::ReadAreaRecord(ref.record, record);
    return record;
  };
  const struct {
    const char* name;
    bool move;  // else removed, files deleted
  } scenarios[] = {{"remove two, delete their files", false}, {"move two with their files", true}};
  const std::vector<std::string> taken = {"FILE0001.ZIP", "FILE0003.ZIP"};
  for (const auto& s : scenarios) {
    const auto run = [&s, &area] {
      OpsRequest request;
      request.records = {1, 3};
      OpsCallbacks callbacks;
      callbacks.file_choice = [](const std::string&) {
        return FileChoice{FileAction::kDelete, "", false};
      };
      if (s.move) {
        TransferEntriesCore(area(kUtils), area(kGames), false, request, callbacks);
      } else {
        RemoveEntriesCore(area(kUtils), request, callbacks);
      }
    };
    Reset();
    WriteHostFile("FILES/UTILS/FILE0001.ZIP", "the first file");
    const int points = testing_support::CountFaultPoints(run);
    ASSERT_GT(points, 3) << s.name;
    for (FaultAction action : {FaultAction::kStop, FaultAction::kFail, FaultAction::kTear}) {
      for (int n = 1; n <= points; ++n) {
        Reset();
        WriteHostFile("FILES/UTILS/FILE0001.ZIP", "the first file");
        const auto end = testing_support::RunInChild(
            [&run] {
              run();
              return 0;
            },
            dos::FaultPlan{dos::FaultOp::kAny, n, action, dos::kDiskFull});
        const std::string where = std::string(s.name) + ", action " +
                                  std::to_string(static_cast<int>(action)) + " at point " +
                                  std::to_string(n);
        EXPECT_NE(end.ending, Ending::kCrashed) << where;
        const auto utils = OpenedNames("C:\\FILES\\UTILS\\UTILS.DIR", "FILES/UTILS/UTILS.DIR");
        const auto games = OpenedNames("C:\\FILES\\GAMES\\GAMES.DIR", "FILES/GAMES/GAMES.DIR");
        for (const std::string& name : kFive) {
          const auto in_utils = std::count(utils.begin(), utils.end(), name);
          const auto in_games = std::count(games.begin(), games.end(), name);
          const bool is_taken = std::count(taken.begin(), taken.end(), name) > 0;
          if (!is_taken) {
            EXPECT_EQ(in_utils, 1) << where << " " << name;
            continue;
          }
          EXPECT_LE(in_utils, 1) << where << " " << name;
          EXPECT_LE(in_games, 1) << where << " " << name;
          if (!s.move) continue;
          EXPECT_GE(in_utils + in_games, 1) << where << " lost " << name;
        }
        if (!s.move) continue;
        for (const auto& [file, text] : {std::pair{"FILE0001.ZIP", "the first file"},
                                         std::pair{"FILE0003.ZIP", "the third file"}}) {
          const std::string from = std::string("FILES/UTILS/") + file;
          const std::string to = std::string("FILES/GAMES/") + file;
          const bool whole = (fs::exists(Host(from)) && ReadHostFile(from) == text) ||
                             (fs::exists(Host(to)) && ReadHostFile(to) == text);
          EXPECT_TRUE(whole) << where << ": " << file << " is whole nowhere";
        }
      }
    }
  }
}

}  // namespace
}  // namespace fileops

namespace fileops {
namespace {

// Marked entries 2, 4 and 6 of eight removed with their files, cut off at every change: the
// list is the old one or the new one whole (one change, never some of the three), and the
// other five are each there once.
TEST_F(CrashTest, MarkedEntriesLeaveTheListInOneChange) {
  const std::vector<std::string> eight = {"FILE0001.ZIP", "FILE0002.ZIP", "FILE0003.ZIP",
                                          "FILE0004.ZIP", "FILE0005.ZIP", "FILE0006.ZIP",
                                          "FILE0007.ZIP", "FILE0008.ZIP"};
  const std::vector<std::string> five = {"FILE0001.ZIP", "FILE0003.ZIP", "FILE0005.ZIP",
                                         "FILE0007.ZIP", "FILE0008.ZIP"};
  const auto setup = [this] {
    Reset();
    WriteHostFile("FILES/UTILS/UTILS.DIR",
                  testing_support::DirBytes(testing_support::NumberedEntries(8)));
    for (const char* file : {"FILE0002.ZIP", "FILE0004.ZIP", "FILE0006.ZIP"}) {
      WriteHostFile(std::string("FILES/UTILS/") + file, file);
    }
  };
  const auto run = [] {
    OpsRequest request;
    request.records = {2, 4, 6};
    OpsCallbacks callbacks;
    callbacks.file_choice = [](const std::string&) {
      return FileChoice{FileAction::kDelete, "", false};
    };
    RemoveEntriesCore(fileops::CurrentArea, request, callbacks);
  };
  setup();
  const int points = testing_support::CountFaultPoints(run);
  ASSERT_GT(points, 3);
  for (FaultAction action : {FaultAction::kStop, FaultAction::kFail, FaultAction::kTear}) {
    for (int n = 1; n <= points; ++n) {
      setup();
      const auto end = testing_support::RunInChild(
          [&run] {
            run();
            return 0;
          },
          dos::FaultPlan{dos::FaultOp::kAny, n, action, dos::kDiskFull});
      const std::string where =
          "action " + std::to_string(static_cast<int>(action)) + " at point " + std::to_string(n);
      EXPECT_NE(end.ending, Ending::kCrashed) << where;
      const auto names = OpenedNames("C:\\FILES\\UTILS\\UTILS.DIR", "FILES/UTILS/UTILS.DIR");
      EXPECT_TRUE(names == eight || names == five) << where << ": " << names.size() << " entries";
      // A file goes only once its entry has left the list.
      if (names == eight) {
        for (const char* file : {"FILE0002.ZIP", "FILE0004.ZIP", "FILE0006.ZIP"}) {
          EXPECT_TRUE(fs::exists(Host(std::string("FILES/UTILS/") + file))) << where << file;
        }
      }
    }
  }
}

}  // namespace
}  // namespace fileops
