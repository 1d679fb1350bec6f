// `morvel --list` on a 50,000-member ZIP, against `unzip -Z1` and `lsar` on the same file.
// Builds the archive in a temporary folder, times each lister (best of several runs, its
// output thrown away) and prints the times and the ratios to the others.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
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

#include "support/process.h"
#include "view/list_command.h"

extern char** environ;

namespace {

constexpr int kMembers = 50000;
constexpr int kRuns = 5;

void Put16(std::string& s, unsigned v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8 & 0xFF);
}
void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

uint32_t Crc32(const std::string& data) {
  uint32_t crc = 0xFFFFFFFF;
  for (unsigned char c : data) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
  }
  return ~crc;
}

// Stored members with small, varying contents, then the central directory.
void WriteZip(const std::filesystem::path& file) {
  std::string out, central;
  const uint16_t date = (1994 - 1980) << 9 | 3 << 5 | 7, time = 13 << 11 | 30 << 5;
  for (int i = 0; i < kMembers; ++i) {
    std::string name = "DIR" + std::to_string(i / 1000) + "/FILE" + std::to_string(i) + ".TXT";
    std::string data = "member " + std::to_string(i) + " of the benchmark archive\n";
    uint32_t crc = Crc32(data), offset = static_cast<uint32_t>(out.size());
    out += "PK\x03\x04";
    Put16(out, 10), Put16(out, 0), Put16(out, 0), Put16(out, time), Put16(out, date);
    Put32(out, crc), Put32(out, data.size()), Put32(out, data.size());
    Put16(out, name.size()), Put16(out, 0);
    out += name + data;
    central += "PK\x01\x02";
    Put16(central, 0x031E), Put16(central, 10), Put16(central, 0), Put16(central, 0);
    Put16(central, time), Put16(central, date), Put32(central, crc);
    Put32(central, data.size()), Put32(central, data.size()), Put16(central, name.size());
    Put16(central, 0), Put16(central, 0), Put16(central, 0), Put16(central, 0);
    Put32(central, 0100644u << 16), Put32(central, offset);
    central += name;
  }
  uint32_t cd_offset = static_cast<uint32_t>(out.size());
  out += central + "PK\x05\x06";
  Put16(out, 0), Put16(out, 0), Put16(out, kMembers), Put16(out, kMembers);
  Put32(out, central.size()), Put32(out, cd_offset), Put16(out, 0);
  std::ofstream(file, std::ios::binary) << out;
}

// Exit status of a program run with its output sent to output; -1 when it did not run.
int Spawn(const std::vector<std::string>& argv, const char* output = "/dev/null") {
  testing_support::Process process;
  process.argv = argv;
  process.stdout_path = output;
  return testing_support::RunProcess(process).status;
}

// Best wall time of kRuns runs, in milliseconds; negative when a run failed.
double BestMs(const std::function<bool()>& run) {
  double best = 1e300;
  for (int i = 0; i < kRuns; ++i) {
    auto start = std::chrono::steady_clock::now();
    if (!run()) return -1;
    std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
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
       BestMs([&] { return view::ListArchive(zip, null_out, std::cerr) == 0; })},
      {"morvel --list", binary_lists ? BestMs([&] {
         return Spawn({MORVEL_BINARY, "--list", zip}) == 0;
       })
                                     : -1},
      {"unzip -Z1", BestMs([&] {
         return Spawn({"unzip", "-Z1", zip}) == 0;
       })},
      {"lsar", BestMs([&] {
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
