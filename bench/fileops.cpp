// The file operations against what a sysop would otherwise run: removing one entry from a
// 30,000-entry list (read it, rebuild the list without it, refresh the header) next to `cp`
// of that .DIR file, and copying a 1 GB file with CopyFile next to `cp`. Our two are
// durable when they return (the data flushed to the disk), so `cp` followed by `sync` of
// the new file is timed as well. Prints the median of several runs of each and the ratios.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bbs/areas_data.h"
#include "bbs/files.h"
#include "bbs/helpers.h"
#include "bbs/records.h"
#include "bbs/state.h"
#include "best_time.h"
#include "dos/dos.h"
#include "fileops/data_screens.h"
#include "fileops/entry_ops.h"
#include "fileops/remove.h"
#include "fileops/screen_state.h"
#include "support/process.h"
#include "tui/headless.h"

namespace {

using bench::Median;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kEntries = 30000;
constexpr int64_t kBigFile = int64_t{1} << 30;

// Each timed run starts with nothing waiting to be written, so that no run pays for the
// write-back of the one before it.
double TimeMs(const std::function<void()>& op) {
  ::sync();
  const auto start = Clock::now();
  op();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void Run(std::vector<std::string> argv) {
  testing_support::Process process;
  process.argv = std::move(argv);
  if (testing_support::RunProcess(process).status != 0) {
    std::fprintf(stderr, "%s failed\n", process.argv[0].c_str());
    std::exit(1);
  }
}

std::string ListBytes() {
  std::string bytes;
  for (int i = 0; i <= kEntries; ++i) {
    bbs::FileEntry e = bbs::BlankFileEntry();
    e.FileName = bbs::PadFileName("F" + std::to_string(i) + ".ZIP");
    e.Description = "A file for the benchmark";
    e.Blocks = i == 0 ? kEntries : 10;
    e.UploadDate = "07/04/94";
    const auto raw = bbs::EncodeFileEntry(e);
    bytes.append(raw.begin(), raw.end());
  }
  return bytes;
}

void Report(const char* what, double ours, const char* tool, double theirs, int runs) {
  std::printf("%s: %.1f ms, %s: %.1f ms (medians of %d), ratio %.2f\n", what, ours, tool, theirs,
              runs, ours / theirs);
}

void RemoveOneEntry(const fs::path& root) {
  constexpr int kRuns = 9;
  const std::string list = ListBytes();
  const fs::path dir_file = root / "FILES" / "BENCH.DIR";
  std::vector<double> ours, cps, syncs;
  for (int run = 0; run < kRuns; ++run) {
    std::ofstream(dir_file, std::ios::binary | std::ios::trunc) << list;
    ours.push_back(TimeMs([] {
      fileops::OpsRequest request;
      request.records = {kEntries / 2};
      fileops::RemoveEntriesCore(fileops::CurrentArea, request);
    }));
    const std::string target = (root / "COPY.DIR").string();
    cps.push_back(TimeMs([&] { Run({"cp", dir_file.string(), target}); }));
    syncs.push_back(TimeMs([&] {
      Run({"cp", dir_file.string(), target});
      Run({"sync", target});
    }));
  }
  if (fs::file_size(dir_file) != list.size() - bbs::kFileEntrySize) std::exit(1);
  Report("remove one entry of 30,000", Median(ours), "cp of the .DIR", Median(cps), kRuns);
  Report("remove one entry of 30,000", Median(ours), "cp + sync", Median(syncs), kRuns);
}

void CopyOneGigabyte(const fs::path& root) {
  constexpr int kRuns = 3;
  {
    std::vector<char> block(1 << 20);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 31 + i / 4096);
    std::ofstream out(root / "BIG.DAT", std::ios::binary | std::ios::trunc);
    for (int64_t done = 0; done < kBigFile; done += block.size()) {
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
  }
  const std::string source = (root / "BIG.DAT").string();
  const std::string target = (root / "COPY.DAT").string();
  std::vector<double> ours, cps, syncs;
  for (int run = 0; run < kRuns; ++run) {
    ours.push_back(TimeMs([] {
      if (bbs::CopyFile("C:\\BIG.DAT", "C:\\COPY.DAT") != 0) std::exit(1);
    }));
    fs::remove(target);
    cps.push_back(TimeMs([&] { Run({"cp", source, target}); }));
    fs::remove(target);
    syncs.push_back(TimeMs([&] {
      Run({"cp", source, target});
      Run({"sync", target});
    }));
    fs::remove(target);
  }
  Report("CopyFile of 1 GB", Median(ours), "cp", Median(cps), kRuns);
  Report("CopyFile of 1 GB", Median(ours), "cp + sync", Median(syncs), kRuns);
}

}  // namespace

int main() {
  const fs::path root =
      fs::temp_directory_path() / ("morvel-bench-fileops-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "FILES");
  fs::create_directories(root / "PLX");
  tui::UseHeadless();
  std::string error;
  if (!dos::MapDrive('C', root.string(), &error) || dos::ChangeDirectory("C:\\") != 0) {
    std::fprintf(stderr, "cannot map the folder: %s\n", error.c_str());
    return 1;
  }
  bbs::ChangeRunFacts([&](bbs::RunFacts& f) { f.FboardsDirectory = "C:\\PLX\\"; });
  fileops::CurrentArea.AreaName = "Bench";
  fileops::CurrentArea.DirFileName = "BENCH";
  fileops::CurrentArea.DownloadPath = "C:\\FILES\\";
  RemoveOneEntry(root);
  CopyOneGigabyte(root);
  fs::remove_all(root);
  return 0;
}
