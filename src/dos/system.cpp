// The date, DOS file times, available memory, and program lookup along PATH.
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fstream>

#include "dos/dos.h"
#include "dos/internal.h"

namespace dos {

// Ignoring SIGXFSZ makes a write past the process's file-size limit fail with an error the caller
// can see, instead of ending the process.
void IgnoreFileSizeSignal() {
  std::signal(SIGXFSZ, SIG_IGN);
}

using namespace internal;

namespace {

// Holds the date given to SetToday; while it is empty, Today reads the clock.
std::optional<Date>& FixedToday() {
  static std::optional<Date> fixed;
  return fixed;
}

// Counts only a regular file with at least one execute bit (owner, group or other); a path that
// stat cannot read is not a program.
bool IsProgram(const std::string& host) {
  struct stat st;
  return ::stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0;
}

// The program's name in one host folder, ignoring case.
std::string FindIn(const std::string& folder, std::string_view name) {
  std::string host_name;
  if (LookupName(folder, name, &host_name) != Lookup::kFound) return "";
  std::string host = Join(folder, host_name);
  return IsProgram(host) ? host : "";
}

}  // namespace

namespace internal {

uint32_t PackFileTime(const struct timespec& t) {
  struct tm tm {};
  time_t seconds = t.tv_sec;
  // A time that localtime cannot convert, or one before 1980 (tm_year < 80), packs as the DOS
  // epoch: date word 1 << 5 | 1 is day 1, month 1, year offset 0.
  if (::localtime_r(&seconds, &tm) == nullptr || tm.tm_year < 80) {
    return (1u << 5 | 1u) << 16;  // 01/01/1980 00:00:00
  }
  // Year offset 127 is the largest the 7-bit field holds, so anything after 2107 clamps to
  // 31/12/2107 23:59:58 (the seconds field counts two-second steps, so 29 stands for 58).
  if (tm.tm_year > 207) return ((127u << 9 | 12u << 5 | 31u) << 16) | (23u << 11 | 59u << 5 | 29u);
  const uint32_t date = PackDosDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return date << 16 | PackDosTime(tm.tm_hour, tm.tm_min, tm.tm_sec);
}

}  // namespace internal

Date Today() {
  if (FixedToday()) return *FixedToday();
  time_t now = std::time(nullptr);
  struct tm tm {};
  ::localtime_r(&now, &tm);
  return Date{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday};
}

void SetToday(std::optional<Date> date) {
  FixedToday() = date;
}

int64_t MemoryAvailable() {
  // "MemAvailable:   12345678 kB", one figure a line (some lines have no unit).
  std::ifstream meminfo("/proc/meminfo");
  for (std::string line; std::getline(meminfo, line);) {
    // Offset 13 skips "MemAvailable:"; atoll skips the blanks and stops at " kB", so 12345678 kB
    // becomes 12,641,974,272 bytes.
    if (line.rfind("MemAvailable:", 0) == 0) return std::atoll(line.c_str() + 13) * 1024;
  }
  // With no readable /proc/meminfo or no MemAvailable line, free physical pages times the page
  // size is used.
  return static_cast<int64_t>(::sysconf(_SC_AVPHYS_PAGES)) * ::sysconf(_SC_PAGESIZE);
}

std::string FindProgram(std::string_view name) {
  // A name with a folder in it is looked up there only.
  if (name.find_first_of("\\/:") != std::string_view::npos) {
    Resolved r;
    if (Resolve(name, r) != kOk || !r.exists) return "";
    return IsProgram(r.host) ? r.host : "";
  }
  Resolved here;
  // The current folder is searched before any PATH folder.
  if (Resolve("", here) == kOk) {
    std::string found = FindIn(here.host, name);
    if (!found.empty()) return found;
  }
  const char* path = std::getenv("PATH");
  std::string_view folders = path ? path : "";
  size_t start = 0;
  // PATH splits at each ':', and empty pieces are skipped, so "/bin::/usr/bin" searches /bin, then
  // /usr/bin; a trailing ':' ends the loop with start equal to the size.
  while (start < folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string_view::npos) end = folders.size();
    std::string folder(folders.substr(start, end - start));
    if (!folder.empty()) {
      std::string found = FindIn(folder, name);
      if (!found.empty()) return found;
    }
    start = end + 1;
  }
  return "";
}

}  // namespace dos
