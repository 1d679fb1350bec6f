// Keys and mouse as one-byte key codes, folded by the rules of a PC keyboard read:
// ordinary characters come back as themselves, extended keys (a 0 followed by a scan
// code) as scan code + 128 (scan codes 15..127 in the accepted ranges) or scan code + 6
// (128..140), and 128..133 are the mouse: wheel up/down steer lists like Up/Down,
// the right button is Esc and the left button is Enter.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace tui {

using KeyCode = uint8_t;

namespace key {
constexpr KeyCode Backspace = 8, Tab = 9, Enter = 13, Esc = 27, Space = 32;
constexpr KeyCode MouseUp = 128, MouseDown = 129, MouseLeft = 130, MouseRight = 131;
constexpr KeyCode RightButton = 132, LeftButton = 133;
constexpr KeyCode AltNine = 134, CtrlPgUp = 138, ShiftTab = 143, AltD = 160, AltF = 161, AltH = 163;
constexpr KeyCode F1 = 187, F2 = 188, F3 = 189, F4 = 190, F5 = 191, F6 = 192, F7 = 193, F8 = 194,
                  F9 = 195, F10 = 196;
constexpr KeyCode Home = 199, Up = 200, PgUp = 201, Left = 203, Right = 205, End = 207, Down = 208,
                  PgDn = 209, Ins = 210, Del = 211;
}  // namespace key

// A key as the keyboard service reports it: a character, or 0 and a scan code.
struct RawKey {
  uint8_t ascii = 0;
  uint8_t scan = 0;
};

// Folds a raw key into its key code; nullopt for the scan codes that are dropped.
std::optional<KeyCode> FoldKey(RawKey raw);

// One thing from the terminal (or from a test script).
struct InputEvent {
  enum Kind { kKey, kLeftPress, kRightPress, kWheelUp, kWheelDown, kCode } kind = kKey;
  RawKey raw;        // kKey
  int x = 0, y = 0;  // mouse presses: the screen cell (1-based) under the pointer
  KeyCode code = 0;  // kCode: a finished key code (test scripts)
};

extern bool MousePresent;
extern std::function<void()> KeyIdleHook;
extern std::function<void(KeyCode&)> KeyFilterHook;

void InitKeyboard();
// Waits for one key or mouse action and returns its code.
KeyCode GetKey();
// Pauses in 100 ms steps, at most (ms div 100 - 1) of them; a waiting key ends the pause
// and is consumed.
void PauseOrKey(int ms);
// The plain keyboard read used by the viewers' key waits: no mouse, no folding, no hooks.
RawKey ReadPlainKey();
// Whether a key is waiting (never blocks).
bool KeyWaiting();

// The screen cell of the mouse press behind the last 132/133 code that GetKey returned;
// nullopt when the last code did not come from a mouse press. Lists use it to move the
// highlight to the clicked row before they act on the press.
struct MouseCell {
  int x = 0, y = 0;
};
std::optional<MouseCell> LastPressCell();

}  // namespace tui
