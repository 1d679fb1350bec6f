// Opening files by their DOS names in a 10,000-file folder whose host names are in
// lower case: through the layer (case folding from the folder cache), straight through
// the host, and through the layer with the folder changed before every open (a rescan
// each time, which the cache exists to avoid). A lookup right after the program's own
// create in that folder, against one without (the create updates the cached names instead
// of dropping them). Also one search over the whole folder.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "ratios.h"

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

// A lookup (the attributes of a file by its DOS name) timed alone, after a create of a
// new file in the same folder through the layer when `after_create`.
void Lookups(benchmark::State& state, bool after_create) {
  Folder& folder = TheFolder();
  size_t i = 0;
  int created = 0;
  for (auto _ : state) {
    if (after_create) {
      dos::File f;
      dos::Create("C:\\AREA\\" + std::to_string(created++) + ".NEW", f);
      dos::Close(f);
    }
    const auto start = std::chrono::steady_clock::now();
    uint8_t attributes = 0;
    if (dos::GetAttributes(folder.dos_names[i++ % kFiles], &attributes) != 0) {
      state.SkipWithError("lookup failed");
      break;
    }
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  for (int k = 0; k < created; ++k) dos::Delete("C:\\AREA\\" + std::to_string(k) + ".NEW");
}

void BM_LookupAfterOwnCreate(benchmark::State& state) {
  Lookups(state, true);
}
BENCHMARK(BM_LookupAfterOwnCreate)->UseManualTime()->Iterations(5000)->Repetitions(3);

void BM_Lookup(benchmark::State& state) {
  Lookups(state, false);
}
BENCHMARK(BM_Lookup)->UseManualTime()->Iterations(5000)->Repetitions(3);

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

int main(int argc, char** argv) {
  return bench_ratios::Main(argc, argv, [](const bench_ratios::Reporter& reporter) {
    bench_ratios::PrintRatios(
        reporter, {{"lookup after own create, 10,000-file folder", "BM_LookupAfterOwnCreate",
                    "BM_Lookup", "lookup without create", 2.0}});
  });
}
