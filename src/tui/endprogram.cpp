// Program ends: the handler tests install, then the terminal given back and exit.
#include "tui/endprogram.h"

#include <cstdio>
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

void EndProgram(int code, const std::string& report) {
  tui::RestoreScreenMode();
  if (Handler()) Handler()(code);
  tui::CloseTerminal();
  if (!report.empty()) std::fprintf(stderr, "morvel: %s\n", report.c_str());
  std::exit(code);
}

}  // namespace tui
