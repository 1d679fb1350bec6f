// The key and mouse reads. Every display delivers InputEvents; here they become the
// one-byte KeyCode by the rules of a PC keyboard read.
#include "tui/keys.h"

#include <array>

#include "tui/display.h"

namespace tui {

bool MousePresent = false;
std::function<void()> KeyIdleHook;
std::function<void(KeyCode&)> KeyFilterHook;

namespace {

constexpr int kDropped = -1;

// Extended keys (0, scan) that the keyboard read accepts and the code each folds to:
// scan + 128 for the keys of the main block, scan + 6 for 128..140 (Alt-9 and on).
// Everything else (Alt-Backspace 14, keypad 5 at 76, scan codes 141 and above, ...) is
// dropped.
constexpr std::array<int, 256> kScanFold = [] {
  std::array<int, 256> fold{};
  fold.fill(kDropped);
  struct Range {
    int first, last, add;
  };
  constexpr Range kAccepted[] = {{15, 25, 128}, {30, 38, 128},  {44, 50, 128},
                                 {59, 68, 128}, {71, 73, 128},  {75, 75, 128},
                                 {77, 77, 128}, {79, 127, 128}, {128, 140, 6}};
  for (const Range& range : kAccepted) {
    for (int scan = range.first; scan <= range.last; ++scan) fold[scan] = scan + range.add;
  }
  return fold;
}();

std::optional<MouseCell>& PressCell() {
  static std::optional<MouseCell> cell;
  return cell;
}

// The next event, the one KeyWaiting left unread first. False when the display has no
// more input to give (a wait for ever that returns nothing).
bool NextEvent(InputEvent& event, int timeout_ms) {
  Display& display = CurrentDisplay();
  if (display.unread) {
    event = *display.unread;
    display.unread.reset();
    return true;
  }
  return display.PollEvent(event, timeout_ms);
}

bool IsKey(const InputEvent& event) {
  return event.kind == InputEvent::kKey || event.kind == InputEvent::kCode;
}

}  // namespace

std::optional<KeyCode> FoldKey(RawKey raw) {
  if (raw.ascii != 0) return raw.ascii;
  const int code = kScanFold[raw.scan];
  if (code == kDropped) return std::nullopt;
  return static_cast<KeyCode>(code);
}

void InitKeyboard() {
  // MousePresent is set by the display that captures the mouse (OpenTerminal).
  KeyIdleHook = nullptr;
  KeyFilterHook = nullptr;
}

KeyCode GetKey() {
  CurrentDisplay().Present();
  PressCell().reset();
  KeyCode code = key::Esc;
  bool done = false;
  while (!done) {
    if (KeyIdleHook) KeyIdleHook();
    InputEvent event;
    // A display whose input is gone for good answers as a user leaving with Esc would,
    // so every screen backs out instead of waiting for ever.
    if (!NextEvent(event, -1)) break;
    done = true;
    switch (event.kind) {
      case InputEvent::kKey:
        if (auto folded = FoldKey(event.raw)) {
          code = *folded;
        } else {
          done = false;  // a dropped key: read the next one
        }
        break;
      case InputEvent::kCode:
        code = event.code;
        break;
      case InputEvent::kLeftPress:
      case InputEvent::kRightPress:
        code = event.kind == InputEvent::kLeftPress ? key::LeftButton : key::RightButton;
        PressCell() = MouseCell{event.x, event.y};
        break;
      case InputEvent::kWheelUp:
        code = key::MouseUp;
        break;
      case InputEvent::kWheelDown:
        code = key::MouseDown;
        break;
    }
  }
  if (KeyFilterHook) KeyFilterHook(code);
  return code;
}

std::optional<MouseCell> LastPressCell() {
  return PressCell();
}

void PauseOrKey(int ms) {
  Display& display = CurrentDisplay();
  display.Present();
  for (int step = 1; step < ms / 100; ++step) {
    display.Sleep(100);
    if (KeyWaiting()) {
      GetKey();
      return;
    }
  }
}

bool KeyWaiting() {
  // Only keys count, as with the keyboard test of a PC: mouse events met on the way are
  // passed over, so a key behind them is still seen.
  InputEvent event;
  while (NextEvent(event, 0)) {
    if (IsKey(event)) {
      CurrentDisplay().unread = event;
      return true;
    }
  }
  return false;
}

RawKey ReadPlainKey() {
  CurrentDisplay().Present();
  InputEvent event;
  while (NextEvent(event, -1)) {
    if (event.kind == InputEvent::kKey) return event.raw;
    if (event.kind == InputEvent::kCode) return RawKey{event.code, 0};
  }
  return RawKey{key::Esc, 1};
}

}  // namespace tui
