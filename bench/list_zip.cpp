// `morvel --list` on a 50,000-member ZIP, against `unzip -Z1` and `lsar` on the same file.
// Builds the archive in a temporary folder, times each lister (best of several runs, its
// output thrown away) and prints the times and the ratios to the others.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "best_time.h"
#include "dos/dos.h"
#include "support/process.h"
#include "tools/archive_writers.h"
#include "view/list_command.h"

namespace {

using bench::BestMs;

constexpr int kMembers = 50000;
constexpr int kRuns = 5;

// Stored members with small, varying contents, written by the demo's own ZIP writer.
void WriteZip(const std::filesystem::path& file) {
  std::vector<tools::ArchiveMember> members;
  members.reserve(kMembers);
  for (int i = 0; i < kMembers; ++i) {
    members.push_back({"DIR" + std::to_string(i / 1000) + "/FILE" + std::to_string(i) + ".TXT",
                       "member " + std::to_string(i) + " of the benchmark archive\n",
                       dos::PackDosDate(1994, 3, 7), dos::PackDosTime(13, 30, 0)});
  }
  std::ofstream(file, std::ios::binary) << tools::WriteZip(members);
}

// Exit status of a program run with its output sent to output; -1 when it did not run.
int Spawn(const std::vector<std::string>& argv, const char* output = "/dev/null") {
  testing_support::Process process;
  process.argv = argv;
  process.stdout_path = output;
  return testing_support::RunProcess(process).status;
}

struct NullBuffer : std::streambuf {
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

}  // namespace

int main() {
  auto folder =
      std::filesystem::temp_directory_path() / ("morvel-bench-list-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::string zip = (folder / "BENCH.ZIP").string();
  WriteZip(zip);
  std::cout << "archive: " << kMembers << " members, " << std::filesystem::file_size(zip) / 1024
            << " KiB\n";

  // The program lists only once its command line knows --list: check before timing it.
  std::string check = (folder / "LISTING.TXT").string();
  Spawn({MORVEL_BINARY, "--list", zip}, check.c_str());
  std::ifstream listing(check);
  std::string text((std::istreambuf_iterator<char>(listing)), std::istreambuf_iterator<char>());
  bool binary_lists = text.find("Files stored in zip : 50000\n") != std::string::npos;

  std::ostringstream own;
  if (view::ListArchive(zip, own, std::cerr) != 0 ||
      own.str().find("Files stored in zip : 50000\n") == std::string::npos) {
    std::cerr << "ListArchive did not list the 50,000 members\n";
    return 1;
  }

  NullBuffer null_buffer;
  std::ostream null_out(&null_buffer);
  struct Lister {
    std::string name;
    double ms;
  };
  std::vector<Lister> listers = {
      {"ListArchive (in process)",
       BestMs(kRuns, [&] { return view::ListArchive(zip, null_out, std::cerr) == 0; })},
      {"morvel --list", binary_lists ? BestMs(kRuns,
                                              [&] {
                                                return Spawn({MORVEL_BINARY, "--list", zip}) == 0;
                                              })
                                     : -1},
      {"unzip -Z1", BestMs(kRuns,
                           [&] {
                             return Spawn({"unzip", "-Z1", zip}) == 0;
                           })},
      {"lsar", BestMs(kRuns,
                      [&] {
                        return Spawn({"lsar", zip}) == 0;
                      })},
  };
  std::filesystem::remove_all(folder);

  for (const Lister& l : listers) {
    if (l.ms < 0) {
      std::printf("%-26s did not run (not built, not installed, or no --list yet)\n",
                  l.name.c_str());
    } else {
      std::printf("%-26s %9.1f ms\n", l.name.c_str(), l.ms);
    }
  }
  for (size_t mine : {0, 1}) {
    for (size_t other : {2, 3}) {
      if (listers[mine].ms > 0 && listers[other].ms > 0) {
        std::printf("%s / %s = %.2f\n", listers[mine].name.c_str(), listers[other].name.c_str(),
                    listers[mine].ms / listers[other].ms);
      }
    }
  }
  return 0;
}
