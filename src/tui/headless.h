// The headless display for tests: the grid is never rendered, input comes from a script,
// pauses take no time, and asking for input after the script has run out throws
// ScriptExhausted, so a test that waits for a key it did not script fails instead of
// hanging.
#pragma once

#include <deque>
#include <functional>
#include <initializer_list>
#include <stdexcept>

#include "tui/display.h"

namespace tui {

struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("the test's key script has run out") {}
};

struct HeadlessDisplay : Display {
  std::deque<InputEvent> script;
  int presents = 0;
  int beeps = 0;
  int suspends = 0;
  int resumes = 0;
  int suspended_key_waits = 0;
  // Called at every Present: a test can look at the screen as it was sent out (before a
  // key wait clears it again).
  std::function<void()> on_present;
  void Present() override {
    ++presents;
    if (on_present) on_present();
  }
  bool PollEvent(InputEvent& event, int timeout_ms) override;
  void Beep() override { ++beeps; }
  void Suspend() override { ++suspends; }
  void Resume() override { ++resumes; }
  // Takes one event of the script, as the real wait takes one key.
  void KeyWaitWhileSuspended() override;
};

// Installs a fresh headless display with a cleared grid and returns it.
HeadlessDisplay& UseHeadless();
// Adds finished key codes to the current headless script.
void ScriptKeys(std::initializer_list<KeyCode> codes);
// Adds a left (or right) press on screen cell (x, y).
void ScriptClick(int x, int y, bool left = true);
// Adds raw keys (character, or 0 + scan code) that go through the folding rules.
void ScriptRaw(RawKey raw);
// Events still unread.
size_t ScriptLeft();

}  // namespace tui
