// Helpers for the archive reader tests: little-endian byte building for crafted fixtures,
// running a real archiver without a shell, a throw-away folder, and a member row taken
// apart into its fields.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "view/readers.h"

namespace view_test {

struct Bytes {
  std::string b;
  Bytes& U8(unsigned v) { return b.push_back(static_cast<char>(v)), *this; }
  Bytes& U16(unsigned v) { return U8(v & 0xFF).U8(v >> 8 & 0xFF); }
  Bytes& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
  Bytes& Text(const std::string& s) { return b += s, *this; }
  Bytes& Zeros(size_t n) { return b.append(n, '\0'), *this; }
  Bytes& Fixed(const std::string& s, size_t width) {  // s, NUL-filled to width
    return Text(s.substr(0, width)).Zeros(width - std::min(width, s.size()));
  }
  size_t size() const { return b.size(); }
};

// The packed DOS pair.
inline uint16_t DosDate(int year, int month, int day) {
  return dos::PackDosDate(year, month, day);
}
inline uint16_t DosTime(int hour, int minute) {
  return dos::PackDosTime(hour, minute, 0);
}

struct Listed {
  view::ReaderOutcome outcome;
  view::MemberTable table;
};
// Runs one family's reader over bytes held in memory, as the viewer would for path.
Listed ListBytes(view::DirectoryReader reader, const std::string& bytes, const std::string& path);

// Bytes that do not pack: the archivers store them.
std::string Noise(size_t n);

// A row's fields, found by their columns.
struct RowFields {
  std::string name, method, date, time;
  int64_t original = 0, compressed = 0, percent = 0;
};
RowFields SplitRow(const std::string& row);

// Runs argv[0] (looked up on PATH) in folder with no shell; stdout is captured into *out,
// stdin comes from the file input names in folder (none: /dev/null). Returns the exit
// status, or -1 when the program could not be started.
int RunTool(const std::vector<std::string>& argv, const std::filesystem::path& folder,
            std::string* out, const std::string& input = "");
// Whitespace-separated words of a line.
std::vector<std::string> Words(const std::string& line);
std::vector<std::string> Lines(const std::string& text);

// A fresh folder under the system temp folder, removed at the end of the test, with the
// time zone fixed to UTC for the archivers and the readers alike.
struct ScratchFolder {
  ScratchFolder();
  ~ScratchFolder();
  std::filesystem::path path;
  // Writes a file with given content and modification time 7 March 1994, 13:30:00.
  void Write(const std::string& relative, const std::string& content) const;
};

}  // namespace view_test
