// The demo installation: `morvel --demo [FOLDER]` builds a complete P.L.X. 2.6d BBS inside
// FOLDER (its drive C: is FOLDER/C) and runs MORVEL on it. The generator lives in tools/;
// this header is what the run needs of it.
#pragma once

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

}  // namespace tools
