// Fault injection: the plan a test arms, and the counting and acting at each point.
#include <unistd.h>

#include <array>

#include "dos/dos.h"
#include "dos/internal.h"

namespace dos {
namespace internal {

bool faults_armed = false;

namespace {

struct FaultState {
  FaultPlan plan;
  std::array<int, 7> passed{};  // by FaultOp; kAny counts every point
};

FaultState& Faults() {
  static FaultState state;
  return state;
}

// Ends the process as a crash would: no destructors, no buffers flushed, nothing after.
[[noreturn]] void Stop() {
  ::_exit(kFaultStopExit);
}

}  // namespace

int FaultHere(FaultOp op, int fd, const void* data, size_t n) {
  FaultState& state = Faults();
  ++state.passed[static_cast<size_t>(FaultOp::kAny)];
  ++state.passed[static_cast<size_t>(op)];
  const FaultPlan& plan = state.plan;
  if (plan.n == 0 || state.passed[static_cast<size_t>(plan.op)] != plan.n ||
      (plan.op != FaultOp::kAny && plan.op != op)) {
    return kOk;
  }
  switch (plan.action) {
    case FaultAction::kFail:
      return plan.error;
    case FaultAction::kTear:
      if (op == FaultOp::kWrite) {
        // Half of the bytes reach the file, as when power fails in the middle of a write.
        const char* p = static_cast<const char*>(data);
        for (size_t done = 0, half = n / 2; done < half;) {
          ssize_t r = ::write(fd, p + done, half - done);
          if (r <= 0) break;
          done += static_cast<size_t>(r);
        }
      }
      Stop();
    case FaultAction::kStop:
      Stop();
  }
  return kOk;
}

}  // namespace internal

void SetFaultPlan(std::optional<FaultPlan> plan) {
  internal::faults_armed = plan.has_value();
  if (!plan) return;
  internal::Faults().plan = *plan;
  internal::Faults().passed = {};
}

int FaultPointsPassed(FaultOp op) {
  return internal::Faults().passed[static_cast<size_t>(op)];
}

}  // namespace dos
