// Saved progress under hostile conditions: the game killed during purchases, a full disk and a
// read-only store. A purchase is saved whole or not at all, and while saving fails the player
// sees a notice and loses nothing that is still in memory.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#ifndef __EMSCRIPTEN__
#include <sys/mount.h>
#endif
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "brambleworks/scene/register.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/runner.h"
#include "engine/runner_world.h"
#include "engine/scene.h"
#include "engine/scene_file.h"
#include "engine/settings_store.h"
#include "game/config.h"
#include "game/register.h"
#include "game/runner_parts.h"
#include "sdk/advertising.h"
#include "sdk/analytics.h"
#include "sdk/notifications.h"
#include "tests/game/services.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kStartCoins = 2'000'000'000;

// The purchases a script makes, in turn: every colour, the multiplier and many life tokens.
constexpr const char* kItems[] = {
    "Yellow button",     "Life token button", "Green button",     "Life token button", "Purple button",
    "Life token button", "Pink button",       "Multiplierbutton", "Life token button", "Life token button"};

// A store whose player has seen the instructions and rated the game, with plenty of coins.
void seed_store(const fs::path& file) {
  skimlark::SettingsStore store(file);
  store.set_int("totalcoins", kStartCoins);
  store.set_int("playedbefore", 1);
  store.set_int("rateshow", 1);
}

// What the purchases owe: coins spent so far, by the state of the store.
struct Progress {
  long long coins = 0, tokens = 0, owned = 0, multiplier = 1;

  long long spent() const {
    long long steps = 0;
    for (long long m = multiplier; m > 1; m /= 2) ++steps;
    return 100 * tokens + 100 * owned + 1000 * steps;
  }
  // A torn purchase shows as coins that do not match what was bought.
  bool whole() const { return coins + spent() == kStartCoins; }
  // Nothing acknowledged in `earlier` is missing here.
  bool keeps(const Progress& earlier) const {
    return tokens >= earlier.tokens && owned >= earlier.owned && multiplier >= earlier.multiplier &&
           coins <= earlier.coins;
  }
};

Progress progress_of(const skimlark::SettingsStore& store) {
  Progress p;
  p.coins = store.get_int("totalcoins");
  p.tokens = store.get_int("totaltokens");
  for (const char* key : {"ownyellow", "owngreen", "ownpurple", "ownpink"}) p.owned += store.get_int(key);
  p.multiplier = store.get_int("multiplier", 1);
  return p;
}

Progress progress_of(const json& dump) {
  const json& s = dump["settings"];
  Progress p;
  p.coins = s.value("totalcoins", 0);
  p.tokens = s.value("totaltokens", 0);
  for (const char* key : {"ownyellow", "owngreen", "ownpurple", "ownpink"}) p.owned += s.value(key, 0);
  p.multiplier = s.value("multiplier", 1);
  return p;
}

std::string purchase_script(int purchases) {
  std::string script = "frames 1\n";
  for (int i = 0; i < purchases; ++i) {
    script += "click Canvas/Startscreen/Store button\n";
    script += std::string("click Canvas/store/") + kItems[i % std::size(kItems)] + "\n";
    if (i % 3 == 0) script += "frames 1\n";
    script += "dump\n";
  }
  return script;
}

// Starts the game on `data` with `script`; its standard output comes through the returned pipe.
pid_t start_game(const fs::path& data, const fs::path& script, int& out_fd) {
  const std::string program = test_support::built_program("skimlark").string();
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(fds[1], 1);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 2);
    ::close(fds[0]);
    ::close(fds[1]);
    const std::string data_arg = data.string(), script_arg = script.string();
    const char* argv[] = {program.c_str(),    "--headless",     "--scene", "assets/scenes/game.json",
                          "--data-dir",       data_arg.c_str(), "--now",   "2026-01-05T10:00:00",
                          script_arg.c_str(), nullptr};
    ::execv(argv[0], const_cast<char* const*>(argv));
    ::_exit(127);
  }
  ::close(fds[1]);
  out_fd = fds[0];
  return child;
}

