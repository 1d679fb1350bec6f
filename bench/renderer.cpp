// What the terminal renderer sends: a full redraw of a busy list screen against the
// update after one row changes (and after the highlight moves, which changes two). The
// renderer writes into a scratch file instead of a terminal, so every byte is counted.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "tui/display.h"
#include "tui/headless.h"
#include "tui/screen.h"
#include "tui/terminal_internal.h"
#include "tui/text.h"

namespace {

// A scratch output the renderer believes is an 80 x 25 xterm.
struct CountingTerminal {
  FILE* out = std::tmpfile();
  FILE* in = std::fopen("/dev/null", "r");
  std::unique_ptr<tui::Display> display;
  long mark = 0;

  CountingTerminal() {
    setenv("LINES", "25", 1);
    setenv("COLUMNS", "80", 1);
    display = tui::terminal::OpenOn(out, in, "xterm-256color", tui::TerminalOptions{false});
    if (!display) std::abort();
    Take();  // the set-up sequences are not part of any redraw
  }
  ~CountingTerminal() {
    display.reset();
    std::fclose(out);
    std::fclose(in);
  }
  // Bytes written since the last call.
  long Take() {
    std::fflush(out);
    const long now = std::ftell(out);
    const long bytes = now - mark;
    mark = now;
    return bytes;
  }
  long Present() {
    display->Present();
    return Take();
  }
};

void DrawRow(int i, bool highlighted) {
  const std::string text = " FILE" + std::to_string(1000 + i) +
                           ".ZIP    123,456  12 07/04/94 A file description of some length";
  tui::WriteAt(3, 2 + i, highlighted ? 14 : 11, highlighted ? 4 : 1,
               tui::LeftJustify(text, 76, ' '));
}

// A file list as the program shows it: key bar, frame, 21 coloured rows, status line.
void DrawListScreen() {
  tui::ShowTitleScreen();
  tui::ClearRect(1, 1, 80, 1, 15, 4);
  tui::WriteAt(1, 1, 14, 4, " F1 Sort  F3 Del   F4 Offl  F5 Move  F7 View  F8 FBBS  F9 Lost");
  tui::DrawFilledBox(2, 2, 79, 24, 14, 1, 1);
  for (int i = 1; i <= 21; ++i) DrawRow(i, i == 1);
  tui::ClearRect(1, 25, 80, 25, 14, 4);
  tui::WriteAt(1, 25, 11, 4, "Files: 21        Selected: 1     Tagged: 0");
}

struct Sizes {
  long full = 0, one_row = 0, highlight_move = 0;
};

Sizes Measure() {
  tui::UseHeadless();
  CountingTerminal terminal;
  Sizes sizes;
  DrawListScreen();
  sizes.full = terminal.Present();
  tui::WriteAt(3, 12, 11, 1, tui::LeftJustify(" CHANGED.TXT     1,024   0 07/04/94 New", 76, ' '));
  sizes.one_row = terminal.Present();
  DrawRow(1, false);
  DrawRow(2, true);
  sizes.highlight_move = terminal.Present();
  return sizes;
}

void BM_FullRedraw(benchmark::State& state) {
  long bytes = 0;
  for (auto _ : state) {
    tui::UseHeadless();
    CountingTerminal terminal;
    DrawListScreen();
    bytes = terminal.Present();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMicrosecond);

void BM_HighlightMove(benchmark::State& state) {
  tui::UseHeadless();
  CountingTerminal terminal;
  DrawListScreen();
  terminal.Present();
  long bytes = 0;
  int at = 1;
  for (auto _ : state) {
    DrawRow(at, false);
    at = at % 21 + 1;
    DrawRow(at, true);
    bytes = terminal.Present();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_HighlightMove)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  const Sizes sizes = Measure();
  std::printf(
      "renderer bytes: full redraw %ld, one row changed %ld (%.1f%%, 1:%.0f), "
      "highlight moved %ld (%.1f%%, 1:%.0f)\n",
      sizes.full, sizes.one_row, 100.0 * sizes.one_row / sizes.full,
      static_cast<double>(sizes.full) / sizes.one_row, sizes.highlight_move,
      100.0 * sizes.highlight_move / sizes.full,
      static_cast<double>(sizes.full) / sizes.highlight_move);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
