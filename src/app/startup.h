// Start-up: the title box, the BBS main directory (the argument, or a search of every
// mapped drive for STATUS.DAT), the STATUS.DAT take-over, where FBOARDS.DAT lives, and the
// version check. Also the one way the program ends early.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace app {

// Runs the start-up sequence; ends the program (exit code 0) when no BBS is found.
void StartUp(std::optional<std::string> argument);
// Searches drives C..Z in letter order, depth first, for a folder holding STATUS.DAT and
// gives it with a trailing backslash; ends the program when there is none.
std::string FindBbsDirectory();

// The deepest folder the search goes into: the full DOS path of a directory ("C:\A\B")
// is at most 66 characters, as DOS allows (a 64-character path after the drive's "C:").
constexpr size_t kMaxDosDirectory = 66;

// Ends the program at once with the exit code: the screen mode is restored and the
// terminal closed, then a report that is not empty is printed as one line on standard
// error (a run that could not start says why in the user's own terminal too). Does not
// return.
[[noreturn]] void EndProgram(int code, const std::string& report = "");
// Replaces what EndProgram does (tests make it throw); an empty handler restores the
// default.
void SetEndProgramHandler(std::function<void(int)> handler);

}  // namespace app
