// The command line of the real binary: the drive map and BBS directory are checked before
// the screen opens, and --list prints an archive's members for the shell.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tmux_session.h"

namespace {

namespace fs = std::filesystem;

// One bad call: the arguments after the binary and a piece of text the error output must contain.
struct BadCommandLine {
  std::vector<std::string> args;
  std::string message;
};

TEST(CommandLine, MistakesAreOneLineOnStderrAndExitCodeTwo) {
  const fs::path tmp = fs::temp_directory_path();
  // A folder name longer than eight characters, made unique by the process id, so it cannot pass
  // as a DOS 8.3 name.
  const fs::path long_name = tmp / ("morvel-long-name-" + std::to_string(::getpid()));
  fs::create_directories(long_name / "PLX");
  const BadCommandLine cases[] = {
      {{"--drive", "C=/no/such/folder/anywhere"}, "does not exist"},
      {{"--drive", "Q"}, "C=/folder"},
      {{"--drive", "C=" + tmp.string(), "/usr"}, "outside every mapped drive"},
      {{"--drive", "C=" + tmp.string(), "E:\\PLX"}, "not mapped"},
      {{"--frobnicate"}, "unknown option"},
      {{"C:\\ONE", "C:\\TWO"}, "only one BBS directory"},
      {{"--drive", "C=" + tmp.string(), (long_name / "PLX").string()},
       "folder name \"" + long_name.filename().string() + "\" is not a valid DOS 8.3 name"},
  };
  // Each case must exit with status 2, write exactly one line ending in a newline to stderr with
  // the message in it, and print nothing on stdout.
  for (const auto& c : cases) {
    std::vector<std::string> argv = {MORVEL_BINARY};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    int status = -1;
    std::string err;
    std::string out = e2e::RunCapture(argv, &status, &err);
    EXPECT_EQ(status, 2) << c.args.back();
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(out, "");
  }
  fs::remove_all(long_name);
}

TEST(CommandLine, MorvelDrivesIsCheckedLikeTheOption) {
  int status = -1;
  std::string err;
  // env sets MORVEL_DRIVES only for the child; the error must name the variable rather than the
  // option.
  e2e::RunCapture({"env", "MORVEL_DRIVES=C=/no/such/folder", MORVEL_BINARY}, &status, &err);
  EXPECT_EQ(status, 2);
  EXPECT_NE(err.find("MORVEL_DRIVES"), std::string::npos) << err;
}

TEST(CommandLine, ListPrintsTheMembersOfAnArchive) {
  const fs::path dir = fs::temp_directory_path() / ("morvel-list-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "in");
  { std::ofstream(dir / "in" / "readme.txt") << "hello\n"; }
  int status = -1;
  // The archive is built with the host's zip tool, so the test needs zip installed.
  e2e::RunCapture(
      {"zip", "-q", "-j", (dir / "pack.zip").string(), (dir / "in" / "readme.txt").string()},
      &status);
  ASSERT_EQ(status, 0) << "zip failed";
  std::string out =
      e2e::RunCapture({MORVEL_BINARY, "--list", (dir / "pack.zip").string()}, &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("readme.txt"), std::string::npos) << out;
  EXPECT_NE(out.find("Files stored in zip : 1"), std::string::npos) << out;

  std::string err;
  // A plain text file given to --list gives status 1 and a message on stderr.
  out = e2e::RunCapture({MORVEL_BINARY, "--list", (dir / "in" / "readme.txt").string()}, &status,
                        &err);
  EXPECT_EQ(status, 1);
  EXPECT_FALSE(err.empty());

  // A FIFO named like an archive is refused at once, not waited on in open. Should it
  // block, a writer comes along after three seconds and the time shows it.
  const fs::path fifo = dir / "pipe.zip";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // After three seconds the thread opens the FIFO for writing without blocking; with no reader
  // that open fails at once, so the thread itself cannot hang.
  std::thread unblock([&] {
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  });
  const auto start = std::chrono::steady_clock::now();
  out = e2e::RunCapture({MORVEL_BINARY, "--list", fifo.string()}, &status, &err);
  // Under two seconds shows the binary did not wait for the writer that comes at three.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(status, 1);
  EXPECT_NE(err.find("pipe.zip"), std::string::npos) << err;
  // The thread is joined before the folder holding the FIFO is removed.
  unblock.join();
  fs::remove_all(dir);
}

}  // namespace
