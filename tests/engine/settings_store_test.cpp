#include "engine/settings_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#ifndef __EMSCRIPTEN__
#include <sys/mount.h>
#endif
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>

#include "engine/load_error.h"
#include "engine/log.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

using skimlark::SettingsStore;

using test_support::read_file;
using test_support::write_file;

// SQLite's own full check of a store file, outside the store's code.
std::string integrity_of(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  std::string answer = "cannot open";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
      answer = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return answer;
}

TEST(SettingsStore, TypedKeysDefaultsAndDeletion) {
  SettingsStore store;
  EXPECT_FALSE(store.has_key("totalcoins"));
  EXPECT_EQ(store.get_int("totalcoins", 7), 7);
  EXPECT_EQ(store.get_string("PlayDate", "none"), "none");

  store.set_int("totalcoins", -2147483647 - 1);
  store.set_string("PlayDate", "2024-02-29T23:59:59");
  store.set_string("empty", "");
  EXPECT_TRUE(store.has_key("totalcoins"));
  EXPECT_EQ(store.get_int("totalcoins"), -2147483647 - 1);
  EXPECT_EQ(store.get_string("PlayDate"), "2024-02-29T23:59:59");
  EXPECT_TRUE(store.has_key("empty"));
  EXPECT_EQ(store.get_string("empty", "fallback"), "");

  // A key holds one type at a time; reading it as the other gives the fallback.
  EXPECT_EQ(store.get_int("PlayDate", 5), 5);
  EXPECT_EQ(store.get_string("totalcoins", "x"), "x");
  store.set_string("totalcoins", "many");
  EXPECT_EQ(store.get_int("totalcoins", 3), 3);
  EXPECT_EQ(store.get_string("totalcoins"), "many");

  store.delete_key("totalcoins");
  EXPECT_FALSE(store.has_key("totalcoins"));
  store.delete_key("never-there");
}

TEST(SettingsStore, KeysAreDataNotSql) {
  SettingsStore store;
  const std::string keys[] = {"a'; DROP TABLE settings; --", "quote\"s", std::string("nul\0inside", 10),
                              "ключ", ""};
  int i = 0;
  for (const auto& key : keys) store.set_int(key, ++i);
  i = 0;
  for (const auto& key : keys) EXPECT_EQ(store.get_int(key), ++i) << key;
  EXPECT_FALSE(store.has_key("nul"));
  EXPECT_EQ(store.entries().size(), std::size(keys));
}

TEST(SettingsStore, EntriesAreOrderedByKeyWithTheirTypes) {
  SettingsStore store;
  store.set_string("b", "two");
  store.set_int("a", 1);
  store.set_int("c", 0);
  auto entries = store.entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].key, "a");
  EXPECT_EQ(entries[0].integer, 1);
  EXPECT_EQ(entries[1].key, "b");
  EXPECT_FALSE(entries[1].integer);
  EXPECT_EQ(entries[1].text, "two");
  EXPECT_EQ(entries[2].integer, 0);
}

TEST(SettingsStore, SurvivesReopenWithAndWithoutFlush) {
  test_support::TempDir dir;
  auto file = dir / "nested" / "data" / "settings.sqlite";
  {
    SettingsStore store(file);
    EXPECT_EQ(store.file(), file);
    store.set_int("highscore", 1200);
    store.flush();
    store.set_string("brambleworks.localization.currentlocale", "fr");
  }
  SettingsStore again(file);
  EXPECT_EQ(again.get_int("highscore"), 1200);
  EXPECT_EQ(again.get_string("brambleworks.localization.currentlocale"), "fr");
  EXPECT_EQ(integrity_of(file), "ok");
}

// Files that are not a usable store: each is moved aside, logged, and replaced by a fresh store.
TEST(SettingsStore, DamagedFileIsMovedAsideAndAFreshStoreStarts) {
  test_support::TempDir dir;
  auto healthy = dir / "healthy.sqlite";
  {
    SettingsStore store(healthy);
    for (int i = 0; i < 200; ++i) store.set_string("key" + std::to_string(i), std::string(100, 'x'));
    store.flush();
  }
  std::string good = read_file(healthy);
  ASSERT_GT(good.size(), 8192u);
  std::string torn_pages = good;
  for (std::size_t i = 4096; i < torn_pages.size(); ++i) torn_pages[i] = static_cast<char>(i * 7);

  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"not a database", "this is not a settings store, just some text\n"},
      {"torn pages", torn_pages},
      {"header only", good.substr(0, 100)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto file = dir / (std::string(c.name) + ".sqlite");
    write_file(file, c.bytes);
    skimlark::LogCapture log;
    {
      SettingsStore store(file);
      EXPECT_FALSE(store.has_key("key1"));
      store.set_int("fresh", 1);
    }
    auto aside = file;
    aside += ".damaged-1";
    EXPECT_EQ(read_file(aside), c.bytes);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].type, skimlark::LogType::Error);
    EXPECT_NE(log.lines()[0].text.find(aside.string()), std::string::npos) << log.lines()[0].text;
    EXPECT_EQ(SettingsStore(file).get_int("fresh"), 1);
  }
}

