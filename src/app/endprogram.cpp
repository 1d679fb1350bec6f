// The program's own stops (no BBS, FBOARDS.DAT unreadable, ...): the screen mode is put
// back, the terminal given back, and the run ends with the code given.
#include <cstdlib>
#include <functional>

#include "app/startup.h"
#include "tui/display.h"
#include "tui/screen.h"

namespace app {
namespace {

std::function<void(int)>& Handler() {
  static std::function<void(int)> handler;
  return handler;
}

}  // namespace

void SetEndProgramHandler(std::function<void(int)> handler) {
  Handler() = std::move(handler);
}

void EndProgram(int code) {
  tui::RestoreScreenMode();
  if (Handler()) Handler()(code);
  tui::CloseTerminal();
  std::exit(code);
}

}  // namespace app
