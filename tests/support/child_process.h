#pragma once

// Runs a program as a child process (no shell), with its standard streams in files of a test's
// directory.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

/// Why this build can start neither child processes nor threads, for a test that needs them to
/// skip with; null where it can. The web build's tests run under node as one WebAssembly
/// program without either.
#ifdef __EMSCRIPTEN__
inline constexpr const char* kNoChildrenOrThreads =
    "child processes and threads are not available to the web build";
#else
inline constexpr const char* kNoChildrenOrThreads = nullptr;
#endif

struct ChildResult {
  int exit_code = -1;  ///< 128 + signal when killed; -1 when it could not start
  std::string out;
  std::string err;
};

/// Runs `argv` (argv[0] is the program's path) with `input` on its standard input, keeping its
/// streams under `dir`. `env` changes the inherited environment: a value sets a variable,
/// nullopt removes it.
ChildResult run_child(const std::vector<std::string>& argv, const std::filesystem::path& dir,
                      const std::string& input = "",
                      const std::map<std::string, std::optional<std::string>>& env = {});

/// The program `app/<name>` of this build: under $SKIMLARK_BUILD_DIR (set by CTest), else under
/// ./build.
std::filesystem::path built_program(const std::string& name);

}  // namespace test_support
