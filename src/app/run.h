// The program's entry and its one run.
#pragma once

#include <optional>
#include <string>

namespace app {

// Reads the command line, brings every module up, runs the program and gives the
// terminal back; returns the exit code.
int Main(int argc, char** argv);
// Start-up, the offer of missing .DIR files, the area list, and the closing sequence.
// bbs_dir is the BBS main directory as a DOS path, when one was given.
void RunProgram(const std::optional<std::string>& bbs_dir);

}  // namespace app
