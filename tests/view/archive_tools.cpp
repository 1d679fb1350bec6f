/*
 * Support for the archive reader tests. It runs a directory reader over bytes held in memory,
 * splits a listed row back into its columns, and runs external archivers in a scratch folder,
 * splitting what they print into lines and words. ScratchFolder gives each file the same fixed
 * modification time, in UTC, so that the tools and the reader show the date and time the tests
 * expect.
 */
#include "view/archive_tools.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>

#include "support/process.h"

extern char** environ;

namespace view_test {

// The source lives only for this call. The reader gets it paired with path, which it uses in its
// messages.
Listed ListBytes(view::DirectoryReader reader, const std::string& bytes, const std::string& path) {
  view::MemorySource source(bytes);
  Listed listed;
  listed.outcome = reader({&source, path}, listed.table);
  return listed;
}

// The bytes are the same on every run and range from 0 to 250.
std::string Noise(size_t n) {
  std::string noise;
  for (size_t i = 0; i < n; ++i) noise += static_cast<char>((i * 7919) % 251);
  return noise;
}

// Time and date are the last two words. Sizes and percent sit at fixed offsets after the name: 8
// columns at +1, 8 at +10 and 3 at +19. The method fills the gap between "% " and the date.
RowFields SplitRow(const std::string& row) {
  RowFields f;
  std::vector<std::string> words = Words(row);
  f.time = words.at(words.size() - 1);
  f.date = words.at(words.size() - 2);
  // The name is padded to 12 but a longer one stays whole, so columns count from its end.
  size_t name_end = std::max<size_t>(12, row.find(' '));
  f.name = row.substr(0, name_end);
  f.name.erase(f.name.find_last_not_of(' ') + 1);
  f.original = std::stoll(row.substr(name_end + 1, 8));
  f.compressed = std::stoll(row.substr(name_end + 10, 8));
  f.percent = std::stoll(row.substr(name_end + 19, 3));
  size_t method_start = row.find("% ", name_end + 19) + 2;
  size_t method_end = row.size() - f.time.size() - 1 - f.date.size() - 1;
  f.method = row.substr(method_start, method_end - method_start);
  return f;
}

// Returns the exit status and, when out is set, what was printed. A non-empty input names a file
// in folder to feed as stdin.
int RunTool(const std::vector<std::string>& argv, const std::filesystem::path& folder,
            std::string* out, const std::string& input) {
  testing_support::Process process;
  process.argv = argv;
  process.cwd = folder.string();
  process.stdout_pipe = true;  // zip must see a pipe to write its data descriptors
  if (!input.empty()) process.stdin_path = (folder / input).string();
  testing_support::ProcessResult result = testing_support::RunProcess(process);
  if (out) *out = result.out;
  return result.status;
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Splits on '\n' only, so a '\r' stays on the line. Words drops it as whitespace.
std::vector<std::string> Lines(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

ScratchFolder::ScratchFolder() {
  // Setting TZ to UTC in this process makes the time that timegm stores in Write read back
  // unchanged as local time.
  setenv("TZ", "UTC0", 1);
  tzset();
  std::random_device random;
  // The process id and a random number keep folders from clashing between runs.
  path = std::filesystem::temp_directory_path() /
         ("morvel-view-" + std::to_string(getpid()) + "-" + std::to_string(random()));
  std::filesystem::create_directories(path);
}

ScratchFolder::~ScratchFolder() {
  // Errors are ignored so the destructor never throws.
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

void ScratchFolder::Write(const std::string& relative, const std::string& content) const {
  std::filesystem::path file = path / relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
  struct tm when {};
  // tm_year counts from 1900 and tm_mon from 0, so 94 and 2 mean 1994 and March. timegm reads the
  // fields as UTC.
  when.tm_year = 94;
  when.tm_mon = 2;
  when.tm_mday = 7;
  when.tm_hour = 13;
  when.tm_min = 30;
  // The first entry is the access time and the second the modification time. Both get the same
  // value.
  struct timespec times[2] = {{timegm(&when), 0}, {timegm(&when), 0}};
  utimensat(AT_FDCWD, file.c_str(), times, 0);
}

}  // namespace view_test