// Reads whole lines from `fd` into `buffer`; returns the complete lines, keeps a torn rest.
std::vector<std::string> read_lines(int fd, std::string& buffer, bool until_eof, std::size_t at_least) {
  std::vector<std::string> lines;
  char chunk[65536];
  while (until_eof || lines.size() < at_least) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n <= 0) break;
    buffer.append(chunk, static_cast<std::size_t>(n));
    for (std::size_t end; (end = buffer.find('\n')) != std::string::npos;) {
      lines.push_back(buffer.substr(0, end));
      buffer.erase(0, end + 1);
    }
  }
  return lines;
}

// The game is killed at random moments while it makes purchases; after each kill the store is
// reopened. A dump line printed before the kill acknowledges every write before it. The number
// of kills is SKIMLARK_KILLS (default 40; the figure quoted for the game is from 1000).
TEST(Saving, KilledDuringPurchasesKeepsEveryPurchaseWhole) {
  if (test_support::kNoChildrenOrThreads) GTEST_SKIP() << test_support::kNoChildrenOrThreads;
  if (!fs::exists(test_support::built_program("skimlark"))) GTEST_SKIP() << "skimlark is not built";
  const char* configured = std::getenv("SKIMLARK_KILLS");
  const int kills = configured ? std::atoi(configured) : 40;
  test_support::TempDir dir;
  const fs::path data = dir / "data";
  const fs::path file = data / "settings.sqlite";
  seed_store(file);
  test_support::write_file(dir / "script.txt", purchase_script(400));

  std::mt19937 rng(20260105);
  Progress acknowledged{kStartCoins, 0, 0, 1};
  int torn = 0, lost = 0, reopened = 0;
  for (int round = 0; round < kills; ++round) {
    int out = -1;
    const pid_t child = start_game(data, dir / "script.txt", out);
    ASSERT_GT(child, 0);
    std::string buffer;
    // Most kills land inside a purchase: after some acknowledged ones, at a random instant.
    const std::size_t wait_lines = std::uniform_int_distribution<std::size_t>(0, 60)(rng);
    std::vector<std::string> lines = read_lines(out, buffer, false, wait_lines);
    ::usleep(std::uniform_int_distribution<unsigned>(0, 3000)(rng));
    ::kill(child, SIGKILL);
    for (std::string& line : read_lines(out, buffer, true, 0)) lines.push_back(std::move(line));
    ::close(out);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (!lines.empty()) acknowledged = progress_of(json::parse(lines.back()));

    skimlark::LogCapture log;
    skimlark::SettingsStore store(file);
    const Progress now = progress_of(store);
    ++reopened;
    if (!now.whole()) ++torn;
    if (!now.keeps(acknowledged)) ++lost;
    EXPECT_TRUE(now.whole()) << "round " << round << ": " << now.coins << " coins for " << now.spent();
    EXPECT_TRUE(now.keeps(acknowledged)) << "round " << round;
    EXPECT_TRUE(log.lines().empty()) << log.lines()[0].text;
    acknowledged = now;
  }
  const Progress last = progress_of(skimlark::SettingsStore(file));
  std::cout << "kills: " << reopened << ", torn purchases: " << torn << ", lost acknowledged writes: " << lost
            << ", tokens bought: " << last.tokens << '\n';
  EXPECT_GT(last.tokens, 0);
}

// The real game scene in this process, on a store in `data`, driven like the headless runner.
class SavingGame : public ::testing::Test {
 protected:
  void SetUp() override {
    platform.seed(1);
    platform.system_language = "English";
    platform.local_now = [] { return skimlark::LocalDateTime{2026, 1, 5, 10, 0, 0}; };
    game::register_game_types();
    Brambleworks::Localization::register_localization_components();
  }
  void TearDown() override {
    runner.reset();
    scene.reset();
    store.reset();
#ifndef __EMSCRIPTEN__
    for (auto at = mounts.rbegin(); at != mounts.rend(); ++at) ::umount2(at->c_str(), MNT_DETACH);
    mounts.clear();
#endif
  }

