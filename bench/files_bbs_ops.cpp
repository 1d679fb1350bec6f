// The folder-wide file operations against the tools a sysop would otherwise use on the
// same data, each the median of several warm runs, printed with their ratio:
//   - the lost-file scan of a folder of 10,000 files against a 30,000-entry list, and
//     `find FOLDER -printf '%s\n'` (which also stats every file of the folder);
//   - the import of 10,000 descriptions from a 10,000-line FILES.BBS, and `sort` of
//     that FILES.BBS;
//   - the disk listing of the 10,000 files (read, sorted, first page drawn), and `ls -l`.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bbs/records.h"
#include "bbs/state.h"
#include "best_time.h"
#include "dos/dos.h"
#include "filelist/disk_listing.h"
#include "fileops/files_bbs.h"
#include "fileops/lost_files.h"
#include "support/process.h"
#include "tui/headless.h"

namespace {

using bench::Median;
using bench::WriteFile;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFiles = 10000;
constexpr int kListed = 30000;
constexpr int kRuns = 7;

std::string Number(int i) {
  std::string n = std::to_string(i);
  n.insert(0, 5 - n.size(), '0');
  return n;
}

// A .DIR image: a header and one entry per name, described as given.
std::string DirImage(const std::vector<std::string>& padded_names, const std::string& description) {
  std::string bytes;
  bbs::FileEntry header = bbs::BlankFileEntry();
  header.Blocks = static_cast<uint16_t>(std::min<size_t>(padded_names.size(), 65535));
  auto append = [&bytes](const bbs::FileEntry& e) {
    const auto raw = bbs::EncodeFileEntry(e);
    bytes.append(raw.begin(), raw.end());
  };
  append(header);
  for (const std::string& name : padded_names) {
    bbs::FileEntry entry = bbs::BlankFileEntry();
    entry.FileName = name;
    entry.Description = description;
    entry.Blocks = 1;
    entry.UploadDate = "07/04/94";
    append(entry);
  }
  return bytes;
}

double TimeTool(const std::vector<std::string>& argv) {
  testing_support::Process tool;
  tool.argv = argv;
  tool.stdout_path = "/dev/null";
  return bench::ElapsedMs([&] {
    if (testing_support::RunProcess(tool).status != 0) {
      std::fprintf(stderr, "%s could not be run\n", argv[0].c_str());
      std::exit(1);
    }
  });
}

// Median of both sides over kRuns warm runs, taken in turn; `prepare` runs untimed first.
void Compare(const char* ours_name, const std::function<void()>& ours, const char* tool_name,
             const std::vector<std::string>& tool, double goal,
             const std::function<void()>& prepare = {}) {
  if (prepare) prepare();
  ours();
  TimeTool(tool);
  std::vector<double> a, b;
  for (int run = 0; run < kRuns; ++run) {
    if (prepare) prepare();
    a.push_back(bench::ElapsedMs(ours));
    b.push_back(TimeTool(tool));
  }
  const double ma = Median(a), mb = Median(b);
  std::printf("%-34s %8.1f ms   %-28s %8.1f ms   ratio %.2f (goal %.0fx)\n", ours_name, ma,
              tool_name, mb, ma / mb, goal);
}

}  // namespace

int main() {
  const fs::path root =
      fs::temp_directory_path() / ("morvel-bench-fbbs-" + std::to_string(getpid()));
  const fs::path folder = root / "files" / "big";
  fs::create_directories(folder);
  dos::ClearDrives();
  std::string error;
  if (!dos::MapDrive('C', root.string(), &error) || dos::ChangeDirectory("C:\\") != 0) {
    std::fprintf(stderr, "cannot map the folder: %s\n", error.c_str());
    return 1;
  }
  tui::UseHeadless();
  bbs::ChangeRunFacts([&](bbs::RunFacts& f) { f.SysopName = "Sysop"; });

  // 10,000 files on disk, all listed among 30,000 entries of BIG.DIR (FILES.BBS and the
  // other list included), so a scan finds nothing to add and every run does the same work.
  std::vector<std::string> listed, imported;
  std::string files_bbs;
  for (int i = 1; i <= kFiles; ++i) {
    const std::string n = Number(i);
    WriteFile(folder / ("f" + n + ".zip"), std::string(static_cast<size_t>(i % 997), 'x'));
    imported.push_back("F" + n + "  .ZIP");
    files_bbs += "F" + n + ".ZIP    Description of file number " + n + " of the area\r\n";
  }
  listed = imported;
  listed.push_back("FILES   .BBS");
  listed.push_back("IMPORT  .DIR");
  for (int i = kFiles + 1; static_cast<int>(listed.size()) < kListed; ++i) {
    listed.push_back("G" + Number(i) + "  .ZIP");
  }
  WriteFile(folder / "BIG.DIR", DirImage(listed, "Listed"));
  const std::string import_dir = DirImage(imported, ".");
  WriteFile(folder / "FILES.BBS", files_bbs);

  bbs::AreaRecord scan_area;
  scan_area.DirFileName = "BIG";
  scan_area.DownloadPath = "C:\\FILES\\BIG\\";
  bbs::AreaRecord import_area = scan_area;
  import_area.DirFileName = "IMPORT";

  int32_t added = -1, described = -1;
  size_t rows = 0;
  Compare(
      "lost-file scan (10,000 / 30,000)",
      [&] { added = fileops::AddLostFilesCore(scan_area, false).added; }, "find -printf '%s\\n'",
      {"find", folder.string(), "-printf", "%s\\n"}, 5);
  Compare(
      "import of 10,000 descriptions",
      [&] { described = fileops::ImportFilesBbsCore(import_area, false).added; }, "sort FILES.BBS",
      {"sort", (folder / "FILES.BBS").string()}, 10,
      [&] { WriteFile(folder / "IMPORT.DIR", import_dir); });
  Compare(
      "disk listing of 10,000 files",
      [&] {
        tui::ScriptKeys({tui::key::Esc});
        filelist::ShowDiskListing("C:\\FILES\\BIG\\");
      },
      "ls -l", {"ls", "-l", folder.string()}, 2);
  rows = filelist::ReadDiskListing("C:\\FILES\\BIG\\").rows.size();
  std::printf("scan added %d, import described %d, listing rows %zu\n", added, described, rows);
  fs::remove_all(root);
  return 0;
}
