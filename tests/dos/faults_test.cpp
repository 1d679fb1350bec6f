// Fault injection: failing the Nth change on a disk, counting the points of an operation,
// and cutting an operation off in a child process as a crash would.
#include "support/faults.h"

#include <filesystem>
#include <functional>
#include <string>
#include <tuple>

#include "dos/dos.h"
#include "support/testing.h"

namespace {

namespace fs = std::filesystem;
using dos::FaultAction;
using dos::FaultOp;
using dos::FaultPlan;
using testing_support::ChildEnd;
using testing_support::Ending;
using testing_support::FatalDiskStop;
using testing_support::RunInChild;

// Every test here starts from the same disk: PLX\LIST.DIR holds "old list" and there is no
// PLX\LIST.$$$.
class FaultsTest : public testing_support::DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    Fresh();
  }
  // Called again between loop rounds, because each round of Rebuild either leaves LIST.$$$ behind
  // or puts "new list" in LIST.DIR.
  void Fresh() {
    WriteHostFile("PLX/LIST.DIR", "old list");
    fs::remove(Host("PLX/LIST.$$$"));
  }
};

// A list rebuilt the safe way: a new file beside it, flushed, then put in its place.
int Rebuild() {
  // Only Create and Replace report an error to the caller; a failure in Write or Flush ends the
  // program through a fatal stop instead.
  dos::File f;
  if (int e = dos::Create("PLX\\LIST.$$$", f)) return e;
  dos::Write(f, "new list", 8);
  dos::Flush(f);
  dos::Close(f);
  return dos::Replace("PLX\\LIST.$$$", "PLX\\LIST.DIR");
}

TEST_F(FaultsTest, TheChosenPointFailsAndChangesNothing) {
  dos::File f;
  // Starts at 1, so the check after the loop proves that the failed TryWrite reset it to 0.
  size_t written = 1;
  using Op = std::function<int()>;
  // Each case gives the kind of point to fail, the call that meets it, and a host path that must
  // not exist afterwards (nullptr when there is none); FlushFolderOf counts as a kFlush point.
  const std::tuple<FaultOp, Op, const char*> cases[] = {
      {FaultOp::kCreate, [&] { return dos::Create("PLX\\NEW.DAT", f); }, "PLX/NEW.DAT"},
      {FaultOp::kWrite, [&] { return dos::TryWrite(f, "x", 1, &written); }, nullptr},
      {FaultOp::kFlush, [&] { return dos::TryFlush(f); }, nullptr},
      {FaultOp::kFlush, [] { return dos::FlushFolderOf("PLX\\LIST.DIR"); }, nullptr},
      {FaultOp::kRename, [] { return dos::Rename("PLX\\LIST.DIR", "PLX\\B.DIR"); }, "PLX/B.DIR"},
      {FaultOp::kRename, [] { return dos::Replace("PLX\\OTHER.DIR", "PLX\\LIST.DIR"); }, nullptr},
      {FaultOp::kDelete, [] { return dos::Delete("PLX\\LIST.DIR"); }, nullptr},
  };
  // The source for the Replace case; it is checked after every round to show that a failed replace
  // left it where it was.
  WriteHostFile("PLX/OTHER.DIR", "other");
  for (const auto& [op, run, not_made] : cases) {
    // Opened again each round because the round before closed f.
    ASSERT_EQ(dos::Open("PLX\\LIST.DIR", f), 0);
    // Fails the first point of this kind with a full disk; any points after it would pass.
    dos::SetFaultPlan(FaultPlan{op, 1, FaultAction::kFail, dos::kDiskFull});
    EXPECT_EQ(run(), dos::kDiskFull) << static_cast<int>(op);
    // The point that failed still counts as passed, so the count is 1 and not 0.
    EXPECT_EQ(dos::FaultPointsPassed(op), 1);
    // Dropped before Close and the host reads, so that they run without any plan.
    dos::SetFaultPlan(std::nullopt);
    dos::Close(f);
    EXPECT_EQ(ReadHostFile("PLX/LIST.DIR"), "old list");
    EXPECT_EQ(ReadHostFile("PLX/OTHER.DIR"), "other");
    if (not_made) {
      EXPECT_FALSE(fs::exists(Host(not_made))) << not_made;
    }
  }
  // Only the TryWrite case uses written; a failed write leaves it at 0.
  EXPECT_EQ(written, 0u);
}