  // A small file system of its own, so that it can fill up or turn read-only; only root mounts.
  bool mount_small_disk(int kilobytes = 256) {
#ifdef __EMSCRIPTEN__
    return false;  // nothing mounts under node
#else
    if (::geteuid() != 0) return false;
    const fs::path at = dir / "disk";
    fs::create_directories(at);
    if (::mount("tmpfs", at.c_str(), "tmpfs", 0, ("size=" + std::to_string(kilobytes) + "k").c_str()) != 0)
      return false;
    mounted = at;
    mounts.push_back(at);
    return true;
#endif
  }

  void remount_small_disk(bool read_only) {
#ifndef __EMSCRIPTEN__
    ASSERT_EQ(::mount("tmpfs", mounted.c_str(), "tmpfs", MS_REMOUNT | (read_only ? MS_RDONLY : 0), nullptr),
              0);
#else
    (void)read_only;
#endif
  }

  void start(const fs::path& file) {
    runner.reset();
    scene.reset();
    store.reset();
    store = std::make_unique<skimlark::SettingsStore>(file);
    scene = std::make_unique<skimlark::Scene>();
    scene->set_settings(*store);
    services.provide_to(*scene);
    runner = std::make_unique<skimlark::Runner>(*scene, 60);
    skimlark::add_world_commands(*runner);
    game::add_game_runner_parts(*runner);
    skimlark::load_scene_file(*scene, "assets/scenes/game.json");
  }

  void run(const std::string& lines) {
    std::istringstream script(lines);
    std::ostringstream out;
    const skimlark::ScriptError error = runner->run_script(script, out);
    ASSERT_EQ(error.line, 0) << error.reason;
  }

  json dump() { return json::parse(runner->dump().dump()); }

  static int cannot_save_lines(const json& d) {
    int count = 0;
    for (const json& line : d["log"])
      count += line["text"].get<std::string>().find("cannot save") != std::string::npos;
    return count;
  }

  void buy_yellow_and_a_token() {
    run("frames 2\nclick Canvas/Startscreen/Store button\nclick Canvas/store/Yellow button\n"
        "click Canvas/Startscreen/Store button\nclick Canvas/store/Life token button\nframes 2\n");
  }

 public:
  // Makes `path` (a file or a folder) read-only even for root, by a read-only bind mount over it.
  void bind_read_only(const fs::path& path) {
#ifndef __EMSCRIPTEN__
    ASSERT_EQ(::mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr), 0) << path;
    mounts.push_back(path);
    ASSERT_EQ(::mount(nullptr, path.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr), 0) << path;
#else
    (void)path;
#endif
  }
  void unmount(const fs::path& path) {
#ifndef __EMSCRIPTEN__
    ASSERT_EQ(::umount2(path.c_str(), MNT_DETACH), 0) << path;
    mounts.erase(std::find(mounts.begin(), mounts.end(), path));
#else
    (void)path;
#endif
  }

 protected:
  test_support::TempDir dir;
  fs::path mounted;
  std::vector<fs::path> mounts;  // unmounted in reverse order, whatever the test's outcome
  std::unique_ptr<skimlark::SettingsStore> store;
  skimlark::Platform platform;
  game_test::Services services{platform};
  std::unique_ptr<skimlark::Scene> scene;
  std::unique_ptr<skimlark::Runner> runner;
};

TEST_F(SavingGame, AFullDiskShowsTheNoticeAndSavesEverythingWhenSpaceReturns) {
  if (!mount_small_disk()) GTEST_SKIP() << "a full disk needs a small tmpfs, which only root can mount";
  const fs::path file = mounted / "settings.sqlite";
  seed_store(file);
  platform.system_language = "German";
  start(file);
  run("frames 2\n");
  EXPECT_TRUE(dump()["notice"].is_null());

  {
    std::ofstream filler(mounted / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), block.size())) {
    }
  }
  buy_yellow_and_a_token();
  const json full = dump();
  EXPECT_EQ(full["notice"], "Fortschritt kann nicht gespeichert werden: Der Speicher ist voll");
  EXPECT_EQ(full["settings"]["ownyellow"], 1);
  EXPECT_EQ(full["settings"]["totaltokens"], 1);
  bool shown = false;
  for (const json& o : full["objects"])
    if (o["path"] == "Save notice/panel") shown = o["active"].get<bool>();
  EXPECT_TRUE(shown);
  // Retried every frame, logged once.
  EXPECT_EQ(cannot_save_lines(full), 1);
  run("frames 30\n");
  EXPECT_EQ(cannot_save_lines(dump()), 0);

  fs::remove(mounted / "filler");
  run("frames 1\n");
  run("frames 1\n");
  EXPECT_TRUE(dump()["notice"].is_null());
  start(file);  // the next start
  const Progress next = progress_of(*store);
  EXPECT_EQ(next.owned, 1);
  EXPECT_EQ(next.tokens, 1);
  EXPECT_TRUE(next.whole());
}

