// The program's own stops (no BBS, FBOARDS.DAT unreadable, ...): the screen mode is put
// back, the terminal given back, and the run ends with the code given.
#include <cstdio>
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

void EndProgram(int code, const std::string& report) {
  tui::RestoreScreenMode();
  if (Handler()) Handler()(code);
  tui::CloseTerminal();
  if (!report.empty()) std::fprintf(stderr, "morvel: %s\n", report.c_str());
  std::exit(code);
}

}  // namespace app