TEST_F(FaultsTest, OnlyTheNthPointFailsAndTheStoppingCallsEndTheProgram) {
  dos::File f;
  ASSERT_EQ(dos::Open("PLX\\LIST.DIR", f), 0);
  // Only the second write point fails; the first and the third go through.
  dos::SetFaultPlan(FaultPlan{FaultOp::kWrite, 2, FaultAction::kFail, dos::kDiskFull});
  size_t written = 0;
  EXPECT_EQ(dos::TryWrite(f, "A", 1, &written), 0);
  EXPECT_EQ(dos::TryWrite(f, "B", 1, &written), dos::kDiskFull);
  EXPECT_EQ(dos::TryWrite(f, "C", 1, &written), 0);
  // "A" lands at offset 0, giving "Ald list"; "B" fails without moving the position, so "C" lands
  // at offset 1.
  EXPECT_EQ(ReadHostFile("PLX/LIST.DIR"), "ACd list");
  // Write, Flush and Truncate meet an injected fault as any disk error: a fatal stop.
  const std::tuple<FaultOp, std::function<void()>> stopping[] = {
      {FaultOp::kWrite, [&] { dos::Write(f, "x", 1); }},
      {FaultOp::kFlush, [&] { dos::Flush(f); }},
      {FaultOp::kTruncate, [&] { dos::Truncate(f); }},
  };
  for (const auto& [op, run] : stopping) {
    // Each stopping call has its first point fail with a write fault.
    dos::SetFaultPlan(FaultPlan{op, 1, FaultAction::kFail, dos::kWriteFault});
    try {
      run();
      // Reached only if the call returns normally instead of stopping.
      ADD_FAILURE() << "no stop for " << static_cast<int>(op);
    } catch (const FatalDiskStop& stop) {
      EXPECT_EQ(stop.error, dos::kWriteFault);
      // The stop names the full DOS path the file was opened under.
      EXPECT_EQ(stop.file, "C:\\PLX\\LIST.DIR");
    }
  }
  dos::Close(f);
  // None of the stopped calls changed the file; the "x" of Write never reached it.
  EXPECT_EQ(ReadHostFile("PLX/LIST.DIR"), "ACd list");
}

TEST_F(FaultsTest, CountsThePointsOfAnOperation) {
  const std::pair<FaultOp, int> counts[] = {
      {FaultOp::kAny, 5},    {FaultOp::kCreate, 1},   {FaultOp::kWrite, 1},  {FaultOp::kFlush, 2},
      {FaultOp::kRename, 1}, {FaultOp::kTruncate, 0}, {FaultOp::kDelete, 0},
  };
  for (const auto& [op, expected] : counts) {
    // Reset before each count, since the Rebuild before it replaced the list.
    Fresh();
    EXPECT_EQ(testing_support::CountFaultPoints([] { Rebuild(); }, op), expected)
        << static_cast<int>(op);
  }
}

TEST_F(FaultsTest, ACrashAtEveryPointLeavesTheOldListOrTheNew) {
  // With no kind given, every point is counted, the same 5 as kAny.
  const int points = testing_support::CountFaultPoints([] { Rebuild(); });
  ASSERT_EQ(points, 5);
  // Points: create, write, flush, rename, folder flush. The new list is in place from
  // the rename on.
  for (int n = 1; n <= points; ++n) {
    Fresh();
    // kStop ends the child at point n as a crash would, and the child's exit code is 0.
    EXPECT_EQ(RunInChild(Rebuild, FaultPlan{FaultOp::kAny, n, FaultAction::kStop}),
              (ChildEnd{Ending::kStopped, 0}))
        << n;
    // Points 1 to 4 come before the rename has taken effect; at point 5, the folder flush, the
    // rename is already done.
    EXPECT_EQ(ReadHostFile("PLX/LIST.DIR"), n <= 4 ? "old list" : "new list") << n;
  }
  Fresh();
  // With no plan the child finishes, and Rebuild's 0 becomes its exit code.
  EXPECT_EQ(RunInChild(Rebuild), (ChildEnd{Ending::kFinished, 0}));
  EXPECT_EQ(ReadHostFile("PLX/LIST.DIR"), "new list");
}

TEST_F(FaultsTest, ATornWriteAndAFatalErrorInAChild) {
  // The tear lets only part of the first write land: 4 of the 8 bytes of "new list", and then the
  // child stops.
  EXPECT_EQ(RunInChild(Rebuild, FaultPlan{FaultOp::kWrite, 1, FaultAction::kTear}),
            (ChildEnd{Ending::kStopped, 0}));
  EXPECT_EQ(ReadHostFile("PLX/LIST.$$$"), "new ");
  EXPECT_EQ(ReadHostFile("PLX/LIST.DIR"), "old list");
  // A fatal disk error ends the child the program's own way, with the error as exit code.
  Fresh();
  const FaultPlan full{FaultOp::kWrite, 1, FaultAction::kFail, dos::kDiskFull};
  // The fatal stop from Write ends the child with the DOS error as its exit code.
  EXPECT_EQ(RunInChild(Rebuild, full), (ChildEnd{Ending::kFatal, dos::kDiskFull}));
  EXPECT_EQ(ReadHostFile("PLX/LIST.DIR"), "old list");
}

}  // namespace