TEST_F(SavingGame, AReadOnlyStoreShowsTheNoticeAndKeepsPlaying) {
  const bool root_disk = mount_small_disk();
  const fs::path folder = root_disk ? mounted : dir / "data";
  const fs::path file = folder / "settings.sqlite";
  seed_store(file);
  if (root_disk) {
    remount_small_disk(true);
  } else {
    if (::geteuid() == 0) GTEST_SKIP() << "root ignores file modes and could not mount a read-only disk";
    fs::permissions(file, fs::perms::owner_read);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  }
  skimlark::LogCapture log;
  start(file);
  buy_yellow_and_a_token();
  const json d = dump();
  EXPECT_EQ(d["notice"], "Progress cannot be saved: the storage is read-only");
  EXPECT_EQ(d["fields"]["ownyellow"], 1);
  EXPECT_EQ(d["fields"]["totalcoins"], kStartCoins - 200);

  if (root_disk)
    remount_small_disk(false);
  else
    fs::permissions(folder, fs::perms::owner_all),
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  run("frames 2\n");
  EXPECT_TRUE(dump()["notice"].is_null());
  start(file);
  EXPECT_EQ(progress_of(*store).owned, 1);
  EXPECT_EQ(progress_of(*store).tokens, 1);
  // The runner hands the log back to this capture when it goes, and the scene's localization
  // service logs as it goes: both go while the capture is still there.
  runner.reset();
  scene.reset();
}

// With the store open and 64 KB left free on its disk, a whole session of purchases saves: the
// log stays a few pages long instead of growing to a megabyte before its first checkpoint.
TEST_F(SavingGame, SixtyFourKilobytesFreeKeepSavingThroughASessionOfPurchases) {
  if (!mount_small_disk(1024)) GTEST_SKIP() << "a small disk needs a tmpfs, which only root can mount";
  const fs::path file = mounted / "settings.sqlite";
  seed_store(file);
  start(file);
  run("frames 2\n");
  struct statvfs disk {};
  ASSERT_EQ(::statvfs(mounted.c_str(), &disk), 0);
  const long long spare =
      static_cast<long long>(disk.f_bavail) * static_cast<long long>(disk.f_frsize) - 64 * 1024;
  ASSERT_GT(spare, 0);
  test_support::write_file(mounted / "filler", std::string(static_cast<std::size_t>(spare), 'x'));
  ASSERT_EQ(::statvfs(mounted.c_str(), &disk), 0);
  EXPECT_LE(static_cast<long long>(disk.f_bavail) * static_cast<long long>(disk.f_frsize), 64 * 1024);
  run(purchase_script(300));
  const json d = dump();
  EXPECT_TRUE(d["notice"].is_null()) << d["notice"];
  EXPECT_EQ(cannot_save_lines(d), 0);
  const Progress played = progress_of(d);
  start(file);
  const Progress next = progress_of(*store);
  EXPECT_EQ(next.tokens, played.tokens);
  EXPECT_EQ(next.coins, played.coins);
  EXPECT_TRUE(next.whole());
}

