// What a batch command says: one plain line per area and a total, or the same as one JSON
// document. Both are made from one report, so they always hold the same numbers.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace app {

// Progress goes to standard error only when a person is watching it.
struct Progress {
  bool on = ::isatty(STDERR_FILENO) != 0;
  void Show(const char* command, size_t done, size_t total) const {
    if (on) std::fprintf(stderr, "\rmorvel %s: area %zu of %zu\x1b[K", command, done, total);
  }
  void Clear() const {
    if (on) std::fprintf(stderr, "\r\x1b[K");
  }
};

struct AreaReport {
  int number = 0;          // as the area list shows it
  std::string name;        // code page 437, colour codes stripped
  std::string dir;         // the .DIR file's DOS path
  int error = 0;           // DOS error that left the area undone
  std::string error_file;  // the file it concerns
  // Named numbers in the order they are shown ("entries", "moved", ...); each name has a
  // plain label in the report's table.
  std::vector<std::pair<std::string, int64_t>> counts;
  std::vector<std::string> notes;  // words such as "no .DIR file"
};

struct BatchReport {
  std::string command;
  std::string bbs;       // the BBS main directory worked on, as a DOS path
  std::string bbs_host;  // ... and the host folder it stands for
  bool dry_run = false;
  bool show_dir = false;             // the plain lines name the .DIR file (the area listing)
  std::string notes_name = "notes";  // the JSON name of the notes ("missing" for the listing)
  std::vector<AreaReport> areas;

  int Failed() const;
  // The sums over every area, in the order the names first appear.
  std::vector<std::pair<std::string, int64_t>> Totals() const;
};

void WritePlain(const BatchReport& report, std::ostream& out);
// The first line of every command's report: the BBS main directory worked on (DOS path,
// then the host folder it stands for); and the same as the first JSON fields, ", " after.
void WriteBbsLine(const std::string& bbs, const std::string& bbs_host, std::ostream& out);
std::string BbsJsonFields(const std::string& bbs, const std::string& bbs_host);
// A code page 437 text as a JSON string (quoted, UTF-8, escaped); with cp437 false a host
// path, whose bytes go out as they are.
std::string JsonString(const std::string& text, bool cp437 = true);
void WriteJson(const BatchReport& report, std::ostream& out);

}  // namespace app
