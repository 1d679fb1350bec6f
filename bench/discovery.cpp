// BBS discovery over a tree of 20,000 folders, against `find -iname status.dat` on the
// same tree. The one STATUS.DAT lies in the last folder of the depth-first order, so both
// visit every folder. Prints the median of several warm runs of each and their ratio.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "best_time.h"
#include "dos/dos.h"
#include "tui/headless.h"

namespace {

using bench::Median;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kTop = 20, kMiddle = 20, kLeaves = 49;  // 20 + 400 + 19,600 folders
constexpr int kRuns = 7;

char Name(char prefix, int i, char* out) {
  std::snprintf(out, 16, "%c%03d", prefix, i);
  return 0;
}

int BuildTree(const fs::path& root) {
  int folders = 0;
  char a[16], b[16], c[16];
  for (int i = 0; i < kTop; ++i) {
    Name('T', i, a);
    for (int j = 0; j < kMiddle; ++j) {
      Name('M', j, b);
      for (int k = 0; k < kLeaves; ++k) {
        Name('L', k, c);
        fs::create_directories(root / a / b / c);
        ++folders;
      }
      ++folders;
    }
    ++folders;
  }
  Name('T', kTop - 1, a);
  Name('M', kMiddle - 1, b);
  Name('L', kLeaves - 1, c);
  std::ofstream(root / a / b / c / "STATUS.DAT") << "x";
  return folders;
}

double TimeFind(const fs::path& root) {
  const auto start = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (!std::freopen("/dev/null", "w", stdout)) ::_exit(126);
    ::execlp("find", "find", root.c_str(), "-iname", "status.dat", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double TimeDiscovery(std::string& found) {
  const auto start = Clock::now();
  found = app::FindBbsDirectory();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main() {
  const fs::path root =
      fs::temp_directory_path() / ("morvel-bench-discovery-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  const int folders = BuildTree(root);
  tui::UseHeadless();
  std::string error;
  if (!dos::MapDrive('C', root.string(), &error) || dos::ChangeDirectory("C:\\") != 0) {
    std::fprintf(stderr, "cannot map the tree: %s\n", error.c_str());
    return 1;
  }
  std::string found;
  TimeDiscovery(found);  // warm the page cache and the layer's folder cache alike
  TimeFind(root);
  std::vector<double> ours, finds;
  for (int run = 0; run < kRuns; ++run) {
    ours.push_back(TimeDiscovery(found));
    finds.push_back(TimeFind(root));
  }
  const double a = Median(ours), b = Median(finds);
  std::printf("folders: %d, found: %s\n", folders, found.c_str());
  std::printf("FindBbsDirectory: %.1f ms (median of %d)\n", a, kRuns);
  std::printf("find -iname status.dat: %.1f ms (median of %d)\n", b, kRuns);
  std::printf("ratio (ours / find): %.2f\n", a / b);
  fs::remove_all(root);
  return 0;
}
