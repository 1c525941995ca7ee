#include "tests/support/child_process.h"

#include <fcntl.h>
#ifndef __EMSCRIPTEN__
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

extern char** environ;

namespace test_support {

namespace {

#ifndef __EMSCRIPTEN__
ChildResult spawn(const std::vector<std::string>& argv, const std::filesystem::path& dir,
                  const std::map<std::string, std::optional<std::string>>& env) {
  std::vector<std::string> args = argv;
  std::vector<char*> arg_pointers;
  for (auto& a : args) arg_pointers.push_back(a.data());
  arg_pointers.push_back(nullptr);

  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    if (!env.contains(entry.substr(0, entry.find('=')))) environment.push_back(entry);
  }
  for (const auto& [name, value] : env)
    if (value) environment.push_back(name + "=" + *value);
  std::vector<char*> env_pointers;
  for (auto& e : environment) env_pointers.push_back(e.data());
  env_pointers.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, (dir / "stdin").c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, (dir / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, (dir / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  ChildResult result;
  if (posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, arg_pointers.data(), env_pointers.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  result.out = read_file(dir / "stdout");
  result.err = read_file(dir / "stderr");
  return result;
}

// Runs `argv`. With SKIMLARK_WEB_BUILD_DIR naming the web build's tree, a run of a program that
// tree also has (a game run only with a fixed clock, --now) is repeated with that program under
// node, from the same files in `dir` and with the same arguments, and must exit alike and print
// the same bytes. The native run's result and files are what the test sees.
ChildResult spawn_compared(const std::vector<std::string>& argv, const std::filesystem::path& dir,
                           const std::map<std::string, std::optional<std::string>>& env) {
  namespace fs = std::filesystem;
  const char* web_tree = std::getenv("SKIMLARK_WEB_BUILD_DIR");
  const fs::path program =
      web_tree ? fs::path(web_tree) / "app" / (fs::path(argv[0]).filename().string() + ".js") : fs::path();
  // A game run on the real clock can differ from one a moment later: those are left alone.
  const bool clocked =
      program.filename() != "skimlark.js" ||
      std::any_of(argv.begin(), argv.end(), [](const std::string& a) { return a.starts_with("--now"); });
  if (program.empty() || !fs::exists(program) || !clocked) return spawn(argv, dir, env);
  const fs::path before = dir.string() + ".before", after = dir.string() + ".native";
  fs::remove_all(before);
  fs::copy(dir, before, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  const ChildResult native = spawn(argv, dir, env);
  fs::remove_all(after);
  fs::rename(dir, after);
  fs::rename(before, dir);
  std::vector<std::string> node_argv = {"node", program.string()};
  node_argv.insert(node_argv.end(), argv.begin() + 1, argv.end());
  const ChildResult web = spawn(node_argv, dir, env);
  fs::remove_all(dir);
  fs::rename(after, dir);
  EXPECT_EQ(web.exit_code, native.exit_code)
      << "the web build's " << program << " exits otherwise; its stderr:\n"
      << web.err;
  if (web.out != native.out) {
    std::size_t at = 0;
    while (at < web.out.size() && at < native.out.size() && web.out[at] == native.out[at]) ++at;
    ADD_FAILURE() << "the web build's " << program << " prints otherwise from byte " << at
                  << ":\n  native: " << native.out.substr(at, 200)
                  << "\n  web:    " << web.out.substr(at, 200);
  }
  return native;
}
#endif

}  // namespace

ChildResult run_child(const std::vector<std::string>& argv, const std::filesystem::path& dir,
                      const std::string& input,
                      const std::map<std::string, std::optional<std::string>>& env) {
  write_file(dir / "stdin", input);
#ifdef __EMSCRIPTEN__
  (void)argv, (void)env;
  return ChildResult{-1, "", kNoChildrenOrThreads};
#else
  return spawn_compared(argv, dir, env);
#endif
}

std::filesystem::path built_program(const std::string& name) {
  const char* build = std::getenv("SKIMLARK_BUILD_DIR");
  return std::filesystem::path(build ? build : "build") / "app" / name;
}

}  // namespace test_support
