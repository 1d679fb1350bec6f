// Runs another program for a test or a benchmark: an argument vector (never a shell),
// with its input, output and folder given, and waits for it.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct Process {
  std::vector<std::string> argv;
  std::string cwd;  // "" keeps ours
  std::string stdin_path = "/dev/null";
  std::string stdout_path;  // "" captures it into ProcessResult::out
  // Capture through a pipe rather than a file, for programs that write differently to a
  // stream they cannot seek (zip writes data descriptors then). Not for programs that
  // leave a daemon holding the pipe open.
  bool stdout_pipe = false;
  bool capture_stderr = false;           // else it goes to /dev/null
  std::vector<std::string> environment;  // NAME=value; empty keeps ours
};

struct ProcessResult {
  int status = -1;  // exit code; -1 when it did not run or ended by a signal
  std::string out;
  std::string err;
};

ProcessResult RunProcess(const Process& process);

}  // namespace testing_support
