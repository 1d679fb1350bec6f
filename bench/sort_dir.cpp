// Sorting a 32,767-entry .DIR file in random order, by Name, by Size and by Downloads, next to the
// cost of copying the same file with cp and of GNU sort over a text file of the same names; and
// the growth of the sort by Name from 1,000 to 32,000 entries. The file is written back in
// random order before every timed run, and flushed: a list at rest, as the BBS's are.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bbs/helpers.h"
#include "bbs/records.h"
#include "bbs/state.h"
#include "best_time.h"
#include "dos/dos.h"
#include "filelist/sort.h"
#include "ratios.h"
#include "support/process.h"

extern char** environ;

namespace {

using bench::WriteFile;

namespace fs = std::filesystem;
constexpr int kEntries = 32767;

struct Fixture {
  fs::path root;
  std::string dir_bytes;     // the random-order .DIR file
  std::string points_bytes;  // the same, all points 0 but the last
};

std::string AreaBytes() {
  bbs::AreaRecord area;
  area.AreaName = "Bench";
  area.DirFileName = "BENCH";
  area.DownloadPath = "C:\\FILES\\";
  const auto raw = bbs::EncodeAreaRecord(area);
  return std::string(raw.begin(), raw.end());
}

const Fixture& TheFixture() {
  static const Fixture fixture = [] {
    Fixture f;
    f.root = fs::temp_directory_path() / ("morvel-bench-sort-" + std::to_string(::getpid()));
    fs::create_directories(f.root / "PLX");
    fs::create_directories(f.root / "FILES");
    dos::ClearDrives();
    std::string error;
    if (!dos::MapDrive('C', f.root.string(), &error)) std::abort();
    bbs::ChangeRunFacts([&](bbs::RunFacts& f) { f.FboardsDirectory = "C:\\PLX\\"; });
    WriteFile(f.root / "PLX" / "FBOARDS.DAT", AreaBytes());

    std::mt19937 rng(7041994);
    const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
    std::string names;
    bbs::FileEntry header = bbs::BlankFileEntry();
    header.Blocks = kEntries;
    auto raw = bbs::EncodeFileEntry(header);
    f.dir_bytes.assign(raw.begin(), raw.end());
    f.points_bytes = f.dir_bytes;
    // Random names that differ, as the files of one folder do.
    std::set<std::string> used;
    for (int i = 0; i < kEntries; ++i) {
      std::string name;
      do {
        std::string base;
        for (int k = 1 + static_cast<int>(rng() % 8); k > 0; --k) base += alphabet[rng() % 37];
        name = base + "." + std::string(1, alphabet[rng() % 26]) + "IP";
      } while (!used.insert(name).second);
      names += name + "\n";
      bbs::FileEntry e = bbs::BlankFileEntry();
      e.FileName = bbs::PadFileName(name);
      e.Description = "A file for the benchmark";
      e.Blocks = static_cast<uint16_t>(rng() % 65536);
      e.UploadedBy = "Sysop";
      e.UploadDate = "07/04/94";
      e.UploadDay = 3471;
      e.Downloads = static_cast<uint16_t>(rng() % 2);
      raw = bbs::EncodeFileEntry(e);
      f.dir_bytes.append(raw.begin(), raw.end());
      e.FilePoints = i == kEntries - 1 ? 5 : 0;
      raw = bbs::EncodeFileEntry(e);
      f.points_bytes.append(raw.begin(), raw.end());
    }
    WriteFile(f.root / "names.txt", names);
    WriteFile(f.root / "copy-source.dir", f.dir_bytes);
    return f;
  }();
  return fixture;
}

// Sorts the first `entries` records of the fixture (all of them when 0).
void Sort(benchmark::State& state, filelist::SortKey key, bool descending, bool points,
          int entries = 0) {
  const Fixture& f = TheFixture();
  const fs::path dir = f.root / "FILES" / "BENCH.DIR";
  std::string bytes = points ? f.points_bytes : f.dir_bytes;
  if (entries != 0) {
    bytes.resize(static_cast<size_t>(entries + 1) * bbs::kFileEntrySize);
    bytes[95] = static_cast<char>(entries & 0xFF);  // the header's entry count
    bytes[96] = static_cast<char>(entries >> 8);
  }
  for (auto _ : state) {
    state.PauseTiming();
    bench::WriteFileAtRest(dir, bytes);
    state.ResumeTiming();
    filelist::SortTotals totals;
    filelist::SortDirFile(0, key, descending, totals);
    benchmark::DoNotOptimize(totals.files);
  }
}

void SortByName(benchmark::State& state) {
  Sort(state, filelist::SortKey::kName, false, false);
}
// The same sort as `morvel sort --area N` makes it: no spinner, so no count of exchanges.
void SortByNameUnattended(benchmark::State& state) {
  const Fixture& f = TheFixture();
  const fs::path dir = f.root / "FILES" / "BENCH.DIR";
  bbs::AreaRecord area;
  if (int error = 0; !bbs::ReadAreaRecord(0, area, &error)) std::abort();
  filelist::SortRequest request;
  request.key = filelist::SortKey::kName;
  request.count_exchanges = false;
  for (auto _ : state) {
    state.PauseTiming();
    bench::WriteFileAtRest(dir, f.dir_bytes);
    state.ResumeTiming();
    const filelist::SortOutcome outcome = filelist::SortAreaList(area, request);
    if (outcome.error != 0) std::abort();
    benchmark::DoNotOptimize(outcome.moved);
  }
}
void SortBySize(benchmark::State& state) {
  Sort(state, filelist::SortKey::kSize, true, false);
}
// Two key values at random (files downloaded once or never): long runs of equal keys in
// every segment.
void SortByDownloadsTwoValues(benchmark::State& state) {
  Sort(state, filelist::SortKey::kDownloads, false, false);
}
// Every key equal but the last: the method's partitions at their most lopsided.
void SortByPointsMostlyEqual(benchmark::State& state) {
  Sort(state, filelist::SortKey::kPoints, true, true);
}

void SortGrowth(benchmark::State& state) {
  Sort(state, filelist::SortKey::kName, false, false, static_cast<int>(state.range(0)));
}

// The method alone, in memory, over the first n records: in random order (a quicksort), and
// in Name order but for a tenth of them new at the front (front insertion, which must not
// turn quadratic).
void Method(benchmark::State& state, bool new_at_front) {
  const Fixture& f = TheFixture();
  const auto n = static_cast<int32_t>(state.range(0));
  std::string records = f.dir_bytes.substr(bbs::kFileEntrySize, n * bbs::kFileEntrySize);
  const auto* bytes = reinterpret_cast<const uint8_t*>(records.data());
  if (new_at_front) {
    const filelist::SortRun run = filelist::SortRecords(bytes, n, filelist::SortKey::kName, false);
    std::string ordered;
    const int32_t fresh = n / 10;
    for (int32_t k = 0; k < n; ++k) {
      const int32_t from = run.order[(k + n - fresh) % n];  // the last tenth first
      ordered.append(records, from * bbs::kFileEntrySize, bbs::kFileEntrySize);
    }
    records = ordered;
    bytes = reinterpret_cast<const uint8_t*>(records.data());
  }
  for (auto _ : state) {
    const filelist::SortRun run = filelist::SortRecords(bytes, n, filelist::SortKey::kName, false);
    benchmark::DoNotOptimize(run.order.data());
  }
}
void MethodGrowth(benchmark::State& state) {
  Method(state, false);
}
// The ordering alone over all 32,767 records (what GNU sort does over the names): the keys,
// their ranks, the order and the count of exchanges, nothing read or written.
void OrderingAlone(benchmark::State& state) {
  Method(state, false);
}
// The ordering as a batch sort makes it: the order, no count of exchanges.
void OrderingUnattended(benchmark::State& state) {
  const Fixture& f = TheFixture();
  const auto* bytes = reinterpret_cast<const uint8_t*>(f.dir_bytes.data()) + bbs::kFileEntrySize;
  filelist::SortHooks hooks;
  hooks.count_exchanges = false;
  size_t sum = 0;
  hooks.with_order = [&](const std::vector<int32_t>& order) { sum += order[0]; };
  for (auto _ : state) {
    const filelist::SortRun run =
        filelist::SortRecords(bytes, kEntries, filelist::SortKey::kName, false, hooks);
    benchmark::DoNotOptimize(run.order.data());
  }
  benchmark::DoNotOptimize(sum);
}
void FrontInsertionGrowth(benchmark::State& state) {
  Method(state, true);
}

// Runs a program with its arguments (no shell), C collation.
void Run(std::vector<std::string> args) {
  testing_support::Process process;
  process.argv = std::move(args);
  process.environment = {"LC_ALL=C", "PATH=/usr/bin:/bin"};
  if (testing_support::RunProcess(process).status != 0) std::abort();
}

void CpOfTheFile(benchmark::State& state) {
  const Fixture& f = TheFixture();
  for (auto _ : state) {
    Run({"cp", (f.root / "copy-source.dir").string(), (f.root / "copy-target.dir").string()});
  }
}

// The like-for-like anchor: a sort is on the disk when it reports, so the copy is too.
void CpAndSyncOfTheFile(benchmark::State& state) {
  const Fixture& f = TheFixture();
  for (auto _ : state) {
    Run({"cp", (f.root / "copy-source.dir").string(), (f.root / "copy-target.dir").string()});
    Run({"sync", (f.root / "copy-target.dir").string()});
  }
}

// The least any durable sort of the list can cost: read it, write it back once in place,
// fdatasync. The file is put back at rest before every run, as for the sort.
void ReadWriteOnceAndFlush(benchmark::State& state) {
  const Fixture& f = TheFixture();
  const fs::path dir = f.root / "FILES" / "BENCH.DIR";
  std::string bytes(f.dir_bytes.size(), '\0');
  for (auto _ : state) {
    state.PauseTiming();
    bench::WriteFileAtRest(dir, f.dir_bytes);
    state.ResumeTiming();
    const int fd = ::open(dir.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 ||
        ::pread(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()) ||
        ::pwrite(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()) ||
        ::fdatasync(fd) != 0) {
      std::abort();
    }
    ::close(fd);
  }
}

// The input and output a sort that survives a crash at any moment cannot do without while
// the list stays the same file (a BBS holds it open), one step after another: the list read;
// its old bytes written to a journal beside it and flushed, with the folder, before its first
// byte changes; the list read again and compared with what was read; the new bytes written
// over it once and flushed; the journal marked ended, flushed, and deleted. No ordering: the
// same bytes go back. The sort overlaps these steps with each other and with its ordering.
void CrashSafeRewriteInPlace(benchmark::State& state) {
  const Fixture& f = TheFixture();
  const fs::path dir = f.root / "FILES" / "BENCH.DIR";
  const fs::path journal = f.root / "FILES" / "BENCH.DJ$";
  std::string bytes(f.dir_bytes.size(), '\0'), again(f.dir_bytes.size(), '\0');
  const auto all = [](ssize_t n, const std::string& b) {
    if (n != static_cast<ssize_t>(b.size())) std::abort();
  };
  for (auto _ : state) {
    state.PauseTiming();
    bench::WriteFileAtRest(dir, f.dir_bytes);
    state.ResumeTiming();
    const int fd = ::open(dir.c_str(), O_RDWR | O_CLOEXEC);
    all(::pread(fd, bytes.data(), bytes.size(), 0), bytes);
    const int j = ::open(journal.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    all(::pwrite(j, bytes.data(), bytes.size(), 0), bytes);
    const int folder = ::open(dir.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (::fsync(j) != 0 || ::fsync(folder) != 0) std::abort();
    ::close(folder);
    all(::pread(fd, again.data(), again.size(), 0), again);
    if (again != bytes) std::abort();
    all(::pwrite(fd, bytes.data(), bytes.size(), 0), bytes);
    if (::fdatasync(fd) != 0 || ::pwrite(j, "ENDED", 5, 0) != 5 || ::fdatasync(j) != 0) {
      std::abort();
    }
    ::close(j);
    ::unlink(journal.c_str());
    ::close(fd);
  }
}

void GnuSortOfTheNames(benchmark::State& state) {
  const Fixture& f = TheFixture();
  for (auto _ : state) {
    Run({"sort", "-o", (f.root / "names.sorted").string(), (f.root / "names.txt").string()});
  }
}

BENCHMARK(SortByName)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(SortByNameUnattended)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(SortBySize)->Unit(benchmark::kMillisecond);
BENCHMARK(SortByPointsMostlyEqual)->Unit(benchmark::kMillisecond);
BENCHMARK(SortByDownloadsTwoValues)->Unit(benchmark::kMillisecond);
BENCHMARK(CpOfTheFile)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(CpAndSyncOfTheFile)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(ReadWriteOnceAndFlush)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(CrashSafeRewriteInPlace)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(GnuSortOfTheNames)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(SortGrowth)->Apply(bench_ratios::GrowthSizes);
BENCHMARK(MethodGrowth)->Apply(bench_ratios::GrowthSizes);
BENCHMARK(OrderingAlone)->Arg(kEntries)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(OrderingUnattended)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(FrontInsertionGrowth)->Apply(bench_ratios::GrowthSizes);

}  // namespace

int main(int argc, char** argv) {
  const int status = bench_ratios::Main(argc, argv, [](const bench_ratios::Reporter& reporter) {
    bench_ratios::PrintRatios(reporter, {{"sort 32,767 entries by Name", "SortByName",
                                          "CpOfTheFile", "cp of the .DIR file", 3.0},
                                         {"sort 32,767 entries by Name", "SortByName",
                                          "CpAndSyncOfTheFile", "cp + sync of the .DIR file", 3.0},
                                         {"sort 32,767 entries by Name", "SortByName",
                                          "ReadWriteOnceAndFlush", "read, write, fdatasync", 2.5},
                                         {"the same, unattended (no spinner)", "SortByNameUnattended",
                                          "ReadWriteOnceAndFlush", "read, write, fdatasync", 2.5},
                                         {"a crash-safe rewrite, step by step",
                                          "CrashSafeRewriteInPlace", "ReadWriteOnceAndFlush",
                                          "read, write, fdatasync", 2.5},
                                         {"sort 32,767 entries by Name", "SortByName",
                                          "CrashSafeRewriteInPlace", "crash-safe rewrite", 1.0},
                                         {"sort 32,767 entries by Name", "SortByName",
                                          "GnuSortOfTheNames", "GNU sort of the names", 1.0},
                                         {"the ordering alone, in memory", "OrderingAlone/32767",
                                          "GnuSortOfTheNames", "GNU sort of the names", 1.0}});
    bench_ratios::PrintGrowth(reporter, "sort by Name, growth (the .DIR file read and written)",
                              "SortGrowth");
    bench_ratios::PrintGrowth(reporter, "the method alone, random order", "MethodGrowth");
    bench_ratios::PrintGrowth(reporter, "the method alone, a tenth new at the front",
                              "FrontInsertionGrowth");
  });
  std::error_code ec;
  fs::remove_all(TheFixture().root, ec);
  return status;
}
