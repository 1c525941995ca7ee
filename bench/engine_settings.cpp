// Cost of the settings store's durable operations on a file in a temporary directory.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/settings_store.h"

namespace {

// A fresh directory under the system's temporary directory, removed afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "skimlark-bench-XXXXXX").string();
    if (char* made = ::mkdtemp(pattern.data())) path_ = made;
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::filesystem::path file() const { return path_ / "settings.sqlite"; }

 private:
  std::filesystem::path path_;
};

// One integer write, durable against a crash of the program when it returns.
void BM_SettingsSetInt(benchmark::State& state) {
  ScratchDir dir;
  engine::SettingsStore store(dir.file());
  std::int32_t value = 0;
  for (auto _ : state) store.set_int("totalcoins", ++value);
}
BENCHMARK(BM_SettingsSetInt);

// A flush after one write: checkpoint with fsync, durable against a power cut.
void BM_SettingsFlush(benchmark::State& state) {
  ScratchDir dir;
  engine::SettingsStore store(dir.file());
  std::int32_t value = 0;
  for (auto _ : state) {
    store.set_int("totalcoins", ++value);
    store.flush();
  }
}
BENCHMARK(BM_SettingsFlush);

}  // namespace
