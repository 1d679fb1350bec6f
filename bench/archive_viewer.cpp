// Opening the ZIP content viewer (headless: read, summary, first page, Esc) on a
// 50,000-member ZIP, against `unzip -Z1` listing the same file. Best of several runs each;
// prints both times and the ratio.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "best_time.h"
#include "dos/dos.h"
#include "support/process.h"
#include "tools/archive_writers.h"
#include "tui/headless.h"
#include "tui/screen.h"
#include "view/readers.h"

namespace {

using bench::BestMs;

constexpr int kMembers = 50000;
constexpr int kRuns = 5;

}  // namespace

int main() {
  auto folder =
      std::filesystem::temp_directory_path() / ("morvel-bench-view-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::vector<tools::ArchiveMember> members;
  members.reserve(kMembers);
  for (int i = 0; i < kMembers; ++i) {
    members.push_back({"FILE" + std::to_string(i) + ".TXT", "member " + std::to_string(i) + "\n",
                       dos::PackDosDate(1994, 3, 7), dos::PackDosTime(13, 30, 0)});
  }
  const std::string zip = (folder / "BENCH.ZIP").string();
  std::ofstream(zip, std::ios::binary) << tools::WriteZip(members);

  std::string error;
  if (!dos::MapDrive('C', folder.string(), &error) || dos::ChangeDirectory("C:\\") != 0) {
    std::fprintf(stderr, "cannot map the bench folder: %s\n", error.c_str());
    return 1;
  }
  // Each run resets the headless display and scripts one Esc to leave the viewer; it counts as
  // failed unless that key was used up and row 4 shows the member count, and BestMs then gives -1.
  const double viewer = BestMs(kRuns, [] {
    tui::UseHeadless();
    tui::ScriptKeys({tui::key::Esc});
    view::ViewArchive(*view::FamilyOf(".ZIP"), "C:\\BENCH.ZIP");
    return tui::ScriptLeft() == 0 && tui::RowText(4).find("50000") != std::string::npos;
  });
  // Only names are listed, one per line, and thrown away, so just the reading of the archive's
  // directory is timed.
  const double unzip = BestMs(kRuns, [&] {
    testing_support::Process process;
    process.argv = {"unzip", "-Z1", zip};
    process.stdout_path = "/dev/null";
    return testing_support::RunProcess(process).status == 0;
  });
  // The folder goes before the results are checked, so a failed run leaves no files behind.
  std::filesystem::remove_all(folder);

  // BestMs gives -1 as soon as one run fails, so a negative time on either side means that tool
  // did not finish properly.
  if (viewer < 0 || unzip < 0) {
    std::fprintf(stderr, "a run failed (viewer %.1f, unzip %.1f)\n", viewer, unzip);
    return 1;
  }
  std::printf("ZIP viewer, 50,000 members (headless) %9.1f ms\n", viewer);
  std::printf("unzip -Z1                             %9.1f ms\n", unzip);
  std::printf("ZIP viewer / unzip -Z1 = %.2f\n", viewer / unzip);
  return 0;
}