// What another reader of the file sees: only committed writes.
std::string committed_value(const std::filesystem::path& file, const std::string& key) {
  sqlite3* db = nullptr;
  std::string value = "absent";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = ?1", -1, &stmt, nullptr) ==
        SQLITE_OK) {
      sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(stmt) == SQLITE_ROW)
        value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return value;
}

TEST(SettingsStore, WritesOfABatchCommitTogetherWhenTheOutermostEnds) {
  test_support::TempDir dir;
  auto file = dir / "settings.sqlite";
  SettingsStore store(file);
  store.set_int("totalcoins", 5000);
  EXPECT_EQ(committed_value(file, "totalcoins"), "5000");  // outside a batch: at once
  {
    SettingsStore::Batch frame(store);
    store.set_int("totalcoins", 4900);
    {
      SettingsStore::Batch handler(store);
      store.set_int("totaltokens", 1);
      store.delete_key("gone");
    }
    // The code that wrote sees its writes; the file has none of them yet.
    EXPECT_EQ(store.get_int("totalcoins"), 4900);
    EXPECT_TRUE(store.has_key("totaltokens"));
    EXPECT_EQ(store.entries().size(), 2u);
    EXPECT_EQ(store.pending_count(), 3u);
    EXPECT_EQ(committed_value(file, "totalcoins"), "5000");
    EXPECT_EQ(committed_value(file, "totaltokens"), "absent");
  }
  EXPECT_EQ(store.pending_count(), 0u);
  EXPECT_EQ(committed_value(file, "totalcoins"), "4900");
  EXPECT_EQ(committed_value(file, "totaltokens"), "1");
  EXPECT_EQ(store.save_problem(), SettingsStore::SaveProblem::none);
}

TEST(SettingsStore, AnEmptyFileIsNamedInAWarningAndStartsAFreshStore) {
  test_support::TempDir dir;
  auto file = dir / "settings.sqlite";
  write_file(file, "");
  skimlark::LogCapture log;
  SettingsStore store(file);
  store.set_int("totalcoins", 1);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].type, skimlark::LogType::Warning);
  EXPECT_EQ(log.lines()[0].text,
            "Settings store " + file.string() + " is an empty file; starting a new store in it.");
  EXPECT_EQ(SettingsStore(file).get_int("totalcoins"), 1);
}

// The store is the data directory's own regular file: a link is not written through, a FIFO is
// not opened; each is moved aside with an error line and a new store starts.
TEST(SettingsStore, ALinkOrAFifoIsMovedAsideAndNotUsed) {
  if (test_support::kNoFifos) GTEST_SKIP() << test_support::kNoFifos;
  test_support::TempDir dir;
  auto outside = dir / "outside.sqlite";
  { SettingsStore(outside).set_int("totalcoins", 7); }
  const std::string before = read_file(outside);
  for (const char* kind : {"link", "fifo"}) {
    SCOPED_TRACE(kind);
    auto file = dir / (std::string(kind) + ".sqlite");
    if (std::string(kind) == "link")
      std::filesystem::create_symlink(outside, file);
    else
      ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
    skimlark::LogCapture log;
    {
      SettingsStore store(file);
      EXPECT_FALSE(store.has_key("totalcoins"));
      store.set_int("totalcoins", 1);
    }
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, "Settings store " + file.string() + " is " +
                                       (std::string(kind) == "link" ? "a symbolic link" : "a FIFO") +
                                       ", not a regular file; moved it to " + file.string() +
                                       ".damaged-1 and started a new store.");
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(file)));
    EXPECT_EQ(read_file(outside), before);
  }
}

// A value of the wrong type under a key (a blob for "totalcoins") reads as the default, as
// before, but no longer silently: one warning per key names it.
TEST(SettingsStore, AWrongTypeUnderAKeyIsNamedInOneWarning) {
  test_support::TempDir dir;
  auto file = dir / "settings.sqlite";
  { SettingsStore store(file); }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  sqlite3_exec(db,
               "INSERT INTO settings VALUES ('totalcoins', x'00ff'), ('highscore', 99999999999), "
               "('PlayDate', 12)",
               nullptr, nullptr, nullptr);
  sqlite3_close(db);
  skimlark::LogCapture log;
  SettingsStore store(file);
  EXPECT_EQ(store.get_int("totalcoins", 5), 5);
  EXPECT_EQ(store.get_int("totalcoins", 5), 5);
  EXPECT_EQ(store.get_int("highscore"), 0);
  EXPECT_EQ(store.get_string("PlayDate", "none"), "none");
  std::vector<std::string> lines;
  for (const auto& line : log.lines()) lines.push_back(line.text);
  const std::string at = "Settings store " + file.string() + ": ";
  const std::string tail = "; it reads as the default until it is written again.";
  EXPECT_EQ(lines, (std::vector<std::string>{
                       at + "'totalcoins' holds a blob, not an integer" + tail,
                       at + "'highscore' holds an integer beyond 32 bits, not an integer" + tail,
                       at + "'PlayDate' holds an integer, not a text" + tail}));
}

