// The terminal display: its tables as pure functions, and the renderer itself driven
// through a pseudo-terminal (bytes typed in, escape sequences read back).
#include <curses.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "tui/headless.h"
#include "tui/keys.h"
#include "tui/screen.h"
#include "tui/terminal_internal.h"

namespace tui {
namespace {

using terminal::AltCursesKeyToRaw;
using terminal::AltKeyToRaw;
using terminal::CursesKeyToRaw;

// What a raw key finally reads as (nullopt: not a key, or dropped by the folding).
std::optional<KeyCode> Folded(std::optional<RawKey> raw) {
  // A raw key the table could not map stays nullopt. Otherwise FoldKey decides, and it may still
  // drop the key.
  return raw ? FoldKey(*raw) : std::nullopt;
}

// The cases map F1–F10 directly and shifted, control and alt function keys to consecutive codes
// (KEY_F(13) → 212, KEY_F(25) → 222, KEY_F(49) → 232). Keypad corners, Find, Select and Shift-Up
// stand in for the plain movement keys. F11, keypad 5 and plain letters give nullopt.
TEST(TerminalTables, CursesKeysBecomePcKeys) {
  struct Case {
    const char* name;
    int curses_key;
    std::optional<KeyCode> code;
  } cases[] = {
      {"F1", KEY_F(1), key::F1},
      {"F10", KEY_F(10), key::F10},
      {"F11", KEY_F(11), std::nullopt},
      {"Shift-F1", KEY_F(13), 212},
      {"Shift-F10", KEY_F(22), 221},
      {"Ctrl-F1", KEY_F(25), 222},
      {"Ctrl-F10", KEY_F(34), 231},
      {"Alt-F1", KEY_F(49), 232},
      {"Alt-F10", KEY_F(58), 241},
      {"Home", KEY_HOME, key::Home},
      {"Up", KEY_UP, key::Up},
      {"PgUp", KEY_PPAGE, key::PgUp},
      {"Left", KEY_LEFT, key::Left},
      {"Right", KEY_RIGHT, key::Right},
      {"End", KEY_END, key::End},
      {"Down", KEY_DOWN, key::Down},
      {"PgDn", KEY_NPAGE, key::PgDn},
      {"Ins", KEY_IC, key::Ins},
      {"Del", KEY_DC, key::Del},
      {"keypad Home", KEY_A1, key::Home},
      {"keypad PgDn", KEY_C3, key::PgDn},
      {"keypad 5", KEY_B2, std::nullopt},
      {"Home as Find (ESC [1~)", KEY_FIND, key::Home},
      {"End as Select (ESC [4~)", KEY_SELECT, key::End},
      {"Shift-Tab", KEY_BTAB, key::ShiftTab},
      {"Shift-Up", KEY_SR, key::Up},
      {"Backspace", KEY_BACKSPACE, key::Backspace},
      {"DEL byte", 127, key::Backspace},
      {"keypad Enter", KEY_ENTER, key::Enter},
      {"LF", '\n', key::Enter},
      {"CR", '\r', key::Enter},
      {"a letter", 'a', std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(Folded(CursesKeyToRaw(c.curses_key)), c.code) << c.name;

  // Extended terminfo names with modifier 5 map to control keys. kUP5 has no entry, yet every name
  // ExtendedKeyNames lists must map to something.
  EXPECT_EQ(Folded(terminal::ExtendedKeyToRaw("kPRV5")), key::CtrlPgUp);
  EXPECT_EQ(Folded(terminal::ExtendedKeyToRaw("kLFT5")), 243);
  EXPECT_EQ(Folded(terminal::ExtendedKeyToRaw("kHOM5")), 247);
  EXPECT_EQ(terminal::ExtendedKeyToRaw("kUP5"), std::nullopt);
  for (std::string_view name : terminal::ExtendedKeyNames()) {
    EXPECT_TRUE(terminal::ExtendedKeyToRaw(name)) << name;
  }
}

TEST(TerminalTables, AltKeysBecomeTheirScanCodes) {
  struct Case {
    int ch;
    std::optional<KeyCode> code;
  } cases[] = {
      {'d', key::AltD},    {'D', key::AltD},    {'h', key::AltH},    {'H', key::AltH},
      {'q', 144},          {'p', 153},          {'a', 158},          {'l', 166},
      {'z', 172},          {'m', 178},          {'1', 248},          {'8', 255},
      {'9', 134},          {'0', 135},          {'-', 136},          {'=', 137},
      {127, std::nullopt}, {';', std::nullopt}, {'!', std::nullopt}, {200, std::nullopt},
  };
  // Letters match in either case. '1'–'8' give 248–255, and '9', '0', '-', '=' give 134–137. DEL,
  // punctuation and bytes above 127 give nothing.
  for (const Case& c : cases) EXPECT_EQ(Folded(AltKeyToRaw(c.ch)), c.code) << c.ch;
  // With Alt, only F1–F10 are mapped (→ 232–241); Alt plus an arrow gives nullopt.
  EXPECT_EQ(Folded(AltCursesKeyToRaw(KEY_F(1))), 232);
  EXPECT_EQ(Folded(AltCursesKeyToRaw(KEY_F(10))), 241);
  EXPECT_EQ(AltCursesKeyToRaw(KEY_UP), std::nullopt);
}

TEST(TerminalTables, Cp437GlyphsAndTheirWayBack) {
  struct Case {
    uint8_t byte;
    char32_t glyph;
  } cases[] = {
      {0x00, U' '},      {0x01, U'\u263A'}, {0x03, U'\u2665'}, {0x18, U'\u2191'}, {0x19, U'\u2193'},
      {0x1A, U'\u2192'}, {0x20, U' '},      {0x41, U'A'},      {0x7E, U'~'},      {0x7F, U'\u2302'},
      {0x81, U'\u00FC'}, {0x82, U'\u00E9'}, {0x9E, U'\u20A7'}, {0xB0, U'\u2591'}, {0xB3, U'\u2502'},
      {0xBA, U'\u2551'}, {0xC4, U'\u2500'}, {0xC9, U'\u2554'}, {0xCD, U'\u2550'}, {0xDA, U'\u250C'},
      {0xDB, U'\u2588'}, {0xE1, U'\u00DF'}, {0xE3, U'\u03C0'}, {0xF8, U'\u00B0'}, {0xFA, U'\u00B7'},
      {0xFD, U'\u00B2'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
  };
  // Byte 0x00 shows as a blank. The round trip below therefore starts at 0x20, because a blank
  // maps back to 0x20 rather than 0.
  for (const Case& c : cases) EXPECT_EQ(terminal::Cp437ToUnicode(c.byte), c.glyph) << +c.byte;
  // Every glyph above 7Fh is distinct, so what a user types comes back as its own byte.
  for (int byte = 0x20; byte < 0x100; ++byte) {
    EXPECT_EQ(terminal::UnicodeToCp437(terminal::Cp437ToUnicode(byte)), byte) << byte;
  }
  // A code point outside the table gives nullopt rather than a byte.
  EXPECT_EQ(terminal::UnicodeToCp437(U'\u20AC'), std::nullopt);
}

TEST(TerminalTables, MonochromeShowsHighlightsInReverse) {
  const auto row = [](std::initializer_list<std::pair<int, uint8_t>> runs) {
    std::vector<uint8_t> attrs;
    for (auto [count, attr] : runs) attrs.insert(attrs.end(), count, attr);
    return attrs;
  };
  const auto reversed = [](const std::vector<uint8_t>& attrs) {
    terminal::MonoLook looks[80];
    // MonochromeRow reads exactly 80 attributes and fills one look per column.
    terminal::MonochromeRow(attrs.data(), looks);
    std::string marks;
    for (const auto& look : looks) marks += look.reverse ? 'R' : '.';
    return marks;
  };
  // Area list: plain rows on blue, the highlight bar on red.
  EXPECT_EQ(reversed(row({{2, Attr(14, 1)}, {76, Attr(14, 4)}, {2, Attr(14, 1)}})),
            ".." + std::string(76, 'R') + "..");
  // File list: the highlighted row is black inside the blue frame.
  EXPECT_EQ(reversed(row({{1, Attr(14, 1)}, {78, Attr(15, 0)}, {1, Attr(14, 1)}})),
            "." + std::string(78, 'R') + ".");
  // The background pattern and black screens stay plain; a grey field is reversed.
  EXPECT_EQ(reversed(row({{80, Attr(1, 0)}})), std::string(80, '.'));
  EXPECT_EQ(reversed(row({{10, Attr(7, 0)}, {5, Attr(0, 7)}, {65, Attr(7, 0)}})),
            std::string(10, '.') + "RRRRR" + std::string(65, '.'));
  // Black touching the row's edge is not framed by blue.
  EXPECT_EQ(reversed(row({{40, Attr(7, 0)}, {40, Attr(14, 1)}})), std::string(80, '.'));

  terminal::MonoLook looks[80];
  const auto bright = row({{40, Attr(15, 1)}, {40, Attr(7, 1)}});
  terminal::MonochromeRow(bright.data(), looks);
  // A bright foreground (15 on 1) is shown in bold, while foreground 7 is not.
  EXPECT_TRUE(looks[0].bold);
  EXPECT_FALSE(looks[79].bold);
}

// A pseudo-terminal of a given size with the renderer opened on its far side.
class PtyTerminal : public ::testing::Test {
 protected:
  // Both streams sit on separate dups of the slave, so closing one FILE leaves the other and
  // slave_ open. The reader thread starts before the renderer opens, which drains its output as it
  // is written so the pty's buffer never fills.
  void Open(int cols, int rows, bool mouse = true, const char* term = "xterm-256color") {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(cols);
    size.ws_row = static_cast<unsigned short>(rows);
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    out_ = fdopen(dup(slave_), "w");
    in_ = fdopen(dup(slave_), "r");
    reader_ = std::thread([this] { Drain(); });
    UseHeadless();
    auto display = terminal::OpenOn(out_, in_, term, TerminalOptions{mouse});
    // ASSERT inside this void helper returns from Open only, so the test body goes on with the
    // headless display.
    ASSERT_TRUE(display);
    SetDisplay(std::move(display));
  }
  // The terminal display is closed first, so its last output is written while the reader still
  // runs. The reader is then joined before the descriptors it polls are closed.
  void TearDown() override {
    UseHeadless();  // closes the terminal display
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (out_) std::fclose(out_);
    if (in_) std::fclose(in_);
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  void Drain() {
    char buffer[4096];
    while (!stop_) {
      pollfd fd{master_, POLLIN, 0};
      // The 20 ms poll timeout lets the loop see stop_ even when the terminal writes nothing.
      if (poll(&fd, 1, 20) <= 0) continue;
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) continue;
      std::lock_guard lock(mutex_);
      output_.append(buffer, n);
    }
  }
  void Type(const std::string& bytes) {
    // Bytes written to the master side arrive as keyboard input on the slave side that the
    // renderer reads.
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Everything written since the last call, once the terminal has been quiet a moment.
  std::string Sent() {
    // Waits in 20 ms steps until the output has not grown since the last look. It looks at least
    // four times, and gives up after 100 steps (about two seconds).
    size_t last = 0;
    for (int i = 0; i < 100; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      std::lock_guard lock(mutex_);
      if (output_.size() == last && i > 2) break;
      last = output_.size();
    }
    std::lock_guard lock(mutex_);
    // taken_ marks what earlier calls already returned, so each call yields only the new bytes.
    std::string sent = output_.substr(taken_);
    taken_ = output_.size();
    return sent;
  }
  int master_ = -1, slave_ = -1;
  FILE* out_ = nullptr;
  FILE* in_ = nullptr;
  std::thread reader_;
  std::atomic<bool> stop_ = false;
  std::mutex mutex_;
  std::string output_;
  size_t taken_ = 0;
};

TEST_F(PtyTerminal, TypedSequencesArriveAsKeyCodes) {
  Open(100, 30);
  struct Case {
    const char* name;
    std::string typed;
    KeyCode code;
  } cases[] = {
      {"Up", "\x1b[A", key::Up},
      {"F1", "\x1bOP", key::F1},
      {"F10", "\x1b[21~", key::F10},
      {"Shift-Tab", "\x1b[Z", key::ShiftTab},
      {"Ctrl-PgUp", "\x1b[5;5~", key::CtrlPgUp},
      {"Alt-D",
       "\x1b"
       "d",
       key::AltD},
      {"Alt-9",
       "\x1b"
       "9",
       key::AltNine},
      {"lone Esc", "\x1b", key::Esc},
      {"Enter", "\r", key::Enter},
      {"Backspace", "\x7f", key::Backspace},
      {"e acute", "\xc3\xa9", 0x82},
      {"Ctrl-A", "\x01", 1},
      {"Del", "\x1b[3~", key::Del},
      {"an unknown sequence is dropped whole", "\x1b[99;7~x", 'x'},
      {"Up in cursor normal mode", "\x1b[A", key::Up},
      {"Home of a console", "\x1b[1~", key::Home},
      {"End in cursor normal mode", "\x1b[F", key::End},
  };
  // Each sequence is typed and read one at a time. An unknown sequence is discarded whole, so the
  // next read is the 'x' after it. The two UTF-8 bytes of é come back as the single byte 0x82.
  for (const Case& c : cases) {
    Type(c.typed);
    EXPECT_EQ(GetKey(), c.code) << c.name;
  }
}

TEST_F(PtyTerminal, MousePressesReportTheirGridCellInACentredScreen) {
  // The 80 × 25 grid is centred: (100 - 80) / 2 = 10 columns and (30 - 25) / 2 = 2 rows. The SGR
  // report at 15;5 gives cell 15 - 10 = 5, 5 - 2 = 3, and 90;27 gives 80, 25. Wheel reports give
  // no cell.
  Open(100, 30);  // the grid starts at terminal column 11, row 3
  struct Case {
    std::string typed;
    KeyCode code;
    int x, y;
  } cases[] = {
      {"\x1b[<0;15;5M", key::LeftButton, 5, 3},
      {"\x1b[<2;90;27M", key::RightButton, 80, 25},
      {"\x1b[<64;20;20M", key::MouseUp, 0, 0},
      {"\x1b[<65;20;20M", key::MouseDown, 0, 0},
  };
  for (const Case& c : cases) {
    Type(c.typed);
    EXPECT_EQ(GetKey(), c.code) << c.typed.substr(1);
    if (c.x == 0) {
      EXPECT_FALSE(LastPressCell());
    } else {
      ASSERT_TRUE(LastPressCell());
      EXPECT_EQ(LastPressCell()->x, c.x);
      EXPECT_EQ(LastPressCell()->y, c.y);
    }
  }
  // A release alone is no key: the next key is what GetKey returns.
  Type("\x1b[<0;15;5m");
  Type("x");
  EXPECT_EQ(GetKey(), 'x');
}

TEST_F(PtyTerminal, TheOlderMouseReportsOfTmuxWorkToo) {
  Open(80, 25, true, "tmux-256color");
  // Each report is ESC [ M followed by the button, x and y, each offset by 32. On an 80 × 25
  // terminal there is no centring offset, so 7, 9 stays 7, 9.
  const auto report = [](int button, int x, int y) {
    return std::string("\x1b[M") + static_cast<char>(32 + button) + static_cast<char>(32 + x) +
           static_cast<char>(32 + y);
  };
  Type(report(65, 40, 12));
  EXPECT_EQ(GetKey(), key::MouseDown);
  Type(report(0, 7, 9));
  EXPECT_EQ(GetKey(), key::LeftButton);
  ASSERT_TRUE(LastPressCell());
  EXPECT_EQ(LastPressCell()->x, 7);
  EXPECT_EQ(LastPressCell()->y, 9);
}

TEST_F(PtyTerminal, WithoutMouseCaptureClicksAreNotAsked) {
  Open(80, 25, false);
  CurrentDisplay().Present();
  // With mouse capture off, the renderer never sends the request to report button presses, and
  // MousePresent stays false.
  EXPECT_EQ(Sent().find("\x1b[?1000h"), std::string::npos);
  EXPECT_FALSE(MousePresent);
}

TEST_F(PtyTerminal, PresentSendsOnlyWhatChanged) {
  Open(80, 25);
  ShowTitleScreen();
  CurrentDisplay().Present();
  // The first Present sends the whole screen.
  const std::string full = Sent();
  EXPECT_NE(full.find("MORVEL - The P.L.X. File Area Manager"), std::string::npos);
  EXPECT_NE(full.find("<<>> MORVEL"), std::string::npos);

  WriteAt(30, 12, 15, 4, "Q\xc4\xb3\xfe");
  CurrentDisplay().Present();
  // Only the four changed cells follow, with each byte sent as its CP437 glyph in UTF-8. The
  // output stays under 60 bytes and under a twentieth of the full repaint.
  const std::string change = Sent();
  EXPECT_NE(change.find("Q\u2500\u2502\u25a0"), std::string::npos);
  EXPECT_LT(change.size(), 60u) << change;
  EXPECT_GT(full.size(), 20 * change.size());

  CurrentDisplay().Present();
  // With no change at all, Present sends almost nothing.
  EXPECT_LT(Sent().size(), 8u);
}

TEST_F(PtyTerminal, ASmallTerminalShowsANoticeUntilItIsResized) {
  Open(80, 24);
  ShowTitleScreen();
  CurrentDisplay().Present();
  // One row short of 25: the notice names the needed size and the actual size, and the grid itself
  // is not drawn.
  const std::string notice = Sent();
  EXPECT_NE(notice.find("80 x 25"), std::string::npos) << notice;
  EXPECT_NE(notice.find("80 x 24"), std::string::npos) << notice;
  EXPECT_EQ(notice.find("File Area Manager"), std::string::npos);

  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &size), 0);
  std::raise(SIGWINCH);  // the pty is not our controlling terminal: tell ncurses ourselves
  // KeyWaiting is the only call between the resize and Sent, so the renderer handles the new size
  // and repaints during that input check.
  EXPECT_FALSE(KeyWaiting());
  EXPECT_NE(Sent().find("File Area Manager"), std::string::npos);
}

TEST_F(PtyTerminal, NoColorShowsHighlightsInReverseVideo) {
  // NO_COLOR is set only while Open runs, so the renderer reads it when it opens.
  setenv("NO_COLOR", "1", 1);
  Open(80, 25);
  unsetenv("NO_COLOR");
  ClearRect(1, 1, 80, 25, 11, 1);
  WriteAt(3, 5, 14, 4, "highlighted");
  CurrentDisplay().Present();
  const std::string sent = Sent();
  // The highlight goes out in reverse video (SGR 7), and neither the blue nor the red background
  // sequence is sent.
  EXPECT_NE(sent.find("7mhighlighted"), std::string::npos) << sent;
  EXPECT_EQ(sent.find("\x1b[44m"), std::string::npos);
  EXPECT_EQ(sent.find("\x1b[41m"), std::string::npos);
}

TEST_F(PtyTerminal, SuspendGivesTheTerminalToAChildAndResumeRepaintsEverything) {
  Open(80, 25);
  ShowTitleScreen();
  CurrentDisplay().Present();
  Sent();
  CurrentDisplay().Suspend();
  const std::string suspended = Sent();
  EXPECT_NE(suspended.find("\x1b[?1049l"), std::string::npos);    // the user's own screen
  EXPECT_NE(suspended.find("\x1b[H\x1b[2J"), std::string::npos);  // cleared for the child
  // While suspended, a Present writes nothing at all.
  CurrentDisplay().Present();                                     // nothing while away
  EXPECT_EQ(Sent(), "");
  CurrentDisplay().Resume();
  // After Resume the whole screen is sent again, not just the cells that changed.
  CurrentDisplay().Present();
  EXPECT_NE(Sent().find("File Area Manager"), std::string::npos);
}

TEST_F(PtyTerminal, TheCursorShowsItsShapeAndPlaceInTheCentredScreen) {
  Open(100, 30);
  SetCursorPos(5, 3);
  CursorBlock();
  CurrentDisplay().Present();
  std::string sent = Sent();
  // The block cursor is sent as shape 2, and position 5, 3 as row 3 + 2 and column 5 + 10 in the
  // centred screen.
  EXPECT_NE(sent.find("\x1b[2 q"), std::string::npos) << sent;
  EXPECT_NE(sent.find("\x1b[5;15H"), std::string::npos) << sent;  // row 3+2, column 5+10
  CursorNormal();
  CurrentDisplay().Present();
  EXPECT_NE(Sent().find("\x1b[4 q"), std::string::npos);
  CursorOff();
  CurrentDisplay().Present();
  // Turning the cursor off sends the hide-cursor sequence.
  EXPECT_NE(Sent().find("\x1b[?25l"), std::string::npos);
}

TEST_F(PtyTerminal, EightColourTerminalsShowBrightForegroundsInBold) {
  Open(80, 25, true, "xterm");
  ClearRect(1, 1, 80, 25, 7, 0);
  WriteAt(3, 5, 14, 1, "bright");
  CurrentDisplay().Present();
  const std::string sent = Sent();
  // With only eight colours, foreground 14 goes out as bold plus yellow 33, over background 1 as
  // blue 44.
  EXPECT_NE(sent.find("\x1b[0;1m\x1b[33m\x1b[44mbright"), std::string::npos) << sent;
}

TEST_F(PtyTerminal, CloseGivesTheTerminalBackOnceAndLaterCallsDoNothing) {
  Open(80, 25);
  CurrentDisplay().Present();
  Sent();
  CurrentDisplay().Close();
  const std::string closing = Sent();
  EXPECT_NE(closing.find("\x1b[?1049l"), std::string::npos);  // leaves the alternate screen
  // The second Close writes nothing, and later drawing and Present calls send nothing either.
  CurrentDisplay().Close();
  WriteAt(1, 1, 7, 0, "after");
  CurrentDisplay().Present();
  EXPECT_EQ(Sent(), "");
}

}  // namespace
}  // namespace tui
