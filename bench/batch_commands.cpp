// The batch commands as whole processes, the way the nightly event runs them:
//   sort --all over 200 areas of 1,000 entries each (random order, sorted by name), against
//   `cp -r` of the same lists, and `cp -r` with the copies synced (the sort is on the disk
//   when it reports);
//   lost over one area folder of 10,000 files that the list does not hold, against
//   `find -printf '%s\n'` over that folder (which stats every file, as the scan does);
//   lost over 1,000 new ZIP uploads, each with a FILE_ID.DIZ that gives its description,
//   against the shell loop a sysop's script would run for the same texts (one `unzip -p
//   ARCHIVE FILE_ID.DIZ` per archive);
//   import of 256,000 descriptions, its peak memory against the list and FILES.BBS.
// The lists are put back as they were before every run (not timed). Prints the median of
// several runs of each and their ratio, and the same for a dry run: the real runs flush
// every change to the disk before going on (cp -r flushes nothing, find writes nothing), so the
// dry run shows what the work itself costs. Arguments name the parts to run (sort, lost,
// diz); none runs them all.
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
#include "bbs_files.h"
#include "best_time.h"

namespace {

using bench::AreaBytes;
using bench::Bytes;
using bench::Header;
using bench::Median;
using bench::Status;
using bench::WriteFile;

namespace fs = std::filesystem;
using namespace std::string_literals;
using Clock = std::chrono::steady_clock;
constexpr int kAreas = 200, kEntries = 1000, kLostFiles = 10000, kUploads = 1000, kRuns = 5;

// 200 areas A000..A199, each FILES\Annn\Annn.DIR with 1,000 entries in random order.
std::vector<std::pair<fs::path, std::string>> SortFixture(const fs::path& root) {
  std::mt19937 rng(7041994);
  const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
  std::string fboards;
  std::vector<std::pair<fs::path, std::string>> lists;
  for (int a = 0; a < kAreas; ++a) {
    const std::string folder = bench::AddNumberedArea(fboards, 'A', a);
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
    lists.emplace_back(root / "C" / "FILES" / folder / (folder + ".DIR"), dir);
  }
  WriteFile(root / "C" / "PLX" / "STATUS.DAT", Status());
  WriteFile(root / "C" / "PLX" / "FBOARDS.DAT", fboards);
  return lists;
}

double Time(const std::vector<std::string>& argv, int* status = nullptr) {
  return bench::TimeProcess(argv, status);
}

void Report(const char* ours_name, const std::vector<double>& ours, const char* theirs_name,
            const std::vector<double>& theirs) {
  bench::ReportRatio(ours_name, ours, theirs_name, theirs);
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

struct LostTimes {
  std::vector<double> ours, dry, anchor;
};
// `lost --all` over the one area FILES\NAME, its dry run and the anchor, each kRuns times,
// the list emptied before each.
LostTimes TimeLost(const fs::path& root, const std::string& name,
                   const std::vector<std::string>& anchor) {
  WriteFile(root / "C" / "PLX" / "STATUS.DAT", Status());
  WriteFile(root / "C" / "PLX" / "FBOARDS.DAT", AreaBytes("Lost files", name));
  const std::vector<std::string> morvel = {
      MORVEL_BINARY, "--drive", "C=" + (root / "C").string(), "--bbs", "C:\\PLX", "lost", "--all"};
  std::vector<std::string> dry = morvel;
  dry.push_back("--dry-run");
  LostTimes times;
  for (int run = 0; run < kRuns; ++run) {
    WriteFile(root / "C" / "FILES" / name / (name + ".DIR"), Header(0));
    times.dry.push_back(Time(dry));
    int status = -1;
    times.ours.push_back(Time(morvel, &status));
    if (status != 0) std::fprintf(stderr, "morvel lost ended with %d\n", status);
    times.anchor.push_back(Time(anchor));
  }
  return times;
}

void BenchLost(const fs::path& root) {
  const fs::path area = root / "C" / "FILES" / "LOST";
  fs::create_directories(area);
  for (int i = 0; i < kLostFiles; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%05d.ZIP", i);
    std::ofstream(area / name) << "x";
  }
  const LostTimes times =
      TimeLost(root, "LOST", {"find", area.string(), "-type", "f", "-printf", "%s\n"});
  std::printf("lost: one area folder of %d files, none listed\n", kLostFiles);
  Report("morvel lost --all", times.ours, "find -printf '%s'", times.anchor);
  Report("the same --dry-run (no write, no flush)", times.dry, "find -printf '%s'", times.anchor);
}

// 1,000 uploads as zip packs them: a FILE_ID.DIZ of a few lines and a program, deflated.
// Twenty archives are packed by zip and copied under the other names.
void MakeUploads(const fs::path& area) {
  const fs::path stage = area.parent_path() / "STAGE";
  constexpr int kPacked = 20;
  for (int i = 0; i < kPacked; ++i) {
    const std::string n = std::to_string(i);
    WriteFile(stage / "FILE_ID.DIZ", "\x1b[1;33mUPLOAD " + n + "\x1b[0m - a fine utility\r\n" +
                                         "Version 1." + n + " for DOS\r\n" +
                                         "Shareware, registered to nobody\r\n\x1a");
    std::string program;
    for (int k = 0; k < 20000; ++k)
      program += static_cast<char>((k * 7919 + i) % 251 % (k % 7 + 2));
    WriteFile(stage / "PROGRAM.EXE", program);
    testing_support::Process zip;
    zip.argv = {"zip",         "-q",         "-X", (stage / ("P" + n + ".ZIP")).string(),
                "FILE_ID.DIZ", "PROGRAM.EXE"};
    zip.cwd = stage.string();
    zip.stdout_pipe = true;
    if (testing_support::RunProcess(zip).status != 0) {
      std::fprintf(stderr, "zip failed\n");
      std::exit(1);
    }
  }
  for (int i = 0; i < kUploads; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "U%05d.ZIP", i);
    fs::copy_file(stage / ("P" + std::to_string(i % kPacked) + ".ZIP"), area / name);
  }
  fs::remove_all(stage);
}

void BenchDiz(const fs::path& root) {
  const fs::path area = root / "C" / "FILES" / "NEW";
  fs::create_directories(area);
  MakeUploads(area);
  const LostTimes times =
      TimeLost(root, "NEW",
               {"sh", "-c", "for f in \"$1\"/*.ZIP; do unzip -p \"$f\" FILE_ID.DIZ; done", "sh",
                area.string()});
  // Every upload got the text of its FILE_ID.DIZ.
  std::ifstream in(area / "NEW.DIR", std::ios::binary);
  const std::string list(std::istreambuf_iterator<char>(in), {});
  size_t described = 0;
  for (size_t at = 0; (at = list.find("UPLOAD ", at)) != std::string::npos; ++at) ++described;
  if (described != kUploads) {
    std::fprintf(stderr, "%zu of %d uploads described\n", described, kUploads);
    std::exit(1);
  }
  std::printf("lost: %d new ZIP uploads, each with a FILE_ID.DIZ (goal: ratio <= 1)\n", kUploads);
  Report("morvel lost --all", times.ours, "unzip -p loop", times.anchor);
  Report("the same --dry-run (no write, no flush)", times.dry, "unzip -p loop", times.anchor);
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

int main(int argc, char** argv) {
  const std::vector<std::string> parts(argv + 1, argv + argc);
  const auto wanted = [&](const char* part) {
    return parts.empty() || std::find(parts.begin(), parts.end(), part) != parts.end();
  };
  const fs::path root =
      fs::temp_directory_path() / ("morvel-bench-batch-" + std::to_string(::getpid()));
  fs::remove_all(root);
  if (wanted("sort")) BenchSort(root);
  fs::remove_all(root);
  if (wanted("lost")) BenchLost(root);
  fs::remove_all(root);
  if (wanted("diz")) BenchDiz(root);
  fs::remove_all(root);
  if (wanted("import")) BenchImport(root);
  fs::remove_all(root);
  return 0;
}
