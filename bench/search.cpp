// The searches over every area as whole processes, against the tools a sysop would use:
//   find by name over 1,000 areas of 1,000 entries, against `grep -c` over the same .DIR
//   files (goal: at most 2x);
//   dupes by name over the same areas, against `sort | uniq -d` over a dump of their names
//   (goal: at most 3x);
//   dupes --content over 1 GB in 10,000 files, against `xxhsum -H2` (the same 128-bit hash)
//   of only the files that share their size with another (goal: at most 1.2x).
// Each is the median of several runs, all with the files in the page cache.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bbs/helpers.h"
#include "bbs_files.h"

namespace {

namespace fs = std::filesystem;
using bench::Bytes;
using bench::Header;
using bench::ReportRatio;
using bench::TimeProcess;
using bench::WriteFile;

constexpr int kAreas = 1000, kEntries = 1000, kRuns = 5;
constexpr int kContentAreas = 10, kContentFiles = 10000;
constexpr int64_t kContentBytes = int64_t{1} << 30;

bbs::FileEntry Entry(const std::string& name, int64_t size) {
  bbs::FileEntry e = bbs::BlankFileEntry();
  e.FileName = bbs::PadFileName(name);
  e.Description = "A file for the benchmark, with a description of some length";
  e.Blocks = bbs::Held16(size / bbs::kBlockSize);
  e.UploadedBy = "Sysop";
  e.UploadDate = "07/04/94";
  e.UploadDay = 3471;
  return e;
}

std::vector<std::string> Morvel(const fs::path& root, std::vector<std::string> args) {
  std::vector<std::string> argv = {MORVEL_BINARY, "--drive", "C=" + (root / "C").string(), "--bbs",
                                   "C:\\PLX"};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// 1,000 areas of 1,000 entries with random 8.3 names, one in twenty a name used before
// (in this area or another); returns the .DIR paths and writes the names' dump.
std::vector<std::string> NameFixture(const fs::path& root, const fs::path& dump) {
  std::mt19937 rng(7041994);
  const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
  const char* extensions[] = {".ZIP", ".ARJ", ".LZH", ".TXT", ".EXE"};
  std::string fboards, names;
  std::vector<std::string> used, dirs;
  for (int a = 0; a < kAreas; ++a) {
    const std::string folder = bench::AddNumberedArea(fboards, 'A', a);
    std::string dir = Header(kEntries);
    for (int i = 0; i < kEntries; ++i) {
      std::string name;
      if (!used.empty() && rng() % 20 == 0) {
        name = used[rng() % used.size()];
      } else {
        for (int k = 4 + static_cast<int>(rng() % 5); k > 0; --k) name += alphabet[rng() % 37];
        name += extensions[rng() % 5];
        used.push_back(name);
      }
      dir += Bytes(bbs::EncodeFileEntry(Entry(name, 1000 + rng() % 100000)));
      names += name + "\n";
    }
    const fs::path path = root / "C" / "FILES" / folder / (folder + ".DIR");
    WriteFile(path, dir);
    dirs.push_back(path.string());
  }
  WriteFile(root / "C" / "PLX" / "STATUS.DAT", bench::Status());
  WriteFile(root / "C" / "PLX" / "FBOARDS.DAT", fboards);
  WriteFile(dump, names);
  return dirs;
}

void BenchNames(const fs::path& root) {
  const fs::path dump = root / "names.txt";
  const std::vector<std::string> dirs = NameFixture(root, dump);
  std::vector<std::string> grep = {"grep", "-c", "QX7"};
  grep.insert(grep.end(), dirs.begin(), dirs.end());
  const std::vector<std::string> find = Morvel(root, {"find", "QX7*"});
  const std::vector<std::string> dupes = Morvel(root, {"dupes"});
  const std::vector<std::string> sort_uniq = {"sh", "-c", "sort \"$1\" | uniq -d", "sh",
                                              dump.string()};
  std::vector<double> finds, greps, dupe_runs, sorts;
  for (int run = 0; run < kRuns; ++run) {
    int status = -1;
    finds.push_back(TimeProcess(find, &status));
    if (status != 0) std::fprintf(stderr, "morvel find ended with %d\n", status);
    greps.push_back(TimeProcess(grep));
    dupe_runs.push_back(TimeProcess(dupes, &status));
    if (status != 0) std::fprintf(stderr, "morvel dupes ended with %d\n", status);
    // The C locale: sort's fastest comparison, the harder anchor.
    sorts.push_back(TimeProcess(sort_uniq, nullptr, {"LC_ALL=C", "PATH=/usr/bin:/bin"}));
  }
  std::printf("%d areas of %d entries\n", kAreas, kEntries);
  ReportRatio("morvel find QX7*", finds, "grep -c QX7 over the .DIR files", greps, 2.0);
  ReportRatio("morvel dupes", dupe_runs, "sort | uniq -d over the names", sorts, 3.0);
}

// 10,000 files of 1 GB in all over 10 areas: sizes from a few hundred values, so that most
// files share their size with another, and one file in ten a copy of another.
std::vector<std::string> ContentFixture(const fs::path& root) {
  std::mt19937_64 rng(13121994);
  const int64_t average = kContentBytes / kContentFiles;
  std::vector<int64_t> sizes;
  for (int i = 0; i < 300; ++i)
    sizes.push_back(average / 2 + static_cast<int64_t>(rng() % average));
  std::string fboards;
  std::map<int64_t, std::vector<std::string>> by_size;
  std::vector<std::string> contents;
  for (int a = 0; a < kContentAreas; ++a) {
    const std::string folder = bench::AddNumberedArea(fboards, 'C', a);
    std::string dir = Header(kContentFiles / kContentAreas);
    for (int i = 0; i < kContentFiles / kContentAreas; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "F%05d.BIN", a * 1000 + i);
      std::string bytes;
      if (!contents.empty() && rng() % 10 == 0) {
        bytes = contents[rng() % contents.size()];
      } else {
        bytes.resize(static_cast<size_t>(sizes[rng() % sizes.size()]));
        for (size_t k = 0; k + 8 <= bytes.size(); k += 8) {
          const uint64_t word = rng();
          std::memcpy(&bytes[k], &word, 8);
        }
        if (contents.size() < 200) contents.push_back(bytes);
      }
      const fs::path path = root / "C" / "FILES" / folder / name;
      WriteFile(path, bytes);
      by_size[static_cast<int64_t>(bytes.size())].push_back(path.string());
      dir += Bytes(bbs::EncodeFileEntry(Entry(name, static_cast<int64_t>(bytes.size()))));
    }
    WriteFile(root / "C" / "FILES" / folder / (folder + ".DIR"), dir);
  }
  WriteFile(root / "C" / "PLX" / "STATUS.DAT", bench::Status());
  WriteFile(root / "C" / "PLX" / "FBOARDS.DAT", fboards);
  std::vector<std::string> candidates;
  for (const auto& [size, paths] : by_size) {
    if (paths.size() > 1) candidates.insert(candidates.end(), paths.begin(), paths.end());
  }
  return candidates;
}

void BenchContent(const fs::path& root) {
  const std::vector<std::string> candidates = ContentFixture(root);
  std::vector<std::string> xxhsum = {"xxhsum", "-H2"};
  xxhsum.insert(xxhsum.end(), candidates.begin(), candidates.end());
  const std::vector<std::string> dupes = Morvel(root, {"dupes", "--content"});
  std::vector<double> ours, theirs;
  for (int run = 0; run < kRuns; ++run) {
    int status = -1;
    ours.push_back(TimeProcess(dupes, &status));
    if (status != 0) std::fprintf(stderr, "morvel dupes --content ended with %d\n", status);
    theirs.push_back(TimeProcess(xxhsum, &status));
    if (status != 0) std::fprintf(stderr, "xxhsum ended with %d (is it installed?)\n", status);
  }
  std::printf("%d files, 1 GB, %zu of them sharing their size\n", kContentFiles, candidates.size());
  ReportRatio("morvel dupes --content", ours, "xxhsum -H2 of the same-size files", theirs, 1.2);
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path root =
      fs::temp_directory_path() / ("morvel-bench-search-" + std::to_string(::getpid()));
  // "names" or "content" runs one part; "keep" after it leaves its files for a profiler.
  const std::string only = argc > 1 ? argv[1] : "";
  const bool keep = argc > 2 && std::string(argv[2]) == "keep";
  fs::remove_all(root);
  if (only.empty() || only == "names") BenchNames(root);
  if (only.empty()) fs::remove_all(root);
  if (only.empty() || only == "content") BenchContent(root);
  if (keep) {
    std::printf("files kept in %s\n", root.c_str());
  } else {
    fs::remove_all(root);
  }
  return 0;
}
