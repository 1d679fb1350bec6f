// Bytes the terminal renderer sends for one key in a 30,000-row file list: Down inside
// the page (two rows change) and PgDn (the whole page changes). The list runs on a
// pseudo-terminal as it would in the user's terminal; a reader thread counts what
// arrives on the other side, and a driver thread types the keys once the output has
// gone quiet.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <term.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "bbs/state.h"
#include "filelist/editor.h"
#include "filelist/load.h"
#include "fileops/screen_state.h"
#include "tui/display.h"
#include "tui/headless.h"
#include "tui/terminal_internal.h"

namespace {

constexpr int kRows = 30000;

struct Counts {
  long first_screen = 0;
  long down = 0;
  long page_down = 0;
};

std::string KeySequence(const char* capability, const char* fallback) {
  const char* s = tigetstr(const_cast<char*>(capability));
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return fallback;
  return s;
}

Counts MeasureKeys() {
  // Rows that differ the way real ones do (names, sizes, dates and descriptions), so that
  // a new page cannot be sent as a few changed digits.
  filelist::FileList.clear();
  uint32_t seed = 12345;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<uint32_t>(n));
  };
  auto word = [&](int length) {
    std::string w;
    for (int i = 0; i < length; ++i) w += static_cast<char>('a' + next(26));
    return w;
  };
  for (int i = 1; i <= kRows; ++i) {
    std::string name = word(1 + next(8));
    for (char& c : name) c = static_cast<char>(c - 'a' + 'A');
    name.resize(8, ' ');
    std::string description;
    while (description.size() < 60) description += word(2 + next(9)) + " ";
    std::string row = name + ".ZIP " + std::to_string(10000 + next(9000000)) + " ";
    row.resize(22, ' ');
    row += std::to_string(100 + next(900)) + " 0" + std::to_string(1 + next(9)) + "/1" +
           std::to_string(next(10)) + "/9" + std::to_string(next(10)) + " " + description;
    row.resize(77);
    filelist::FileList.push_back(row);
  }
  fileops::CurrentArea.AreaName = "Thirty thousand files";
  fileops::CurrentArea.DownloadPath = "C:\\FILES\\BIG\\";

  int master = -1, slave = -1;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return {};
  FILE* out = fdopen(slave, "w");
  FILE* in = fdopen(dup(slave), "r");
  auto display = tui::terminal::OpenOn(out, in, "xterm-256color", tui::TerminalOptions{false});
  if (!display) return {};
  tui::SetDisplay(std::move(display));
  const std::string down = KeySequence("kcud1", "\x1bOB");
  const std::string page_down = KeySequence("knp", "\x1b[6~");

  std::atomic<long> received{0};
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    char buffer[4096];
    while (!stop) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 20) > 0) {
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n > 0) received += n;
      }
    }
  });
  Counts counts;
  std::thread driver([&] {
    using namespace std::chrono_literals;
    auto quiet = [&] {
      long last = -1;
      while (received != last) {
        last = received;
        std::this_thread::sleep_for(200ms);
      }
      return last;
    };
    while (received == 0) std::this_thread::sleep_for(20ms);
    const long start = quiet();
    counts.first_screen = start;
    (void)!write(master, down.data(), down.size());
    const long after_down = quiet();
    counts.down = after_down - start;
    (void)!write(master, page_down.data(), page_down.size());
    counts.page_down = quiet() - after_down;
    (void)!write(master, "\x1b", 1);
  });
  tui::PickList list;
  filelist::FileListScreen({1, 0}, list);
  driver.join();
  tui::UseHeadless();  // closes the pseudo-terminal's renderer
  stop = true;
  reader.join();
  fclose(in);
  close(master);
  filelist::FileList.clear();
  return counts;
}

void BM_BytesPerKey(benchmark::State& state) {
  Counts counts;
  for (auto _ : state) counts = MeasureKeys();
  state.counters["first_screen_bytes"] = static_cast<double>(counts.first_screen);
  state.counters["down_bytes"] = static_cast<double>(counts.down);
  state.counters["pgdn_bytes"] = static_cast<double>(counts.page_down);
}
BENCHMARK(BM_BytesPerKey)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
