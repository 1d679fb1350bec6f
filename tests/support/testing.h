// Shared test fixtures: a throw-away host folder mapped as drive C:, a headless screen
// with a key script, and fatal disk errors turned into exceptions.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "tui/headless.h"

namespace testing_support {

// Thrown instead of ending the program when the DOS layer meets a fatal disk error.
struct FatalDiskStop : std::runtime_error {
  int error;
  std::string file;
  FatalDiskStop(int e, const std::string& f)
      : std::runtime_error("fatal disk error " + std::to_string(e) + " on " + f), error(e), file(f) {}
};

// Another MORVEL at work on a file: the host file opened and held under an open file
// description lock on the whole of it until this goes.
class HeldFile {
 public:
  explicit HeldFile(const std::filesystem::path& path);
  ~HeldFile();
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

 private:
  int fd_ = -1;
};

// A fresh temporary folder mapped as drive C: (and nothing else mapped), C:\ current,
// a headless display with an empty script, and today fixed at 07/04/1994.
class DosTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Host path of a DOS-relative spot inside the drive: Host("PLX/FILES.BBS").
  std::filesystem::path Host(const std::string& relative) const { return root_ / relative; }
  // Writes a host file (folders made as needed).
  void WriteHostFile(const std::string& relative, const std::string& bytes);
  std::string ReadHostFile(const std::string& relative) const;
  std::filesystem::path root_;
  tui::HeadlessDisplay* display_ = nullptr;
};

}  // namespace testing_support
