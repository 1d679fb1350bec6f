// TEMPORARY: stand-in definitions of app::EndProgram and app::SetEndProgramHandler until
// run.cpp provides them. Delete this file when run.cpp defines both.
#include <cstdlib>

#include "app/startup.h"
#include "tui/display.h"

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
  if (Handler()) Handler()(code);
  tui::CloseTerminal();
  std::exit(code);
}

}  // namespace app
