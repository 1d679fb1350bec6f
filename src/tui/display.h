// The one interface between the program and the terminal. Everything the program shows
// is in the grid (screen.h); a Display sends the grid out and brings input in. The
// default Display does nothing, the terminal one (terminal.cpp) speaks ncursesw, and the
// headless one (headless.h) plays a test's script of keys.
#pragma once

#include <memory>
#include <optional>

#include "tui/keys.h"
#include "tui/screen.h"

namespace tui {

struct Display {
  virtual ~Display() = default;
  // Sends the grid and the cursor to the terminal (changed cells only).
  virtual void Present() {}
  // Waits up to timeout_ms (-1: for ever) for one input event; false when none came.
  virtual bool PollEvent(InputEvent& event, int timeout_ms) {
    (void)event;
    (void)timeout_ms;
    return false;
  }
  virtual void Sleep(int ms) { (void)ms; }
  virtual void Beep() {}
  // Leave and re-enter full-screen mode around a child program: Suspend gives the user's
  // screen back cleared; after Resume the next Present repaints every cell.
  virtual void Suspend() {}
  virtual void Resume() {}
  // While suspended: "Press any key" under what the child left on the user's screen, then
  // one key (a stand-in viewer that ends at once, as a picture printer does, would
  // otherwise be gone before it was seen).
  virtual void KeyWaitWhileSuspended() {}
  // Gives the user's terminal back for good; safe to call more than once.
  virtual void Close() {}
  // An event KeyWaiting looked at and left for the next read (keys.cpp); it belongs to
  // the display it came from, so a new display never sees a stale one.
  std::optional<InputEvent> unread;
  // Shows no colours (NO_COLOR, or a terminal without them): only reverse video and bold
  // tell cells apart, so the screens mark what is chosen in reverse.
  bool monochrome = false;
};

Display& CurrentDisplay();
void SetDisplay(std::unique_ptr<Display> display);

struct TerminalOptions {
  bool mouse = true;
};
// Opens the real terminal (ncursesw) as the current display; false when stdin/stdout
// are not a terminal.
bool OpenTerminal(const TerminalOptions& options);
// Gives the terminal back; used on every way out of the program (normal end, fatal
// stops, signals, uncaught exceptions).
void CloseTerminal();

// The terminal bell (rejected keys and error pop-ups).
void Beep();

}  // namespace tui
