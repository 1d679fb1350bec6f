// The area totals over 1,000 areas whose .DIR files list 30,000 entries each, against
// `find -name '*.DIR' -printf '%s\n'` of the same folders (which, like the totals, only
// learns each list's length). The lists are sparse files: the count is taken from the
// length alone, so their 4 GB need no disk. Prints the median of several warm runs of
// each and their ratio.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "areas/totals.h"
#include "bbs/records.h"
#include "bbs/state.h"
#include "best_time.h"
#include "dos/dos.h"
#include "support/process.h"
#include "tui/headless.h"
#include "tui/screen.h"

namespace {

using bench::Median;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kAreas = 1000;
constexpr int64_t kEntries = 30000;
constexpr int kRuns = 7;

std::string AreaName(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "A%04d", i);
  return name;
}

void Build(const fs::path& root) {
  fs::create_directories(root / "PLX");
  std::string fboards;
  const auto header = bbs::EncodeFileEntry(bbs::BlankFileEntry());
  for (int i = 0; i < kAreas; ++i) {
    const std::string name = AreaName(i);
    bbs::AreaRecord area;
    area.AreaName = "Area number " + std::to_string(i);
    area.DirFileName = name;
    area.DownloadPath = "C:\\FILES\\" + name + "\\";
    const auto raw = bbs::EncodeAreaRecord(area);
    fboards.append(raw.begin(), raw.end());

    const fs::path folder = root / "FILES" / name;
    fs::create_directories(folder);
    const fs::path list = folder / (name + ".DIR");
    std::ofstream(list, std::ios::binary)
        .write(reinterpret_cast<const char*>(header.data()), header.size());
    fs::resize_file(list, (kEntries + 1) * bbs::kFileEntrySize);
  }
  std::ofstream(root / "PLX" / "FBOARDS.DAT", std::ios::binary) << fboards;
}

double TimeTotals() {
  tui::ScriptKeys({tui::key::Esc});
  const auto start = Clock::now();
  areas::ShowAreaTotals();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double TimeFind(const fs::path& root) {
  testing_support::Process find;
  find.argv = {"find", (root / "FILES").string(), "-name", "*.DIR", "-printf", "%s\n"};
  find.stdout_path = "/dev/null";
  const auto start = Clock::now();
  if (testing_support::RunProcess(find).status != 0) return -1;
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main() {
  const fs::path root =
      fs::temp_directory_path() / ("morvel-bench-totals-" + std::to_string(::getpid()));
  fs::remove_all(root);
  Build(root);
  tui::UseHeadless();
  std::string error;
  if (!dos::MapDrive('C', root.string(), &error) || dos::ChangeDirectory("C:\\") != 0) {
    std::fprintf(stderr, "cannot map the installation: %s\n", error.c_str());
    return 1;
  }
  bbs::ChangeRunFacts([&](bbs::RunFacts& f) { f.FboardsDirectory = "C:\\PLX\\"; });

  TimeTotals();  // warm the page cache and the layer's folder cache alike
  const std::string shown = tui::RowText(4).substr(71, 5);
  if (TimeFind(root) < 0) {
    std::fprintf(stderr, "find could not be run\n");
    return 1;
  }
  std::vector<double> ours, finds;
  for (int run = 0; run < kRuns; ++run) {
    ours.push_back(TimeTotals());
    finds.push_back(TimeFind(root));
  }
  fs::remove_all(root);
  const double a = Median(ours), b = Median(finds);
  std::printf("areas: %d, entries each: %lld, total shown: %s\n", kAreas,
              static_cast<long long>(kEntries), shown.c_str());
  std::printf("ShowAreaTotals: %.1f ms (median of %d)\n", a, kRuns);
  std::printf("find -name '*.DIR' -printf '%%s\\n': %.1f ms (median of %d)\n", b, kRuns);
  std::printf("ratio (ours / find): %.2f\n", a / b);
  return 0;
}