TEST(SettingsStore, SecondDamageKeepsTheFirstCopy) {
  test_support::TempDir dir;
  auto file = dir / "settings.sqlite";
  skimlark::LogCapture log;
  write_file(file, "first damaged copy");
  { SettingsStore store(file); }
  write_file(file, "second damaged copy");
  { SettingsStore store(file); }
  EXPECT_EQ(read_file(dir / "settings.sqlite.damaged-1"), "first damaged copy");
  EXPECT_EQ(read_file(dir / "settings.sqlite.damaged-2"), "second damaged copy");
}

// A store that cannot be made (its folder is a file) is played from memory, with the problem
// named, and does not stop the game.
TEST(SettingsStore, AnUnmakeablePlacePlaysFromMemory) {
  test_support::TempDir dir;
  write_file(dir / "plain-file", "x");
  skimlark::LogCapture log;
  SettingsStore store(dir / "plain-file" / "settings.sqlite");
  // "other" here; the web build's file system answers with a permission error instead.
  EXPECT_NE(store.save_problem(), SettingsStore::SaveProblem::none);
  store.set_int("totalcoins", 5);
  EXPECT_EQ(store.get_int("totalcoins"), 5);
  EXPECT_FALSE(store.commit());
  ASSERT_FALSE(log.lines().empty());
  EXPECT_NE(log.lines()[0].text.find("cannot be written"), std::string::npos) << log.lines()[0].text;
}

// SQLite gives a new log and index the store's own mode, so a store once made read-only leaves
// them so after it is writable again; they get the store's permissions back, with a warning.
TEST(SettingsStore, ALogAndIndexLeftReadOnlyGetTheStoresPermissionsBack) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "the web build keeps the store's log index in its own file system's way";
#endif
  test_support::TempDir dir;
  auto file = dir / "settings.sqlite";
  { SettingsStore(file).set_int("totalcoins", 7); }
  for (const char* suffix : {"-wal", "-shm"}) {
    write_file(file.string() + suffix, "");
    ::chmod((file.string() + suffix).c_str(), 0444);
  }
  skimlark::LogCapture log;
  SettingsStore store(file);
  store.set_int("totalcoins", 8);
  EXPECT_EQ(store.save_problem(), SettingsStore::SaveProblem::none);
  for (const char* suffix : {"-wal", "-shm"}) {
    struct stat st {};
    ASSERT_EQ(::stat((file.string() + suffix).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u) << suffix;
  }
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[0].type, skimlark::LogType::Warning);
  EXPECT_EQ(SettingsStore(file).get_int("totalcoins"), 8);
}

// The log file deleted while the game runs: the next commit notices, copies what the open
// connection still sees into the store, and reopens it; a kill after that loses nothing.
TEST(SettingsStore, ALogFileThatVanishesIsNoticedAtTheNextCommit) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "the web build keeps the store's log index in its own file system's way";
#endif
  test_support::TempDir dir;
  auto file = dir / "settings.sqlite";
  auto store = std::make_unique<SettingsStore>(file);
  for (int i = 0; i < 5; ++i) store->set_int("totalcoins", 100 + i);
  ASSERT_TRUE(std::filesystem::remove(dir / "settings.sqlite-wal"));
  skimlark::LogCapture log;
  store->set_int("totaltokens", 3);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].type, skimlark::LogType::Warning);
  EXPECT_NE(log.lines()[0].text.find("vanished"), std::string::npos) << log.lines()[0].text;
  EXPECT_TRUE(std::filesystem::exists(dir / "settings.sqlite-wal")) << "a new log was started";
  // What a kill leaves: the files as they are now, without the store's own close.
  for (const char* name : {"settings.sqlite", "settings.sqlite-wal", "settings.sqlite-shm"})
    std::filesystem::copy_file(dir / name, dir / (std::string("killed-") + name));
  SettingsStore after_kill(dir / "killed-settings.sqlite");
  EXPECT_EQ(after_kill.get_int("totalcoins"), 104);
  EXPECT_EQ(after_kill.get_int("totaltokens"), 3);
}

