#include "tests/support/child_process.h"

#include <fcntl.h>
#ifndef __EMSCRIPTEN__
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <cstdlib>

#include "tests/support/temp_dir.h"

extern char** environ;

namespace test_support {

ChildResult run_child(const std::vector<std::string>& argv, const std::filesystem::path& dir,
                      const std::string& input,
                      const std::map<std::string, std::optional<std::string>>& env) {
  write_file(dir / "stdin", input);
#ifdef __EMSCRIPTEN__
  (void)argv, (void)env;
  return ChildResult{-1, "", kNoChildrenOrThreads};
#else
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
#endif
}

std::filesystem::path built_program(const std::string& name) {
  const char* build = std::getenv("SKIMLARK_BUILD_DIR");
  return std::filesystem::path(build ? build : "build") / "app" / name;
}

}  // namespace test_support
