// The batch commands as whole processes, the way the nightly event runs them:
//   sort --all over 200 areas of 1,000 entries each (random order, sorted by name), against
//   `cp -r` of the same lists, and `cp -r` with the copies synced (the sort is on the disk
//   when it reports);
//   lost over one area folder of 10,000 files that the list does not hold, against
//   `find -printf '%s\n'` over that folder (which stats every file, as the scan does);
//   import of 256,000 descriptions, its peak memory against the list and FILES.BBS.
// The lists are put back as they were before every run (not timed). Prints the median of
// several runs of each and their ratio, and the same for a dry run: the real runs flush
// every change to the disk before going on (cp -r flushes nothing, find writes nothing), so the
// dry run shows what the work itself costs.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bbs/helpers.h"
#include "bbs/records.h"
#include "best_time.h"
#include "support/process.h"

namespace {

using bench::Median;
using bench::WriteFile;

namespace fs = std::filesystem;
using namespace std::string_literals;
using Clock = std::chrono::steady_clock;
constexpr int kAreas = 200, kEntries = 1000, kLostFiles = 10000, kRuns = 5;

std::string Bytes(const auto& raw) {
  return std::string(raw.begin(), raw.end());
}

std::string Status() {
  bbs::StatusRecord status;
  status.SysopName = "Sysop";
  status.BbsVersion = "2.6d";
  std::vector<uint8_t> bytes(bbs::kStatusRecordSize, 0);
  bbs::EncodeStatusRecord(status, bytes.data());
  return Bytes(bytes);
}

std::string AreaBytes(const std::string& name, const std::string& folder) {
  bbs::AreaRecord area;
  area.AreaName = name;
  area.DirFileName = folder;
  area.DownloadPath = "C:\\FILES\\" + folder + "\\";
  area.UploadPath = "C:\\UPLOAD\\";
  return Bytes(bbs::EncodeAreaRecord(area));
}

std::string Header(int count) {
  bbs::FileEntry header = bbs::BlankFileEntry();
  header.Blocks = static_cast<uint16_t>(count);
  return Bytes(bbs::EncodeFileEntry(header));
}

// 200 areas A000..A199, each FILES\Annn\Annn.DIR with 1,000 entries in random order.
std::vector<std::pair<fs::path, std::string>> SortFixture(const fs::path& root) {
  std::mt19937 rng(7041994);
  const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
  std::string fboards;
  std::vector<std::pair<fs::path, std::string>> lists;
  for (int a = 0; a < kAreas; ++a) {
    char folder[8];
    std::snprintf(folder, sizeof folder, "A%03d", a);
    fboards += AreaBytes(std::string("Area ") + folder, folder);
    std::string dir = Header(kEntries);
    for (int i = 0; i < kEntries; ++i) {
      std::string base;
      for (int k = 1 + static_cast<int>(rng() % 8); k > 0; --k) base += alphabet[rng() % 37];
      bbs::FileEntry e = bbs::BlankFileEntry();
      e.FileName = bbs::PadFileName(base + ".ZIP");
      e.Description = "A file for the benchmark";
      e.Blocks = static_cast<uint16_t>(rng() % 65536);
      e.UploadedBy = "Sysop";
      e.UploadDate = "07/04/94";
      e.UploadDay = 3471;
      dir += Bytes(bbs::EncodeFileEntry(e));
    }
    lists.emplace_back(root / "C" / "FILES" / folder / (std::string(folder) + ".DIR"), dir);
  }
  WriteFile(root / "C" / "PLX" / "STATUS.DAT", Status());
  WriteFile(root / "C" / "PLX" / "FBOARDS.DAT", fboards);
  return lists;
}

double Time(const std::vector<std::string>& argv, int* status = nullptr) {
  testing_support::Process p;
  p.argv = argv;
  p.stdout_path = "/dev/null";
  const auto start = Clock::now();
  const auto result = testing_support::RunProcess(p);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  if (status) *status = result.status;
  return ms;
}

void Report(const char* ours_name, const std::vector<double>& ours, const char* theirs_name,
            const std::vector<double>& theirs) {
  const double a = Median(ours), b = Median(theirs);
  std::printf("%s: %.1f ms (median of %d)\n", ours_name, a, kRuns);
  std::printf("%s: %.1f ms (median of %d)\n", theirs_name, b, kRuns);
  std::printf("ratio (ours / %s): %.2f\n\n", theirs_name, a / b);
}

void BenchSort(const fs::path& root) {
  const auto lists = SortFixture(root);
  const std::vector<std::string> morvel = {MORVEL_BINARY, "--drive", "C=" + (root / "C").string(),
                                           "--bbs",       "C:\\PLX", "sort",
                                           "--all",       "--key",   "name"};
  std::vector<std::string> dry = morvel;
  dry.push_back("--dry-run");
  const fs::path copy = root / "copy";
  std::vector<double> ours, drys, cps, syncs;
  for (int run = 0; run < kRuns; ++run) {
    for (const auto& [path, bytes] : lists) WriteFile(path, bytes);
    drys.push_back(Time(dry));
    int status = -1;
    ours.push_back(Time(morvel, &status));
    if (status != 0) std::fprintf(stderr, "morvel sort ended with %d\n", status);
    fs::remove_all(copy);
    cps.push_back(Time({"cp", "-r", (root / "C" / "FILES").string(), copy.string()}));
    // The like-for-like anchor: the sort is on the disk when it reports, so the copy is too.
    fs::remove_all(copy);
    std::vector<std::string> sync = {"sync"};
    for (const auto& entry : lists) {
      sync.push_back((copy / fs::relative(entry.first, root / "C" / "FILES")).string());
    }
    const double cp = Time({"cp", "-r", (root / "C" / "FILES").string(), copy.string()});
    syncs.push_back(cp + Time(sync));
  }
  std::printf("sort --all: %d areas of %d entries\n", kAreas, kEntries);
  Report("morvel sort --all --key name", ours, "cp -r", cps);
  Report("the same", ours, "cp -r + sync of the copies", syncs);
  Report("the same --dry-run (no write, no flush)", drys, "cp -r", cps);
}

void BenchLost(const fs::path& root) {
  const fs::path area = root / "C" / "FILES" / "LOST";
  fs::create_directories(area);
  for (int i = 0; i < kLostFiles; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%05d.ZIP", i);
    std::ofstream(area / name) << "x";
  }
  WriteFile(root / "C" / "PLX" / "STATUS.DAT", Status());
  WriteFile(root / "C" / "PLX" / "FBOARDS.DAT", AreaBytes("Lost files", "LOST"));
  const std::vector<std::string> morvel = {
      MORVEL_BINARY, "--drive", "C=" + (root / "C").string(), "--bbs", "C:\\PLX", "lost", "--all"};
  std::vector<std::string> dry = morvel;
  dry.push_back("--dry-run");
  std::vector<double> ours, drys, finds;
  for (int run = 0; run < kRuns; ++run) {
    WriteFile(area / "LOST.DIR", Header(0));
    drys.push_back(Time(dry));
    int status = -1;
    ours.push_back(Time(morvel, &status));
    if (status != 0) std::fprintf(stderr, "morvel lost ended with %d\n", status);
    finds.push_back(Time({"find", area.string(), "-type", "f", "-printf", "%s\n"}));
  }
  std::printf("lost: one area folder of %d files, none listed\n", kLostFiles);
  Report("morvel lost --all", ours, "find -printf '%s'", finds);
  Report("the same --dry-run (no write, no flush)", drys, "find -printf '%s'", finds);
}

// Import of 256,000 descriptions into a list of 256,000 entries that have none: the peak
// memory of the process (GNU time's maximum resident size) against the list and FILES.BBS
// together, the two files the import has to take in.
void BenchImport(const fs::path& root) {
  constexpr int kImported = 256000;
  const fs::path area = root / "C" / "FILES" / "IMPORT";
  fs::create_directories(area);
  std::string dir = Header(kImported), files_bbs;
  for (int i = 0; i < kImported; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%06d.ZIP", i);
    bbs::FileEntry e = bbs::BlankFileEntry();
    e.FileName = bbs::PadFileName(name);
    e.Description = ".";
    e.Blocks = 10;
    e.UploadedBy = "Sysop";
    e.UploadDate = "07/04/94";
    dir += Bytes(bbs::EncodeFileEntry(e));
    files_bbs += std::string(name) + "  Description of file number " + (name + 1) + "\r\n";
  }
  WriteFile(root / "C" / "PLX" / "STATUS.DAT", Status());
  WriteFile(root / "C" / "PLX" / "FBOARDS.DAT", AreaBytes("Import", "IMPORT"));
  WriteFile(area / "FILES.BBS", files_bbs);
  std::vector<double> peaks, times;
  for (int run = 0; run < 3; ++run) {
    WriteFile(area / "IMPORT.DIR", dir);
    testing_support::Process p;
    p.argv = {"/usr/bin/time", "-f", "%M"};
    for (std::string word : {std::string(MORVEL_BINARY), "--drive"s, "C=" + (root / "C").string(),
                             "--bbs"s, "C:\\PLX"s, "import"s, "--all"s}) {
      p.argv.push_back(word);
    }
    p.stdout_path = "/dev/null";
    p.capture_stderr = true;
    const auto start = Clock::now();
    const auto result = testing_support::RunProcess(p);
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (result.status != 0) std::fprintf(stderr, "morvel import ended with %d\n", result.status);
    const std::string err = result.err.substr(0, result.err.find_last_not_of('\n') + 1);
    peaks.push_back(std::stod(err.substr(err.find_last_of('\n') + 1)) * 1024.0);
  }
  const double files = static_cast<double>(dir.size() + files_bbs.size());
  std::printf("import: %d descriptions into a list of %d entries, %.1f ms (median of 3)\n",
              kImported, kImported, Median(times));
  std::printf("peak memory %.1f MB, the list and FILES.BBS %.1f MB, ratio %.2f\n",
              Median(peaks) / 1e6, files / 1e6, Median(peaks) / files);
}

}  // namespace

int main() {
  const fs::path root =
      fs::temp_directory_path() / ("morvel-bench-batch-" + std::to_string(::getpid()));
  fs::remove_all(root);
  BenchSort(root);
  fs::remove_all(root);
  BenchLost(root);
  fs::remove_all(root);
  BenchImport(root);
  fs::remove_all(root);
  return 0;
}
