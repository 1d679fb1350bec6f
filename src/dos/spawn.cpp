// Starting a child program: the terminal handed over, the program run from an argument
// vector in the current DOS directory's host folder, and the terminal taken back.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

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

pid_t Start(const std::vector<std::string>& argv, const std::string& folder, int* error) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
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
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  *error = posix_spawn(&pid, args[0], &actions, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  return *error == 0 ? pid : -1;
}

}  // namespace

ChildResult RunChild(const std::vector<std::string>& argv, bool key_wait) {
  ChildResult result;
  if (argv.empty()) return result;
  const std::string folder = HostPath(CurrentDirectory()).value_or("");
  IgnoreInterrupts ignore;
  HandOver hand_over;
  int error = 0;
  const pid_t pid = Start(argv, folder, &error);
  if (pid < 0) return result;
  result.started = true;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return result;
  }
  if (WIFEXITED(status)) {
    result.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  if (key_wait) tui::CurrentDisplay().KeyWaitWhileSuspended();
  return result;
}

}  // namespace dos
