// Fake external programs for tests: small shell scripts in a folder of their own that is
// the whole PATH while a test runs, each logging its folder and its arguments.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/testing.h"

namespace testing_support {

class ExternalProgramTest : public DosTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A program on the PATH that logs and then runs body (shell lines).
  void FakeProgram(const std::string& name, const std::string& body = "");
  // A file that claims to be a program but cannot be started.
  void BrokenProgram(const std::string& name);
  bool Ran(const std::string& name) const;
  // The arguments of the last run (argv[0] left out) and its working folder.
  std::vector<std::string> Args(const std::string& name) const;
  std::string Folder(const std::string& name) const;
  std::filesystem::path bin_;

 private:
  std::vector<std::string> Log(const std::string& name) const;
  std::string saved_path_, saved_pager_;
  bool had_pager_ = false;
};

}  // namespace testing_support
