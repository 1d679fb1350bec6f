// The ANSI viewer on a 1 MB BBS screen file (colours, cursor moves, code page 437 art, many
// screenfuls that scroll), against `cat` of the same file, which is how a sysop would
// otherwise look at one. Best of several runs each; prints the times and the ratio.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>

#include "best_time.h"
#include "dos/dos.h"
#include "support/process.h"
#include "tui/headless.h"
#include "tui/screen.h"
#include "view/view.h"

namespace {

using bench::BestMs;

constexpr size_t kFileSize = 1 << 20;
constexpr int kRuns = 5;

std::string AnsiArt() {
  const std::string e = "\x1b[";
  std::string art;
  for (int line = 0; art.size() < kFileSize; ++line) {
    art += e + "1;" + std::to_string(30 + line % 8) + ";" + std::to_string(40 + (line / 8) % 8) +
           "m\xC9\xCD\xCD\xBB " + e + "0m";
    art += e + "s" + e + std::to_string(1 + line % 20) + ";60H\xB0\xB1\xB2\xDB" + e + "u";
    art += "Line " + std::to_string(line) + " of the benchmark screen " + e + "K";
    art += std::string(20, static_cast<char>(0xC4)) + "\r\n";
  }
  art.resize(kFileSize);
  return art;
}

}  // namespace

int main() {
  const auto folder =
      std::filesystem::temp_directory_path() / ("morvel-bench-ansi-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const auto file = folder / "BIG.ANS";
  std::ofstream(file, std::ios::binary) << AnsiArt();
  std::string error;
  if (!dos::MapDrive('C', folder.string(), &error) || dos::ChangeDirectory("C:\\") != 0) {
    std::cerr << error << "\n";
    return 1;
  }
  tui::HeadlessDisplay& display = tui::UseHeadless();
  const double viewer = BestMs(kRuns, [&] {
    display.script.clear();
    tui::ScriptKeys({tui::key::Enter});
    view::ViewAnsiFile("C:\\BIG.ANS");
    return tui::ScriptLeft() == 0 &&
           tui::RowText(23).find("of the benchmark screen") != std::string::npos;
  });
  const double cat = BestMs(kRuns, [&] {
    testing_support::Process process;
    process.argv = {"cat", file.string()};
    process.stdout_path = "/dev/null";
    return testing_support::RunProcess(process).status == 0;
  });
  std::filesystem::remove_all(folder);
  std::cout << "file: " << kFileSize / 1024 << " KiB of ANSI art\n"
            << "ViewAnsiFile (in process, headless): " << viewer << " ms\n"
            << "cat to /dev/null:                    " << cat << " ms\n";
  if (viewer < 0 || cat <= 0) {
    std::cerr << "a run failed\n";
    return 1;
  }
  std::cout << "ratio viewer / cat: " << viewer / cat << "\n";
  return viewer < 1000 ? 0 : 1;
}
