/*
 * Tests the keyboard layer over a headless display. Raw keys, input events and clicks are put on
 * the display's script, then read back through GetKey, FoldKey, KeyWaiting, ReadPlainKey and
 * PauseOrKey. The fixture calls InitKeyboard both before and after each test, so an idle or filter
 * hook set by one test never reaches the next. CountingDisplay takes the place of the current
 * display whenever a test must count the pauses PauseOrKey makes.
 */
#include "tui/keys.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "tui/headless.h"

namespace tui {
namespace {

// A headless display that counts its pauses.
struct CountingDisplay : HeadlessDisplay {
  int sleeps = 0;
  // Every pause must be exactly 100 ms, so the number of calls alone measures how many steps
  // PauseOrKey took.
  void Sleep(int ms) override {
    EXPECT_EQ(ms, 100);
    ++sleeps;
  }
};

// The display object is handed to SetDisplay, and the returned reference points into it. Each call
// installs a fresh display, which is why the loops below take a new one for every case.
CountingDisplay& UseCounting() {
  auto display = std::make_unique<CountingDisplay>();
  CountingDisplay& ref = *display;
  SetDisplay(std::move(display));
  return ref;
}

void ScriptEvent(InputEvent::Kind kind) {
  InputEvent event;
  event.kind = kind;
  // The event carries only its kind. The dynamic_cast throws std::bad_cast if the current display
  // is not a HeadlessDisplay.
  dynamic_cast<HeadlessDisplay&>(CurrentDisplay()).script.push_back(event);
}

class KeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    display_ = &UseHeadless();
    InitKeyboard();
  }
  void TearDown() override { InitKeyboard(); }
  HeadlessDisplay* display_ = nullptr;
};

TEST_F(KeysTest, RawKeysFoldIntoKeyCodesAndDroppedOnesReadTheNextKey) {
  constexpr KeyCode kNext = 'z';
  struct Case {
    const char* name;
    RawKey raw;
    KeyCode expected;  // kNext: the key is dropped
  } cases[] = {
      {"a", {'a', 30}, 'a'},
      {"Enter", {13, 28}, 13},
      {"Esc", {27, 1}, 27},
      {"typed 0E1h", {0xE1, 0}, 0xE1},
      {"Shift-Tab", {0, 15}, key::ShiftTab},
      {"Alt-Q", {0, 16}, 144},
      {"Alt-P", {0, 25}, 153},
      {"Alt-A", {0, 30}, 158},
      {"Alt-D", {0, 32}, key::AltD},
      {"Alt-L", {0, 38}, 166},
      {"Alt-Z", {0, 44}, 172},
      {"Alt-M", {0, 50}, 178},
      {"F1", {0, 59}, key::F1},
      {"F10", {0, 68}, key::F10},
      {"Home", {0, 71}, key::Home},
      {"Up", {0, 72}, key::Up},
      {"PgUp", {0, 73}, key::PgUp},
      {"Left", {0, 75}, key::Left},
      {"Right", {0, 77}, key::Right},
      {"End", {0, 79}, key::End},
      {"Down", {0, 80}, key::Down},
      {"PgDn", {0, 81}, key::PgDn},
      {"Ins", {0, 82}, key::Ins},
      {"Del", {0, 83}, key::Del},
      {"Shift-F1", {0, 84}, 212},
      {"Alt-F10", {0, 113}, 241},
      {"Alt-1", {0, 120}, 248},
      {"Alt-8", {0, 127}, 255},
      {"Alt-9", {0, 128}, key::AltNine},
      {"Alt-0", {0, 129}, 135},
      {"Ctrl-PgUp", {0, 132}, key::CtrlPgUp},
      {"scan 140", {0, 140}, 146},
      {"Alt-Backspace", {0, 14}, kNext},
      {"keypad 5", {0, 76}, kNext},
      {"Esc scan", {0, 1}, kNext},
      {"Alt-[", {0, 26}, kNext},
      {"Alt-;", {0, 39}, kNext},
      {"Alt-,", {0, 51}, kNext},
      {"scan 69", {0, 69}, kNext},
      {"scan 74", {0, 74}, kNext},
      {"scan 78", {0, 78}, kNext},
      {"scan 141", {0, 141}, kNext},
      {"scan 255", {0, 255}, kNext},
  };
  // Each raw key is followed by 'z'. A kept key reads as its code, and 'z' then waits behind it. A
  // dropped key makes GetKey skip straight to 'z'. In the table, scans up to 127 read as scan +
  // 128 (Alt-Q 16 → 144, Shift-F1 84 → 212), and some above 128 read as scan + 6 (Alt-0 129 → 135,
  // scan 140 → 146).
  for (const Case& c : cases) {
    ScriptRaw(c.raw);
    ScriptKeys({kNext});
    EXPECT_EQ(GetKey(), c.expected) << c.name;
    if (c.expected != kNext) {
      EXPECT_EQ(GetKey(), kNext) << c.name;
    }
    // FoldKey agrees with GetKey: nullopt for exactly the keys GetKey dropped.
    EXPECT_EQ(FoldKey(c.raw), c.expected == kNext ? std::nullopt : std::optional(c.expected))
        << c.name;
  }
}