// Played from a copy (the file could only be read), the waiting writes are saved once the file
// can be written, unless the file changed meanwhile: then they were made from out-of-date
// values, and are dropped with an error line and a `lost` problem instead of overwriting it.
TEST(SettingsStore, WritesMadeFromAnOutOfDateCopyNeverOverwriteTheFile) {
  test_support::TempDir dir;
  auto file = dir / "settings.sqlite";
  // Root writes any file whatever its mode: a read-only bind mount over it stops root too.
  const bool root = ::geteuid() == 0;
  const auto read_only = [&](bool on) {
    if (!root) {
      std::filesystem::permissions(
          file, on ? std::filesystem::perms::owner_read
                   : std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
      return true;
    }
#ifdef __EMSCRIPTEN__
    return false;
#else
    if (!on) return ::umount2(file.c_str(), MNT_DETACH) == 0;
    if (::mount(file.c_str(), file.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
    return ::mount(nullptr, file.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0 ||
           (::umount2(file.c_str(), MNT_DETACH), false);
#endif
  };
  for (bool changed : {false, true}) {
    SCOPED_TRACE(changed);
    {
      SettingsStore earlier(file);
      earlier.set_int("totalcoins", 500);
      earlier.delete_key("ownyellow");
    }
    if (!read_only(true)) GTEST_SKIP() << "cannot make the file read-only here";
    skimlark::LogCapture log;
    SettingsStore store(file);
    EXPECT_EQ(store.save_problem(), SettingsStore::SaveProblem::read_only);
    EXPECT_EQ(store.get_int("totalcoins"), 500);
    store.set_int("totalcoins", 400);
    store.set_int("ownyellow", 1);
    ASSERT_TRUE(read_only(false));
    if (changed) SettingsStore(file).set_int("totalcoins", 900);
    EXPECT_TRUE(store.commit());
    EXPECT_EQ(store.save_problem(),
              changed ? SettingsStore::SaveProblem::lost : SettingsStore::SaveProblem::none);
    EXPECT_EQ(store.get_int("totalcoins"), changed ? 900 : 400);
    EXPECT_EQ(store.get_int("ownyellow"), changed ? 0 : 1);
  }
}

// A child writes in a loop and reports each write after it returns; it is killed at a random
// report. Every reported write must be in the store afterwards, and the file must be sound.
TEST(SettingsStore, ReportedWritesSurviveSigkill) {
  if (test_support::kNoChildrenOrThreads) GTEST_SKIP() << test_support::kNoChildrenOrThreads;
  test_support::TempDir dir;
  auto file = dir / "settings.sqlite";
  std::mt19937 rng(20240229);
  constexpr int kKeys = 16;
  std::map<int, int> reported;  // key index -> last value the child reported as written
  int next_value = 0;
  for (int round = 0; round < 25; ++round) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const int start = next_value;
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      SettingsStore store(file);
      for (int v = start; v < start + 100000; ++v) {
        int key = v % kKeys;
        if (key % 2 == 0)
          store.set_int("int" + std::to_string(key), v);
        else
          store.set_string("text" + std::to_string(key), std::to_string(v));
        if (v % 100 == 99) store.flush();
        if (::write(fds[1], &v, sizeof v) != sizeof v) ::_exit(1);
      }
      ::_exit(0);
    }
    ::close(fds[1]);
    // Kill after a random number of reports; 0 kills during opening.
    const int kill_after = std::uniform_int_distribution<int>(0, 300)(rng);
    int value = 0;
    int seen = 0;
    while (seen < kill_after && ::read(fds[0], &value, sizeof value) == sizeof value) {
      reported[value % kKeys] = value;
      ++seen;
      next_value = value + 1;
    }
    ::kill(child, SIGKILL);
    // Reports already in the pipe were written before the kill: drain them too.
    while (::read(fds[0], &value, sizeof value) == sizeof value) {
      reported[value % kKeys] = value;
      next_value = value + 1;
    }
    ::close(fds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The write in flight may have landed; the next child starts past it either way.
    next_value += 1;

    if (std::filesystem::exists(file)) {
      ASSERT_EQ(integrity_of(file), "ok") << "round " << round;
    }
    skimlark::LogCapture log;
    SettingsStore store(file);
    EXPECT_TRUE(log.lines().empty()) << "round " << round << ": " << log.lines()[0].text;
    for (const auto& [key, last] : reported) {
      int stored = key % 2 == 0 ? store.get_int("int" + std::to_string(key), -1)
                                : std::stoi(store.get_string("text" + std::to_string(key), "-1"));
      // The write after the last report may have landed before the kill; nothing older may.
      EXPECT_TRUE(stored == last || stored == last + kKeys) << "round " << round << " key " << key;
      if (stored == last + kKeys) reported[key] = stored;
    }
  }
  EXPECT_FALSE(reported.empty());
}

}  // namespace
