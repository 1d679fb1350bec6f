// Start-up: the title box, the BBS main directory (the argument, or a search of every
// mapped drive for STATUS.DAT), the STATUS.DAT take-over, where FBOARDS.DAT lives, and the
// version check.
#pragma once

#include <optional>
#include <string>

namespace app {

// Runs the start-up sequence; ends the program (exit code 1) when no BBS is found.
void StartUp(std::optional<std::string> argument);
// Searches drives C..Z in letter order, depth first, for a folder holding STATUS.DAT and
// gives it with a trailing backslash; ends the program when there is none.
std::string FindBbsDirectory();

// The deepest folder the search goes into: the full DOS path of a directory ("C:\A\B")
// is at most 66 characters, as DOS allows (a 64-character path after the drive's "C:").
constexpr size_t kMaxDosDirectory = 66;

}  // namespace app
