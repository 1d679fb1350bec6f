// What a batch command says: one plain line per area and a total, or the same as one JSON
// document. Both are made from one report, so they always hold the same numbers.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace app {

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
  bool dry_run = false;
  bool show_dir = false;             // the plain lines name the .DIR file (the area listing)
  std::string notes_name = "notes";  // the JSON name of the notes ("missing" for the listing)
  std::vector<AreaReport> areas;

  int Failed() const;
  // The sums over every area, in the order the names first appear.
  std::vector<std::pair<std::string, int64_t>> Totals() const;
};

void WritePlain(const BatchReport& report, std::ostream& out);
// A code page 437 text as a JSON string (quoted, UTF-8, escaped).
std::string JsonString(const std::string& cp437);
void WriteJson(const BatchReport& report, std::ostream& out);

}  // namespace app
