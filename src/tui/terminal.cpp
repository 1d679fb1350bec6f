// The terminal display: the grid through ncursesw, keys and mouse back as PC keys. All
// ncurses calls of the program are in this file.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "tui/display.h"
#include "tui/terminal_internal.h"
// Last: it defines every capability name as a macro.
#include <term.h>

namespace tui {
namespace {

constexpr int kCells = kColumns * kRows;
// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) in curses numbers.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
// A lone Esc must feel instant; Alt sequences arrive well within this.
constexpr int kEscDelayMs = 25;
// Reads that fail in a row while waiting for ever: the terminal is gone.
constexpr int kLostInputErrors = 100;

enum class Colours { kMono, kEight, kSixteen };

InputEvent KeyEvent(RawKey raw) {
  InputEvent event;
  event.kind = InputEvent::kKey;
  event.raw = raw;
  return event;
}

// Wide characters need a UTF-8 locale; take the user's, or C.UTF-8 where theirs is not.
void UseUtf8Locale() {
  // Only the character type: numbers must keep their decimal point whatever the locale.
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

// A string capability of the terminal; nullptr when it has none.
const char* Capability(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  return value == nullptr || value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

struct TerminalDisplay final : Display {
  SCREEN* screen = nullptr;
  FILE* out = nullptr;
  FILE* in = nullptr;
  bool open = false;
  bool suspended = false;
  Colours colours = Colours::kMono;
  int pair_base = 1;  // 0 where the terminal has exactly 64 pairs
  std::array<Cell, kCells> shown{};
  bool shown_valid = false;
  int term_lines = -1, term_cols = -1;
  int left = 0, top = 0;
  bool fits = false;
  int cursor_visibility = -1;
  // DECSCUSR where the terminal has it: steady underline (normal) and block (insert).
  const char* set_shape = nullptr;
  const char* reset_shape = nullptr;
  int cursor_shape = -1;
  std::vector<std::pair<int, RawKey>> extended_keys;
  int lost_reads = 0;

  ~TerminalDisplay() override {
    Close();
    if (screen) delscreen(screen);
  }

  void Present() override;
  bool PollEvent(InputEvent& event, int timeout_ms) override;
  void Sleep(int ms) override { napms(ms); }
  void Beep() override {
    if (open && !suspended) beep();
  }
  void Suspend() override;
  void Resume() override;
  void KeyWaitWhileSuspended() override;
  void Close() override;

  void SetUpColours();
  void SetUpKeys(const TerminalOptions& options);
  short PairFor(int fg, int bg) const;
  void Layout();
  void DrawRow(int y);
  void DrawNotice();
  void ShowCursor();
  void Send(const char* sequence);
  void ResetCursorShape();
  std::optional<RawKey> FromCursesKey(int key) const;
  std::optional<InputEvent> AfterEscape();
  bool SkipUnknownSequence(wint_t introducer);
  bool MouseEvent(InputEvent& event);
};

void TerminalDisplay::SetUpColours() {
  const char* no_color = std::getenv("NO_COLOR");
  if ((no_color && *no_color) || !has_colors() || start_color() == ERR) return;
  if (COLORS >= 16 && COLOR_PAIRS > 8 * 16) {
    colours = Colours::kSixteen;
  } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
    colours = Colours::kEight;
    if (COLOR_PAIRS == 64) {
      // Pair 0 cannot be redefined: make the default colours black on black instead.
      pair_base = 0;
      assume_default_colors(COLOR_BLACK, COLOR_BLACK);
    }
  } else {
    return;
  }
  const int fgs = colours == Colours::kSixteen ? 16 : 8;
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < fgs; ++fg) {
      const short pair = PairFor(fg, bg);
      if (pair > 0) init_pair(pair, kCursesColour[fg & 7] + (fg & 8), kCursesColour[bg]);
    }
  }
}

short TerminalDisplay::PairFor(int fg, int bg) const {
  switch (colours) {
    case Colours::kSixteen:
      return static_cast<short>(1 + bg * 16 + fg);
    case Colours::kEight:
      return static_cast<short>(pair_base + bg * 8 + (fg & 7));
    case Colours::kMono:
      break;
  }
  return 0;
}

void TerminalDisplay::SetUpKeys(const TerminalOptions& options) {
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  set_escdelay(kEscDelayMs);
  // Cursor keys in the terminal's normal mode, for terminals that ignore the keypad
  // mode ncurses asks for; a sequence the description already gives keeps its meaning.
  constexpr std::pair<const char*, int> kNormalModeKeys[] = {
      {"\033[A", KEY_UP},   {"\033[B", KEY_DOWN}, {"\033[C", KEY_RIGHT}, {"\033[D", KEY_LEFT},
      {"\033[H", KEY_HOME}, {"\033[F", KEY_END},  {"\033[1~", KEY_HOME}, {"\033[4~", KEY_END},
      {"\033OA", KEY_UP},   {"\033OB", KEY_DOWN}, {"\033OC", KEY_RIGHT}, {"\033OD", KEY_LEFT},
      {"\033OH", KEY_HOME}, {"\033OF", KEY_END},
  };
  for (const auto& [sequence, code] : kNormalModeKeys) {
    if (key_defined(sequence) == 0) define_key(sequence, code);
  }
  for (std::string_view name : terminal::ExtendedKeyNames()) {
    const char* sequence = Capability(std::string(name).c_str());
    if (sequence == nullptr) continue;
    const int code = key_defined(sequence);
    if (code > 0) extended_keys.emplace_back(code, *terminal::ExtendedKeyToRaw(name));
  }
  MousePresent = false;
  if (options.mouse) {
    // Presses and the wheel only: no click resolution (it would delay every press) and
    // no pointer motion.
    mouseinterval(0);
    MousePresent = mousemask(ALL_MOUSE_EVENTS, nullptr) != 0;
  }
}

void TerminalDisplay::Layout() {
  if (term_lines == LINES && term_cols == COLS) return;
  term_lines = LINES;
  term_cols = COLS;
  fits = term_cols >= kColumns && term_lines >= kRows;
  left = fits ? (term_cols - kColumns) / 2 : 0;
  top = fits ? (term_lines - kRows) / 2 : 0;
  // A resized terminal may have reflowed what it showed: repaint everything.
  werase(stdscr);
  clearok(curscr, TRUE);
  shown_valid = false;
  cursor_visibility = -1;
}

void TerminalDisplay::DrawRow(int y) {
  const Cell* row = &Cells()[(y - 1) * kColumns];
  uint8_t attrs[kColumns];
  terminal::MonoLook looks[kColumns];
  for (int x = 0; x < kColumns; ++x) attrs[x] = row[x].attr;
  if (colours == Colours::kMono) terminal::MonochromeRow(attrs, looks);
  for (int x = 0; x < kColumns; ++x) {
    // The blink bit (background 8..15) shows as its background colour 0..7.
    const int fg = attrs[x] & 0x0F;
    const int bg = (attrs[x] >> 4) & 0x07;
    attr_t attr = A_NORMAL;
    if (colours == Colours::kMono) {
      if (looks[x].reverse) attr |= A_REVERSE;
      if (looks[x].bold) attr |= A_BOLD;
    } else if (colours == Colours::kEight && fg >= 8) {
      attr |= A_BOLD;
    }
    const wchar_t glyph[2] = {static_cast<wchar_t>(terminal::Cp437ToUnicode(row[x].ch)), 0};
    cchar_t cell;
    setcchar(&cell, glyph, attr, PairFor(fg, bg), nullptr);
    mvwadd_wch(stdscr, top + y - 1, left + x, &cell);
  }
}

void TerminalDisplay::DrawNotice() {
  werase(stdscr);
  const std::string size = std::to_string(term_cols) + " x " + std::to_string(term_lines);
  const std::string texts[2][2] = {
      {"MORVEL needs a terminal of 80 x 25.", "Needs 80 x 25"},
      {"This one is " + size + ": please enlarge it.", "Now " + size},
  };
  const int first_row = term_lines / 2 - 1;
  for (int i = 0; i < 2; ++i) {
    const int row = first_row + i;
    if (row < 0 || row >= term_lines) continue;
    for (const std::string& text : texts[i]) {
      const int width = static_cast<int>(text.size());
      if (width > term_cols) continue;
      wattr_set(stdscr, A_NORMAL, PairFor(7, 0), nullptr);
      mvwaddstr(stdscr, row, (term_cols - width) / 2, text.c_str());
      break;
    }
  }
  wattr_set(stdscr, A_NORMAL, 0, nullptr);
  if (cursor_visibility != 0) curs_set(0);
  cursor_visibility = 0;
}

void TerminalDisplay::ShowCursor() {
  int x, y, start, end;
  GetCursorState(x, y, start, end);
  // A start line below the end line hides the cursor; a tall one is the insert block.
  const bool block = end - start >= 3;
  int visibility = start > end ? 0 : 1;
  if (visibility == 1 && set_shape != nullptr) {
    const int shape = block ? 2 : 4;
    if (shape != cursor_shape) Send(tiparm(set_shape, shape));
    cursor_shape = shape;
  } else if (visibility == 1 && block) {
    visibility = 2;  // without shapes, the "very visible" cursor stands in for the block
  }
  if (visibility != cursor_visibility) {
    if (curs_set(visibility) == ERR && visibility == 2) curs_set(1);
    cursor_visibility = visibility;
  }
  x = std::clamp(x, 1, kColumns);
  y = std::clamp(y, 1, kRows);
  wmove(stdscr, top + y - 1, left + x - 1);
}

void TerminalDisplay::Present() {
  if (!open || suspended) return;
  Layout();
  if (!fits) {
    DrawNotice();
  } else {
    for (int y = 1; y <= kRows; ++y) {
      const size_t at = static_cast<size_t>(y - 1) * kColumns;
      if (shown_valid &&
          std::equal(shown.begin() + at, shown.begin() + at + kColumns, Cells().begin() + at)) {
        continue;
      }
      DrawRow(y);
    }
    shown = Cells();
    shown_valid = true;
    ShowCursor();
  }
  wrefresh(stdscr);
}

std::optional<RawKey> TerminalDisplay::FromCursesKey(int key) const {
  for (const auto& [code, raw] : extended_keys) {
    if (code == key) return raw;
  }
  return terminal::CursesKeyToRaw(key);
}

std::optional<InputEvent> TerminalDisplay::AfterEscape() {
  // Alt+key arrives as ESC and the key at once; ncurses has already waited the Esc
  // delay, so whatever belongs to the ESC is read by now.
  wtimeout(stdscr, 0);
  wint_t next = 0;
  const int kind = wget_wch(stdscr, &next);
  if (kind == KEY_CODE_YES) {
    if (auto raw = terminal::AltCursesKeyToRaw(static_cast<int>(next))) return KeyEvent(*raw);
    ungetch(static_cast<int>(next));
  } else if (kind == OK) {
    if ((next == '[' || next == 'O') && SkipUnknownSequence(next)) return std::nullopt;
    if (auto raw = terminal::AltKeyToRaw(static_cast<int>(next))) return KeyEvent(*raw);
    unget_wch(static_cast<wchar_t>(next));
  }
  return KeyEvent(RawKey{key::Esc, 1});
}

bool TerminalDisplay::SkipUnknownSequence(wint_t introducer) {
  // A key sequence this terminal's description does not know (ESC [ params final, or
  // ESC O final) is dropped whole, so its tail never reaches a field as typed text.
  wint_t ch = 0;
  if (introducer == 'O') return wget_wch(stdscr, &ch) == OK;
  while (wget_wch(stdscr, &ch) == OK) {
    if (ch >= 0x40 && ch <= 0x7E) return true;
    if (ch < 0x20 || ch > 0x3F) return true;  // not a sequence after all; give up on it
  }
  return true;
}

bool TerminalDisplay::MouseEvent(InputEvent& event) {
  MEVENT mouse;
  if (getmouse(&mouse) != OK || !fits) return false;
  event.x = mouse.x - left + 1;
  event.y = mouse.y - top + 1;
  if (mouse.bstate & BUTTON1_PRESSED) {
    event.kind = InputEvent::kLeftPress;
  } else if (mouse.bstate & BUTTON3_PRESSED) {
    event.kind = InputEvent::kRightPress;
  } else if (mouse.bstate & BUTTON4_PRESSED) {
    event.kind = InputEvent::kWheelUp;
#ifdef BUTTON5_PRESSED
  } else if (mouse.bstate & BUTTON5_PRESSED) {
    event.kind = InputEvent::kWheelDown;
#endif
  } else {
    return false;
  }
  return true;
}

bool TerminalDisplay::PollEvent(InputEvent& event, int timeout_ms) {
  if (!open || suspended) return false;
  for (;;) {
    wtimeout(stdscr, timeout_ms);
    wint_t ch = 0;
    const int kind = wget_wch(stdscr, &ch);
    if (kind == ERR) {
      if (timeout_ms >= 0) return false;
      if (++lost_reads >= kLostInputErrors) {
        // The terminal has gone (its input reports only errors): leave as on a hang-up.
        Close();
        std::_Exit(128 + SIGHUP);
      }
      continue;
    }
    lost_reads = 0;
    std::optional<InputEvent> found;
    if (kind == KEY_CODE_YES) {
      if (ch == KEY_RESIZE) {
        Present();
      } else if (ch == KEY_MOUSE) {
        if (MouseEvent(event)) return true;
      } else if (auto raw = FromCursesKey(static_cast<int>(ch))) {
        found = KeyEvent(*raw);
      }
    } else if (ch == key::Esc) {
      found = AfterEscape();
    } else if (auto raw =
                   ch < 0x80 ? terminal::CursesKeyToRaw(static_cast<int>(ch)) : std::nullopt) {
      // Only the ASCII keys (DEL, CR, LF): a typed character's number above them may be
      // an ncurses key number (U+0109 is KEY_F(1)), and is looked up as a glyph instead.
      found = KeyEvent(*raw);
    } else if (auto byte = terminal::UnicodeToCp437(static_cast<char32_t>(ch))) {
      found = KeyEvent(RawKey{*byte, 0});
    }
    // Keys pressed while the too-small notice hides the screen were typed blind: they
    // must not answer questions the sysop cannot see.
    if (found && fits) {
      event = *found;
      return true;
    }
    // Nothing usable came; a timed poll ends here, a wait goes on.
    if (timeout_ms >= 0) return false;
  }
}

// A capability string straight to this display's terminal (putp would go to stdout).
void TerminalDisplay::Send(const char* sequence) {
  static FILE* target = nullptr;
  target = out;
  tputs(sequence, 1, [](int ch) { return std::fputc(ch, target); });
  std::fflush(out);
}

void TerminalDisplay::ResetCursorShape() {
  if (reset_shape != nullptr && cursor_shape != -1) Send(reset_shape);
  cursor_shape = -1;
}

void TerminalDisplay::Suspend() {
  if (!open || suspended) return;
  ResetCursorShape();
  endwin();
  // The child program starts on a clear terminal.
  if (const char* clear = Capability("clear")) Send(clear);
  std::fflush(out);
  suspended = true;
}

void TerminalDisplay::Resume() {
  if (!open || !suspended) return;
  suspended = false;
  // The child may have drawn anywhere: the next Present repaints every cell.
  werase(stdscr);
  clearok(curscr, TRUE);
  shown_valid = false;
  cursor_visibility = -1;
  wrefresh(stdscr);
}

void TerminalDisplay::KeyWaitWhileSuspended() {
  if (!open || !suspended || in == nullptr) return;
  const int fd = fileno(in);
  struct termios saved;
  if (tcgetattr(fd, &saved) != 0) return;
  struct termios raw = saved;
  raw.c_lflag &= ~(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  std::fputs("\r\nPress any key", out);
  std::fflush(out);
  tcsetattr(fd, TCSANOW, &raw);
  char byte;
  while (::read(fd, &byte, 1) < 0 && errno == EINTR) {
  }
  // The rest of a function key's sequence belongs to this key, not to the next screen.
  struct pollfd more {fd, POLLIN, 0};
  while (::poll(&more, 1, kEscDelayMs * 2) > 0 && ::read(fd, &byte, 1) > 0) {
  }
  tcsetattr(fd, TCSANOW, &saved);
}

void TerminalDisplay::Close() {
  if (!open) return;
  open = false;
  if (!suspended) {
    ResetCursorShape();
    endwin();
  }
  suspended = false;
  std::fflush(out);
}

// ---- Giving the terminal back on every way out --------------------------------------

std::terminate_handler previous_terminate = nullptr;

void OnTerminate() {
  CloseTerminal();
  if (previous_terminate) previous_terminate();
  std::abort();
}

// Signals whose default action ends the program; the first five also leave a core dump,
// so they end it by their default action once the terminal is back.
constexpr int kCoreSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGQUIT};
constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGUSR1, SIGUSR2, SIGALRM};