TEST_F(KeysTest, MouseEventsBecomeTheirCodesAndPressesRememberTheirCell) {
  ScriptClick(12, 7);
  EXPECT_EQ(GetKey(), key::LeftButton);
  ASSERT_TRUE(LastPressCell());
  EXPECT_EQ(LastPressCell()->x, 12);
  EXPECT_EQ(LastPressCell()->y, 7);

  // The third argument false makes the press a right button.
  ScriptClick(3, 20, false);
  EXPECT_EQ(GetKey(), key::RightButton);
  EXPECT_EQ(LastPressCell()->y, 20);

  // A wheel event reads as its code but forgets the last press cell.
  ScriptEvent(InputEvent::kWheelUp);
  EXPECT_EQ(GetKey(), key::MouseUp);
  EXPECT_FALSE(LastPressCell());
  ScriptClick(5, 5);
  EXPECT_EQ(GetKey(), key::LeftButton);
  ScriptEvent(InputEvent::kWheelDown);
  EXPECT_EQ(GetKey(), key::MouseDown);
  EXPECT_FALSE(LastPressCell());

  // Enter from the keyboard is 133's twin, but it carries no cell.
  ScriptClick(5, 5);
  // The first GetKey takes the click. The keyboard Enter read after it must clear the cell even
  // though it reads as a press-like code.
  ScriptKeys({key::Enter});
  GetKey();
  EXPECT_EQ(GetKey(), key::Enter);
  EXPECT_FALSE(LastPressCell());
}

// Both the idle hook and the display's present run once per GetKey: two reads give 2 and 2. The
// filter rewrites the code in place before it is returned.
TEST_F(KeysTest, GetKeyShowsTheScreenCallsTheIdleHookAndLetsTheFilterRewrite) {
  int idle = 0;
  KeyIdleHook = [&] { ++idle; };
  KeyFilterHook = [](KeyCode& code) {
    if (code == 'x') code = 'y';
  };
  ScriptKeys({'x', 'a'});
  EXPECT_EQ(GetKey(), 'y');
  EXPECT_EQ(GetKey(), 'a');
  EXPECT_EQ(idle, 2);
  EXPECT_EQ(display_->presents, 2);
  InitKeyboard();  // back to the empty hooks
  ScriptKeys({'x'});
  EXPECT_EQ(GetKey(), 'x');
}

TEST_F(KeysTest, PauseOrKeyCountsHundredMillisecondStepsFromOne) {
  struct Case {
    // One sleep fewer than ms / 100 and never below zero. For example 1000 → 9, 250 → 1, 199 → 0,
    // and -100 → 0.
    int ms, sleeps;
  } cases[] = {{150, 0}, {199, 0}, {200, 1}, {250, 1}, {1000, 9}, {5000, 49}, {-100, 0}};
  for (const Case& c : cases) {
    CountingDisplay& display = UseCounting();
    PauseOrKey(c.ms);
    EXPECT_EQ(display.sleeps, c.sleeps) << c.ms;
  }
}

TEST_F(KeysTest, PauseOrKeyEndsAtAWaitingKeyAndConsumesIt) {
  CountingDisplay& display = UseCounting();
  ScriptKeys({'q'});
  PauseOrKey(1000);
  // The waiting key stops the pause after its first step, and it is consumed rather than left for
  // the next read.
  EXPECT_EQ(display.sleeps, 1);
  EXPECT_EQ(ScriptLeft(), 0u);

  // Mouse actions do not cut the pause short, and do not hide a key behind them.
  CountingDisplay& again = UseCounting();
  // A wheel event alone never ends the pause, so all 9 steps of 1000 ms run.
  ScriptEvent(InputEvent::kWheelDown);
  PauseOrKey(1000);
  EXPECT_EQ(again.sleeps, 9);
  CountingDisplay& third = UseCounting();
  // A click ahead of the key is skipped, and the key still ends the pause after one step with both
  // taken off the script.
  ScriptClick(1, 1);
  ScriptKeys({'q'});
  PauseOrKey(1000);
  EXPECT_EQ(third.sleeps, 1);
  EXPECT_EQ(ScriptLeft(), 0u);
}

TEST_F(KeysTest, KeyWaitingLeavesTheKeyForTheNextRead) {
  EXPECT_FALSE(KeyWaiting());
  ScriptRaw({0, 59});
  EXPECT_TRUE(KeyWaiting());
  // Peeking twice leaves the scripted key in place, as the count of 1 shows.
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(ScriptLeft(), 1u);
  EXPECT_EQ(GetKey(), key::F1);
  EXPECT_FALSE(KeyWaiting());
}

TEST_F(KeysTest, ReadPlainKeySkipsTheMouseAndDoesNotFold) {
  int filtered = 0;
  // Counts filter calls to show that ReadPlainKey bypasses the filter hook.
  KeyFilterHook = [&](KeyCode&) { ++filtered; };
  ScriptClick(4, 4);
  ScriptRaw({0, 59});
  const RawKey raw = ReadPlainKey();
  EXPECT_EQ(raw.ascii, 0);
  EXPECT_EQ(raw.scan, 59);
  ScriptKeys({'k'});
  EXPECT_EQ(ReadPlainKey().ascii, 'k');
  EXPECT_EQ(filtered, 0);
  EXPECT_EQ(ScriptLeft(), 0u);
}

TEST_F(KeysTest, AReadWithNoInputLeftAnswersEsc) {
  // A display that can never deliver (the do-nothing default) must not hang the program.
  SetDisplay(nullptr);
  // With no display set, each read answers Esc, and KeyWaiting reports no key.
  EXPECT_EQ(GetKey(), key::Esc);
  EXPECT_EQ(ReadPlainKey().ascii, key::Esc);
  EXPECT_FALSE(KeyWaiting());
}

}  // namespace
}  // namespace tui
