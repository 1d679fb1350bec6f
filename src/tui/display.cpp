/*
 * Keeps the current Display in a function-local static, made on first use as the do-nothing
 * default. Setting a null display puts that default back.
 */
#include "tui/display.h"

namespace tui {
namespace {

std::unique_ptr<Display>& Current() {
  static std::unique_ptr<Display> display = std::make_unique<Display>();
  return display;
}

}  // namespace

Display& CurrentDisplay() {
  return *Current();
}

void SetDisplay(std::unique_ptr<Display> display) {
  Current() = display ? std::move(display) : std::make_unique<Display>();
}

void CloseTerminal() {
  CurrentDisplay().Close();
}

void Beep() {
  CurrentDisplay().Beep();
}

}  // namespace tui
