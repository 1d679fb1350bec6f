/*
 * Serves as the test display: the Script helpers push InputEvents onto the current
 * HeadlessDisplay's deque, and PollEvent hands them out front first, one per call. The helpers
 * find that display through CurrentDisplay, so UseHeadless must come first; with any other display
 * the dynamic_cast throws std::bad_cast.
 */
#include "tui/headless.h"

#include <algorithm>

namespace tui {

bool HeadlessDisplay::PollEvent(InputEvent& event, int timeout_ms) {
  if (script.empty()) {
    // A wait for ever on an empty script would hang the test.
    if (timeout_ms < 0) throw ScriptExhausted();
    // With a zero or positive timeout an empty script just means nothing is waiting, which
    // KeyWaiting reads as no key.
    return false;
  }
  event = script.front();
  script.pop_front();
  return true;
}

void HeadlessDisplay::KeyWaitWhileSuspended() {
  ++suspended_key_waits;
  InputEvent event;
  PollEvent(event, -1);
}

HeadlessDisplay& UseHeadless() {
  auto display = std::make_unique<HeadlessDisplay>();
  HeadlessDisplay& ref = *display;
  SetDisplay(std::move(display));
  // The grid is cleared after the swap, so each test starts from blank cells whatever an earlier
  // test drew.
  std::fill(Cells().begin(), Cells().end(), Cell{});
  return ref;
}

namespace {
HeadlessDisplay& Script() {
  return dynamic_cast<HeadlessDisplay&>(CurrentDisplay());
}
}  // namespace

void ScriptKeys(std::initializer_list<KeyCode> codes) {
  for (KeyCode code : codes) {
    InputEvent event;
    event.kind = InputEvent::kCode;
    event.code = code;
    Script().script.push_back(event);
  }
}

void ScriptClick(int x, int y, bool left) {
  InputEvent event;
  event.kind = left ? InputEvent::kLeftPress : InputEvent::kRightPress;
  event.x = x;
  event.y = y;
  Script().script.push_back(event);
}

void ScriptRaw(RawKey raw) {
  InputEvent event;
  event.kind = InputEvent::kKey;
  event.raw = raw;
  Script().script.push_back(event);
}

size_t ScriptLeft() {
  // An event KeyWaiting has looked at is still unread.
  return Script().script.size() + (Script().unread ? 1 : 0);
}

}  // namespace tui
