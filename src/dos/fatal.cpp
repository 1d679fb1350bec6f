#include <cstdio>
#include <cstdlib>

#include "dos/dos.h"
#include "tui/display.h"

namespace dos {
namespace {

FatalHandler& Handler() {
  static FatalHandler handler;
  return handler;
}

}  // namespace

void SetFatalHandler(FatalHandler handler) {
  Handler() = std::move(handler);
}

void FatalDiskError(int error, const std::string& file) {
  if (Handler()) Handler()(error, file);
  // The default, and the fallback should a handler return: give the terminal back,
  // report in one line, and make the error number the exit code.
  tui::CloseTerminal();
  std::fprintf(stderr, "MORVEL: DOS error %d on %s\n", error, file.c_str());
  std::fflush(stderr);
  std::_Exit(error == 0 ? 1 : error);
}

}  // namespace dos
