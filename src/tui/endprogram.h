// The one way the program ends early (no BBS, FBOARDS.DAT unreadable, ...): the screen mode
// is put back, the terminal given back, and the run ends with the code given.
#pragma once

#include <functional>

namespace tui {

// Ends the program at once with the exit code. Does not return.
[[noreturn]] void EndProgram(int code);
// Replaces what EndProgram does (tests make it throw); an empty handler restores the
// default.
void SetEndProgramHandler(std::function<void(int)> handler);

}  // namespace tui
