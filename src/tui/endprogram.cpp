// Program ends: the handler tests install, then the terminal given back and exit.
#include "tui/endprogram.h"

#include <cstdlib>
#include <functional>

#include "tui/display.h"
#include "tui/screen.h"

namespace tui {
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

}  // namespace tui
