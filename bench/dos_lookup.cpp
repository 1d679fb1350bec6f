// Opening files by their DOS names in a 10,000-file folder whose host names are in
// lower case: through the layer (case folding from the folder cache), straight through
// the host, and through the layer with the folder changed before every open (a rescan
// each time, which the cache exists to avoid). Also one search over the whole folder.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/dos.h"

namespace {

namespace fs = std::filesystem;
constexpr int kFiles = 10000;

struct Folder {
  fs::path root;
  std::vector<std::string> dos_names, host_paths;
  Folder() {
    root = fs::temp_directory_path() / ("morvel-bench-" + std::to_string(::getpid()));
    fs::create_directories(root / "area");
    for (int i = 0; i < kFiles; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "f%07d.zip", i);
      std::string host = (root / "area" / name).string();
      std::FILE* f = std::fopen(host.c_str(), "w");
      std::fclose(f);
      char dos_name[32];
      std::snprintf(dos_name, sizeof dos_name, "C:\\AREA\\F%07d.ZIP", i);
      dos_names.push_back(dos_name);
      host_paths.push_back(host);
    }
    dos::ClearDrives();
    std::string error;
    dos::MapDrive('C', root.string(), &error);
  }
  ~Folder() { fs::remove_all(root); }
};

Folder& TheFolder() {
  static Folder folder;
  return folder;
}

void BM_OpenThroughLayer(benchmark::State& state) {
  Folder& folder = TheFolder();
  size_t i = 0;
  for (auto _ : state) {
    dos::File f;
    if (dos::Open(folder.dos_names[i++ % kFiles], f, dos::Access::kReadOnly) != 0) {
      state.SkipWithError("open failed");
      break;
    }
    dos::Close(f);
  }
}
BENCHMARK(BM_OpenThroughLayer);

void BM_OpenOnHost(benchmark::State& state) {
  Folder& folder = TheFolder();
  size_t i = 0;
  for (auto _ : state) {
    int fd = ::open(folder.host_paths[i++ % kFiles].c_str(), O_RDONLY | O_CLOEXEC);
    benchmark::DoNotOptimize(fd);
    ::close(fd);
  }
}
BENCHMARK(BM_OpenOnHost);

void BM_OpenAfterFolderChange(benchmark::State& state) {
  Folder& folder = TheFolder();
  std::string area = (folder.root / "area").string();
  size_t i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(i), 0}};
    ::utimensat(AT_FDCWD, area.c_str(), times, 0);
    state.ResumeTiming();
    dos::File f;
    dos::Open(folder.dos_names[i++ % kFiles], f, dos::Access::kReadOnly);
    dos::Close(f);
  }
}
BENCHMARK(BM_OpenAfterFolderChange);

void BM_SearchWholeFolder(benchmark::State& state) {
  TheFolder();
  std::vector<dos::SearchRec> found;
  for (auto _ : state) {
    dos::FindFiles("C:\\AREA\\*.*", dos::kAnyFile, found);
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["entries"] = static_cast<double>(found.size());
}
BENCHMARK(BM_SearchWholeFolder)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
