// Loading a 30,000-entry .DIR file whose files lie on disk in lower case, against
// `ls -l` of the same folder (which stats every file once, as the load must), and the
// memory the loaded rows hold.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "bbs/records.h"
#include "bbs/state.h"
#include "dos/dos.h"
#include "filelist/load.h"
#include "support/process.h"
#include "tui/headless.h"

extern char** environ;

namespace {

constexpr int kEntries = 30000;

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

void AppendEntry(std::string& bytes, const bbs::FileEntry& entry) {
  const auto raw = bbs::EncodeFileEntry(entry);
  bytes.append(raw.begin(), raw.end());
}

// A throw-away BBS: C:\PLX\FBOARDS.DAT with one area whose download folder holds
// kEntries files named f00001.zip ... in lower case, and its .DIR file listing them.
struct Installation {
  std::filesystem::path root;
  std::filesystem::path folder;
  Installation() {
    root = std::filesystem::temp_directory_path() / ("morvel-bench-" + std::to_string(getpid()));
    folder = root / "files" / "big";
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(root / "plx");
    dos::ClearDrives();
    std::string error;
    if (!dos::MapDrive('C', root.string(), &error)) throw std::runtime_error(error);
    dos::ChangeDirectory("C:\\");
    bbs::AreaRecord area;
    area.AreaName = "Thirty thousand files";
    area.DirFileName = "BIG";
    area.DownloadPath = "C:\\FILES\\BIG\\";
    const auto raw = bbs::EncodeAreaRecord(area);
    WriteFile(root / "plx" / "FBOARDS.DAT", std::string(raw.begin(), raw.end()));
    bbs::FboardsDirectory = "C:\\PLX\\";

    std::string dir;
    bbs::FileEntry header = bbs::BlankFileEntry();
    header.Blocks = kEntries;
    AppendEntry(dir, header);
    for (int i = 1; i <= kEntries; ++i) {
      std::string number = std::to_string(i);
      number.insert(0, 5 - number.size(), '0');
      WriteFile(folder / ("f" + number + ".zip"), std::string(static_cast<size_t>(i % 997), 'x'));
      bbs::FileEntry entry = bbs::BlankFileEntry();
      entry.FileName = "F" + number + "  .ZIP";
      entry.Description = "Entry number " + number + " with a description of some length";
      entry.Downloads = static_cast<uint16_t>(i % 1500);
      entry.Blocks = 1;
      entry.UploadDate = "07/04/94";
      AppendEntry(dir, entry);
    }
    WriteFile(folder / "big.dir", dir);
  }
  ~Installation() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};

Installation& Demo() {
  static Installation installation;
  return installation;
}

void BM_LoadFileList(benchmark::State& state) {
  Demo();
  tui::UseHeadless();
  for (auto _ : state) {
    filelist::LoadFileList({1, 0});
    benchmark::DoNotOptimize(filelist::FileList.data());
  }
  state.counters["rows"] = static_cast<double>(filelist::FileList.size());
  state.counters["offline"] = static_cast<double>(
      std::count_if(filelist::FileList.begin(), filelist::FileList.end(),
                    [](const std::string& row) { return row.compare(13, 8, " Offline") == 0; }));
}
BENCHMARK(BM_LoadFileList)->Unit(benchmark::kMillisecond);

// `ls -l` of the same folder, its output thrown away.
void BM_LsLong(benchmark::State& state) {
  testing_support::Process ls;
  ls.argv = {"ls", "-l", Demo().folder.string()};
  ls.stdout_path = "/dev/null";
  for (auto _ : state) {
    if (testing_support::RunProcess(ls).status != 0) {
      state.SkipWithError("ls could not be run");
      break;
    }
  }
}
BENCHMARK(BM_LsLong)->Unit(benchmark::kMillisecond);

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

BENCHMARK_MAIN();
