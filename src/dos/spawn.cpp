// Starting a child program: the terminal handed over, the program run from an argument
// vector in the current DOS directory's host folder, and the terminal taken back; or, for
// the work MORVEL hands an archiver itself, run unattended under a time limit.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "dos/dos.h"
#include "tui/display.h"

extern char** environ;

namespace dos {
namespace {

// SIGINT and SIGQUIT belong to the child while it runs (Ctrl-C ends a lister, not
// MORVEL); the previous actions come back however the run ends.
class IgnoreInterrupts {
 public:
  IgnoreInterrupts() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &int_);
    sigaction(SIGQUIT, &ignore, &quit_);
  }
  ~IgnoreInterrupts() {
    sigaction(SIGINT, &int_, nullptr);
    sigaction(SIGQUIT, &quit_, nullptr);
  }
  IgnoreInterrupts(const IgnoreInterrupts&) = delete;
  IgnoreInterrupts& operator=(const IgnoreInterrupts&) = delete;

 private:
  struct sigaction int_ {}, quit_ {};
};

// The terminal comes back even when the run ends by an exception.
class HandOver {
 public:
  HandOver() { tui::CurrentDisplay().Suspend(); }
  ~HandOver() { tui::CurrentDisplay().Resume(); }
  HandOver(const HandOver&) = delete;
  HandOver& operator=(const HandOver&) = delete;
};

// unattended: standard input, output and error on /dev/null, and a process group of the
// child's own, which a time limit can end whole.
pid_t Start(const std::vector<std::string>& argv, const std::string& folder, bool unattended,
            int* error) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  if (unattended) {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults, none;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  sigaddset(&defaults, SIGXFSZ);  // ignored by MORVEL itself (IgnoreFileSizeSignal)
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &none);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  if (unattended) {
    posix_spawnattr_setpgroup(&attr, 0);
    flags |= POSIX_SPAWN_SETPGROUP;
  }
  posix_spawnattr_setflags(&attr, flags);
  pid_t pid = -1;
  *error = posix_spawn(&pid, args[0], &actions, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  return *error == 0 ? pid : -1;
}

void TakeStatus(int status, ChildResult& result) {
  if (WIFEXITED(status)) {
    result.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
}

}  // namespace

ChildResult RunChild(const std::vector<std::string>& argv, bool key_wait) {
  ChildResult result;
  if (argv.empty()) return result;
  const std::string folder = HostPath(CurrentDirectory()).value_or("");
  IgnoreInterrupts ignore;
  HandOver hand_over;
  int error = 0;
  const pid_t pid = Start(argv, folder, false, &error);
  if (pid < 0) return result;
  result.started = true;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return result;
  }
  TakeStatus(status, result);
  if (key_wait) tui::CurrentDisplay().KeyWaitWhileSuspended();
  return result;
}

ChildResult RunUnattended(const std::vector<std::string>& argv, const std::string& host_folder,
                          std::chrono::milliseconds time_limit) {
  ChildResult result;
  if (argv.empty()) return result;
  int error = 0;
  const pid_t pid = Start(argv, host_folder, true, &error);
  if (pid < 0) return result;
  result.started = true;
  // A short program (an archiver taking out one small member) is waited for in small
  // steps that grow, so its end is seen at once and a long one costs few wake-ups.
  const auto deadline = std::chrono::steady_clock::now() + time_limit;
  auto step = std::chrono::microseconds(100);
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) return result;
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(-pid, SIGKILL);
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      result.timed_out = true;
      break;
    }
    std::this_thread::sleep_for(step);
    step = std::min<std::chrono::microseconds>(step * 2, std::chrono::milliseconds(10));
  }
  TakeStatus(status, result);
  return result;
}

}  // namespace dos
