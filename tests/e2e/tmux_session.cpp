/*
 * Starts a program in a detached tmux session and drives it by running the tmux command line for
 * each action: every method builds an argument vector and hands it to RunCapture, which runs it
 * without a shell. The session name is made once in the constructor and is the only state; it
 * targets every later command, and the destructor kills the session. The program runs inside a
 * shell wrapper that prints an exit marker. WaitExit reads that marker back from the pane's
 * history, while Capture, Lines and WaitFor read the visible screen.
 */
#include "tmux_session.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>

#include "support/process.h"

namespace e2e {
namespace {

// Post-incremented for each session, so sessions in one test process get names ending -0, -1, -2
// even across threads; the pid part keeps parallel test processes apart.
std::atomic<int> counter{0};

}  // namespace

std::string RunCapture(const std::vector<std::string>& argv, int* status, std::string* stderr_out) {
  testing_support::Process process;
  process.argv = argv;
  // Standard error is captured only when the caller asks for it; status and stderr_out may each be
  // null and are then left untouched.
  process.capture_stderr = stderr_out != nullptr;
  testing_support::ProcessResult result = testing_support::RunProcess(process);
  if (status) *status = result.status;
  if (stderr_out) *stderr_out = result.err;
  return result.out;
}

bool TmuxAvailable() {
  int status = -1;
  RunCapture({"tmux", "-V"}, &status);
  return status == 0;
}

TmuxSession::TmuxSession(const std::vector<std::string>& argv, const std::string& cwd, int width,
                         int height, const std::vector<std::string>& env) {
  name_ = "morvel-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  // -f /dev/null gives tmux an empty configuration, so the pane's size and options come from these
  // arguments and the set-option call alone.
  std::vector<std::string> cmd = {"tmux",
                                  "-f",
                                  "/dev/null",
                                  "new-session",
                                  "-d",
                                  "-s",
                                  name_,
                                  "-x",
                                  std::to_string(width),
                                  "-y",
                                  std::to_string(height),
                                  "-c",
                                  cwd};
  cmd.push_back("env");
  cmd.push_back("TERM=tmux-256color");
  // env applies its assignments in order, so an extra entry naming TERM replaces the value set
  // just above.
  for (const auto& e : env) cmd.push_back(e);
  // A fixed wrapper (the arguments travel as "$@", never as shell text) that reports how
  // the program ended.
  cmd.push_back("sh");
  cmd.push_back("-c");
  cmd.push_back("\"$0\" \"$@\"; echo \"[morvel exit $?]\"");
  // The first program argument becomes $0 and the rest become $@, so they run as given; $? then
  // carries the program's status into the marker, e.g. "[morvel exit 3]".
  for (const auto& a : argv) cmd.push_back(a);
  RunCapture(cmd);
  // With this option on, the pane and its marker line stay after the program ends, which WaitExit
  // relies on.
  RunCapture({"tmux", "set-option", "-t", name_, "remain-on-exit", "on"});
}

TmuxSession::~TmuxSession() {
  RunCapture({"tmux", "kill-session", "-t", name_});
}

void TmuxSession::SendKeys(const std::vector<std::string>& keys) {
  for (const auto& k : keys) {
    RunCapture({"tmux", "send-keys", "-t", name_, k});
    // One key per tmux call, with a 60 ms pause after each, so the keys reach the program one at a
    // time.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
  }
}

void TmuxSession::SendLiteral(const std::string& bytes) {
  RunCapture({"tmux", "send-keys", "-t", name_, "-l", bytes});
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
}

void TmuxSession::Resize(int width, int height) {
  RunCapture({"tmux", "resize-window", "-t", name_, "-x", std::to_string(width), "-y",
              std::to_string(height)});
}

std::string TmuxSession::Capture(bool colours) {
  std::vector<std::string> cmd = {"tmux", "capture-pane", "-p", "-t", name_};
  if (colours) cmd.push_back("-e");
  return RunCapture(cmd);
}

std::vector<std::string> TmuxSession::Lines() {
  std::vector<std::string> lines;
  std::istringstream in(Capture());
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

bool TmuxSession::WaitFor(const std::string& text, int timeout_ms) {
  // Polls every 50 ms: with the default 5000 the screen is read up to 101 times, so the real wait
  // also includes the time each capture takes.
  for (int waited = 0; waited <= timeout_ms; waited += 50) {
    if (Capture().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

std::string TmuxSession::Query(const std::string& format) {
  return RunCapture({"tmux", "display-message", "-p", "-t", name_, format});
}

int TmuxSession::WaitExit(int timeout_ms) {
  // The wrapper shell prints the program's exit status: tmux's own record of a dead
  // pane's status is not always filled in.
  for (int waited = 0; waited <= timeout_ms; waited += 50) {
    // -S - starts the capture at the oldest history line, so the marker is found even after it has
    // scrolled off the visible screen; rfind takes the last one.
    std::string screen = RunCapture({"tmux", "capture-pane", "-p", "-S", "-", "-t", name_});
    size_t at = screen.rfind("[morvel exit ");
    // code stays -1 unless sscanf reads a number after the marker text, and a marker without
    // digits counts as not yet found.
    int code = -1;
    if (at != std::string::npos &&
        std::sscanf(screen.c_str() + at, "[morvel exit %d]", &code) == 1) {
      return code;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return -1;
}

bool ToAreaList(TmuxSession& s) {
  // Each stage waits for its screen before its keys go out, so no key arrives before the program
  // is ready to read it; the first screen that fails to appear ends the walk with false.
  if (!s.WaitFor("Press any key")) return false;
  s.SendKeys({"Enter"});
  if (!s.WaitFor("Want to create new .DIR files")) return false;
  s.SendKeys({"Right", "Enter"});
  return s.WaitFor(" Area #0 : ");
}

}  // namespace e2e
