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
  skimlark::SettingsStore store(dir.file());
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

// A flush after one write: the commit, before the call returns.
void BM_SettingsFlush(benchmark::State& state) {
  ScratchDir dir;
  skimlark::SettingsStore store(dir.file());
  std::int32_t value = 0;
  for (auto _ : state) {
    store.set_int("totalcoins", ++value);
    store.flush();
  }
}
BENCHMARK(BM_SettingsFlush);

// A purchase's three writes committed as one frame's batch, as the store keeps its log: small,
// checkpointed every few pages.
void BM_SettingsPurchaseCommit(benchmark::State& state) {
  ScratchDir dir;
  skimlark::SettingsStore store(dir.file());
  std::int32_t value = 0;
  for (auto _ : state) {
    skimlark::SettingsStore::Batch frame(store);
    store.set_int("totalcoins", ++value);
    store.set_int("totaltokens", value);
    store.set_int("ownyellow", 1);
  }
}
BENCHMARK(BM_SettingsPurchaseCommit);

// The reference: the same three writes in one transaction on a bare SQLite connection with the
// store's schema and settings, each commit followed by a checkpoint of the log into the file on
// the same connection (which keeps no log between frames, at two syncs a commit).
void BM_SettingsPurchaseCommitThenCheckpoint(benchmark::State& state) {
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
      ++value;
      sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
      for (const char* key : {"totalcoins", "totaltokens", "ownyellow"}) {
        sqlite3_bind_text(write, 1, key, -1, SQLITE_STATIC);
        sqlite3_bind_int(write, 2, value);
        sqlite3_step(write);
        sqlite3_reset(write);
      }
      sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
      sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
  }
  sqlite3_finalize(write);
  sqlite3_close(db);
}
BENCHMARK(BM_SettingsPurchaseCommitThenCheckpoint);

// A first launch into a new data directory: the folder and the store made, the first start-up's
// writes (launch count, the reward's date and counters, the locale) committed and flushed, and
// the store closed as the game closes it.
void BM_SettingsFirstLaunch(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto dir = std::make_unique<ScratchDir>();
    state.ResumeTiming();
    {
      skimlark::SettingsStore store(dir->file().parent_path() / "data" / "settings.sqlite");
      {
        skimlark::SettingsStore::Batch frame(store);
        store.set_int("numberoftimesplayed", 1);
        store.set_string("PlayDate", "2026-01-05T10:00:00");
      }
      store.set_string("brambleworks.localization.currentlocale", "en");
      store.flush();
      {
        skimlark::SettingsStore::Batch frame(store);
        store.set_int("firstreward", 1);
        store.set_int("daynum", 2);
      }
      store.flush();
    }
    state.PauseTiming();
    dir.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SettingsFirstLaunch)->Unit(benchmark::kMicrosecond);

// The reference for a first launch: a bare open and close of an in-memory SQLite database.
void BM_BareSqliteOpenInMemory(benchmark::State& state) {
  for (auto _ : state) {
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_close(db);
  }
}
BENCHMARK(BM_BareSqliteOpenInMemory)->Unit(benchmark::kMicrosecond);

}  // namespace
