// The demo installation: `morvel --demo [FOLDER]` builds a complete P.L.X. 2.6d BBS inside
// FOLDER (its drive C: is FOLDER/C) and runs MORVEL on it; and the pieces of content it is
// made of.
#pragma once

#include <cstdint>
#include <string>

namespace tools {

struct DemoInstallation {
  std::string drive_c_host;  // host folder to map as drive C:
  std::string bbs_dir_dos;   // the BBS main directory, "C:\PLX\"
  bool created = false;      // false when the folder already held a demo
};

// Creates the demo installation in `folder` unless it already holds one (found by its
// STATUS.DAT), in which case nothing is written. Every byte, name and modification time
// follows from dos::Today(): the same date gives the same installation. False with a
// message in *error when a folder or file cannot be written.
bool CreateDemoInstallation(const std::string& folder, DemoInstallation& out, std::string* error);

// A small GIF picture (a sunset in 16 colours) written by the program itself.
std::string DemoPicture();
// ANSI screens as a BBS shows them: code page 437 boxes and ANSI.SYS colour sequences.
std::string DemoAnsiScreen(const std::string& title, const std::string& bbs_name, int variant);
// Text of roughly `size` bytes in DOS form (CR LF lines, no Ctrl-Z), built from a title.
std::string DemoText(const std::string& title, size_t size);
// Bytes that look like a program: a DOS "MZ" header and then deterministic noise.
std::string DemoBinary(const std::string& seed, size_t size);

}  // namespace tools