// Leaves `file` as a crash leaves it: its last write (a highscore of 777) only in the -wal file,
// with the -shm index beside it.
void leave_log_behind(const fs::path& file) {
  const fs::path wal = fs::path(file.string() + "-wal"), shm = fs::path(file.string() + "-shm");
  const fs::path keep = file.parent_path() / "kept";
  fs::create_directories(keep);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; INSERT INTO settings VALUES "
                         "('highscore', 777) ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  for (const fs::path& f : {file, wal, shm}) fs::copy_file(f, keep / f.filename());
  sqlite3_close(db);
  for (const fs::path& f : {file, wal, shm}) fs::rename(keep / f.filename(), f);
  fs::remove(keep);
}

void set_header_byte(const fs::path& file, long at, unsigned char value) {
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(at);
  f.put(static_cast<char>(value));
}

// Disk faults and damage, each from a fresh data directory: what the player sees while it lasts,
// and that the next start once it is gone has everything the session earned and bought.
TEST_F(SavingGame, DiskFaultsAndDamageKeepEveryPurchase) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "the web build's file system has no mounts, and its own modes and links";
#endif
  const bool root = ::geteuid() == 0;
  constexpr const char* kReadOnly = "Progress cannot be saved: the storage is read-only";
  constexpr const char* kFull = "Progress cannot be saved: the disk is full";
  struct Case {
    const char* name;
    bool needs_root;     // a small disk of its own, which only root can mount
    bool seeded;         // a store from an earlier session, with coins to spend
    int disk_kilobytes;  // 0: the temporary folder's own disk
    std::function<void(SavingGame&, const fs::path&folder, const fs::path&file)> fault, mend;
    std::string notice;  // what the player sees while the fault lasts; empty: nothing
    bool fresh;          // the player starts over
    bool aside;          // with the old store (or what stood in its place) kept as damaged-1
    int purchases = 1;
  };
  const std::string read_only = kReadOnly;
  const auto make_read_only = [root](SavingGame& t, const fs::path& path, bool folder) {
    if (root) return t.bind_read_only(path);
    fs::permissions(path, folder ? fs::perms::owner_read | fs::perms::owner_exec : fs::perms::owner_read);
  };
  const auto make_writable = [root](SavingGame& t, const fs::path& path, bool folder) {
    if (root) return t.unmount(path);
    fs::permissions(path, folder ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
  };
  const auto plant_link = [](const char* suffix) {
    return [suffix](SavingGame&, const fs::path& folder, const fs::path& file) {
      test_support::write_file(folder / "outside", "not the store's");
      fs::create_symlink(folder / "outside", file.string() + suffix);
    };
  };
  const auto nothing = [](SavingGame&, const fs::path&, const fs::path&) {};
  const auto fill = [](SavingGame&, const fs::path& folder, const fs::path&) {
    std::ofstream filler(folder / "filler", std::ios::binary);
    const std::string block(1024, 'x');
    while (filler.write(block.data(), block.size())) {
    }
  };
  const auto unfill = [](SavingGame&, const fs::path& folder, const fs::path&) {
    fs::remove(folder / "filler");
  };
  const Case cases[] = {
      {"read-only file", false, true, 0,
       [&](SavingGame& t, const fs::path&, const fs::path& file) { make_read_only(t, file, false); },
       [&](SavingGame& t, const fs::path&, const fs::path& file) { make_writable(t, file, false); },
       read_only, false, false},
      // Without root the folder's files stay writable, so saving goes on; with root everything is.
      {"read-only folder with -wal and -shm left", false, true, 0,
       [&](SavingGame& t, const fs::path& folder, const fs::path& file) {
         leave_log_behind(file);
         make_read_only(t, folder, true);
       },
       [&](SavingGame& t, const fs::path& folder, const fs::path&) { make_writable(t, folder, true); },
       root ? read_only : "", false, false},
      {"read-only folder with -wal left and no -shm", false, true, 0,
       [&](SavingGame& t, const fs::path& folder, const fs::path& file) {
         leave_log_behind(file);
         fs::remove(file.string() + "-shm");
         make_read_only(t, folder, true);
       },
       [&](SavingGame& t, const fs::path& folder, const fs::path&) { make_writable(t, folder, true); },
       read_only, false, false},
      {"header byte 18 (write version) 3", false, true, 0,
       [](SavingGame&, const fs::path&, const fs::path& file) { set_header_byte(file, 18, 3); }, nothing, "",
       true, true},
      {"header byte 47 (schema format) 5", false, true, 0,
       [](SavingGame&, const fs::path&, const fs::path& file) { set_header_byte(file, 47, 5); }, nothing, "",
       true, true},
      {"a link planted as -wal", false, true, 0, plant_link("-wal"), nothing, "", false, false},
      {"a link planted as -shm", false, true, 0, plant_link("-shm"), nothing, "", false, false},
      {"a directory as the store", false, false, 0,
       [](SavingGame&, const fs::path&, const fs::path& file) { fs::create_directories(file / "inside"); },
       nothing, "", true, true},
      {"a read-only folder at first launch", false, false, 0,
       [&](SavingGame& t, const fs::path& folder, const fs::path&) { make_read_only(t, folder, true); },
       [&](SavingGame& t, const fs::path& folder, const fs::path&) { make_writable(t, folder, true); },
       read_only, true, false},
      {"a full disk at first launch", true, false, 256, fill, unfill, kFull, true, false},
      {"a 200 KB disk through 300 purchases", true, true, 200, nothing, nothing, "", false, false, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needs_root && !root) {
      std::cout << "[ SKIPPED  ] " << c.name << ": a small disk needs a tmpfs, which only root can mount\n";
      continue;
    }
    const fs::path folder = c.disk_kilobytes ? dir / c.name / "disk" : dir / c.name / "data";
    fs::create_directories(folder);
#ifndef __EMSCRIPTEN__
    if (c.disk_kilobytes) {
      ASSERT_EQ(::mount("tmpfs", folder.c_str(), "tmpfs", 0,
                        ("size=" + std::to_string(c.disk_kilobytes) + "k").c_str()),
                0);
      mounts.push_back(folder);
    }
#endif
    const fs::path file = folder / "settings.sqlite";
    if (c.seeded) seed_store(file);
    c.fault(*this, folder, file);
    if (HasFatalFailure()) return;

    skimlark::LogCapture log;
    start(file);
    run("frames 2\n");
    const json first = dump();
    EXPECT_EQ(first["fields"]["totalcoins"], c.fresh ? 0 : kStartCoins);
    if (std::string(c.name).find("left") != std::string::npos) {
      EXPECT_EQ(first["fields"]["highscore"], 777) << "the log's last write is read";
    }
    // The first start-up's reward, then purchases while there are coins.
    run("wait 2.5\nclick Canvas/dailyrewardscreen/Claim button\nframes 1\n");
    if (c.seeded) run(purchase_script(c.purchases));
    const json during = dump();
    EXPECT_EQ(during["notice"].is_null() ? "" : during["notice"].get<std::string>(), c.notice);
    if (!c.fresh) {
      EXPECT_EQ(during["fields"]["ownyellow"], 1);
    }

    c.mend(*this, folder, file);
    if (HasFatalFailure()) return;
    run("frames 2\n");
    EXPECT_TRUE(dump()["notice"].is_null()) << "saved once the fault is gone";
    const json& fields = during["fields"];
    start(file);  // the next start
    EXPECT_EQ(store->save_problem(), skimlark::SettingsStore::SaveProblem::none);
    EXPECT_EQ(store->get_int("totalcoins"), fields["totalcoins"].get<int>());
    EXPECT_EQ(store->get_int("totaltokens"), fields["totaltokens"].get<int>());
    EXPECT_EQ(store->get_int("ownyellow"), fields["ownyellow"].get<int>());
    if (!c.fresh) {
      const Progress next = progress_of(*store);
      EXPECT_EQ(next.coins + next.spent(), kStartCoins + 20) << "every purchase whole, with the reward's 20";
    }
    EXPECT_EQ(fs::exists(fs::symlink_status(file.string() + ".damaged-1")), c.aside);
    if (std::string(c.name).find("link") != std::string::npos) {
      EXPECT_EQ(test_support::read_file(folder / "outside"), "not the store's");
    }
    runner.reset();
    scene.reset();
    store.reset();
  }
}

}  // namespace
