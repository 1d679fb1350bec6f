// Running a write path under the DOS layer's fault injection: counting its injection
// points, and cutting it off at one of them in a child process, as a crash would, so the
// test can look at what is left on the disk.
#pragma once

#include <functional>
#include <optional>

#include "dos/dos.h"

namespace testing_support {

enum class Ending {
  kFinished,  // op returned; `code` is its value (0..255)
  kStopped,   // the plan's stop (or tear) ended the child
  kFatal,     // a fatal disk error ended the program its real way; `code` is the error
  kCrashed,   // anything else: a signal, an exception, a stray exit
};
struct ChildEnd {
  Ending ending = Ending::kCrashed;
  int code = 0;
  bool operator==(const ChildEnd&) const = default;
};

// Runs op in a forked child with the plan armed there, and waits for it. The child has
// the parent's drives and folders; nothing it does reaches the parent but the disk. op
// must not use gtest assertions (they would be lost with the child).
ChildEnd RunInChild(const std::function<int()>& op, std::optional<dos::FaultPlan> plan = {});

// The injection points of a kind that op passes, run here with a plan that never fires.
int CountFaultPoints(const std::function<void()>& op, dos::FaultOp kind = dos::FaultOp::kAny);

}  // namespace testing_support
