// The one way the program ends early (no BBS, FBOARDS.DAT unreadable, ...): the screen mode
// is put back, the terminal given back, and the run ends with the code given.
#pragma once

#include <functional>
#include <string>

namespace tui {

// Ends the program at once with the exit code: the screen mode is restored and the
// terminal closed, then a report that is not empty is printed as one line on standard
// error (a run that could not start says why in the user's own terminal too). Does not
// return.
[[noreturn]] void EndProgram(int code, const std::string& report = "");
// Replaces what EndProgram does (tests make it throw); an empty handler restores the
// default.
void SetEndProgramHandler(std::function<void(int)> handler);

}  // namespace tui
