// Every command in the README's shell blocks runs as written, from the repository's root, and
// succeeds; the long ones are left out (the whole test command, the benchmarks' build and runs,
// the web build, whose test scripts/web runs, and its web server, and `./scripts/play` alone,
// which plays in a window until closed).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The commands of the ```sh blocks, without their trailing comments, and the heading of the
// section each is in.
struct Command {
  std::string section;
  std::string line;
};

std::vector<Command> readme_commands(const fs::path& readme) {
  std::vector<Command> commands;
  std::ifstream in(readme);
  std::string line, section;
  bool in_block = false;
  while (std::getline(in, line)) {
    if (line.rfind("## ", 0) == 0) section = line.substr(3);
    if (line.rfind("```", 0) == 0) {
      in_block = !in_block && line == "```sh";
      continue;
    }
    if (!in_block) continue;
    if (const std::size_t comment = line.find("  #"); comment != std::string::npos) line.resize(comment);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (line.empty()) continue;
    // A line that ends in a pipe or a backslash goes on on the next one.
    const bool continued = !commands.empty() && !commands.back().line.empty() &&
                           (commands.back().line.back() == '|' || commands.back().line.back() == '\\');
    if (continued && commands.back().section == section)
      commands.back().line += "\n" + line;
    else
      commands.push_back({section, line});
  }
  return commands;
}

bool long_one(const Command& c) {
  return c.section == "Benchmarks" || c.section == "In a phone's browser" || c.line == "./scripts/test" ||
         c.line == "./scripts/play";
}

TEST(Readme, EveryCommandWorksAsWritten) {
  if (test_support::kNoChildrenOrThreads) GTEST_SKIP() << test_support::kNoChildrenOrThreads;
  const fs::path root = SKIMLARK_SOURCE_DIR;
  const std::vector<Command> commands = readme_commands(root / "README.md");
  ASSERT_GT(commands.size(), 10u);
  // What the commands leave in the repository's root is removed afterwards.
  std::set<fs::path> before;
  for (const auto& entry : fs::directory_iterator(root)) before.insert(entry.path());
  test_support::TempDir home;
  int run = 0;
  for (const Command& c : commands) {
    if (long_one(c)) continue;
    ++run;
    // Each from the root, as a reader would type it, with a home of its own and no display.
    auto r = test_support::run_child({"/usr/bin/env", "-C", root.string(), "/bin/bash", "-c", c.line},
                                     home.path(), "",
                                     {{"HOME", home.path().string()},
                                      {"XDG_DATA_HOME", std::nullopt},
                                      {"DISPLAY", std::nullopt},
                                      {"WAYLAND_DISPLAY", std::nullopt}});
    EXPECT_EQ(r.exit_code, 0) << c.section << ": " << c.line << "\n" << r.err;
  }
  EXPECT_GT(run, 10);
  for (const auto& entry : fs::directory_iterator(root))
    if (!before.contains(entry.path()) && entry.is_regular_file()) fs::remove(entry.path());
}

}  // namespace
