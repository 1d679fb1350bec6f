/*
 * Starts a program by posix_spawnp from its argument vector and waits for it. Input comes from a
 * file; output goes to a file, a pipe or an unlinked scratch file; errors go to a scratch file or
 * /dev/null. Status stays -1 unless the program ran and exited normally, and scratch-file text is
 * read back only after the wait.
 */
#include "process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testing_support {
namespace {

// Output goes to unlinked scratch files, not pipes: a program that leaves a daemon behind
// (tmux starts its server so) keeps inherited descriptors open, and a pipe would then
// never reach its end.
int ScratchFile() {
  // mkstemp fills in the X's; unlinking at once keeps the file alive only while the descriptor is
  // open, and -1 comes back when it cannot be made.
  char name[] = "/tmp/morvel-process-XXXXXX";
  int fd = ::mkstemp(name);
  if (fd >= 0) ::unlink(name);
  return fd;
}

std::string ReadAll(int fd) {
  // The child wrote through a shared descriptor whose offset now sits at the end, so reading
  // starts again from 0.
  std::string all;
  char buffer[65536];
  ssize_t n;
  ::lseek(fd, 0, SEEK_SET);
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) all.append(buffer, static_cast<size_t>(n));
  return all;
}

std::vector<char*> Pointers(const std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (const auto& s : strings) pointers.push_back(const_cast<char*>(s.c_str()));
  // Spawning needs argv and envp ended by a null pointer; the pointers stay valid only while the
  // strings live.
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

ProcessResult RunProcess(const Process& process) {
  ProcessResult result;
  if (process.argv.empty()) return result;
  const bool capture = process.stdout_path.empty();
  int pipe_fds[2] = {-1, -1};
  // A pipe that cannot be made gives back status -1 without running anything.
  if (capture && process.stdout_pipe && ::pipe(pipe_fds) != 0) return result;
  const int out_fd = !capture ? -1 : process.stdout_pipe ? pipe_fds[1] : ScratchFile();
  const int err_fd = process.capture_stderr ? ScratchFile() : -1;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, process.stdin_path.c_str(), O_RDONLY, 0);
  if (out_fd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
    // The child keeps only the write end of the pipe.
    if (pipe_fds[0] >= 0) posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, process.stdout_path.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  if (err_fd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
  } else {
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  if (!process.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, process.cwd.c_str());

  std::vector<char*> args = Pointers(process.argv);
  std::vector<char*> env = Pointers(process.environment);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(),
                              process.environment.empty() ? environ : env.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent drops its write end so that read meets end of file once the child closes its own,
  // and it drains the pipe before waitpid so that a child blocked on a full pipe still finishes.
  if (pipe_fds[0] >= 0) {
    ::close(pipe_fds[1]);
    char buffer[65536];
    ssize_t n;
    while (rc == 0 && (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0) {
      result.out.append(buffer, static_cast<size_t>(n));
    }
    ::close(pipe_fds[0]);
  }
  int status = 0;
  if (rc == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
    result.status = WEXITSTATUS(status);
  }
  if (out_fd >= 0 && pipe_fds[0] < 0) {
    result.out = ReadAll(out_fd);
    ::close(out_fd);
  }
  if (err_fd >= 0) {
    result.err = ReadAll(err_fd);
    ::close(err_fd);
  }
  return result;
}

}  // namespace testing_support
