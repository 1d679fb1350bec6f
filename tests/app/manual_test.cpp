// The manual page: groff reads it without a warning, and it names the same options and
// commands as --help (which is made from the program's own option table).
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "support/process.h"

namespace {

using testing_support::Process;
using testing_support::RunProcess;

const std::string kManual = std::string(MORVEL_SOURCE_DIR) + "/doc/morvel.1";

std::string ManualText() {
  std::ifstream in(kManual);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  // roff writes a minus as "\-".
  return std::regex_replace(text, std::regex(R"(\\-)"), "-");
}

std::set<std::string> OptionNames(const std::string& text) {
  static const std::regex option(R"(--[a-z][a-z-]*[a-z])");
  std::set<std::string> names;
  for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it) {
    names.insert(it->str());
  }
  return names;
}

std::string Help() {
  Process p;
  p.argv = {MORVEL_BINARY, "--help"};
  const auto r = RunProcess(p);
  EXPECT_EQ(r.status, 0);
  return r.out;
}

TEST(Manual, GroffReadsItWithoutAWarning) {
  Process p;
  p.argv = {"groff", "-ww", "-man", "-Tutf8", "-z", kManual};
  p.capture_stderr = true;
  const auto r = RunProcess(p);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

TEST(Manual, NamesTheOptionsAndCommandsOfTheHelp) {
  const std::string help = Help();
  const std::string manual = ManualText();
  EXPECT_EQ(OptionNames(help), OptionNames(manual));

  // Commands: the first word of each line of the help's command list, and the first word
  // of each tagged paragraph of the manual's BATCH COMMANDS section.
  std::set<std::string> help_commands, manual_commands;
  const std::string list = help.substr(help.find("Commands"));
  std::istringstream help_lines(
      list.substr(list.find('\n') + 1, list.find("\n\n") - list.find('\n')));
  for (std::string line; std::getline(help_lines, line);) {
    if (line.rfind("  ", 0) == 0) help_commands.insert(line.substr(2, line.find(' ', 2) - 2));
  }
  const size_t from = manual.find(".SH BATCH COMMANDS");
  std::istringstream manual_lines(manual.substr(from, manual.find(".SH", from + 1) - from));
  static const std::regex tag(R"(^\.B[IR]? "?([a-z]+))");
  bool after_tp = false;
  for (std::string line; std::getline(manual_lines, line);) {
    std::smatch m;
    if (after_tp && std::regex_search(line, m, tag)) manual_commands.insert(m[1]);
    after_tp = line == ".TP";
  }
  EXPECT_EQ(help_commands.size(), 13u);
  EXPECT_EQ(help_commands, manual_commands);
}

}  // namespace