void OnFatalSignal(int signal_number) {
  // Best effort: ncurses is not async-signal-safe, but the user's terminal matters more
  // than a process that is ending anyway.
  CloseTerminal();
  if (std::find(std::begin(kCoreSignals), std::end(kCoreSignals), signal_number) !=
      std::end(kCoreSignals)) {
    // Delivered once the handler returns (the signal is blocked while it runs).
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
    return;
  }
  std::_Exit(128 + signal_number);
}

void InstallGuards() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction action {};
  action.sa_handler = OnFatalSignal;
  sigemptyset(&action.sa_mask);
  for (int signal_number : kCoreSignals) sigaction(signal_number, &action, nullptr);
  for (int signal_number : kEndingSignals) sigaction(signal_number, &action, nullptr);
  // A write past the file-size limit (or into a closed pipe) then fails like any other
  // write, and the DOS error stop reports it, instead of the signal cutting a write short.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  previous_terminate = std::set_terminate(OnTerminate);
}

}  // namespace

namespace terminal {

std::unique_ptr<Display> OpenOn(FILE* out, FILE* in, const char* term,
                                const TerminalOptions& options) {
  UseUtf8Locale();
  SCREEN* screen = newterm(term, out, in);
  if (screen == nullptr) return nullptr;
  set_term(screen);
  auto display = std::make_unique<TerminalDisplay>();
  display->screen = screen;
  display->out = out;
  display->in = in;
  display->open = true;
  display->SetUpKeys(options);
  display->SetUpColours();
  display->monochrome = display->colours == Colours::kMono;
  display->set_shape = Capability("Ss");
  display->reset_shape = Capability("Se");
  leaveok(stdscr, FALSE);
  return display;
}

}  // namespace terminal

bool OpenTerminal(const TerminalOptions& options) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return false;
  auto display = terminal::OpenOn(stdout, stdin, nullptr, options);
  if (!display) return false;
  // A terminal that cannot address the cursor (TERM=dumb) would show a blank screen that
  // waits for ever.
  if (Capability("cup") == nullptr) return false;
  SetDisplay(std::move(display));
  InstallGuards();
  return true;
}

}  // namespace tui
