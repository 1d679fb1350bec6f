#include "testing.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "dos/dos.h"

namespace testing_support {

HeldFile::HeldFile(const std::filesystem::path& path)
    : fd_(::open(path.c_str(), O_RDWR | O_CLOEXEC)) {
  // l_start and l_len stay zero from the braces, so the lock runs from byte 0 to the end of the
  // file, however long it grows.
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  // F_OFD_SETLK does not wait, so a failed open or a lock already held elsewhere fails the
  // expectation at once.
  EXPECT_TRUE(fd_ >= 0 && ::fcntl(fd_, F_OFD_SETLK, &lock) == 0) << path;
}

HeldFile::~HeldFile() {
  if (fd_ >= 0) ::close(fd_);
}

void DosTest::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  root_ =
      std::filesystem::temp_directory_path() / ("morvel-test-" + std::to_string(::getpid()) + "-" +
                                                info->test_suite_name() + "-" + info->name());
  std::string name = root_.filename().string();
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  root_ = root_.parent_path() / name;
  // Leftovers from an earlier run with the same process id and test name are removed first.
  std::filesystem::remove_all(root_);
  std::filesystem::create_directories(root_);
  dos::ClearDrives();
  std::string error;
  ASSERT_TRUE(dos::MapDrive('C', root_.string(), &error)) << error;
  ASSERT_EQ(dos::ChangeDirectory("C:\\"), 0);
  dos::SetToday(dos::Date{1994, 7, 4, 1});
  display_ = &tui::UseHeadless();
}

void DosTest::TearDown() {
  // Pending background deletes finish before the date and fault plan are reset and the tree is
  // removed.
  dos::WaitForBackgroundDeletes();
  dos::SetToday(std::nullopt);
  dos::SetFaultPlan(std::nullopt);
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of TearDown.
  std::filesystem::remove_all(root_, ec);
}

void DosTest::WriteHostFile(const std::string& relative, const std::string& bytes) {
  auto path = Host(relative);
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string DosTest::ReadHostFile(const std::string& relative) const {
  std::ifstream in(Host(relative), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace testing_support
