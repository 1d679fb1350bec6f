/*
 * Sets up a private program folder beside the test root and makes it the whole PATH, with PAGER
 * removed, for the test; TearDown restores both. FakeProgram writes shell scripts that log their
 * working folder, then each argument, into <name>.log before running their body. Ran, Args and
 * Folder read that log back; its first line is the folder.
 */
#include "support/fake_programs.h"

#include <cstdlib>
#include <fstream>

namespace testing_support {

void ExternalProgramTest::SetUp() {
  DosTest::SetUp();
  bin_ = root_.string() + "-bin";
  // Cleared first so that a log left from an earlier run cannot make Ran true.
  std::filesystem::remove_all(bin_);
  std::filesystem::create_directories(bin_);
  // A PATH that was unset comes back in TearDown as an empty PATH.
  saved_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
  had_pager_ = std::getenv("PAGER") != nullptr;
  if (had_pager_) saved_pager_ = std::getenv("PAGER");
  setenv("PATH", bin_.c_str(), 1);
  unsetenv("PAGER");
}

void ExternalProgramTest::TearDown() {
  setenv("PATH", saved_path_.c_str(), 1);
  if (had_pager_) setenv("PAGER", saved_pager_.c_str(), 1);
  std::error_code ec;
  std::filesystem::remove_all(bin_, ec);
  DosTest::TearDown();
}

void ExternalProgramTest::FakeProgram(const std::string& name, const std::string& body) {
  const auto path = bin_ / name;
  const auto log = bin_ / (name + ".log");
  // pwd overwrites the log, so it holds only the last run; each argument then goes on its own
  // line.
  std::ofstream(path) << "#!/bin/sh\n"
                      << "pwd > '" << log.string() << "'\n"
                      << "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << log.string()
                      << "'; done\n"
                      << body << "\n";
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

void ExternalProgramTest::BrokenProgram(const std::string& name) {
  const auto path = bin_ / name;
  // Marked executable, yet it has no #! line and is no loadable program, so starting it fails.
  std::ofstream(path) << "\x7f" << "ELF not really";
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

bool ExternalProgramTest::Ran(const std::string& name) const {
  return std::filesystem::exists(bin_ / (name + ".log"));
}

std::vector<std::string> ExternalProgramTest::Log(const std::string& name) const {
  std::vector<std::string> lines;
  std::ifstream in(bin_ / (name + ".log"));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> ExternalProgramTest::Args(const std::string& name) const {
  std::vector<std::string> lines = Log(name);
  if (!lines.empty()) lines.erase(lines.begin());
  return lines;
}

std::string ExternalProgramTest::Folder(const std::string& name) const {
  std::vector<std::string> lines = Log(name);
  return lines.empty() ? "" : lines.front();
}

}  // namespace testing_support
