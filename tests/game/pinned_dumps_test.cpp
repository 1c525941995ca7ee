// Seeded headless sessions whose whole output (every dump line, stderr, the exit code) is
// compared with files committed beside them, so that work on the engine's and the package's
// speed cannot change what a player or a script sees. A change that is meant to alter the
// output rewrites the files with SKIMLARK_REPIN=1 and commits them with the change.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Session {
  const char* name;   // the script is data/<name>.script, its output data/<name>.out
  const char* scene;  // relative to the source tree
};

// gtest finds this by argument-dependent lookup; without it a failing parameter would be printed
// as raw bytes, pointer values included.
void PrintTo(const Session& session, std::ostream* out) { *out << session.name; }

const Session kSessions[] = {
    {"pinned_session", "assets/scenes/game.json"},
    {"pinned_localization", "assets/scenes/localization_demo.json"},
    {"pinned_round", "assets/scenes/game.json"},
    {"pinned_store_options", "assets/scenes/game.json"},
    {"pinned_demo", "assets/scenes/demo.json"},
};

// A relative path, like the scene paths above, so the tests must run from the root of the source
// tree.
const fs::path kData = "tests/game/data";

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // A trailing newline adds no empty line: "a\nb\n" gives two lines, as does "a\nb".
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The JSON path of the first member where two dumps differ, with both values.
std::string first_difference(const json& expected, const json& actual, const std::string& at = "") {
  // Leaves and values of different types end the recursion. Numbers are compared by value here, so
  // an integer 5 and a floating 5.0 count as equal although their types differ.
  if (expected.type() != actual.type() || expected.is_primitive())
    return expected == actual ? "" : at + ": expected " + expected.dump() + ", got " + actual.dump();
  // Equal sizes are a precondition for what follows: the array loop can index both sides, and an
  // object whose expected keys are all present can have no extra ones.
  if (expected.size() != actual.size())
    return at + ": expected " + std::to_string(expected.size()) + " members, got " +
           std::to_string(actual.size());
  if (expected.is_array()) {
    for (std::size_t i = 0; i < expected.size(); ++i)
      if (std::string d = first_difference(expected[i], actual[i], at + "[" + std::to_string(i) + "]");
          !d.empty())
        return d;
    return "";
  }
  // Plain json keeps its keys sorted, so the first difference is the first in alphabetical order,
  // not in the order printed.
  for (auto it = expected.begin(); it != expected.end(); ++it) {
    if (!actual.contains(it.key())) return at + "." + it.key() + ": missing";
    if (std::string d = first_difference(it.value(), actual[it.key()], at + "." + it.key()); !d.empty())
      return d;
  }
  return "";
}

class PinnedDumps : public ::testing::TestWithParam<Session> {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running.
    if (!fs::exists(test_support::built_program("skimlark"))) GTEST_SKIP() << "skimlark is not built";
  }
};

TEST_P(PinnedDumps, SeededSessionPrintsExactlyThePinnedOutput) {
  const Session& session = GetParam();
  test_support::TempDir dir;
  // Seed, clock, language, culture and locale are fixed and the data directory is new, so neither
  // the machine nor earlier progress can alter the output. Absolute paths hold whatever directory
  // the child runs in.
  const test_support::ChildResult run = test_support::run_child(
      {test_support::built_program("skimlark").string(), "--headless", "--seed", "3", "--now",
       "2026-01-05T10:00:00", "--lang", "English", "--culture", "en-US", "--data-dir",
       (dir / "data").string(), "--scene", fs::absolute(session.scene).string(),
       fs::absolute(kData / (std::string(session.name) + ".script")).string()},
      dir.path(), "", {{"LANG", "C.UTF-8"}, {"LC_ALL", std::nullopt}, {"LANGUAGE", std::nullopt}});
  const std::string output =
      "exit " + std::to_string(run.exit_code) + "\n-- stderr\n" + run.err + "-- stdout\n" + run.out;
  const fs::path pinned = kData / (std::string(session.name) + ".out");
  // Only the value 1 rewrites the file. The test then reports a skip, since nothing was compared.
  if (const char* repin = std::getenv("SKIMLARK_REPIN"); repin && std::string(repin) == "1") {
    test_support::write_file(pinned, output);
    GTEST_SKIP() << "rewrote " << pinned;
  }
  const std::string expected = test_support::read_file(pinned);
  // An empty file is treated like a missing one; real output is never empty because it begins with
  // "exit ".
  ASSERT_FALSE(expected.empty()) << pinned << " is missing";
  // The exact text decides the result; everything below only builds a readable message.
  if (output == expected) return;

  const std::vector<std::string> want = lines_of(expected);
  const std::vector<std::string> got = lines_of(output);
  std::size_t line = 0;
  while (line < want.size() && line < got.size() && want[line] == got[line]) ++line;
  std::string detail;
  if (line < want.size() && line < got.size()) {
    // With exceptions turned off, a line that is not JSON, such as "-- stderr", yields a discarded
    // value and both lines are shown raw.
    const json a = json::parse(want[line], nullptr, false);
    const json b = json::parse(got[line], nullptr, false);
    detail = a.is_discarded() || b.is_discarded() ? "expected: " + want[line] + "\n     got: " + got[line]
                                                  : first_difference(a, b);
  } else {
    // Reached when no common line differs, for example when one output stops early.
    detail = "expected " + std::to_string(want.size()) + " lines, got " + std::to_string(got.size());
  }
  FAIL() << session.name << " differs from " << pinned << " at line " << line + 1 << ": " << detail
         << "\n(when the change is meant, rerun with SKIMLARK_REPIN=1 and commit the file)";
}

// Uses the session name as the test's suffix, so one session can be picked with a filter. gtest
// needs these names unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Sessions, PinnedDumps, ::testing::ValuesIn(kSessions),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
