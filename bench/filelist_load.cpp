// Opening an area: a 30,000-entry .DIR file over a folder of 10,000 files (the other
// entries are offline), lower case on disk, against `ls -l` of the same folder (which
// stats every file once, as the load must); the growth of the load from 1,000 to 32,000
// entries; and the memory the loaded rows hold.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bbs/records.h"
#include "bbs/state.h"
#include "best_time.h"
#include "dos/dos.h"
#include "filelist/load.h"
#include "ratios.h"
#include "support/process.h"
#include "tui/headless.h"

namespace {

using bench::WriteFile;

namespace fs = std::filesystem;

constexpr int kEntries = 30000;
// Every third entry has its file on disk.
constexpr int kFileEvery = 3;

void AppendRecord(std::string& bytes, const auto& raw) {
  bytes.append(raw.begin(), raw.end());
}

// A throw-away BBS: C:\PLX\FBOARDS.DAT with one area per list size; area k's download
// folder C:\FILES\Ak holds the files of every third entry, named f00001.zip ... in lower
// case, and its .DIR file lists all the entries.
struct Installation {
  fs::path root;
  std::vector<int> sizes;  // entries of the area of each record
  Installation() {
    root = fs::temp_directory_path() / ("morvel-bench-" + std::to_string(getpid()));
    fs::create_directories(root / "plx");
    dos::ClearDrives();
    std::string error;
    if (!dos::MapDrive('C', root.string(), &error)) throw std::runtime_error(error);
    dos::ChangeDirectory("C:\\");
    bbs::ChangeRunFacts([&](bbs::RunFacts& f) { f.FboardsDirectory = "C:\\PLX\\"; });
    sizes = bench_ratios::kGrowthSizes;
    sizes.insert(sizes.begin(), kEntries);
    std::string fboards;
    for (size_t k = 0; k < sizes.size(); ++k) {
      bbs::AreaRecord area;
      area.AreaName = std::to_string(sizes[k]) + " entries";
      area.DirFileName = "A" + std::to_string(k);
      area.DownloadPath = "C:\\FILES\\A" + std::to_string(k) + "\\";
      AppendRecord(fboards, bbs::EncodeAreaRecord(area));
      MakeArea(Folder(k), "a" + std::to_string(k) + ".dir", sizes[k]);
    }
    WriteFile(root / "plx" / "FBOARDS.DAT", fboards);
  }
  ~Installation() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  fs::path Folder(size_t k) const { return root / "files" / ("a" + std::to_string(k)); }
  int32_t RecordOf(int entries) const {
    return static_cast<int32_t>(std::find(sizes.begin(), sizes.end(), entries) - sizes.begin());
  }

  static void MakeArea(const fs::path& folder, const std::string& dir_name, int entries) {
    fs::create_directories(folder);
    std::string dir;
    bbs::FileEntry header = bbs::BlankFileEntry();
    header.Blocks = static_cast<uint16_t>(std::min(entries, 65535));
    AppendRecord(dir, bbs::EncodeFileEntry(header));
    for (int i = 1; i <= entries; ++i) {
      std::string number = std::to_string(i);
      number.insert(0, 5 - number.size(), '0');
      if (i % kFileEvery == 1) {
        WriteFile(folder / ("f" + number + ".zip"), std::string(static_cast<size_t>(i % 997), 'x'));
      }
      bbs::FileEntry entry = bbs::BlankFileEntry();
      entry.FileName = "F" + number + "  .ZIP";
      entry.Description = "Entry number " + number + " with a description of some length";
      entry.Downloads = static_cast<uint16_t>(i % 1500);
      entry.Blocks = 1;
      entry.UploadDate = "07/04/94";
      AppendRecord(dir, bbs::EncodeFileEntry(entry));
    }
    WriteFile(folder / dir_name, dir);
  }
};

Installation& Demo() {
  static Installation installation;
  return installation;
}

void Load(benchmark::State& state, int entries) {
  const int32_t record = Demo().RecordOf(entries);
  tui::UseHeadless();
  for (auto _ : state) {
    filelist::LoadFileList({1, record});
    benchmark::DoNotOptimize(filelist::FileList.data());
  }
  state.counters["rows"] = static_cast<double>(filelist::FileList.size());
  state.counters["offline"] = static_cast<double>(
      std::count_if(filelist::FileList.begin(), filelist::FileList.end(),
                    [](const std::string& row) { return row.compare(13, 8, " Offline") == 0; }));
}

void BM_LoadFileList(benchmark::State& state) {
  Load(state, kEntries);
}
BENCHMARK(BM_LoadFileList)->Unit(benchmark::kMillisecond)->Repetitions(5);

// `ls -l` of the same folder, its output thrown away.
void BM_LsLong(benchmark::State& state) {
  testing_support::Process ls;
  ls.argv = {"ls", "-l", Demo().Folder(0).string()};
  ls.stdout_path = "/dev/null";
  for (auto _ : state) {
    if (testing_support::RunProcess(ls).status != 0) {
      state.SkipWithError("ls could not be run");
      break;
    }
  }
}
BENCHMARK(BM_LsLong)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_LoadGrowth(benchmark::State& state) {
  Load(state, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_LoadGrowth)->Apply(bench_ratios::GrowthSizes);

// What 30,000 loaded rows hold: the strings with their heap blocks and the table, and
// the process's peak resident size.
void BM_RowsMemory(benchmark::State& state) {
  Demo();
  tui::UseHeadless();
  for (auto _ : state) filelist::LoadFileList({1, 0});
  size_t bytes = filelist::FileList.capacity() * sizeof(std::string);
  for (const std::string& row : filelist::FileList) {
    if (row.capacity() > 15) bytes += row.capacity() + 1;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["row_bytes"] = static_cast<double>(bytes);
  state.counters["bytes_per_row"] = static_cast<double>(bytes) / kEntries;
  state.counters["peak_rss_kb"] = static_cast<double>(usage.ru_maxrss);
}
BENCHMARK(BM_RowsMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench_ratios::Main(argc, argv, [](const bench_ratios::Reporter& reporter) {
    bench_ratios::PrintRatios(
        reporter, {{"open an area: 30,000 entries, 10,000 files", "BM_LoadFileList", "BM_LsLong",
                    "ls -l of the folder", 2.0}});
    bench_ratios::PrintGrowth(reporter, "open an area, growth", "BM_LoadGrowth");
  });
}
