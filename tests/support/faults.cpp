#include "faults.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace testing_support {
namespace {

// What the child says through a pipe before it ends, so that an exit code alone never
// has to tell a fatal error from op's own result.
constexpr char kFinishedTag = 'D', kFatalTag = 'F';

void Tell(int fd, char tag) {
  while (::write(fd, &tag, 1) < 0 && errno == EINTR) {
  }
}

}  // namespace

ChildEnd RunInChild(const std::function<int()>& op, std::optional<dos::FaultPlan> plan) {
  int tags[2];
  if (::pipe(tags) != 0) return {};
  std::fflush(nullptr);
  // The child gets no threads but the one that forks: a deletion left to the background
  // here would never end there.
  dos::WaitForBackgroundDeletes();
  const pid_t pid = ::fork();
  if (pid < 0) return {};
  if (pid == 0) {
    ::close(tags[0]);
    // The program's own end of a fatal disk error runs after the handler returns.
    dos::SetFatalHandler([fd = tags[1]](int, const std::string&) { Tell(fd, kFatalTag); });
    int code = 255;
    try {
      dos::SetFaultPlan(plan);
      code = op();
      Tell(tags[1], kFinishedTag);
    } catch (...) {
    }
    ::_exit(code);
  }
  ::close(tags[1]);
  char tag = 0;
  while (::read(tags[0], &tag, 1) < 0 && errno == EINTR) {
  }
  ::close(tags[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status)) return {};
  const int code = WEXITSTATUS(status);
  if (tag == kFinishedTag) return {Ending::kFinished, code};
  if (tag == kFatalTag) return {Ending::kFatal, code};
  if (code == dos::kFaultStopExit) return {Ending::kStopped, 0};
  return {Ending::kCrashed, code};
}

int CountFaultPoints(const std::function<void()>& op, dos::FaultOp kind) {
  dos::SetFaultPlan(dos::FaultPlan{});
  op();
  dos::WaitForBackgroundDeletes();
  dos::SetFaultPlan(std::nullopt);
  return dos::FaultPointsPassed(kind);
}

}  // namespace testing_support
