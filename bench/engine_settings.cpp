// Cost of the settings store's durable operations on a file in a temporary directory.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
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

// The reference for a write: one prepared SQLite statement on the same schema and settings
// (WAL, synchronous=NORMAL), stepped in its own transaction.
void BM_RawSqlitePreparedWrite(benchmark::State& state) {
  ScratchDir dir;
  sqlite3* db = nullptr;
  sqlite3_stmt* write = nullptr;
  if (sqlite3_open(dir.file().c_str(), &db) != SQLITE_OK ||
      sqlite3_exec(db,
                   "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; CREATE TABLE settings (key TEXT "
                   "PRIMARY KEY NOT NULL, value) WITHOUT ROWID",
                   nullptr, nullptr, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)", -1, &write,
                         nullptr) != SQLITE_OK) {
    state.SkipWithError("sqlite could not open the scratch file");
  } else {
    std::int32_t value = 0;
    for (auto _ : state) {
      sqlite3_bind_text(write, 1, "totalcoins", -1, SQLITE_STATIC);
      sqlite3_bind_int(write, 2, ++value);
      sqlite3_step(write);
      sqlite3_reset(write);
    }
  }
  sqlite3_finalize(write);
  sqlite3_close(db);
}
BENCHMARK(BM_RawSqlitePreparedWrite);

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
